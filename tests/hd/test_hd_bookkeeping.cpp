// HD frame bookkeeping: the plane clock from the capture's scroll values
// and the sprite clock from the sprite-owner serials, frame by frame.
#include "hd_bookkeeping.h"
#include "motion.h"
#include "vdp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Bookkeeping : public ::testing::Test {
protected:
    // Zeroes the capture and restarts both the motion records and the clocks. One test also calls
    // this by hand to start afresh for each case of its table.
    void SetUp() override
    {
        std::memset(&hd_frame, 0, sizeof hd_frame);
        hd_frame.width = 320;
        hd_frame.height = 224;
        motion_reset();
        hd_bookkeeping_reset();
    }
    void TearDown() override { motion_reset(); }

    /* One emulated frame whose plane A sits at scroll x. */
    void frame(int x) { frame_with_serial(x, motion.serial); }
    void frame_with_serial(int x, int serial)
    {
        // Each line gets the same scroll, kept to 10 bits, so the frame counts as one whole-plane
        // move.
        for (int l = 0; l < 240; l++) hd_frame.hscroll_a[l] = (uint16_t)(x & 0x3FF);
        /* With no sprite shown, the newest record matches. */
        motion.serial = serial;
        // Serials start at 1, so record n lives in slot (n - 1) % MOTION_RING. Serial 0 means no
        // record yet and writes none.
        if (serial > 0) motion.ring[(unsigned)(serial - 1) % MOTION_RING].serial = serial;
        hd_frame_done();
    }
};

TEST_F(Bookkeeping, FirstFrameIsTheLatest)
{
    frame(5);
    EXPECT_EQ(hd_book.frame_no, 1);
    EXPECT_TRUE(hd_book.have_latest);
    EXPECT_FALSE(hd_book.have_before);
    EXPECT_EQ(hd_book.latest.hscroll_a[100], 5);
    EXPECT_EQ(hd_book.planes.frame, 1);
    // No move has been timed yet, so both clocks show their starting period of 2.
    EXPECT_EQ(hd_book.planes.period, 2);
    EXPECT_EQ(hd_book.sprites.period, 2);
}

TEST_F(Bookkeeping, PlanePeriodIsTheGapBetweenMoves)
{
    // Gaps of 1 to 4 become the period. A gap of 8 leaves it at 2 but still keeps the frame
    // before, and a gap of 9 drops that as well.
    struct {
        int every, period;
        bool before;
    } cases[] = {{2, 2, true}, {3, 3, true}, {1, 1, true}, {4, 4, true}, {8, 2, true}, {9, 2, false}};
    for (auto &c : cases) {
        SetUp();
        int x = 0;
        // The extra frame makes the run end on a move: with a gap of 2, moves fall on f = 0, 2,
        // ... 10, so x ends at 6 and the frame before holds 5.
        for (int f = 0; f < 5 * c.every + 1; f++) {
            if (f % c.every == 0) x++;
            frame(x);
        }
        EXPECT_EQ(hd_book.planes.period, c.period) << c.every;
        EXPECT_EQ(hd_book.have_before, c.before) << c.every;
        EXPECT_EQ(hd_book.before.hscroll_a[0], x - 1) << c.every;
        EXPECT_EQ(hd_book.latest.hscroll_a[0], x) << c.every;
    }
}

TEST_F(Bookkeeping, PauseKeepsThePeriodAndDropsTheFrameBefore)
{
    // x runs 0, 0, 0, 1, 1, 1, so the move comes three frames after the first.
    for (int f = 0; f < 6; f++) frame(f / 3);
    ASSERT_EQ(hd_book.planes.period, 3);
    for (int f = 0; f < 9; f++) frame(1);
    frame(2); /* 10 frames after the last move */
    EXPECT_EQ(hd_book.planes.period, 3);
    EXPECT_FALSE(hd_book.have_before);
    EXPECT_EQ(hd_book.planes.frame, hd_book.frame_no);
}

TEST_F(Bookkeeping, LineFlagsAloneAreNoMove)
{
    frame(1);
    frame(2);
    int moved_at = hd_book.planes.frame;
    hd_frame.flags[10] ^= HD_LINE_VS2;
    frame(2);
    EXPECT_EQ(hd_book.planes.frame, moved_at);
    EXPECT_EQ(hd_book.latest.flags[10], 0) << "latest keeps its flags";
    hd_frame.height = 240;
    frame(2);
    EXPECT_EQ(hd_book.planes.frame, hd_book.frame_no) << "a size change is a move";
}

TEST_F(Bookkeeping, SpritePeriodFromConsecutiveSerials)
{
    // The serials run 1, 1, 1, 2, 2, 2 and so on up to 4, a new record every third frame.
    for (int f = 0; f < 12; f++) frame_with_serial(0, f / 3 + 1);
    EXPECT_EQ(hd_book.sprites.period, 3);
    EXPECT_EQ(hd_book.shown_tick, 4);
    /* A record missed: the clock restarts, the period stays. */
    frame_with_serial(0, 6);
    EXPECT_EQ(hd_book.sprites.period, 3);
    EXPECT_EQ(hd_book.sprites.frame, hd_book.frame_no);
    /* After a reset the serials start again. */
    motion_reset();
    frame_with_serial(0, 0);
    EXPECT_EQ(hd_book.shown_tick, 0);
    EXPECT_EQ(hd_book.sprites.period, 3);
    frame_with_serial(0, 0);
    // Serial 1 arrives two frames after the first frame with serial 0, hence the period of 2
    // below.
    frame_with_serial(0, 1);
    EXPECT_EQ(hd_book.sprites.period, 2);
    EXPECT_EQ(hd_book.shown_tick, 1);
}

} // namespace
