// Foil panels: when a layer rebuilds, what the fill calls do to the height
// field and the materials, the light, the shading pass (plain and AVX2
// loops alike) and the drop shadows.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "backdrop.h"
#include "foil.h"
#include "foil_shade.h"
#include "ui_kit.h"
#include "ui_scenes.h"

namespace {

const ui_rgb tint{0.84f, 0.86f, 1.0f};

// A built layer that frees itself.
struct layer {
    // Zeroed, which is the "not built" state: a scale of 0 and no arrays. The destructor also runs
    // on layers that never got further than this.
    foil_surf s{};
    ~layer() { foil_free(&s); }
    size_t n() const { return static_cast<size_t>(s.pw) * s.ph; }
    // A copy, because the fill calls change the height field in place; the tests take it before a
    // call and compare afterwards.
    std::vector<float> heights() const { return std::vector<float>(s.height, s.height + n()); }
    std::vector<uint8_t> materials() const { return std::vector<uint8_t>(s.material, s.material + n()); }
    // The pixel whose centre is nearest virtual (x, y).
    size_t at(float x, float y) const
    {
        // Truncation picks the pixel: at scale 1.5, 10.5 units from the left edge is 15.75 pixels,
        // so column 15. There is no range check, so the point must lie inside the layer.
        int col = static_cast<int>((x - s.x) * s.scale), row = static_cast<int>((y - s.y) * s.scale);
        return static_cast<size_t>(row) * s.pw + col;
    }
};

class Foil : public ::testing::Test {
protected:
    // At 1280 x 720 the scale is 1, so one virtual unit is one pixel and the tests can use unit
    // counts as pixel counts and strides.
    void SetUp() override { ASSERT_TRUE(ui_begin(1280, 720)); }
};

std::vector<uint32_t> canvas()
{
    return std::vector<uint32_t>(ui_px, ui_px + static_cast<size_t>(ui_w) * ui_h);
}

}  // namespace

TEST_F(Foil, BeginBuildsOnceAndOnlyPositionSizeOrScaleRebuild)
{
    layer l;
    EXPECT_TRUE(foil_begin(&l.s, 100, 50, 300, 200, 16, tint));
    EXPECT_EQ(l.s.pw, 300);
    EXPECT_EQ(l.s.ph, 200);
    EXPECT_FLOAT_EQ(l.s.scale, 1.0f);
    // True means the layer was built anew and needs its fills again; false means the pixels from
    // the last build are still there.
    EXPECT_FALSE(foil_begin(&l.s, 100, 50, 300, 200, 16, tint));
    // The corner radius and, below, the tint take no part in the comparison: a caller that changes
    // only these keeps the layer as it was built.
    EXPECT_FALSE(foil_begin(&l.s, 100, 50, 300, 200, 4, tint));
    EXPECT_FALSE(foil_begin(&l.s, 100, 50, 300, 200, 16, ui_rgb{1, 0, 0}));
    EXPECT_TRUE(foil_begin(&l.s, 101, 50, 300, 200, 16, tint));
    // The repeat shows that the new position was stored; otherwise a moved layer would rebuild on
    // every call.
    EXPECT_FALSE(foil_begin(&l.s, 101, 50, 300, 200, 16, tint));
    EXPECT_TRUE(foil_begin(&l.s, 101, 50, 300, 201, 16, tint));
    ASSERT_TRUE(ui_begin(1920, 1080));
    EXPECT_TRUE(foil_begin(&l.s, 101, 50, 300, 201, 16, tint));
    // The scale is now 1920 / 1280 = 1.5, and 300 * 1.5 = 450. The virtual size is unchanged, so
    // the scale alone caused this rebuild.
    EXPECT_EQ(l.s.pw, 450);
    EXPECT_EQ(l.s.ph, 302);  // int(201 * 1.5 + 0.5)
    EXPECT_FALSE(foil_begin(&l.s, 101, 50, 300, 201, 16, tint));
    foil_free(&l.s);
    // Freeing puts the layer back to "not built", which is why the same arguments build it again
    // below.
    EXPECT_EQ(l.s.scale, 0.0f);
    EXPECT_EQ(l.s.height, nullptr);
    EXPECT_TRUE(foil_begin(&l.s, 101, 50, 300, 201, 16, tint));
    // A layer of no pixels is never built.
    layer empty;
    EXPECT_FALSE(foil_begin(&empty.s, 0, 0, 0, 10, 0, tint));
    EXPECT_EQ(empty.s.scale, 0.0f);
}

TEST_F(Foil, PlateHasABevelAMaskAndRowGrain)
{
    layer l;
    ASSERT_TRUE(foil_begin(&l.s, 0, 0, 200, 100, 10, tint));
    // The middle is 50 units from the nearest edge, well past the bevel, so it has the plate's
    // full height of 0.9.
    EXPECT_NEAR(l.s.height[l.at(100, 50)], 0.9f, 1e-6);
    EXPECT_LT(l.s.height[l.at(100, 0.5f)], 0.2f);
    EXPECT_EQ(l.s.mask[l.at(100, 50)], 255);
    EXPECT_EQ(l.s.mask[l.at(0, 0)], 0);  // the rounded corner
    EXPECT_EQ(l.s.material[l.at(100, 50)], FOIL_PLATE);
    // Grain differs from row to row more than along a row.
    double along = 0, across = 0;
    // Row 20 is walked over columns 0 to 99 here, and column 20 over rows 0 to 99 below. Both sums
    // have 99 steps, so they compare directly. The stride of 200 is the layer's width at scale 1.
    for (int j = 0; j + 1 < 100; j++) along += std::abs(l.s.grain[20 * 200 + j] - l.s.grain[20 * 200 + j + 1]);
    for (int i = 0; i + 1 < 100; i++) across += std::abs(l.s.grain[i * 200 + 20] - l.s.grain[(i + 1) * 200 + 20]);
    EXPECT_GT(across, along);
}

TEST_F(Foil, RulesShorterThanSixtyNeverReachFullHeight)
{
    // 59 lies just under the limit of 60 and 40 well under it; 200 is long enough to reach the
    // full 0.45.
    for (float len : {40.0f, 59.0f, 200.0f}) {
        layer l;
        ASSERT_TRUE(foil_begin(&l.s, 0, 0, 300, 100, 10, tint));
        std::vector<float> before = l.heights();
        foil_rule(&l.s, 20, 20 + len, 50, 3);
        float most = 0;
        // Only the rise over the snapshot counts, so the plate's own height and bevel drop out.
        for (size_t k = 0; k < l.n(); k++) most = std::fmax(most, l.s.height[k] - before[k]);
        if (len < 60)
            EXPECT_LT(most, 0.4499f) << len;
        else
            EXPECT_NEAR(most, 0.45f, 0.002f) << len;
        EXPECT_EQ(l.s.material[l.at(20 + len / 2, 50)], FOIL_METAL) << len;
        EXPECT_EQ(l.s.material[l.at(20 + len / 2, 60)], FOIL_PLATE) << len;
        // x = 10 is 10 units before the rule's start at 20, where the height must stay exactly as
        // it was.
        EXPECT_EQ(l.s.height[l.at(10, 50)], before[l.at(10, 50)]);
    }
}

TEST_F(Foil, RecessMarksOnlyPlateAndKeepsBeadsAndText)
{
    layer l;
    // The origin is not 0, so that a mix-up of virtual and layer coordinates would show: at(100,
    // 250) is column 90, row 240.
    ASSERT_TRUE(foil_begin(&l.s, 10, 10, 400, 300, 12, tint));
    foil_frame(&l.s, 12, 10);
    foil_rule(&l.s, 60, 360, 120, 3);
    foil_text(&l.s, "HH", "Segoe UI", 40, 700, 0, 210, 200, 0.8f, FOIL_GOLD);
    // Taken after the frame, rule and text but before the recess, so that each pixel these have
    // claimed can be checked for its old material.
    std::vector<uint8_t> before = l.materials();
    std::vector<float> hb = l.heights();
    // The box spans x 40 to 380 and y 100 to 280. The rule at y 120 and the text around (210, 200)
    // both lie within it.
    foil_recess(&l.s, 40, 100, 340, 180, 8, 0.35f);
    int recess = 0;
    for (size_t k = 0; k < l.n(); k++) {
        if (before[k] != FOIL_PLATE) {
            ASSERT_EQ(l.s.material[k], before[k]) << k;
        }
        recess += l.s.material[k] == FOIL_RECESS;
    }
    // A loose floor under the box's 340 * 180 = 61,200 pixels; it keeps the loop above from
    // passing when the recess marks nothing.
    EXPECT_GT(recess, 1000);
    EXPECT_EQ(l.s.material[l.at(100, 250)], FOIL_RECESS);
    EXPECT_EQ(l.s.material[l.at(210, 120)], FOIL_METAL);
    // This point is 30 units from the box's bottom edge and further from the others, so it sinks
    // by the whole 0.35.
    EXPECT_NEAR(l.s.height[l.at(100, 250)], hb[l.at(100, 250)] - 0.35f, 1e-5);
    // Nothing changes more than 3 units outside the box.
    EXPECT_EQ(l.s.height[l.at(100, 95)], hb[l.at(100, 95)]);
}

TEST_F(Foil, TextIsEngravedOrRaisedByTheSignOfItsDepth)
{
    for (float depth : {0.9f, -0.9f}) {
        layer l;
        ASSERT_TRUE(foil_begin(&l.s, 0, 0, 300, 120, 10, tint));
        std::vector<float> before = l.heights();
        foil_text(&l.s, "SANDVEIL", "Palatino Linotype", 40, 700, 4, 150, 60, depth, FOIL_GOLD);
        // Both start at 0, so the side the text does not move towards stays exactly 0. A depth of
        // 0.9 gives a lowest change near -0.9 and a highest of 0.
        float lowest = 0, highest = 0;
        int gold = 0;
        for (size_t k = 0; k < l.n(); k++) {
            float d = l.s.height[k] - before[k];
            lowest = std::fmin(lowest, d);
            highest = std::fmax(highest, d);
            if (l.s.material[k] == FOIL_GOLD) {
                gold++;
                EXPECT_EQ(l.s.colour[k], 0xD99E40u);
            }
        }
        // Without this floor the colour check in the loop could pass by finding no gold pixel.
        EXPECT_GT(gold, 200);
        if (depth > 0) {
            EXPECT_NEAR(lowest, -0.9f, 0.01f);
            EXPECT_EQ(highest, 0.0f);
        } else {
            EXPECT_NEAR(highest, 0.9f, 0.01f);
            EXPECT_EQ(lowest, 0.0f);
        }
    }
}

TEST_F(Foil, PicturesPressInOrLeaveTheLayerAlone)
{
    layer l;
    ASSERT_TRUE(foil_begin(&l.s, 0, 0, 400, 400, 10, tint));
    std::vector<float> hb = l.heights();
    std::vector<uint8_t> mb = l.materials();
    art_image none{0, 0, nullptr, nullptr};
    // The result is the y below the picture. With no picture it is the y passed in, 50, so what is
    // laid out underneath moves up.
    EXPECT_EQ(foil_art(&l.s, nullptr, 200, 50, 100, FOIL_PICTURE, 0.6f, 0.5f), 50.0f);
    EXPECT_EQ(foil_art(&l.s, &none, 200, 50, 100, FOIL_PICTURE, 0.6f, 0.5f), 50.0f);
    EXPECT_TRUE(l.heights() == hb);
    EXPECT_TRUE(l.materials() == mb);

    art_image art = scene_art(80, 40);
    ASSERT_NE(art.pixels, nullptr);
    float below = foil_art(&l.s, &art, 200, 50, 200, FOIL_PICTURE, 0.6f, 0.5f);
    EXPECT_FLOAT_EQ(below, 150.0f);  // 40 * 200 / 80 tall
    // The ring of the picture is pressed, its hole and the plate around not.
    size_t ring = l.at(200, 100 - 50 * 0.7f), hole = l.at(200, 100), out = l.at(40, 100);
    EXPECT_EQ(l.s.material[ring], FOIL_PICTURE);
    EXPECT_NE(l.s.colour[ring], 0u);
    EXPECT_GT(l.s.height[ring], hb[ring] + 0.6f);
    EXPECT_EQ(l.s.material[hole], FOIL_PLATE);
    EXPECT_EQ(l.s.material[out], FOIL_PLATE);
    EXPECT_EQ(l.s.height[out], hb[out]);
    EXPECT_EQ(l.s.height[hole], hb[hole]);
    // y = 100 - 22.5 + 1.5 = 79, just inside the hole: the material is still plate, but the height
    // has already risen.
    size_t rim = l.at(200, 100 - 50 * 0.45f + 1.5f);  // the plinth's blur reaches in
    EXPECT_EQ(l.s.material[rim], FOIL_PLATE);
    EXPECT_GT(l.s.height[rim], hb[rim] + 0.05f);
    scene_art_free(&art);
}

TEST_F(Foil, NormalsAreUnitAndFlatOnThePlate)
{
    layer l;
    ASSERT_TRUE(foil_begin(&l.s, 0, 0, 200, 100, 10, tint));
    // The rule gives the layer slopes besides the bevel; the normals come only with foil_finish.
    foil_rule(&l.s, 20, 180, 50, 3);
    ASSERT_TRUE(foil_finish(&l.s));
    for (size_t k = 0; k < l.n(); k++) {
        // The squared length will do, since it is 1 exactly when the length is 1.
        float len = l.s.nx[k] * l.s.nx[k] + l.s.ny[k] * l.s.ny[k] + l.s.nz[k] * l.s.nz[k];
        ASSERT_NEAR(len, 1.0f, 1e-5f);
    }
    // Half way between the top edge and the rule, clear of both slopes, so the normal points
    // straight out.
    size_t flat = l.at(100, 25);
    EXPECT_EQ(l.s.nz[flat], 1.0f);
    // The rule's upper flank faces up (towards negative y).
    size_t flank = l.at(100, 48);
    EXPECT_LT(l.s.ny[flank], -0.1f);
    EXPECT_GT(l.s.ny[l.at(100, 52)], 0.1f);
}

TEST(FoilLight, DriftAndPointer)
{
    float lx, ly;
    // A last move at -1 leaves the pointer out. At time 0 the drift alone gives x = 0 and y = 0.35
    // + 0.08 = 0.43.
    foil_light(0, 0, 0, -1, &lx, &ly);
    EXPECT_FLOAT_EQ(lx, 0.0f);
    EXPECT_FLOAT_EQ(ly, 0.43f);
    auto drift = [](float t, float* x, float* y) {
        *x = 0.55f * std::sin(0.37f * t) + 0.12f * std::sin(1.13f * t);
        *y = 0.35f * std::cos(0.29f * t) + 0.08f * std::cos(0.91f * t);
    };
    // The pointer last moved at 10. It keeps its weight of 0.85 up to 12.5 and has lost it at 15.
    // The weight serves y as well as x, and a pointer at 9000 counts as one at the right edge.
    struct {
        float t, px, py, want_x_weight;
    } cases[] = {
        {11, 1280, 360, 0.85f}, {12.5f, 1280, 360, 0.85f}, {15, 1280, 360, 0}, {20, 1280, 360, 0}, {11, 9000, 360, 0.85f},
    };
    for (auto& c : cases) {
        float dx, dy;
        drift(c.t, &dx, &dy);
        foil_light(c.t, c.px, c.py, 10, &lx, &ly);
        // The right edge pulls x towards 0.9 and the middle height pulls y towards 0, each from
        // the drift value by the weight.
        EXPECT_NEAR(lx, dx + (0.9f - dx) * c.want_x_weight, 1e-5) << c.t;
        EXPECT_NEAR(ly, dy + (0 - dy) * c.want_x_weight, 1e-5) << c.t;
    }
    // Half way through the ease back the pointer counts half.
    float dx, dy;
    // 13.75 is midway from 12.5 to 15, so the weight is 0.5 * 0.85 = 0.425. The top left corner
    // pulls towards (-0.9, -0.6).
    drift(13.75f, &dx, &dy);
    foil_light(13.75f, 0, 0, 10, &lx, &ly);
    EXPECT_NEAR(lx, dx + (-0.9f - dx) * 0.5f * 0.85f, 1e-5);
    EXPECT_NEAR(ly, dy + (-0.6f - dy) * 0.5f * 0.85f, 1e-5);
}

namespace {

// A layer with every material: frame, rule, recess, ring, text and art.
void build_sampler(foil_surf* s, float x, float y)
{
    // Made on the first call and shared by later samplers, so no caller may free it.
    static art_image art = scene_art(60, 40);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(foil_begin(s, x, y, 420, 300, 16, tint));
    foil_frame(s, 12, 10);
    foil_rule(s, x + 40, x + 380, y + 60, 3);
    foil_recess(s, x + 30, y + 80, 360, 190, 8, 0.35f);
    foil_ring(s, x + 340, y + 160, 30, 5);
    foil_text(s, "GOLD", "Palatino Linotype", 36, 700, 2, x + 130, y + 130, -0.9f, FOIL_GOLD);
    foil_art(s, &art, x + 200, y + 180, 120, FOIL_PICTURE, 0.6f, 0.5f);
    // Last, once the heights are complete: foil_draw paints nothing on a layer without normals.
    ASSERT_TRUE(foil_finish(s));
}

}  // namespace

TEST_F(Foil, ShadingFillsThePlateOnlyAndSkipsLayersNotBuilt)
{
    layer l;
    foil_draw(&l.s, 0, 0.43f, 0);  // not built: nothing, no crash
    build_sampler(&l.s, 100.5f, 80.25f);
    for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = 0x0A0B0C;
    std::vector<uint32_t> bare = canvas();
    foil_draw(&l.s, 0.2f, 0.3f, 1.0f);
    std::vector<uint32_t> lit = canvas();
    int changed = 0;
    for (int y = 0; y < ui_h; y++)
        for (int x = 0; x < ui_w; x++) {
            size_t k = static_cast<size_t>(y) * ui_w + x;
            // The fractional origin (100.5, 80.25) lands on pixel (100, 80), so the layer covers
            // columns 100 to 519 and rows 80 to 379.
            bool inside = x >= 100 && x < 100 + 420 && y >= 80 && y < 80 + 300;
            if (!inside) {
                ASSERT_EQ(lit[k], bare[k]) << x << "," << y;
            }
            changed += lit[k] != bare[k];
            ASSERT_EQ(lit[k] >> 24, 0u);
        }
    // At least 113,400 of the 126,000 pixels must differ; the rounded corners, for one, stay bare.
    EXPECT_GT(changed, 420 * 300 * 9 / 10);
    // Without normals nothing is drawn.
    layer raw;
    ASSERT_TRUE(foil_begin(&raw.s, 0, 0, 100, 100, 8, tint));
    std::vector<uint32_t> before = canvas();
    foil_draw(&raw.s, 0, 0.43f, 0);
    EXPECT_TRUE(canvas() == before);
    // Off the canvas's edges the pass clips.
    layer edge;
    // The layer spans x -200 to 220 and y 600 to 900, so it crosses the left and bottom edges of
    // the canvas. Returning without a crash is the whole check.
    build_sampler(&edge.s, -200, 600);
    foil_draw(&edge.s, 0, 0.43f, 0);
}

TEST_F(Foil, PlainAndAvx2LoopsDrawTheSamePixels)
{
    if (!SDL_HasAVX2()) GTEST_SKIP() << "no AVX2 on this processor";
    for (int size = 0; size < 2; size++) {
        // 1000 and 1920 wide give two different scales, and with them other row lengths for the
        // loops.
        ASSERT_TRUE(ui_begin(size ? 1920 : 1000, size ? 1080 : 720));
        layer l;
        build_sampler(&l.s, 37.3f, 21.7f);
        std::vector<uint32_t> shots[2];
        for (int simd = 0; simd < 2; simd++) {
            // 0 forces the plain loop and 1 the AVX2 one. The setting is global, so it goes back
            // to -1 after the shots.
            foil_simd = simd;
            for (int t = 0; t < 4; t++) {
                // A varied background, the same for both loops, so that differences in blending
                // show too and not just those in the light.
                for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = static_cast<uint32_t>(i * 40503u) & 0xFFFFFF;
                float lx, ly;
                foil_light(3.7f * t, 0, 0, -1, &lx, &ly);
                foil_draw(&l.s, lx, ly, 3.7f * t);
                std::vector<uint32_t> c = canvas();
                shots[simd].insert(shots[simd].end(), c.begin(), c.end());
            }
        }
        foil_simd = -1;
        size_t diff = 0;
        for (size_t i = 0; i < shots[0].size(); i++) diff += shots[0][i] != shots[1][i];
        EXPECT_EQ(diff, 0u) << "size " << size;
    }
}

TEST_F(Foil, ShadowsOnlyDarkenAndEndTwentySixUnitsOut)
{
    // The two buffers start with different contents, which shows where the second one's pixels
    // come from: shadow darkens the first and copies the result.
    std::vector<uint32_t> buf(static_cast<size_t>(ui_w) * ui_h), second(buf.size(), 0x777777);
    for (size_t i = 0; i < buf.size(); i++) buf[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::vector<uint32_t> before = buf;
    shadow(buf.data(), second.data(), 300, 200, 400, 300, 20);
    for (int y = 0; y < ui_h; y++)
        for (int x = 0; x < ui_w; x++) {
            size_t k = static_cast<size_t>(y) * ui_w + x;
            for (int sh : {0, 8, 16}) ASSERT_LE(buf[k] >> sh & 0xFF, before[k] >> sh & 0xFF);
            // Measured from the pixel's centre and negative inside the rectangle. From 26 units
            // out neither buffer may change.
            float d = ui_rrect_dist(x + 0.5f, y + 0.5f, 300, 200, 400, 300, 20);
            if (d >= 26) {
                ASSERT_EQ(buf[k], before[k]) << x << "," << y;
                ASSERT_EQ(second[k], 0x777777u);
            } else if (buf[k] != before[k]) {
                ASSERT_EQ(second[k], buf[k]);
            }
        }
    // Darkest, 0.62, from 10 units inside the edge.
    size_t deep = static_cast<size_t>(350) * ui_w + 500;
    for (int sh : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>(buf[deep] >> sh & 0xFF), (before[deep] >> sh & 0xFF) * 0.38, 0.51);
    // No buffer, nothing.
    foil_shadow_into(nullptr, 0, 0, 100, 100, 10);
}

TEST_F(Foil, ShadowGoesIntoTheBackdropAndTheCanvasTogether)
{
    // No sky of this canvas's size yet: nothing happens.
    ui_begin(640, 360);
    // This makes the sky at 640 x 360. The canvas then changes size, so the shadow has no sky to
    // match and must leave the canvas alone.
    foil_backdrop(0);
    ASSERT_TRUE(ui_begin(1280, 720));
    for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = 0x808080;
    foil_shadow(100, 100, 200, 200, 10);
    EXPECT_EQ(ui_px[150 * ui_w + 150], 0x808080u);
    foil_backdrop(0);
    uint32_t sky = night[150 * ui_w + 150];
    for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = 0x808080;
    foil_shadow(100, 100, 200, 200, 10);
    EXPECT_LT(night[150 * ui_w + 150], sky);
    // The canvas was grey here, so equality shows that the shadowed sky was copied over it rather
    // than the grey being darkened.
    EXPECT_EQ(ui_px[150 * ui_w + 150], night[150 * ui_w + 150]);
    // (900, 600) is far outside the shadow's reach and keeps the grey.
    EXPECT_EQ(ui_px[600 * ui_w + 900], 0x808080u);
}
