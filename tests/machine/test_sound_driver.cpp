// Sound-driver calls on the test cartridge's driver: queue order and depth,
// D0 on entry, the idle loop between calls, calls that spill over a frame
// or never return, and what ost_start and ost_end leave behind.
#include <gtest/gtest.h>

#include "cart_driver.h"
#include "machine_test_util.h"

#include "m68kcpu.h"
#include "machine.h"
#include "recomp.h"
#include "rom.h"
#include "sound_driver.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void driver_frame(void)
{
    ost_frame();
    machine_run_frame(nullptr, 0);
}

struct DriverTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(machine_test_boot("us"));
        ost_start();
    }
    void TearDown() override
    {
        ost_end();
        machine_test_restore();
    }
};

TEST_F(DriverTest, StartParksTheCpuInTheIdleLoopWithInterruptsMasked)
{
    EXPECT_EQ(REG_PC, (uint32_t)OST_IDLE);
    EXPECT_EQ(REG_SP, (uint32_t)OST_STACK);
    EXPECT_EQ(m68ki_get_sr(), (uint32_t)OST_SR);
    EXPECT_EQ(drv_word(OST_IDLE), (uint32_t)OST_IDLE_WORD);
    EXPECT_TRUE(recomp_bit(recomp_overridden, OST_RETURN));
    // Frames with nothing queued but the per-frame call: the game's own
    // interrupt handlers never run.
    uint32_t frames_before = bus.ram[0x0004] << 24 | bus.ram[0x0005] << 16 | bus.ram[0x0006] << 8 | bus.ram[0x0007];
    for (int i = 0; i < 5; i++) driver_frame();
    EXPECT_EQ(drv_word(DRV_FRAMES), 5u);
    EXPECT_EQ(bus.ram[0x0004] << 24 | bus.ram[0x0005] << 16 | bus.ram[0x0006] << 8 | bus.ram[0x0007],
              (int)frames_before) << "the V-int handler ran";
    EXPECT_EQ(REG_PC, (uint32_t)OST_IDLE);
}

TEST_F(DriverTest, ACommandRunsBeforeTheFramesCallAndBothReturnToTheIdleLoop)
{
    REG_D[0] = 0xDEADBEEF;
    ost_command(0x0105);
    ost_frame();
    EXPECT_EQ(ost.queued, 1) << "the command started, the frame call waits";
    EXPECT_EQ(ost.running, 1);
    machine_run_frame(nullptr, 0);
    EXPECT_EQ(drv_word(DRV_CMDS), 1u);
    EXPECT_EQ(drv_word(DRV_FRAMES), 1u);
    // D0 on entry is the word alone, for both calls.
    EXPECT_EQ(drv_long(DRV_CMD_D0), 0x00000105u);
    EXPECT_EQ(drv_long(DRV_FRAME_D0), 0u);
    EXPECT_EQ(ost.running, 0);
    EXPECT_EQ(ost.queued, 0);
    EXPECT_EQ(REG_PC, (uint32_t)OST_IDLE);
    EXPECT_EQ(REG_SP, (uint32_t)OST_STACK);
    EXPECT_EQ(drv_word(DRV_SONG), 6u) << "song 5 plays";
}

TEST_F(DriverTest, SixteenCallsWaitAndRunInOrderTheSeventeenthIsDropped)
{
    for (int i = 0; i < 16; i++) ost_command((uint16_t)(0x7E00 + i));
    EXPECT_EQ(ost.queued, 16);
    ost_command(0x7EFF);
    EXPECT_EQ(ost.queued, 16);
    ost_frame();  // the frame call is dropped too; the oldest starts
    EXPECT_EQ(ost.queued, 15);
    machine_run_frame(nullptr, 0);
    EXPECT_EQ(drv_word(DRV_CMDS), 16u);
    EXPECT_EQ(drv_word(DRV_FRAMES), 0u);
    std::vector<uint16_t> want;
    for (int i = 0; i < 16; i++) want.push_back((uint16_t)(0x7E00 + i));
    EXPECT_EQ(drv_log(), want);
    EXPECT_EQ(REG_PC, (uint32_t)OST_IDLE);
}

TEST_F(DriverTest, ALongCallSpillsIntoTheNextFrameWhileNewCallsOnlyWait)
{
    ost_command(CMD_LONG);
    driver_frame();
    EXPECT_EQ(ost.running, 1) << "still in the long routine";
    EXPECT_EQ(drv_word(DRV_FRAMES), 0u);
    ost_frame();
    EXPECT_EQ(ost.queued, 2) << "two frame calls wait behind it";
    machine_run_frame(nullptr, 0);
    EXPECT_EQ(drv_word(DRV_FRAMES), 2u) << "both ran once it returned";
    EXPECT_EQ(ost.running, 0);
    EXPECT_EQ(REG_PC, (uint32_t)OST_IDLE);
    EXPECT_EQ(REG_SP, (uint32_t)OST_STACK);
}

TEST_F(DriverTest, ACallThatNeverReturnsIsDroppedWithOneLine)
{
    ost_command(CMD_HANG);
    testing::internal::CaptureStderr();
    int frames = 0;
    while (ost.running || frames == 0) {
        driver_frame();
        ASSERT_LT(++frames, 20) << "the call was never dropped";
    }
    for (int i = 0; i < 3; i++) driver_frame();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "sound driver call 060004 with D0 7F01 did not return; dropped\n");
    // A few frames of 68000 time, then the waiting calls and new ones run.
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 7);
    EXPECT_GE(drv_word(DRV_FRAMES), 4u);
    EXPECT_EQ(ost.running, 0);
    EXPECT_EQ(REG_PC, (uint32_t)OST_IDLE);
    EXPECT_EQ(REG_SP, (uint32_t)OST_STACK);
    EXPECT_EQ(m68ki_get_sr() & 0xFF00, (uint32_t)OST_SR);
}

TEST_F(DriverTest, EndRemovesTheReturnRoutineAndLaterCallsAreDropped)
{
    native_routine below = recomp_translated(OST_RETURN);
    ost_end();
    EXPECT_FALSE(recomp_bit(recomp_overridden, OST_RETURN));
    EXPECT_EQ(recomp_fn[OST_RETURN / 2], below ? below : patched_fn(OST_RETURN));
    ost_command(0x0101);
    ost_frame();
    EXPECT_EQ(ost.queued, 0);
    EXPECT_EQ(ost.running, 0);
    ost_end();  // a second end changes nothing
    EXPECT_EQ(ost.started, 0);
}

TEST(DriverState, EndWithoutStartLeavesTheNativeTableAlone)
{
    ASSERT_TRUE(machine_test_boot("us"));
    ASSERT_TRUE(machine_override(OST_RETURN, back_from_driver));  // someone else's hook
    std::vector<uint8_t> bits(recomp_overridden, recomp_overridden + RECOMP_BITMAP);
    native_routine at = recomp_fn[OST_RETURN / 2];
    ost_end();
    EXPECT_EQ(std::vector<uint8_t>(recomp_overridden, recomp_overridden + RECOMP_BITMAP), bits);
    EXPECT_EQ(recomp_fn[OST_RETURN / 2], at);
    // Calls before a start are dropped.
    ost_command(0x0101);
    ost_frame();
    EXPECT_EQ(ost.queued, 0);
    machine_test_restore();
}

} // namespace
