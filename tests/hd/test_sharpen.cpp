// Sharpening: the peaks, the pixel rule's worked cases, the pictures it
// leaves alone, and the AVX2 row loop against the scalar one.
#include "pictures.h"
#include "sharpen.h"

#include <gtest/gtest.h>

namespace {

// Checks sharpening at three depths: the peak chosen for a level, the rule for one pixel and its
// four neighbours, and whole pictures run through hd_sharpen. The fixture starts each test on the
// scalar path with a pool size of 4, and a test that wants the AVX2 path switches it on itself.
// The pixel test has to load the tables first, while the picture tests only pass a level.
uint32_t grey(int v) { return (uint32_t)(v << 16 | v << 8 | v); }

class Sharpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        hd_avx2 = 0;
        hd_pool_set_size(4);
    }
    // hd_avx2 is a global that outlives the fixture, and an ASSERT can leave a test while it is
    // still 1.
    void TearDown() override { hd_avx2 = 0; }
};

TEST_F(Sharpen, PeakPerLevel)
{
    // Levels clamp to 0..3. The peaks are -1/8, -1/6.5 and -1/5, compared exactly, so even a
    // last-bit rounding change fails.
    const struct {
        int level;
        float peak;
    } cases[] = {{-1, 0.0f}, {0, 0.0f}, {1, -0.125f}, {2, -0.15384616f}, {3, -0.2f}, {5, -0.2f}};
    for (auto c : cases) EXPECT_EQ(hd_sharpen_peak(c.level), c.peak) << c.level;
}

TEST_F(Sharpen, LumaSpreadBelowThreeAndBlackOrWhiteNeighboursChangeNothing)
{
    // sharpen_px takes no peak argument, so the tables must be set before the first call.
    sharpen_tables(hd_sharpen_peak(3));
    /* grey v has luma v; the neighbourhood spans min..max of the five */
    const struct {
        uint32_t c, u, d, l, r;
        bool changes;
    } cases[] = {
        {grey(100), grey(102), grey(101), grey(100), grey(100), false}, /* 100..102 */
        {grey(100), grey(103), grey(101), grey(100), grey(100), true},  /* 100..103 */
        {grey(120), grey(0), grey(140), grey(130), grey(90), false},    /* black: w = 0 */
        {grey(120), grey(255), grey(140), grey(130), grey(90), false},  /* white: r = 0 */
        {0xFF123456, 0xFF123456, 0xFF123456, 0xFF123456, 0xFF123456, false},
    };
    for (auto c : cases) {
        uint32_t out = sharpen_px(c.c, c.u, c.d, c.l, c.r);
        if (c.changes)
            EXPECT_NE(out, c.c) << std::hex << c.c << " " << c.u;
        else
            EXPECT_EQ(out & 0xFFFFFF, c.c & 0xFFFFFF) << std::hex << c.c << " " << c.u;
    }
    /* an edge is pushed apart: the brighter centre gets brighter */
    EXPECT_GT(sharpen_px(grey(140), grey(100), grey(100), grey(100), grey(100)) & 255, 140u);
}

TEST_F(Sharpen, LeavesFlatAndSinglePixelPicturesAsTheyAre)
{
    // Heights 1 and 3 are below the pool size of 4, and 5 is above it.
    for (auto [w, h] : {std::pair{1, 1}, {37, 5}, {1920, 3}}) {
        picture p = make_picture(PIC_FLAT, w, h, 1);
        for (uint32_t &v : p.px) v |= 0xAB000000; /* the top byte survives too */
        uint32_t *out = hd_sharpen(p.data(), w, h, p.stride, 3);
        EXPECT_TRUE(same_picture(out, w, p.data(), p.stride, w, h)) << w;
    }
    picture one = make_picture(PIC_RANDOM, 1, 1, 2);
    EXPECT_EQ(hd_sharpen(one.data(), 1, 1, 1, 2)[0], one.px[0]);
}

TEST_F(Sharpen, LevelZeroReturnsTheInputAndLevelFiveIsLevelThree)
{
    picture p = make_picture(PIC_RANDOM, 40, 9, 3);
    // With nothing to do, the caller's own pointer comes back, still with p.stride; a sharpened
    // result has its rows w pixels apart.
    EXPECT_EQ(hd_sharpen(p.data(), 40, 9, p.stride, 0), p.data());
    EXPECT_EQ(hd_sharpen(p.data(), 0, 9, p.stride, 2), p.data());
    // Copied before the next call, so the comparison holds even if both calls return the same
    // buffer.
    std::vector<uint32_t> three = copy_picture(hd_sharpen(p.data(), 40, 9, p.stride, 3), 40, 9, 40);
    uint32_t *five = hd_sharpen(p.data(), 40, 9, p.stride, 5);
    EXPECT_TRUE(same_picture(five, 40, three.data(), 40, 40, 9));
    // Without this, two untouched pictures would also pass as equal.
    EXPECT_FALSE(same_picture(five, 40, p.data(), p.stride, 40, 9));
}

TEST_F(Sharpen, Avx2RowsEqualScalarRows)
{
    // Must come before hd_avx2 is set to 1, as the row loop would hit illegal instructions on such
    // a CPU.
    if (!cpu_avx2()) GTEST_SKIP() << "no AVX2 on this CPU";
    std::vector<int> widths;
    // A 256-bit register holds eight pixels, so 1 to 40 covers rows shorter than one register and
    // every remainder from 0 to 7.
    for (int w = 1; w <= 40; w++) widths.push_back(w);
    widths.push_back(1920);
    widths.push_back(2880);
    for (picture_kind kind : {PIC_RANDOM, PIC_MOSAIC, PIC_FLAT, PIC_REAL, PIC_SEAMS})
        for (int w : widths)
            for (int level : {1, 3}) {
                const int h = w > 40 ? 19 : 13;
                picture p = make_picture(kind, w, h, (uint32_t)(w * 7 + level));
                // The previous round left this at 1.
                hd_avx2 = 0;
                std::vector<uint32_t> scalar = copy_picture(hd_sharpen(p.data(), w, h, p.stride, level), w, h, w);
                hd_avx2 = 1;
                uint32_t *avx2 = hd_sharpen(p.data(), w, h, p.stride, level);
                ASSERT_TRUE(same_picture(avx2, w, scalar.data(), w, w, h))
                    << "kind " << kind << " width " << w << " level " << level;
            }
}

} // namespace
