// A real state of the running cartridge with random bytes flipped, loaded
// over and over: every load is refused (the machine as it was) or the
// machine runs 60 frames from it. Under the sanitizer build any undefined
// behaviour or bad access on the way is a failure. The loads are split in
// shards that CTest runs side by side.
#include "bus.h"
#include "machine.h"
#include "machine_test_util.h"
#include "savestate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<uint8_t> save_now()
{
    std::vector<uint8_t> b(STATE_BUFFER_SIZE);
    b.resize(state_save(b.data(), b.size()));
    return b;
}

/* The spans that are records rather than the emulated memories: the CPU
** block, the lines, the VDP's registers and port state, the I/O ports, the
** Z80, the sound chips and the driver's counters. */
struct span {
    size_t from, to;
};

uint64_t next(uint64_t &x)
{
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

/* 5,000 loads where the sanitizers watch; a fifth of them in the plain
** build, which can only see crashes and hangs. */
#ifdef __SANITIZE_ADDRESS__
const int LOADS = 5000;
#else
const int LOADS = 1000;
#endif
const int SHARDS = 20, FRAMES = 60, FLIPS_MAX = 8;

class StateFuzz : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { machine_test_restore(); }
};

TEST_P(StateFuzz, FlippedBytesAreRefusedOrRun)
{
    static uint32_t picture[480 * 240];
    ASSERT_TRUE(machine_test_boot("us"));
    for (int f = 0; f < 150; f++) {
        pad_press_pattern(f);
        machine_run_frame(picture, 480);
    }
    const std::vector<uint8_t> real = save_now();
    ASSERT_GT(real.size(), STATE_FIXED_SIZE);
    const span records[] = {
        {0, STATE_OFF_RAM},
        {STATE_OFF_SRAM_MAPPED, STATE_OFF_VDP},
        {STATE_OFF_VDP + 65536, STATE_OFF_IO},
        {STATE_OFF_IO, real.size()},
    };
    size_t record_bytes = 0;
    for (const span &r : records) record_bytes += r.to - r.from;

    int shard = GetParam(), refused = 0, ran = 0;
    uint64_t seed = 0x9E3779B97F4A7C15ull * (uint64_t)(shard + 1);
    std::vector<uint8_t> s;
    for (int load = shard; load < LOADS; load += SHARDS) {
        s = real;
        /* One to eight bytes; half of them anywhere, half in the records,
        ** where the fields are that a state could set out of range. */
        int flips = 1 + (int)(next(seed) % FLIPS_MAX);
        for (int i = 0; i < flips; i++) {
            size_t at = 0;
            if (next(seed) & 1) {
                at = next(seed) % s.size();
            } else {
                size_t k = next(seed) % record_bytes;
                for (const span &r : records) {
                    if (k < r.to - r.from) {
                        at = r.from + k;
                        break;
                    }
                    k -= r.to - r.from;
                }
            }
            s[at] ^= (uint8_t)(1 + next(seed) % 255);
        }
        if (!state_load(s.data(), s.size())) {
            refused++;
            continue;
        }
        ran++;
        /* The picture is drawn on the first frames, where the loaded VDP
        ** state meets the renderer, and on every sixth after; the frames
        ** between run the whole machine without drawing, to keep the
        ** sanitized run in bounds. */
        for (int f = 0; f < FRAMES; f++) {
            pad_press_pattern(f);
            bool draw = f < 2 || f % 6 == 5;
            machine_run_frame(draw ? picture : nullptr, 480);
        }
    }
    std::printf("shard %d: %d refused, %d ran %d frames\n", shard, refused, ran, FRAMES);
    EXPECT_EQ(refused + ran, (LOADS - shard + SHARDS - 1) / SHARDS);
}

/* Shards run side by side under CTest; together they make the loads. */
INSTANTIATE_TEST_SUITE_P(Loads, StateFuzz, ::testing::Range(0, SHARDS));

} // namespace
