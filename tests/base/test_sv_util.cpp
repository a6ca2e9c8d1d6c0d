// The shared small helpers: the lowbias32 hash at known values, the int
// clamp at and past its ends, and the millisecond clock that never goes back.
#include "sv_util.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(SvUtil, HashClampAndClock)
{
    const struct { uint32_t in, out; } hashes[] = {
        {0, 0}, {1, 0x688990C0}, {2, 0xD1132181}, {0x1000, 0xC87FE1E8}, {0x12345678, 0xF5E71C96}, {0xFFFFFFFF, 0x6768824A},
    };
    for (auto h : hashes) EXPECT_EQ(sv_hash32(h.in), h.out) << std::hex << h.in;
    static_assert(sv_hash32(1) == 0x688990C0u, "usable in constant expressions");

    const struct { int v, lo, hi, out; } clamps[] = {
        {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10}, {7, 3, 3, 3}, {5, 8, 2, 8},
    };
    for (auto c : clamps) EXPECT_EQ(sv_clamp(c.v, c.lo, c.hi), c.out) << c.v << " in " << c.lo << ".." << c.hi;

    double t0 = sv_ms_now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double since = sv_ms_since(t0);
    EXPECT_GE(since, 19.0);
    EXPECT_LT(since, 20000.0);
    EXPECT_GE(sv_ms_now(), t0 + since);
}

} // namespace
