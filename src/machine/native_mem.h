/*
** 68000 memory as native routines see it: addresses masked to 24 bits,
** work RAM (0xE00000 on) read and written directly, everything below
** through the console's memory map. Also the flag words in the core's
** encoding.
*/
#ifndef SV_NATIVE_MEM_H
#define SV_NATIVE_MEM_H

#include <cstdint>

#include "bus.h"
#include "m68k.h"

static inline uint32_t nat_read8(uint32_t a)
{
    a &= 0xFFFFFF;
    if (a >= 0xE00000) return bus.ram[a & 0xFFFF];
    return bus_read8(a) & 0xFF;
}

static inline uint32_t nat_read16(uint32_t a)
{
    a &= 0xFFFFFF;
    if (a >= 0xE00000) return (uint32_t)bus.ram[a & 0xFFFF] << 8 | bus.ram[(a + 1) & 0xFFFF];
    return bus_read16(a) & 0xFFFF;
}

static inline uint32_t nat_read32(uint32_t a)
{
    return nat_read16(a) << 16 | nat_read16(a + 2);
}

static inline void nat_write8(uint32_t a, uint32_t v)
{
    a &= 0xFFFFFF;
    if (a >= 0xE00000)
        bus.ram[a & 0xFFFF] = (uint8_t)v;
    else
        bus_write8(a, v & 0xFF);
}

static inline void nat_write16(uint32_t a, uint32_t v)
{
    a &= 0xFFFFFF;
    if (a >= 0xE00000) {
        bus.ram[a & 0xFFFF] = (uint8_t)(v >> 8);
        bus.ram[(a + 1) & 0xFFFF] = (uint8_t)v;
    } else {
        bus_write16(a, v & 0xFFFF);
    }
}

/* N and Z from a value of `bits` bits, V and C cleared, X kept. */
static inline void nat_move_flags(uint32_t v, int bits)
{
    uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    m68ki_cpu.n_word = ((v >> (bits - 1)) & 1) << 7;
    m68ki_cpu.nonzero_word = v & mask;
    m68ki_cpu.v_word = 0;
    m68ki_cpu.c_word = 0;
}

/* N, Z, V, C of the word subtraction d - s; X kept. Returns the result. */
static inline uint32_t nat_sub16_flags(uint32_t d, uint32_t s)
{
    d &= 0xFFFF;
    s &= 0xFFFF;
    uint32_t r = (d - s) & 0xFFFF;
    m68ki_cpu.n_word = ((r >> 15) & 1) << 7;
    m68ki_cpu.nonzero_word = r;
    m68ki_cpu.v_word = (((s ^ d) & (r ^ d)) >> 15 & 1) << 7;
    m68ki_cpu.c_word = s > d ? 0x100 : 0;
    return r;
}

#endif
