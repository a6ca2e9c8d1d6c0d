/*
** Glow, bloom and HDR grade: the bloom grid with its blur, the HDR curves,
** the bloom column tables and the scalar row loop. The grid is sampled in
** rows of cells on the job pool and its two planes are blurred side by
** side. The AVX2 row loop lives in glow_avx2.cpp and repeats the scalar
** operations in the same order.
*/
#include "glow.h"

#include "hd_post.h"
#include "job_pool.h"
#include "light.h"
#include "vdp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

float *bloom;
int bloom_w, bloom_h, bloom_f;
float light_k;
static float *bloom_tmp; /* two lines of the longer grid side, one per plane blurred at once */
static int bloom_tmp_line;

uint8_t hdr_curve[3][256];
int hdr_curve32[3][256];
float hdr_curvef[3][256];

int *col_x0, *col_x1, *col_t12;
int col_w, col_f;
static int col_cap;

/* The grid's cache key (ensure_bloom.made_*): frame serial, width, level. */
static int made_for, made_w, made_level;

static const float VIBRANCE[3] = {0.0f, 0.35f, 0.55f};

float bloom_weight(float r, float g, float b, float t)
{
    float v = std::max(std::max(r, g), b), m = std::min(std::min(r, g), b);
    float y = 0.3f * r + 0.55f * g + 0.15f * b;
    float w = std::max((y - t) / (1.0f - t), 2.0f * v * (v - m) - 1.0f);
    return v > 0.6f ? w : 0.0f;
}

/* One box pass of radius r over n values that lie `step` floats apart,
** through tmp (n floats). */
static void box_pass(float *line, int n, int step, int r, float *tmp)
{
    float sum = 0.0f;
    for (int k = -r; k <= r; k++) sum += line[(size_t)std::clamp(k, 0, n - 1) * step];
    const float width = (float)(2 * r + 1);
    for (int i = 0; i < n; i++) {
        tmp[i] = sum / width;
        sum += line[(size_t)std::min(i + r + 1, n - 1) * step] - line[(size_t)std::max(i - r, 0) * step];
    }
    for (int i = 0; i < n; i++) line[(size_t)i * step] = tmp[i];
}

static void blur_plane(float *plane, int radius, float *tmp)
{
    for (int ch = 0; ch < 3; ch++) {
        for (int y = 0; y < bloom_h; y++)
            for (int pass = 0; pass < 2; pass++)
                box_pass(plane + (size_t)y * bloom_w * 3 + ch, bloom_w, 3, radius, tmp);
        for (int x = 0; x < bloom_w; x++)
            for (int pass = 0; pass < 2; pass++)
                box_pass(plane + (size_t)x * 3 + ch, bloom_h, bloom_w * 3, radius, tmp);
    }
}

void blur_bloom(float *plane, int radius) { blur_plane(plane, radius, bloom_tmp); }

/* The two planes blurred together on the pool, as blur_plane does each
** (every line's passes stand alone; a channel's row passes all come before
** its column passes): rows of both planes in bands, then their columns. */
struct planes_blur {
    float *plane[2];
    int radius[2];
};

enum { BLUR_LINE_MAX = 4096 };

/* Lines first..end-1 of both planes (a plane's lines, then the next's),
** along the rows or down the columns. */
static void blur_lines(const planes_blur *b, int first, int end, bool rows)
{
    const int lines = rows ? bloom_h : bloom_w, len = rows ? bloom_w : bloom_h;
    const int step = rows ? 3 : bloom_w * 3;
    const size_t gap = rows ? (size_t)bloom_w * 3 : 3;
    float tmp[BLUR_LINE_MAX];
    for (int i = first; i < end; i++) {
        const int p = i / lines, l = i % lines;
        for (int ch = 0; ch < 3; ch++)
            for (int pass = 0; pass < 2; pass++)
                box_pass(b->plane[p] + (size_t)l * gap + ch, len, step, b->radius[p], tmp);
    }
}

static void blur_rows_band(void *data, int first, int end)
{
    blur_lines((const planes_blur *)data, first, end, true);
}

static void blur_columns_band(void *data, int first, int end)
{
    blur_lines((const planes_blur *)data, first, end, false);
}

/* A job of the pool: one plane blurred with its own line of scratch. */
struct plane_blur {
    float *plane;
    int radius;
    float *tmp;
};

static int blur_job(void *data)
{
    const plane_blur *b = (const plane_blur *)data;
    blur_plane(b->plane, b->radius, b->tmp);
    return 0;
}

/* Grid planes for gw x gh cells of size d; false (and no grid) on failure. */
static bool grid_for(int gw, int gh, int d)
{
    if (bloom && gw == bloom_w && gh == bloom_h && d == bloom_f) return true;
    std::free(bloom);
    std::free(bloom_tmp);
    bloom = static_cast<float *>(std::malloc((size_t)gw * gh * 6 * sizeof(float)));
    bloom_tmp_line = std::max(gw, gh);
    bloom_tmp = static_cast<float *>(std::malloc((size_t)bloom_tmp_line * 2 * sizeof(float)));
    if (!bloom || !bloom_tmp) {
        std::free(bloom);
        std::free(bloom_tmp);
        bloom = bloom_tmp = nullptr;
        bloom_w = bloom_h = bloom_f = 0;
        return false;
    }
    bloom_w = gw;
    bloom_h = gh;
    bloom_f = d;
    return true;
}

/* Channel byte as 0..1, for the samples. */
static float unit[256];

/* The sampling of one picture into the grid's first plane. */
struct bloom_sampling {
    const uint32_t *pixels;
    int w, h, stride;
    int cell, step; /* d and s */
    float threshold;
    bool through_light;
};

/* Band callback over rows of cells: each cell becomes the weighted sum of
** its samples over their number. The picture is read row by row across the
** band's cells. */
static void sample_cells(void *data, int first_row, int end_row)
{
    const bloom_sampling *j = (const bloom_sampling *)data;
    const int d = j->cell, s = j->step, w = j->w, h = j->h, gw = bloom_w;
    const float t = j->threshold;
    for (int gy = first_row; gy < end_row; gy++) {
        float *cells = bloom + (size_t)gy * gw * 3;
        std::memset(cells, 0, (size_t)gw * 3 * sizeof(float));
        int rows = 0;
        for (int y = gy * d + s / 2; y < gy * d + d && y < h; y += s, rows++) {
            const uint32_t *row = j->pixels + (size_t)y * j->stride;
            float *cell = cells;
            for (int gx = 0; gx < gw; gx++, cell += 3) {
                float sr = 0.0f, sg = 0.0f, sb = 0.0f;
                for (int x = gx * d + s / 2; x < gx * d + d && x < w; x += s) {
                    const uint32_t p = j->through_light ? light_pixel(row[x], x, y) : row[x];
                    const float r = unit[p >> 16 & 255], g = unit[p >> 8 & 255], b = unit[p & 255];
                    /* no branch on the colour: an unlit sample adds 0 */
                    const float wt = std::max(bloom_weight(r, g, b, t), 0.0f);
                    sr += r * wt, sg += g * wt, sb += b * wt;
                }
                cell[0] += sr, cell[1] += sg, cell[2] += sb;
            }
        }
        /* every sample counts in the divisor, lit or not */
        float *cell = cells;
        for (int gx = 0; gx < gw; gx++, cell += 3) {
            int across = 0;
            for (int x = gx * d + s / 2; x < gx * d + d && x < w; x += s) across++;
            const int n = rows * across;
            const float share = n ? 1.0f / (float)n : 0.0f;
            cell[0] *= share;
            cell[1] *= share;
            cell[2] *= share;
        }
    }
}

int ensure_bloom(const uint32_t *pixels, int w, int h, int stride, const look_params *look, bool through_light)
{
    if (look->lighting <= 0 || w <= 0 || h <= 0) return 0;
    const int level = std::min(look->lighting, 2);
    if (bloom && made_for == hd_serial && made_w == w && made_level == level) return level;
    const int d = w < 320 ? 1 : w / 160;
    const int gw = (w + d - 1) / d, gh = (h + d - 1) / d;
    made_level = 0;
    if (!grid_for(gw, gh, d)) return 0;

    bloom_sampling job = {pixels, w, h, stride, d, d < 6 ? 1 : d / 3, level == 1 ? 0.8f : 0.74f, through_light};
    if (unit[255] == 0.0f)
        for (int i = 0; i < 256; i++) unit[i] = (float)i / 255.0f;
    /* Rows of cells one at a time: a picture has only about 80. */
    band_job rows = {sample_cells, &job, gh, 1, {0}};
    hd_bands(&rows);
    const size_t floats = (size_t)gw * gh * 3;
    float *second = bloom + floats;
    std::memcpy(second, bloom, floats * sizeof(float));
    /* The tight and the wide blur side by side: in bands of lines on a
    ** large pool (a column band is 16 cells, two cache lines of a row). */
    if (hd_pool_workers() > 2 && bloom_tmp_line <= BLUR_LINE_MAX) {
        planes_blur both = {{bloom, second}, {1, 5}};
        band_job rows_job = {blur_rows_band, &both, 2 * gh, 4, {0}};
        hd_bands(&rows_job);
        band_job columns_job = {blur_columns_band, &both, 2 * gw, 16, {0}};
        hd_bands(&columns_job);
    } else {
        plane_blur blurs[2] = {{bloom, 1, bloom_tmp}, {second, 5, bloom_tmp + bloom_tmp_line}};
        const hd_job jobs[2] = {{blur_job, &blurs[0]}, {blur_job, &blurs[1]}};
        hd_jobs(jobs, 2);
    }
    for (size_t k = 0; k < floats; k++) bloom[k] = bloom[k] * 0.6f + second[k] * 1.1f;

    light_k = level == 1 ? 0.45f : 0.75f;
    made_for = hd_serial;
    made_w = w;
    made_level = level;
    return level;
}

bool hd_glow(const uint32_t *pixels, int w, int h, int stride, const look_params *look, const float **grid,
             int *grid_w, int *grid_h, int *cell, float *strength)
{
    if (look->lighting <= 0) return false;
    if (!ensure_bloom(pixels, w, h, stride, look)) return false;
    *grid = bloom;
    *grid_w = bloom_w;
    *grid_h = bloom_h;
    *cell = bloom_f;
    *strength = light_k;
    return true;
}

void hdr_tables(void)
{
    if (hdr_curve[1][255] != 0) return;
    static const double A[3] = {0.0, 0.35, 0.55}, G[3] = {0.0, 1.04, 1.08};
    for (int level = 1; level <= 2; level++)
        for (int i = 0; i < 256; i++) {
            double t = i / 255.0;
            double v = std::pow(t + A[level] * (t * t * (3.0 - 2.0 * t) - t), G[level]);
            int e = v < 0.0 ? 0 : (int)(std::min(v, 1.0) * 255.0 + 0.5);
            hdr_curve[level][i] = (uint8_t)e;
            hdr_curve32[level][i] = e;
            hdr_curvef[level][i] = (float)e / 255.0f;
        }
}

bool bloom_columns(int w)
{
    if (col_x0 && w == col_w && bloom_f == col_f) return true;
    if (w > col_cap || !col_x0) {
        std::free(col_x0);
        std::free(col_x1);
        std::free(col_t12);
        col_x0 = static_cast<int *>(std::malloc((size_t)w * sizeof(int)));
        col_x1 = static_cast<int *>(std::malloc((size_t)w * sizeof(int)));
        col_t12 = static_cast<int *>(std::malloc((size_t)w * sizeof(int)));
        if (!col_x0 || !col_x1 || !col_t12) {
            std::free(col_x0);
            std::free(col_x1);
            std::free(col_t12);
            col_x0 = col_x1 = col_t12 = nullptr;
            col_cap = col_w = col_f = 0;
            return false;
        }
        col_cap = w;
    }
    const float cell = (float)std::max(bloom_f, 1);
    for (int x = 0; x < w; x++) {
        float c = ((float)x + 0.5f) / cell - 0.5f;
        float i = std::floor(c);
        col_t12[x] = (int)((c - i) * 4096.0f + 0.5f);
        col_x0[x] = std::clamp((int)i, 0, bloom_w - 1);
        col_x1[x] = std::clamp((int)i + 1, 0, bloom_w - 1);
    }
    col_w = w;
    col_f = bloom_f;
    return true;
}

static inline uint32_t grade_channel(float v, float mean, float k)
{
    v = (v - mean) * k + mean;
    return v < 0.0f ? 0u : (uint32_t)(int)(std::min(v, 1.0f) * 255.0f + 0.5f);
}

/* The graded colour of one pixel at HDR level 1 or 2 (curve: entry / 255). */
static inline uint32_t grade(uint32_t p, const float *curve, float vibrance)
{
    float r = curve[p >> 16 & 255], g = curve[p >> 8 & 255], b = curve[p & 255];
    float v = std::max(std::max(r, g), b), m = std::min(std::min(r, g), b);
    float mean = (r + g + b) / 3.0f;
    float s = v > 0.0f ? (v - m) / v : 0.0f;
    float k = 1.0f + vibrance * (1.0f - s);
    return grade_channel(r, mean, k) << 16 | grade_channel(g, mean, k) << 8 | grade_channel(b, mean, k);
}

/* The grades of the calling thread's last two rows before the bloom, for
** the AVX2 loop: the row above's and the current one's. */
static thread_local uint32_t *graded_rows[2];
static thread_local size_t graded_cap;

void post_rows(const post_job *job)
{
    const int w = job->width;
    const int level = std::clamp(job->hdr_level, 0, 2);
    const float vibrance = VIBRANCE[level];
    int row[3 * 1024];
    /* Rows graded by the AVX2 loop keep their grades for the row below. */
    bool keep = hd_avx2 && bloom_w <= 1024 && level > 0;
    if (keep && graded_cap < (size_t)w) {
        for (uint32_t *&g : graded_rows) {
            std::free(g);
            g = static_cast<uint32_t *>(std::malloc((size_t)w * sizeof(uint32_t)));
        }
        graded_cap = graded_rows[0] && graded_rows[1] ? (size_t)w : 0;
    }
    keep = keep && graded_cap >= (size_t)w;
    const uint32_t *above = job->above;
    for (int y = job->first_row; y < job->end_row; y++) {
        const uint32_t *src = job->src + (size_t)y * job->src_stride;
        uint32_t *dst = job->dst + (size_t)(y - job->dst_row_offset) * w;

        bool lit = false;
        if (job->bloom_on && bloom && bloom_w <= 1024) {
            float c = ((float)y + 0.5f) / (float)std::max(bloom_f, 1) - 0.5f;
            float i = std::floor(c), f = c - i;
            const float *g0 = bloom + (size_t)std::clamp((int)i, 0, bloom_h - 1) * bloom_w * 3;
            const float *g1 = bloom + (size_t)std::clamp((int)i + 1, 0, bloom_h - 1) * bloom_w * 3;
            for (int k = 0; k < 3 * bloom_w; k++) {
                row[k] = (int)(((g1[k] - g0[k]) * f + g0[k]) * job->strength * 4096.0f + 0.5f);
                lit |= row[k] > 0;
            }
        }

        int x = 0;
        if (keep) {
            /* The grades of the row above are in the buffer the last row wrote. */
            uint32_t *here = graded_rows[y & 1];
            x = post_row_avx2(src, dst, w, level, vibrance, lit, row, above, graded_rows[(y + 1) & 1], here);
            above = src;
        } else if (hd_avx2 && bloom_w <= 1024) {
            x = post_row_avx2(src, dst, w, level, vibrance, lit, row);
        }
        uint32_t last_src = 0, last_graded = 0;
        bool have_last = false;
        for (; x < w; x++) {
            uint32_t p = src[x];
            if (!have_last || p != last_src) {
                last_src = p;
                last_graded = level ? grade(p, hdr_curvef[level], vibrance) : p & 0xFFFFFF;
                have_last = true;
            }
            uint32_t out = last_graded;
            if (lit) {
                const int t = col_t12[x], a = 3 * col_x0[x], b = 3 * col_x1[x];
                out = 0;
                for (int ch = 0; ch < 3; ch++) {
                    const int shift = 16 - 8 * ch;
                    int c = (int)(last_graded >> shift & 255);
                    int glow = std::min((row[a + ch] * (4096 - t) + row[b + ch] * t) >> 12, 4096);
                    c += (glow * (255 - c) + 2048) >> 12;
                    out |= (uint32_t)c << shift;
                }
            }
            dst[x] = out;
        }
    }
}
