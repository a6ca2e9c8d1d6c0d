/*
** The PMMU on a 68040-configured core: PMOVE of TC, CRP, SRP and MMUSR in
** both directions, the three-level table walk with page descriptors at
** every level, the bus error a bad descriptor raises, and the instructions
** the unit reports and steps over.
*/
#include "cpu_test.h"
#include "fpu/fpu.h"
#include "fpu/pmmu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace cpu_test;

const uint32_t IN = 0x2000;
const uint32_t OUT = 0x3000;
const uint16_t NOP = 0x4E71;

void start_040(const std::vector<uint16_t> &code)
{
    start_core(code, 0x2700);
    for (uint32_t v = 2; v < 64; v++) {
        flat_poke32(4 * v, handler_of(v));
        flat_poke16(handler_of(v), NOP);
    }
    m68k_set_cpu_type(M68K_CPU_TYPE_68040);
    m68ki_cpu.mmu_tc = m68ki_cpu.mmu_crp_limit = m68ki_cpu.mmu_crp_aptr = 0;
    m68ki_cpu.mmu_srp_limit = m68ki_cpu.mmu_srp_aptr = 0;
    m68ki_cpu.mmu_sr = 0;
    m68ki_cpu.pmmu_enabled = 0;
}

// ---- PMOVE ----

TEST(PmmuPmove, RegistersToAndFromMemory)
{
    // PMOVE (A0)+,TC; PMOVE (A0)+,CRP; PMOVE (A0)+,SRP; PMOVE (A0),MMUSR;
    // then each back to (A1)+, and TC from D0 with the enable bit clear.
    start_040({0xF018, 0x4000, 0xF018, 0x4C00, 0xF018, 0x4800, 0xF010, 0x6000,
               0xF019, 0x4200, 0xF019, 0x4E00, 0xF019, 0x4A00, 0xF019, 0x6200,
               0xF000, 0x4000});
    const uint32_t in[] = {0x82C08880, 0x7FFF0002, 0x00010000, 0x00000003, 0x00018000, 0x0000ABCD};
    for (uint32_t i = 0; i < 6; i++)
        flat_poke32(IN + 4 * i, in[i]);
    set(A0, IN);
    set(A1, OUT);
    set(D0, 0x00C08880);
    for (int i = 0; i < 4; i++)
        m68k_execute(1);
    EXPECT_EQ(m68ki_cpu.mmu_tc, 0x82C08880u);
    EXPECT_EQ(m68ki_cpu.pmmu_enabled, 1);
    EXPECT_EQ(m68ki_cpu.mmu_crp_limit, 0x7FFF0002u);
    EXPECT_EQ(m68ki_cpu.mmu_crp_aptr, 0x00010000u);
    EXPECT_EQ(m68ki_cpu.mmu_srp_limit, 0x00000003u);
    EXPECT_EQ(m68ki_cpu.mmu_srp_aptr, 0x00018000u);
    EXPECT_EQ(m68ki_cpu.mmu_sr, 0xABCDu);
    EXPECT_EQ(reg(A0), IN + 20);
    for (int i = 0; i < 4; i++)
        m68k_execute(1);
    EXPECT_EQ(reg(A1), OUT + 24);
    for (uint32_t i = 0; i < 6; i++)
        EXPECT_EQ(flat_peek32(OUT + 4 * i), in[i]) << "long " << i;
    m68k_execute(1);
    EXPECT_EQ(m68ki_cpu.mmu_tc, 0x00C08880u);
    EXPECT_EQ(m68ki_cpu.pmmu_enabled, 0);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 36);
}

// ---- table walk ----

// Tables: CRP's level A at 0x10000 (4-byte descriptors), a level B of 8-byte
// descriptors at 0x11000, a level C of 4-byte descriptors at 0x12000; SRP's
// level A at 0x18000.
void build_tables(void)
{
    m68ki_cpu.mmu_crp_limit = 0x7FFF0002;
    m68ki_cpu.mmu_crp_aptr = 0x10000;
    m68ki_cpu.mmu_srp_limit = 0x7FFF0002;
    m68ki_cpu.mmu_srp_aptr = 0x18000;
    flat_poke32(0x10000 + 4 * 0x12, 0x00011000 | 8 | 3);    // table, 8-byte entries (U bit set)
    flat_poke32(0x10000 + 4 * 0x40, 0x00500000 | 1);        // page at level A
    flat_poke32(0x11000 + 8 * 0x34, 2);                      // table, 4-byte entries
    flat_poke32(0x11000 + 8 * 0x34 + 4, 0x00012000);
    flat_poke32(0x11000 + 8 * 0xAB, 1);                      // page at level B
    flat_poke32(0x11000 + 8 * 0xAB + 4, 0x00700000);
    flat_poke32(0x12000 + 4 * 0x5, 0x00ABC000 | 0x19);       // page at level C
    flat_poke32(0x18000 + 4 * 0x12, 0x00900000 | 1);        // SRP: page at level A
}

// The walk runs from the instruction hook, inside m68k_execute with the
// bus-error resume point armed, as it would from a bus access: a bad
// descriptor then takes the bus error instead of leaving the run loop.
uint32_t walk_logical;
bool walk_pending;
uint32_t walk_result;
void translate_in_hook(uint32_t)
{
    if (walk_pending) {
        walk_pending = false;
        walk_result = pmmu_translate_addr(walk_logical);
    }
}

// Runs one NOP at CODE with a walk of `logical` before it; true when the
// walk gave a physical address (no bus error).
bool walk_inside(uint32_t logical, uint32_t *physical)
{
    walk_logical = logical;
    walk_pending = true;
    flat_instr_hook = translate_in_hook;
    // A bus error puts back the registers the run loop saves before each
    // instruction; this first one has not been saved yet.
    std::memcpy(m68ki_cpu.da_regs_saved, m68ki_cpu.da_regs, sizeof m68ki_cpu.da_regs);
    set(M68K_REG_PC, CODE);
    m68k_execute(1);
    flat_instr_hook = nullptr;
    *physical = walk_result;
    return !walk_pending && reg(M68K_REG_PC) == CODE + 2;
}

struct walk_case {
    const char *what;
    uint32_t tc;
    bool supervisor;
    uint32_t logical, physical;
};

TEST(PmmuWalk, ThreeLevelsWithEarlyPageDescriptors)
{
    // TC: IS 0, TIA 8, TIB 8, TIC 4 (4 KB pages); SRE is bit 25.
    const uint32_t TC = 0x80008840, SRE = 0x02000000;
    const walk_case cases[] = {
        {"three levels", TC, false, 0x12345678, 0x00ABC678},
        {"page at level A", TC, false, 0x40123456, 0x00623456},
        {"page at level B", TC, false, 0x12ABCDEF, 0x0070CDEF},
        {"supervisor without SRE uses CRP", TC, true, 0x12345678, 0x00ABC678},
        {"SRE in supervisor mode uses SRP", TC | SRE, true, 0x12345678, 0x00C45678},
        {"SRE in user mode uses CRP", TC | SRE, false, 0x12345678, 0x00ABC678},
        {"initial shift 8", 0x80088840, false, 0xFF123456, 0x00ABC006},
    };
    for (const walk_case &t : cases) {
        SCOPED_TRACE(t.what);
        start_040({NOP});
        build_tables();
        m68ki_cpu.mmu_tc = t.tc;
        set(M68K_REG_SR, t.supervisor ? 0x2700 : 0x0700);
        uint32_t physical = 0;
        EXPECT_TRUE(walk_inside(t.logical, &physical)) << "bus error";
        EXPECT_EQ(physical, t.physical);
    }
}

TEST(PmmuWalk, BadDescriptorRaisesABusError)
{
    const struct { const char *what; uint32_t logical; bool bad_root; } cases[] = {
        {"invalid root type", 0x12345678, true},
        {"invalid level A entry", 0x01000000, false},
        {"invalid level B entry", 0x12000000, false},
        {"level C holds a table", 0x12346000, false},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        start_040({NOP, NOP});
        build_tables();
        flat_poke32(0x12000 + 4 * 0x6, 0x00013000 | 2);  // a table where a page must be
        m68ki_cpu.mmu_tc = 0x80008840;
        if (t.bad_root)
            m68ki_cpu.mmu_crp_limit = 0x7FFF0001;
        set(M68K_REG_SR, 0x0700);
        set(M68K_REG_ISP, STACK);
        set(A7, USER_STACK);
        uint32_t physical;
        EXPECT_FALSE(walk_inside(t.logical, &physical));
        EXPECT_EQ(reg(M68K_REG_PC), handler_of(2) + 2) << "the handler's first instruction ran";
        EXPECT_TRUE(reg(M68K_REG_SR) & 0x2000);
        EXPECT_EQ(reg(A7), STACK - 58);
        EXPECT_EQ(flat_peek16(STACK - 58), 0x0700u) << "the SR of the faulting access";
        EXPECT_EQ(flat_peek16(STACK - 52), 0x8008u) << "format 8, vector offset 8";
    }
}

// ---- reported and refused forms ----

TEST(PmmuDecoder, ReportedFormsGoOnAndPBccTakesLineF)
{
    const struct { const char *what; uint16_t ext; const char *message; } reported[] = {
        {"PLOAD", 0x2010, "680x0: unhandled PLOAD\n"},
        {"PFLUSH", 0x3010, "680x0: unhandled PFLUSH PC=1000\n"},
        {"PFLUSHR", 0xA000, "680x0: unhandled PFLUSHR\n"},
        {"PTEST", 0x8210, "680x0: unhandled PTEST\n"},
        {"PMOVE from register 1", 0x4600, "680x0: PMOVE from unknown MMU register 1, PC 1000\n"},
        {"PMOVE to register 5", 0x5400, "680x0: PMOVE to unknown MMU register 5, PC 1000\n"},
        {"mode 6", 0xC000, "680x0: unknown PMOVE mode 6 (modes c000) (PC 1000)\n"},
    };
    for (const auto &t : reported) {
        SCOPED_TRACE(t.what);
        start_040({0xF010, t.ext});
        set(A0, IN);
        testing::internal::CaptureStderr();
        m68k_execute(1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), t.message);
        EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
        EXPECT_EQ(m68ki_cpu.mmu_tc, 0u);
    }
    const struct { const char *what; std::vector<uint16_t> code; } refused[] = {
        {"PBcc", {0xF081, 0x0010}},
        {"PBcc long", {0xF0C1, 0x0000, 0x0010}},
        {"PMOVE CRP to D0", {0xF000, 0x4E00}},
        {"PMOVE TC to an immediate", {0xF03C, 0x4200}},
    };
    for (const auto &t : refused) {
        SCOPED_TRACE(t.what);
        start_040(t.code);
        m68k_execute(1);
        EXPECT_EQ(reg(M68K_REG_PC), handler_of(11));
        EXPECT_EQ(flat_peek32(STACK - 6), CODE);
    }
}

} // namespace
