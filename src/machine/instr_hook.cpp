/*
** The instruction hook the CPU core calls before every interpreted
** instruction: coverage of ROM addresses, the per-address profile, and in
** verification mode the side-by-side check of native routines. A check
** runs the routine on the machine, keeps its result, puts the machine
** back and lets the interpreter run the game's own code up to the address
** the routine returned, then compares the two results. Wait loops on work
** RAM are counted in one go. Also owns the coverage file, the profile
** printout and the sound driver's command hook.
*/
#include "instr_hook.h"

#include "file_io.h"

#include "bus.h"
#include "io.h"
#include "m68k.h"
#include "machine.h"
#include "user_file.h"
#include "vdp.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

uint8_t instr_coverage[RECOMP_BITMAP];
uint32_t *pc_profile;

uint8_t verify_pending;
uint32_t verify_start;
uint32_t verify_exit;
int verify_steps;
uint32_t verify_checked;
uint32_t verify_failed;

uint8_t sound_log;
int sound_log_frame;

enum { VERIFY_MAX_STEPS = 256 };

/* Everything a native routine may change, plus where the CPU stood. */
struct machine_snapshot {
    m68k_cpu_state cpu;
    int32_t remaining;
    uint8_t ram[BUS_RAM_SIZE];
    uint8_t zram[BUS_ZRAM_SIZE];
    uint8_t z80_busreq;
    uint8_t z80_reset;
    uint8_t sram[BUS_SRAM_SIZE];
    uint8_t sram_mapped;
    uint8_t sram_dirty;
    int64_t clock_mark;
    vdp_state vdp;
    uint8_t io[6];
};

static machine_snapshot *snap_before;
static machine_snapshot *snap_native;
static uint8_t verify_reported[RECOMP_ENTRIES];

static void snapshot_take(machine_snapshot *s)
{
    s->cpu = m68ki_cpu;
    s->remaining = m68ki_remaining_cycles;
    std::memcpy(s->ram, bus.ram, sizeof s->ram);
    std::memcpy(s->zram, bus.zram, sizeof s->zram);
    s->z80_busreq = bus.z80_busreq;
    s->z80_reset = bus.z80_reset;
    std::memcpy(s->sram, bus.sram, sizeof s->sram);
    s->sram_mapped = bus.sram_mapped;
    s->sram_dirty = bus.sram_dirty;
    s->clock_mark = (int64_t)machine_cpu_clock + machine_piece_start - m68ki_remaining_cycles;
    std::memcpy(&s->vdp, &vdp, sizeof vdp);
    std::memcpy(s->io, io, sizeof s->io);
}

static void snapshot_restore(const machine_snapshot *s)
{
    m68ki_cpu = s->cpu;
    m68ki_remaining_cycles = s->remaining;
    std::memcpy(bus.ram, s->ram, sizeof s->ram);
    std::memcpy(bus.zram, s->zram, sizeof s->zram);
    bus.z80_busreq = s->z80_busreq;
    bus.z80_reset = s->z80_reset;
    std::memcpy(bus.sram, s->sram, sizeof s->sram);
    bus.sram_mapped = s->sram_mapped;
    bus.sram_dirty = s->sram_dirty;
    std::memcpy(&vdp, &s->vdp, sizeof vdp);
    std::memcpy(io, s->io, sizeof io);
}

void verify_report(const char *name, uint32_t native, uint32_t interpreter)
{
    verify_failed++;
    uint32_t slot = (verify_start / 2) % RECOMP_ENTRIES;
    if (verify_reported[slot]) return;
    verify_reported[slot] = 1;
    std::fprintf(stderr, "MISMATCH block $%06X: %s native=%08X interpreter=%08X\n",
                 (unsigned)verify_start, name, (unsigned)native, (unsigned)interpreter);
}

void verify_forget_reports(void)
{
    std::memset(verify_reported, 0, sizeof verify_reported);
}

/* The interpreter's result (the machine now) against the routine's. */
static void verify_compare(void)
{
    const machine_snapshot *nat = snap_native;
    uint32_t native_cycles = (uint32_t)(snap_before->remaining - nat->remaining);
    uint32_t interp_cycles =
        (uint32_t)((int64_t)machine_cpu_clock + machine_piece_start - m68ki_remaining_cycles -
                   snap_before->clock_mark);
    if (native_cycles != interp_cycles) {
        verify_report("cycles", native_cycles, interp_cycles);
        return;
    }
    const m68k_cpu_state &n = nat->cpu, &i = m68ki_cpu;
    for (int r = 0; r < 8; r++)
        if (n.da_regs[r] != i.da_regs[r]) {
            verify_report("d reg", n.da_regs[r], i.da_regs[r]);
            return;
        }
    for (int r = 8; r < 16; r++)
        if (n.da_regs[r] != i.da_regs[r]) {
            verify_report("a reg", n.da_regs[r], i.da_regs[r]);
            return;
        }
    if ((n.x_word ^ i.x_word) & 0x100) return verify_report("x_flag", n.x_word, i.x_word);
    if ((n.n_word ^ i.n_word) & 0x80) return verify_report("n_flag", n.n_word, i.n_word);
    if ((n.v_word ^ i.v_word) & 0x80) return verify_report("v_flag", n.v_word, i.v_word);
    if ((n.c_word ^ i.c_word) & 0x100) return verify_report("c_flag", n.c_word, i.c_word);
    if ((n.nonzero_word == 0) != (i.nonzero_word == 0))
        return verify_report("z flag", n.nonzero_word, i.nonzero_word);
    for (uint32_t k = 0; k < BUS_RAM_SIZE; k++)
        if (nat->ram[k] != bus.ram[k])
            return verify_report("ram byte", 0xFF0000 | k, ((uint32_t)nat->ram[k] << 8) | bus.ram[k]);
    /* The VDP's memories, its registers and the 8 port bytes after them
    ** (address, code, the pending flags) as the record lays them out; the
    ** status, counters and interrupt flags are not compared. A difference
    ** names its part, the offset in it and the two bytes. */
    static const struct { const char *name; size_t offset, size; } parts[] = {
        {"vdp vram", offsetof(vdp_state, vram), sizeof vdp.vram},
        {"vdp cram", offsetof(vdp_state, cram), sizeof vdp.cram},
        {"vdp vsram", offsetof(vdp_state, vsram), sizeof vdp.vsram},
        {"vdp registers", offsetof(vdp_state, reg), sizeof vdp.reg},
        {"vdp port", offsetof(vdp_state, address), offsetof(vdp_state, status) - offsetof(vdp_state, address)},
    };
    const uint8_t *nv = reinterpret_cast<const uint8_t *>(&nat->vdp);
    const uint8_t *iv = reinterpret_cast<const uint8_t *>(&vdp);
    for (const auto &part : parts)
        for (size_t k = part.offset; k < part.offset + part.size; k++)
            if (nv[k] != iv[k])
                return verify_report(part.name, (uint32_t)(k - part.offset), ((uint32_t)nv[k] << 8) | iv[k]);
}

/* Runs the routine at pc on the side and arms the comparison. */
static void verify_begin(uint32_t pc)
{
    if (!snap_before) {
        snap_before = (machine_snapshot *)std::malloc(sizeof *snap_before);
        snap_native = (machine_snapshot *)std::malloc(sizeof *snap_native);
        if (!snap_before || !snap_native) {
            std::free(snap_before);
            std::free(snap_native);
            snap_before = snap_native = nullptr;
            return;
        }
    }
    snapshot_take(snap_before);
    machine_irq_taken = 0;
    int32_t r = recomp_fn[pc / 2](pc);
    machine_recomp_charged = 0;
    if (r < 0 || machine_irq_taken) {
        snapshot_restore(snap_before);
        return;
    }
    snapshot_take(snap_native);
    snapshot_restore(snap_before);
    verify_pending = 1;
    verify_start = pc;
    verify_exit = (uint32_t)r & 0xFFFFFF;
    verify_steps = 0;
    machine_irq_taken = 0;
}

/* The verifier's part of the hook, before the instruction at pc. */
[[gnu::noinline]] static void verify_step(uint32_t pc)
{
    if (verify_pending == 1) {
        if (machine_irq_taken) {
            verify_pending = 0;
        } else if (verify_steps++ >= VERIFY_MAX_STEPS) {
            verify_pending = 0;
        } else if (pc != verify_exit) {
            return;
        } else {
            verify_pending = 0;
            verify_checked++;
            verify_compare();
        }
    }
    if (pc <= RECOMP_ROM_END && recomp_fn[pc / 2] && !recomp_bit(recomp_overridden, pc)) verify_begin(pc);
}

/* ---- wait loops ----
** A loop of two instructions that only reads work RAM: CMP or TST of an
** absolute address, then BEQ.S or BNE.S back to it. Nothing else runs
** while a slice does, so once the branch is taken with the remaining
** budget above one pass, every pass until the last would repeat the same
** reads, flags and cycles; those passes are counted in one go (cycles,
** coverage, profile, the stretch's notes) and the last runs as usual. */

bool spin_fast = true;
uint32_t spin_head = 0xFFFFFFFF;
static uint32_t spin_branch = 0xFFFFFFFF;

namespace {

struct spin_loop {
    uint32_t op;      /* the test's opcode */
    uint32_t branch;  /* the branch's address */
    uint32_t br;      /* the branch's opcode */
    uint32_t addr;    /* the operand, in work RAM */
};

/* The big-endian word at a, if the CPU fetches a and a + 1 from ROM. */
inline bool rom_word(uint32_t a, uint32_t *w)
{
    if (a > RECOMP_ROM_END - 1 || (bus.sram_mapped && a >= 0x1FFFFF && a <= 0x207FFF)) return false;
    *w = (uint32_t)bus.rom[a] << 8 | bus.rom[a + 1];
    return true;
}

/* The loop whose test is at p, if p starts one. */
bool spin_decode(uint32_t p, spin_loop *l)
{
    uint32_t op, e0, e1 = 0, br;
    if ((p & 1) || !rom_word(p, &op)) return false;
    uint32_t ea = op & 0x3F, size = (op >> 6) & 3;
    bool cmp = (op & 0xF100) == 0xB000, tst = (op & 0xFF00) == 0x4A00;
    if ((ea != 0x38 && ea != 0x39) || size == 3 || (!cmp && !tst)) return false;
    uint32_t len = ea == 0x38 ? 4 : 6;
    if (!rom_word(p + 2, &e0) || (len == 6 && !rom_word(p + 4, &e1)) || !rom_word(p + len, &br)) return false;
    uint32_t a = len == 4 ? (uint32_t)(int32_t)(int16_t)e0 : e0 << 16 | e1;
    a &= m68ki_cpu.address_mask;
    if (a < 0xE00000 || a > 0xFFFFFF) return false;
    uint32_t back = 0x100 - (len + 2);
    if (br != (0x6700 | back) && br != (0x6600 | back)) return false;
    *l = {op, p + len, br, a};
    return true;
}

/* Whether the loop's branch is taken with the machine as it is now. */
bool spin_taken(const spin_loop &l)
{
    uint32_t size = (l.op >> 6) & 3;
    uint32_t mask = size == 0 ? 0xFF : size == 1 ? 0xFFFF : 0xFFFFFFFF;
    uint32_t v = size == 0 ? m68k_read_memory_8(l.addr) : size == 1 ? m68k_read_memory_16(l.addr) : m68k_read_memory_32(l.addr);
    if ((l.op & 0xF000) == 0xB000) v ^= m68ki_cpu.da_regs[(l.op >> 9) & 7];
    bool zero = (v & mask) == 0;
    return zero == ((l.br & 0xFF00) == 0x6700);
}

/* At the loop's test, after the hook's own work for it. */
[[gnu::noinline]] void spin_step(uint32_t p)
{
    spin_loop l;
    recomp_stretch_state &s = recomp_stretch;
    if (!spin_fast || machine_opts.verify == 1) return;
    /* A block hook that cannot say it is quiet needs every note. */
    if (s.on && s.note && machine_block_hook && machine_block_hook != machine_block_quiet_hook) return;
    if (!spin_decode(p, &l)) return;
    const m68k_cpu_state &c = m68ki_cpu;
    int32_t test = c.cycle_row[l.op], pass = test + c.cycle_row[l.br];
    int32_t left = m68ki_remaining_cycles;
    if (pass <= 0 || left <= pass || !spin_taken(l)) return;
    if (s.on) {
        /* The stretch would end at a routine or a due interrupt, and its
        ** notes would show an interrupt entry in the first pass. */
        if (s.table && (recomp_fn[p / 2] || recomp_fn[l.branch / 2])) return;
        if (c.stop_state || c.nmi_pending || c.irq_level > c.int_mask || s.mark != left) return;
    }
    uint32_t passes = (uint32_t)((left - 1) / pass);
    if (s.on && s.note && !machine_note_passes(p, test, l.branch, pass - test, passes)) return;
    m68ki_remaining_cycles = left - (int32_t)passes * pass;
    instr_coverage[l.branch >> 4] |= (uint8_t)(1u << ((l.branch >> 1) & 7));
    if (pc_profile) {
        pc_profile[p / 2] += passes;
        pc_profile[l.branch / 2] += passes;
    }
    if (s.on) {
        s.pc = p;
        s.mark = m68ki_remaining_cycles;
    }
}

} // namespace

void spin_learn(uint32_t pc)
{
    spin_loop l;
    if (pc == spin_head || pc == spin_branch) return;
    uint32_t head = spin_decode(pc, &l)                          ? pc
                    : spin_decode(pc - 4, &l) && l.branch == pc ? pc - 4
                    : spin_decode(pc - 6, &l) && l.branch == pc ? pc - 6
                                                                : 0;
    if (head) spin_head = head, spin_branch = l.branch;
}

bool gen_instr_hook(uint32_t pc)
{
    if (recomp_stretch.on && recomp_stretch_step(pc)) return true;
    if (pc <= RECOMP_ROM_END) {
        instr_coverage[pc >> 4] |= (uint8_t)(1u << ((pc >> 1) & 7));
        if (pc_profile) [[unlikely]] pc_profile[pc / 2] += 1;
    }
    if (machine_opts.verify == 1) [[unlikely]] verify_step(pc);
    if (pc == spin_head) [[unlikely]] spin_step(pc);
    return false;
}

void print_pc_profile(void)
{
    if (!pc_profile) return;
    for (int round = 0; round < 12; round++) {
        uint32_t best = 0;
        for (uint32_t i = 1; i < RECOMP_ENTRIES; i++)
            if (pc_profile[i] > pc_profile[best]) best = i;
        if (pc_profile[best] == 0) return;
        std::printf("  $%06X  %u\n", (unsigned)(best * 2), (unsigned)pc_profile[best]);
        pc_profile[best] = 0;
    }
}

int save_coverage(const char *base)
{
    char name[1100];
    game_file_name(name, sizeof name, "coverage.bin");
    char path[1100];
    if (!user_file_path(path, sizeof path, base, name)) return 0;
    if (FILE *f = file_open_read(path, nullptr)) {
        static uint8_t old[RECOMP_BITMAP + 1];
        size_t got = std::fread(old, 1, sizeof old, f);
        std::fclose(f);
        /* A file of any other size is not ours to merge. */
        if (got == RECOMP_BITMAP)
            for (size_t i = 0; i < RECOMP_BITMAP; i++) instr_coverage[i] |= old[i];
    }
    return user_file_write_bytes(path, instr_coverage, sizeof instr_coverage, nullptr, 0) ? 1 : 0;
}

/* A long of 68000 memory as native routines address it. */
static uint32_t read_long(uint32_t address)
{
    uint32_t a = address & 0xFFFFFF;
    if (a < 0xE00000) return bus_read16(a) << 16 | bus_read16((a + 2) & 0xFFFFFF);
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v = v << 8 | bus.ram[(a + (uint32_t)i) & 0xFFFF];
    return v;
}

/* The one command the hook changes on its way in: 0x039A reaches the
** driver with 0x30 in bits 16-23 of D0, the byte above the command word,
** in place of whatever the game's caller left there. Every other bit, and
** every other command, passes as it is. */
enum : uint32_t { SOUND_CMD_FIXED = 0x039A, SOUND_CMD_FIXED_BYTE = 0x30 };

int32_t driver_cmd_hook(uint32_t pc)
{
    (void)pc;
    m68ki_remaining_cycles -= 10;
    uint32_t &d0 = m68ki_cpu.da_regs[0];
    if ((d0 & 0xFFFF) == SOUND_CMD_FIXED) d0 = (d0 & 0xFF00FFFF) | SOUND_CMD_FIXED_BYTE << 16;
    if (sound_log == 1)
        std::printf("frame %d: sound command %04X (d0 %08X) from %06X\n", sound_log_frame,
                    (unsigned)(d0 & 0xFFFF), (unsigned)d0,
                    (unsigned)(read_long(m68ki_cpu.da_regs[15]) & 0xFFFFFF));
    return game ? (int32_t)game->addresses[ADDR_SOUND_TITLE_NOTE] : -1;
}
