/*
** The save-state stream and format: the "SVST" header, the 68000 block
** packed field by field, the console memories and lines, then each
** component's own block. Owns the backup buffer that makes loading all or
** nothing: the running machine is saved first and put back when a load
** fails anywhere.
*/
#include "savestate.h"

#include <cstdlib>
#include <cstring>

#include "bus.h"
#include "byte_order.h"
#include "io.h"
#include "m68k.h"
#include "machine.h"
#include "sound.h"
#include "vdp.h"
#include "z80_bus.h"

static_assert(STATE_OFF_RAM == STATE_OFF_CPU + STATE_CPU_BLOCK_SIZE);
static_assert(STATE_CPU_BLOCK_SIZE == M68K_STATE_BLOCK_SIZE);
static_assert(STATE_OFF_ZRAM == STATE_OFF_RAM + sizeof bus.ram);
static_assert(STATE_OFF_SRAM == STATE_OFF_ZRAM + sizeof bus.zram);
static_assert(STATE_OFF_SRAM_MAPPED == STATE_OFF_SRAM + sizeof bus.sram);
static_assert(STATE_OFF_IO == STATE_OFF_VDP + 65800);
static_assert(STATE_OFF_Z80 == STATE_OFF_IO + sizeof io);
static_assert(STATE_OFF_FM_LENGTH == STATE_OFF_Z80 + 80 + 4 + 8);
static_assert(STATE_FIXED_SIZE + STATE_FM_MAX <= STATE_BUFFER_SIZE);

void (*state_loaded_hook)(void);

static const uint8_t state_magic[4] = {'S', 'V', 'S', 'T'};

/* ---- the 68000 block ---- */

/* The block is u32 fields at offsets 0-191 and 320-483, the FP slots at
** 192-319 and the u16 mmu_sr at 484; the record's offsets are pinned in
** m68k.h, so a field is found by its block offset. */
static uint32_t field32(const m68k_cpu_state &c, size_t off)
{
    uint32_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t *>(&c) + off, 4);
    return v;
}

static void set_field32(m68k_cpu_state &c, size_t off, uint32_t v)
{
    std::memcpy(reinterpret_cast<uint8_t *>(&c) + off, &v, 4);
}

static bool u32_field_at(size_t off)
{
    return off < offsetof(m68k_cpu_state, fp_regs) ||
           (off >= offsetof(m68k_cpu_state, fpiar) && off < offsetof(m68k_cpu_state, mmu_sr));
}

void state_cpu_pack(uint8_t out[STATE_CPU_BLOCK_SIZE])
{
    const m68k_cpu_state &c = m68ki_cpu;
    std::memset(out, 0, STATE_CPU_BLOCK_SIZE);
    for (size_t off = 0; off < offsetof(m68k_cpu_state, mmu_sr); off += 4)
        if (u32_field_at(off)) le_put32(out + off, field32(c, off));
    for (int i = 0; i < 8; i++) {
        uint8_t *slot = out + offsetof(m68k_cpu_state, fp_regs) + 16 * i;
        le_put32(slot, (uint32_t)c.fp_regs[i].mantissa);
        le_put32(slot + 4, (uint32_t)(c.fp_regs[i].mantissa >> 32));
        slot[8] = (uint8_t)c.fp_regs[i].sign_exp;
        slot[9] = (uint8_t)(c.fp_regs[i].sign_exp >> 8);
    }
    out[484] = (uint8_t)c.mmu_sr;
    out[485] = (uint8_t)(c.mmu_sr >> 8);
}

/* Every field of the block against what the running core can hold. The
** model's constants (its masks, its cycle and shift extras, the reset's
** cycles) must be the running core's own: the core adds them to cycle
** counts and shifts by them, and the cycle tables they go with are host
** pointers that no state carries. Fields the core keeps as fixed bit
** patterns or small numbers must be one of them. Registers and addresses
** take any value; so do the FPU and PMMU registers, which only the later
** models read. */
static bool cpu_block_fits(const m68k_cpu_state &c)
{
    const m68k_cpu_state &now = m68ki_cpu;
    const bool model = c.cpu_model == now.cpu_model && c.address_mask == now.address_mask &&
                       c.sr_mask == now.sr_mask && c.has_pmmu == now.has_pmmu &&
                       c.bcc_b_not_taken_extra == now.bcc_b_not_taken_extra &&
                       c.bcc_w_not_taken_extra == now.bcc_w_not_taken_extra &&
                       c.dbcc_loop_extra == now.dbcc_loop_extra &&
                       c.dbcc_expired_extra == now.dbcc_expired_extra &&
                       c.scc_true_extra == now.scc_true_extra && c.movem_w_shift == now.movem_w_shift &&
                       c.movem_l_shift == now.movem_l_shift && c.shift_count_shift == now.shift_count_shift &&
                       c.reset_instr_extra == now.reset_instr_extra;
    /* A reset's cycles wait to be charged until the next slice. */
    const uint32_t reset = now.exception_cycle_row ? now.exception_cycle_row[0] : 0;
    return model && (c.reset_cycles == 0 || c.reset_cycles == reset) &&
           c.ir <= 0xFFFF &&  /* indexes the cycle table */
           c.sfc <= 7 && c.dfc <= 7 &&
           (c.t1_word == 0 || c.t1_word == 0x8000) &&
           (c.t0_word == 0 || c.t0_word == 0x4000) &&
           (c.s_word == 0 || c.s_word == 4) &&
           (c.m_word == 0 || c.m_word == 2) &&
           (c.int_mask & ~0x700u) == 0 &&
           (c.irq_level & ~0x700u) == 0 &&
           c.stop_state <= 3 &&
           c.instr_mode == 0 &&
           c.run_mode <= 2 &&
           (c.pmmu_enabled == 0 || (c.pmmu_enabled == 1 && c.has_pmmu)) &&
           (c.fpu_just_reset == 0 || c.fpu_just_reset == 1) &&
           c.virq_lines <= 0xFF &&
           c.nmi_pending <= 1;
}

bool state_cpu_unpack(const uint8_t in[STATE_CPU_BLOCK_SIZE])
{
    m68k_cpu_state c = m68ki_cpu;
    for (size_t off = 0; off < offsetof(m68k_cpu_state, mmu_sr); off += 4)
        if (u32_field_at(off)) set_field32(c, off, le_get32(in + off));
    for (int i = 0; i < 8; i++) {
        const uint8_t *slot = in + offsetof(m68k_cpu_state, fp_regs) + 16 * i;
        c.fp_regs[i].mantissa = (uint64_t)le_get32(slot) | (uint64_t)le_get32(slot + 4) << 32;
        c.fp_regs[i].sign_exp = (uint16_t)(slot[8] | slot[9] << 8);
        std::memset(c.fp_regs[i].pad, 0, sizeof c.fp_regs[i].pad);
    }
    c.mmu_sr = (uint16_t)(in[484] | in[485] << 8);
    c.mmu_sr_pad = 0;
    if (!cpu_block_fits(c)) return false;
    m68ki_cpu = c;
    return true;
}

/* ---- the walk ---- */

static void io_u32(state_stream *s, uint32_t *v)
{
    uint8_t b[4];
    le_put32(b, *v);
    state_io(s, b, 4);
    *v = le_get32(b);
}

/* A line byte the console holds as 0 or 1. */
static void io_flag(state_stream *s, uint8_t *flag)
{
    uint8_t b = *flag;
    state_io(s, &b, 1);
    if (s->ok && s->direction == STATE_LOAD) *flag = b & 1;
}

uint8_t state_io_all(state_stream *stream)
{
    uint8_t magic[4];
    uint32_t version = STATE_VERSION, tag = STATE_LAYOUT_TAG;
    std::memcpy(magic, state_magic, 4);
    state_io(stream, magic, 4);
    io_u32(stream, &version);
    io_u32(stream, &tag);
    if (!stream->ok) return 0;
    if (stream->direction == STATE_LOAD &&
        (std::memcmp(magic, state_magic, 4) != 0 || version != STATE_VERSION ||
         tag != STATE_LAYOUT_TAG)) {
        stream->ok = 0;
        return 0;
    }

    uint8_t cpu[STATE_CPU_BLOCK_SIZE];
    if (stream->direction == STATE_SAVE) state_cpu_pack(cpu);
    state_io(stream, cpu, sizeof cpu);
    if (stream->ok && stream->direction == STATE_LOAD && !state_cpu_unpack(cpu))
        stream->ok = 0;

    state_io(stream, bus.ram, sizeof bus.ram);
    state_io(stream, bus.zram, sizeof bus.zram);
    state_io(stream, bus.sram, sizeof bus.sram);
    io_flag(stream, &bus.sram_mapped);
    io_flag(stream, &bus.z80_busreq);
    io_flag(stream, &bus.z80_reset);
    vdp_state_io(stream);
    state_io(stream, io, sizeof io);

    z80_state(stream);
    sound_state(stream);
    machine_state(stream);
    return stream->ok;
}

size_t state_save(uint8_t *buffer, size_t capacity)
{
    state_stream s = {buffer, 0, capacity, STATE_SAVE, 1};
    return state_io_all(&s) ? s.position : 0;
}

static uint8_t *state_backup;

bool state_load(const uint8_t *data, size_t size)
{
    if (!state_backup) {
        state_backup = static_cast<uint8_t *>(std::malloc(STATE_BUFFER_SIZE));
        if (!state_backup) return false;
    }
    size_t backup_len = state_save(state_backup, STATE_BUFFER_SIZE);
    static uint8_t sram_before[BUS_SRAM_SIZE];
    std::memcpy(sram_before, bus.sram, sizeof sram_before);

    state_stream s = {const_cast<uint8_t *>(data), 0, size, STATE_LOAD, 1};
    if (state_io_all(&s) && s.position == size) {
        if (std::memcmp(sram_before, bus.sram, sizeof sram_before) != 0) bus.sram_dirty = 1;
        if (state_loaded_hook) state_loaded_hook();
        return true;
    }
    state_stream back = {state_backup, 0, backup_len, STATE_LOAD, 1};
    state_io_all(&back);
    return false;
}
