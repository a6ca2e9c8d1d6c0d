/*
** Dynamic light: source finding on the captured frame, the cell grid and
** its blurs, the per-pixel factors, and the banded multiply of the HD
** picture. The factors are made once per emulated frame, level and frame
** size: the scene scan, the two blurs side by side, the light per cell and
** the factor rows on the job pool, the sprites on the main thread.
*/
#include "light.h"

#include "fx.h"
#include "hd_buffer.h"
#include "hd_post.h"
#include "job_pool.h"
#include "motion.h"
#include "vdp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

enum { CELLS_W = 121, CELLS_H = 61 };

typedef float cell_grid[CELLS_H][CELLS_W][3];

static cell_grid src_grid, tight, wide, grid_k;
static uint8_t keep[HD_ROWS][HD_COLS];
static uint16_t factor[HD_ROWS][HD_COLS][3];
/* The brightness term of every other pixel of every other row, and
** whether it counts (window pixels do not), by 1x position / 2. */
static double bright_term[HD_ROWS / 2][HD_COLS / 2];
static uint8_t bright_used[HD_ROWS / 2][HD_COLS / 2];

/* Column interpolation of the factors (fact_rows). */
static struct {
    int x0s[HD_COLS], x1s[HD_COLS];
    float txs[HD_COLS];
} fact_rows;

static int built_serial, built_level, built_w, built_h;
/* The picture the last light_ready accepted: its scale over the frame;
** and a count of those calls, so that spread rows of an earlier picture
** are not taken for this one's. */
static int lit_scale, lit_fw, lit_fh, lit_calls;

/* The factors of one 1x line spread to the picture's columns for the AVX2
** loop, per thread. */
struct spread_row {
    int call, line; /* of lit_calls and the line it holds; call 0: none */
    uint32_t k[3][6 * HD_COLS];
};
static thread_local spread_row spread;
static uint32_t *light_out;
static size_t light_cap;

/* Per level 1 / 2: darkening, light gain rate, light amount. */
static const float DARKEN[3] = {0.0f, 0.24f, 0.38f};
static const float GAIN[3] = {0.0f, 6.0f, 9.0f};
static const float AMOUNT[3] = {0.0f, 0.55f, 0.85f};

float light_source(float r, float g, float b)
{
    if (!(r >= 0.72f && g <= 0.92f * r && b <= 0.45f * r && g >= 0.32f * r)) return -1.0f;
    return (r - 0.72f) / 0.28f * 0.7f;
}

float light_elemental_weight(float r, float g, float b)
{
    float v = std::max(std::max(r, g), b), m = std::min(std::min(r, g), b);
    if (!(v > 0.0f)) return 0.0f;
    float s = (v - m) / v;
    float bright = std::max((v - 0.55f) / 0.45f, 0.0f), saturated = std::max((s - 0.35f) / 0.45f, 0.0f);
    return std::min(bright * saturated, 1.0f);
}

static void add_light(int x, int y, float r, float g, float b, float amount)
{
    float v = std::max(std::max(r, g), b);
    float *cell = src_grid[y >> 2][x >> 2];
    cell[0] += r / v * amount;
    cell[1] += g / v * amount;
    cell[2] += b / v * amount;
}

static void channels(uint16_t color, float *r, float *g, float *b)
{
    uint32_t c = vdp_color_raw(color);
    *r = (float)(c >> 16 & 255) / 255.0f;
    *g = (float)(c >> 8 & 255) / 255.0f;
    *b = (float)(c & 255) / 255.0f;
}

/* One box pass of radius r over n cells that lie `step` cells apart. */
static void box_cells(float *first, int n, int step, int r)
{
    const float scale = 1.0f / (float)(2 * r + 1);
    float tmp[CELLS_W][3];
    float sum[3] = {0.0f, 0.0f, 0.0f};
    for (int k = -r; k <= r; k++)
        for (int c = 0; c < 3; c++) sum[c] += first[(size_t)std::clamp(k, 0, n - 1) * step * 3 + c];
    for (int i = 0; i < n; i++) {
        const float *in = first + (size_t)std::min(i + r + 1, n - 1) * step * 3;
        const float *out = first + (size_t)std::max(i - r, 0) * step * 3;
        for (int c = 0; c < 3; c++) {
            tmp[i][c] = sum[c] * scale;
            sum[c] += in[c] - out[c];
        }
    }
    for (int i = 0; i < n; i++)
        for (int c = 0; c < 3; c++) first[(size_t)i * step * 3 + c] = tmp[i][c];
}

void blur(float *grid, int cells_w, int cells_h, int radius)
{
    for (int pass = 0; pass < 2; pass++) {
        for (int y = 0; y < cells_h; y++) box_cells(grid + (size_t)y * CELLS_W * 3, cells_w, 1, radius);
        for (int x = 0; x < cells_w; x++) box_cells(grid + (size_t)x * 3, cells_h, CELLS_W, radius);
    }
}

/* The scene pixel that shows at (x, y): plane A over plane B unless B has
** priority over a low A, else the line's backdrop. */
static uint16_t scene_color(const hd_source_frame *f, int y, int x)
{
    uint32_t a = f->a[y][x], b = f->b[y][x];
    bool a_set = (a >> 16 & 15) != 0, b_set = (b >> 16 & 15) != 0;
    bool b_over = b_set && (b >> 22 & 1) && !(a >> 22 & 1);
    if (a_set && !b_over) return (uint16_t)a;
    if (b_set) return (uint16_t)b;
    return (uint16_t)f->backdrop[y];
}

/* Marks and lights from the sprites: free ones are kept, spirits light. */
static void sprite_light(const hd_source_frame *f, int fw, int fh)
{
    for (int i = 0; i < HD_SPRITES; i++) {
        const hd_sprite_image &s = f->sprite[i];
        if (!s.shown || s.width <= 0 || s.height <= 0) continue;
        uint32_t address;
        uint16_t id;
        bool free_sprite = (s.attr & 0x8000) || !motion_entry_owner(i, &address, &id);
        if (!free_sprite && !fx_elemental(f, i)) continue;
        const int sw = std::min((int)s.width, 32), sh = std::min((int)s.height, 32);
        for (int row = 0; row < sh; row++) {
            const int y = s.y + row;
            if (y < 0 || y >= fh) continue;
            for (int col = 0; col < sw; col++) {
                const int x = f->extra + s.x + col;
                const uint32_t px = s.px[row][col];
                if (x < 0 || x >= fw || !(px >> 16 & 15)) continue;
                if (free_sprite) {
                    keep[y][x] = 1;
                    continue;
                }
                float r, g, b;
                channels((uint16_t)px, &r, &g, &b);
                float v = light_elemental_weight(r, g, b);
                if (v > 0.0f) {
                    add_light(x, y, r, g, b, v);
                    keep[y][x] = 1;
                }
            }
        }
    }
}

/* Band callback of the scene scan over 1x rows: keep marks, sources and
** brightness terms. Bands are 8 rows and cells 4, so every cell gets its
** sources from one band in the order of a whole-frame scan. */
static void scan_rows(void *data, int first_row, int end_row)
{
    const int fw = *(const int *)data;
    const hd_source_frame *f = &hd_frame;
    for (int y = first_row; y < end_row; y++) {
        if (!(y & 1)) std::memset(bright_used[y / 2], 0, sizeof bright_used[0]);
        for (int x = 0; x < fw; x++) {
            if (f->a[y][x] >> 23 & 1) {
                keep[y][x] = 1;
                continue;
            }
            float r, g, b;
            channels(scene_color(f, y, x), &r, &g, &b);
            float c = light_source(r, g, b);
            if (c >= 0.0f) {
                if (c > 0.0f && std::max(std::max(r, g), b) > 0.0f) add_light(x, y, r, g, b, c);
                keep[y][x] = 1;
            }
            if (!(x & 1) && !(y & 1)) {
                bright_term[y / 2][x / 2] = 0.3 * r + 0.55 * g + 0.15 * b;
                bright_used[y / 2][x / 2] = 1;
            }
        }
    }
}

/* A job of the pool: one grid blurred. */
struct grid_blur {
    float *grid;
    int cells_w, cells_h, radius;
};

static int blur_job(void *data)
{
    const grid_blur *b = (const grid_blur *)data;
    blur(b->grid, b->cells_w, b->cells_h, b->radius);
    return 0;
}

/* The light of the blurred grids per cell: the record and the band
** callback over rows of cells. */
struct gain_job {
    int gw, level;
    float ambient;
};

static void gain_rows(void *data, int first_row, int end_row)
{
    const gain_job *j = (const gain_job *)data;
    const int level = j->level;
    for (int y = first_row; y < end_row; y++)
        for (int x = 0; x < j->gw; x++)
            for (int c = 0; c < 3; c++)
                grid_k[y][x][c] =
                    (1.0f - std::exp(-(0.5f * tight[y][x][c] + wide[y][x][c]) * GAIN[level])) * AMOUNT[level] +
                    j->ambient;
}

/* The factor rows' record: the cell grid's size. */
struct factor_job {
    int fw, gw, gh;
};

/* Band callback over 1x rows: the grid interpolated to every pixel. */
static void factor_rows(void *data, int first_row, int end_row)
{
    const factor_job *j = (const factor_job *)data;
    const int fw = j->fw, gw = j->gw, gh = j->gh;
    float row[CELLS_W][3];
    for (int y = first_row; y < end_row; y++) {
        float v = ((float)y + 0.5f) * 0.25f - 0.5f, jf = std::floor(v), ty = v - jf;
        const int y0 = std::clamp((int)jf, 0, gh - 1), y1 = std::clamp((int)jf + 1, 0, gh - 1);
        for (int x = 0; x < gw; x++)
            for (int c = 0; c < 3; c++) row[x][c] = grid_k[y0][x][c] + (grid_k[y1][x][c] - grid_k[y0][x][c]) * ty;
        for (int x = 0; x < fw; x++) {
            const float *a = row[fact_rows.x0s[x]], *b = row[fact_rows.x1s[x]];
            for (int c = 0; c < 3; c++) {
                float k = a[c] + (b[c] - a[c]) * fact_rows.txs[x];
                int q = std::min((int)(k * 256.0f + 0.5f), 65535);
                if (keep[y][x] && q < 256) q = 256;
                factor[y][x][c] = (uint16_t)q;
            }
        }
    }
}

static void build_factors(int level, int fw, int fh)
{
    const hd_source_frame *f = &hd_frame;
    std::memset(src_grid, 0, sizeof src_grid);
    std::memset(keep, 0, sizeof keep);
    hd_rows(scan_rows, &fw, fh);
    /* The brightness summed in the order of a whole-frame scan. */
    double brightness = 0.0;
    int samples = 0;
    for (int y = 0; y < fh; y += 2)
        for (int x = 0; x < fw; x += 2)
            if (bright_used[y / 2][x / 2]) {
                brightness += bright_term[y / 2][x / 2];
                samples++;
            }
    sprite_light(f, fw, fh);

    const int gw = (fw + 3) / 4, gh = (fh + 3) / 4;
    for (int y = 0; y < gh; y++)
        for (int x = 0; x < gw; x++)
            for (int c = 0; c < 3; c++) src_grid[y][x][c] *= 1.0f / 16.0f;
    std::memcpy(tight, src_grid, sizeof tight);
    std::memcpy(wide, src_grid, sizeof wide);
    /* The tight and the wide blur side by side. */
    grid_blur blurs[2] = {{&tight[0][0][0], gw, gh, 2}, {&wide[0][0][0], gw, gh, 7}};
    const hd_job jobs[2] = {{blur_job, &blurs[0]}, {blur_job, &blurs[1]}};
    hd_jobs(jobs, 2);

    float dark = samples ? (float)((0.42 - brightness / samples) / 0.22) : -2.6363637f;
    gain_job gj = {gw, level, 1.0f - std::clamp(dark, 0.0f, 1.0f) * DARKEN[level]};
    hd_rows(gain_rows, &gj, gh);

    for (int x = 0; x < fw; x++) {
        float u = ((float)x + 0.5f) * 0.25f - 0.5f, i = std::floor(u);
        fact_rows.x0s[x] = std::clamp((int)i, 0, gw - 1);
        fact_rows.x1s[x] = std::clamp((int)i + 1, 0, gw - 1);
        fact_rows.txs[x] = u - i;
    }
    factor_job fj = {fw, gw, gh};
    hd_rows(factor_rows, &fj, fh);
    built_serial = hd_serial;
    built_level = level;
    built_w = fw;
    built_h = fh;
}

static inline uint32_t lit(uint32_t p, const uint16_t *k)
{
    uint32_t r = std::min(255u, ((uint32_t)k[0] * (p >> 16 & 255)) >> 8);
    uint32_t g = std::min(255u, ((uint32_t)k[1] * (p >> 8 & 255)) >> 8);
    uint32_t b = std::min(255u, ((uint32_t)k[2] * (p & 255)) >> 8);
    return r << 16 | g << 8 | b;
}

bool light_ready(int w, int h, const look_params *look)
{
    if (look->dynamic_light <= 0 || look->in_game != 1) return false;
    const int level = std::min(look->dynamic_light, 2);
    const int fw = hd_frame.width, fh = hd_frame.height;
    if (fw <= 0 || fh <= 0 || fw > HD_COLS || fh > HD_ROWS) return false;
    const int scale = std::max(look->scale, 1);
    if ((long long)scale * fw != w || (long long)scale * fh != h) return false;
    if (built_serial != hd_serial || built_level != level || built_w != fw || built_h != fh)
        build_factors(level, fw, fh);
    lit_scale = scale;
    lit_fw = fw;
    lit_fh = fh;
    lit_calls = lit_calls == INT32_MAX ? 1 : lit_calls + 1;
    return true;
}

uint32_t light_pixel(uint32_t p, int x, int y)
{
    return lit(p, factor[std::min(y / lit_scale, lit_fh - 1)][x / lit_scale]);
}

void light_rows(const uint32_t *src, int src_stride, uint32_t *dst, int dst_row_offset, int first_row, int end_row,
                const uint32_t *above)
{
    const int s = lit_scale, w = s * lit_fw;
    const bool avx2 = hd_avx2 && w <= 6 * HD_COLS;
    for (int y = first_row; y < end_row; y++) {
        const int line = std::min(y / s, lit_fh - 1);
        const uint16_t(*fac)[3] = factor[line];
        const uint32_t *in = src + (size_t)y * src_stride;
        uint32_t *out = dst + (size_t)(y - dst_row_offset) * w;
        /* The row above, when it was lit here by the same factors. */
        const uint32_t *above_in = nullptr, *above_out = y == first_row ? above : out - w;
        if (above_out && y > 0 && std::min((y - 1) / s, lit_fh - 1) == line) above_in = in - src_stride;
        if (!avx2) {
            for (int fx = 0; fx < lit_fw; fx++)
                for (int k = 0; k < s; k++) out[fx * s + k] = lit(in[fx * s + k], fac[fx]);
            continue;
        }
        if (spread.call != lit_calls || spread.line != line) {
            for (int fx = 0; fx < lit_fw; fx++)
                for (int k = 0; k < s; k++)
                    for (int c = 0; c < 3; c++) spread.k[c][fx * s + k] = fac[fx][c];
            spread.call = lit_calls;
            spread.line = line;
        }
        int x = light_row_avx2(in, out, spread.k[0], spread.k[1], spread.k[2], w, above_in, above_out);
        for (; x < w; x++) out[x] = lit(in[x], fac[x / s]);
    }
}

/* The record of the banded multiply. */
struct light_rows_job {
    const uint32_t *src;
    uint32_t *dst;
    int src_stride;
};

static void rows(void *data, int first_row, int end_row)
{
    const light_rows_job *j = (const light_rows_job *)data;
    light_rows(j->src, j->src_stride, j->dst, 0, first_row, end_row);
}

uint32_t *light_apply(uint32_t *pixels, int w, int h, int stride, const look_params *look)
{
    if (!light_ready(w, h, look)) return nullptr;
    if (!hd_grow(&light_out, &light_cap, (size_t)w * h)) return nullptr;
    light_rows_job job = {pixels, light_out, stride};
    hd_rows(rows, &job, h);
    return light_out;
}
