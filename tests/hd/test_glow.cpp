// Glow, bloom and HDR grade: the worked values (curve ends, grid sizes and
// sample step, the white and red weights), the grid's reuse within one
// emulated frame, and the grade of runs.
#include "pictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Glow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests read and change globals, so each one starts from the same state: the hd_avx2
        // path off, hd_merged cleared and a fixed pool size.
        hd_avx2 = 0;
        hd_merged = 0;
        hd_pool_set_size(4);
        // Grids are kept per hd_serial, so a new serial makes the test's first ensure_bloom build
        // its own grid instead of answering with one left by an earlier test.
        hd_serial++;
    }
    void TearDown() override { hd_avx2 = 0; }
};

look_params lit(int level)
{
    look_params l = look_off();
    l.lighting = level;
    return l;
}

TEST_F(Glow, CurveEndsAreBlackAndWhite)
{
    // The curves are read directly here and not through hd_post, so the test calls hdr_tables
    // itself first.
    hdr_tables();
    for (int level : {1, 2}) {
        EXPECT_EQ(hdr_curve[level][0], 0) << level;
        EXPECT_EQ(hdr_curve[level][255], 255) << level;
        EXPECT_EQ(hdr_curve32[level][128], hdr_curve[level][128]) << level;
        // A curve that dipped anywhere would turn a brighter input darker than its neighbour,
        // which shows as banding.
        for (int i = 1; i < 256; i++) EXPECT_GE(hdr_curve[level][i], hdr_curve[level][i - 1]) << level << " " << i;
    }
}

TEST_F(Glow, WhiteAndSaturatedRedWeighFullyAtBothThresholds)
{
    // The last case sits exactly on the limit: 0.6 must weigh 0, so the comparison with 0.6 is
    // strict.
    const struct {
        float r, g, b, t, weight;
    } cases[] = {
        {1, 1, 1, 0.8f, 1},    /* luma term 1, chroma term -1 */
        {1, 1, 1, 0.74f, 1},
        {1, 0, 0, 0.8f, 1},    /* luma 0.3 is low, chroma term 1 */
        {1, 0, 0, 0.74f, 1},
        {0.6f, 0.6f, 0.6f, 0.8f, 0}, /* not above 0.6 */
    };
    for (auto c : cases) EXPECT_NEAR(bloom_weight(c.r, c.g, c.b, c.t), c.weight, 1e-6f) << c.r << c.g << c.b;
}

TEST_F(Glow, CellSizeFollowsThePictureWidth)
{
    // A cell is width / 160 rounded down, at least for these widths: 319 gives 1 and so a grid as
    // wide as the picture, while 320 gives 2 and a grid of 160.
    const struct {
        int w, grid_w, cell;
    } cases[] = {{319, 319, 1}, {320, 160, 2}, {1920, 160, 12}, {2880, 160, 18}};
    for (auto c : cases) {
        picture p = make_picture(PIC_MOSAIC, c.w, 24, 1);
        look_params l = lit(1);
        hd_serial++;
        ASSERT_EQ(ensure_bloom(p.data(), c.w, 24, p.stride, &l), 1) << c.w;
        EXPECT_EQ(bloom_w, c.grid_w) << c.w;
        EXPECT_EQ(bloom_f, c.cell) << c.w;
        // Rows round up, so a partly filled last cell still counts: 24 rows in cells of 18 give
        // (24 + 17) / 18 = 2.
        EXPECT_EQ(bloom_h, (24 + c.cell - 1) / c.cell) << c.w;
        EXPECT_FLOAT_EQ(light_k, 0.45f);
    }
}

TEST_F(Glow, TwelvePixelCellsSampleEveryFourthPixelFromTheSecond)
{
    /* white exactly on the samples (2, 6, 10 of each cell), else black */
    for (bool on_samples : {true, false}) {
        picture p = make_picture(PIC_FLAT, 1920, 48, 1);
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 1920; x++) {
                bool sample = x % 12 % 4 == 2 && y % 12 % 4 == 2;
                // The two pictures are complements. White on the samples must give full light and
                // white everywhere else none, which together pin down exactly which pixels are
                // read.
                p.at(x, y) = sample == on_samples ? 0xFFFFFF : 0;
            }
        look_params l = lit(1);
        hd_serial++;
        ASSERT_EQ(ensure_bloom(p.data(), 1920, 48, p.stride, &l), 1);
        /* a grid of 1 stays 1 through the blurs: 0.6 + 1.1 */
        for (int k = 0; k < bloom_w * bloom_h * 3; k++)
            ASSERT_NEAR(bloom[k], on_samples ? 1.7f : 0.0f, 1e-4f) << k;
    }
}

TEST_F(Glow, WhiteStaysWhiteUnderTheScreenBlend)
{
    picture p = make_picture(PIC_FLAT, 640, 40, 1);
    for (uint32_t &v : p.px) v = 0xFFFFFF;
    for (int level : {1, 2}) {
        look_params l = lit(level);
        l.hdr_look = 2;
        hd_serial++;
        uint32_t *out = hd_post(p.data(), 640, 40, p.stride, &l);
        // hd_post hands back its input pointer when there is nothing to do, so a different pointer
        // proves that the passes ran.
        ASSERT_NE(out, p.data());
        for (int i = 0; i < 640 * 40; i++) ASSERT_EQ(out[i], 0xFFFFFFu) << level << " " << i;
    }
}

TEST_F(Glow, LightingOffBuildsNoGrid)
{
    picture p = make_picture(PIC_MOSAIC, 640, 20, 4);
    look_params l = lit(2);
    ASSERT_EQ(ensure_bloom(p.data(), 640, 20, p.stride, &l), 2);
    const int w = bloom_w;
    const float *grid;
    int gw, gh, cell;
    float k;
    l.lighting = 0;
    hd_serial++;
    // The width differs on purpose: 640 gives a grid of 160 and 330 one of 165, so an unwanted
    // build would show in bloom_w.
    picture narrow = make_picture(PIC_MOSAIC, 330, 20, 4);
    EXPECT_FALSE(hd_glow(narrow.data(), 330, 20, narrow.stride, &l, &grid, &gw, &gh, &cell, &k));
    EXPECT_EQ(bloom_w, w);
    // The serial is unchanged here. The call with lighting off must not have marked this frame as
    // done, or this one would answer with the old 160-wide grid.
    l.lighting = 2;
    ASSERT_TRUE(hd_glow(narrow.data(), 330, 20, narrow.stride, &l, &grid, &gw, &gh, &cell, &k));
    EXPECT_EQ(gw, 165);
    EXPECT_EQ(cell, 2);
    EXPECT_FLOAT_EQ(k, 0.75f);
}

TEST_F(Glow, OneFrameReusesItsGridForShiftedPictures)
{
    picture p = make_picture(PIC_MOSAIC, 960, 64, 5);
    look_params l = lit(1);
    ASSERT_EQ(ensure_bloom(p.data(), 960, 64, p.stride, &l), 1);
    // A copy is needed because a later build writes into bloom again.
    std::vector<float> first(bloom, bloom + bloom_w * bloom_h * 3);
    /* the same frame presented again, moved by a few pixels */
    ASSERT_EQ(ensure_bloom(p.data() + 5, 960, 60, p.stride, &l), 1);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), bloom));
    // With a new serial the same shifted picture gives other values, so the equality above came
    // from reuse and not from a shift too small to matter.
    hd_serial++;
    ASSERT_EQ(ensure_bloom(p.data() + 5, 960, 60, p.stride, &l), 1);
    EXPECT_FALSE(std::equal(first.begin(), first.end(), bloom));
}

TEST_F(Glow, ARunOfEqualPixelsIsGradedLikeEachPixel)
{
    /* the run on the left; each colour alone on the right */
    const uint32_t colours[] = {0x806040, 0x10F0A0, 0x000000, 0xFFFFFF, 0x7F7F80};
    for (uint32_t c : colours) {
        picture run = make_picture(PIC_FLAT, 50, 1, 1);
        picture mixed = make_picture(PIC_FLAT, 50, 1, 1);
        for (int x = 0; x < 50; x++) {
            run.at(x, 0) = c;
            // Alternating with a second colour keeps c from ever forming a run, so each odd column
            // is graded by itself.
            mixed.at(x, 0) = x % 2 ? c : 0x123456;
        }
        look_params l = look_off();
        l.hdr_look = 1;
        // The result is copied before the second hd_post call, which may write to the same
        // storage.
        std::vector<uint32_t> graded = copy_picture(hd_post(run.data(), 50, 1, run.stride, &l), 50, 1, 50);
        uint32_t *each = hd_post(mixed.data(), 50, 1, mixed.stride, &l);
        for (int x = 1; x < 50; x += 2) ASSERT_EQ(each[x], graded[x]) << std::hex << c;
    }
}

TEST_F(Glow, HdrLevelIsClampedToItsRange)
{
    picture p = make_picture(PIC_RANDOM, 33, 9, 6);
    look_params l = lit(1);
    const struct {
        int asked, meant;
    } cases[] = {{-1, 0}, {-7, 0}, {3, 2}, {9, 2}};
    // Lighting stays at 1, so even a level clamped to 0 goes through a real pass and is compared
    // pixel by pixel.
    for (auto c : cases) {
        l.hdr_look = c.meant;
        std::vector<uint32_t> want = copy_picture(hd_post(p.data(), 33, 9, p.stride, &l), 33, 9, 33);
        l.hdr_look = c.asked;
        EXPECT_TRUE(same_picture(hd_post(p.data(), 33, 9, p.stride, &l), 33, want.data(), 33, 33, 9)) << c.asked;
    }
    look_params off = look_off();
    off.hdr_look = -1;
    EXPECT_EQ(hd_post(p.data(), 33, 9, p.stride, &off), p.data());
}

} // namespace
