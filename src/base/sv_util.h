/*
** Small helpers every layer shares: the lowbias32 integer hash, an int
** clamp and a steady millisecond clock for timings.
*/
#ifndef SV_UTIL_H
#define SV_UTIL_H

#include <chrono>
#include <cstdint>

/* lowbias32: x ^= x >> 16; x *= 0x7FEB352D; x ^= x >> 15; x *= 0x846CA68B;
** x ^= x >> 16, all in 32 bits. */
constexpr uint32_t sv_hash32(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

/* v brought into lo..hi; lo when hi < lo. */
constexpr int sv_clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

/* Milliseconds on a steady clock from an arbitrary start. */
inline double sv_ms_now(void)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/* Milliseconds since t0, a value of sv_ms_now. */
inline double sv_ms_since(double t0)
{
    return sv_ms_now() - t0;
}

#endif
