/*
** The Z80's place in the console: its memory map and ports, the reset and
** bus-request lines the 68000 drives, its interrupt line, its share of time
** after each 68000 slice and its block of the save state. The core record,
** the banked window's base and the carried cycle debt live here.
*/
#ifndef SV_Z80_BUS_H
#define SV_Z80_BUS_H

#include <cstdint>

#include "z80.h"

struct state_stream;

namespace z80 {
extern z80_cpu cpu;
extern uint32_t bank;      /* 68000 base of the window at 0x8000: bits 15-23 */
extern double cycle_debt;  /* Z80 cycles owed to the next run, below 1; negative
                              after a run whose last instruction ran over */
}

/* More T-states than one z80_step can take (an instruction and an
** interrupt): the most a run overshoots its share. */
constexpr int Z80_STEP_MAX = 64;

/* Size of the Z80 block in a save state: core record, bank, cycle debt. */
constexpr int Z80_STATE_SIZE = 92;

/* Runs whose first step is an idle loop (HALT, a jump to itself) count its
** steps in one go; tests turn it off to compare with stepping. */
extern bool z80_idle_fast;

/* Initial core with the console's callbacks, window at 0, no debt. */
void z80_reset_cpu(void);
/* Runs the Z80 for its share (7/15) of n 68000 cycles, in whole
** instructions; what the last one runs over is taken off the next run. */
void z80_run(int m68k_cycles);
/* Non-zero asserts the interrupt line (data byte 0xFF); zero drops it. */
void z80_set_irq(int level);
/* The Z80's block of a save state (core, bank, cycle debt). */
void z80_state(state_stream *stream);

uint8_t z_read(void *user, uint16_t address);
void z_write(void *user, uint16_t address, uint8_t value);
uint8_t z_in(z80_cpu *core, uint16_t port);
void z_out(z80_cpu *core, uint16_t port, uint8_t value);

#endif
