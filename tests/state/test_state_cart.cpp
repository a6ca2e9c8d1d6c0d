// Save states and rewind on the running test cartridge, NTSC and PAL:
// repeatable bytes, a state carried into a fresh machine replaying the
// original run frame by frame, and rewind landing on earlier frames exactly.
#include "bus.h"
#include "machine.h"
#include "machine_test_util.h"
#include "rewind.h"
#include "savestate.h"
#include "sound.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> save_now()
{
    std::vector<uint8_t> b(STATE_BUFFER_SIZE);
    b.resize(state_save(b.data(), b.size()));
    return b;
}

/* The whole saved machine and the frame's sound, which no state holds. */
struct frame_mark {
    std::vector<uint8_t> state;
    std::vector<int16_t> sound;
};

frame_mark mark_frame()
{
    frame_mark m;
    m.state = save_now();
    m.sound.assign(sound_out, sound_out + 2 * (size_t)sound_out_count);
    return m;
}

/* Frames from warm-up on run with the pad pattern of their number. */
void run_frames(int from, int count)
{
    for (int f = from; f < from + count; f++) {
        pad_press_pattern(f);
        machine_run_frame(nullptr, 0);
    }
}

class StateCart : public ::testing::TestWithParam<const char *> {
protected:
    void TearDown() override
    {
        rewind_reset(0);
        machine_test_restore();
    }
};

const int WARM_UP = 150;

TEST_P(StateCart, SavesAreRepeatableAndSurviveALoad)
{
    ASSERT_TRUE(machine_test_boot(GetParam()));
    run_frames(0, WARM_UP);
    std::vector<uint8_t> a = save_now(), b = save_now();
    ASSERT_GT(a.size(), STATE_FIXED_SIZE);
    EXPECT_EQ(a, b);
    run_frames(WARM_UP, 20);
    ASSERT_TRUE(state_load(a.data(), a.size()));
    EXPECT_EQ(save_now(), a);
}

TEST_P(StateCart, FreshMachineReplaysTheOriginalRun)
{
    const int FRAMES = 300;
    ASSERT_TRUE(machine_test_boot(GetParam()));
    run_frames(0, WARM_UP);
    std::vector<uint8_t> start = save_now();
    std::vector<frame_mark> original;
    original.reserve(FRAMES);
    for (int f = 0; f < FRAMES; f++) {
        run_frames(WARM_UP + f, 1);
        original.push_back(mark_frame());
    }

    /* A fresh boot, run elsewhere first so nothing of the first run lingers
    ** in the chips' working values. */
    ASSERT_TRUE(machine_test_boot(GetParam()));
    run_frames(1000, 37);
    ASSERT_TRUE(state_load(start.data(), start.size()));
    for (int f = 0; f < FRAMES; f++) {
        run_frames(WARM_UP + f, 1);
        frame_mark m = mark_frame();
        ASSERT_EQ(m.state, original[f].state) << "frame " << f;
        ASSERT_EQ(m.sound, original[f].sound) << "frame " << f;
    }
}

/* The main loop's order: push before each frame; while rewinding, step,
** run the frame for the picture, restore the head. */
TEST_P(StateCart, RewindLandsOnEarlierFramesExactly)
{
    const int FRAMES = 120, BACK = 45;
    ASSERT_TRUE(machine_test_boot(GetParam()));
    run_frames(0, WARM_UP);
    rewind_reset(64u << 20);
    std::vector<std::vector<uint8_t>> before;  /* state before frame f */
    for (int f = 0; f < FRAMES; f++) {
        before.push_back(save_now());
        rewind_push((uint16_t)f);
        run_frames(WARM_UP + f, 1);
    }
    /* The head is the state before the last frame; entries lead to it. */
    ASSERT_EQ(rewind_frames(), FRAMES - 1);
    for (int r = 1; r <= BACK; r++) {
        uint16_t pad = 0xFFFF;
        ASSERT_TRUE(rewind_step(&pad));
        const int f = FRAMES - 1 - r;
        EXPECT_EQ(pad, f) << "step " << r;
        ASSERT_EQ(save_now(), before[f]) << "step " << r;
        run_frames(WARM_UP + f, 1);
        rewind_restore_head();
        ASSERT_EQ(save_now(), before[f]) << "step " << r;
    }
    EXPECT_EQ(rewind_frames(), FRAMES - 1 - BACK);

    /* Playing on from there records again and retraces the first run. */
    const int from = FRAMES - 1 - BACK;
    for (int f = from; f < FRAMES; f++) {
        ASSERT_EQ(save_now(), before[f]) << "frame " << f;
        rewind_push((uint16_t)f);
        run_frames(WARM_UP + f, 1);
    }
    EXPECT_EQ(rewind_frames(), FRAMES - 1 - BACK + (FRAMES - from) - 1);
    uint16_t pad = 0;
    ASSERT_TRUE(rewind_step(&pad));
    EXPECT_EQ(save_now(), before[FRAMES - 2]);
}

INSTANTIATE_TEST_SUITE_P(Versions, StateCart, ::testing::Values("us", "eu"));

}  // namespace
