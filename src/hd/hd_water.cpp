/*
** Water in the HD picture. Owns the per-capture maps (`water`: depth,
** visible plane, shore distance, sprite distance), the table of wave values
** per 1x water pixel for the current picture, and the row effect that the
** compose bands apply. The maps are made in row and column bands on the
** job pool. Maps and table grow together with the capture size and live
** until exit; when they cannot be had no water is drawn.
*/
#include "hd_water.h"

#include "hd_compose.h"
#include "hd_smooth.h"
#include "job_pool.h"
#include "sv_util.h"
#include "vdp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

water_maps water = {0, 0, nullptr, nullptr, nullptr, nullptr, 0, false, {}};

namespace {

constexpr uint32_t IDX = 0xF0000, HI = 0x400000;
constexpr int DEPTH_CAP = 60, EDGE_FAR = 8, NO_SPRITE = 255;

/* What one 1x water pixel does to its HD pixels in this picture. */
struct wave_values {
    int16_t v;     /* brightness, out of 256 */
    int16_t foam;  /* 0..96 */
    int16_t spark; /* added to every HD pixel */
    int16_t glint; /* added to the block's centre pixel */
    int16_t bend;  /* columns the reflection is read aside, from the wave */
};
wave_values *values;
/* The 1x column of every HD column of the picture being made. */
uint16_t block_col[6 * HD_COLS];

void free_maps(void)
{
    std::free(water.depth);
    std::free(water.plane);
    std::free(water.edge);
    std::free(water.sprite);
    std::free(values);
    water.depth = water.plane = water.edge = water.sprite = nullptr;
    values = nullptr;
    water.w = water.h = 0;
}

bool have_maps(int w, int h)
{
    if (water.depth && water.w == w && water.h == h) return true;
    free_maps();
    size_t n = (size_t)w * (size_t)h;
    water.depth = static_cast<uint8_t *>(std::malloc(n));
    water.plane = static_cast<uint8_t *>(std::malloc(n));
    water.edge = static_cast<uint8_t *>(std::malloc(n));
    water.sprite = static_cast<uint8_t *>(std::malloc(n));
    values = static_cast<wave_values *>(std::malloc(n * sizeof(wave_values)));
    if (!water.depth || !water.plane || !water.edge || !water.sprite || !values) {
        free_maps();
        return false;
    }
    water.w = w;
    water.h = h;
    water.made_for = hd_serial - 1;
    for (int i = 0; i < 256; i++) water.wave_lut[i] = (int8_t)(std::sin(i * 2 * M_PI / 256) * 127);
    return true;
}

/* The map size the band callbacks below work on. */
struct map_size {
    int w, h;
};

/* Visible plane word and water test per pixel of map row y; short runs
** removed. */
void find_water(int w, int y)
{
    uint8_t *depth = water.depth + (size_t)y * w, *plane = water.plane + (size_t)y * w;
    const bool drawn = hd_frame.flags[y] & HD_LINE_DRAWN; /* undrawn rows hold stale words */
    for (int x = 0; x < w; x++) {
        uint32_t a = hd_frame.a[y][x], b = hd_frame.b[y][x];
        bool oa = a & IDX, ob = b & IDX;
        bool use_b = !oa || (ob && (b & HI) && !(a & HI));
        plane[x] = use_b;
        depth[x] = drawn && (oa || ob) && water_colour(use_b ? b : a);
    }
    for (int x = 0; x < w;) {
        if (!depth[x]) {
            x++;
            continue;
        }
        int end = x;
        while (end < w && depth[end]) end++;
        if (end - x < 5) std::memset(depth + x, 0, (size_t)(end - x));
        x = end;
    }
}

/* Shore pixels become 0, everything else 8: a stretch of land counts only
** when it is at least 6 wide and 6 high, or reaches the picture's side.
** First each row marks its wide stretches 1, then the columns keep those
** of tall stretches. */
void shore_row(int w, int y)
{
    const uint8_t *depth = water.depth + (size_t)y * w;
    uint8_t *edge = water.edge + (size_t)y * w;
    for (int x = 0; x < w; x++) edge[x] = EDGE_FAR;
    for (int x = 0; x < w;) {
        if (depth[x]) {
            x++;
            continue;
        }
        int end = x;
        while (end < w && !depth[end]) end++;
        if (end - x >= 6 || x == 0 || end == w) std::memset(edge + x, 1, (size_t)(end - x));
        x = end;
    }
}

void shore_columns(int w, int h, int first, int end_col)
{
    for (int x = first; x < end_col; x++)
        for (int y = 0; y < h;) {
            if (water.depth[(size_t)y * w + x]) {
                y++;
                continue;
            }
            int end = y;
            while (end < h && !water.depth[(size_t)end * w + x]) end++;
            bool small = end - y < 6 && y != 0 && end != h;
            for (int k = y; k < end; k++) {
                uint8_t &e = water.edge[(size_t)k * w + x];
                e = !small && e == 1 ? 0 : EDGE_FAR;
            }
            y = end;
        }
}

/* City-block distance to the nearest shore, at most 8, in two separable
** steps: along each row (band callback over map rows), then the row
** distances spread along each column (over map columns). */
void distance_rows(void *data, int first, int end_row)
{
    const int w = static_cast<const map_size *>(data)->w;
    for (int y = first; y < end_row; y++) {
        uint8_t *e = water.edge + (size_t)y * w;
        for (int x = 1; x < w; x++) e[x] = (uint8_t)std::min((int)e[x], e[x - 1] + 1);
        for (int x = w - 2; x >= 0; x--) e[x] = (uint8_t)std::min((int)e[x], e[x + 1] + 1);
    }
}

void distance_columns(void *data, int first, int end_col)
{
    const map_size &m = *static_cast<const map_size *>(data);
    const int w = m.w, h = m.h;
    for (int y = 1; y < h; y++) {
        uint8_t *e = water.edge + (size_t)y * w, *up = e - w;
        for (int x = first; x < end_col; x++) e[x] = (uint8_t)std::min((int)e[x], up[x] + 1);
    }
    for (int y = h - 2; y >= 0; y--) {
        uint8_t *e = water.edge + (size_t)y * w, *down = e + w;
        for (int x = first; x < end_col; x++) e[x] = (uint8_t)std::min((int)e[x], down[x] + 1);
    }
}

/* Water pixels of map columns first .. end - 1 numbered from the top of
** their vertical run, capped. */
void number_depths(int w, int h, int first, int end_col)
{
    int run[HD_COLS] = {};
    for (int y = 0; y < h; y++) {
        uint8_t *d = water.depth + (size_t)y * w;
        for (int x = first; x < end_col; x++) {
            run[x] = d[x] ? run[x] + 1 : 0;
            d[x] = (uint8_t)(run[x] < DEPTH_CAP ? run[x] : DEPTH_CAP);
        }
    }
}

/* Band callbacks of the maps: over map rows, the water and the wide shore
** stretches of each row; over map columns, the tall shore stretches and
** the depths. */
void water_rows(void *data, int first, int end_row)
{
    const int w = static_cast<const map_size *>(data)->w;
    for (int y = first; y < end_row; y++) {
        find_water(w, y);
        shore_row(w, y);
    }
}

void water_columns(void *data, int first, int end_col)
{
    const map_size &m = *static_cast<const map_size *>(data);
    shore_columns(m.w, m.h, first, end_col);
    number_depths(m.w, m.h, first, end_col);
}

/* A banded run over map columns, 64 a band (a cache line of map bytes). */
void columns(void (*callback)(void *, int, int), map_size *m)
{
    band_job job = {callback, m, m->w, 64, {0}};
    hd_bands(&job);
}

struct sprite_pass {
    const uint32_t *sprites;
    int s;
    const uint8_t *blocks; /* the layer's marks (1x): where it may hold words; null: anywhere */
};

/* Sprite distances for the 1x columns first .. end - 1, read at the
** centre of each HD block of the sprite layer being composed, row by row;
** blocks the marks leave out hold no sprite word. */
void sprite_columns(void *data, int first, int end)
{
    const sprite_pass &p = *static_cast<const sprite_pass *>(data);
    const int w = water.w, h = water.h, s = p.s, half = s / 2;
    for (int y = 0; y < h; y++) {
        const uint32_t *centres = p.sprites + (size_t)(y * s + half) * hd_w + half;
        const uint8_t *marked = p.blocks ? p.blocks + (size_t)y * w : nullptr;
        uint8_t *row = water.sprite + (size_t)y * w;
        const uint8_t *above = row - w;
        for (int x = first; x < end; x++) {
            bool opaque = (!marked || marked[x]) && (centres[(size_t)x * s] & IDX);
            int d = opaque ? 0 : y == 0 ? NO_SPRITE : above[x] + 1 < DEPTH_CAP ? above[x] + 1 : NO_SPRITE;
            row[x] = (uint8_t)d;
        }
    }
}

/* Wave values of the water pixels of map rows first .. end - 1 at hd_time,
** for the scale *data. */
void wave_rows(void *data, int first, int end)
{
    const int s = *static_cast<const int *>(data);
    const int8_t *lut = water.wave_lut;
    const int w = water.w, extra = hd_frame.extra;
    const int clock = (int)(hd_time * 90);
    for (int y = first; y < end; y++) {
        const uint8_t *depth = water.depth + (size_t)y * w, *plane = water.plane + (size_t)y * w;
        const uint8_t *edge = water.edge + (size_t)y * w;
        wave_values *out = values + (size_t)y * w;
        for (int j = 0; j < w; j++) {
            if (!depth[j]) continue;
            /* World coordinates, so the pattern moves with its plane. */
            int hs = plane[j] ? hd_frame.hscroll_b[y] : hd_frame.hscroll_a[y];
            int vs = plane[j] ? hd_frame.vscroll_b[y] : hd_frame.vscroll_a[y];
            int p = j - (hs + extra), q = y + vs;
            int a = lut[(3 * p + clock / 3) & 255];
            int wave = lut[(19 * q + clock + a / 6) & 255];
            wave_values &v = out[j];
            v.v = (int16_t)(256 + wave * 43 / 512);
            v.bend = (int16_t)(s * wave / 160);
            v.foam = 0;
            int e = edge[j];
            if (e >= 1 && e <= 7) {
                int c = lut[(3 * p + clock / 2) & 255] + lut[(9 * p + 5 * q + clock) & 255] / 2 + 340;
                int f = (c - 256 * (e - 1)) * 96 / c;
                v.foam = (int16_t)(f > 0 ? f : 0);
            }
            v.spark = 0;
            if (wave >= 97) {
                uint32_t h = ((uint32_t)((p + clock / 6) >> 2) * 0x85EBCA77u) ^ ((uint32_t)(q >> 1) * 0xC2B2AE3Du);
                if (sv_hash32(h) % 32 == 0) v.spark = (int16_t)(3 * wave - 288);
            }
            v.glint = 0;
            uint32_t h = sv_hash32(((uint32_t)(p & 1023) * 73856093u) ^ ((uint32_t)(q & 1023) * 19349663u));
            if (h % 64 == 0) {
                int speed = (int)(((h >> 8) ^ (h >> 24)) & 31) + 40;
                int g = lut[((int)(hd_time * speed) + (int)(h >> 16)) & 255];
                if (g > 90) v.glint = (int16_t)(6 * g - 540);
            }
        }
    }
}

inline int cap255(int c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

/* The highlights on a water pixel's channels R, G, B (the wave and any
** reflection applied, not yet capped): t and the foam, both from those
** channels, then the cap. */
inline uint32_t highlight(int R, int G, int B, int t, int foam)
{
    int r = R + t, g = G + t, b = B + t;
    if (foam > 0) {
        r += foam * (238 - R) / 256;
        g += foam * (246 - G) / 256;
        b += foam * (255 - B) / 256;
    }
    return (uint32_t)cap255(r) << 16 | (uint32_t)cap255(g) << 8 | (uint32_t)cap255(b);
}

/* A water pixel's colour from its composed colour c, without reflection:
** the brightness wave, then t and the foam. */
inline uint32_t shade(uint32_t c, const wave_values &v, int t)
{
    const unsigned k = (unsigned)v.v;
    return highlight((int)(((c >> 16 & 255) * k) >> 8), (int)(((c >> 8 & 255) * k) >> 8), (int)(((c & 255) * k) >> 8), t,
                     v.foam);
}

/* Pixels x0 .. x1 - 1 of a row with no sprite word to keep dry and no
** reflection: equal colours give equal colours; the block's centre pixel
** cx (when lit) also gets the glint. */
inline void shade_span(uint32_t *out, int x0, int x1, const wave_values &v, bool lit, int cx)
{
    const uint32_t at_centre = lit ? out[cx] : 0;
    uint32_t last_in = ~0u, last_out = 0;
    for (int x = x0; x < x1; x++) {
        uint32_t c = out[x];
        if (c != last_in) last_in = c, last_out = shade(c, v, v.spark);
        out[x] = last_out;
    }
    if (lit) out[cx] = shade(at_centre, v, v.spark + v.glint);
}

/* What one pass reads for the row it treats. */
struct pass_rows {
    const compose_record *r;
    int y, ly, s, W, mw;
    const uint8_t *near;    /* sprite distances of the row's 1x line, or null */
    const uint32_t *dry;    /* the sprite layer's row */
    const uint8_t *blocks;  /* the marks' blocks, or null: any block may hold words */
    const uint8_t *here;    /* their row of the row's 1x line, or null */
};

/* Pixels x0 .. x1 - 1, all in one 1x column c of the picture, of a water
** pixel of depth `depth`. */
[[gnu::always_inline]] inline void water_span(const pass_rows &p, uint32_t *out, int x0, int x1, int c, int depth, const wave_values &v,
                bool lit, int cx)
{
    bool maybe_dry = !p.here || p.here[c];
    int d = depth, sd = p.near ? p.near[c] : NO_SPRITE;
    if (sd < d) d = sd > 1 ? sd : 1;
    /* The mirrored row lies 2 d - 1 blocks up, read v.bend columns aside. */
    const int by = p.ly - (2 * d - 1);
    bool mirror = d <= 47 && by >= 0;
    if (mirror && p.blocks) {
        int r0 = std::max(0, x0 + v.bend), r1 = std::min(p.W - 1, x1 - 1 + v.bend);
        mirror = r0 <= r1 && (p.blocks[(size_t)by * p.mw + block_col[r0]] || p.blocks[(size_t)by * p.mw + block_col[r1]]);
    }
    if (!maybe_dry && !mirror) {
        shade_span(out, x0, x1, v, lit, cx);
        return;
    }
    const int k = (4800 - 100 * d) / 48;
    const uint32_t *mirrored = mirror ? p.r->sprites + (size_t)(p.y - p.s * (2 * d - 1)) * p.W : nullptr;
    for (int x = x0; x < x1; x++) {
        if (maybe_dry && (p.dry[x] & IDX)) continue; /* sprites stay dry */
        const int t = v.spark + (lit && x == cx ? v.glint : 0);
        const int rx = x + v.bend;
        const uint32_t sw = mirrored && rx >= 0 && rx < p.W ? mirrored[rx] : 0;
        const uint32_t c0 = out[x];
        if (!(sw & IDX) || (sw & HI)) {
            out[x] = shade(c0, v, t);
            continue;
        }
        const unsigned kv = (unsigned)v.v;
        int R = (int)(((c0 >> 16 & 255) * kv) >> 8);
        int G = (int)(((c0 >> 8 & 255) * kv) >> 8);
        int B = (int)(((c0 & 255) * kv) >> 8);
        uint32_t m = hd_color_rgb((uint16_t)sw);
        int mR = (int)(m >> 16 & 255), mG = (int)(m >> 8 & 255), mB = (int)(m & 255);
        R += (3 * mR / 4 - R) * k / 256;
        G += (3 * mG / 4 - G) * k / 256;
        B += (3 * mB / 4 - B + 30) * k / 256;
        out[x] = highlight(R, G, B, t, v.foam);
    }
}

/* One pass of the row effect: the water pixels of plane `only` (2 = both)
** seen through the plane offset (dx, dy). `plain`: no sprite word in this
** row nor in the rows a reflection could be read from. */
void water_pass(const compose_record &r, int y, uint32_t *out, int only, int dx, int dy, bool plain)
{
    const int s = r.scale, W = hd_w, mw = water.w;
    const int yy = y + dy;
    if (yy < 0 || yy / s >= water.h) return;
    const int mr = yy / s, centre = s / 2;
    const bool centre_row = yy % s == centre;
    const uint8_t *depth = water.depth + (size_t)mr * mw, *plane = water.plane + (size_t)mr * mw;
    const wave_values *vals = values + (size_t)mr * mw;
    const int ly = y / s;
    pass_rows p = {&r, y, ly, s, W, mw, nullptr, r.sprites + (size_t)y * W, nullptr, nullptr};
    if (ly < water.h) p.near = water.sprite + (size_t)ly * mw;
    if (r.marks) {
        p.blocks = r.marks->blocks;
        if (ly < water.h) p.here = p.blocks + (size_t)ly * mw;
    }
    for (int j = 0; j < mw; j++) {
        if (!depth[j] || (only != 2 && plane[j] != only)) continue;
        const int bx = s * j - dx;
        const int x0 = bx < 0 ? 0 : bx, x1 = bx + s > W ? W : bx + s;
        if (x0 >= x1) continue;
        const wave_values v = vals[j];
        const int cx = bx + centre;
        const bool lit = centre_row && v.glint && cx >= x0 && cx < x1;
        if (plain) {
            shade_span(out, x0, x1, v, lit, cx);
            continue;
        }
        /* The block covers at most two 1x columns of the picture. */
        const int c0 = block_col[x0], split = std::min(x1, (c0 + 1) * s);
        water_span(p, out, x0, split, c0, depth[j], v, lit && cx < split, cx);
        if (split < x1) water_span(p, out, split, x1, c0 + 1, depth[j], v, lit && cx >= split, cx);
    }
}

} // namespace

bool water_colour(uint32_t word)
{
    int r = (int)(word >> 1 & 7), g = (int)(word >> 5 & 7), b = (int)(word >> 9 & 7);
    return b >= 3 && b >= r + 2 && b >= g + 2 && (r == 0 || r < g);
}

bool water_make_maps(void)
{
    const int w = hd_frame.width, h = hd_frame.height;
    if (w <= 0 || h <= 0 || w > HD_COLS || h > HD_ROWS) return false;
    if (!have_maps(w, h)) return false;
    if (water.made_for == hd_serial) return true;
    map_size m = {w, h};
    hd_rows(water_rows, &m, h);
    columns(water_columns, &m);
    hd_rows(distance_rows, &m, h);
    columns(distance_columns, &m);
    const size_t n = (size_t)w * h;
    water.any = std::find_if(water.depth, water.depth + n, [](uint8_t d) { return d != 0; }) != water.depth + n;
    water.made_for = hd_serial;
    return true;
}

bool water_prepare(int scale, const uint32_t *sprites, const sprite_marks *marks)
{
    if (!sprites || !water_make_maps() || !water.any) return false;
    if (hd_w != scale * water.w || hd_h != scale * water.h) return false;
    if (marks && !sprite_rows_any(marks, 0, hd_h)) {
        std::memset(water.sprite, NO_SPRITE, (size_t)water.w * water.h);
    } else {
        sprite_pass p = {sprites, scale, marks ? marks->blocks : nullptr};
        band_job columns = {sprite_columns, &p, water.w, 64, {0}};
        hd_bands(&columns);
    }
    hd_rows(wave_rows, &scale, water.h);
    for (int x = 0; x < hd_w; x++) block_col[x] = (uint16_t)(x / scale);
    return true;
}

void water_row(const compose_record &r, int y, uint32_t *out)
{
    const int s = r.scale, l = y / s;
    /* A reflection is read from 1 to 93 blocks above: 2 d - 1 for depths up
    ** to 47. */
    const sprite_marks *m = r.marks;
    bool plain = m && !sprite_rows_any(m, y, y + 1) && !sprite_rows_any(m, y - 93 * s, y - s + 1);
    if (!r.dx_a) {
        water_pass(r, y, out, 2, 0, 0, plain);
        return;
    }
    int dxa = r.dx_a[l], dya = r.dy_a[l], dxb = r.dx_b[l], dyb = r.dy_b[l];
    if (dxa == dxb && dya == dyb) {
        water_pass(r, y, out, 2, dxa, dya, plain);
    } else {
        water_pass(r, y, out, 0, dxa, dya, plain);
        water_pass(r, y, out, 1, dxb, dyb, plain);
    }
}
