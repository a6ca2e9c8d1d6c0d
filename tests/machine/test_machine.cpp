// The machine driver on the test cartridge: frame and line timing,
// interrupts, the overrun rule, the overclock, the driver's state block,
// determinism, and the native path against the interpreter.
#include "bus.h"
#include "m68k.h"
#include "machine.h"
#include "machine_test_util.h"
#include "recomp.h"
#include "rom.h"
#include "savestate.h"
#include "sound.h"
#include "vdp.h"
#include "z80_bus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One passing of the idle loop: the console's position in lines and cycles, with the cartridge's
// counter at 0xFF0004 and the Z80's interrupt line at that moment.
struct line_mark {
    int line;
    int in_line;
    uint32_t vblanks;
    uint8_t z80_int;
};
std::vector<line_mark> marks;
// Cycles that watch_idle charges to the CPU at its next call; 0 charges nothing.
int32_t charge_once;

/* Watches the idle loop: where the CPU is when it passes there. */
int32_t watch_idle(uint32_t address)
{
    marks.push_back({vdp.line, machine_cycles_in_line(), ram_long(0xFF0004), z80::cpu.int_pending});
    if (charge_once) {
        // Taking cycles from the remaining count is how a routine reports the time it used. The
        // charge is then zeroed, so that only the first passing pays it.
        m68ki_remaining_cycles -= charge_once;
        charge_once = 0;
    }
    return (int32_t)(address | 0x80000000u); /* interpret the loop itself */
}

class Machine : public ::testing::Test {
protected:
    void SetUp() override { marks.clear(), charge_once = 0; }
    void TearDown() override
    {
        // The hook is a global that would otherwise keep running in later tests.
        machine_block_hook = nullptr;
        machine_test_restore();
    }
};

// Checks the frame against its arithmetic: 262 lines of 488 cycles are 127856, and 313 lines are
// 152744.
TEST_F(Machine, LinesPerFrameAndClockAdvance)
{
    struct { const char *id; int lines; double period; } cases[] = {
        {"us", 262, 0.016688154612681867},
        {"eu", 313, 0.020120133696678803},
        {"jp", 262, 0.016688154612681867},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(machine_test_boot(c.id));
        EXPECT_EQ(sound_pal, c.lines == 313);
        EXPECT_DOUBLE_EQ(machine_frame_s(), c.period);
        for (int f = 0; f < 3; f++) {
            uint64_t clock = machine_cpu_clock;
            int before = machine_overrun;
            machine_run_frame(nullptr, 0);
            // The line counter rests on the frame's last line, 261 or 312, until the next frame
            // starts.
            EXPECT_EQ(vdp.line, c.lines - 1);
            /* Every cycle of the frame ran, give or take the carried overrun. */
            EXPECT_EQ((int64_t)(machine_cpu_clock - clock), (int64_t)c.lines * 488 + machine_overrun - before);
            EXPECT_GE(machine_overrun, 0);
        }
    }
    // With no game loaded the frame time falls back to the 262-line one. The pointer is put back
    // before the fixture's clean-up.
    const game_version *saved = game;
    game = nullptr;
    EXPECT_DOUBLE_EQ(machine_frame_s(), 0.016688154612681867);
    game = saved;
}

/* Every executed block: the lines on which the V-int handler ran and the
** Z80's interrupt line was seen raised. */
uint32_t vint_body;
std::vector<int> vint_lines, z80_lines;
void watch_block(uint32_t address)
{
    // Each entry to the handler is recorded, so a second interrupt in a frame would make the list
    // longer than the one line expected.
    if (address == vint_body) vint_lines.push_back(vdp.line);
    // Many blocks run while the line is raised; a line number is stored only when it differs from
    // the last one.
    if (z80::cpu.int_pending && (z80_lines.empty() || z80_lines.back() != vdp.line))
        z80_lines.push_back(vdp.line);
}

TEST_F(Machine, VintAtFirstLineBelowPictureAndZ80IrqForOneLine)
{
    struct { const char *id; bool tall; } cases[] = {{"us", false}, {"us", true}, {"eu", false}, {"eu", true}};
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.tall ? " 240" : " 224"));
        ASSERT_TRUE(machine_test_boot(c.id));
        machine_run_frame(nullptr, 0); /* the cartridge sets up the VDP */
        // Bit 3 of register 1 selects the 240-line picture. It is set after the first frame
        // because the cartridge's own set-up would overwrite it.
        if (c.tall) vdp.reg[1] |= 0x08;
        int h = c.tall ? 240 : 224;
        // The long at 0x78 is the level 6 autovector, the address of the V-int handler.
        vint_body = rom_long(0x78) + 4; /* the handler's second instruction */
        machine_block_hook = watch_block;
        for (int f = 0; f < 2; f++) {
            vint_lines.clear();
            z80_lines.clear();
            machine_run_frame(nullptr, 0);
            EXPECT_EQ(vint_lines, std::vector<int>{h});
            EXPECT_EQ(z80_lines, std::vector<int>{h});
        }
        machine_block_hook = nullptr;
    }
}

TEST_F(Machine, HintEveryRegister10PlusOneLines)
{
    // The counter is stepped on the picture's lines and one more, so the count is (height + 1) /
    // (register + 1), rounded down: 225 / 10 gives 22, 225 / 2 gives 112, 225 / 224 gives 1 and
    // 225 / 256 none.
    struct { int reg10; bool tall; uint32_t per_frame; } cases[] = {
        {0, false, 225}, {9, false, 22}, {1, false, 112}, {0, true, 241}, {255, false, 0}, {223, false, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "reg10 " << c.reg10 << (c.tall ? " 240" : ""));
        ASSERT_TRUE(machine_test_boot("us"));
        machine_run_frame(nullptr, 0);
        vdp.reg[10] = (uint8_t)c.reg10;
        if (c.tall) vdp.reg[1] |= 0x08;
        machine_run_frame(nullptr, 0); /* the counter settles below the picture */
        // The cartridge counts its H-ints in the long at 0xFF0008, so the difference over one
        // frame is what the CPU really took.
        uint32_t hints = ram_long(0xFF0008);
        machine_run_frame(nullptr, 0);
        EXPECT_EQ(ram_long(0xFF0008) - hints, c.per_frame);
    }
}

TEST_F(Machine, OverrunSuspendsTheCpuButNotTheConsole)
{
    struct { int charge; } cases[] = {{100}, {488 * 3}, {488 * 20 + 17}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.charge);
        ASSERT_TRUE(machine_test_boot("us"));
        machine_run_frame(nullptr, 0);
        // The hook returns a negative address, so the idle loop still runs as before and the test
        // only watches it.
        ASSERT_TRUE(machine_override(game->addresses[ADDR_IDLE_FIRST], watch_idle));
        machine_run_frame(nullptr, 0);
        marks.clear();
        charge_once = c.charge;
        uint64_t clock = machine_cpu_clock;
        int before = machine_overrun;
        // The count from a frame without a charge, to be compared with the charged frame's.
        int sound_before = sound_out_count;
        machine_run_frame(nullptr, 0);
        // The first mark is where the charge is made and the second where the CPU is next seen;
        // both are read below.
        ASSERT_GE(marks.size(), 2u);
        /* The CPU reappears only after the charged cycles have passed
        ** (the line position does not count the overrun of a slice). */
        int at = marks[0].line * 488 + marks[0].in_line;
        int next = marks[1].line * 488 + marks[1].in_line;
        // The two bounds allow for the length of a slice and of the loop: a charge of 9777 must
        // show as a gap between 9373 and 9877 cycles.
        EXPECT_GT(next - at, c.charge - 404);
        EXPECT_LT(next - at, c.charge + 100);
        if (c.charge >= 488) {
            EXPECT_GE(marks[1].line - marks[0].line, c.charge / 488 - 1);
        }
        // The charge moves no time into or out of the frame: the clock still advances by 127856
        // cycles and the change in overrun.
        EXPECT_EQ((int64_t)(machine_cpu_clock - clock), 262 * 488 + machine_overrun - before);
        EXPECT_EQ(sound_out_count, sound_before); /* the sound chips kept time */
    }
}

TEST_F(Machine, OverclockScalesOnlyTheCpu)
{
    // The setting is a percentage held between 100 and 400: 0 and 50 become 100, and 1000 becomes
    // 400.
    struct { int set, used; } cases[] = {{100, 100}, {200, 200}, {0, 100}, {50, 100}, {400, 400}, {1000, 400}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_TRUE(machine_test_boot("us"));
        machine_set_overclock(c.set);
        EXPECT_EQ(machine_opts.overclock, c.used);
        machine_run_frame(nullptr, 0);
        ASSERT_TRUE(machine_override(game->addresses[ADDR_IDLE_FIRST], watch_idle));
        uint64_t clock = machine_cpu_clock;
        int before = machine_overrun;
        int64_t scaled = 0;
        // A line runs as two slices, 404 and 84 cycles, and each is scaled on its own. At 200
        // percent they are 808 and 168, which makes 976 cycles a line.
        for (int n = 0; n < 262; n++) scaled += 404 * c.used / 100 + 84 * c.used / 100;
        marks.clear();
        machine_run_frame(nullptr, 0);
        EXPECT_EQ((int64_t)(machine_cpu_clock - clock), scaled + machine_overrun - before);
        // With no marks at all hi stays -1 and the last check fails, so an idle loop that was
        // never seen cannot pass.
        int lo = 1 << 30, hi = -1;
        for (auto &m : marks) lo = std::min(lo, m.in_line), hi = std::max(hi, m.in_line);
        EXPECT_GE(lo, 0);
        // The position within the line stays in unscaled cycles: even at 400 percent it ends near
        // 488, not near 1952.
        EXPECT_LE(hi, 488 + 40);
        EXPECT_GT(hi, 440);
    }
}

TEST_F(Machine, StateBlockIsClockThenOverrun)
{
    ASSERT_TRUE(machine_test_boot("us"));
    // Eight different bytes show the byte order, and the negative overrun shows that its sign
    // survives the trip.
    machine_cpu_clock = 0x0102030405060708ull;
    machine_overrun = -2;
    uint8_t buf[16] = {};
    state_stream out = {buf, 0, sizeof buf, STATE_SAVE, 1};
    machine_state(&out);
    ASSERT_EQ(out.position, 12u);
    // Low byte first: eight bytes of clock, then -2 as FE FF FF FF.
    const uint8_t want[12] = {8, 7, 6, 5, 4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(buf, want, 12), 0);
    machine_cpu_clock = 0;
    machine_overrun = 0;
    state_stream in = {buf, 0, sizeof buf, STATE_LOAD, 1};
    machine_state(&in);
    EXPECT_EQ(machine_cpu_clock, 0x0102030405060708ull);
    EXPECT_EQ(machine_overrun, -2);
    // One byte less than the block's 12; the stream must report the failure through ok.
    state_stream tight = {buf, 0, 11, STATE_LOAD, 1};
    machine_state(&tight);
    EXPECT_EQ(tight.ok, 0);
}

TEST_F(Machine, ResetClearsTheConsoleButKeepsBatteryRamAndClock)
{
    ASSERT_TRUE(machine_test_boot("us"));
    // By then the cartridge has mapped its battery RAM, written to it and released the Z80, so the
    // checks after the reset have something to tell apart.
    for (int f = 0; f < 70; f++) machine_run_frame(nullptr, 0);
    EXPECT_EQ(bus.sram_mapped, 1);
    EXPECT_NE(bus.sram[0], 0xFF);
    EXPECT_EQ(bus.z80_reset, 0);
    uint8_t sram0 = bus.sram[0];
    uint64_t clock = machine_cpu_clock;
    // Set by hand so that there is an overrun for the reset to clear.
    machine_overrun = 50;
    machine_reset();
    EXPECT_EQ(machine_overrun, 0);
    EXPECT_EQ(machine_cpu_clock, clock);
    EXPECT_EQ(bus.sram[0], sram0);
    EXPECT_EQ(bus.sram_mapped, 0);
    EXPECT_EQ(bus.z80_reset, 1);
    EXPECT_EQ(bus.z80_busreq, 0);
    EXPECT_EQ(ram_long(0xFF0000), 0u);
    EXPECT_EQ(vdp.reg[1], 0);
    EXPECT_EQ(m68ki_cpu.pc, rom_long(4)); /* at the reset vector */
}

TEST_F(Machine, SixHundredFramesRepeatExactly)
{
    std::vector<uint64_t> runs[2];
    for (auto &r : runs) {
        ASSERT_TRUE(machine_test_boot("us"));
        for (int f = 0; f < 600; f++) {
            // The pad input depends only on the frame number, so both runs get the same presses.
            pad_press_pattern(f);
            machine_run_frame(nullptr, 0);
            r.push_back(machine_test_hash(true));
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
    // The long at 0xFF0000 counts game frames; ten of the 600 may go to starting up.
    EXPECT_GE(ram_long(0xFF0000), 590u); /* the game frames kept up */
    EXPECT_GT(sound_out_count, 700);
}

TEST_F(Machine, NativePathMatchesTheInterpreterEveryFrame)
{
    for (const char *id : {"us", "eu"}) {
        SCOPED_TRACE(id);
        std::vector<uint64_t> runs[2];
        for (int native = 0; native < 2; native++) {
            ASSERT_TRUE(machine_test_boot(id));
            machine_opts.native = (uint8_t)native;
            uint64_t interp = stat_interp_cycles;
            for (int f = 0; f < 120; f++) {
                pad_press_pattern(f);
                machine_run_frame(nullptr, 0);
                // The clock is mixed into the hash, so a difference in cycles shows in the frame
                // where it arises, even if the rest of the state agrees.
                runs[native].push_back(machine_test_hash(true) ^ machine_cpu_clock);
            }
            if (native) {
                // The counter belongs to the native path, which interprets wherever the table has
                // no routine; with that path off it does not move.
                EXPECT_GT(stat_interp_cycles, interp);
            } else {
                EXPECT_EQ(stat_interp_cycles, interp);
            }
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
}

TEST_F(Machine, Z80RunsSevenFifteenthsOfTheFramesWithinOneInstruction)
{
    for (const char *id : {"us", "eu"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(machine_test_boot(id));
        for (int f = 0; f < 2; f++) machine_run_frame(nullptr, 0); /* the Z80 is released */
        ASSERT_EQ(bus.z80_reset, 0);
        ASSERT_EQ(bus.z80_busreq, 0);
        uint32_t start = z80::cpu.cycles;
        double debt = z80::cycle_debt;
        int lines = game->region == 1 ? 313 : 262;
        const int frames = 60;
        // With 488-cycle lines, 60 frames of 262 lines are 7671360 cycles, and seven fifteenths of
        // them are 3579968 for the Z80.
        double share = (double)(frames * lines * (int)MACHINE_LINE_CYCLES) * 7.0 / 15.0;
        for (int f = 0; f < frames; f++) machine_run_frame(nullptr, 0);
        // The cycle counter is 32 bits wide; the unsigned difference stays right if it wraps
        // during the run.
        double ran = (double)(uint32_t)(z80::cpu.cycles - start);
        /* What ran plus what is still owed is the share; the two debts lie
        ** within one instruction. */
        EXPECT_NEAR(ran + z80::cycle_debt - debt, share, 1e-3);
        EXPECT_NEAR(ran, share, Z80_STEP_MAX);
    }
}

TEST_F(Machine, StatisticsCountTicksAndIdleTime)
{
    ASSERT_TRUE(machine_test_boot("us"));
    uint32_t ticks = stat_ticks, late = stat_late_ticks;
    uint64_t wait = stat_wait_cycles, total = stat_total_cycles;
    for (int f = 0; f < 30; f++) machine_run_frame(nullptr, 0);
    // The first or last tick may fall outside the 30 frames, hence the room for one less.
    EXPECT_GE(stat_ticks - ticks, 29u);
    EXPECT_LE(stat_ticks - ticks, 30u);
    EXPECT_EQ(stat_late_ticks, late);
    EXPECT_GT(stat_wait_cycles - wait, (stat_total_cycles - total) / 2); /* the cartridge mostly idles */
    /* A tick with both frame-ready bytes clear is a late one. */
    bus.ram[0x1654] = 0;
    bus.ram[0x1655] = 0;
    // A tick is counted when the frame-done block follows a block at a lower address, so the pair
    // of notes makes one without running the CPU.
    machine_note_block(game->addresses[ADDR_FRAME_CODE_START], 4);
    machine_note_block(game->addresses[ADDR_FRAME_DONE], 4);
    EXPECT_EQ(stat_late_ticks, late + 1);
    machine_note_block(game->addresses[ADDR_FRAME_DONE] + 2, 4);
    machine_note_block(game->addresses[ADDR_FRAME_DONE], 4); /* from above: no tick */
    EXPECT_EQ(stat_late_ticks, late + 1);
}

TEST_F(Machine, IntAckClearsTheTakenLevelAndShowsTheNext)
{
    ASSERT_TRUE(machine_test_boot("us"));
    // These bits enable the H-int in register 0 and the V-int in register 1; without them the
    // pending flags would not raise the CPU's level.
    vdp.reg[0] = 0x10;
    vdp.reg[1] = 0x20;
    // Level 6 takes the V-int and level 4 the H-int; what is still pending sets the next level, 6
    // before 4. Level 5 belongs to neither, so both flags stay and 6 is shown.
    struct { int level; uint8_t v, h, v_after, h_after; unsigned pending; } cases[] = {
        {6, 1, 1, 0, 1, 4}, {4, 0, 1, 0, 0, 0}, {6, 1, 0, 0, 0, 0}, {5, 1, 1, 1, 1, 6}, {4, 1, 1, 1, 0, 6},
    };
    for (auto &c : cases) {
        vdp.vint_pending = c.v;
        vdp.hint_pending = c.h;
        machine_irq_taken = 0;
        EXPECT_EQ(gen_int_ack(c.level), -1);
        EXPECT_EQ(machine_irq_taken, 1);
        EXPECT_EQ(vdp.vint_pending, c.v_after);
        EXPECT_EQ(vdp.hint_pending, c.h_after);
        // The CPU core keeps the level shifted left by eight bits: 4 is held as 0x400.
        EXPECT_EQ(m68ki_cpu.irq_level, c.pending << 8);
    }
}

} // namespace
