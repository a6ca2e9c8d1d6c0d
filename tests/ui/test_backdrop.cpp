// Launcher backdrop: when the sky is made, what it looks like in broad
// strokes, and where the mist may fall.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "backdrop.h"
#include "backdrop_mist.h"
#include "job_pool.h"
#include "ui_kit.h"

namespace {

// Copies the canvas, so that a picture can be compared after ui_px has been drawn over.
std::vector<uint32_t> canvas()
{
    return std::vector<uint32_t>(ui_px, ui_px + static_cast<size_t>(ui_w) * ui_h);
}

// The sum of the three channels, from 0 to 765. Limits are written as 3 * n, meaning an average of
// n a channel.
int brightness(uint32_t p)
{
    return static_cast<int>((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF));
}

}  // namespace

TEST(Backdrop, AResizeMakesTheSkyOnce)
{
    ASSERT_TRUE(ui_begin(1280, 720));
    // The result is not checked, because the sky outlives a test and may already exist at this
    // size. From here on foil_backdrop returns true just when it made the sky anew.
    foil_backdrop(0);
    EXPECT_FALSE(foil_backdrop(0.5f));
    ASSERT_TRUE(ui_begin(1000, 720));
    EXPECT_TRUE(foil_backdrop(1));
    EXPECT_EQ(night_w, 1000);
    EXPECT_EQ(night_h, 720);
    EXPECT_FALSE(foil_backdrop(1));
    EXPECT_FALSE(foil_backdrop(2));
    ASSERT_TRUE(ui_begin(1000, 720));  // same size again: kept
    EXPECT_FALSE(foil_backdrop(3));
    ASSERT_TRUE(ui_begin(1920, 1080));
    EXPECT_TRUE(foil_backdrop(3));
    EXPECT_FALSE(foil_backdrop(3));
}

TEST(Backdrop, SkyIsCopiedOverWhateverWasThere)
{
    ASSERT_TRUE(ui_begin(1280, 720));
    for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = 0xFFFFFF;
    foil_backdrop(0);
    std::vector<uint32_t> a = canvas();
    // A second, different fill at the same time value: any pixel blended with the old canvas, or
    // skipped, would differ between the two pictures.
    for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = 0x123456;
    foil_backdrop(0);
    EXPECT_TRUE(canvas() == a);
    // Dark night, the near dunes darkest, the warm glow lifting the lower
    // left above the lower right.
    EXPECT_LT(brightness(a[100 * 1280 + 640]), 3 * 40);
    EXPECT_LT(brightness(a[700 * 1280 + 640]), brightness(a[400 * 1280 + 640]));
    EXPECT_GT(a[540 * 1280 + 290] >> 16 & 0xFF, a[540 * 1280 + 1000] >> 16 & 0xFF);
    // Stars: a few in a thousand pixels above the dunes, none below.
    int stars_high = 0, stars_low = 0;
    for (int y = 0; y < 720; y++)
        for (int x = 0; x < 1280; x++) {
            // Above an average of 80 a pixel counts as a star. From row 520 down the glow and the
            // dunes must stay at or below that too.
            bool bright = brightness(a[y * 1280 + x]) > 3 * 80;
            (y < 520 ? stars_high : stars_low) += bright;
        }
    EXPECT_GT(stars_high, 200);
    EXPECT_EQ(stars_low, 0);
}

TEST(Backdrop, NoMistAboveRowTwoHundredSixtyNorAtStrengthZero)
{
    for (int size = 0; size < 2; size++) {
        ASSERT_TRUE(ui_begin(size ? 1920 : 1280, size ? 1200 : 720));
        // Has to come before mist_rows is run directly below, since this call is what makes the
        // table. Strength 0 keeps it from drawing.
        foil_atmosphere(0, 0);  // makes the fog table
        ASSERT_NE(fog, nullptr);
        for (float t : {0.0f, 7.5f, 100.0f}) {
            for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = 0x404040;
            mist_job job{t, 1.0f};
            // Runs the mist by itself, without the embers that foil_atmosphere also draws.
            hd_rows(mist_rows, &job, ui_h);
            int touched_low = 0;
            for (int y = 0; y < ui_h; y++) {
                // Turns the pixel row back into layout units, so the limits 260 and 600 hold at
                // both canvas sizes. The rows between them are left unchecked.
                float vy = (y - ui_oy) / ui_s;
                for (int x = 0; x < ui_w; x++) {
                    uint32_t p = ui_px[y * ui_w + x];
                    if (vy < 260) {
                        ASSERT_EQ(p, 0x404040u) << "row " << y << " t " << t;
                    } else if (vy > 600) {
                        touched_low += p != 0x404040;
                    }
                }
            }
            // More than ten full rows' worth of pixels must change, 12800 at a width of 1280, so
            // mist that draws nothing can't pass.
            EXPECT_GT(touched_low, ui_w * 10) << t;
            // Strength 0: the mist and the embers leave the canvas alone.
            for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = 0x404040;
            std::vector<uint32_t> before = canvas();
            foil_atmosphere(t, 0);
            EXPECT_TRUE(canvas() == before);
        }
    }
}

TEST(Backdrop, FogTileWrapsAndStaysInRange)
{
    ASSERT_TRUE(ui_begin(1280, 720));
    foil_atmosphere(0, 0);
    ASSERT_NE(fog, nullptr);
    float lo = 1, hi = 0, seam = 0, inner = 0;
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            float v = fog[y * 128 + x];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // Column 127 meets column 0 when the tile repeats; the step between columns 63 and 64
            // serves as the measure of an ordinary one.
            if (x == 127) seam = std::max(seam, std::abs(v - fog[y * 128]));
            if (x == 63) inner = std::max(inner, std::abs(v - fog[y * 128 + 64]));
        }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LT(hi, 0.9625f);  // 0.55 + 0.275 + 0.1375
    // Across the tile's wrap the noise steps no more than inside it.
    EXPECT_LT(seam, inner * 2 + 0.02f);
}

TEST(Backdrop, PlainAndAvx2MistDrawTheSamePixels)
{
    if (!SDL_HasAVX2()) GTEST_SKIP() << "no AVX2 on this processor";
    // AVX2 handles eight 32-bit pixels at a time. 1280 and 1920 divide evenly, while 1001 = 125 *
    // 8 + 1 leaves one pixel over in each row.
    const int sizes[][2] = {{1280, 720}, {1001, 731}, {1920, 1080}};
    for (const auto& sz : sizes) {
        ASSERT_TRUE(ui_begin(sz[0], sz[1]));
        foil_atmosphere(0, 0);
        for (float t : {0.0f, 3.3f, 61.0f, 4000.5f}) {
            std::vector<uint32_t> shots[2];
            for (int simd = 0; simd < 2; simd++) {
                mist_simd = simd;
                // The unsigned product wraps and scatters the colours, so many channel values meet
                // the blend and a rounding difference can show. Both passes start from the same
                // fill.
                for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = static_cast<uint32_t>(i * 2246822519u) & 0xFFFFFF;
                mist_job job{t, 0.8f};
                hd_rows(mist_rows, &job, ui_h);
                shots[simd] = canvas();
            }
            size_t diff = 0;
            for (size_t i = 0; i < shots[0].size(); i++) diff += shots[0][i] != shots[1][i];
            EXPECT_EQ(diff, 0u) << sz[0] << "x" << sz[1] << " t " << t;
        }
        // The switch is global, so it is put back for the tests that follow.
        mist_simd = -1;
    }
}
