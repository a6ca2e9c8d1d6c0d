// UI kit: canvas and scale, the pixel writing rule, shapes, widgets, the
// text cache and the spring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ui_kit.h"

namespace {

// Tests the drawing kit by drawing on its global canvas and reading pixels back, either singly or
// as whole copies that are compared. ui_begin sets the state the draws depend on: ui_px, ui_w,
// ui_h, the scale ui_s and the offsets. It must run before any helper here, since they index ui_px
// with no checks. The canvas and the text cache outlive a test, so tests clear pixels or force a
// new scale when they need a known start. Coordinates passed to the kit are virtual units, while
// px takes real pixels.
uint32_t px(int x, int y)
{
    return ui_px[static_cast<size_t>(y) * ui_w + x];
}

// Returns a copy, so a picture stays as it was while the next one is drawn over ui_px; comparing
// two draws relies on that.
std::vector<uint32_t> canvas()
{
    return std::vector<uint32_t>(ui_px, ui_px + static_cast<size_t>(ui_w) * ui_h);
}

void clear(uint32_t v = 0)
{
    for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = v;
}

// Pixels are 0xRRGGBB: shift 16 reads red, 8 green and 0 blue. For 0xFF8000, shift 8 gives 0x80.
int chan(uint32_t p, int shift)
{
    return static_cast<int>(p >> shift & 0xFF);
}

// Canvas of 1280x720: one virtual unit is one pixel.
class Kit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT ends the set-up when no canvas could be made, before clear would write to it.
        ASSERT_TRUE(ui_begin(1280, 720));
        // ui_begin keeps the pixels when the size is unchanged, so without this a test would start
        // on the picture of the one before.
        clear();
    }
};

}  // namespace

// The scale is the smaller of w / 1280 and h / 720, capped at 1.5, and the offsets centre the
// scaled 1280 x 720 area. For 1000 x 720 it is 1000 / 1280 = 0.78125; the area is 562.5 high,
// leaving (720 - 562.5) / 2 = 78.75 above. For 2560 x 1080 the area is 1920 wide, leaving 320 at
// the left.
TEST(KitCanvas, ScaleAndOffsetsBySize)
{
    struct {
        int w, h;
        float s, ox, oy;
    } cases[] = {
        {1920, 1080, 1.5f, 0, 0}, {1280, 800, 1.0f, 0, 40},   {1000, 720, 0.78125f, 0, 78.75f},
        {1280, 720, 1.0f, 0, 0},  {2560, 1080, 1.5f, 320, 0}, {640, 720, 0.5f, 0, 180},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(ui_begin(c.w, c.h));
        EXPECT_EQ(ui_w, c.w);
        EXPECT_EQ(ui_h, c.h);
        EXPECT_FLOAT_EQ(ui_s, c.s) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(ui_ox, c.ox) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(ui_oy, c.oy) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(ui_x(100), 100 * c.s + c.ox);
        EXPECT_FLOAT_EQ(ui_y(100), 100 * c.s + c.oy);
    }
}

TEST(KitCanvas, SameSizeKeepsPixelsAndTextsNewScaleDropsTexts)
{
    ASSERT_TRUE(ui_begin(1280, 720));
    // A marker pixel: it survives a ui_begin of the same size and is gone once the canvas is made
    // anew.
    ui_px[5] = 0x123456;
    const text_mask* a = ui_text_get("Keep me", "Segoe UI", 17, 400, 0);
    ASSERT_NE(a->mask, nullptr);
    int count = text_count;
    ASSERT_TRUE(ui_begin(1280, 720));
    EXPECT_EQ(ui_px[5], 0x123456u);
    EXPECT_EQ(text_count, count);
    // A hit returns the very same entry, and the unchanged count after it shows that nothing was
    // added.
    EXPECT_EQ(ui_text_get("Keep me", "Segoe UI", 17, 400, 0), a);
    EXPECT_EQ(text_count, count);
    // Another size at the same scale: a fresh zeroed canvas, texts kept.
    ASSERT_TRUE(ui_begin(1280, 800));
    EXPECT_EQ(ui_px[5], 0u);
    EXPECT_EQ(text_count, count);
    // Another scale: every text goes.
    ASSERT_TRUE(ui_begin(1920, 1080));
    EXPECT_EQ(text_count, 0);
    const text_mask* b = ui_text_get("Keep me", "Segoe UI", 17, 400, 0);
    EXPECT_GT(b->height, a->height - 1);
}

TEST_F(Kit, TheHundredAndTwentyNinthTextFlushesAndLandsInSlotZero)
{
    ui_begin(1920, 1080);  // a new scale empties the cache
    ui_begin(1280, 720);
    // The slot numbers checked below hold only if the cache starts empty.
    ASSERT_EQ(text_count, 0);
    for (int i = 0; i < 128; i++) ui_text_get(("text " + std::to_string(i)).c_str(), "Segoe UI", 12, 400, 0);
    EXPECT_EQ(text_count, 128);
    // A hit does not flush.
    const text_mask* hit = ui_text_get("text 5", "Segoe UI", 12, 400, 0);
    // Slots fill in the order of first use, so the sixth text made, "text 5", sits in slot 5.
    EXPECT_EQ(hit, &text_cache[5].mask);
    EXPECT_EQ(text_count, 128);
    // With all 128 slots taken, a miss drops the whole cache rather than one entry, so the count
    // falls to 1. Pointers to masks fetched earlier no longer stand for their texts after that.
    const text_mask* m = ui_text_get("text 128", "Segoe UI", 12, 400, 0);
    EXPECT_EQ(text_count, 1);
    EXPECT_EQ(m, &text_cache[0].mask);
    // The key joins text, face, size, weight and spacing with bars.
    EXPECT_STREQ(text_cache[0].key, "text 128|Segoe UI|12|400|0");
    ASSERT_NE(m->mask, nullptr);
    EXPECT_GT(m->width, 0);
}

TEST_F(Kit, TextKeysUseThePixelSizeAndTellLongTextsApart)
{
    // At scale 1.5 the size 11 becomes 16.5 and is keyed as 17. Spacing 0.3 becomes 0.45 and is
    // keyed as 0, while 1.0 becomes 1.5 and is keyed as 2.
    ui_begin(1920, 1080);
    ui_text_get("Hi", "Segoe UI Semibold", 11, 600, 0.3f);
    EXPECT_STREQ(text_cache[text_count - 1].key, "Hi|Segoe UI Semibold|17|600|0");
    ui_text_get("Hi", "Segoe UI Semibold", 11, 600, 1.0f);
    EXPECT_STREQ(text_cache[text_count - 1].key, "Hi|Segoe UI Semibold|17|600|2");
    // Two texts that differ only past the key's 159 characters.
    std::string base(170, 'a');
    const text_mask* a = ui_text_get((base + "x").c_str(), "Segoe UI", 10, 400, 0);
    // Copied out before the next lookup, since a lookup may flush the cache and reuse the slot
    // that a points to.
    int wa = a->width;
    const text_mask* b = ui_text_get((base + "xxxxxxxx").c_str(), "Segoe UI", 10, 400, 0);
    EXPECT_NE(a, b);
    EXPECT_GT(b->width, wa);
}

TEST_F(Kit, EmptyTextHasNoWidthAndDrawsNothing)
{
    // A grey ground, so that stray black pixels would be noticed as well as light ones.
    clear(0x101010);
    EXPECT_EQ(ui_text_width("", "Segoe UI", 17, 400, 0), 0.0f);
    // Even for an empty text the result is an entry that can be read, with width 0 and a null
    // mask.
    const text_mask* m = ui_draw_text("", "Segoe UI", 17, 400, 0, 10, 10, ui_rgb{1, 1, 1}, ui_rgb{1, 1, 1}, 1);
    EXPECT_EQ(m->width, 0);
    EXPECT_EQ(m->mask, nullptr);
    for (uint32_t p : canvas()) ASSERT_EQ(p, 0x101010u);
}

TEST_F(Kit, TextRowsShadeFromTopToBottomColour)
{
    const ui_rgb top{1, 0, 0}, bottom{0, 0, 1};
    const text_mask* m = ui_draw_text("HHHH", "Segoe UI", 40, 700, 0, 100.6f, 50.9f, top, bottom, 1);
    ASSERT_NE(m->mask, nullptr);
    // The mask's top-left lands on (int(x), int(y)); fully covered pixels
    // carry the colour of their row.
    for (int i = 0; i < m->height; i++)
        for (int j = 0; j < m->width; j++) {
            // A partly covered pixel is mixed with the black ground, so only full coverage shows
            // the row's own colour.
            if (m->mask[i * m->width + j] != 255) continue;
            // Runs from 0 on the first row to 1 on the last, so the end rows carry exactly the top
            // and bottom colours.
            float t = static_cast<float>(i) / (m->height - 1);
            uint32_t p = px(100 + j, 50 + i);
            EXPECT_NEAR(chan(p, 16), (1 - t) * 255, 1) << i;
            EXPECT_NEAR(chan(p, 0), t * 255, 1) << i;
        }
}

// Colour and alpha are clamped to 0..1, each channel moves from old to new by alpha, and the
// result is rounded. White at 0.5 over 0x20 gives 32 + 223 * 0.5 = 143.5, stored as 144 or 0x90.
// An alpha of -1 counts as 0 and leaves the pixel alone.
TEST_F(Kit, BlendRule)
{
    struct {
        uint32_t old;
        ui_rgb c;
        float a;
        uint32_t want;
    } cases[] = {
        {0x000000, {1, 0.5f, 0}, 1, 0xFF8000},    {0x204060, {1, 1, 1}, 0, 0x204060},
        {0x204060, {1, 1, 1}, -1, 0x204060},      {0x204060, {1, 1, 1}, 0.5f, 0x90A0B0},
        {0x102030, {2, -1, 0.5f}, 1.5f, 0xFF0080}, {0xFFFFFF, {0, 0, 0}, 0.25f, 0xBFBFBF},
    };
    for (auto& c : cases) {
        ui_px[0] = c.old;
        ui_blend_px(0, 0, c.c, c.a);
        EXPECT_EQ(ui_px[0], c.want) << std::hex << c.old << " a " << c.a;
    }
    // Outside the canvas nothing is written (and nothing breaks).
    std::vector<uint32_t> before = canvas();
    // The canvas is one row-major array: without a bounds check x = 1280 on row 0 would hit the
    // first pixel of row 1, and x = -1 would fall before the array.
    for (int xy : {-1, 1280, 100000}) {
        ui_blend_px(xy, 0, ui_rgb{1, 1, 1}, 1);
        ui_blend_px(0, xy, ui_rgb{1, 1, 1}, 1);
    }
    EXPECT_TRUE(canvas() == before);
}

TEST(KitShapes, FillRectTruncatesItsEdges)
{
    ASSERT_TRUE(ui_begin(1920, 1080));
    clear();
    // Rows int(1.5) .. int(3.0) - 1 and the same columns: a 2 x 2 block.
    ui_fill_rect(1, 1, 1, 1, ui_rgb{1, 1, 1}, 1);
    int lit = 0;
    for (uint32_t p : canvas()) lit += p != 0;
    // The count shows that no pixel outside the block was touched, which the two corner checks
    // alone would miss.
    EXPECT_EQ(lit, 4);
    EXPECT_EQ(px(1, 1), 0xFFFFFFu);
    EXPECT_EQ(px(2, 2), 0xFFFFFFu);
    // Clipped at the canvas's edges.
    ui_fill_rect(-100, -100, 2000, 2000, ui_rgb{0, 0, 1}, 1);
    for (uint32_t p : canvas()) ASSERT_EQ(p, 0x0000FFu);
}

// The distance is negative inside the box, zero on its edge and positive outside. Near a corner it
// is measured from the centre of the corner's arc: for (100, 50) that centre is (90, 40), so the
// result is sqrt(200) - 10, about 4.14. The point (10, 10) is itself an arc centre and gives -10,
// the full radius inside.
TEST(KitShapes, RoundedBoxDistance)
{
    struct {
        float px, py, want;
    } cases[] = {
        {50, 25, -25}, {110, 25, 10}, {-5, 25, 5}, {50, 60, 10}, {100, 50, std::sqrt(200.0f) - 10}, {0, 0, std::sqrt(200.0f) - 10},
        {10, 10, -10},
    };
    for (auto& c : cases) EXPECT_NEAR(ui_rrect_dist(c.px, c.py, 0, 0, 100, 50, 10), c.want, 1e-4) << c.px << "," << c.py;
    EXPECT_NEAR(ui_rrect_dist(5, 5, 0, 0, 10, 10, 0), -5, 1e-6);
}

TEST_F(Kit, PanelCoversItsBoxWithAGradientAndSoftEdges)
{
    ui_panel(100, 100, 200, 100, 12, ui_rgb{1, 0, 0}, ui_rgb{0, 0, 1}, 1, ui_rgb{0, 0, 0}, 0);
    uint32_t top = px(200, 100), bottom = px(200, 199);
    EXPECT_GT(chan(top, 16), 250);
    EXPECT_GT(chan(bottom, 0), 250);
    EXPECT_EQ(px(99, 150), 0u);
    EXPECT_EQ(px(300, 150), 0u);
    // The pixel's centre (101.5, 101.5) is about 14.8 from the arc centre (112, 112), beyond the
    // radius of 12.
    EXPECT_EQ(px(101, 101), 0u);  // the rounded corner is cut
    // An edge through pixel centres covers them by half.
    clear();
    // The left edge at 100.5 runs through the centre of pixel 100, so half of 255 is written
    // there, rounded to 0x80, and pixel 101 is full red.
    ui_panel(100.5f, 100, 200, 100, 12, ui_rgb{1, 0, 0}, ui_rgb{1, 0, 0}, 1, ui_rgb{0, 0, 0}, 0);
    EXPECT_EQ(px(100, 150), 0x800000u);
    EXPECT_EQ(px(101, 150), 0xFF0000u);
    // A border line lies half a unit inside the edge, not in the middle.
    clear();
    ui_panel(100, 100, 200, 100, 12, ui_rgb{0, 0, 0}, ui_rgb{0, 0, 0}, 1, ui_rgb{1, 1, 1}, 1);
    EXPECT_GT(chan(px(200, 100), 16), 200);
    EXPECT_EQ(px(200, 150), 0u);
}

TEST_F(Kit, SliderValuesOutsideTheRangeSitAtTheEnds)
{
    auto draw = [](float v, bool active) {
        // Each picture starts from black; otherwise the previous knob would still show and equal
        // values could compare as different.
        clear();
        ui_slider(100, 100, 200, v, active);
        return canvas();
    };
    for (bool active : {false, true}) {
        EXPECT_TRUE(draw(-0.5f, active) == draw(0, active));
        EXPECT_TRUE(draw(7, active) == draw(1, active));
        EXPECT_FALSE(draw(0.5f, active) == draw(1, active));
    }
    // The knob: opaque, light, at its place; the active one is bigger.
    clear();
    // The knob's centre is 100 + 200 * 0.25 = 150. Seven pixels below it the plain knob has
    // already ended.
    ui_slider(100, 100, 200, 0.25f, false);
    EXPECT_EQ(px(150, 100), 0xE6E9EFu);
    EXPECT_EQ(px(150, 107), 0u);
    clear();
    ui_slider(100, 100, 200, 0.25f, true);
    EXPECT_EQ(px(150, 105), 0xFBEBB8u);  // the bigger knob reaches further
    // Filled track left of the knob, the dark one right of it.
    uint32_t left = px(120, 100), right = px(250, 100);
    EXPECT_GT(chan(left, 16), 190);
    EXPECT_LT(chan(right, 16), 60);
    // The inverse of the drawing: (150 - 100) / 200 = 0.25, the place of the knob above. Positions
    // past either end of the track clamp to 0 or 1.
    EXPECT_FLOAT_EQ(ui_slider_value(100, 200, 150), 0.25f);
    EXPECT_FLOAT_EQ(ui_slider_value(100, 200, 50), 0.0f);
    EXPECT_FLOAT_EQ(ui_slider_value(100, 200, 500), 1.0f);
}

namespace {

// Looks for an exact match. Soft glyph edges are mixed with the face and don't count, so a label
// is found by its fully covered pixels.
bool has_colour(const std::vector<uint32_t>& c, uint32_t v)
{
    for (uint32_t p : c)
        if (p == v) return true;
    return false;
}

}  // namespace

TEST_F(Kit, ButtonFacesAndLabels)
{
    auto draw = [](bool primary, bool focused, bool enabled) {
        clear();
        ui_button(100, 100, 220, 54, "PLAY", 20, primary, focused, enabled, 0.2f, 0.3f, 1.5f);
        return canvas();
    };
    // A primary disabled button is the plain face with the grey label.
    std::vector<uint32_t> primary_off = draw(true, false, false);
    // Disabled wins over primary: the two pictures must agree in every pixel, label included.
    EXPECT_TRUE(primary_off == draw(false, false, false));
    EXPECT_TRUE(has_colour(primary_off, 0x5A6070));
    // Labels: light gold when focused, grey-white when not, dark on gold.
    std::vector<uint32_t> focused = draw(false, true, true);
    EXPECT_TRUE(has_colour(focused, 0xF3DDA4));
    EXPECT_TRUE(has_colour(draw(false, false, true), 0xC9CED8));
    std::vector<uint32_t> gold = draw(true, true, true);
    EXPECT_TRUE(has_colour(gold, 0x2A1B05));
    // The focused plain face has the gold rim one unit inside its edge.
    {
        // Repeats the rim's formula for row 101, one unit below the top edge at 100. The falloff
        // input is (1 - 0.5) / 1.1 = 0.4545, which gives k of about 0.568. Red then goes from
        // about 20 towards 217 by that share and ends near 132.
        float t = 1.0f / 54, d = -1;
        float k = 1 - [](float e) { return e * e * (3 - 2 * e); }((std::fabs(d) - 0.5f) / 1.1f);
        float r = (20 + 8 * t) / 255 + k * (217.0f / 255 - (20 + 8 * t) / 255);
        EXPECT_NEAR(chan(focused[101 * 1280 + 210], 16), r * 255, 1);
        std::vector<uint32_t> plain = draw(false, false, true);
        EXPECT_LT(chan(plain[101 * 1280 + 210], 16), chan(focused[101 * 1280 + 210], 16));
    }
    // The iridescent face is bright; unfocused it is 0.86 as bright.
    std::vector<uint32_t> gold_off = draw(true, false, true);
    // Pixel (120, 127) is at mid height and near the left end, where the face shows without the
    // label.
    uint32_t a = gold[127 * 1280 + 120], b = gold_off[127 * 1280 + 120];
    EXPECT_GT(chan(a, 16), 150);
    EXPECT_NEAR(chan(b, 16), chan(a, 16) * 0.86, 1.5);
}

// The x given is the switch's right side: the knob's centre goes from x - 30 when off to x - 10
// when on, a travel of 20 pixels.
TEST_F(Kit, SwitchMovesItsKnobWithTheOnAmount)
{
    auto draw = [](float on) {
        clear();
        ui_switch(400, 100, on, 0, 1);
        return canvas();
    };
    std::vector<uint32_t> off = draw(0), on = draw(1);
    // The knob's centre: left end when off, right end when on.
    EXPECT_EQ(off[100 * 1280 + 370], 0xC9C6BEu);
    EXPECT_EQ(on[100 * 1280 + 390], 0xFFFFFFu);
    EXPECT_NE(off[100 * 1280 + 390], 0xFFFFFFu);
    EXPECT_FALSE(draw(0.5f) == off);
}

TEST_F(Kit, KeycapReturnsWhereTheNextCapStarts)
{
    float next = ui_keycap(100, 100, "Esc", "quit", 1);
    // The cap is its text plus 12 of padding; then come a gap of 6, the caption and 16 before the
    // next cap. Callers chain caps by passing the returned x on, so a change to these numbers
    // moves whole hint rows.
    float w = ui_text_width("Esc", "Segoe UI Semibold", 11, 600, 0) + 12;
    float cw = ui_text_width("quit", "Segoe UI", 12, 400, 0);
    EXPECT_FLOAT_EQ(next, 100 + w + 6 + cw + 16);
    EXPECT_NE(px(100 + static_cast<int>(w / 2), 110), 0u);
}

TEST_F(Kit, CapsulesAndTriangles)
{
    // A dot when both ends are equal: round and symmetric.
    ui_capsule(200, 200, 200, 200, 10, 0, ui_rgb{1, 1, 1}, 1);
    EXPECT_EQ(px(200, 200), 0xFFFFFFu);
    // Pixels 190 and 209 mirror each other because their centres, 190.5 and 209.5, are both 9.5
    // from 200.
    EXPECT_EQ(px(190, 200), px(209, 200));
    EXPECT_EQ(px(192, 192), px(207, 207));
    EXPECT_EQ(px(189, 189), 0u);
    // An outline leaves the middle empty.
    clear();
    ui_capsule(100, 100, 300, 100, 20, 2, ui_rgb{1, 1, 1}, 1);
    EXPECT_EQ(px(200, 100), 0u);
    // The line follows the capsule's edge, which lies one radius above the axis: 100 - 20 = 80.
    EXPECT_EQ(px(200, 80), 0xFFFFFFu);
    // Either winding fills the same pixels.
    clear();
    ui_tri(10, 10, 100, 20, 40, 90, ui_rgb{1, 0, 0}, 1);
    std::vector<uint32_t> cw = canvas();
    clear();
    ui_tri(10, 10, 40, 90, 100, 20, ui_rgb{1, 0, 0}, 1);
    EXPECT_TRUE(canvas() == cw);
    EXPECT_EQ(px(50, 40), 0xFF0000u);
    EXPECT_EQ(px(95, 80), 0u);
}

TEST_F(Kit, GlowsOnlyBrightenAndSaturate)
{
    // Fills the canvas with varied colours so that brightening is tested from many starting
    // values. The unsigned product wraps, which is well defined, and the mask keeps the top byte
    // zero.
    for (int i = 0; i < ui_w * ui_h; i++) ui_px[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    std::vector<uint32_t> before = canvas();
    ui_glow(300, 300, 60, ui_rgb{1, 1, 1}, 5);
    scene_glow(500, 300, 60, ui_rgb{1, 0.5f, 0}, 5);
    // A negative strength must act as zero and not darken; the row through this glow is compared
    // with the old pixels below.
    ui_glow(700, 300, 60, ui_rgb{1, 1, 1}, -3);
    scene_glow(900, 300, 60, ui_rgb{1, 1, 1}, -3);
    std::vector<uint32_t> after = canvas();
    for (size_t i = 0; i < after.size(); i++)
        for (int sh : {0, 8, 16}) ASSERT_GE(chan(after[i], sh), chan(before[i], sh)) << i;
    // At strength 5 the sum goes far past 255, so a channel must stop there and not wrap round to
    // a dark value.
    EXPECT_EQ(px(300, 300), 0xFFFFFFu);
    EXPECT_EQ(chan(px(500, 300), 16), 255);
    for (int x = 640; x < 760; x++) EXPECT_EQ(px(x, 300), before[300 * 1280 + x]);
    // A glow is gone at its radius.
    EXPECT_EQ(px(300, 362), before[362 * 1280 + 300]);
}

// Kind 6 is the sliders icon, and larger kinds fall back to it instead of failing.
TEST_F(Kit, IconKindsPastTheEndDrawTheSliders)
{
    auto draw = [](int kind) {
        clear();
        ui_icon(kind, 200, 200, 2, ui_rgb{1, 1, 1}, 1);
        return canvas();
    };
    std::vector<uint32_t> sliders = draw(6);
    EXPECT_TRUE(draw(7) == sliders);
    EXPECT_TRUE(draw(1000) == sliders);
    for (int k = 0; k < 6; k++) {
        std::vector<uint32_t> c = draw(k);
        EXPECT_FALSE(c == sliders) << k;
        int lit = 0;
        for (uint32_t p : c) lit += p != 0;
        EXPECT_GT(lit, 50) << k;
        // ui_icon leaves the place and scale of its last call in these globals.
        EXPECT_FLOAT_EQ(icon_x, 200);
        EXPECT_FLOAT_EQ(icon_s, 2);
    }
}

TEST_F(Kit, HoloBarStripsCoverItsBox)
{
    ui_holo_bar(100, 100, 300, 10, 0, 1);
    // Looks at the middle row for gaps: neighbouring strips must meet, from the first pixel to the
    // last one before 400.
    for (int x = 100; x < 400; x++) ASSERT_NE(px(x, 105), 0u) << x;
    EXPECT_EQ(px(99, 105), 0u);
    EXPECT_NE(px(100, 105), px(300, 105));
    clear();
    // A negative width draws nothing at all.
    ui_holo_bar(100, 100, -30, 10, 0, 1);
    for (uint32_t p : canvas()) ASSERT_EQ(p, 0u);
}

// Time is cut into steps of 1/240 s, and a remainder takes one more step: 0.1 s plus half a step
// gives 25. Zero or negative time takes none and leaves value and speed untouched.
TEST(KitSpring, StepsOfOneTwoHundredFortiethSecond)
{
    struct {
        float dt;
        int steps;
    } cases[] = {{0, 0}, {-1, 0}, {0.1f, 24}, {1.0f / 240, 1}, {0.1f + 0.5f / 240, 25}, {1.0f, 240}};
    for (auto& c : cases) {
        float v = 3, vel = 0.5f;
        int n = ui_spring(&v, &vel, 10, c.dt, 320);
        EXPECT_EQ(n, c.steps) << c.dt;
        if (c.steps == 0) {
            EXPECT_EQ(v, 3);
            EXPECT_EQ(vel, 0.5f);
        }
    }
    // 0.1 s is 24 full steps of the rule.
    float v = 0, vel = 0, rv = 0, rvel = 0;
    ui_spring(&v, &vel, 100, 0.1f, 220);
    // A damping of 2 * sqrt(k) is the critical value, the least that reaches the target without
    // swinging past it.
    const float h = 1.0f / 240, k = 220, damp = 2 * std::sqrt(k);
    for (int i = 0; i < 24; i++) {
        // Speed is updated first and the position then uses the new speed; swapping the two lines
        // gives other numbers. The first step adds 100 * 220 / 240 = 91.67 to the speed and 0.38
        // to the position.
        rvel += ((100 - rv) * k - damp * rvel) * h;
        rv += rvel * h;
    }
    EXPECT_NEAR(v, rv, 1e-3);
    EXPECT_NEAR(vel, rvel, 1e-2);
    // Critically damped: it settles without overshooting.
    float x = 0, xv = 0, peak = 0;
    // 200 frames of 1/60 s are about 3.3 s, long enough for the spring to come to rest.
    for (int i = 0; i < 200; i++) {
        ui_spring(&x, &xv, 1, 1.0f / 60, 320);
        peak = std::fmax(peak, x);
    }
    EXPECT_NEAR(x, 1, 1e-4);
    EXPECT_LE(peak, 1.0f + 1e-4f);
}
