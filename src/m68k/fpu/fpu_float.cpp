/*
** The FPU's floating-point layer on the x87 `long double` (see fpu_float.h).
** Every operation moves the bit patterns into host values, computes once,
** and moves the result back; conversions to integers are done by hand so
** that out-of-range values and NaNs have a defined result.
*/
#include "fpu_float.h"

#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "the float layer needs the x87 80-bit long double");
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

long double floatx80_to_host(floatx80 a)
{
    long double v = 0;
    /* The first ten bytes of an x87 value: mantissa, then sign and exponent. */
    std::memcpy(&v, &a.low, 8);
    std::memcpy(reinterpret_cast<char *>(&v) + 8, &a.high, 2);
    return v;
}

floatx80 floatx80_from_host(long double v)
{
    floatx80 a;
    std::memcpy(&a.low, &v, 8);
    std::memcpy(&a.high, reinterpret_cast<const char *>(&v) + 8, 2);
    return a;
}

floatx80 int32_to_floatx80(int32_t v) { return floatx80_from_host((long double)v); }

floatx80 float32_to_floatx80(float32 a)
{
    float f;
    std::memcpy(&f, &a, 4);
    return floatx80_from_host((long double)f);
}

floatx80 float64_to_floatx80(float64 a)
{
    double d;
    std::memcpy(&d, &a, 8);
    return floatx80_from_host((long double)d);
}

static int32_t saturate_int32(long double r)
{
    if (std::isnan(r) || r >= 2147483648.0L)
        return INT32_MAX;
    if (r < -2147483648.0L)
        return INT32_MIN;
    return (int32_t)r;
}

int32_t floatx80_to_int32(floatx80 a) { return saturate_int32(std::nearbyint(floatx80_to_host(a))); }

int32_t floatx80_to_int32_round_to_zero(floatx80 a) { return saturate_int32(std::trunc(floatx80_to_host(a))); }

float32 floatx80_to_float32(floatx80 a)
{
    float f = (float)floatx80_to_host(a);
    float32 r;
    std::memcpy(&r, &f, 4);
    return r;
}

float64 floatx80_to_float64(floatx80 a)
{
    double d = (double)floatx80_to_host(a);
    float64 r;
    std::memcpy(&r, &d, 8);
    return r;
}

/* A NaN made from operands that were not NaNs is the default NaN; the
** x87's own would be negative. A NaN operand passes through (quieted). */
static floatx80 result(long double r, floatx80 a, floatx80 b)
{
    if (std::isnan(r) && !floatx80_is_nan(a) && !floatx80_is_nan(b))
        return floatx80_default_nan;
    return floatx80_from_host(r);
}

floatx80 floatx80_add(floatx80 a, floatx80 b) { return result(floatx80_to_host(a) + floatx80_to_host(b), a, b); }
floatx80 floatx80_sub(floatx80 a, floatx80 b) { return result(floatx80_to_host(a) - floatx80_to_host(b), a, b); }
floatx80 floatx80_mul(floatx80 a, floatx80 b) { return result(floatx80_to_host(a) * floatx80_to_host(b), a, b); }
floatx80 floatx80_div(floatx80 a, floatx80 b) { return result(floatx80_to_host(a) / floatx80_to_host(b), a, b); }

floatx80 floatx80_rem(floatx80 a, floatx80 b)
{
    return result(std::remainder(floatx80_to_host(a), floatx80_to_host(b)), a, b);
}

floatx80 floatx80_sqrt(floatx80 a) { return result(std::sqrt(floatx80_to_host(a)), a, a); }

bool floatx80_is_nan(floatx80 a) { return (a.high & 0x7FFF) == 0x7FFF && (a.low << 1) != 0; }
bool floatx80_is_inf(floatx80 a) { return (a.high & 0x7FFF) == 0x7FFF && (a.low << 1) == 0; }
bool floatx80_is_zero(floatx80 a) { return (a.high & 0x7FFF) == 0 && a.low == 0; }
