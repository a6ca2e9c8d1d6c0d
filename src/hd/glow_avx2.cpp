/*
** The AVX2 row loop of the grade and bloom, built with -mavx2 and called
** only when the CPU has AVX2. Eight pixels a step: curve entries and bloom
** cells are gathered, then the same float operations as the scalar grade
** in the same order (the channel sum divided by 3 included) and the same
** integer screen blend, so the results are the scalar ones bit for bit.
** Four shortcuts change no result: a block equal to the one before keeps
** its grade, one equal to the block above takes that block's grade, a block
** whose bloom cells are all 0 adds no glow, and a block within one pair of
** cells reads them once.
*/
#include "glow.h"

#include <immintrin.h>

static inline __m256i grade_channel(__m256 v, __m256 mean, __m256 k)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    v = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(v, mean), k), mean);
    __m256 negative = _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_LT_OQ);
    __m256 q = _mm256_add_ps(_mm256_mul_ps(_mm256_min_ps(v, one), _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f));
    return _mm256_andnot_si256(_mm256_castps_si256(negative), _mm256_cvttps_epi32(q));
}

/* c + ((glow (255 - c) + 2048) >> 12), glow from the two cells of channel
** ch: gathered per column, or the same two cells for all eight (pair_x0,
** pair_x1 as cell x 3; -1 when the columns span more cells). */
static inline __m256i add_glow(__m256i c, const int *bloom_row, __m256i x0, __m256i x1, __m256i t, __m256i rest,
                               int ch, int pair_x0, int pair_x1)
{
    __m256i a, b;
    if (pair_x0 >= 0) {
        a = _mm256_set1_epi32(bloom_row[pair_x0 + ch]);
        b = _mm256_set1_epi32(bloom_row[pair_x1 + ch]);
    } else {
        const __m256i offset = _mm256_set1_epi32(ch);
        a = _mm256_i32gather_epi32(bloom_row, _mm256_add_epi32(x0, offset), 4);
        b = _mm256_i32gather_epi32(bloom_row, _mm256_add_epi32(x1, offset), 4);
    }
    __m256i glow = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(a, rest), _mm256_mullo_epi32(b, t)), 12);
    glow = _mm256_min_epi32(glow, _mm256_set1_epi32(4096));
    __m256i room = _mm256_sub_epi32(_mm256_set1_epi32(255), c);
    return _mm256_add_epi32(c, _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(glow, room),
                                                                  _mm256_set1_epi32(2048)),
                                                 12));
}

int post_row_avx2(const uint32_t *src_row, uint32_t *dst_row, int width, int hdr_level, float vibrance,
                  bool bloom_in_row, const int *bloom_row, const uint32_t *above, const uint32_t *above_graded,
                  uint32_t *graded)
{
    const int n = width & ~7;
    const __m256i m255 = _mm256_set1_epi32(255);
    const __m256 one = _mm256_set1_ps(1.0f), d3 = _mm256_set1_ps(3.0f);
    const __m256 vib = _mm256_set1_ps(vibrance);
    const float *curve = hdr_curvef[hdr_level];
    /* cells_before[k]: the cells left of k with any glow */
    int cells_before[1025];
    if (bloom_in_row) {
        cells_before[0] = 0;
        for (int k = 0; k < bloom_w; k++)
            cells_before[k + 1] =
                cells_before[k] + (bloom_row[3 * k] > 0 || bloom_row[3 * k + 1] > 0 || bloom_row[3 * k + 2] > 0);
    }
    __m256i last = _mm256_setzero_si256(), last_r = last, last_g = last, last_b = last;
    bool have_last = false;
    for (int x = 0; x < n; x += 8) {
        __m256i p = _mm256_loadu_si256((const __m256i *)(src_row + x));
        __m256i r, g, b;
        if (have_last && _mm256_movemask_epi8(_mm256_cmpeq_epi32(p, last)) == -1) {
            r = last_r, g = last_g, b = last_b;
        } else if (above && _mm256_movemask_epi8(_mm256_cmpeq_epi32(
                                p, _mm256_loadu_si256((const __m256i *)(above + x)))) == -1) {
            __m256i q = _mm256_loadu_si256((const __m256i *)(above_graded + x));
            r = _mm256_and_si256(_mm256_srli_epi32(q, 16), m255);
            g = _mm256_and_si256(_mm256_srli_epi32(q, 8), m255);
            b = _mm256_and_si256(q, m255);
        } else if (hdr_level) {
            __m256 fr = _mm256_i32gather_ps(curve, _mm256_and_si256(_mm256_srli_epi32(p, 16), m255), 4);
            __m256 fg = _mm256_i32gather_ps(curve, _mm256_and_si256(_mm256_srli_epi32(p, 8), m255), 4);
            __m256 fb = _mm256_i32gather_ps(curve, _mm256_and_si256(p, m255), 4);
            __m256 v = _mm256_max_ps(_mm256_max_ps(fr, fg), fb), m = _mm256_min_ps(_mm256_min_ps(fr, fg), fb);
            __m256 mean = _mm256_div_ps(_mm256_add_ps(_mm256_add_ps(fr, fg), fb), d3);
            __m256 lit = _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GT_OQ);
            __m256 s = _mm256_and_ps(lit, _mm256_div_ps(_mm256_sub_ps(v, m), v));
            __m256 k = _mm256_add_ps(one, _mm256_mul_ps(vib, _mm256_sub_ps(one, s)));
            r = grade_channel(fr, mean, k);
            g = grade_channel(fg, mean, k);
            b = grade_channel(fb, mean, k);
        } else {
            r = _mm256_and_si256(_mm256_srli_epi32(p, 16), m255);
            g = _mm256_and_si256(_mm256_srli_epi32(p, 8), m255);
            b = _mm256_and_si256(p, m255);
        }
        last = p, last_r = r, last_g = g, last_b = b;
        have_last = true;
        if (graded)
            _mm256_storeu_si256((__m256i *)(graded + x),
                                _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b));
        if (bloom_in_row && cells_before[col_x1[x + 7] + 1] != cells_before[col_x0[x]]) {
            const __m256i three = _mm256_set1_epi32(3);
            __m256i t = _mm256_loadu_si256((const __m256i *)(col_t12 + x));
            __m256i rest = _mm256_sub_epi32(_mm256_set1_epi32(4096), t);
            __m256i x0 = _mm256_mullo_epi32(_mm256_loadu_si256((const __m256i *)(col_x0 + x)), three);
            __m256i x1 = _mm256_mullo_epi32(_mm256_loadu_si256((const __m256i *)(col_x1 + x)), three);
            /* The tables rise with x: equal ends mean one pair of cells. */
            const bool pair = col_x0[x] == col_x0[x + 7] && col_x1[x] == col_x1[x + 7];
            const int px0 = pair ? 3 * col_x0[x] : -1, px1 = pair ? 3 * col_x1[x] : -1;
            r = add_glow(r, bloom_row, x0, x1, t, rest, 0, px0, px1);
            g = add_glow(g, bloom_row, x0, x1, t, rest, 1, px0, px1);
            b = add_glow(b, bloom_row, x0, x1, t, rest, 2, px0, px1);
        }
        __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b);
        _mm256_storeu_si256((__m256i *)(dst_row + x), out);
    }
    return n;
}
