// The sound module up to the filled output buffer: frames per emulated
// frame, the resampling filter, output levels of both chips, the PSG's
// registers, tones and noise, the host-side FM timers, and an FM and a PSG
// tone found at their frequencies in the output.
#include "sound_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace sound_test;

// A frame of 262 lines of 488 cycles is 887.9 YM samples, 887 or 888 whole
// ones; at 1.1097 YM samples per output frame that is 799.3 or 800.2
// frames, so a frame holds 799 to 801 (800 most often, 800.1 on average).
TEST(Sound, FramesPerEmulatedFrame)
{
    struct frame_case {
        bool pal;
        int lines, quality;
        int lo, hi, most;
    };
    const frame_case cases[] = {
        {false, 262, SOUND_ORIGINAL, 799, 801, 800},
        {false, 262, SOUND_CLEAN, 799, 801, 800},
        {false, 262, SOUND_RICH, 799, 801, 800},
        {true, 313, SOUND_ORIGINAL, 963, 965, 965},
    };
    for (const frame_case &c : cases) {
        sound_pal = c.pal;
        sound_quality = c.quality;
        sound_out_rate = 48000;
        sound_reset();
        SCOPED_TRACE(::testing::Message() << "pal " << c.pal << " quality " << c.quality);
        long total = 0;
        int counts[3] = {0, 0, 0};
        const int frames = 600;
        for (int f = 0; f < frames; f++) {
            run_frame(c.lines);
            ASSERT_GE(sound_out_count, c.lo);
            ASSERT_LE(sound_out_count, c.hi);
            counts[sound_out_count - c.lo]++;
            total += sound_out_count;
        }
        EXPECT_GT(counts[c.most - c.lo], frames / 2);
        // No drift: the frames add up to the output rate times the time run.
        double expected = frames * c.lines * 488.0 / 144.0 / sound_ym_rate * 48000.0;
        EXPECT_NEAR((double)total, expected, 1.5);
    }
    sound_pal = false;
}

TEST(Sound, KernelRowsSumToOneAndPeakAtTheirPhase)
{
    const int rates[] = {48000, 44100, 22050, 96000};
    for (int rate : rates) {
        fresh(SOUND_CLEAN);
        sound_out_rate = rate;
        sound_advance(144);  // the first smooth sample builds the filter
        ASSERT_EQ(sound_kernel_rate, rate);
        for (int r = 0; r < SOUND_KERNEL_ROWS; r++) {
            double sum = 0;
            for (float k : sound_kernel[r]) sum += k;
            EXPECT_NEAR(sum, 1.0, 1e-6) << rate << " row " << r;
        }
        // Row 0 is centred on tap 7, row 128 half-way between 7 and 8.
        const float *k0 = sound_kernel[0];
        EXPECT_EQ(std::max_element(k0, k0 + 16) - k0, 7) << rate;
        EXPECT_NEAR(sound_kernel[128][7], sound_kernel[128][8], 1e-6) << rate;
        EXPECT_GT(sound_kernel[128][7], sound_kernel[128][6]) << rate;
    }
    sound_out_rate = 48000;
}

// The mix: each FM channel's 9-bit value times 6, the PSG's volume table.
TEST(Sound, OutputLevels)
{
    struct level_case {
        const char *name;
        void (*setup)();
        int quality;
        int left, right;
    };
    const level_case cases[] = {
        {"DAC high", [] { reg(0, 0x2B, 0x80); reg(0, 0x2A, 0xFF); }, SOUND_ORIGINAL, 6 * 254, 6 * 254},
        {"DAC low", [] { reg(0, 0x2B, 0x80); reg(0, 0x2A, 0x00); }, SOUND_ORIGINAL, -6 * 256, -6 * 256},
        {"DAC left only",
         [] { reg(0, 0x2B, 0x80); reg(0, 0x2A, 0x00); reg(1, 0xB6, 0x80); }, SOUND_ORIGINAL, -1536, 0},
        {"DAC, FM muted",
         [] { reg(0, 0x2B, 0x80); reg(0, 0x2A, 0x00); sound_fm_enabled = false; }, SOUND_ORIGINAL, 0, 0},
        // Smooth output is at half scale; a constant passes every filter row.
        {"DAC high, Clean", [] { reg(0, 0x2B, 0x80); reg(0, 0x2A, 0xFF); }, SOUND_CLEAN, 3 * 254, 3 * 254},
        {"DAC low, Rich", [] { reg(0, 0x2B, 0x80); reg(0, 0x2A, 0x00); }, SOUND_RICH, -768, -768},
        // The counter starts at 0, so the first sample's edge flips the
        // flip-flop low; a long period holds it there.
        {"PSG loudest", [] { psg_tone(0, 1023, 0); }, SOUND_ORIGINAL, -4000, -4000},
        {"PSG step 10", [] { psg_tone(1, 1023, 10); }, SOUND_ORIGINAL, -399, -399},
        {"PSG silent", [] { psg_tone(2, 1023, 15); }, SOUND_ORIGINAL, 0, 0},
        {"PSG muted", [] { psg_tone(0, 1023, 0); sound_psg_enabled = false; }, SOUND_ORIGINAL, 0, 0},
        {"DAC and PSG",
         [] { reg(0, 0x2B, 0x80); reg(0, 0x2A, 0xFF); psg_tone(0, 1023, 0); }, SOUND_ORIGINAL, 1524 - 4000, 1524 - 4000},
    };
    for (const level_case &c : cases) {
        fresh(c.quality);
        c.setup();
        for (int i = 0; i < 40; i++) sound_advance(144);  // past the filter's lag
        sound_out_count = 0;
        for (int i = 0; i < 20; i++) sound_advance(144);
        ASSERT_GT(sound_out_count, 10) << c.name;
        for (int i = 0; i < sound_out_count; i++) {
            // float filter sums may land a hair below the constant
            const int slack = c.quality ? 1 : 0;
            ASSERT_NEAR(sound_out[i * 2], c.left, slack) << c.name << " frame " << i;
            ASSERT_NEAR(sound_out[i * 2 + 1], c.right, slack) << c.name << " frame " << i;
        }
        EXPECT_EQ(sound_prev_l, c.quality ? 2 * c.left : c.left) << c.name;
    }
    sound_fm_enabled = sound_psg_enabled = true;
}

TEST(Sound, PsgRegisterWrites)
{
    struct write_case {
        const char *name;
        std::vector<uint8_t> bytes;
        uint16_t period[3];
        uint16_t noise;
        uint8_t atten[4];
        int latch;
    };
    const write_case cases[] = {
        {"tone low bits", {0x85}, {5, 0, 0}, 0, {15, 15, 15, 15}, 0},
        {"tone then data", {0x85, 0x3F}, {0x3F5, 0, 0}, 0, {15, 15, 15, 15}, 0},
        {"data keeps low bits", {0xAA, 0x12, 0x01}, {0, 0x01A, 0}, 0, {15, 15, 15, 15}, 2},
        {"latch keeps high bits", {0xC0, 0x3F, 0xC7}, {0, 0, 0x3F7}, 0, {15, 15, 15, 15}, 4},
        {"volume", {0x93}, {0, 0, 0}, 0, {3, 15, 15, 15}, 1},
        {"data after volume latch", {0xB3, 0x08}, {0, 0, 0}, 0, {15, 8, 15, 15}, 3},
        {"noise control", {0xE5}, {0, 0, 0}, 5, {15, 15, 15, 15}, 6},
        {"noise by data byte", {0xE0, 0x07}, {0, 0, 0}, 7, {15, 15, 15, 15}, 6},
        {"noise volume", {0xF4}, {0, 0, 0}, 0, {15, 15, 15, 4}, 7},
        {"data bit 6 ignored", {0x80, 0x7F}, {0x3F0, 0, 0}, 0, {15, 15, 15, 15}, 0},
    };
    for (const write_case &c : cases) {
        fresh();
        for (uint8_t b : c.bytes) psg_write(b);
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; i++) EXPECT_EQ(psg.period[i], c.period[i]);
        EXPECT_EQ(psg.noise, c.noise);
        for (int i = 0; i < 4; i++) EXPECT_EQ(psg.atten[i], c.atten[i]);
        EXPECT_EQ(psg.latch, c.latch);
    }
}

TEST(Sound, NoiseWritesRestartTheShiftRegister)
{
    for (uint8_t second : {uint8_t(0xE4), uint8_t(0x03)}) {
        fresh();
        psg_write(0xE4);
        for (int i = 0; i < 100; i++) psg_sample(4.2, false);
        ASSERT_NE(psg.lfsr, 0x8000);
        psg_write(second);
        EXPECT_EQ(psg.lfsr, 0x8000);
    }
}

// Share of time the noise output is high: one period in 16 for periodic
// noise from the reset value, roughly half for white noise.
TEST(Sound, NoiseOutputShares)
{
    struct noise_case {
        uint8_t control;
        double lo, hi;
    };
    const noise_case cases[] = {{0xE0, 1 / 16.0 - 0.002, 1 / 16.0 + 0.002}, {0xE4, 0.3, 0.7}};
    for (const noise_case &c : cases) {
        fresh();
        psg_write(c.control);
        long high = 0;
        const long n = 32 * 16 * 64;
        for (long i = 0; i < n; i++) {
            psg_sample(1.0, false);
            high += psg.level[3];
        }
        double share = (double)high / n;
        EXPECT_GE(share, c.lo) << std::hex << (int)c.control;
        EXPECT_LE(share, c.hi) << std::hex << (int)c.control;
    }
}

TEST(Sound, NoiseRateThreeFollowsToneTwo)
{
    struct rate_case {
        int period2;
        double noise_period;
    };
    const rate_case cases[] = {{0, 2}, {1, 2}, {50, 100}, {300, 600}};
    for (const rate_case &c : cases) {
        fresh();
        psg_tone(2, c.period2, 15);
        psg_write(0xE7);
        // Count shifts (edges) over a known number of ticks.
        const double step = 0.5;
        const int calls = 24000;
        int edges = 0;
        uint16_t last = psg.lfsr;
        for (int i = 0; i < calls; i++) {
            psg_sample(step, false);
            if (psg.lfsr != last) edges++;
            last = psg.lfsr;
        }
        EXPECT_NEAR(edges, calls * step / c.noise_period, 2) << c.period2;
    }
}

TEST(Sound, TonePeriodsZeroAndOneAreSilent)
{
    for (int quality : {SOUND_ORIGINAL, SOUND_CLEAN}) {
        for (int period : {0, 1}) {
            fresh(quality);
            psg_tone(0, period, 0);
            int flips = 0, last = psg.level[0];
            for (int i = 0; i < 100; i++) {
                EXPECT_EQ(psg_sample(4.2, quality != SOUND_ORIGINAL), 0);
                flips += psg.level[0] != last;
                last = psg.level[0];
            }
            if (period == 1 && quality == SOUND_ORIGINAL) {
                EXPECT_GT(flips, 0);
            }
        }
    }
    // The counter runs on at period 1 in both ways of sampling.
    fresh();
    psg_tone(0, 1, 0);
    for (int i = 0; i < 5; i++) psg_sample(0.5, true);
    EXPECT_GT(psg.counter[0], 0);
    EXPECT_LE(psg.counter[0], 1);
}

// A block of PSG samples equals as many single samples, output and record,
// across tone periods 0 to 5 and long, every noise rate and both kinds,
// steps below a tick to many ticks, and counters as far below 0 as a
// loaded state allows.
TEST(Sound, PsgBlocksMatchSingleSamples)
{
    struct block_case {
        int period[3], noise;
        double step, counter;
        bool smooth;
    };
    const block_case cases[] = {
        {{0, 1, 2}, 0, 4.2, 0.7, false},     {{3, 4, 5}, 4, 4.2, 0.01, false},
        {{0, 1, 0x3FF}, 3, 4.2, 1.0, false}, {{0, 1, 2}, 7, 0.5, 0.3, false},
        {{1, 0, 1}, 7, 30.0, 0.2, false},    {{2, 17, 1}, 3, 1.0, -64.0, false},
        {{0, 1, 300}, 1, 4.2, -63.9, false}, {{0, 1, 2}, 6, 4.2, 1e-9, false},
        {{0, 1, 0}, 2, 4.2, 40.0, false},    {{0, 3, 1}, 5, 4.2, 0.5, true},
        {{1, 2, 40}, 7, 0.5, -64.0, true},
    };
    for (const block_case &c : cases) {
        SCOPED_TRACE(&c - cases);
        fresh();
        for (int ch = 0; ch < 3; ch++) psg_tone(ch, c.period[ch], ch * 3);
        psg_write((uint8_t)(0xE0 | c.noise));
        psg_write(0xF2);
        for (double &cnt : psg.counter) cnt = c.counter;
        psg.level[1] = 0;
        const psg_state start = psg;
        std::vector<int32_t> one;
        for (int i = 0; i < 700; i++) one.push_back(psg_sample(c.step, c.smooth));
        const psg_state after = psg;
        psg = start;
        std::vector<int32_t> block(700);
        for (int at = 0, n = 1; at < 700; at += n, n = n % 9 + 1)
            psg_run(std::min(n, 700 - at), c.step, c.smooth, block.data() + at);
        EXPECT_EQ(block, one);
        EXPECT_EQ(0, std::memcmp(&psg, &after, sizeof psg));
    }
}

// Averaged over a sample the square wave's mean is its duty: a tone of
// period p at step s spends half its time high, so the mean is near 0,
// while each sample stays within the volume.
TEST(Sound, SmoothToneStaysInRangeAndAveragesOut)
{
    for (int period : {2, 3, 5, 17, 200}) {
        fresh(SOUND_CLEAN);
        psg_tone(0, period, 0);
        double sum = 0;
        const int n = 20000;
        for (int i = 0; i < n; i++) {
            int32_t v = psg_sample(sound_psg_clock / sound_ym_rate, true);
            ASSERT_LE(std::abs(v), 4000) << period;
            sum += v;
        }
        EXPECT_LT(std::fabs(sum / n), 40) << period;
    }
}

TEST(Sound, TimersRaiseStatusAfterTheirTime)
{
    struct timer_case {
        const char *name;
        std::vector<std::pair<int, int>> regs;
        int samples_before;  // samples with the flag still clear
        uint8_t status;
    };
    const timer_case cases[] = {
        {"A shortest", {{0x24, 0xFF}, {0x25, 3}, {0x27, 0x05}}, 0, 1},
        {"A ten samples", {{0x24, 0xFD}, {0x25, 2}, {0x27, 0x05}}, 9, 1},
        {"B shortest", {{0x26, 0xFF}, {0x27, 0x0A}}, 15, 2},
        {"A loaded, flag off", {{0x24, 0xFF}, {0x25, 3}, {0x27, 0x01}}, 1000, 0},
    };
    for (const timer_case &c : cases) {
        fresh();
        for (auto [r, v] : c.regs) reg(0, r, v);
        SCOPED_TRACE(c.name);
        for (int i = 0; i < c.samples_before && i < 50; i++) {
            sound_advance(144);
            ASSERT_EQ(ym_read(), 0) << "sample " << i;
        }
        if (c.status == 0) continue;
        sound_advance(144);
        EXPECT_EQ(ym_read(), c.status);
        EXPECT_EQ(ym_read(), c.status);  // reading does not clear it
        reg(0, 0x27, 0x30);               // reset both flags
        EXPECT_EQ(ym_read(), 0);
    }
}

TEST(Sound, StoppedTimerNeverExpires)
{
    fresh();
    reg(0, 0x24, 0xFF);
    reg(0, 0x25, 3);
    reg(0, 0x27, 0x04);  // flag enabled but not loaded
    EXPECT_EQ(sound_fm_timers()[0], -1);
    for (int i = 0; i < 2000; i++) sound_advance(144);
    EXPECT_EQ(ym_read(), 0);
}

TEST(Sound, ShortSlicesCarryTheirFraction)
{
    fresh();
    sound_advance(100);
    EXPECT_EQ(sound_out_count, 0);
    EXPECT_DOUBLE_EQ(sound_ym_pending, 100 / 144.0);
    sound_advance(44);
    EXPECT_EQ(sound_out_count, 1);  // position 0 lies on the first sample
    EXPECT_DOUBLE_EQ(sound_ym_pending, 0.0);
}

TEST(Sound, FullBufferStopsFillingWithoutDrift)
{
    fresh();
    sound_out_count = 0;
    for (int f = 0; f < 6; f++)
        for (int i = 0; i < 262; i++) run_line();
    EXPECT_EQ(sound_out_count, SOUND_OUT_FRAMES);
    // The position advanced all the same: the next frames start in step
    // with a machine that never overflowed.
    double pos = sound_resample_pos;
    fresh();
    for (int f = 0; f < 6; f++) run_frame(262, false);
    EXPECT_DOUBLE_EQ(sound_resample_pos, pos);
}

TEST(Sound, PalClocksTakeEffectAtReset)
{
    fresh();
    sound_pal = true;
    EXPECT_DOUBLE_EQ(sound_ym_rate, 7670453.0 / 144);
    sound_reset();
    EXPECT_DOUBLE_EQ(sound_ym_rate, 7600489.0 / 144);
    EXPECT_DOUBLE_EQ(sound_psg_clock, 3546893.0 / 16);
    sound_pal = false;
    sound_reset();
    EXPECT_DOUBLE_EQ(sound_psg_clock, 3579545.0 / 16);
}

// Hann-windowed DFT magnitude at frequency f.
double magnitude(const std::vector<double> &x, double f, double rate)
{
    double re = 0, im = 0;
    const double n = (double)x.size();
    for (size_t i = 0; i < x.size(); i++) {
        double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
        double a = 2 * M_PI * f * i / rate;
        re += w * x[i] * std::cos(a);
        im += w * x[i] * std::sin(a);
    }
    return std::hypot(re, im);
}

// The strongest frequency in [lo, hi], refined to 0.1 Hz.
double peak(const std::vector<double> &x, double lo, double hi, double rate)
{
    double best = lo, best_m = -1;
    for (double f = lo; f <= hi; f += 2.0) {
        double m = magnitude(x, f, rate);
        if (m > best_m) best_m = m, best = f;
    }
    double centre = best;
    for (double f = centre - 2; f <= centre + 2; f += 0.1) {
        double m = magnitude(x, f, rate);
        if (m > best_m) best_m = m, best = f;
    }
    return best;
}

TEST(Sound, FmAndPsgTonesAtTheirFrequencies)
{
    for (int quality : {SOUND_ORIGINAL, SOUND_RICH}) {
        fresh(quality);
        const int fnum = 1081, block = 4, period = 100;
        fm_tone(0, fnum, block);
        psg_tone(0, period, 2);
        const double fm_hz = fnum * std::pow(2.0, block - 1) * sound_ym_rate / 1048576.0;
        const double psg_hz = sound_psg_clock / (2.0 * period);
        std::vector<double> x;
        for (int f = 0; f < 20; f++) {
            run_frame();
            for (int i = 0; i < sound_out_count; i++) x.push_back(sound_out[i * 2]);
        }
        x.erase(x.begin(), x.begin() + 2000);  // attack and filter start
        SCOPED_TRACE(::testing::Message() << "quality " << quality);
        EXPECT_NEAR(peak(x, 300, 700, 48000), fm_hz, 0.5);
        EXPECT_NEAR(peak(x, 900, 1400, 48000), psg_hz, 0.5);
        // Both are real peaks, well above the floor between them.
        double floor = magnitude(x, 800, 48000);
        EXPECT_GT(magnitude(x, fm_hz, 48000), 100 * floor);
        EXPECT_GT(magnitude(x, psg_hz, 48000), 100 * floor);
    }
}

} // namespace
