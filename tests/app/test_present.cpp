// Presentation: the picture rectangle, the window's start size, the
// automatic quality controller over a run of frame times, and the
// performance panel's lines and tinting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "present.h"
#include "settings.h"
#include "text.h"
#include "vdp.h"
#include "filters.h"
#include "gpu_fx.h"
#include "light.h"
#include "shell.h"
#include "ui_kit.h"

namespace {

// The tests set global settings, VDP registers and counters by hand, then call the presentation
// functions with output sizes, usable areas and timestamps as plain arguments, so no window or
// real clock is involved. Most are tables of cases that carry their expected numbers.
// present_count differs in that its result builds up in speed and quality_scale over successive
// calls, so the controller test clears or sets both for each case. The fixture puts the shared
// globals back before each test, which keeps the tests independent of their order.
const user_settings initial_settings = settings;

/* The VDP's mode registers for a picture of width x height. */
void set_mode(int width, int height)
{
    // The reset comes first so that a 320 or 240 mode from an earlier case does not linger. Any
    // other width or height keeps the reset values, which the cases treat as 256 x 224.
    vdp_reset();
    if (width == 320)
        vdp.reg[12] = 0x81;
    if (height == 240)
        vdp.reg[1] = 0x08;
}

// hd_avx2 is cleared along with the rest because the panel prints it, and the expected text must
// not depend on the machine running the test.
struct PresentTest : ::testing::Test {
    void SetUp() override
    {
        settings = initial_settings;
        vdp_opts = vdp_options{};
        speed = speed_stats{};
        quality_scale = 0;
        gpu_fx_card_ms = 0;
        hd_avx2 = 0;
    }
};

// extra goes into vdp_opts.widescreen and counts for both sides: 320 with 40 is a picture 400
// columns wide.
struct rect_case {
    int width, height, extra;
    bool integer;
    int out_w, out_h;
    SDL_Rect want;
};

TEST_F(PresentTest, DisplayRectPlacesThePicture)
{
    // First row: 1080 / 224 allows 4x, so the height is 896 and y is (1080 - 896) / 2 = 92; the
    // width is 896 x 4 / 3 = 1194 and x is 363. Width follows the columns, so at the same 4x, 256
    // columns give 955 and 400 give 1493. In the 1000 x 1080 row 4x would need 1194 across, so 3x
    // is used. Without integer scaling the picture fills the tighter side: 800 wide gives 600
    // high.
    const rect_case cases[] = {
        {320, 224, 0, true, 1920, 1080, {363, 92, 1194, 896}},
        {320, 224, 0, false, 1920, 1080, {240, 0, 1440, 1080}},
        {320, 224, 0, false, 800, 1000, {0, 200, 800, 600}},
        /* lower than the picture: 1x, overflowing */
        {320, 224, 0, true, 300, 200, {1, -12, 298, 224}},
        /* room for 2x in height, but no multiple fits the width */
        {320, 224, 0, true, 200, 500, {-49, 138, 298, 224}},
        {320, 224, 0, true, 1000, 1080, {52, 204, 896, 672}},
        {256, 224, 0, true, 1920, 1080, {482, 92, 955, 896}},
        {320, 224, 40, true, 1920, 1080, {213, 92, 1493, 896}},
        {320, 240, 0, true, 1920, 1080, {363, 60, 1194, 960}},
        /* a minimised window */
        {320, 224, 0, true, 0, 0, {0, 0, 0, 0}},
        {320, 224, 0, false, 1920, 0, {0, 0, 0, 0}},
    };
    for (const rect_case &c : cases) {
        set_mode(c.width, c.height);
        vdp_opts.widescreen = c.extra;
        settings.integer_scale = c.integer;
        SDL_Rect r;
        display_rect(&r, c.out_w, c.out_h);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                     std::to_string(c.out_w) + "x" + std::to_string(c.out_h));
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

// When known is false a null pointer is passed instead of the usable area, and the requested scale
// is then taken as it is.
struct size_case {
    int width, extra, scale;
    bool known;
    int usable_w, usable_h;
    int want_w, want_h;
};

TEST_F(PresentTest, WindowSizeFitsTheUsableArea)
{
    // First row: 256 x 4 x 15 / 14 = 1097 with the fraction dropped, and 224 x 4 = 896 fits below
    // 1040 - 40. Widescreen adds 40 columns on each side: 336 x 2 x 15 / 14 = 720. A scale that
    // does not fit is lowered a step at a time, but not below 1x, as 3x in a 100 x 100 area shows.
    const size_case cases[] = {
        {256, 0, 4, true, 1920, 1040, 1097, 896},
        /* 4 x 224 = 896 > 768 - 40 */
        {256, 0, 4, true, 1024, 768, 822, 672},
        /* too narrow for 4 x 15 x 256 / 14 */
        {256, 0, 4, true, 1000, 1040, 822, 672},
        {320, 0, 4, true, 1920, 1040, 1371, 896},
        {256, 40, 2, true, 1920, 1040, 720, 448},
        /* 1x even when it does not fit */
        {256, 0, 1, true, 100, 100, 274, 224},
        {256, 0, 3, true, 100, 100, 274, 224},
        /* unknown bounds: no limit */
        {256, 0, 10, false, 0, 0, 2742, 2240},
    };
    for (const size_case &c : cases) {
        set_mode(c.width, 224);
        vdp_opts.widescreen = c.extra;
        settings.window_scale = c.scale;
        SDL_Rect usable{0, 0, c.usable_w, c.usable_h};
        int w = 0, h = 0;
        present_window_size_in(c.known ? &usable : nullptr, &w, &h);
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " in " + std::to_string(c.usable_w) + "x" +
                     std::to_string(c.usable_h));
        EXPECT_EQ(w, c.want_w);
        EXPECT_EQ(h, c.want_h);
    }
}

// start is the quality_scale before the first picture. With 0, no scale has been chosen yet and
// the first call takes the internal setting.
struct quality_case {
    const char *name;
    bool auto_on;
    int internal, start, hz;
    double interval_ms, work_ms;
    int pictures;     /* pictures until the change */
    int before, after; /* quality_scale after pictures - 1 and after pictures */
};

TEST_F(PresentTest, QualityControllerSteps)
{
    const uint64_t freq = 1000000;
    // The late run allowed before a step down matches three quarters of a second: 45 at 60 Hz and
    // 37 at 50 Hz, so the change comes with the 46th or 38th interval, which is picture 47 or 39.
    // The quick run steps up at picture 181, so its first picture counts although it has no
    // interval.
    const quality_case cases[] = {
        /* late and busy: more than 45 in a row (the first has no interval) */
        {"down 4 to 3", true, 4, 0, 60, 20.0, 15.0, 47, 4, 3},
        {"down 6 to 4 at 50 Hz", true, 6, 0, 50, 25.0, 18.0, 39, 6, 4},
        /* 5 is no step: it goes down past 4 */
        {"down 5 to 3", true, 5, 0, 60, 20.0, 15.0, 47, 5, 3},
        {"late but light work stays", true, 4, 0, 60, 20.0, 5.0, 300, 4, 4},
        {"busy but on time stays", true, 4, 0, 60, 16.0, 15.0, 300, 4, 4},
        {"1x never steps down", true, 1, 0, 60, 40.0, 30.0, 300, 1, 1},
        /* quick: more than 180 in a row */
        {"up 2 to 3", true, 4, 2, 60, 16.667, 1.0, 181, 2, 3},
        {"up 4 to 6", true, 6, 4, 60, 16.667, 0.5, 181, 4, 6},
        {"up capped at the setting", true, 5, 4, 60, 16.667, 0.5, 181, 4, 5},
        {"predicted work too high stays", true, 4, 2, 60, 16.667, 5.0, 400, 2, 2},
        {"follows the setting down at once", true, 2, 4, 60, 16.667, 1.0, 1, 4, 2},
        {"off", false, 4, 3, 60, 20.0, 15.0, 1, 3, 0},
    };
    for (const quality_case &c : cases) {
        SCOPED_TRACE(c.name);
        speed = speed_stats{};
        settings.auto_quality = c.auto_on;
        settings.internal_scale = c.internal;
        quality_scale = c.start;
        uint64_t now = 1000;
        // With a million ticks a second, a step is the interval in microseconds; adding 0.5 rounds
        // it, so 16.667 ms becomes 16667.
        uint64_t step = (uint64_t)(c.interval_ms * 1000.0 + 0.5);
        for (int i = 1; i <= c.pictures; i++) {
            // Checked just before the last call, which pins the change to exactly that picture and
            // not an earlier one. Rows with a single picture therefore see their start value here.
            if (i == c.pictures) {
                EXPECT_EQ(quality_scale, c.before);
            }
            present_count(now, freq, c.hz, c.work_ms, 0, 0, false, quality_scale);
            now += step;
        }
        EXPECT_EQ(quality_scale, c.after);
        // Left out are the rows with one picture, where the scale follows the settings straight
        // away and not a run of measurements.
        if (c.after != c.before && c.auto_on && c.pictures > 1) {
            /* a change starts the measurements afresh */
            EXPECT_EQ(speed.last, 0u);
            EXPECT_EQ(speed.slow, 0);
            EXPECT_EQ(speed.fast, 0);
            EXPECT_EQ(speed.interval_avg, 0.0);
            EXPECT_EQ(speed.work_avg, 0.0);
        }
    }
}

TEST_F(PresentTest, StatisticsAverageAndPanelWindow)
{
    // A thousand ticks a second makes each timestamp below a time in milliseconds.
    const uint64_t freq = 1000;
    present_count(100, freq, 60, 1.0, 2.0, 3.0, true, 2);
    EXPECT_EQ(speed.interval_avg, 0.0);
    // The first picture sets the average outright, 1 + 2 + 3 = 6, instead of being blended with
    // zero. The first interval, 120 - 100 = 20, does the same below.
    EXPECT_DOUBLE_EQ(speed.work_avg, 6.0);
    EXPECT_EQ(speed.window_start, 100u);
    present_count(120, freq, 60, 2.0, 2.0, 2.0, false, 2);
    EXPECT_DOUBLE_EQ(speed.interval_avg, 20.0);
    present_count(130, freq, 60, 16.0, 0, 0, false, 2);
    EXPECT_NEAR(speed.interval_avg, 0.9 * 20.0 + 0.1 * 10.0, 1e-9);
    EXPECT_NEAR(speed.work_avg, 0.9 * 6.0 + 0.1 * 16.0, 1e-9);
    // Unlike the averages, these are plain sums over the panel's window: layers 1 + 2 + 16,
    // effects 2 + 2 + 0, upload 3 + 2 + 0.
    EXPECT_DOUBLE_EQ(speed.layers_ms, 19.0);
    EXPECT_DOUBLE_EQ(speed.effects_ms, 4.0);
    EXPECT_DOUBLE_EQ(speed.upload_ms, 5.0);
    EXPECT_EQ(speed.pictures, 3);
    EXPECT_EQ(speed.due, 0);
    // The window opened at 100 and lasts half a second: 599 is 499 ms in and not yet due, 600 is
    // exactly 500 and due.
    present_count(599, freq, 60, 0, 0, 0, false, 2);
    EXPECT_EQ(speed.due, 0);
    present_count(600, freq, 60, 0, 0, 0, false, 2);
    EXPECT_EQ(speed.due, 1);
}

struct panel_case {
    bool auto_on;
    int internal, scale;
    bool gpu;
    double card_ms;
    bool avx2;
    const char *line2, *line3;
};

TEST_F(PresentTest, PanelLines)
{
    // The setting is named only when auto quality is on and the scale in use differs from it; the
    // last row differs too, but with auto off. Card time is shown only for GPU effects and only
    // when it is not zero, so the 2.0 in the last row is not printed.
    const panel_case cases[] = {
        {true, 4, 2, false, 0, false, "2x internal resolution (auto quality; set to 4x)",
         "layers 1.5 ms   effects 0.5 ms (CPU)   upload 0.2 ms"},
        {true, 4, 4, true, 0, false, "4x internal resolution (auto quality)",
         "layers 1.5 ms   effects 0.5 ms (GPU)   upload 0.2 ms"},
        {false, 4, 4, true, 2.5, false, "4x internal resolution",
         "layers 1.5 ms   effects 0.5 ms (GPU, 2.5 ms on the card)   upload 0.2 ms"},
        {false, 3, 1, false, 2.0, true, "1x internal resolution",
         "layers 1.5 ms   effects 0.5 ms (CPU, AVX2)   upload 0.2 ms"},
    };
    for (const panel_case &c : cases) {
        speed = speed_stats{};
        settings.auto_quality = c.auto_on;
        settings.internal_scale = c.internal;
        speed.scale = c.scale;
        speed.gpu = c.gpu;
        gpu_fx_card_ms = c.card_ms;
        hd_avx2 = c.avx2;
        speed.hz = 75;
        speed.pictures = 20;
        speed.layers_ms = 30;
        speed.effects_ms = 10;
        speed.upload_ms = 4;
        speed.game_frames = 10;
        speed.game_ms = 25;
        speed.rewind_ms = 3;
        speed.draw_ms = 12;
        speed.wait_ms = 200;
        char lines[PANEL_LINES][PANEL_LINE_SIZE];
        // Over half a second 20 pictures make 40 a second. Layers, effects, upload, drawing and
        // waiting are divided by the 20 pictures, such as 30 / 20 = 1.5, but game and rewind time
        // by the 10 game frames: 25 / 10 = 2.5 and 3 / 10 = 0.3.
        present_panel_lines(lines, 0.5);
        EXPECT_STREQ(lines[0], "40 pictures a second (display 75 Hz)");
        EXPECT_STREQ(lines[1], c.line2);
        EXPECT_STREQ(lines[2], c.line3);
        EXPECT_STREQ(lines[3], "game 2.5 ms a frame (rewind 0.3 ms)   drawing 0.6 ms   "
                               "waiting for the display 10.0 ms");
    }
    /* no game frame yet: the sums are not divided by zero */
    speed = speed_stats{};
    speed.pictures = 1;
    // With game_frames at 0 the sum is shown as if for one frame, hence 4.0.
    speed.game_ms = 4;
    char lines[PANEL_LINES][PANEL_LINE_SIZE];
    present_panel_lines(lines, 1.0);
    EXPECT_STREQ(lines[3], "game 4.0 ms a frame (rewind 0.0 ms)   drawing 0.0 ms   "
                           "waiting for the display 0.0 ms");
}

TEST_F(PresentTest, PanelBlendTintsTowardTheLineColour)
{
    const int pw = 4, ph = 3;
    /* a guard row after the panel catches writes past its end */
    std::vector<uint32_t> panel(pw * ph + pw, PANEL_BACK);
    // Placed at 2, 2 on a 4 x 3 panel, the mask reaches past both the right and bottom edges.
    // Unclipped, its third byte would land at index 2 x 4 + 4 = 12, the first guard pixel.
    uint8_t bytes[] = {0, 255, 128, 64, 255, 255};
    text_mask line{3, 2, bytes, 1};
    present_panel_blend(panel.data(), pw, ph, &line, 2, 2, PANEL_TITLE_RGB);
    /* row 0 of the mask at panel row 2: x 2 untouched, x 3 full; x 4 clipped */
    EXPECT_EQ(panel[2 * pw + 2], PANEL_BACK);
    // Full coverage gives the line's colour itself and raises alpha to 255.
    EXPECT_EQ(panel[2 * pw + 3], 0xFFF3DDA4u);
    /* row 1 falls below the panel */
    for (int i = pw * ph; i < pw * ph + pw; i++)
        EXPECT_EQ(panel[i], PANEL_BACK);
    /* a = 128 over black: channel x 128 / 255, alpha 180 + 128 x 75 / 255 */
    uint8_t half[] = {128};
    text_mask dot{1, 1, half, 1};
    present_panel_blend(panel.data(), pw, ph, &dot, 0, 0, PANEL_TITLE_RGB);
    // Fractions are dropped: red 243 x 128 / 255 = 121.98 gives 121, and alpha is 180 + 37 = 217.
    EXPECT_EQ(panel[0], (217u << 24) | (121u << 16) | (110u << 8) | 82u);
    /* again: moves from the tinted value, not from black */
    present_panel_blend(panel.data(), pw, ph, &dot, 0, 0, PANEL_TEXT_RGB);
    uint32_t r = 121 + (230 - 121) * 128 / 255, g = 110 + (233 - 110) * 128 / 255,
             b = 82 + (239 - 82) * 128 / 255;
    // The channels come to 175, 171 and 160. Alpha stays at 217 because it does not build up when
    // a second line is blended over the same pixel.
    EXPECT_EQ(panel[0], (217u << 24) | (r << 16) | (g << 8) | b);
    /* a mask that could not be made draws nothing */
    text_mask none{5, 5, nullptr, 0};
    // The mask claims 5 x 5 pixels but has no bytes, so its size alone would not stop the drawing;
    // the null pointer has to be noticed.
    present_panel_blend(panel.data(), pw, ph, &none, 0, 0, PANEL_TEXT_RGB);
    EXPECT_EQ(panel[0], (217u << 24) | (r << 16) | (g << 8) | b);
}

} // namespace
