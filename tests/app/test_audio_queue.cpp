// The window run's sound queue: a step's samples stretched or shrunk by at
// most 0.5% from the fill, the device's clock learnt on top, the cushion
// the device waits for, the 100 ms cap, and a simulated device on its own,
// wrong clock that is fed with jittery steps, after a stall at the start,
// and never runs dry.
#include <gtest/gtest.h>

#include "audio_queue.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(AudioQueue, StretchKeepsTheEndsAndTheShape)
{
    std::vector<int16_t> in(2 * 800);
    for (int i = 0; i < 800; i++) {
        in[2 * i] = (int16_t)(i * 40 - 16000);   // a ramp on the left
        in[2 * i + 1] = (int16_t)(i % 2 ? 1000 : -1000);
    }
    for (int m : {796, 800, 804}) {
        std::vector<int16_t> out(2 * m);
        audio_stretch(in.data(), 800, out.data(), m);
        EXPECT_EQ(out[0], in[0]) << m;
        EXPECT_EQ(out[1], in[1]) << m;
        EXPECT_EQ(out[2 * (m - 1)], in[2 * 799]) << m;
        EXPECT_EQ(out[2 * (m - 1) + 1], in[2 * 799 + 1]) << m;
        for (int j = 0; j < m; j++) {
            double want = -16000 + 40.0 * j * 799 / (m - 1);
            EXPECT_LE(std::abs(out[2 * j] - want), 1.0) << m << " frame " << j;
            EXPECT_LE(std::abs(out[2 * j + 1]), 1000) << m << " frame " << j;
        }
    }
    // The same length is a copy.
    std::vector<int16_t> same(2 * 800);
    audio_stretch(in.data(), 800, same.data(), 800);
    EXPECT_EQ(same, in);
}

TEST(AudioQueue, PlanKeepsTheStretchSmallAndTheCap)
{
    const int rate = 48000;
    audio_queue_reset();
    // Until 60 ms wait, the device stays paused and nothing is stretched.
    audio_plan p = audio_queue_plan(801, 0, false, rate);
    EXPECT_EQ(p.frames, 801);
    EXPECT_FALSE(p.start);
    p = audio_queue_plan(801, 2078 * 4, false, rate);
    EXPECT_FALSE(p.start);
    p = audio_queue_plan(801, 2079 * 4, false, rate);
    EXPECT_TRUE(p.start);
    // A playing device whose queue ran dry is held for the cushion again.
    p = audio_queue_plan(801, 0, true, rate);
    EXPECT_TRUE(p.hold);
    EXPECT_FALSE(p.start);
    EXPECT_EQ(p.frames, 801);
    // At any fill below the cap the fill control changes a step by at most
    // 0.5% (+1 carried).
    for (uint32_t frames = 4; frames < 4800; frames += 97) {
        audio_queue_reset();
        p = audio_queue_plan(801, frames * 4, true, rate);
        EXPECT_FALSE(p.hold || p.start) << frames;
        EXPECT_GE(p.frames, (int)std::floor(801 * 0.995)) << frames;
        EXPECT_LE(p.frames, (int)std::ceil(801 * 1.005)) << frames;
    }
    // A lasting distance moves the clock estimate, slowly: a long-full queue
    // shrinks the steps more and more, a long-low one stretches them.
    audio_queue_reset();
    for (int i = 0; i < 60; i++) p = audio_queue_plan(800, 4700 * 4, true, rate);
    EXPECT_LT(audio_queue.clock, -0.0005);
    EXPECT_GT(audio_queue.clock, -0.002);
    EXPECT_LE(p.frames, 796);
    for (int i = 0; i < 100000; i++) p = audio_queue_plan(800, 1200 * 4, true, rate);
    EXPECT_DOUBLE_EQ(audio_queue.clock, AUDIO_MAX_CLOCK);
    EXPECT_EQ(p.frames, 816);
    // At 100 ms the step is dropped, as is a step without sound.
    p = audio_queue_plan(801, 4800 * 4, true, rate);
    EXPECT_EQ(p.frames, 0);
    EXPECT_EQ(audio_queue_plan(0, 100, true, rate).frames, 0);
}

/* A device pulling 1024-frame buffers at rate × (1 + drift) while it plays,
** against steps that come every frame period plus up to `jitter` seconds
** late, after the window's first `stall` seconds without a step. */
struct drain_run {
    int dry;      // pulls that found less than a buffer once playing
    int dropped;  // steps over the cap
    double highest_ms;  // the queue as a step finds it
};

drain_run simulate(double drift, double jitter, double stall, double seconds)
{
    const int rate = 48000;
    const double period = 0.016688154612681867, per_frame = rate * period;
    audio_queue_reset();
    drain_run r = {0, 0, 0};
    double queued = 0, next_pull = 0, made = 0;
    uint32_t seed = 12345;
    bool playing = false;
    for (int k = 0; k * period < seconds; k++) {
        seed = seed * 1103515245u + 12345u;
        double t = k * period + jitter * ((seed >> 8) & 0xFFFF) / 65536.0;
        if (k > 0 && t < stall) t = stall;  // the late steps come one a pass
        for (; next_pull <= t; next_pull += 1024.0 / (rate * (1 + drift))) {
            if (!playing) continue;
            if (queued < 1024) r.dry++;
            queued = queued < 1024 ? 0 : queued - 1024;
        }
        int n = (int)(std::floor(made + per_frame) - std::floor(made));
        made += per_frame;
        r.highest_ms = std::max(r.highest_ms, queued * 1000 / rate);
        audio_plan p = audio_queue_plan(n, (uint32_t)queued * 4, playing, rate);
        if (p.frames == 0) r.dropped++;
        if (p.hold) playing = false;
        queued += p.frames;
        if (p.start) playing = true;
    }
    return r;
}

TEST(AudioQueue, ADeviceOnItsOwnClockNeverRunsDry)
{
    // SDL's disk driver, for one, plays 0.6% to 1.1% fast.
    for (double drift : {-0.006, -0.002, 0.0, 0.002, 0.006, 0.012}) {
        for (double jitter : {0.0, 0.008, 0.017}) {
            for (double stall : {0.0, 0.3}) {
                drain_run r = simulate(drift, jitter, stall, 120.0);
                std::string what = "drift " + std::to_string(drift) + " jitter " + std::to_string(jitter) +
                                   " stall " + std::to_string(stall);
                EXPECT_EQ(r.dry, 0) << what;
                if (stall > 0) continue;  // catching up drops what passes the cap
                EXPECT_EQ(r.dropped, 0) << what;
                EXPECT_LT(r.highest_ms, 100.0) << what;
            }
        }
    }
}

} // namespace
