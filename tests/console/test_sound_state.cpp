// The sound chunk of a save state: its layout, save -> load -> save, a
// restored machine continuing sample for sample, the FM block's length
// limits, and corrupt chunks refused without touching the chips.
#include "sound_test_util.h"

#include "state_stream.h"

#include <gtest/gtest.h>

#include "le_bytes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace sound_test;

const size_t CHUNK = 949;

std::vector<uint8_t> save_chunk()
{
    std::vector<uint8_t> b(8192);
    state_stream s = {b.data(), 0, b.size(), STATE_SAVE, 1};
    sound_state(&s);
    EXPECT_TRUE(s.ok);
    b.resize(s.position);
    return b;
}

// Loads a chunk; true when the stream stayed good and consumed all of it.
bool load_chunk(std::vector<uint8_t> b)
{
    state_stream s = {b.data(), 0, b.size(), STATE_LOAD, 1};
    sound_state(&s);
    return s.ok && s.position == b.size();
}

// Mid-note: FM on two channels, a PSG tone and noise, timer A running.
void play_something()
{
    fresh();
    fm_tone(0, 0x2A0, 4);
    fm_tone(4, 0x350, 3);
    psg_tone(1, 180, 3);
    psg_write(0xE5);
    psg_write(0xF6);
    reg(0, 0x24, 0x80);
    reg(0, 0x27, 0x15);
    for (int i = 0; i < 37; i++) run_line();
    sound_advance(50);  // leaves a fraction pending
}

// Original output of `samples` YM samples, in pieces that fit the buffer.
std::vector<int16_t> run_samples(int samples)
{
    std::vector<int16_t> out;
    for (int done = 0; done < samples; done += 1000) {
        sound_out_count = 0;
        sound_advance(1000 * 144);
        out.insert(out.end(), sound_out, sound_out + sound_out_count * 2);
    }
    return out;
}

TEST(SoundState, ChunkLayout)
{
    play_something();
    std::vector<uint8_t> c = save_chunk();
    ASSERT_EQ(c.size(), CHUNK);
    const size_t n = 809;
    EXPECT_EQ(le32(c, 0), n);
    EXPECT_EQ((int32_t)le32(c, 4 + n), sound_fm_timers()[0]);
    EXPECT_GE((int32_t)le32(c, 4 + n), 0);
    EXPECT_EQ((int32_t)le32(c, 8 + n), -1);
    const size_t p = 12 + n;
    EXPECT_EQ(c[p + 2] | c[p + 3] << 8, 180);          // tone 1 period
    EXPECT_EQ(c[p + 6], 5);                             // noise control
    EXPECT_EQ(c[p + 8 + 1], 3);                         // tone 1 attenuation
    EXPECT_EQ(c[p + 8 + 3], 6);                         // noise attenuation
    for (int i = 12; i < 16; i++) EXPECT_EQ(c[p + i], 0) << "reserved " << i;
    EXPECT_EQ(c[p + 66], 0);
    EXPECT_EQ(c[p + 67], 0);
    EXPECT_EQ(get_double(c, p + 16 + 8), psg.counter[1]);
    EXPECT_EQ((int32_t)le32(c, p + 68), psg.latch);
    EXPECT_EQ(c[p + 72] | c[p + 73] << 8, 4000);        // volume table
    EXPECT_EQ(c[p + 72 + 20] | c[p + 73 + 20] << 8, 399);
    EXPECT_EQ(get_double(c, 116 + n), sound_ym_pending);
    EXPECT_GT(sound_ym_pending, 0);
    EXPECT_EQ(get_double(c, 124 + n), sound_resample_pos);
    EXPECT_EQ((int32_t)le32(c, 132 + n), sound_prev_l);
    EXPECT_EQ((int32_t)le32(c, 136 + n), sound_prev_r);
    EXPECT_NE(sound_prev_l, 0);
}

TEST(SoundState, SaveLoadSaveIsIdenticalAndContinuesExactly)
{
    play_something();
    const std::vector<uint8_t> saved = save_chunk();
    const std::vector<int16_t> straight = run_samples(10000);

    fresh();  // a different machine in between
    fm_tone(2, 0x100, 2);
    run_samples(3000);
    ASSERT_TRUE(load_chunk(saved));
    EXPECT_EQ(save_chunk(), saved);
    EXPECT_EQ(run_samples(10000), straight);
}

TEST(SoundState, FmBlockLengthLimits)
{
    play_something();
    const std::vector<uint8_t> good = save_chunk();
    const std::vector<uint8_t> tail(good.begin() + 4 + 809, good.end());
    struct length_case {
        uint32_t n;
        bool loads;
    };
    const length_case cases[] = {{0, true}, {100, true}, {4096, true}, {4097, false}, {0xFFFFFFFF, false}};
    for (const length_case &c : cases) {
        std::vector<uint8_t> b(4, 0);
        put_le32(b, 0, c.n);
        if (c.n <= 4096) b.resize(4 + c.n, 0);
        b.insert(b.end(), tail.begin(), tail.end());
        EXPECT_EQ(load_chunk(b), c.loads) << c.n;
    }
    // An empty block gives a chip whose saved fields are all 0.
    std::vector<uint8_t> b(4, 0);
    b.insert(b.end(), tail.begin(), tail.end());
    ASSERT_TRUE(load_chunk(b));
    std::vector<uint8_t> again = save_chunk();
    for (size_t i = 4; i < 4 + 809; i++) ASSERT_EQ(again[i], 0) << i;
}

TEST(SoundState, CorruptChunksAreRefusedAndChangeNothing)
{
    play_something();
    const std::vector<uint8_t> good = save_chunk();
    const size_t n = 809, p = 12 + n;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct damage_case {
        const char *name;
        size_t at;
        int kind;  // 0 int32, 1 double, 2 cut the chunk to `at` bytes
        double value;
    };
    const damage_case cases[] = {
        {"timer A below -1", 4 + n, 0, -2},
        {"timer B huge", 8 + n, 0, 0x7FFFFFFF},
        {"PSG counter NaN", p + 16, 1, nan},
        {"PSG counter huge", p + 24, 1, 1e300},
        {"PSG counter very negative", p + 40, 1, -1e18},
        {"pending NaN", 116 + n, 1, nan},
        {"pending negative", 116 + n, 1, -0.5},
        {"pending a whole sample", 116 + n, 1, 1.0},
        {"position infinite", 124 + n, 1, -inf},
        {"position far back", 124 + n, 1, -1e12},
        {"position far ahead", 124 + n, 1, 1e12},
        {"last sample huge", 132 + n, 0, 0x7FFFFFFF},
        {"cut in the FM block", 400, 2, 0},
        {"cut in the tail", CHUNK - 1, 2, 0},
        {"length only", 4, 2, 0},
    };
    for (const damage_case &c : cases) {
        std::vector<uint8_t> b = good;
        if (c.kind == 0) put_le32(b, c.at, (uint32_t)(int32_t)c.value);
        else if (c.kind == 1) put_double(b, c.at, c.value);
        else b.resize(c.at);
        fresh();
        fm_tone(1, 0x200, 3);
        const std::vector<uint8_t> before = save_chunk();
        EXPECT_FALSE(load_chunk(b)) << c.name;
        EXPECT_EQ(save_chunk(), before) << c.name;
    }
}

// Indices are masked rather than refused: a chunk with every index byte
// out of range loads and plays within bounds.
TEST(SoundState, IndicesAreMasked)
{
    play_something();
    std::vector<uint8_t> b = save_chunk();
    const size_t p = 12 + 809;
    for (int i = 0; i < 8; i++) b[p + i] = 0xFF;    // periods, noise
    for (int i = 8; i < 12; i++) b[p + i] = 0xF3;   // attenuations
    put_le32(b, p + 68, 0xFFFFFFF5);                // latch
    for (int c = 0; c < 4; c++) put_le32(b, p + 48 + 4 * c, 0x12345679);  // levels
    ASSERT_TRUE(load_chunk(b));
    EXPECT_EQ(psg.period[0], 0x3FF);
    EXPECT_EQ(psg.noise, 7);
    EXPECT_EQ(psg.atten[2], 3);
    EXPECT_EQ(psg.latch, 5);
    EXPECT_EQ(psg.level[1], 1);
    run_frame();
    EXPECT_GE(sound_out_count, 800);
}

// Random bytes behind a valid length: every load either fails or leaves a
// machine that runs a frame in bounded time.
TEST(SoundState, RandomChunksNeverHang)
{
    std::mt19937 rng(12345);
    play_something();
    const std::vector<uint8_t> good = save_chunk();
    int loaded = 0;
    for (int trial = 0; trial < 400; trial++) {
        std::vector<uint8_t> b = good;
        const int mode = trial % 3;
        if (mode == 0) {
            for (auto &x : b) x = (uint8_t)rng();
        } else if (mode == 1) {
            for (size_t i = 4; i < b.size(); i++) b[i] = (uint8_t)rng();
        } else {
            // a few bytes flipped anywhere
            for (int k = 0; k < 6; k++) b[rng() % b.size()] ^= (uint8_t)(1 + rng() % 255);
        }
        fresh();
        if (load_chunk(b)) {
            loaded++;
            run_frame();
            ASSERT_LE(sound_out_count, SOUND_OUT_FRAMES);
        }
    }
    EXPECT_GT(loaded, 0);
}

} // namespace
