/*
** Data moves of the 68000 core: MOVE, MOVEA, MOVEQ, the SR/CCR/USP moves,
** MOVEM and MOVEP. Checks results, flags, register steps, privilege, the
** cycles charged and, through the logging bus, the exact order of every
** bus access.
*/
#include "cpu_test.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace cpu_test;

// This file's own layout; these hide the shared CODE and STACK.
const uint32_t CODE = 0x8000;
const uint32_t STACK = 0xF000;
// Each handler has an address of its own, so the program counter alone tells which exception was
// taken. Every test stops once it has arrived, so nothing needs to be placed there.
const uint32_t ILLEGAL_HANDLER = 0x9000;
const uint32_t PRIV_HANDLER = 0x9100;
const uint32_t IRQ4_HANDLER = 0x9200;

// Fresh core with the code at CODE, supervisor mode with mask 7, CCR preset.
void start(const std::vector<uint16_t> &code, uint32_t ccr = 0)
{
    // Vector 4 is the illegal instruction, 8 the privilege violation, and 28 the autovector of
    // interrupt level 4, 24 + 4.
    start_core(code, 0x2700 | ccr, {{4, ILLEGAL_HANDLER}, {8, PRIV_HANDLER}, {28, IRQ4_HANDLER}},
               CODE, STACK);
}

const int PC = M68K_REG_PC;
const int USP = M68K_REG_USP, ISP = M68K_REG_ISP, SR = M68K_REG_SR;

struct mem_val {
    uint32_t address;
    int size;  // 8, 16 or 32
    uint32_t value;
};

void poke(const mem_val &m) { poke_sized(m.size, m.address, m.value); }
uint32_t peek(const mem_val &m) { return peek_sized(m.size, m.address); }

using reg_list = std::vector<std::pair<int, uint32_t>>;

// One instruction: state before, what must hold after.
struct move_case {
    const char *what;
    std::vector<uint16_t> code;
    // Written after the core has started, so a row that names A7 replaces the default stack.
    reg_list regs;
    std::vector<mem_val> mem;
    uint32_t ccr_before;
    // Only the registers listed are compared. A row that cares about an untouched register has to
    // name it, as the MOVE.W (A0),D0 row does with A0.
    reg_list regs_after;
    std::vector<mem_val> mem_after;
    int ccr_after;  // -1: not checked
    int cycles;
};

// Runs every row on a freshly started core, so no row depends on one before it. Each row executes
// exactly one instruction, and its cycle count has to match as well as its results.
void run_cases(const move_case *cases, size_t n)
{
    for (size_t k = 0; k < n; k++) {
        const move_case &t = cases[k];
        SCOPED_TRACE(t.what);
        start(t.code, t.ccr_before);
        set_regs(t.regs);
        for (const mem_val &m : t.mem)
            poke(m);
        EXPECT_EQ(step(), t.cycles);
        // Values are compared as hex strings, so a mismatch prints in the notation of the tables.
        for (const auto &r : t.regs_after)
            EXPECT_EQ(hex(reg(r.first), 8), hex(r.second, 8)) << "register " << r.first;
        for (const mem_val &m : t.mem_after)
            EXPECT_EQ(hex(peek(m), 8), hex(m.value, 8)) << "memory at " << hex(m.address, 8);
        if (t.ccr_after >= 0) {
            EXPECT_EQ(ccr(), (uint32_t)t.ccr_after);
        }
    }
}

// ---- MOVE, MOVEA, MOVEQ ----

TEST(Move, ResultsFlagsAndSteps)
{
    // Many rows fix the order of effects inside one instruction. In the indexed row A1 has already
    // stepped when it serves as index: 0x5002 + 0x100 + 0x10 = 0x5112. MOVE.L A0,-(A0) stores the
    // old A0, and MOVEA from (A0)+ lets the loaded value win over the step. In the cycle counts a
    // predecrement source costs 2 more than (A0), a predecrement destination does not: MOVE.W
    // -(A0),-(A1) is 4 + 6 + 4 = 14.
    const move_case cases[] = {
        {"MOVE.W D0,D1 keeps the high word, X untouched", {0x3200},
         {{D0, 0x12348000}, {D1, 0xFFFFFFFF}}, {}, X | Z | V | C,
         {{D1, 0xFFFF8000}, {PC, CODE + 2}}, {}, X | N, 4},
        {"MOVE.B #imm,D0 uses the low byte of its word", {0x103C, 0x1200},
         {{D0, 0xAABBCCDD}}, {}, N,
         {{D0, 0xAABBCC00}, {PC, CODE + 4}}, {}, Z, 8},
        {"MOVE.W A0,D0 takes the low word of A0", {0x3008},
         {{A0, 0x1234FEDC}, {D0, 0}}, {}, 0,
         {{D0, 0x0000FEDC}}, {}, N, 4},
        {"MOVE.L D0,D1 of zero sets Z", {0x2200},
         {{D0, 0}, {D1, 0xFFFFFFFF}}, {}, N | V | C,
         {{D1, 0}}, {}, Z, 4},
        {"MOVE.L #imm,D0 negative", {0x203C, 0x8000, 0x0001},
         {}, {}, 0,
         {{D0, 0x80000001}, {PC, CODE + 6}}, {}, N, 12},
        {"MOVE.W (A0)+,(A0)+ reads then writes after the step", {0x30D8},
         {{A0, 0x1000}}, {{0x1000, 16, 0x4321}}, 0,
         {{A0, 0x1004}}, {{0x1002, 16, 0x4321}}, 0, 12},
        {"MOVE.L -(A0),-(A0)", {0x2120},
         {{A0, 0x2000}}, {{0x1FFC, 32, 0xCAFEBABE}}, 0,
         {{A0, 0x1FF8}}, {{0x1FF8, 32, 0xCAFEBABE}}, N, 22},
        {"MOVE.L A0,-(A0) stores A0 before the decrement", {0x2108},
         {{A0, 0x3000}}, {}, 0,
         {{A0, 0x2FFC}}, {{0x2FFC, 32, 0x00003000}}, 0, 12},
        {"MOVE.L D0,-(A7)", {0x2F00},
         {{A7, 0x00FF0000}, {D0, 0x12345678}}, {}, Z | N,
         {{A7, 0x00FEFFFC}}, {{0xFEFFFC, 32, 0x12345678}}, 0, 12},
        {"MOVE.B D0,-(A7) steps A7 by 2", {0x1F00},
         {{A7, 0x00FF0000}, {D0, 0x000000AB}}, {}, 0,
         {{A7, 0x00FEFFFE}}, {{0xFEFFFE, 8, 0xAB}, {0xFEFFFF, 8, 0}}, N, 8},
        {"MOVE.B D0,-(A6) steps A6 by 1", {0x1D00},
         {{A6, 0x00FF0000}, {D0, 0x000000AB}}, {}, 0,
         {{A6, 0x00FEFFFF}}, {{0xFEFFFF, 8, 0xAB}}, N, 8},
        {"MOVE.B (A7)+,D0 steps A7 by 2", {0x101F},
         {{A7, 0x4000}, {D0, 0xFFFFFFFF}}, {{0x4000, 8, 0x00}}, 0,
         {{A7, 0x4002}, {D0, 0xFFFFFF00}}, {}, Z, 8},
        {"MOVE.B (A6)+,D0 steps A6 by 1", {0x101E},
         {{A6, 0x4000}, {D0, 0}}, {{0x4000, 8, 0x7F}}, 0,
         {{A6, 0x4001}, {D0, 0x7F}}, {}, 0, 8},
        {"MOVE.B (A7)+,-(A7) steps A7 by 2 twice", {0x1F1F},
         {{A7, 0x4000}}, {{0x4000, 8, 0x80}}, 0,
         {{A7, 0x4000}}, {{0x4000, 8, 0x80}}, N, 12},
        {"MOVE.W (A1)+,d8(A2,A1.W) indexes with A1 after its step", {0x3599, 0x9010},
         {{A1, 0x5000}, {A2, 0x100}}, {{0x5000, 16, 0x1111}}, 0,
         {{A1, 0x5002}}, {{0x5112, 16, 0x1111}}, 0, 18},
        {"MOVE.W (A0),D0 masks the address, keeps A0", {0x3010},
         {{A0, 0xFF00FF00}, {D0, 0}}, {{0xFF00, 16, 0x0001}}, 0,
         {{A0, 0xFF00FF00}, {D0, 1}}, {}, 0, 8},
        {"MOVE.W d16(PC),D0 bases on the extension word", {0x303A, 0x0010},
         {{D0, 0}}, {{CODE + 2 + 0x10, 16, 0x2468}}, 0,
         {{D0, 0x2468}}, {}, 0, 12},
        {"MOVE.W -(A0),-(A1)", {0x3320},
         {{A0, 0x3002}, {A1, 0x4002}}, {{0x3000, 16, 0x8001}}, 0,
         {{A0, 0x3000}, {A1, 0x4000}}, {{0x4000, 16, 0x8001}}, N, 14},
        {"MOVE.B d8(A0,D1.L),(xxx).L", {0x13F0, 0x1880, 0x0001, 0x2000},
         {{A0, 0x3080}, {D1, 0x10}}, {{0x3010, 8, 0x5A}}, 0,
         {{PC, CODE + 8}}, {{0x12000, 8, 0x5A}}, 0, 26},
        {"MOVE.L (xxx).L,(xxx).L", {0x23F9, 0x0000, 0x3000, 0x0000, 0x4000},
         {}, {{0x3000, 32, 0x01020304}}, 0,
         {{PC, CODE + 10}}, {{0x4000, 32, 0x01020304}}, 0, 36},
        {"MOVE.B (A0)+,(A1)+", {0x12D8},
         {{A0, 0x3000}, {A1, 0x4000}}, {{0x3000, 8, 0x42}}, 0,
         {{A0, 0x3001}, {A1, 0x4001}}, {{0x4000, 8, 0x42}}, 0, 12},
        {"MOVEA.W #0x8000,A0 sign-extends, flags unchanged", {0x307C, 0x8000},
         {}, {}, X | Z | V,
         {{A0, 0xFFFF8000}}, {}, X | Z | V, 8},
        {"MOVEA.W D0,A0 uses the low word only", {0x3040},
         {{D0, 0x12347FFF}}, {}, N | C,
         {{A0, 0x00007FFF}}, {}, N | C, 4},
        {"MOVEA.L #imm,A0", {0x207C, 0x8765, 0x4321},
         {}, {}, 0,
         {{A0, 0x87654321}}, {}, 0, 12},
        {"MOVEA.L (A0)+,A0 keeps the loaded long", {0x2058},
         {{A0, 0x3000}}, {{0x3000, 32, 0xDEADBEEF}}, 0,
         {{A0, 0xDEADBEEF}}, {}, 0, 12},
        {"MOVEA.W -(A0),A0 keeps the loaded word", {0x3060},
         {{A0, 0x3002}}, {{0x3000, 16, 0x0042}}, 0,
         {{A0, 0x00000042}}, {}, 0, 10},
        {"MOVEQ #-1,D0", {0x70FF},
         {{D0, 0}}, {}, X | Z | V | C,
         {{D0, 0xFFFFFFFF}}, {}, X | N, 4},
        {"MOVEQ #0,D3", {0x7600},
         {{M68K_REG_D3, 0x12345678}}, {}, N,
         {{M68K_REG_D3, 0}}, {}, Z, 4},
        {"MOVEQ #0x7F,D7", {0x7E7F},
         {}, {}, 0,
         {{M68K_REG_D7, 0x7F}, {PC, CODE + 2}}, {}, 0, 4},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

TEST(Move, UnassignedWordsAreIllegal)
{
    // MOVEQ with bit 8 set, byte moves with an address register, a PC-relative
    // or immediate destination, source mode 7 register 5.
    for (uint16_t w : {0x7100, 0x71FF, 0x1008, 0x1040, 0x35C0, 0x29C0, 0x303D, 0x13C8}) {
        SCOPED_TRACE(hex(w, 8));
        start({w});
        // The charge for the illegal-instruction exception alone; the word itself adds nothing.
        EXPECT_EQ(step(), 34);
        EXPECT_EQ(reg(PC), ILLEGAL_HANDLER);
        // The 68000 pushes six bytes, the status register at A7 and the program counter at A7 + 2.
        // The saved address is that of the illegal word itself.
        EXPECT_EQ(flat_peek32(reg(A7) + 2), CODE);
    }
}

// ---- SR, CCR and USP ----

TEST(MoveStatus, SupervisorForms)
{
    // Writing SR keeps only the bits in 0xA71F: trace, supervisor, the three mask bits and the
    // five flags. Clearing the supervisor bit also swaps stacks: A7 then reads the user pointer,
    // 0x6000, and the old 0x7000 is kept as ISP. A write to CCR reaches the flags alone, so 0xFFFF
    // turns 0x2700 into 0x271F.
    const move_case cases[] = {
        {"MOVE #0x2700,SR clears the flags, keeps A7", {0x46FC, 0x2700},
         {{A7, 0x7000}}, {}, X | N | Z | V | C,
         {{SR, 0x2700}, {A7, 0x7000}, {PC, CODE + 4}}, {}, 0, 16},
        {"MOVE #0xFFFF,SR keeps only the implemented bits", {0x46FC, 0xFFFF},
         {}, {}, 0,
         {{SR, 0xA71F}}, {}, 0x1F, 16},
        {"MOVE #0,SR moves to the user stack", {0x46FC, 0x0000},
         {{A7, 0x7000}, {USP, 0x6000}}, {}, 0,
         {{SR, 0}, {A7, 0x6000}, {ISP, 0x7000}}, {}, 0, 16},
        {"MOVE D0,SR passes all of D0, the mask drops the rest", {0x46C0},
         {{D0, 0xFFFF2005}}, {}, 0,
         {{SR, 0x2005}}, {}, Z | C, 12},
        {"MOVE (A0)+,SR steps A0 by 2", {0x46D8},
         {{A0, 0x3000}}, {{0x3000, 16, 0x2304}}, 0,
         {{SR, 0x2304}, {A0, 0x3002}}, {}, Z, 16},
        {"MOVE #0xFFFF,CCR sets the five flags only", {0x44FC, 0xFFFF},
         {}, {}, 0,
         {{SR, 0x271F}}, {}, 0x1F, 16},
        {"MOVE #0,CCR clears them", {0x44FC, 0x0000},
         {}, {}, 0x1F,
         {{SR, 0x2700}}, {}, 0, 16},
        {"MOVE D0,CCR", {0x44C0},
         {{D0, 0xFFFFFF0A}}, {}, 0,
         {{SR, 0x270A}}, {}, N | V, 12},
        {"MOVE -(A0),CCR", {0x44E0},
         {{A0, 0x3002}}, {{0x3000, 16, 0x0011}}, 0,
         {{A0, 0x3000}}, {}, X | C, 18},
        {"MOVE SR,D0 replaces the low word", {0x40C0},
         {{D0, 0x12345678}}, {}, 0,
         {{D0, 0x12342700}}, {}, 0, 6},
        {"MOVE SR,-(A7) steps A7 by 2", {0x40E7},
         {{A7, 0x7000}}, {}, N | C,
         {{A7, 0x6FFE}}, {{0x6FFE, 16, 0x2709}}, N | C, 14},
        {"MOVE SR,(xxx).L", {0x40F9, 0x0000, 0x3000},
         {}, {}, X,
         {{PC, CODE + 6}}, {{0x3000, 16, 0x2710}}, X, 20},
        {"MOVE A0,USP", {0x4E60},
         {{A0, 0x12345678}}, {}, 0,
         {{USP, 0x12345678}, {A0, 0x12345678}}, {}, 0, 4},
        {"MOVE USP,A1", {0x4E69},
         {{USP, 0x5550}}, {}, 0,
         {{A1, 0x5550}}, {}, 0, 4},
        {"MOVE A7,USP copies the supervisor stack pointer", {0x4E67},
         {{A7, 0x7000}, {USP, 0}}, {}, 0,
         {{USP, 0x7000}, {A7, 0x7000}}, {}, 0, 4},
        {"MOVE USP,A7 replaces the supervisor stack pointer", {0x4E6F},
         {{A7, 0x7000}, {USP, 0x6000}}, {}, 0,
         {{A7, 0x6000}, {USP, 0x6000}}, {}, 0, 4},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

TEST(MoveStatus, UserModeAfterMoveToSr)
{
    // MOVE #0,SR then MOVE SR,D0 runs unprivileged and reads 0.
    start({0x46FC, 0x0000, 0x40C0}, X | N);
    set(A7, 0x7000);
    set(USP, 0x6000);
    set(D0, 0xFFFFFFFF);
    EXPECT_EQ(step(), 16);
    // Element 4 holds the supervisor stack pointer while the core is in user mode; it must have
    // been saved there when the supervisor bit was cleared.
    EXPECT_EQ(m68ki_cpu.stack_pointers[4], 0x7000u);
    // On the 68000 reading SR is not privileged, so this takes its ordinary 6 cycles in user mode
    // and no exception.
    EXPECT_EQ(step(), 6);
    EXPECT_EQ(reg(D0), 0xFFFF0000u);
    // Four bytes for MOVE to SR and two for MOVE from SR. A privilege exception would have led to
    // PRIV_HANDLER instead.
    EXPECT_EQ(reg(PC), CODE + 6);
}

TEST(MoveStatus, PrivilegedFormsInUserMode)
{
    struct priv_case {
        const char *what;
        std::vector<uint16_t> code;
    };
    // The forms differ in where the operand comes from: postincrement, immediate, absolute, or
    // none at all for the USP moves. All of them have to be refused at the opcode.
    const priv_case cases[] = {
        {"MOVE (A0)+,SR", {0x46D8}},
        {"MOVE #imm,SR", {0x46FC, 0x2700}},
        {"MOVE (xxx).L,SR", {0x46F9, 0x0000, 0x3000}},
        {"MOVE A0,USP", {0x4E60}},
        {"MOVE USP,A0", {0x4E68}},
    };
    for (const priv_case &t : cases) {
        SCOPED_TRACE(t.what);
        // The order of the settings below matters. SR goes to user mode first, so that A7 then
        // names the user stack, and the supervisor stack has to be set through ISP.
        start(t.code, N);
        set(SR, 0x0008);  // user mode
        set(A7, 0x6000);  // user stack
        set(ISP, 0x7000);
        set(A0, 0x3000);
        flat_poke16(0x3000, 0x0000);
        // Logging starts after the setup, so that the log holds only what the instruction and its
        // exception do.
        flat_bus_set_logging(true);
        EXPECT_EQ(step(), 34);
        flat_bus_set_logging(false);
        EXPECT_EQ(reg(PC), PRIV_HANDLER);
        // The (A0)+ row would show 0x3002 here if the operand had been worked out before the
        // privilege check.
        EXPECT_EQ(reg(A0), 0x3000u);
        EXPECT_EQ(reg(USP), 0x6000u);
        // The frame goes to the supervisor stack, six bytes below 0x7000, and the user pointer
        // checked above stays as it was.
        EXPECT_EQ(reg(A7), 0x7000u - 6);
        EXPECT_EQ(flat_peek16(0x7000 - 6), 0x0008u);  // the old SR
        EXPECT_EQ(flat_peek32(0x7000 - 4), CODE);     // the instruction itself
        // Nothing past the opcode is fetched and no operand is read.
        for (const bus_access &b : flat_bus_log()) {
            // The comparison with CODE is strict because the opcode fetch at CODE itself is
            // allowed. Reads of the vector and writes of the frame lie outside this range.
            EXPECT_FALSE(b.kind == 'r' && b.address > CODE && b.address < CODE + 8)
                << "read at " << hex(b.address, 8);
            EXPECT_NE(b.address, 0x3000u);
        }
    }
}

TEST(MoveStatus, LoweringTheMaskTakesAPendingInterrupt)
{
    start({0x46FC, 0x2300, 0x4E71});
    set(A7, 0x7000);
    // The level 4 request arrives while the mask is 7 and so stays pending. The MOVE lowers the
    // mask to 3, and since 4 is above 3 the interrupt is taken within the same step: 16 cycles for
    // the instruction and 44 for the exception.
    m68k_set_irq(4);
    EXPECT_EQ(step(), 16 + 44);
    EXPECT_EQ(reg(PC), IRQ4_HANDLER);
    // Taking the interrupt raises the mask to its own level, while the frame keeps 0x2300, the
    // value the MOVE had just written.
    EXPECT_EQ(reg(SR) & 0x0700, 0x0400u);
    EXPECT_EQ(flat_peek16(0x7000 - 6), 0x2300u);
    // An interrupt returns to the instruction that has not run yet, the NOP, unlike the illegal
    // and privilege frames, which point back at the instruction that caused them.
    EXPECT_EQ(flat_peek32(0x7000 - 4), CODE + 4);
}

// ---- MOVEM and MOVEP ----

TEST(Movem, ResultsAndCycles)
{
    // Distinct values, so that a stored word shows which register it came from. In the row that
    // stores all sixteen, D0 lands at 0x3000, A0 in slot 8 at 0x3010 and A7 in slot 15 at 0x301E.
    const reg_list all_regs = {{D0, 0xD0D0D0D0}, {D1, 0x11}, {D2, 0x22}, {A0, 0x3000},
                               {A1, 0xA1A1A1A1}, {A7, 0x7000}};
    // Each register adds 4 cycles as a word and 8 as a long, so sixteen add 64 or 128. The list is
    // mirrored for predecrement: bit 15 is D0 there, so 0x6080 means D1, D2 and A0. Loading the
    // base through (A0)+ loses the loaded value to the final address, while through plain (A0) the
    // loaded value stays. An empty list still takes its base cycles and leaves A0 alone.
    const move_case cases[] = {
        {"MOVEM.W (A0)+,D0/A0 stores the final address last", {0x4C98, 0x0101},
         {{A0, 0x3000}}, {{0x3000, 16, 0x8001}, {0x3002, 16, 0x1234}}, N,
         {{D0, 0xFFFF8001}, {A0, 0x3004}}, {}, N, 12 + 8},
        {"MOVEM.W (A1),A2 sign-extends into an address register", {0x4C91, 0x0400},
         {{A1, 0x3000}}, {{0x3000, 16, 0x8000}}, 0,
         {{A2, 0xFFFF8000}, {A1, 0x3000}}, {}, 0, 16},
        {"MOVEM.L (A0)+ with an empty list stores A0 unchanged", {0x4CD8, 0x0000},
         {{A0, 0x3000}}, {}, X | Z,
         {{A0, 0x3000}}, {}, X | Z, 12},
        {"MOVEM.W -(A0) with an empty list", {0x48A0, 0x0000},
         {{A0, 0x3000}}, {}, 0,
         {{A0, 0x3000}}, {}, 0, 8},
        {"MOVEM.W all,(A0): 16 registers, 64 extra cycles", {0x4890, 0xFFFF},
         all_regs, {}, 0,
         {{A0, 0x3000}}, {{0x3000, 16, 0xD0D0}, {0x3010, 16, 0x3000}, {0x301E, 16, 0x7000}},
         0, 8 + 64},
        {"MOVEM.L (A0),all: 128 extra cycles, A0 loaded", {0x4CD0, 0xFFFF},
         {{A0, 0x3000}}, {{0x3020, 32, 0x13572468}, {0x303C, 32, 0x00FF0000}}, 0,
         {{A0, 0x13572468}, {A7, 0x00FF0000}}, {}, 0, 12 + 128},
        {"MOVEM.L D1/D2/A0,-(A0) stores A0 as it was", {0x48E0, 0x6080},
         all_regs, {}, 0,
         {{A0, 0x3000 - 12}},
         {{0x3000 - 12, 32, 0x11}, {0x3000 - 8, 32, 0x22}, {0x3000 - 4, 32, 0x3000}}, 0, 8 + 24},
        {"MOVEM.W D0/A1,d16(A0)", {0x48A8, 0x0201, 0x0010},
         all_regs, {}, 0,
         {{PC, CODE + 6}}, {{0x3010, 16, 0xD0D0}, {0x3012, 16, 0xA1A1}}, 0, 12 + 8},
        {"MOVEM.L d16(PC),D1 bases on the displacement word", {0x4CFA, 0x0002, 0x0020},
         {}, {{CODE + 4 + 0x20, 32, 0x0BADF00D}}, 0,
         {{D1, 0x0BADF00D}, {PC, CODE + 6}}, {}, 0, 16 + 8},
        {"MOVEM.W (xxx).W,D2", {0x4CB8, 0x0004, 0x3000},
         {}, {{0x3000, 16, 0x7FFF}}, 0,
         {{D2, 0x00007FFF}}, {}, 0, 16 + 4},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

TEST(Movep, Results)
{
    // MOVEP uses every second byte, high byte first. The first row puts 0xEE at 0x3001, between
    // the two bytes that count, and it must not show in 0xABCD. Storing 0xBEEF at offset 1 touches
    // 0x3001 and 0x3003, so the long at 0x3000 reads 0x00BE00EF. The flags stay as they were.
    const move_case cases[] = {
        {"MOVEP.W (0,A0),D0 keeps the high word", {0x0108, 0x0000},
         {{A0, 0x3000}, {D0, 0x12345678}}, {{0x3000, 8, 0xAB}, {0x3001, 8, 0xEE}, {0x3002, 8, 0xCD}},
         X | N, {{D0, 0x1234ABCD}}, {}, X | N, 16},
        {"MOVEP.L (-2,A0),D1", {0x0348, 0xFFFE},
         {{A0, 0x3002}}, {{0x3000, 8, 0x11}, {0x3002, 8, 0x22}, {0x3004, 8, 0x33}, {0x3006, 8, 0x44}},
         0, {{D1, 0x11223344}}, {}, 0, 24},
        {"MOVEP.W D2,(1,A0)", {0x0588, 0x0001},
         {{A0, 0x3000}, {D2, 0xFFFFBEEF}}, {}, 0,
         {}, {{0x3000, 32, 0x00BE00EF}}, 0, 16},
        {"MOVEP.L D1,(1,A0) writes every second byte", {0x03C8, 0x0001},
         {{A0, 0x3000}, {D1, 0x01020304}}, {}, 0,
         {}, {{0x3000, 32, 0x00010002}, {0x3004, 32, 0x00030004}}, 0, 24},
    };
    run_cases(cases, sizeof cases / sizeof cases[0]);
}

// ---- bus order ----

struct order_case {
    const char *what;
    std::vector<uint16_t> code;
    reg_list regs;
    std::vector<mem_val> mem;
    // Kind, size, address and value of each access. A long that goes out as two words takes two
    // entries, so the table also fixes how an access is split.
    std::vector<bus_access> log;  // after the opcode fetch
};

TEST(MoveBusOrder, EveryAccessInInstructionOrder)
{
    const uint32_t E = CODE + 2;  // first extension word
    // Longs stored through -(An) appear as two word writes, low word first; through the other
    // modes shown they are one 32-bit write. Extension words are read just when their operand
    // needs them: in the first row the source operand is read at 0x3010 before the destination
    // address is fetched. Addresses are logged after masking to 24 bits, so 0x01FF0001 appears as
    // 0xFF0001.
    const order_case cases[] = {
        {"MOVE.W d16(A0),(xxx).L: source ext and read before destination ext and write",
         {0x33E8, 0x0010, 0x0000, 0x4000},
         {{A0, 0x3000}}, {{0x3010, 16, 0x1234}},
         {{'r', 16, E, 0x0010}, {'r', 16, 0x3010, 0x1234},
          {'r', 32, E + 2, 0x4000}, {'w', 16, 0x4000, 0x1234}}},
        {"MOVE.L (xxx).W,d8(A1,D0.W)",
         {0x23B8, 0x3000, 0x0004},
         {{A1, 0x4000}, {D0, 0x10}}, {{0x3000, 32, 0x89ABCDEF}},
         {{'r', 16, E, 0x3000}, {'r', 32, 0x3000, 0x89ABCDEF},
          {'r', 16, E + 2, 0x0004}, {'w', 32, 0x4014, 0x89ABCDEF}}},
        {"MOVE.B #imm,d16(A0)",
         {0x117C, 0x00A5, 0x0002},
         {{A0, 0x3000}}, {},
         {{'r', 16, E, 0x00A5}, {'r', 16, E + 2, 0x0002}, {'w', 8, 0x3002, 0xA5}}},
        {"MOVE.L #imm,(A0): one long fetch, one long write",
         {0x20BC, 0x1122, 0x3344},
         {{A0, 0x3000}}, {},
         {{'r', 32, E, 0x11223344}, {'w', 32, 0x3000, 0x11223344}}},
        {"MOVE.L -(A0),-(A0): low word at the higher address first",
         {0x2120},
         {{A0, 0x2000}}, {{0x1FFC, 32, 0xCAFEBABE}},
         {{'r', 32, 0x1FFC, 0xCAFEBABE}, {'w', 16, 0x1FFA, 0xBABE}, {'w', 16, 0x1FF8, 0xCAFE}}},
        {"MOVE.L D0,-(A7)",
         {0x2F00},
         {{A7, 0x00FF0000}, {D0, 0x12345678}}, {},
         {{'w', 16, 0xFEFFFE, 0x5678}, {'w', 16, 0xFEFFFC, 0x1234}}},
        {"MOVE.L D0,(A0)+: a single long write",
         {0x20C0},
         {{A0, 0x3000}, {D0, 0x12345678}}, {},
         {{'w', 32, 0x3000, 0x12345678}}},
        {"MOVE.L (A0),D0 at an odd address masked to 24 bits",
         {0x2010},
         {{A0, 0x01FF0001}}, {},
         {{'r', 32, 0xFF0001, 0}}},
        {"MOVE SR,-(A7): written, not read",
         {0x40E7},
         {{A7, 0x7000}}, {},
         {{'w', 16, 0x6FFE, 0x2700}}},
        {"MOVEM.L D0/A7,-(A7): A7 first, low word first",
         {0x48E7, 0x8001},
         {{A7, 0x1000}, {D0, 0x11112222}}, {},
         {{'r', 16, E, 0x8001}, {'w', 16, 0x0FFE, 0x1000}, {'w', 16, 0x0FFC, 0x0000},
          {'w', 16, 0x0FFA, 0x2222}, {'w', 16, 0x0FF8, 0x1111}}},
        {"MOVEM.W D1/D0,-(A0): D1 before D0",
         {0x48A0, 0xC000},
         {{A0, 0x3000}, {D0, 0xAAAA}, {D1, 0xBBBB}}, {},
         {{'r', 16, E, 0xC000}, {'w', 16, 0x2FFE, 0xBBBB}, {'w', 16, 0x2FFC, 0xAAAA}}},
        {"MOVEM.L D0/A1,(xxx).W: list, then address, ascending long writes",
         {0x48F8, 0x0201, 0x3000},
         {{D0, 0x01020304}, {A1, 0x05060708}}, {},
         {{'r', 16, E, 0x0201}, {'r', 16, E + 2, 0x3000},
          {'w', 32, 0x3000, 0x01020304}, {'w', 32, 0x3004, 0x05060708}}},
        {"MOVEM.L (A0)+,D0/A1: no read past the last register",
         {0x4CD8, 0x0201},
         {{A0, 0x3000}}, {{0x3000, 32, 0x11}, {0x3004, 32, 0x22}},
         {{'r', 16, E, 0x0201}, {'r', 32, 0x3000, 0x11}, {'r', 32, 0x3004, 0x22}}},
        {"MOVEM.W d8(A0,D1.W),D1/D2: address from D1 before the load",
         {0x4CB0, 0x0006, 0x1002},
         {{A0, 0x3000}, {D1, 0x10}}, {{0x3012, 16, 0x0AAA}, {0x3014, 16, 0x0BBB}},
         {{'r', 16, E, 0x0006}, {'r', 16, E + 2, 0x1002},
          {'r', 16, 0x3012, 0x0AAA}, {'r', 16, 0x3014, 0x0BBB}}},
        {"MOVEP.L D1,(1,A0): every second byte, most significant first",
         {0x03C8, 0x0001},
         {{A0, 0x3000}, {D1, 0x01020304}}, {},
         {{'r', 16, E, 0x0001}, {'w', 8, 0x3001, 0x01}, {'w', 8, 0x3003, 0x02},
          {'w', 8, 0x3005, 0x03}, {'w', 8, 0x3007, 0x04}}},
        {"MOVEP.W (0,A0),D0: never touches A0 + 1",
         {0x0108, 0x0000},
         {{A0, 0x3000}}, {{0x3000, 8, 0xAB}, {0x3002, 8, 0xCD}},
         {{'r', 16, E, 0x0000}, {'r', 8, 0x3000, 0xAB}, {'r', 8, 0x3002, 0xCD}}},
    };
    for (const order_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code);
        set_regs(t.regs);
        for (const mem_val &m : t.mem)
            poke(m);
        // Switched on after the registers and memory are prepared and off again before anything is
        // inspected, so the log covers this one step.
        flat_bus_set_logging(true);
        step();
        flat_bus_set_logging(false);
        std::vector<bus_access> got = flat_bus_log();
        ASSERT_FALSE(got.empty());
        // The opcode fetch is the same for all rows, one word at CODE. It is checked here and then
        // removed, so that the tables list only what follows it.
        EXPECT_EQ(got[0], (bus_access{'r', 16, CODE, t.code[0]}));
        got.erase(got.begin());
        // Ends the test if the counts differ, since the loop below indexes both lists with the
        // same i. An extra access fails here even if all the expected ones are present.
        ASSERT_EQ(got.size(), t.log.size());
        for (size_t i = 0; i < got.size(); i++) {
            SCOPED_TRACE("access " + std::to_string(i));
            EXPECT_EQ(got[i].kind, t.log[i].kind);
            EXPECT_EQ(got[i].size, t.log[i].size);
            EXPECT_EQ(hex(got[i].address, 8), hex(t.log[i].address, 8));
            EXPECT_EQ(hex(got[i].value, 8), hex(t.log[i].value, 8));
        }
    }
}

}  // namespace
