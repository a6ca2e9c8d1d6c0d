/*
** The Z80 glue. Owns the core record, the bank register and the cycle debt;
** maps the Z80's 64 KB onto its RAM, the YM2612, the bank register, the PSG
** and a 32 KB window into the 68000's space; runs the core for its share of
** each 68000 slice; saves and loads all three as one 92-byte block.
*/
#include "z80_bus.h"

#include <cstring>

#include "bus.h"
#include "byte_order.h"
#include "console_devices.h"
#include "state_stream.h"

namespace z80 {
z80_cpu cpu;
uint32_t bank;
double cycle_debt;
}

using z80::bank;
using z80::cpu;
using z80::cycle_debt;

bool z80_idle_fast = true;

namespace {

/* T-states of the step at the core's PC when it is one that changes only
** the cycles, R and MEMPTR and leads back to itself: HALT, or JR or JP to
** its own address read from Z80 RAM, with no interrupt to take and no EI
** under way. 0 for any other step. */
unsigned idle_step_cost(const z80_cpu &c)
{
    if (c.ei_delay || c.nmi_pending || (c.int_pending && c.iff1)) return 0;
    if (c.halted) return 4;  /* the costs here are 4, 10 and 12 */
    uint32_t pc = c.pc;
    if (pc > 0x4000 - 3) return 0;
    const uint8_t *m = bus.zram;
    uint8_t op = m[pc & 0x1FFF], lo = m[(pc + 1) & 0x1FFF], hi = m[(pc + 2) & 0x1FFF];
    if (op == 0x18 && lo == 0xFE) return cyc_00[0x18];
    if (op == 0xC3 && (uint32_t)(lo | hi << 8) == pc) return cyc_00[0xC3];
    return 0;
}

void connect_core(void)
{
    cpu.read = z_read;
    cpu.write = z_write;
    cpu.in = z_in;
    cpu.out = z_out;
    cpu.user = nullptr;
}

} // namespace

void z80_reset_cpu(void)
{
    z80_init(&cpu);
    connect_core();
    bank = 0;
    cycle_debt = 0;
}

void z80_run(int m68k_cycles)
{
    /* The shares of the last two slice lengths, kept: a line has two. */
    static int lengths[2];
    static double shares[2];
    int k = m68k_cycles == lengths[1];
    if (m68k_cycles != lengths[k]) {
        lengths[0] = lengths[1], shares[0] = shares[1];
        lengths[1] = m68k_cycles, shares[1] = m68k_cycles * 7.0 / 15.0;
        k = 1;
    }
    cycle_debt += shares[k];
    if (bus.z80_reset) {
        z80_reset_cpu();
        return;
    }
    if (bus.z80_busreq) {
        cycle_debt = 0;
        return;
    }
    if (cycle_debt < 1.0) return;
    /* Whole instructions only: the last one runs past the share, and what
    ** it ran over is taken off the next run, so the debt may be negative. */
    uint32_t t = (uint32_t)cycle_debt;
    uint32_t start = cpu.cycles;
    if (unsigned cost = z80_idle_fast ? idle_step_cost(cpu) : 0) {
        /* Every step until the share is used would be this one again. */
        uint32_t steps = cost == 4 ? (t + 3) / 4 : cost == 10 ? (t + 9) / 10 : (t + 11) / 12;
        cpu.cycles += steps * cost;
        cpu.r = (uint8_t)((cpu.r & 0x80) | ((cpu.r + steps) & 0x7F));
        if (!cpu.halted) cpu.memptr = cpu.pc;
    }
    while ((uint32_t)(cpu.cycles - start) < t) z80_step(&cpu);
    cycle_debt -= (double)(uint32_t)(cpu.cycles - start);
}

void z80_set_irq(int level)
{
    if (level)
        z80_gen_int(&cpu, 0xFF);
    else
        cpu.int_pending = 0;
}

uint8_t z_read(void *, uint16_t address)
{
    uint32_t a = address;
    if (a < 0x4000) return bus.zram[a & 0x1FFF];
    if (a < 0x6000) return ym_read();
    if (a < 0x8000) return 0xFF;
    return (uint8_t)bus_read8(bank | (a & 0x7FFF));
}

void z_write(void *, uint16_t address, uint8_t value)
{
    uint32_t a = address;
    if (a < 0x4000) {
        bus.zram[a & 0x1FFF] = value;
    } else if (a < 0x6000) {
        ym_write((int)(a & 3), value);
    } else if (a < 0x6100) {
        /* One bit per write, 68000 address bit 15 first. */
        bank = ((uint32_t)(value & 1) << 23 | bank >> 1) & 0xFF8000;
    } else if (a < 0x8000) {
        if (a == 0x7F11 || a == 0x7F13) psg_write(value);
    } else {
        bus_write8(bank | (a & 0x7FFF), value);
    }
}

uint8_t z_in(z80_cpu *, uint16_t) { return 0xFF; }

void z_out(z80_cpu *, uint16_t, uint8_t) {}

/* ---- save state ---- */

namespace {

struct packer {
    uint8_t *p;
    void u8(uint8_t &v, bool save) { if (save) *p = v; else v = *p; p += 1; }
    void u16(uint16_t &v, bool save)
    {
        if (save) le_put16(p, v); else v = (uint16_t)le_get16(p);
        p += 2;
    }
    void u32(uint32_t &v, bool save)
    {
        if (save) le_put32(p, v); else v = le_get32(p);
        p += 4;
    }
    void f64(double &v, bool save)
    {
        if (save) le_put_double(p, v); else v = le_get_double(p);
        p += 8;
    }
};

/* Walks the block in either direction over a copy of the record, so a load
** only lands once the whole block has been read and checked. */
void walk(uint8_t *block, z80_cpu &c, uint32_t &b, double &debt, bool save)
{
    packer k{block};
    /* The callbacks and the user pointer are the running program's own:
    ** zeros in the stream, never read back. */
    if (save) std::memset(k.p, 0, 40);
    k.p += 40;
    k.u32(c.cycles, save);
    k.u16(c.pc, save); k.u16(c.sp, save); k.u16(c.ix, save); k.u16(c.iy, save);
    k.u16(c.memptr, save);
    uint8_t *bytes[] = {&c.a, &c.f, &c.b, &c.c, &c.d, &c.e, &c.h, &c.l,
                        &c.a_, &c.f_, &c.b_, &c.c_, &c.d_, &c.e_, &c.h_, &c.l_,
                        &c.i, &c.r, &c.iff1, &c.iff2, &c.halted, &c.int_pending,
                        &c.nmi_pending, &c.ei_delay, &c.im, &c.int_data};
    for (uint8_t *v : bytes) k.u8(*v, save);
    k.u32(b, save);
    k.f64(debt, save);
}

} // namespace

void z80_state(state_stream *stream)
{
    uint8_t block[Z80_STATE_SIZE];
    if (stream->direction == STATE_SAVE) {
        z80_cpu c = cpu;
        uint32_t b = bank;
        double debt = cycle_debt;
        walk(block, c, b, debt, true);
        state_io(stream, block, sizeof block);
        return;
    }
    state_io(stream, block, sizeof block);
    if (!stream->ok) return;
    z80_cpu c = cpu;
    uint32_t b = 0;
    double debt = 0;
    walk(block, c, b, debt, false);
    /* Between runs the debt is below one cycle and above minus one step's
    ** overshoot, the window sits on a 32 KB boundary and the interrupt mode
    ** is 0 to 2; anything else did not come from a save. */
    if (!(debt > -Z80_STEP_MAX && debt < 1.0) || (b & ~0xFF8000u) != 0 || c.im > 2) {
        state_fail(stream);
        return;
    }
    cpu = c;
    bank = b;
    cycle_debt = debt;
}
