/*
** Inside the mist pass: one canvas row's fog rows and constants, and the
** two forms of the row loop (plain, and AVX2 in its own translation unit).
** Both do the same float operations in the same order, so they give the
** same pixels; foil_atmosphere picks one before the bands start.
*/
#ifndef SV_BACKDROP_MIST_H
#define SV_BACKDROP_MIST_H

#include <cstdint>

constexpr int FOG_SIDE = 128;

/* One canvas row of the mist: the fog tile rows around each sample row
** with their smoothstep weights, the column scales and offsets of the two
** samples, and band x strength. */
struct mist_row {
    const float *a0, *a1; /* first sample's tile rows */
    float awv;
    const float *b0, *b1; /* second sample's */
    float bwv;
    float k1, u1, k2, u2;
    float bs;
};

/* int(v) as the AVX2 truncation gives it: values beyond the int32 range
** (and NaN) become INT32_MIN. */
static inline int32_t mist_trunc(float v)
{
    return v > -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : INT32_MIN;
}

/* Blends the mist into pixels x0 .. w-1 of a row (x0 even; each sample at
** an even x serves x and x + 1). */
void mist_span_c(const mist_row* r, uint32_t* row, int x0, int w);
void mist_span_avx2(const mist_row* r, uint32_t* row, int x0, int w);

/* Which loop: -1 not chosen yet (SDL_HasAVX2 decides), 0 plain, 1 AVX2. */
extern int mist_simd;

#endif
