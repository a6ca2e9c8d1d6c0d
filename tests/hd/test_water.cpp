// Water: the colour rule, the maps (runs, shore gaps, shore distance), the
// animated picture against a plain reading of the effect, reflections by
// depth, water that moves with its plane, and pictures left alone when
// water is off or absent, on hand-made captures and on the cartridge's lake;
// the maps alike on every pool size.
#include "hd_bookkeeping.h"
#include "hd_compose.h"
#include "hd_scale.h"
#include "hd_smooth.h"
#include "hd_water.h"
#include "io.h"
#include "job_pool.h"
#include "machine.h"
#include "machine_test_util.h"
#include "motion.h"
#include "sv_util.h"
#include "vdp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const uint32_t WATER = 0x110A40; /* palette 1 colour 1: 0x0A40, deep blue */
const uint32_t LAND = 0x1206AE;  /* sand */

void blank_frame(int w, int h)
{
    std::memset(&hd_frame, 0, sizeof hd_frame);
    hd_frame.width = w;
    hd_frame.height = h;
    for (int y = 0; y < h; y++) {
        hd_frame.flags[y] = HD_LINE_DRAWN;
        for (int x = 0; x < w; x++) hd_frame.a[y][x] = LAND;
    }
    hd_serial++;
}

void fill_a(int x0, int y0, int x1, int y1, uint32_t word)
{
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) hd_frame.a[y][x] = word;
}

int depth(int x, int y) { return water.depth[(size_t)y * water.w + x]; }
int edge(int x, int y) { return water.edge[(size_t)y * water.w + x]; }

std::vector<uint32_t> picture(void) { return std::vector<uint32_t>(hd_px, hd_px + (size_t)hd_w * hd_h); }

/* Still pictures with water on and off. */
std::vector<uint32_t> still(bool wet, int scale)
{
    hd_water = wet;
    EXPECT_TRUE(hd_compose(scale));
    hd_water = 0;
    return picture();
}

TEST(Water, ColoursTheRuleTakesForWater)
{
    struct {
        uint16_t colour;
        bool water;
    } cases[] = {
        {0x0A40, true},  {0x0C62, true},  {0x0600, true},  {0x0620, true},  {0x0842, true},
        {0x0400, false}, {0x0642, false}, {0x0A44, false}, {0x0EEE, false}, {0x06AE, false},
        {0x0A64, true}, {0x0A66, false}, {0x0E08, false}, {0x0E8A, false}, {0x0E86, true},
    };
    for (auto &c : cases) EXPECT_EQ(water_colour(0x10000u | c.colour), c.water) << std::hex << c.colour;
}

TEST(Water, RunsShorterThanFiveAreNoWater)
{
    blank_frame(64, 8);
    fill_a(2, 3, 3, 4, WATER);   /* a lone pixel */
    fill_a(10, 3, 14, 4, WATER); /* 4 */
    fill_a(20, 3, 25, 4, WATER); /* 5 */
    fill_a(40, 3, 64, 4, WATER); /* to the edge */
    ASSERT_TRUE(water_make_maps());
    for (int x = 0; x < 64; x++) {
        bool want = (x >= 20 && x < 25) || x >= 40;
        EXPECT_EQ(depth(x, 3) != 0, want) << x;
    }
    EXPECT_TRUE(water.any);
    /* Only where a plane is opaque, and only on drawn lines. */
    blank_frame(64, 8);
    fill_a(0, 0, 64, 8, WATER);
    hd_frame.a[2][7] = 0x0A40; /* the colour, but transparent */
    hd_frame.flags[5] = 0;
    ASSERT_TRUE(water_make_maps());
    EXPECT_EQ(depth(7, 2), 0);
    EXPECT_EQ(depth(6, 2), 3);
    EXPECT_EQ(depth(20, 5), 0);
    EXPECT_EQ(depth(20, 6), 1) << "the run starts again below";
}

TEST(Water, VisiblePlaneDecidesAndPriorityLetsPlaneBShow)
{
    blank_frame(32, 4);
    fill_a(0, 0, 32, 4, 0);                  /* plane A transparent: B shows */
    for (int x = 0; x < 32; x++) hd_frame.b[1][x] = WATER;
    for (int x = 0; x < 32; x++) {
        hd_frame.a[2][x] = LAND;
        hd_frame.b[2][x] = WATER | 0x400000; /* B with priority over A without */
        hd_frame.a[3][x] = LAND | 0x400000;
        hd_frame.b[3][x] = WATER | 0x400000; /* both with priority: A */
    }
    ASSERT_TRUE(water_make_maps());
    EXPECT_NE(depth(5, 1), 0);
    EXPECT_EQ(water.plane[1 * 32 + 5], 1);
    EXPECT_NE(depth(5, 2), 0);
    EXPECT_EQ(depth(5, 3), 0);
}

TEST(Water, GapsOfFiveCountAsWaterGapsOfSixAreShore)
{
    for (int gap : {5, 6}) {
        /* Open water with a post `gap` wide and 20 high in the middle. */
        blank_frame(80, 40);
        fill_a(0, 0, 80, 40, WATER);
        fill_a(30, 10, 30 + gap, 30, LAND);
        ASSERT_TRUE(water_make_maps());
        bool shore = gap == 6;
        EXPECT_EQ(edge(30, 20), shore ? 0 : 8) << gap;
        for (int k = 1; k <= 9; k++)
            EXPECT_EQ(edge(30 - k, 20), shore ? std::min(k, 8) : 8) << gap << " at " << k;
        EXPECT_EQ(edge(5, 5), 8);
    }
    /* The same in the other direction: a bar 20 wide and `gap` high. */
    for (int gap : {5, 6}) {
        blank_frame(80, 40);
        fill_a(0, 0, 80, 40, WATER);
        fill_a(30, 10, 50, 10 + gap, LAND);
        ASSERT_TRUE(water_make_maps());
        EXPECT_EQ(edge(40, 10 + gap), gap == 6 ? 1 : 8) << gap;
    }
    /* A gap at the row's start is shore however short. */
    blank_frame(80, 40);
    fill_a(0, 0, 80, 40, WATER);
    fill_a(0, 10, 3, 30, LAND);
    ASSERT_TRUE(water_make_maps());
    EXPECT_EQ(edge(3, 20), 1);
}

TEST(Water, MapsAreTheSameOnEveryPoolAndDistancesAreToTheNearestShore)
{
    /* Lakes and islands of random sizes on an odd-sized capture. */
    const int w = 203, h = 97, pool_before = hd_pool_workers();
    blank_frame(w, h);
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 8) % (uint32_t)n);
    };
    for (int k = 0; k < 60; k++) {
        int x = next(w), y = next(h);
        fill_a(x, y, std::min(w, x + 2 + next(40)), std::min(h, y + 2 + next(20)), k % 3 ? WATER : LAND);
    }
    struct maps {
        std::vector<uint8_t> depth, plane, edge;
    };
    auto take = [&](int pool) {
        hd_pool_set_size(pool);
        hd_serial++;
        EXPECT_TRUE(water_make_maps());
        const size_t n = (size_t)w * h;
        return maps{{water.depth, water.depth + n}, {water.plane, water.plane + n}, {water.edge, water.edge + n}};
    };
    maps one = take(1);
    ASSERT_TRUE(water.any);
    maps many = take(15);
    EXPECT_EQ(one.depth, many.depth);
    EXPECT_EQ(one.plane, many.plane);
    EXPECT_EQ(one.edge, many.edge);
    /* Every distance is the city-block distance to the nearest shore pixel, at most 8. */
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int want = 8;
            for (int v = std::max(0, y - 8); v <= std::min(h - 1, y + 8); v++)
                for (int u = std::max(0, x - 8); u <= std::min(w - 1, x + 8); u++)
                    if (edge(u, v) == 0) want = std::min(want, std::abs(u - x) + std::abs(v - y));
            ASSERT_EQ(edge(x, y), want) << x << "," << y;
        }
    hd_pool_set_size(pool_before);
}

/* The effect written out plainly, for a pixel without sprites near. */
int8_t lut[256];

uint32_t plain_water(uint32_t dry, int p, int q, int e, bool centre, double time)
{
    int w = (int)(time * 90);
    int a = lut[(3 * p + w / 3) & 255];
    int wave = lut[(19 * q + w + a / 6) & 255];
    int v = 256 + wave * 43 / 512;
    int foam = 0;
    if (e >= 1 && e <= 7) {
        int c = lut[(3 * p + w / 2) & 255] + lut[(9 * p + 5 * q + w) & 255] / 2 + 340;
        foam = std::max(0, (c - 256 * (e - 1)) * 96 / c);
    }
    int sparkle = 0;
    if (wave >= 97) {
        uint32_t h = (uint32_t)((p + w / 6) >> 2) * 0x85EBCA77u ^ (uint32_t)(q >> 1) * 0xC2B2AE3Du;
        if (sv_hash32(h) % 32 == 0) sparkle = 3 * wave - 288;
    }
    int glint = 0;
    uint32_t h = sv_hash32((uint32_t)(p & 1023) * 73856093u ^ (uint32_t)(q & 1023) * 19349663u);
    if (h % 64 == 0) {
        int g = lut[((int)(time * ((((h >> 8) ^ (h >> 24)) & 31) + 40)) + (int)(h >> 16)) & 255];
        if (g > 90) glint = 6 * g - 540;
    }
    const int top[3] = {238, 246, 255};
    uint32_t out = 0;
    for (int k = 0; k < 3; k++) {
        int c = (int)(dry >> (16 - 8 * k) & 255) * v / 256;
        int lit = c + sparkle + (centre ? glint : 0);
        if (foam > 0) lit += foam * (top[k] - c) / 256;
        out |= (uint32_t)std::clamp(lit, 0, 255) << (16 - 8 * k);
    }
    return out;
}

TEST(Water, PictureIsThePlainReadingWithFoamOnlyNearTheShore)
{
    for (int i = 0; i < 256; i++) lut[i] = (int8_t)(std::sin(i * 2 * M_PI / 256) * 127);
    hd_scaler = HD_SCALER_SHARP;
    const int extra = 8;
    for (int scale : {1, 3, 4}) {
        /* A lake with an island of 20 x 12; its plane scrolled. */
        blank_frame(96 + 2 * extra, 48);
        hd_frame.extra = extra;
        fill_a(0, 0, 96 + 2 * extra, 48, WATER);
        fill_a(40, 18, 60, 30, LAND);
        for (int l = 0; l < 48; l++) {
            hd_frame.hscroll_a[l] = 37;
            hd_frame.vscroll_a[l] = 5;
        }
        hd_time = 12.34;
        std::vector<uint32_t> dry = still(false, scale), wet = still(true, scale);
        ASSERT_EQ(std::memcmp(water.wave_lut, lut, sizeof lut), 0);
        int foamy = 0, checked = 0;
        for (int y = 0; y < hd_h; y++)
            for (int x = 0; x < hd_w; x++) {
                int j = x / scale, r = y / scale;
                bool island = j >= 40 && j < 60 && r >= 18 && r < 30;
                size_t i = (size_t)y * hd_w + x;
                if (island) {
                    ASSERT_EQ(wet[i], dry[i]);
                    continue;
                }
                int dx = std::max({0, 40 - j, j - 59}), dy = std::max({0, 18 - r, r - 29});
                int e = std::min(8, dx + dy);
                ASSERT_EQ(edge(j, r), e) << j << "," << r;
                bool centre = x % scale == scale / 2 && y % scale == scale / 2;
                uint32_t want = plain_water(dry[i], j - (37 + extra), r + 5, e, centre, hd_time);
                ASSERT_EQ(wet[i], want) << "scale " << scale << " at " << x << "," << y;
                foamy += e <= 7 && plain_water(dry[i], j - 45, r + 5, 8, centre, hd_time) != want;
                checked++;
            }
        EXPECT_GT(foamy, 0);
        EXPECT_GT(checked, 0);
    }
    hd_time = 0;
}

TEST(Water, FoamAndSparkleOnOnePixelBothReadTheWavedColour)
{
    hd_scaler = HD_SCALER_SHARP;
    /* Land in columns 0-9, so column 10 is one pixel from the shore. */
    blank_frame(64, 32);
    fill_a(10, 0, 64, 32, WATER);
    hd_time = 5.04;
    std::vector<uint32_t> dry = still(false, 1), wet = still(true, 1);
    hd_time = 0;
    const size_t i = 21 * 64 + 10; /* p = 10, q = 21 */
    ASSERT_EQ(edge(10, 21), 1);
    ASSERT_EQ(dry[i], 0x0057ACu);
    /* w = 453; a = lut[(30 + 151) & 255] = -122; wave = lut[(399 + 453 - 20) & 255] = lut[64] = 127;
    ** v = 256 + 127 x 43 / 512 = 266. Foam at e = 1: 96. Sparkle (the hash of 21 and 10 is 0 mod 32):
    ** 3 x 127 - 288 = 93; no glint. Waved: R 0, G 0x57 x 266 / 256 = 90, B 0xAC x 266 / 256 = 178.
    ** R = 0 + 93 + 96 x 238 / 256 = 182, G = 90 + 93 + 96 x 156 / 256 = 241,
    ** B = 178 + 93 + 96 x 77 / 256 = 299, capped 255. */
    EXPECT_EQ(wet[i], 0xB6F1FFu) << std::hex << wet[i];
}

TEST(Water, SpritesReflectDownToDepthFortySeven)
{
    hd_scaler = HD_SCALER_SHARP;
    /* Open water (no shore, so no foam) under a sprite column of rows
    ** 0-59: the pixel k rows below it sits at depth k + 1 and mirrors the
    ** row 2k + 1 above itself. */
    const uint32_t sprite = 0x010EEE; /* white, no priority */
    blank_frame(64, 160);
    fill_a(0, 0, 64, 160, WATER);
    std::vector<uint32_t> without = still(true, 1);
    for (int y = 0; y < 60; y++)
        for (int x = 20; x < 28; x++) hd_frame.s[y][x] = sprite;
    hd_serial++;
    std::vector<uint32_t> with = still(true, 1);
    uint32_t white = vdp_color_rgb(0x0EEE);
    ASSERT_EQ(vdp_color_rgb(0x0A40) >> 16, 0u) << "the water has no red";
    int white_r = (int)(white >> 16);
    for (int k = 0; k < 90; k++) {
        int d = k + 1;
        int strength = d <= 47 ? (4800 - 100 * d) / 48 : 0;
        size_t i = (size_t)(60 + k) * 64 + 24;
        int gained = (int)(with[i] >> 16) - (int)(without[i] >> 16);
        EXPECT_EQ(gained, 3 * white_r / 4 * strength / 256) << "depth " << d;
        EXPECT_EQ(with[(size_t)(60 + k) * 64 + 40], without[(size_t)(60 + k) * 64 + 40]) << "beside the column";
    }
    /* Sprites stay dry. */
    for (int y = 0; y < 60; y++) EXPECT_EQ(with[(size_t)y * 64 + 22], white);
}

TEST(Water, WaterMovesWithItsPlane)
{
    hd_scaler = HD_SCALER_SHARP;
    const int scale = 3;
    /* Plane A's water on the upper rows, plane B's (A clear) on the lower. */
    blank_frame(64, 24);
    fill_a(0, 0, 64, 12, WATER);
    fill_a(0, 12, 64, 24, 0);
    for (int y = 12; y < 24; y++)
        for (int x = 0; x < 64; x++) hd_frame.b[y][x] = (x / 4) % 3 ? WATER : WATER | 0x200;
    hd_time = 3.5;
    std::vector<uint32_t> before = still(true, scale);
    int zero[240] = {}, right[240];
    for (int &r : right) r = scale;
    hd_water = 1;
    for (int both : {0, 1}) {
        compose_rows(scale, hd_buf.scaled[2], both ? right : zero, zero, right, zero);
        for (int y = 0; y < hd_h; y++) {
            int shift = both || y >= 12 * scale ? scale : 0;
            for (int x = 0; x + shift < hd_w; x++)
                ASSERT_EQ(hd_px[(size_t)y * hd_w + x], before[(size_t)y * hd_w + x + shift])
                    << both << ": " << x << "," << y;
        }
    }
    hd_water = 0;
    hd_time = 0;
}

TEST(Water, OffOrWithoutWaterColoursThePictureIsUnchanged)
{
    hd_scaler = HD_SCALER_EDGE;
    blank_frame(64, 24);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 64; x++) hd_frame.b[y][x] = 0x0200E0 + (uint32_t)((x + y) % 3) * 2;
    EXPECT_TRUE(still(true, 3) == still(false, 3));
    EXPECT_FALSE(water.any);
}

TEST(Water, CartridgeLakeAtScaleOneChangesOnlyTheWater)
{
    std::vector<uint32_t> native(480 * 240);
    ASSERT_TRUE(machine_test_boot("us"));
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    vdp_opts.capture = 1;
    machine_block_hook = motion_block;
    motion_reset();
    hd_bookkeeping_reset();
    vdp_color_refresh();
    hd_scaler = HD_SCALER_EDGE;
    for (int f = 0; f < 120; f++) {
        pad_state[0] = f == 10 ? PAD_C : 0; /* the lake */
        machine_run_frame(native.data(), 480);
        hd_frame_done();
    }
    pad_state[0] = 0;
    hd_time = 1.0;
    std::vector<uint32_t> dry = still(false, 1), wet = still(true, 1);
    int lake = 0, changed = 0;
    for (int y = 0; y < hd_h; y++)
        for (int x = 0; x < hd_w; x++) {
            size_t i = (size_t)y * hd_w + x;
            ASSERT_EQ(dry[i], native[(size_t)y * 480 + x]) << "water off is the VDP's picture";
            if (!depth(x, y)) {
                ASSERT_EQ(wet[i], dry[i]) << x << "," << y;
                continue;
            }
            lake += y >= 168 && y < 216;
            changed += wet[i] != dry[i];
        }
    /* The lake spans the screen on lines 168-215 but for its island and
    ** its large rock. */
    EXPECT_GT(lake, 320 * 48 * 8 / 10);
    EXPECT_GT(changed, lake / 2);
    EXPECT_EQ(edge(10, 168), 1) << "the lake's top is a shore";
    hd_time = 0;
    machine_block_hook = nullptr;
    machine_test_restore();
}

} // namespace
