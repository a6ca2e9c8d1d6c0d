/*
** Native routines: the table that says which ROM word address has a
** routine, the hooks installed over it at run time, and the dispatcher that
** runs a 68000 slice through routines where there are some and the
** interpreter everywhere else.
*/
#ifndef SV_RECOMP_H
#define SV_RECOMP_H

#include <cstdint>

#include "m68k.h"
#include "machine.h"
#include "rom.h"

enum { RECOMP_ROM_END = 0x2FFFFF, RECOMP_ENTRIES = 0x180000, RECOMP_BITMAP = 0x30000 };

/* One routine (or null) per ROM word address, indexed by address / 2. */
extern native_routine recomp_fn[RECOMP_ENTRIES];
/* Bit (a >> 1) & 7 of byte a >> 4: the entry holds a run-time hook. */
extern uint8_t recomp_overridden[RECOMP_BITMAP];

/* True while no entry of the table holds a routine; recomp_init and
** machine_override keep it, a direct write to the table calls
** recomp_recount. */
extern bool recomp_empty;
void recomp_recount(void);

/* Builds the table for the current version unless it is already built
** for it; hooks survive a rebuild for the same version. */
void recomp_init(void);
/* Installs routine at an even ROM address, or with a null routine puts
** back what the table holds there without hooks. False for an odd address,
** one past the ROM, address 0 (the reset vector, never code: an address
** slot holding 0 is one the version does not know), or a removal without
** a current version. */
bool machine_override(uint32_t address, native_routine routine);
/* The routine the version's translated code has at address, or null. */
native_routine recomp_translated(uint32_t address);
/* True when the version carries no translated code. */
bool recomp_no_tables(void);
/* Runs one slice of target scaled cycles on the native path; leaves the
** cycles executed in machine_seg_done. */
void recomp_run_slice(int target);

/* The interpreted stretch the native path runs between routines: one
** m68k_execute that the instruction hook ends before the next address
** with a routine, noting each instruction as a block as it goes. */
struct recomp_stretch_state {
    uint8_t on;       /* a stretch is running */
    uint8_t started;  /* its first instruction is under way */
    uint8_t note;     /* interpreted instructions are noted (no translated code) */
    uint8_t table;    /* some address has a routine that ends the stretch */
    uint8_t ended;    /* the hook ended it */
    uint32_t pc;      /* the instruction under way, as it will be noted */
    int32_t mark;     /* remaining cycles when that instruction began */
};
extern recomp_stretch_state recomp_stretch;

/* Game patch routine at address, or null. */
native_routine patched_fn(uint32_t address);

/* The instruction hook's part in a stretch, before the instruction at pc:
** notes the one before it and says whether the stretch ends here, which it
** does where a routine takes over, where an interrupt is due or where the
** CPU has stopped; never before the stretch's first instruction. Inline:
** it runs before every instruction of the native path. */
inline bool recomp_stretch_step(uint32_t pc)
{
    recomp_stretch_state &s = recomp_stretch;
    if (!s.started) {
        /* The first instruction, after any interrupt entry that the
        ** execute made: both are one step, noted at the stretch's start. */
        s.started = 1;
        s.mark = m68ki_initial_cycles;
        return false;
    }
    if (s.note) machine_note_block(s.pc, s.mark - m68ki_remaining_cycles);
    const m68k_cpu_state &c = m68ki_cpu;
    if ((s.table && pc <= RECOMP_ROM_END && recomp_fn[pc / 2]) || c.stop_state || c.nmi_pending || c.irq_level > c.int_mask) {
        s.ended = 1;
        return true;
    }
    s.pc = pc;
    s.mark = m68ki_remaining_cycles;
    return false;
}

/* One bit per ROM word; addresses past the ROM have none. */
static inline bool recomp_bit(const uint8_t *bitmap, uint32_t a)
{
    return (a >> 4) < RECOMP_BITMAP && ((bitmap[a >> 4] >> ((a >> 1) & 7)) & 1);
}

#endif
