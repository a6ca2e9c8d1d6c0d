/*
** Contrast-adaptive sharpening of a finished 0x00RRGGBB picture: each pixel
** is pushed away from its four neighbours by a weight that shrinks where
** the neighbourhood is near black or near white. The square root and the
** division are folded into two 256 x 256 tables indexed by the darkest and
** brightest luma of the neighbourhood. Runs as its own banded pass or
** inside the merged finishing pass; an AVX2 row loop gives the same bits.
** Owns the tables and the sharpening buffer.
*/
#ifndef SV_HD_SHARPEN_H
#define SV_HD_SHARPEN_H

#include <cstdint>

/* One banded run; copied by each band. */
struct sharpen_job {
    const uint32_t *src;
    uint32_t *dst;        /* width words a row, by picture row */
    int width, height;    /* the whole picture */
    int src_stride;       /* pixels */
    int first_row, end_row;
    float peak;
    int src_row_offset;   /* the picture row that src's first row stands for */
    int zero;
};

/* [darkest luma][brightest luma] for the peak in sharpen_for. */
extern float sharpen_wgt[256][256], sharpen_norm[256][256];
extern float sharpen_for;

/* 0 for level <= 0, else the peak of min(level, 3): -0.125, -2/13, -0.2. */
float hd_sharpen_peak(int level);

/* Rebuilds the tables for `peak` unless they hold it already. Main thread,
** never while bands run. */
void sharpen_tables(float peak);

/* The sharpened copy of a w x h picture (stride = w, valid until the next
** call), or `pixels` unchanged when w <= 0, h <= 0, level <= 0 or the
** buffer cannot be had. Main thread only. */
uint32_t *hd_sharpen(uint32_t *pixels, int w, int h, int stride, int level);

/* Band callback: the job's rows first_row..end_row - 1. */
void sharpen_part(void *job, int first_row, int end_row);
/* Sharpens picture rows job->first_row .. end_row - 1 into dst; the
** tables must hold job->peak. Top and bottom picture rows and the outer
** columns use themselves as the missing neighbour. */
void sharpen_rows(const sharpen_job *job);

/* One pixel from its centre and four neighbours. */
uint32_t sharpen_px(uint32_t c, uint32_t u, uint32_t d, uint32_t l, uint32_t r);

/* AVX2 (only when the CPU has it): columns 1, 9, ... in blocks of 8 while
** the column after a block exists; returns the first column not done.
** With row_up2 (the row above row_up) and out_up (the sharpened row_up),
** a block whose four rows are the same from its column before to its
** column after takes out_up's block. */
int sharpen_row_avx2(const uint32_t *row, const uint32_t *row_up, const uint32_t *row_down,
                     uint32_t *out, int width, const uint32_t *row_up2 = nullptr,
                     const uint32_t *out_up = nullptr);

#endif
