/*
** Foil panel shading: one pass per built layer and frame, in row bands on
** the job pool (`shade_rows`). Each band writes only its own canvas rows
** and reads the layer, which nobody changes while the bands run. Per
** pixel: diffuse and specular light on the normal, a sheen band and a
** glint streak that move with the light, a colour by material, sparkles
** that blink one cell at a time, then the store by plate coverage. A row
** goes in spans: colours (plain or AVX2 loop), sparkles (few, plain),
** store (plain or AVX2).
*/
#include <SDL.h>

#include <cmath>

#include "foil.h"
#include "foil_shade.h"
#include "job_pool.h"
#include "ui_internal.h"
#include "ui_math.h"

int foil_simd = -1;

/* The sparkle cell of each layer column, int(col / (5 s)), filled by
** foil_draw before the bands start; wider layers count it per cell. */
enum { FOIL_CELL_COLS = 16384 };
static int cell_cols[FOIL_CELL_COLS];

namespace {

constexpr float K255 = 1.0f / 255.0f;

inline float max0(float v)
{
    return v > 0.0f ? v : 0.0f;
}

inline float pow4(float v)
{
    float v2 = v * v;
    return v2 * v2;
}

/* Hue(p): the pure hue triple of phase p. */
inline void hue(float p, float* r, float* g, float* b)
{
    float h = 6.0f * (p - std::floor(p));
    *r = ui_clamp01(std::fabs(h - 3.0f) - 1.0f);
    *g = ui_clamp01(2.0f - std::fabs(h - 2.0f));
    *b = ui_clamp01(2.0f - std::fabs(h - 4.0f));
}

inline float smooth(float e)
{
    e = ui_clamp01(e);
    return (e * e) * (3.0f - 2.0f * e);
}

}  // namespace

void foil_shade_span_c(const shade_job* jp, const shade_row* rw, int row, int col, int n, float* R, float* Gc, float* Bc)
{
    const shade_job& j = *jp;
    const foil_surf& l = *j.l;
    const float tr = l.tint.r, tg = l.tint.g, tb = l.tint.b;
    const size_t k0 = static_cast<size_t>(row) * l.pw + col;
    for (int i = 0; i < n; i++) {
        const size_t k = k0 + i;
        const float nx = l.nx[k], ny = l.ny[k], nz = l.nz[k];
        const float D = max0(nx * j.Lx + ny * j.Ly + nz * j.Lz);
        const float S = max0(nx * j.Hx + ny * j.Hy + nz * j.Hz);
        const float S2 = S * S, S4 = S2 * S2, S8 = S4 * S4;
        // High powers of a small S would be denormal (slow, and far below
        // what a channel can show): they count as 0.
        const float S16 = S > 0.2f ? S8 * S8 : 0.0f;
        const float S32 = S16 * S16, S48 = S32 * S16;
        const float g = static_cast<float>(l.grain[k]) * K255;
        const float sx = j.sx0 + static_cast<float>(col + i) * j.dsx;
        const float ga = 0.8f * sx + rw->glint_row;
        const float G = pow4(max0(1.0f - 22.5f * ga * ga));
        const float q1 = 0.5f * D + 0.6f;
        const float a03 = 0.03f * g + 0.062f;
        const int mat = l.material[k];
        float r, gr, b;
        if (mat == FOIL_RECESS) {
            const float V = 0.55f * a03 * q1 + (0.033f * g + 0.016f) * rw->B;
            r = V * tr;
            gr = V * tg;
            b = V * tb;
        } else {
            const float P = 0.45f * S48 + a03 * q1 + (0.06f * g + 0.03f) * rw->B;
            if (mat == FOIL_METAL) {
                const float E = 0.5f * G + 0.45f * S48;
                const float kk = 0.8f * (0.75f * S4 + 0.16f);
                float hr, hg, hb;
                hue(1.4f * (nx + ny) + j.base1 + (1.6f * sx + rw->sxy_y1), &hr, &hg, &hb);
                const float P6 = 0.6f * P;
                r = E + kk * (0.22f + 0.78f * hr) + P6 * tr;
                gr = E + kk * (0.22f + 0.78f * hg) + P6 * tg;
                b = E + kk * (0.22f + 0.78f * hb) + P6 * tb;
            } else if (mat == FOIL_GOLD) {
                const uint32_t c = l.colour[k];
                const float cr = static_cast<float>(c >> 16 & 0xFF) * K255;
                const float cg = static_cast<float>(c >> 8 & 0xFF) * K255;
                const float cb = static_cast<float>(c & 0xFF) * K255;
                const float Y = 0.3f * cr + 0.55f * cg + 0.15f * cb;
                const float m = smooth((Y - 0.05f) / 0.75f);
                const float li = 0.6f * D + 0.45f;
                const float kk = 0.32f * S2 * S * Y;
                const float E = 0.7f * S48 + 0.5f * G;
                float hr, hg, hb;
                hue(1.2f * (nx + ny) + j.base2 + (1.6f * sx + rw->sxy_y1), &hr, &hg, &hb);
                r = E + kk * (0.45f + 0.55f * hr) + li * ((189.0f * m + 58.0f) * K255);
                gr = 0.96f * E + kk * (0.45f + 0.55f * hg) + li * ((184.0f * m + 36.0f) * K255);
                b = 0.85f * E + kk * (0.45f + 0.55f * hb) + li * ((138.0f * m + 8.0f) * K255);
            } else if (mat == FOIL_PICTURE) {
                const uint32_t c = l.colour[k];
                float cr = static_cast<float>(c >> 16 & 0xFF) * K255;
                float cg = static_cast<float>(c >> 8 & 0xFF) * K255;
                float cb = static_cast<float>(c & 0xFF) * K255;
                if (cr > cb + 0.15f && cg > cb + 0.1f) {
                    const float Y = 0.3f * cr + 0.55f * cg + 0.15f * cb;
                    cr = cr + 0.45f * ((181.0f * Y + 74.0f) * K255 - cr);
                    cg = cg + 0.45f * ((181.0f * Y + 46.0f) * K255 - cg);
                    cb = cb + 0.45f * ((150.0f * Y + 10.0f) * K255 - cb);
                }
                const float li = 0.38f * D + 0.42f;
                const float p = 0.45f * (S16 * S8 * S4 * S2), q = 0.1f * S4;
                const float G2 = 0.28f * G;
                float hr, hg, hb;
                hue(j.base3 + (1.2f * sx + rw->sxy_y3), &hr, &hg, &hb);
                r = cr * li + p + q * hr + G2;
                gr = cg * li + 0.88f * p + q * hg + 0.95f * G2;
                b = cb * li + 0.58f * p + q * hb + 0.85f * G2;
            } else {
                // The plate, and any material number the screens do not use.
                const float G8 = 0.08f * G;
                r = P * tr + G8 * 0.85f;
                gr = P * tg + G8 * 0.9f;
                b = P * tb + G8;
            }
        }
        R[i] = r;
        Gc[i] = gr;
        Bc[i] = b;
    }
}

void foil_store_span_c(uint32_t* out, const uint8_t* mask, const float* r, const float* g, const float* b, int n)
{
    for (int i = 0; i < n; i++) {
        const uint8_t mk = mask[i];
        if (mk == 255)
            out[i] = ui_pack(r[i], g[i], b[i]);
        else if (mk)
            ui_blend_at(&out[i], ui_rgb{r[i], g[i], b[i]}, ui_byte_unit[mk]);
    }
}

namespace {

/* Cell index int(p / cell). */
inline int cell_index(int p, float cell)
{
    return static_cast<int>(static_cast<float>(p) / cell);
}

/* Sparkle threshold of a material: the cell's hash must be below it. */
inline float sparkle_limit(int mat)
{
    switch (mat) {
    case FOIL_RECESS: return 0.0f;
    case FOIL_METAL:
    case FOIL_GOLD: return 0.08f;
    case FOIL_PICTURE: return 0.03f;
    default: return 0.015f;
    }
}

/* Adds the sparkles of the cells that the span touches. */
void sparkle_span(const shade_job& j, int row, int col, int n, float* R, float* G, float* B)
{
    const foil_surf& l = *j.l;
    const float s = l.scale, cell = 5.0f * s;
    const uint32_t place = static_cast<uint32_t>(ui_trunc(977.0f * l.x + 131.0f * l.y));
    const int cy = cell_index(row, cell);
    const float py = (row + 0.5f) / s;
    const size_t k0 = static_cast<size_t>(row) * l.pw;
    int c = col;
    const int end = col + n;
    const int* cells = j.cells;
    while (c < end) {
        int cx, next;
        if (cells) {
            cx = cells[c];
            next = c + 1;
            while (next < end && cells[next] == cx) next++;
        } else {
            // The first pixel of the next cell: a guess from the cell
            // size, then put right by the rule itself.
            cx = cell_index(c, cell);
            next = static_cast<int>(std::ceil((cx + 1) * cell));
            if (next <= c) next = c + 1;
            while (next > c + 1 && cell_index(next - 1, cell) > cx) next--;
            while (cell_index(next, cell) <= cx) next++;
            if (next > end) next = end;
        }
        const uint32_t h = static_cast<uint32_t>(cx) * 0x466F45Du ^ static_cast<uint32_t>(cy) * 0x127409Fu ^ place;
        const float r = hash01(h);
        if (r < 0.08f) {
            const float w = std::sin(0.6f * j.time + 5.0f * j.ly + 40.0f * hash01(h + 3) + 7.0f * j.lx);
            // w^30 of a small w is nothing a channel shows.
            if (w > 0.2f) {
                const float w2 = w * w, w4 = w2 * w2, w8 = w4 * w4, w16 = w8 * w8;
                const float blink = w16 * w8 * w4 * w2;
                const float scx = (cx + 0.2f + 0.6f * hash01(h + 1)) * 5.0f;
                const float scy = (cy + 0.2f + 0.6f * hash01(h + 2)) * 5.0f;
                float hr, hg, hb;
                hue(9.0f * r + j.lx, &hr, &hg, &hb);
                for (int p = c; p < next; p++) {
                    if (!l.mask[k0 + p] || !(r < sparkle_limit(l.material[k0 + p]))) continue;
                    const float dx = (p + 0.5f) / s - scx, dy = py - scy;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (!(d < 3.5f)) continue;
                    const float I = (max0(1.0f - d / 1.6f) + 0.35f * max0(1.0f - d / 3.5f)) * blink;
                    const int i = p - col;
                    R[i] += I * (0.7f + 0.3f * hr);
                    G[i] += I * (0.7f + 0.3f * hg);
                    B[i] += I * (0.7f + 0.3f * hb);
                }
            }
        }
        c = next;
    }
}

}  // namespace

/* Band callback of hd_rows: shades layer rows first .. end - 1. */
static void shade_rows(void* data, int first, int end)
{
    const shade_job& j = *static_cast<const shade_job*>(data);
    const foil_surf& l = *j.l;
    const int pw = l.pw;
    const int col_lo = j.cx0 < 0 ? -j.cx0 : 0;
    const int col_hi = ui_w - j.cx0 < pw ? ui_w - j.cx0 : pw;
    if (col_lo >= col_hi) return;
    float R[FOIL_SPAN], G[FOIL_SPAN], B[FOIL_SPAN];
    for (int row = first; row < end; row++) {
        const int cy = j.cy0 + row;
        if (cy < 0 || cy >= ui_h) continue;
        shade_row rw;
        rw.sy = (l.y + row * l.h / l.ph) / 720.0f;
        const float bq = 3.6f * (rw.sy - j.sheen_c);
        rw.B = pow4(max0(1.0f - 0.25f * bq * bq));
        rw.glint_row = 0.6f * rw.sy - j.glint_c;
        rw.sxy_y1 = 1.1f * rw.sy;
        rw.sxy_y3 = 0.9f * rw.sy;
        uint32_t* out = ui_px + static_cast<size_t>(cy) * ui_w + j.cx0;
        const uint8_t* mask = l.mask + static_cast<size_t>(row) * pw;
        for (int c = col_lo; c < col_hi; c += FOIL_SPAN) {
            const int n = col_hi - c < FOIL_SPAN ? col_hi - c : FOIL_SPAN;
            if (j.simd)
                foil_shade_span_avx2(&j, &rw, row, c, n, R, G, B);
            else
                foil_shade_span_c(&j, &rw, row, c, n, R, G, B);
            sparkle_span(j, row, c, n, R, G, B);
            if (j.simd)
                foil_store_span_avx2(out + c, mask + c, R, G, B, n);
            else
                foil_store_span_c(out + c, mask + c, R, G, B, n);
        }
    }
}

void foil_draw(const foil_surf* layer, float lx, float ly, float time)
{
    if (!layer || layer->scale == 0.0f || !layer->nx || !layer->ny || !layer->nz || !ui_px) return;
    if (foil_simd < 0) foil_simd = SDL_HasAVX2() ? 1 : 0;
    shade_job j;
    j.l = layer;
    j.lx = lx;
    j.ly = ly;
    j.time = time;
    const float inv = 1.0f / std::sqrt(lx * lx + ly * ly + 1.0f);
    j.Lx = lx * inv;
    j.Ly = ly * inv;
    j.Lz = inv;
    const float hz = j.Lz + 1.0f;
    const float hinv = 1.0f / std::sqrt(j.Lx * j.Lx + j.Ly * j.Ly + hz * hz);
    j.Hx = j.Lx * hinv;
    j.Hy = j.Ly * hinv;
    j.Hz = hz * hinv;
    j.glint_c = 0.6f * lx + 0.3f * ly + 0.7f;
    j.sheen_c = 0.5f + 0.42f * ly;
    j.base1 = 0.02f * time + (0.35f * ly + 0.55f * lx);
    j.base2 = 0.35f * ly + 0.55f * lx;
    j.base3 = 0.4f * ly + 0.5f * lx;
    j.sx0 = layer->x / 1280.0f;
    j.dsx = layer->w / layer->pw / 1280.0f;
    j.cx0 = ui_trunc(ui_x(layer->x));
    j.cy0 = ui_trunc(ui_y(layer->y));
    j.simd = foil_simd == 1;
    j.cells = nullptr;
    if (layer->pw <= FOIL_CELL_COLS) {
        const float cell = 5.0f * layer->scale;
        for (int c = 0; c < layer->pw; c++) cell_cols[c] = cell_index(c, cell);
        j.cells = cell_cols;
    }
    hd_rows(shade_rows, &j, layer->ph);
}
