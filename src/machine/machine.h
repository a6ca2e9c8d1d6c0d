/*
** The machine driver: runs the console one video frame at a time, line by
** line, in two 68000 slices a line with the Z80 and the sound chips catching
** up after each. Owns the slice accounting, the frame period, the console
** reset, the interrupt acknowledge hook of the CPU core and the driver's
** save-state block.
*/
#ifndef SV_MACHINE_H
#define SV_MACHINE_H

#include <cstdint>

#include "vdp.h"

struct state_stream;
struct game_version;

struct machine_options {
    uint8_t native;    /* native routines take over their ROM addresses */
    uint8_t verify;    /* slices interpreted, native routines checked beside */
    int32_t overclock; /* 68000 speed in percent, 100..400 */
};

extern machine_options machine_opts;

/* Cycles of the two slices of a line: the first ends where the VDP's
** H-blank begins. */
enum {
    MACHINE_LINE_CYCLES = VDP_LINE_CYCLES,
    MACHINE_SLICE_1 = VDP_HBLANK_CYCLE,
    MACHINE_SLICE_2 = MACHINE_LINE_CYCLES - MACHINE_SLICE_1,
};
/* Largest overrun a state may carry: a PAL frame at the top overclock. */
enum { MACHINE_OVERRUN_MAX = 313 * MACHINE_LINE_CYCLES * 4 };

/* Slice accounting, shared with the native dispatcher. */
extern int machine_line_cycle_base;
extern int machine_seg_done;
extern int machine_piece_start;
extern int machine_recomp_charged;
extern int machine_overrun;
extern uint64_t machine_cpu_clock;
extern uint8_t machine_irq_taken;

/* Statistics since program start. */
extern uint64_t stat_total_cycles;
extern uint64_t stat_wait_cycles;
extern uint32_t stat_ticks;
extern uint32_t stat_late_ticks;
extern uint64_t stat_native_cycles;
extern uint64_t stat_interp_cycles;

/* Emulates one frame; draws the visible lines into pixels (row stride pitch
** pixels) unless pixels is null. */
void machine_run_frame(uint32_t *pixels, int pitch);
/* Unscaled 68000 cycles elapsed in the current line. */
int machine_cycles_in_line(void);
/* Frame period in seconds of the current version's machine. */
double machine_frame_s(void);
/* Resets the console; battery RAM, the clock and statistics stay. */
void machine_reset(void);
/* The driver's save-state block: machine_cpu_clock, machine_overrun. */
void machine_state(state_stream *stream);
/* Sets the overclock, clamped to 100..400. */
void machine_set_overclock(int percent);

/* Statistics and motion hook for one executed block (an interpreted
** instruction or a native routine) at address that used cycles. */
void machine_note_block(uint32_t address, int cycles);
/* The notes of `passes` times the pair (a, a_cycles), (b, b_cycles) in one
** go, as that many calls in turn would leave them; false, with nothing
** noted, where that needs the calls (a block hook that is not quiet at a
** or b, the frame-done address). */
bool machine_note_passes(uint32_t a, int a_cycles, uint32_t b, int b_cycles, uint32_t passes);
/* Sees every block address machine_note_block is given, when set: the HD
** renderer's sprite-owner watch (motion_block) registers here at start. */
extern void (*machine_block_hook)(uint32_t address);
/* While machine_block_hook is machine_block_quiet_hook: machine_block_quiet
** says whether a call of it at address would change nothing now. */
extern void (*machine_block_quiet_hook)(uint32_t address);
extern bool (*machine_block_quiet)(uint32_t address);
/* Whether machine_block_hook has anything to watch in a version; null
** when it always has. */
extern bool (*machine_block_hook_wants)(const game_version *g);
/* True when machine_note_block has work for the current version: the hook
** watches something in it, or one of its idle or frame-done slots is set.
** Without either, the run loops leave the notes out. Readies the notes'
** address filter, so the run loops call it before their notes. */
bool machine_notes_wanted(void);
/* Acknowledges an interrupt with the effects of gen_int_ack, without the
** core's exception entry. */
void machine_int_ack(int level);

#endif
