/*
** Inside the foil shading pass: what the row bands share, and the two
** forms of the span loops (plain and AVX2, in their own translation unit).
** Both forms do the same float operations in the same order, so they give
** identical pixels; foil_draw picks one before the bands start.
*/
#ifndef SV_FOIL_SHADE_H
#define SV_FOIL_SHADE_H

#include <cstdint>

#include "foil.h"

/* Longest span a band shades at once (its colours live on the stack). */
enum { FOIL_SPAN = 256 };

/* Per draw: the layer, the light and what follows from it alone. */
struct shade_job {
    const foil_surf* l;
    float lx, ly, time;
    float Lx, Ly, Lz;   /* normalised light */
    float Hx, Hy, Hz;   /* half vector */
    float glint_c;      /* 0.6 lx + 0.3 ly + 0.7 */
    float sheen_c;      /* 0.5 + 0.42 ly */
    float base1;        /* 0.02 time + 0.35 ly + 0.55 lx: raised-metal phase */
    float base2;        /* 0.35 ly + 0.55 lx: gold phase */
    float base3;        /* 0.4 ly + 0.5 lx: picture phase */
    float sx0, dsx;     /* screen x of column 0 and per column */
    int cx0, cy0;       /* canvas pixel of the layer's corner */
    int simd;           /* 1: the AVX2 span loops */
    const int* cells;   /* sparkle cell of each column, or null (count it) */
};

/* Per layer row. */
struct shade_row {
    float sy;        /* screen y */
    float B;         /* sheen band */
    float glint_row; /* 0.6 sy - glint_c */
    float sxy_y1;    /* 1.1 sy: the metal and gold phases' row term */
    float sxy_y3;    /* 0.9 sy: the picture phase's row term */
};

/* Colours before sparkles of the n (<= FOIL_SPAN) layer pixels of `row`
** from column col, into r, g, b. */
void foil_shade_span_c(const shade_job* j, const shade_row* rw, int row, int col, int n, float* r, float* g, float* b);
void foil_shade_span_avx2(const shade_job* j, const shade_row* rw, int row, int col, int n, float* r, float* g,
                     float* b);

/* Stores the colours by the plate coverage: as they are at 255, blended
** below, nothing at 0. */
void foil_store_span_c(uint32_t* out, const uint8_t* mask, const float* r, const float* g, const float* b, int n);
void foil_store_span_avx2(uint32_t* out, const uint8_t* mask, const float* r, const float* g, const float* b, int n);

/* Which span loops foil_draw uses: -1 not chosen yet (SDL_HasAVX2 decides
** on the next draw), 0 plain, 1 AVX2. Tests set it to compare the two. */
extern int foil_simd;

#endif
