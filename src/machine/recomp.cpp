/*
** The native routine table and the dispatcher of the native path. The
** table is flat, one entry per ROM word address, so dispatch is a single
** lookup. It holds the version's translated code, then the game patches,
** then hooks installed at run time; `recomp_overridden` marks the hooks so the
** verifier leaves them alone and removal can put back what was below.
*/
#include "recomp.h"

#include "bus.h"
#include "console_owner.h"
#include "instr_hook.h"
#include "m68kcpu.h"
#include "machine.h"

#include <cstring>

native_routine recomp_fn[RECOMP_ENTRIES];
uint8_t recomp_overridden[RECOMP_BITMAP];
bool recomp_empty = true;

void recomp_recount(void)
{
    recomp_empty = true;
    for (uint32_t i = 0; i < RECOMP_ENTRIES && recomp_empty; i++)
        if (recomp_fn[i]) recomp_empty = false;
}

struct recomp_init_state {
    const game_version *done;
    void operator()();
};
static recomp_init_state recomp_init_impl;

void recomp_init(void)
{
    recomp_init_impl();
}

void recomp_init_state::operator()()
{
    if (!game || game == done) return;
    done = game;
    std::memset(recomp_fn, 0, sizeof recomp_fn);
    std::memset(recomp_overridden, 0, sizeof recomp_overridden);
    if (game->recomp_tables)
        for (const native_entry *const *t = game->recomp_tables; *t; t++)
            for (const native_entry *e = *t; e->routine; e++)
                if (e->address <= RECOMP_ROM_END) recomp_fn[e->address / 2] = e->routine;
    for (uint32_t a = 0; a <= RECOMP_ROM_END; a += 2)
        if (!recomp_fn[a / 2]) recomp_fn[a / 2] = patched_fn(a);
    recomp_recount();
}

bool recomp_no_tables(void)
{
    return !game || !game->recomp_tables || !game->recomp_tables[0];
}

native_routine recomp_translated(uint32_t address)
{
    if (recomp_no_tables()) return nullptr;
    for (const native_entry *const *t = game->recomp_tables; *t; t++)
        for (const native_entry *e = *t; e->routine; e++)
            if (e->address == address) return e->routine;
    return nullptr;
}

bool machine_override(uint32_t address, native_routine routine)
{
    CONSOLE_OWNED();
    if (address == 0 || (address & 1) || address > RECOMP_ROM_END) return false;
    if (!routine && !game) return false;
    recomp_init();
    uint8_t bit = (uint8_t)(1u << ((address >> 1) & 7));
    if (routine) {
        recomp_fn[address / 2] = routine;
        recomp_overridden[address >> 4] |= bit;
        recomp_empty = false;
    } else {
        native_routine below = recomp_translated(address);
        recomp_fn[address / 2] = below ? below : patched_fn(address);
        recomp_overridden[address >> 4] &= (uint8_t)~bit;
        recomp_recount();
    }
    return true;
}

/* The core's own interrupt entry, for a slice that starts outside the
** interpreter. Returns the cycles the entry cost. */
static int take_interrupt(void)
{
    int32_t before = m68ki_remaining_cycles;
    m68ki_check_interrupts();
    return before - m68ki_remaining_cycles;
}

void recomp_run_slice(int target)
{
    m68ki_remaining_cycles = target;
    machine_piece_start = target;
    int entry = take_interrupt();
    machine_seg_done = entry;
    machine_cpu_clock += (uint64_t)entry;
    m68ki_remaining_cycles = 0;
    machine_piece_start = 0;
    /* The notes only where something reads them. */
    bool notes = machine_notes_wanted();
    bool note_interpreted = notes && recomp_no_tables();

    while (machine_seg_done < target) {
        uint32_t pc = REG_PC & 0xFFFFFF;
        if (pc <= RECOMP_ROM_END && CPU.stop_state == 0 && recomp_fn[pc / 2]) {
            int budget = target - machine_seg_done;
            m68ki_remaining_cycles = budget;
            machine_piece_start = budget;
            bool negative = false;
            for (;;) {
                int32_t before = m68ki_remaining_cycles;
                int32_t r = recomp_fn[pc / 2](pc);
                int32_t used = before - m68ki_remaining_cycles;
                if (notes) machine_note_block(pc, used);
                if (pc_profile) pc_profile[pc / 2] += (uint32_t)used;
                pc = (uint32_t)r & 0xFFFFFF;
                REG_PC = pc;
                if (r < 0) {
                    negative = true;
                    break;
                }
                if (pc > RECOMP_ROM_END || !recomp_fn[pc / 2] || m68ki_remaining_cycles <= 0) break;
            }
            int used = machine_piece_start - m68ki_remaining_cycles;
            machine_recomp_charged = 0;
            stat_native_cycles += (uint64_t)(int64_t)used;
            machine_cpu_clock += (uint64_t)(int64_t)used;
            machine_seg_done += used;
            m68ki_remaining_cycles = 0;
            machine_piece_start = 0;
            if (!negative) continue;
        }
        /* Interpreted up to the next routine, with the results and the
        ** notes of one instruction at a time: the slice cuts of idle loops
        ** and STOP are off, the hook ends the stretch where a step would. */
        int budget = target - machine_seg_done;
        machine_piece_start = budget;
        recomp_stretch = {1, 0, (uint8_t)note_interpreted, (uint8_t)!recomp_empty, 0, pc, budget};
        m68k_slice_cuts = 0;
        int32_t n = m68k_execute(budget);
        m68k_slice_cuts = 1;
        recomp_stretch.on = 0;
        if (note_interpreted && !recomp_stretch.ended)
            machine_note_block(recomp_stretch.pc,
                               recomp_stretch.started ? recomp_stretch.mark - m68ki_remaining_cycles : n);
        stat_interp_cycles += (uint64_t)(int64_t)n;
        machine_cpu_clock += (uint64_t)(int64_t)n;
        machine_seg_done += n;
        m68ki_remaining_cycles = 0;
        machine_piece_start = 0;
    }
}

recomp_stretch_state recomp_stretch;
