/*
** Sharpening: the tables, the scalar pixel and row loops and the banded
** pass. The AVX2 row loop lives in sharpen_avx2.cpp and repeats the pixel's
** operations in the same order, so both give the same bits.
*/
#include "sharpen.h"

#include "hd_buffer.h"
#include "hd_post.h"
#include "job_pool.h"

#include <algorithm>
#include <cmath>

// Both are indexed by the darkest and brightest luma of a pixel and its four neighbours. The first
// holds each neighbour's weight, the second the factor that brings the weights' sum back to 1, so
// flat colour keeps its level.
float sharpen_wgt[256][256], sharpen_norm[256][256];
float sharpen_for = 1.0f; /* no peak is positive: the tables start unbuilt */

// One buffer serves every call, so a returned picture lasts only until the next one.
static uint32_t *sharp_buf;
static size_t sharp_cap;

float hd_sharpen_peak(int level)
{
    static const float peaks[4] = {0.0f, -0.125f, -0.15384616f, -0.2f};
    return level <= 0 ? 0.0f : peaks[std::min(level, 3)];
}

void sharpen_tables(float peak)
{
    if (peak == sharpen_for) return;
    for (int mn = 0; mn < 256; mn++)
        for (int mx = 0; mx < 256; mx++) {
            // The less room to black or white, the weaker the effect. At peak -0.2, lumas 100 to
            // 150 give r = 100 / 150, w = -0.163 and a norm of 2.88.
            float r = (float)std::min(mn, 255 - mx) / (float)std::max(mx, 1);
            float w = r > 1.0f ? peak : std::sqrt(r) * peak;
            sharpen_wgt[mn][mx] = w;
            sharpen_norm[mn][mx] = 1.0f / (1.0f + 4.0f * w);
        }
    sharpen_for = peak;
}

static inline int luma(uint32_t p)
{
    // The weights add up to 256, so luma stays within 0..255 and can index the tables.
    return (int)(77 * (p >> 16 & 255) + 150 * (p >> 8 & 255) + 29 * (p & 255)) >> 8;
}

static inline uint32_t channel(float v)
{
    if (v < 0.0f) return 0;
    if (v > 255.0f) return 255;
    return (uint32_t)(int)(v + 0.5f);
}

uint32_t sharpen_px(uint32_t c, uint32_t u, uint32_t d, uint32_t l, uint32_t r)
{
    if (c == u && c == d && c == l && c == r) return c;
    int lc = luma(c), lu = luma(u), ld = luma(d), ll = luma(l), lr = luma(r);
    int mn = std::min({lc, lu, ld, ll, lr}), mx = std::max({lc, lu, ld, ll, lr});
    if (mx - mn < 3) return c;
    float w = sharpen_wgt[mn][mx], n = sharpen_norm[mn][mx];
    uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        int sum = (int)((u >> shift & 255) + (d >> shift & 255) + (l >> shift & 255) + (r >> shift & 255));
        // With those numbers, a grey 150 among four greys of 100 becomes (150 - 65.3) * 2.88,
        // about 244.
        float v = ((float)sum * w + (float)(c >> shift & 255)) * n;
        out |= channel(v) << shift;
    }
    return out;
}

void sharpen_rows(const sharpen_job *job)
{
    const int w = job->width, last = job->height - 1;
    for (int y = job->first_row; y < job->end_row; y++) {
        const uint32_t *row = job->src + (size_t)(y - job->src_row_offset) * job->src_stride;
        // Edge pixels stand in for their missing neighbours.
        const uint32_t *up = y > 0 ? row - job->src_stride : row;
        const uint32_t *down = y < last ? row + job->src_stride : row;
        uint32_t *out = job->dst + (size_t)y * w;
        out[0] = sharpen_px(row[0], up[0], down[0], row[0], row[w > 1 ? 1 : 0]);
        int x = 1;
        /* The row above was sharpened here from real rows above it. */
        const bool above = y > job->first_row && y >= 2;
        // A band's first row gets no row above to reuse, as another band may still be writing it.
        if (hd_avx2 && w > 10)
            x = sharpen_row_avx2(row, up, down, out, w, above ? up - job->src_stride : nullptr, above ? out - w : nullptr);
        for (; x < w; x++) out[x] = sharpen_px(row[x], up[x], down[x], row[x - 1], row[x + 1 < w ? x + 1 : x]);
    }
}

void sharpen_part(void *job, int first_row, int end_row)
{
    // Bands share the job, so each sets its rows in its own copy.
    sharpen_job j = *(const sharpen_job *)job;
    j.first_row = first_row;
    j.end_row = end_row;
    sharpen_rows(&j);
}

uint32_t *hd_sharpen(uint32_t *pixels, int w, int h, int stride, int level)
{
    // The input comes back with its own stride, whereas a sharpened picture is packed w words a
    // row.
    if (w <= 0 || h <= 0 || level <= 0) return pixels;
    if (!hd_grow(&sharp_buf, &sharp_cap, (size_t)w * h)) return pixels;
    float peak = hd_sharpen_peak(level);
    // Must precede the bands, which read the tables without a lock.
    sharpen_tables(peak);
    sharpen_job job = {pixels, sharp_buf, w, h, stride, 0, h, peak, 0, 0};
    hd_rows(sharpen_part, &job, h);
    return sharp_buf;
}
