// Frame finishing of the output: "Original" untouched, the DC blocker, the
// gain and soft clip with their worked numbers, and the "Rich" room's first
// echoes.
#include "sound_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace sound_test;

// Runs `frames` output frames of the constant pair (l, r) through the
// finishing stage in blocks, returning the finished frames.
std::vector<std::pair<int, int>> finish(int quality, int frames, int l, int r, int rate = 48000)
{
    sound_quality = quality;
    sound_out_rate = rate;
    std::vector<std::pair<int, int>> out;
    while (frames > 0) {
        int n = frames < SOUND_OUT_FRAMES ? frames : SOUND_OUT_FRAMES;
        for (int i = 0; i < n; i++) {
            sound_out[i * 2] = (int16_t)l;
            sound_out[i * 2 + 1] = (int16_t)r;
        }
        sound_out_count = n;
        sound_end_frame();
        for (int i = 0; i < n; i++) out.push_back({sound_out[i * 2], sound_out[i * 2 + 1]});
        frames -= n;
    }
    return out;
}

// Long enough silence for the blocker and the room to forget everything.
void settle(int quality, int rate = 48000)
{
    finish(quality, 40 * SOUND_OUT_FRAMES, 0, 0, rate);
}

TEST(SoundFinish, OriginalIsUntouched)
{
    sound_quality = SOUND_ORIGINAL;
    for (int i = 0; i < 100; i++) {
        sound_out[i * 2] = (int16_t)(i * 331 - 16000);
        sound_out[i * 2 + 1] = (int16_t)(32767 - i * 17);
    }
    int16_t before[200];
    std::memcpy(before, sound_out, sizeof before);
    sound_out_count = 100;
    sound_end_frame();
    EXPECT_EQ(0, std::memcmp(before, sound_out, sizeof before));
}

// The blocker's step response through the gain and the soft clip.
TEST(SoundFinish, StepsThroughBlockerGainAndClip)
{
    struct step_case {
        int level;
        int first;   // output of the step's first frame
    };
    const step_case cases[] = {
        {16384, 30814},  // 24576 + 8191 tanh(1)
        {12288, 24576},  // at the knee: unclipped
        {6000, 12000},
        {-16384, -30814},
        {32767, 32767 - 1},  // 24576 + 8191 tanh(40958 / 8191), truncated
    };
    for (int quality : {SOUND_CLEAN, SOUND_RICH}) {
        for (const step_case &c : cases) {
            settle(quality);
            auto out = finish(quality, 30000, c.level, c.level);
            SCOPED_TRACE(::testing::Message() << "quality " << quality << " level " << c.level);
            EXPECT_NEAR(out[0].first, c.first, 1);
            EXPECT_NEAR(out[0].second, c.first, 1);
            for (auto [l, r] : out) {
                ASSERT_LE(std::abs(l), 32767);
                ASSERT_LE(std::abs(r), 32767);
            }
            // A held level decays to 0 with a time constant of about 667
            // samples (Rich adds its room on top, which dies away too).
            if (quality == SOUND_CLEAN) {
                double expect_667 = 2 * c.level * std::exp(-1.0);
                if (std::fabs(expect_667) < 24576) {
                    EXPECT_NEAR(out[667].first, expect_667, std::fabs(expect_667) * 0.01);
                }
            }
            // Clean forgets the level entirely; the room's tail is slower.
            const int left_over = quality == SOUND_CLEAN ? 0 : std::abs(c.level) / 100;
            EXPECT_LE(std::abs(out.back().first), left_over);
            EXPECT_LE(std::abs(out.back().second), left_over);
        }
    }
}

TEST(SoundFinish, SilenceStaysSilent)
{
    for (int quality : {SOUND_CLEAN, SOUND_RICH}) {
        settle(quality);
        for (auto [l, r] : finish(quality, 5000, 0, 0)) {
            ASSERT_EQ(l, 0);
            ASSERT_EQ(r, 0);
        }
    }
}

TEST(SoundFinish, EmptyFrameChangesNothing)
{
    settle(SOUND_CLEAN);
    sound_out[0] = 1234;
    sound_out[1] = -1234;
    sound_out_count = 0;
    sound_end_frame();
    EXPECT_EQ(sound_out[0], 1234);
    EXPECT_EQ(sound_out[1], -1234);
    // The blocker did not see the frame: a step still starts from rest.
    EXPECT_EQ(finish(SOUND_CLEAN, 1, 6000, 6000)[0].first, 12000);
}

// An impulse in "Rich": no side signal for equal channels, then the wet
// part arrives after the shortest comb of each side with the value of the
// reverb input (two all-passes restore its sign).
TEST(SoundFinish, RichRoomFirstEchoes)
{
    settle(SOUND_RICH);
    const int x = 10000;
    std::vector<std::pair<int, int>> out = finish(SOUND_RICH, 1, x, x);
    auto rest = finish(SOUND_RICH, 3000, 0, 0);
    out.insert(out.end(), rest.begin(), rest.end());

    EXPECT_EQ(out[0].first, 2 * x);
    for (int i = 0; i < 1214; i++) ASSERT_EQ(out[i].first, out[i].second) << i;
    // Dry tail of the blocker just before the echoes: tiny and negative.
    EXPECT_LT(out[1213].first, 0);
    EXPECT_GT(out[1213].first, -10);
    const double wet = 2 * 0.015 * 2 * x;  // gain 2 of the reverb input
    EXPECT_NEAR(out[1214].first - out[1213].first, wet, 2);
    EXPECT_EQ(out[1214].second, out[1213].second);
    for (int i = 1215; i < 1237; i++)
        EXPECT_LT(std::abs(out[i].second - out[1213].second), 3) << i;
    EXPECT_NEAR(out[1237].second - out[1236].second, wet, 2);
}

// The room is rebuilt for each new rate, shorter lines included: the first
// echo of each side comes after that rate's shortest comb.
TEST(SoundFinish, RichRoomFollowsTheRate)
{
    const int rates[] = {48000, 44100, 22050, 8000, 96000, 48000};
    for (int rate : rates) {
        settle(SOUND_RICH, rate);
        std::vector<std::pair<int, int>> out = finish(SOUND_RICH, 1, 10000, 10000, rate);
        auto rest = finish(SOUND_RICH, 3000, 0, 0, rate);
        out.insert(out.end(), rest.begin(), rest.end());
        int first[2] = {-1, -1};
        for (int i = 1; i < (int)out.size(); i++) {
            if (first[0] < 0 && out[i].first - out[i - 1].first > 300) first[0] = i;
            if (first[1] < 0 && out[i].second - out[i - 1].second > 300) first[1] = i;
        }
        EXPECT_EQ(first[0], rate * 253 / 10000) << rate;
        EXPECT_EQ(first[1], 23 + rate * 253 / 10000) << rate;
    }
    sound_out_rate = 48000;
}

// Opposite channels: the side signal is widened by 1.3 before the room.
TEST(SoundFinish, RichWidensTheSides)
{
    settle(SOUND_RICH);
    auto out = finish(SOUND_RICH, 1, 4000, -4000);
    EXPECT_NEAR(out[0].first, 2 * 4000 * 1.3, 1);
    EXPECT_NEAR(out[0].second, -2 * 4000 * 1.3, 1);
    settle(SOUND_CLEAN);
    out = finish(SOUND_CLEAN, 1, 4000, -4000);
    EXPECT_EQ(out[0].first, 8000);
    EXPECT_EQ(out[0].second, -8000);
}

} // namespace
