/*
** The FPU's floating-point layer: IEEE 754 single, double and 80-bit
** extended values as bit patterns, with the conversions and arithmetic the
** FPU instructions use. Extended arithmetic runs on the host's x87 `long
** double`, whose format is the 68881's extended format without the unused
** word, and rounds to nearest even; the x87 precision control is left at its
** default of 64 mantissa bits. Nothing here raises or records exceptions:
** an invalid operation gives `floatx80_default_nan`, an overflow an
** infinity.
*/
#ifndef SV_FPU_FLOAT_H
#define SV_FPU_FLOAT_H

#include <cstdint>

/* 80-bit extended: `high` is the sign and 15-bit exponent, `low` the 64-bit
** mantissa with its explicit integer bit. */
struct floatx80 {
    uint64_t low;
    uint16_t high;
};

/* The NaN an invalid operation gives: positive, all mantissa bits set. */
constexpr floatx80 floatx80_default_nan = {0xFFFFFFFFFFFFFFFFull, 0x7FFF};

typedef uint32_t float32; /* IEEE single, as bits */
typedef uint64_t float64; /* IEEE double, as bits */

/* Host value of an extended pattern and back; both exact. */
long double floatx80_to_host(floatx80 a);
floatx80 floatx80_from_host(long double v);

/* Exact widenings. A signalling NaN comes back quiet. */
floatx80 int32_to_floatx80(int32_t v);
floatx80 float32_to_floatx80(float32 a);
floatx80 float64_to_floatx80(float64 a);

/* Nearest integer (ties to even), or truncated toward zero. Out-of-range
** values saturate to INT32_MIN or INT32_MAX by sign; a NaN gives INT32_MAX. */
int32_t floatx80_to_int32(floatx80 a);
int32_t floatx80_to_int32_round_to_zero(floatx80 a);

/* Narrowings, rounded to nearest even. */
float32 floatx80_to_float32(floatx80 a);
float64 floatx80_to_float64(floatx80 a);

/* IEEE operations on extended values. floatx80_rem is the IEEE remainder
** (the quotient rounded to nearest even). */
floatx80 floatx80_add(floatx80 a, floatx80 b);
floatx80 floatx80_sub(floatx80 a, floatx80 b);
floatx80 floatx80_mul(floatx80 a, floatx80 b);
floatx80 floatx80_div(floatx80 a, floatx80 b);
floatx80 floatx80_rem(floatx80 a, floatx80 b);
floatx80 floatx80_sqrt(floatx80 a);

/* Classification on the bits alone. */
bool floatx80_is_nan(floatx80 a);
bool floatx80_is_inf(floatx80 a);
bool floatx80_is_zero(floatx80 a);
static inline bool floatx80_sign(floatx80 a) { return (a.high & 0x8000) != 0; }

#endif
