/*
** The AVX2 row loop of the dynamic light's multiply, built with -mavx2 and
** called only when the CPU has AVX2. Eight pixels a step, each channel
** times its 8.8 factor, shifted and capped at 255 as the scalar loop does;
** integer work only, so the results are the scalar ones bit for bit. A
** block equal to the one above under the same factors takes its result.
*/
#include "light.h"

#include <immintrin.h>

int light_row_avx2(const uint32_t *in, uint32_t *out, const uint32_t *kr, const uint32_t *kg, const uint32_t *kb,
                   int width, const uint32_t *above_in, const uint32_t *above_out)
{
    const __m256i m255 = _mm256_set1_epi32(255);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i p = _mm256_loadu_si256((const __m256i *)(in + x));
        if (above_in &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(p, _mm256_loadu_si256((const __m256i *)(above_in + x)))) == -1) {
            _mm256_storeu_si256((__m256i *)(out + x), _mm256_loadu_si256((const __m256i *)(above_out + x)));
            continue;
        }
        __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), m255);
        __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), m255);
        __m256i b = _mm256_and_si256(p, m255);
        r = _mm256_mullo_epi32(r, _mm256_loadu_si256((const __m256i *)(kr + x)));
        g = _mm256_mullo_epi32(g, _mm256_loadu_si256((const __m256i *)(kg + x)));
        b = _mm256_mullo_epi32(b, _mm256_loadu_si256((const __m256i *)(kb + x)));
        r = _mm256_min_epu32(_mm256_srli_epi32(r, 8), m255);
        g = _mm256_min_epu32(_mm256_srli_epi32(g, 8), m255);
        b = _mm256_min_epu32(_mm256_srli_epi32(b, 8), m255);
        const __m256i c = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b);
        _mm256_storeu_si256((__m256i *)(out + x), c);
    }
    return x;
}
