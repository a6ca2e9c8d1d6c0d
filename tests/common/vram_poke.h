// Writes the VDP tests make straight into video RAM: a big-endian word and
// a sprite table entry.
#ifndef SV_VRAM_POKE_H
#define SV_VRAM_POKE_H

#include "vdp.h"

#include <cstdint>

inline void put16(uint32_t a, uint16_t v)
{
    vdp.vram[a & 0xFFFF] = (uint8_t)(v >> 8);
    vdp.vram[(a + 1) & 0xFFFF] = (uint8_t)v;
}

/* Entry n of the sprite table at `table`, at screen position (x, y). */
inline void put_sprite(uint32_t table, int n, int x, int y, int size, int link, uint16_t attr)
{
    uint32_t e = table + (uint32_t)n * 8;
    put16(e, (uint16_t)(y + 128));
    vdp.vram[e + 2] = (uint8_t)size;
    vdp.vram[e + 3] = (uint8_t)link;
    put16(e + 4, attr);
    put16(e + 6, (uint16_t)(x + 128));
}

#endif
