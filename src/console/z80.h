/*
** The Z80 core: an instruction-level interpreter over one state record.
**
** The core knows nothing of the console. Memory and ports go through the
** record's four callbacks, which the glue installs after `z80_init`; the
** glue also decides how long to run by watching `cycles`. The record is
** saved and loaded whole, so its 80-byte layout is fixed: the five host
** pointers first, then fixed-width fields only.
*/
#ifndef SV_Z80_H
#define SV_Z80_H

#include <cstddef>
#include <cstdint>

struct z80_cpu;

typedef uint8_t (*z80_read_fn)(void *user, uint16_t address);
typedef void (*z80_write_fn)(void *user, uint16_t address, uint8_t value);
typedef uint8_t (*z80_in_fn)(z80_cpu *core, uint16_t port);
typedef void (*z80_out_fn)(z80_cpu *core, uint16_t port, uint8_t value);

struct z80_cpu {
    z80_read_fn read;
    z80_write_fn write;
    z80_in_fn in;
    z80_out_fn out;
    void *user;              /* handed to read and write */
    uint32_t cycles;         /* T-states since init; wraps, compare differences */
    uint16_t pc, sp, ix, iy;
    uint16_t memptr;         /* internal WZ */
    uint8_t a, f, b, c, d, e, h, l;
    uint8_t a_, f_, b_, c_, d_, e_, h_, l_;
    uint8_t i, r;
    uint8_t iff1, iff2;
    uint8_t halted;
    uint8_t int_pending;
    uint8_t nmi_pending;
    uint8_t ei_delay;        /* EI sets 1; interrupts enable when it runs out */
    uint8_t im;              /* interrupt mode 0, 1, 2 */
    uint8_t int_data;        /* byte the interrupting device puts on the bus */
};

static_assert(sizeof(void *) == 8, "the saved record assumes 64-bit host pointers");
static_assert(sizeof(z80_cpu) == 80, "saved Z80 record is 80 bytes");
static_assert(offsetof(z80_cpu, user) == 32);
static_assert(offsetof(z80_cpu, cycles) == 40);
static_assert(offsetof(z80_cpu, pc) == 44);
static_assert(offsetof(z80_cpu, memptr) == 52);
static_assert(offsetof(z80_cpu, a) == 54);
static_assert(offsetof(z80_cpu, a_) == 62);
static_assert(offsetof(z80_cpu, i) == 70);
static_assert(offsetof(z80_cpu, iff1) == 72);
static_assert(offsetof(z80_cpu, int_data) == 79);

/* T-states per opcode for the untaken case. cyc_00 and cyc_ddfd hold 0 for
** the bytes that only prefix another table; cyc_ddfd holds 4 where the
** prefix merely adds its cost to the unprefixed opcode. */
extern const uint8_t cyc_00[256];
extern const uint8_t cyc_ed[256];
extern const uint8_t cyc_ddfd[256];

/* Clears the whole record, callbacks included: the caller sets them after. */
void z80_init(z80_cpu *core);
/* One instruction (or one halted cycle), then at most one interrupt. */
void z80_step(z80_cpu *core);
void z80_gen_nmi(z80_cpu *core);
/* Asserts the interrupt line with the given data byte; it stays asserted
** until accepted or until the caller clears int_pending. */
void z80_gen_int(z80_cpu *core, uint8_t data);
/* Registers, the four bytes at PC and the cycle counter on stdout. */
void z80_debug_output(z80_cpu *core);
/* An unknown ED opcode is reported on stderr the first time it runs in the
** process; this forgets which were (tests). */
void z80_forget_reports(void);

#endif
