/*
** The machine driver: one video frame is 262 lines (313 on the 50 Hz
** machine), each line two 68000 slices of 404 and 84 cycles scaled by the
** overclock, with the Z80 and the sound chips catching up by the unscaled
** count after each slice. Owns the slice accounting both execution paths
** share, the interrupt acknowledge hook, the statistics of executed
** blocks, the console reset and the driver's save-state block.
*/
#include "machine.h"

#include "bus.h"
#include "console_owner.h"
#include "game_ram.h"
#include "instr_hook.h"
#include "m68k.h"
#include "recomp.h"
#include "rom.h"
#include "sound.h"
#include "state_stream.h"
#include "vdp.h"
#include "widescreen.h"
#include "z80_bus.h"

#include <cstring>

machine_options machine_opts = {1, 0, 100};

int machine_line_cycle_base;
int machine_seg_done;
int machine_piece_start;
int machine_recomp_charged;
int machine_overrun;
uint64_t machine_cpu_clock;
uint8_t machine_irq_taken;

uint64_t stat_total_cycles;
uint64_t stat_wait_cycles;
uint32_t stat_ticks;
uint32_t stat_late_ticks;
uint64_t stat_native_cycles;
uint64_t stat_interp_cycles;

static bool pal_machine(void)
{
    return game && game->region == 1;
}

void machine_set_overclock(int percent)
{
    machine_opts.overclock = percent < 100 ? 100 : percent > 400 ? 400 : percent;
}

/* One slice of n unscaled cycles. */
static void run(int n)
{
    int oc = machine_opts.overclock;
    /* A zero or wild value would stall or race the CPU. */
    if (oc < 100 || oc > 400) machine_set_overclock(oc), oc = machine_opts.overclock;
    int target = oc == 100 ? n : n * oc / 100;
    machine_seg_done = 0;
    if (target - machine_overrun <= 0) {
        machine_overrun -= target;
    } else {
        target -= machine_overrun;
        m68k_set_irq((unsigned)vdp_irq_level());
        if (machine_opts.native == 1 && machine_opts.verify == 0) {
            recomp_run_slice(target);
        } else {
            machine_piece_start = target;
            int32_t executed = m68k_execute(target);
            machine_cpu_clock += (uint64_t)(int64_t)executed;
            machine_seg_done = executed;
            m68ki_remaining_cycles = 0;
            machine_piece_start = 0;
        }
        spin_learn(m68ki_cpu.pc);
        machine_overrun = machine_seg_done - target;
        stat_total_cycles += (uint64_t)(int64_t)machine_seg_done;
    }
    machine_seg_done = 0;
    machine_line_cycle_base += n;
    z80_run(n);
    sound_advance(n);
}

void machine_run_frame(uint32_t *pixels, int pitch)
{
    CONSOLE_OWNED();
    sound_begin_frame();
    if (vdp_opts.widescreen != 0) widescreen_frame();
    int h = vdp_screen_height();
    int lines = pal_machine() ? 313 : 262;
    for (int n = 0; n < lines; n++) {
        vdp.line = n;
        machine_line_cycle_base = 0;
        if (pixels && n < h) vdp_render_line(n, pixels + (size_t)n * (size_t)pitch);
        if (n == h) {
            vdp.vint_pending = 1;
            z80_set_irq(1);
        }
        if (n == h + 1) z80_set_irq(0);
        run(MACHINE_SLICE_1);
        if (n > h) {
            vdp.hint_counter = vdp.reg[VDP_REG_HINT];
        } else {
            int before = vdp.hint_counter;
            vdp.hint_counter = before - 1;
            if (before <= 0) {
                vdp.hint_counter = vdp.reg[VDP_REG_HINT];
                vdp.hint_pending = 1;
            }
        }
        run(MACHINE_SLICE_2);
    }
    sound_end_frame();
}

int machine_cycles_in_line(void)
{
    int oc = machine_opts.overclock > 0 ? machine_opts.overclock : 100;
    return (machine_piece_start + machine_seg_done - m68ki_remaining_cycles - machine_recomp_charged) * 100 / oc +
           machine_line_cycle_base;
}

void machine_int_ack(int level)
{
    machine_irq_taken = 1;
    if (level == 4) vdp.hint_pending = 0;
    if (level == 6) vdp.vint_pending = 0;
    m68k_set_irq((unsigned)vdp_irq_level());
}

int32_t gen_int_ack(int32_t level)
{
    machine_int_ack(level);
    return -1;
}

double machine_frame_s(void)
{
    return pal_machine() ? 0.020120133696678803 : 0.016688154612681867;
}

void machine_reset(void)
{
    CONSOLE_OWNED();
    vdp_hooks.cycles_in_line = machine_cycles_in_line;
    vdp_reset();
    std::memset(bus.ram, 0, sizeof bus.ram);
    bus.sram_mapped = 0;
    bus.z80_busreq = 0;
    bus.z80_reset = 1;
    z80_reset_cpu();
    sound_pal = pal_machine();
    sound_reset();
    recomp_init();
    m68k_init();
    m68k_set_cpu_type(1);
    m68k_pulse_reset();
    m68k_execute(1);
    machine_overrun = 0;
}

void machine_state(state_stream *stream)
{
    state_io(stream, &machine_cpu_clock, 8);
    int32_t carried = machine_overrun;
    state_io(stream, &carried, 4);
    if (stream->direction == STATE_SAVE || !stream->ok) return;
    /* The carry is what the last slice ran past its target, far below a
    ** frame either way; a wild one would overflow the slice arithmetic. */
    if (carried < -MACHINE_OVERRUN_MAX || carried > MACHINE_OVERRUN_MAX) {
        state_fail(stream);
        return;
    }
    machine_overrun = carried;
}

void (*machine_block_hook)(uint32_t address);
void (*machine_block_quiet_hook)(uint32_t address);
bool (*machine_block_quiet)(uint32_t address);
bool (*machine_block_hook_wants)(const game_version *g);

/* Bit (a >> 1) & 63 for each address the statistics watch: most blocks
** hit none and skip the comparisons. Set by machine_notes_wanted. */
static uint64_t stat_filter;

bool machine_notes_wanted(void)
{
    stat_filter = 0;
    if (game) {
        const uint32_t *a = game->addresses;
        if (a[ADDR_FRAME_DONE]) stat_filter |= 1ull << ((a[ADDR_FRAME_DONE] >> 1) & 63);
        for (int i = ADDR_IDLE_FIRST; i < ADDR_IDLE_FIRST + 8; i++)
            if (a[i]) stat_filter |= 1ull << ((a[i] >> 1) & 63);
    }
    if (stat_filter) return true;
    return machine_block_hook && (!machine_block_hook_wants || machine_block_hook_wants(game));
}

static uint32_t note_last;

bool machine_note_passes(uint32_t a, int a_cycles, uint32_t b, int b_cycles, uint32_t passes)
{
    if (machine_block_hook &&
        (machine_block_hook != machine_block_quiet_hook || !machine_block_quiet(a) || !machine_block_quiet(b)))
        return false;
    uint64_t wait = 0;
    if (game) {
        const uint32_t *g = game->addresses;
        for (int n = 0; n < 2; n++) {
            uint32_t address = n ? b : a;
            if (address == 0 || !((stat_filter >> ((address >> 1) & 63)) & 1)) continue;
            if (address == g[ADDR_FRAME_DONE]) return false;
            for (int i = ADDR_IDLE_FIRST; i < ADDR_IDLE_FIRST + 8; i++)
                if (address == g[i]) {
                    wait += (uint64_t)(int64_t)(n ? b_cycles : a_cycles);
                    break;
                }
        }
    }
    stat_wait_cycles += wait * passes;
    note_last = b;
    return true;
}

void machine_note_block(uint32_t address, int cycles)
{
    uint32_t &last = note_last;
    if (machine_block_hook) machine_block_hook(address);
    /* Address 0 is the reset vector, never code: slots holding 0 are
    ** unknown and must match nothing. */
    if (game && address != 0 && ((stat_filter >> ((address >> 1) & 63)) & 1)) {
        const uint32_t *a = game->addresses;
        for (int i = ADDR_IDLE_FIRST; i < ADDR_IDLE_FIRST + 8; i++)
            if (address == a[i]) {
                stat_wait_cycles += (uint64_t)(int64_t)cycles;
                break;
            }
        if (address == a[ADDR_FRAME_DONE] && last < address && last >= a[ADDR_FRAME_CODE_START]) {
            stat_ticks++;
            if (bus.ram[game_ram_at(GAME_FRAME_READY)] == 0 && bus.ram[game_ram_at(GAME_FRAME_READY + 1)] == 0)
                stat_late_ticks++;
        }
    }
    last = address;
}
