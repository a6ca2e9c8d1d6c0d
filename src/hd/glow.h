/*
** Glow, bloom and the HDR grade of the finishing pass. The bloom is sampled
** on a coarse grid of about 160 columns (rebuilt at most once per emulated
** frame), blurred at grid size and added per pixel with a screen blend in
** 12-bit fixed point; the grade is a tone curve per channel followed by a
** vibrance boost of dull colours. The row loop has an AVX2 form that gives
** the same bits. Owns the grid, the HDR tables and the bloom column tables.
*/
#ifndef SV_HD_GLOW_H
#define SV_HD_GLOW_H

#include <cstdint>

struct look_params;

/* One banded run of the grade and bloom; copied by each band. */
struct post_job {
    const uint32_t *src;
    uint32_t *dst;        /* width words a row */
    int width, height;
    int src_stride;       /* pixels */
    int first_row, end_row;
    uint8_t bloom_on;
    int hdr_level;        /* 0-2 */
    float strength;       /* light_k of the grid */
    int dst_row_offset;   /* the picture row that dst's first row stands for */
    int zero;
    /* The source row above first_row when the calling thread's last
    ** post_rows was the same job's and ended on that row; else null. */
    const uint32_t *above;
};

/* The grid: two planes of bloom_w x bloom_h cells of R, G, B floats, the
** first the result, the second working space; bloom_f is the cell size. */
extern float *bloom;
extern int bloom_w, bloom_h, bloom_f;
extern float light_k; /* the strength of the last build: 0.45 or 0.75 */

/* Curves of HDR levels 1 and 2 (row 0 unused), as bytes, as ints and as
** the floats entry / 255 that the grade starts from. */
extern uint8_t hdr_curve[3][256];
extern int hdr_curve32[3][256];
extern float hdr_curvef[3][256];

/* Per picture column: the left and right bloom cell and the right cell's
** weight 0..4096; built for the width col_w and cell size col_f. */
extern int *col_x0, *col_x1, *col_t12;
extern int col_w, col_f;

/* The sample weight of one colour (channels 0..1) at the threshold t. */
float bloom_weight(float r, float g, float b, float t);

/* Makes the grid and light_k current for this picture: rebuilt only when
** the frame serial, the width or the level changed. Returns the level it
** holds (1 or 2), 0 when lighting is off or the grid cannot be had.
** through_light: the samples are lit by light_pixel as they are read (the
** picture is the unlit one and light_ready held for it). */
int ensure_bloom(const uint32_t *pixels, int w, int h, int stride, const look_params *look,
                 bool through_light = false);

/* The GPU pass's view of the grid: false when lighting <= 0 (nothing is
** built) or no grid exists; else the grid, its size, cell and strength. */
bool hd_glow(const uint32_t *pixels, int w, int h, int stride, const look_params *look, const float **grid,
             int *grid_w, int *grid_h, int *cell, float *strength);

/* Blurs one grid plane (bloom_w x bloom_h cells) in place: two box passes
** of radius r along the rows, then two along the columns, per channel. */
void blur_bloom(float *plane, int radius);

/* Builds the HDR curves (once); pow is taken in double. */
void hdr_tables(void);

/* Rebuilds the column tables for width w and the current cell size unless
** they hold them; false when they cannot be allocated (no bloom then). */
bool bloom_columns(int w);

/* Grade and bloom of the job's rows, from src rows into dst rows
** (y - dst_row_offset); the top byte of every output is 0. */
void post_rows(const post_job *job);

/* AVX2 (only when the CPU has it): the grade and bloom of the first
** multiple of 8 pixels of a row; returns how many it did. With above (the
** source row above, whose grades before the bloom are above_graded as
** 0x00RRGGBB) blocks equal to the ones above take their grades; graded,
** when given, receives this row's. */
int post_row_avx2(const uint32_t *src_row, uint32_t *dst_row, int width, int hdr_level, float vibrance,
                  bool bloom_in_row, const int *bloom_row, const uint32_t *above = nullptr,
                  const uint32_t *above_graded = nullptr, uint32_t *graded = nullptr);

#endif
