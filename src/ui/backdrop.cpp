/*
** Launcher backdrop: the cached night sky (`night`), its twinkling stars,
** the fog noise tile and the atmosphere of mist and embers. The sky and
** the embers are drawn on the main thread; the mist runs in row bands on
** the job pool, each band changing only its own rows.
*/
#include "backdrop.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "backdrop_mist.h"
#include "job_pool.h"
#include "ui_internal.h"
#include "ui_kit.h"
#include "ui_math.h"

// Paints the launcher's animated background into the canvas `ui_px`. foil_backdrop copies a
// prebuilt sky over the whole canvas and adds twinkling stars; foil_atmosphere then blends mist
// and embers into what is there, so it has to run second, and on a fresh copy each frame or the
// mist would pile up. The sky is rebuilt when the canvas size changes, while the fog tile is made
// once and kept. The mist bands share the tile and the choice of row routine, both settled before
// the bands start.
uint32_t* night;
int night_w, night_h;
float* fog;

// -1 until the first foil_atmosphere call decides, then 1 for the AVX2 row routine or 0 for the C
// one.
int mist_simd = -1;

/* Per column of the sky: virtual x, the two dune lines and the horizontal
** factors of the two glows. Per row: the vertical factors. */
struct sky_scratch {
    // build_night fills this by position from one allocation, so the order of the members must
    // match its initialiser.
    float *vx, *dune1, *dune2, *cold_x, *warm_x;
    float *cold_y, *warm_y;
};

// The layers depend on their order: gradient, glows, far dune, near dune, stars, then vignette and
// dither over everything.
static void make_sky(uint32_t* out, const sky_scratch& t)
{
    const int w = ui_w, h = ui_h;
    const float s = ui_s;
    const ui_rgb far_dune = ui_rgb8(10, 7, 16), near_dune = ui_rgb8(4, 3, 6);
    for (int y = 0; y < h; y++) {
        const float vy = (y - ui_oy) / s;
        const float a = ui_clamp(vy / 720.0f, -0.2f, 1.2f);
        const float f = ui_smoothstep(a);
        // Runs from (13, 10, 24) at the top to (5, 4, 8) at the bottom, in 255ths.
        const float gr = (13.0f - 8.0f * f) / 255.0f, gg = (10.0f - 6.0f * f) / 255.0f, gb = (24.0f - 16.0f * f) / 255.0f;
        const float ry = (vy - 360.0f) / 420.0f;
        uint32_t* row = out + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; x++) {
            const float vx = t.vx[x];
            float r = gr, g = gg, b = gb;
            // Cold glow at (1080, 40), warm glow at (290, 560).
            const float e1 = t.cold_x[x] * t.cold_y[y];
            r += 0.03f * e1;
            g += 0.03f * e1;
            b += 0.045f * e1;
            const float e2 = 0.16f * t.warm_x[x] * t.warm_y[y];
            r += 0.55f * e2;
            g += 0.26f * e2;
            b += 0.08f * e2;
            if (vy > t.dune1[x]) {
                // Fades in over 6 units below the dune line and stops at 0.7, so some sky and glow
                // shows through; the near dune is denser and sharper.
                const float k = 0.7f * ui_smoothstep((vy - t.dune1[x]) / 6.0f);
                r += (far_dune.r - r) * k;
                g += (far_dune.g - g) * k;
                b += (far_dune.b - b) * k;
            }
            if (vy > t.dune2[x]) {
                const float k = 0.85f * ui_smoothstep((vy - t.dune2[x]) / 4.0f);
                r += (near_dune.r - r) * k;
                g += (near_dune.g - g) * k;
                b += (near_dune.b - b) * k;
            }
            // The far dune line never rises above 560 - 24 - 12 = 524, so no star falls on the
            // sand.
            if (vy < 520.0f) {
                // Halving both coordinates gives each 2 x 2 block one hash, which makes a star two
                // device pixels wide.
                uint32_t n = static_cast<uint32_t>(x >> 1) * 0x466F45Du ^ static_cast<uint32_t>(y >> 1) * 0x127409Fu;
                n ^= n >> 16;
                n *= 0x7FEB352Du;
                n ^= n >> 15;
                const uint32_t m = n * 0x846CA68Bu;
                // 3 of 1024 values pass, so about 0.3 percent of the blocks become stars.
                if (((m ^ (m >> 16)) & 0x3FFu) < 3u) {
                    const float bright = 0.25f + 0.5f * hash_short(n * 0x9C2D0D6Fu) * (1.0f - a);
                    r += 0.8f * bright;
                    g += 0.82f * bright;
                    b += bright;
                }
            }
            const float rx = (vx - 640.0f) / 700.0f;
            // Full brightness up to 0.4 of an ellipse with half axes 700 and 420, falling to half
            // at 1.3.
            const float v = 1.0f - 0.5f * ui_smoothstep((std::sqrt(rx * rx + ry * ry) - 0.4f) / 0.9f);
            // Breaks up banding in the slow gradients. One offset serves all three channels, so it
            // shifts brightness and not hue, and it depends on the pixel index alone, so the grain
            // does not move.
            const float dither = (hash01(static_cast<uint32_t>(y) * static_cast<uint32_t>(w) + static_cast<uint32_t>(x)) -
                                  0.5f) / 255.0f;
            row[x] = ui_pack(r * v + dither, g * v + dither, b * v + dither);
        }
    }
}

/* Makes `night` for the current canvas; false when memory ran out. */
static bool build_night()
{
    // The old sky goes first and the size becomes 0, so after a failure the next foil_backdrop
    // call tries again.
    std::free(night);
    night = nullptr;
    night_w = night_h = 0;
    const int w = ui_w, h = ui_h;
    if (w <= 0 || h <= 0) return false;
    uint32_t* sky = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(w) * h * sizeof(uint32_t)));
    // One block for all tables: five of w floats, then two of h.
    float* buf = static_cast<float*>(std::malloc((5 * static_cast<size_t>(w) + 2 * static_cast<size_t>(h)) * sizeof(float)));
    if (!sky || !buf) {
        std::free(sky);
        std::free(buf);
        return false;
    }
    sky_scratch t{buf, buf + w, buf + 2 * w, buf + 3 * w, buf + 4 * w, buf + 5 * w, buf + 5 * w + h};
    for (int x = 0; x < w; x++) {
        const float vx = (x - ui_ox) / ui_s;
        t.vx[x] = vx;
        t.dune1[x] = 560.0f + 24.0f * std::sin(0.006f * vx + 1.3f) + 12.0f * std::sin(0.017f * vx);
        t.dune2[x] = 610.0f + 18.0f * std::sin(0.009f * vx + 4.1f) + 8.0f * std::sin(0.023f * vx + 2.0f);
        // 135200 is 2 x 260 squared and 180000 is 2 x 300 squared: the glows have spreads of 260
        // and 300 virtual units.
        t.cold_x[x] = std::exp(-(vx - 1080.0f) * (vx - 1080.0f) / 135200.0f);
        t.warm_x[x] = std::exp(-(vx - 290.0f) * (vx - 290.0f) / 180000.0f);
    }
    for (int y = 0; y < h; y++) {
        const float vy = (y - ui_oy) / ui_s;
        t.cold_y[y] = std::exp(-(vy - 40.0f) * (vy - 40.0f) / 135200.0f);
        t.warm_y[y] = std::exp(-(vy - 560.0f) * (vy - 560.0f) / 180000.0f);
    }
    make_sky(sky, t);
    std::free(buf);
    night = sky;
    night_w = w;
    night_h = h;
    return true;
}

// The result tells that a rebuild was attempted in this call, whether or not it succeeded.
bool foil_backdrop(float time)
{
    bool made = false;
    if (!night || night_w != ui_w || night_h != ui_h) {
        made = true;
        build_night();
    }
    if (night && ui_px) std::memcpy(ui_px, night, static_cast<size_t>(ui_w) * ui_h * sizeof(uint32_t));
    const ui_rgb star = ui_rgb{0.85f, 0.88f, 1.0f};
    for (uint32_t i = 0; i < 40; i++) {
        // Speed, phase and place all come from the index, so a star keeps its spot between frames.
        // It shows only while the sine is above 0.6, about 30 percent of its cycle, with a peak
        // power of 0.36.
        const float w = std::sin((2.0f * hash_short(i * 0x7CAB8435u) + 1.3f) * time + static_cast<float>(i));
        if (w > 0.6f)
            scene_glow(hash_short(i * 0x30A5F0BDu) * 1280.0f, hash_short(i * 0x4E3654C1u) * 470.0f, 2.2f, star,
                       (w - 0.6f) * 0.9f);
    }
    return made;
}

/* Value noise octave of k x k lattice cells over the tile, from `table`. */
static float fog_octave(const float* table, int k, int x, int y)
{
    const float fx = static_cast<float>(x) * k / FOG_SIDE, fy = static_cast<float>(y) * k / FOG_SIDE;
    const int cx = static_cast<int>(fx), cy = static_cast<int>(fy);
    const float wx = ui_smoothstep(fx - cx), wy = ui_smoothstep(fy - cy);
    // The last cell takes its right and lower neighbours from cell 0, so the tile repeats without
    // a seam: with k 4, cell 3 blends towards cell 0.
    const int c0 = cx % k, c1 = (cx + 1) % k, r0 = cy % k, r1 = (cy + 1) % k;
    const float top = table[r0 * k + c0] + (table[r0 * k + c1] - table[r0 * k + c0]) * wx;
    const float bot = table[r1 * k + c0] + (table[r1 * k + c1] - table[r1 * k + c0]) * wx;
    return top + (bot - top) * wy;
}

static bool make_fog()
{
    float* tile = static_cast<float*>(std::malloc(FOG_SIDE * FOG_SIDE * sizeof(float)));
    if (!tile) return false;
    // An octave reads k x k entries, at most 256 here; a k above 32 would run past a table.
    static float tables[3][1024];
    static const uint32_t seeds[3] = {13u, 7932u, 15851u};
    for (int t = 0; t < 3; t++)
        for (uint32_t i = 0; i < 1024; i++) tables[t][i] = hash01(97u * i + seeds[t]);
    // Each octave has twice the cells and half the weight of the one before; the weights add up to
    // 0.9625.
    for (int y = 0; y < FOG_SIDE; y++)
        for (int x = 0; x < FOG_SIDE; x++)
            tile[y * FOG_SIDE + x] = 0.55f * fog_octave(tables[0], 4, x, y) + 0.275f * fog_octave(tables[1], 8, x, y) +
                                     0.1375f * fog_octave(tables[2], 16, x, y);
    fog = tile;
    return true;
}

/* The tile rows around texel row v and the smoothstep weight between
** them; positions far outside the tile keep their wrap. */
static void fog_rows(float v, const float** r0, const float** r1, float* wv)
{
    const float fv = std::floor(v);
    // The mask wraps negative rows too, but only if FOG_SIDE is a power of two. Flooring first
    // keeps the weight right: -0.25 becomes row -1 with fraction 0.75.
    const int iv = mist_trunc(fv) & (FOG_SIDE - 1);
    *r0 = fog + iv * FOG_SIDE;
    *r1 = fog + ((iv + 1) & (FOG_SIDE - 1)) * FOG_SIDE;
    *wv = ui_smoothstep(v - fv);
}

/* The fog at texel column u between two tile rows: wrapping, smoothstep-weighted. */
static inline float fog_at(const float* r0, const float* r1, float wv, float u)
{
    const float fu = std::floor(u);
    const float wu = ui_smoothstep(u - fu);
    const int iu = mist_trunc(fu) & (FOG_SIDE - 1);
    const int iu1 = (iu + 1) & (FOG_SIDE - 1);
    const float top = r0[iu] + (r0[iu1] - r0[iu]) * wu;
    const float bot = r1[iu] + (r1[iu1] - r1[iu]) * wu;
    return top + (bot - top) * wv;
}

void mist_span_c(const mist_row* r, uint32_t* row, int x0, int w)
{
    // One fog sample serves two neighbouring pixels, halving the noise work; with an odd width the
    // last pixel stands alone.
    for (int x = x0; x < w; x += 2) {
        const float n1 = fog_at(r->a0, r->a1, r->awv, static_cast<float>(x) * r->k1 + r->u1);
        const float n2 = fog_at(r->b0, r->b1, r->bwv, static_cast<float>(x) * r->k2 + r->u2);
        // The mixed noise gives no mist up to 0.38 and full mist from 0.85, which leaves clear
        // gaps between the wisps.
        const float m = ui_smoothstep((0.6f * n1 + 0.55f * n2 - 0.38f) / 0.47f) * r->bs;
        if (m < 0.004f) continue;
        const float t = 0.6f * n2;
        const float keep = 1.0f - 0.25f * m, add = 0.22f * m;
        // Denser fog in the second layer turns the tint from violet to warm: n2 of 0 gives (0.42,
        // 0.34, 0.52), n2 of 1 gives about (0.50, 0.35, 0.34).
        const float ar = add * (0.42f + 0.13f * t), ag = add * (0.34f + 0.02f * t), ab = add * (0.52f - 0.3f * t);
        const int last = x + 1 < w ? x + 1 : x;
        for (int px = x; px <= last; px++) {
            const uint32_t p = row[px];
            row[px] = ui_pack(ui_byte_unit[p >> 16 & 0xFF] * keep + ar, ui_byte_unit[p >> 8 & 0xFF] * keep + ag,
                              ui_byte_unit[p & 0xFF] * keep + ab);
        }
    }
}

// Handles rows first to end - 1. It runs on several threads at once, so it keeps its row record
// local and writes only to those rows.
void mist_rows(void* data, int first, int end)
{
    const mist_job* job = static_cast<const mist_job*>(data);
    const float time = job->time, strength = job->strength;
    mist_row r;
    // 128 texels span 420 virtual units in one layer and 260 in the other, whatever the canvas
    // scale. The layers drift in opposite directions, so their sum keeps changing shape.
    r.k1 = 128.0f / (420.0f * ui_s);
    r.k2 = 128.0f / (260.0f * ui_s);
    r.u1 = 2.2f * time;
    r.u2 = -3.4f * time + 40.0f;
    const bool simd = mist_simd == 1;
    for (int y = first; y < end; y++) {
        const float vy = (y - ui_oy) / ui_s;
        // No mist above virtual y 260, full strength from 700 down.
        const float band = ui_smoothstep((vy - 260.0f) / 440.0f);
        r.bs = band * strength;
        if (!(r.bs >= 0.02f)) continue;
        // The vertical part of the lookup is the same along a row, so it is done once here and not
        // per pixel.
        fog_rows(y * r.k1 + 0.4f * time, &r.a0, &r.a1, &r.awv);
        fog_rows(y * r.k2 - 0.25f * time, &r.b0, &r.b1, &r.bwv);
        uint32_t* row = ui_px + static_cast<size_t>(y) * ui_w;
        if (simd)
            mist_span_avx2(&r, row, 0, ui_w);
        else
            mist_span_c(&r, row, 0, ui_w);
    }
}

void foil_atmosphere(float time, float strength)
{
    // Without the tile nothing is drawn, embers included; the next call tries to make it again.
    if (!fog && !make_fog()) return;
    if (!ui_px) return;
    // Must be settled before the bands start, since they only read it.
    if (mist_simd < 0) mist_simd = SDL_HasAVX2() ? 1 : 0;
    mist_job job{time, strength};
    // `job` lives on this stack and the embers below draw over the same rows, so this relies on
    // hd_rows returning only when all bands are done.
    hd_rows(mist_rows, &job, ui_h);
    const ui_rgb ember = ui_rgb{1.0f, 0.58f, 0.22f};
    const float pi = 3.14159265358979f;
    for (uint32_t i = 0; i < 46; i++) {
        const float fi = static_cast<float>(i);
        const float life = 5.0f * hash_short(i * 0x7DA50619u) + 7.0f;
        // Fraction of the ember's life, with a start offset of its own so they do not rise
        // together: life 10, offset 2.5 and time 9 give 0.15.
        const float f = std::fmod(hash_short(i * 0x7D7B7073u) * life + time, life) / life;
        const float x = hash_short(i * 0x7CFEAF81u) * 1280.0f + 18.0f * f * std::sin(1.7f * fi + 0.8f * time);
        // Rises from 750, below the 720-unit canvas, to -50, above it.
        const float y = 750.0f - 800.0f * f;
        // The half sine is 0 at both ends of a life, which hides the jump from the top back to the
        // bottom; the last sine adds flicker between 0.4 and 1.
        const float power = (0.16f + 0.26f * hash_short(i * 0x7CAB8435u)) * std::sin(pi * f) *
                            (0.7f + 0.3f * std::sin(3.1f * fi + 9.0f * time)) * strength;
        const float radius = 2.6f + 1.4f * hash_short(i * 0x7C81EE8Fu);
        scene_glow(x, y, radius, ember, power);
    }
}
