/*
** The mist's row loop eight samples (sixteen pixels) at a time with AVX2.
** Built with -mavx2 and run only where SDL_HasAVX2 says so. Every lane does
** the float operations of mist_span_c in the same order (no contraction),
** so both give the same pixels; the end of a row goes to the plain loop.
*/
#include <immintrin.h>

#include "backdrop_mist.h"

namespace {

inline __m256 set(float v)
{
    return _mm256_set1_ps(v);
}

// NaN lanes come out as 0, because max_ps returns its second operand when either one is NaN;
// swapping the operands would let NaN through.
inline __m256 clamp01(__m256 v)
{
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), set(1.0f));
}

// Smoothstep 3e² - 2e³ of the clamped input, for example 0.25 gives 0.0625 * 2.5 = 0.15625.
inline __m256 smooth(__m256 e)
{
    e = clamp01(e);
    return _mm256_mul_ps(_mm256_mul_ps(e, e), _mm256_sub_ps(set(3.0f), _mm256_mul_ps(set(2.0f), e)));
}

/* The fog at texel columns u between tile rows r0 and r1 (weight wv). */
inline __m256 fog_at(const float* r0, const float* r1, __m256 wv, __m256 u)
{
    const __m256 fu = _mm256_floor_ps(u);
    const __m256 wu = smooth(_mm256_sub_ps(u, fu));
    const __m256i side = _mm256_set1_epi32(FOG_SIDE - 1);
    // The mask wraps columns into 0..127, negative ones too (-1 becomes 127), and the right
    // neighbour of column 127 is column 0. Every gather below therefore stays inside its 128-float
    // tile row, even when the conversion overflows to INT32_MIN, which masks to 0.
    const __m256i iu = _mm256_and_si256(_mm256_cvttps_epi32(fu), side);
    const __m256i iu1 = _mm256_and_si256(_mm256_add_epi32(iu, _mm256_set1_epi32(1)), side);
    const __m256 t0 = _mm256_i32gather_ps(r0, iu, 4), t1 = _mm256_i32gather_ps(r0, iu1, 4);
    const __m256 b0 = _mm256_i32gather_ps(r1, iu, 4), b1 = _mm256_i32gather_ps(r1, iu1, 4);
    const __m256 top = _mm256_add_ps(t0, _mm256_mul_ps(_mm256_sub_ps(t1, t0), wu));
    const __m256 bot = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_sub_ps(b1, b0), wu));
    return _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bot, top), wv));
}

// Rounds 0..1 to a byte value, so 0.5 gives int(128.0) = 128. The clamp keeps the result within
// 0..255; otherwise the shifts in blend8 would spill it into the next channel.
inline __m256i chan(__m256 v)
{
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(clamp01(v), set(255.0f)), set(0.5f)));
}

/* Eight pixels: old * keep + add per channel where `on`, else old. */
inline __m256i blend8(__m256i old, __m256 keep, __m256 ar, __m256 ag, __m256 ab, __m256 on)
{
    const __m256i ff = _mm256_set1_epi32(0xFF);
    const __m256 k = set(255.0f);
    const __m256 r = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(old, 16), ff)), k);
    const __m256 g = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(old, 8), ff)), k);
    const __m256 b = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(old, ff)), k);
    const __m256i v = _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi32(chan(_mm256_add_ps(_mm256_mul_ps(r, keep), ar)), 16),
                        _mm256_slli_epi32(chan(_mm256_add_ps(_mm256_mul_ps(g, keep), ag)), 8)),
        chan(_mm256_add_ps(_mm256_mul_ps(b, keep), ab)));
    // blendv picks by the top bit of each byte. `on` is a compare result, all ones or all zeros
    // per lane, so a pixel's four bytes switch together and an unselected pixel keeps its old bits
    // exactly.
    return _mm256_blendv_epi8(old, v, _mm256_castps_si256(on));
}

}  // namespace

void mist_span_avx2(const mist_row* r, uint32_t* row, int x0, int w)
{
    const __m256 k1 = set(r->k1), u1 = set(r->u1), k2 = set(r->k2), u2 = set(r->u2), bs = set(r->bs);
    const __m256 awv = set(r->awv), bwv = set(r->bwv);
    const __m256i lane2 = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
    const __m256i lo = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), hi = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    int x = x0;
    // Whole blocks only, and steps of 16 keep x as even as x0 was, which the sample pairing needs.
    for (; x + 16 <= w; x += 16) {
        const __m256 xf = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), lane2));
        const __m256 n1 = fog_at(r->a0, r->a1, awv, _mm256_add_ps(_mm256_mul_ps(xf, k1), u1));
        const __m256 n2 = fog_at(r->b0, r->b1, bwv, _mm256_add_ps(_mm256_mul_ps(xf, k2), u2));
        const __m256 sum = _mm256_sub_ps(_mm256_add_ps(_mm256_mul_ps(set(0.6f), n1), _mm256_mul_ps(set(0.55f), n2)),
                                         set(0.38f));
        // Mist starts where the weighted sum passes 0.38 and is full from 0.85. With n1 = n2 = 0.5
        // the sum is 0.195, the ratio about 0.415 and the smoothed value about 0.37, before bs
        // scales it.
        const __m256 m = _mm256_mul_ps(smooth(_mm256_div_ps(sum, set(0.47f))), bs);
        // Not-less-than, unordered: a NaN lane counts as on, just as !(m < 0.004f) would decide.
        const __m256 on = _mm256_cmp_ps(m, set(0.004f), _CMP_NLT_UQ);
        if (!_mm256_movemask_ps(on)) continue;
        const __m256 t = _mm256_mul_ps(set(0.6f), n2);
        const __m256 keep = _mm256_sub_ps(set(1.0f), _mm256_mul_ps(set(0.25f), m));
        const __m256 add = _mm256_mul_ps(set(0.22f), m);
        const __m256 ar = _mm256_mul_ps(add, _mm256_add_ps(set(0.42f), _mm256_mul_ps(set(0.13f), t)));
        const __m256 ag = _mm256_mul_ps(add, _mm256_add_ps(set(0.34f), _mm256_mul_ps(set(0.02f), t)));
        const __m256 ab = _mm256_mul_ps(add, _mm256_sub_ps(set(0.52f), _mm256_mul_ps(set(0.3f), t)));
        uint32_t* p = row + x;
        // Each of the eight samples covers two pixels, so lo spreads lanes 0..3 over the first
        // eight pixels and hi lanes 4..7 over the rest.
        for (int half = 0; half < 2; half++) {
            const __m256i idx = half ? hi : lo;
            __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8 * half));
            old = blend8(old, _mm256_permutevar8x32_ps(keep, idx), _mm256_permutevar8x32_ps(ar, idx),
                         _mm256_permutevar8x32_ps(ag, idx), _mm256_permutevar8x32_ps(ab, idx),
                         _mm256_permutevar8x32_ps(on, idx));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 8 * half), old);
        }
    }
    // At most 15 pixels are left here, or the whole span when it is shorter than 16.
    if (x < w) mist_span_c(r, row, x, w);
}
