/*
** Small arithmetic shared by the UI kit, the foil panels and the backdrop:
** clamping, smoothstep, the channel store of the pixel writing rule and
** the integer hashes that grain, sparkles, stars and mist come from.
*/
#ifndef SV_UI_MATH_H
#define SV_UI_MATH_H

#include <array>
#include <cstdint>

#include "sv_util.h"

/* v clamped to lo..hi; a NaN gives lo. */
static inline float ui_clamp(float v, float lo, float hi)
{
    return v > lo ? (v < hi ? v : hi) : lo;
}

static inline float ui_clamp01(float v)
{
    return ui_clamp(v, 0.0f, 1.0f);
}

/* e^2 (3 - 2e) of e clamped to 0..1. */
static inline float ui_smoothstep(float e)
{
    e = ui_clamp01(e);
    return e * e * (3.0f - 2.0f * e);
}

/* v / 255.0f for every byte v, made at compile time (the same floats the
** division gives, without dividing per pixel). */
inline constexpr std::array<float, 256> ui_byte_unit = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; i++) t[i] = static_cast<float>(i) / 255.0f;
    return t;
}();

/* A stored channel: clamp(v, 0, 1) * 255 + 0.5, truncated. */
static inline uint32_t ui_chan(float v)
{
    return static_cast<uint32_t>(ui_clamp01(v) * 255.0f + 0.5f);
}

static inline uint32_t ui_pack(float r, float g, float b)
{
    return ui_chan(r) << 16 | ui_chan(g) << 8 | ui_chan(b);
}

/* lowbias32 of n, low 24 bits, times 2^-24: 0 <= v < 1. */
static inline float hash01(uint32_t n)
{
    return static_cast<float>(sv_hash32(n) & 0xFFFFFFu) * (1.0f / 16777216.0f);
}

/* The shorter hash of the star and ember loops. */
static inline float hash_short(uint32_t n)
{
    n ^= n >> 15;
    n *= 0x846CA68Bu;
    return static_cast<float>((n & 0xFFFFFFu) ^ (n >> 16)) * (1.0f / 16777216.0f);
}

#endif
