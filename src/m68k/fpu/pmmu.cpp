/*
** The PMMU (see pmmu.h): the three-level table walk over 4- and 8-byte
** descriptors and the decoder of the PMMU instruction group. Its registers
** live in `m68ki_cpu` (mmu_tc, mmu_crp_*, mmu_srp_*, mmu_sr, pmmu_enabled);
** operands go through the FPU's 32- and 64-bit accessors.
*/
#include "pmmu.h"

#include "fpu.h"

#include <cstdio>

namespace {

/* `width` index bits of the address after the top `shift` bits. */
uint32_t index_bits(uint32_t address, int shift, int width)
{
    // A zero-width level gives index 0, so the walk still reads the first entry of that level's
    // table.
    if (width == 0)
        return 0;
    // The 64-bit type keeps the shift defined past 31, since TC's fields can bring it to 45; the
    // mask then drops the bits already consumed. Address 0x12345678 with shift 8 and width 4
    // leaves 0x34567800, index 3.
    uint64_t v = ((uint64_t)address << shift) & 0xFFFFFFFFu;
    return (uint32_t)(v >> (32 - width));
}

/* The address bits below the top `used` bits. */
uint32_t offset_bits(uint32_t address, int used)
{
    // The TC fields can sum to more than 32, which would make the shift count below negative.
    if (used >= 32)
        return 0;
    return (uint32_t)(address & ((1ull << (32 - used)) - 1));
}

// On false, `*physical` is left unset and the caller raises the bus error. `type` always describes
// the table about to be read: 2 means 4-byte descriptors, 3 means 8-byte ones.
bool walk(uint32_t logical, uint32_t *physical)
{
    uint32_t tc = CPU.mmu_tc;
    bool srp = (tc & 0x02000000) && FLAG_S;
    uint32_t type = (srp ? CPU.mmu_srp_limit : CPU.mmu_crp_limit) & 3;
    uint32_t table = (srp ? CPU.mmu_srp_aptr : CPU.mmu_crp_aptr) & ~3u;
    if (type < 2)
        return false;
    // Top address bits to ignore. With TC 0x80C08840 the shift is 0 and the widths are 8, 8 and 4,
    // so 0x12345678 gives indexes 0x12, 0x34 and 5; a page found at level C keeps offset 0x678,
    // one at level B keeps 0x5678.
    int used = (int)((tc >> 16) & 15);
    const int widths[3] = {(int)((tc >> 12) & 15), (int)((tc >> 8) & 15), (int)((tc >> 4) & 15)};
    for (int level = 0; level < 3; level++) {
        uint32_t at = table + index_bits(logical, used, widths[level]) * (type == 3 ? 8 : 4);
        used += widths[level];
        uint32_t desc = m68ki_read_32(at);
        // An 8-byte descriptor has its type in the first long word and its address in the second;
        // a 4-byte one packs both together. This must run before `type` is overwritten, as it
        // depends on the size of the current table's entries.
        uint32_t addr = type == 3 ? m68ki_read_32(at + 4) : desc;
        type = desc & 3;
        if (type == 1) {
            *physical = (addr & ~0xFFu) + offset_bits(logical, used);
            return true;
        }
        if (type == 0)
            return false;
        table = addr & ~0xFu;
    }
    return false;  /* level C held a table, not a page */
}

void pmove(uint32_t w)
{
    int mode = (int)((REG_IR >> 3) & 7), reg = (int)(REG_IR & 7);
    uint32_t r = (w >> 10) & 7;
    bool to_memory = (w & 0x200) != 0;
    uint32_t *limit = r == 2 ? &CPU.mmu_srp_limit : &CPU.mmu_crp_limit;
    uint32_t *aptr = r == 2 ? &CPU.mmu_srp_aptr : &CPU.mmu_crp_aptr;
    bool ok = true;
    switch (r) {
    case 0:
        if (to_memory) {
            ok = WRITE_EA_32(mode, reg, CPU.mmu_tc);
        } else {
            uint32_t v;
            ok = READ_EA_32(mode, reg, &v);
            // State changes only after a successful read, so a refused operand leaves TC and the
            // enable flag alone.
            if (ok) {
                CPU.mmu_tc = v;
                CPU.pmmu_enabled = (int32_t)(v >> 31);
            }
        }
        break;
    case 2: case 3:
        if (to_memory) {
            // The limit word, which also carries the root's descriptor type, goes first in memory,
            // then the table pointer.
            ok = WRITE_EA_64(mode, reg, ((uint64_t)*limit << 32) | *aptr);
        } else {
            uint64_t v;
            ok = READ_EA_64(mode, reg, &v);
            if (ok) {
                *limit = (uint32_t)(v >> 32);
                *aptr = (uint32_t)v;
            }
        }
        break;
    default:
        // `ok` stays true here, so an unknown register is reported but raises no exception.
        std::fprintf(stderr, to_memory ? "680x0: PMOVE from unknown MMU register %x, PC %x\n"
                                       : "680x0: PMOVE to unknown MMU register %x, PC %x\n",
                     r, REG_PPC);
        break;
    }
    if (!ok)
        m68k_coprocessor_refuse();
}

void pmove_mmusr(uint32_t w)
{
    int mode = (int)((REG_IR >> 3) & 7), reg = (int)(REG_IR & 7);
    bool ok;
    if (w & 0x200) {
        ok = WRITE_EA_32(mode, reg, CPU.mmu_sr);
    } else {
        uint32_t v;
        ok = READ_EA_32(mode, reg, &v);
        // Only the low 16 bits of the long operand are kept.
        if (ok)
            CPU.mmu_sr = (uint16_t)v;
    }
    if (!ok)
        m68k_coprocessor_refuse();
}

} // namespace

uint32_t pmmu_translate_addr(uint32_t logical)
{
    m68k_coprocessor_entries++;
    uint32_t physical;
    if (walk(logical, &physical))
        return physical;
    m68k_pulse_bus_error();
    return logical;
}

void m68881_mmu_ops(void)
{
    m68k_coprocessor_entries++;
    uint32_t ir = REG_IR;
    // Decided from the opcode alone, before the fetch below could take the displacement for a
    // command word.
    if ((ir & 0xFFC0) == 0xF080 || (ir & 0xFFC0) == 0xF0C0) {
        /* PBcc: its displacement follows; there is no such branch to take. */
        m68k_coprocessor_refuse();
        return;
    }
    if ((ir >> 9) & 7) {
        std::fprintf(stderr, "680x0: unknown PMMU instruction group %d\n", (int)((ir >> 9) & 7));
        return;
    }
    uint32_t w = m68ki_read_imm_16();
    // Must precede the PFLUSH test, whose looser mask also accepts PLOAD words such as 0x2010.
    if ((w & 0xFDE0) == 0x2000)
        std::fprintf(stderr, "680x0: unhandled PLOAD\n");
    else if ((w & 0xE200) == 0x2000)
        std::fprintf(stderr, "680x0: unhandled PFLUSH PC=%x\n", REG_PPC);
    else if (w == 0x2800)
        std::fprintf(stderr, "680x0: unhandled PVALID1\n");
    else if (w == 0xA000)
        std::fprintf(stderr, "680x0: unhandled PFLUSHR\n");
    else if ((w & 0xFFF8) == 0x2C00)
        std::fprintf(stderr, "680x0: unhandled PVALID2\n");
    else {
        // The top three bits pick the group: 0x4000 gives 2 and reaches TC through `pmove`, 0x6000
        // gives 3 for MMUSR.
        switch (w >> 13) {
        case 0: case 2: pmove(w); break;
        case 3: pmove_mmusr(w); break;
        case 4: std::fprintf(stderr, "680x0: unhandled PTEST\n"); break;
        default:
            std::fprintf(stderr, "680x0: unknown PMOVE mode %x (modes %04x) (PC %x)\n", w >> 13, w, REG_PPC);
            break;
        }
    }
}
