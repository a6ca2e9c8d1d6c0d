/*
** The AVX2 row loop of the sharpening pass, built with -mavx2 and called
** only when the CPU has AVX2. Eight pixels a step with the table reads
** gathered; every lane does what sharpen_px does, in the same order (sum
** the neighbours as integers, multiply, add the centre, multiply, clamp,
** add a half, truncate), so the results are the scalar ones bit for bit.
** A block whose rows repeat the ones above takes the block above's result.
*/
#include "sharpen.h"

#include <immintrin.h>

/* (77 R + 150 G + 29 B) >> 8 per pixel, as two pairwise 16-bit products:
** B 29 + R 77 from the bytes 0 and 2, G 150 from byte 1. */
static inline __m256i luma8(__m256i p, __m256i m255)
{
    const __m256i br = _mm256_and_si256(p, _mm256_set1_epi32(0x00FF00FF));
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), m255);
    __m256i y = _mm256_add_epi32(_mm256_madd_epi16(br, _mm256_set1_epi32(77 << 16 | 29)),
                                 _mm256_madd_epi16(g, _mm256_set1_epi32(150)));
    return _mm256_srli_epi32(y, 8);
}

static inline __m256i chan(__m256i p, int shift, __m256i m255)
{
    return _mm256_and_si256(_mm256_srli_epi32(p, shift), m255);
}

int sharpen_row_avx2(const uint32_t *row, const uint32_t *row_up, const uint32_t *row_down,
                     uint32_t *out, int width, const uint32_t *row_up2, const uint32_t *out_up)
{
    const __m256i m255 = _mm256_set1_epi32(255);
    const __m256i three = _mm256_set1_epi32(3);
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    int x = 1;
    for (; x + 8 < width; x += 8) {
        __m256i c = _mm256_loadu_si256((const __m256i *)(row + x));
        __m256i u = _mm256_loadu_si256((const __m256i *)(row_up + x));
        __m256i d = _mm256_loadu_si256((const __m256i *)(row_down + x));
        __m256i l = _mm256_loadu_si256((const __m256i *)(row + x - 1));
        __m256i r = _mm256_loadu_si256((const __m256i *)(row + x + 1));
        __m256i same = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(c, u), _mm256_cmpeq_epi32(c, d)),
                                        _mm256_and_si256(_mm256_cmpeq_epi32(c, l), _mm256_cmpeq_epi32(c, r)));
        if (_mm256_movemask_epi8(same) == -1) {
            _mm256_storeu_si256((__m256i *)(out + x), c);
            continue;
        }
        if (row_up2) {
            /* Rows y - 2 .. y + 1 the same over columns x - 1 .. x + 8: the
            ** neighbourhoods of row y are those of row y - 1. */
            auto at = [x](const uint32_t *p, int dx) { return _mm256_loadu_si256((const __m256i *)(p + x + dx)); };
            __m256i ul = at(row_up, -1), ur = at(row_up, 1);
            __m256i v = _mm256_and_si256(_mm256_cmpeq_epi32(l, ul), _mm256_cmpeq_epi32(r, ur));
            v = _mm256_and_si256(v, _mm256_and_si256(_mm256_cmpeq_epi32(at(row_down, -1), l),
                                                     _mm256_cmpeq_epi32(at(row_down, 1), r)));
            v = _mm256_and_si256(v, _mm256_and_si256(_mm256_cmpeq_epi32(at(row_up2, -1), ul),
                                                     _mm256_cmpeq_epi32(at(row_up2, 1), ur)));
            if (_mm256_movemask_epi8(v) == -1) {
                _mm256_storeu_si256((__m256i *)(out + x), _mm256_loadu_si256((const __m256i *)(out_up + x)));
                continue;
            }
        }
        __m256i lc = luma8(c, m255), lu = luma8(u, m255), ld = luma8(d, m255);
        __m256i ll = luma8(l, m255), lr = luma8(r, m255);
        __m256i mn = _mm256_min_epi32(_mm256_min_epi32(_mm256_min_epi32(lc, lu), _mm256_min_epi32(ld, ll)), lr);
        __m256i mx = _mm256_max_epi32(_mm256_max_epi32(_mm256_max_epi32(lc, lu), _mm256_max_epi32(ld, ll)), lr);
        /* keep the centre: all five equal, or a luma spread below 3 */
        __m256i keep = _mm256_or_si256(same, _mm256_cmpgt_epi32(three, _mm256_sub_epi32(mx, mn)));
        if (_mm256_movemask_epi8(keep) == -1) {
            _mm256_storeu_si256((__m256i *)(out + x), c);
            continue;
        }
        __m256i idx = _mm256_add_epi32(_mm256_slli_epi32(mn, 8), mx);
        __m256 w = _mm256_i32gather_ps(&sharpen_wgt[0][0], idx, 4);
        __m256 n = _mm256_i32gather_ps(&sharpen_norm[0][0], idx, 4);
        __m256i result = _mm256_setzero_si256();
        for (int shift = 16; shift >= 0; shift -= 8) {
            __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(chan(u, shift, m255), chan(d, shift, m255)),
                                                            chan(l, shift, m255)),
                                           chan(r, shift, m255));
            __m256 v = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), w),
                                                   _mm256_cvtepi32_ps(chan(c, shift, m255))),
                                     n);
            v = _mm256_min_ps(_mm256_max_ps(v, zero), top);
            __m256i q = _mm256_cvttps_epi32(_mm256_add_ps(v, half));
            result = _mm256_or_si256(result, _mm256_slli_epi32(q, shift));
        }
        result = _mm256_blendv_epi8(result, c, keep);
        _mm256_storeu_si256((__m256i *)(out + x), result);
    }
    return x;
}
