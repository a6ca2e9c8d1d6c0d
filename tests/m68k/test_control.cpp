/*
** Program control of the 68000 core: branches and their costs, the idle-loop
** shortening of BRA, JMP and STOP, DBcc, Scc, subroutine calls and returns,
** traps, and the words of later models that raise vector 4 or 11.
*/
#include "cpu_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cpu_test;

// Gives vectors 2 to 63 a handler address each, so the PC after an exception tells which vector
// was taken. Vectors 0 and 1, the reset stack pointer and PC, are left alone.
void install_vectors(void)
{
    for (uint32_t v = 2; v < 64; v++)
        flat_poke32(4 * v, handler_of(v));
}

// Fresh 68000 with the code at CODE, supervisor mode, mask 7, CCR preset.
void start(const std::vector<uint16_t> &code, uint32_t ccr = 0)
{
    // Mask 7 holds off the level 2 and 3 interrupts that some tests raise, until the instruction
    // under test lowers the mask.
    start_core(code, 0x2700 | ccr);
    install_vectors();
}

// Reference truth of a condition on a CCR value, from the manual's formulas.
bool cond_true(int cc, uint32_t ccr)
{
    // The flags are reduced to bool first because conditions 12 to 15 compare n with v; the raw
    // masks sit at different bit positions and would not compare equal.
    bool c = ccr & C, v = ccr & V, z = ccr & Z, n = ccr & N;
    // Condition codes come in pairs, each odd code being the opposite of the even one before it.
    // The default covers code 15.
    switch (cc) {
    case 0: return true;
    case 1: return false;
    case 2: return !c && !z;
    case 3: return c || z;
    case 4: return !c;
    case 5: return c;
    case 6: return !z;
    case 7: return z;
    case 8: return !v;
    case 9: return v;
    case 10: return !n;
    case 11: return n;
    case 12: return n == v;
    case 13: return n != v;
    case 14: return n == v && !z;
    default: return n != v || z;
    }
}

// Matches the start address of a logged read of any size. It sees only what was logged, so callers
// switch logging on before running the instruction.
bool read_logged(uint32_t address)
{
    for (const bus_access &a : flat_bus_log())
        if (a.kind == 'r' && a.address == address)
            return true;
    return false;
}

// ---- idle loops ----

int executed;
// Installed as flat_instr_hook to count executed instructions. The counter is shared by several
// tests, so each sets it to 0 before use.
void count_instruction(uint32_t) { executed++; }

struct idle_case {
    const char *what;
    std::vector<uint16_t> code;
    uint32_t ccr;
    uint32_t a0;    // JMP (A0) target; 0x3000 holds JMP (A1) back to CODE
    int32_t budget;
    // Can exceed the budget, because an instruction that has begun is charged in full.
    int32_t used;   // what m68k_execute returns
    int runs;       // instructions executed in the slice
};

TEST(ControlIdle, SelfJumpsEndTheSlice)
{
    // A shortened self-jump runs once and uses up the slice. The figures fit dropping the whole
    // passes from the budget and then charging one: 1005 leaves 5, and 10 more cycles overrun by
    // 5, giving 1010. The other rows add up pass by pass: BSR.B costs 18, so 56 runs make 1008,
    // and the pair of 8-cycle JMPs fills 80 in 10 runs.
    const idle_case cases[] = {
        {"BRA.B self", {0x60FE}, 0, CODE, 1000, 1010, 1},
        {"BRA.B self, budget not a multiple", {0x60FE}, 0, CODE, 1005, 1010, 1},
        {"BRA.B self, budget below one pass", {0x60FE}, 0, CODE, 3, 10, 1},
        {"BRA.W self", {0x6000, 0xFFFE}, 0, CODE, 1000, 1010, 1},
        {"JMP (A0) self", {0x4ED0}, 0, CODE, 1000, 1008, 1},
        {"JMP (xxx).W self", {0x4EF8, 0x1000}, 0, CODE, 1000, 1010, 1},
        {"JMP d16(PC) self", {0x4EFA, 0xFFFE}, 0, CODE, 1000, 1010, 1},
        // Not shortened: counted to the end of the slice.
        {"BEQ.B self, taken", {0x67FE}, Z, CODE, 1000, 1000, 100},
        {"BEQ.B self, taken, budget not a multiple", {0x67FE}, Z, CODE, 1005, 1010, 101},
        {"BSR.B self", {0x61FE}, 0, CODE, 1000, 1008, 56},
        {"JMP (A0) elsewhere", {0x4ED0}, 0, 0x3000, 80, 80, 10},
    };
    for (const idle_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, t.ccr);
        // This word is JMP (A1). With A1 at CODE it makes a two-instruction loop that must not be
        // taken for a self-jump.
        flat_poke16(0x3000, 0x4ED1);
        set(M68K_REG_A0, t.a0);
        set(M68K_REG_A1, CODE);
        executed = 0;
        flat_instr_hook = count_instruction;
        EXPECT_EQ(m68k_execute(t.budget), t.used);
        EXPECT_EQ(executed, t.runs);
        // Holds for the two-jump loop as well, since its 10 runs are an even number and end back
        // at CODE.
        EXPECT_EQ(reg(M68K_REG_PC), CODE);
    }
}

TEST(ControlIdle, WithoutSliceCutsSelfJumpsCostTheirOwnCycles)
{
    // With the shortening off, the passes are really executed: 1005 cycles take 101 passes of 10,
    // and 1000 cycles take 125 passes of the 8-cycle JMP (A0).
    const idle_case cases[] = {
        {"BRA.B self", {0x60FE}, 0, CODE, 1000, 1000, 100},
        {"BRA.B self, budget not a multiple", {0x60FE}, 0, CODE, 1005, 1010, 101},
        {"BRA.B self, budget below one pass", {0x60FE}, 0, CODE, 3, 10, 1},
        {"JMP (A0) self", {0x4ED0}, 0, CODE, 1000, 1000, 125},
    };
    // This switch is global and stays in force across the start() calls below, so the test has to
    // put it back to 1 at the end.
    m68k_slice_cuts = 0;
    for (const idle_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, t.ccr);
        set(M68K_REG_A0, t.a0);
        executed = 0;
        flat_instr_hook = count_instruction;
        EXPECT_EQ(m68k_execute(t.budget), t.used);
        EXPECT_EQ(executed, t.runs);
        EXPECT_EQ(reg(M68K_REG_PC), CODE);
    }
    // The checks above are EXPECT, which carry on after a failure, so this restore is still
    // reached and later tests get the default behaviour.
    m68k_slice_cuts = 1;
}

// ---- branches ----

struct branch_case {
    const char *what;
    std::vector<uint16_t> code;
    // Also the flags expected afterwards, since branches leave the CCR unchanged.
    uint32_t ccr;
    uint32_t pc;
    int cycles;
    int32_t pushed;  // return address on the stack, -1 none
    // An untaken word branch skips its displacement without reading it, yet the PC still moves
    // past it.
    bool reads_ext;  // the displacement word is read
};

TEST(ControlBranch, FormsTargetsCostsAndPushes)
{
    // Displacements count from the address after the opcode word, 0x1002: 0x0010 gives 0x1012,
    // 0xFF00 is -256 and gives 0x0F02, and the byte 0x80 is -128 and gives 0x0F82. A byte
    // displacement of 0xFF is plain -1 on this model, so the target is 0x1001.
    const branch_case cases[] = {
        {"BEQ.W not taken", {0x6700, 0x0010}, 0, 0x1004, 12, -1, false},
        {"BEQ.W taken", {0x6700, 0x0010}, Z, 0x1012, 10, -1, true},
        {"BNE.W taken backwards", {0x6600, 0xFF00}, 0, 0x0F02, 10, -1, true},
        {"BNE.B taken", {0x6610}, 0, 0x1012, 10, -1, false},
        {"BNE.B taken backwards", {0x6680}, 0, 0x0F82, 10, -1, false},
        {"BNE.B not taken", {0x6610}, Z, 0x1002, 8, -1, false},
        {"BRA.W", {0x6000, 0x0100}, 0, 0x1102, 10, -1, true},
        {"BRA 0x60FF lands on the odd address", {0x60FF}, 0, 0x1001, 10, -1, false},
        {"BEQ 0x67FF taken", {0x67FF}, Z, 0x1001, 10, -1, false},
        {"BEQ 0x67FF not taken", {0x67FF}, 0, 0x1002, 8, -1, false},
        {"BSR.W", {0x6100, 0x0100}, 0, 0x1102, 18, 0x1004, true},
        {"BSR.B", {0x6102}, 0, 0x1004, 18, 0x1002, false},
        {"BSR 0x61FF", {0x61FF}, 0, 0x1001, 18, 0x1002, false},
    };
    for (const branch_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, t.ccr);
        flat_bus_set_logging(true);
        // A budget of 1 runs a single instruction, because its first charge already uses up the
        // slice.
        EXPECT_EQ(m68k_execute(1), t.cycles);
        EXPECT_EQ(reg(M68K_REG_PC), t.pc);
        if (t.pushed >= 0) {
            EXPECT_EQ(reg(M68K_REG_A7), STACK - 4);
            EXPECT_EQ(flat_peek32(STACK - 4), (uint32_t)t.pushed);
        } else {
            EXPECT_EQ(reg(M68K_REG_A7), STACK);
        }
        // Only rows with a second word have a displacement word whose read can be checked.
        if (t.code.size() > 1) {
            EXPECT_EQ(read_logged(CODE + 2), t.reads_ext);
        }
        EXPECT_EQ(reg(M68K_REG_SR) & 0x1F, t.ccr);
    }
}

TEST(ControlBranch, EveryConditionOnEveryFlagSet)
{
    // Conditions 0 and 1 are left out because in the branch group those two codes are BRA and BSR.
    for (int cc = 2; cc < 16; cc++)
        for (uint32_t ccr = 0; ccr < 32; ccr++) {
            SCOPED_TRACE("cc " + std::to_string(cc) + " ccr " + hex(ccr));
            bool taken = cond_true(cc, ccr);
            // Bcc.B
            start({(uint16_t)(0x6004 | (cc << 8))}, ccr);
            EXPECT_EQ(m68k_execute(1), taken ? 10 : 8);
            // The byte displacement 4 from 0x1002 gives 0x1006; an untaken branch just passes its
            // one word.
            EXPECT_EQ(reg(M68K_REG_PC), taken ? 0x1006u : 0x1002u);
            // Scc D0
            start({(uint16_t)(0x50C0 | (cc << 8))}, ccr);
            set(M68K_REG_D0, 0x12345600);
            EXPECT_EQ(m68k_execute(1), taken ? 6 : 4);
            EXPECT_EQ(reg(M68K_REG_D0), taken ? 0x123456FFu : 0x12345600u);
            // DBcc D0: true falls through, false loops with a count left
            start({(uint16_t)(0x50C8 | (cc << 8)), 0x0010}, ccr);
            set(M68K_REG_D0, 5);
            // A true condition ends the loop without touching the counter. A false one counts 5
            // down to 4 and jumps to 0x1002 + 0x10 = 0x1012.
            EXPECT_EQ(m68k_execute(1), taken ? 12 : 10);
            EXPECT_EQ(reg(M68K_REG_D0), taken ? 5u : 4u);
            EXPECT_EQ(reg(M68K_REG_PC), taken ? 0x1004u : 0x1012u);
        }
}

// ---- DBcc ----

struct dbcc_case {
    const char *what;
    uint16_t opcode;
    uint32_t ccr;
    // Full register values, because the counter is only the low word: 0x12340000 expires to
    // 0x1234FFFF with the upper half intact.
    uint32_t count, count_after;
    uint32_t pc;
    int cycles;
    bool reads_ext;
};

TEST(ControlDbcc, CounterAndCosts)
{
    // The loop ends when the low word goes from 0 to 0xFFFF, so a count of n gives n + 1 passes.
    // The displacement 0xFFF0 is -16, which puts the loop target at 0x1002 - 0x10 = 0x0FF2. The
    // costs are 10 for looping, 12 for a true condition and 14 for expiry.
    const dbcc_case cases[] = {
        {"DBF expires, upper word kept", 0x51C8, 0, 0x12340000, 0x1234FFFF, 0x1004, 14, false},
        {"DBF loops", 0x51C8, 0, 0x00010001, 0x00010000, 0x0FF2, 10, true},
        {"DBF loops from 0xFFFF", 0x51C8, Z, 0x0000FFFF, 0x0000FFFE, 0x0FF2, 10, true},
        {"DBT never counts", 0x50C8, 0, 0x00000000, 0x00000000, 0x1004, 12, false},
        {"DBEQ with Z set falls through", 0x57C8, Z, 0x00000003, 0x00000003, 0x1004, 12, false},
        {"DBEQ with Z clear loops", 0x57C8, 0, 0x00000003, 0x00000002, 0x0FF2, 10, true},
        {"DBNE with Z set expires", 0x56C8, Z, 0xFFFF0000, 0xFFFFFFFF, 0x1004, 14, false},
    };
    for (const dbcc_case &t : cases) {
        // Two registers are tried to check that the register field of the opcode is honoured.
        for (int r : {0, 5}) {
            SCOPED_TRACE(std::string(t.what) + " D" + std::to_string(r));
            start({(uint16_t)(t.opcode | r), 0xFFF0}, t.ccr);
            set(M68K_REG_D0 + r, t.count);
            flat_bus_set_logging(true);
            EXPECT_EQ(m68k_execute(1), t.cycles);
            EXPECT_EQ(reg(M68K_REG_D0 + r), t.count_after);
            EXPECT_EQ(reg(M68K_REG_PC), t.pc);
            // The displacement word is read only when the loop is taken; both ways of falling
            // through step over it.
            EXPECT_EQ(read_logged(CODE + 2), t.reads_ext);
            EXPECT_EQ(reg(M68K_REG_SR) & 0x1F, t.ccr);
        }
    }
}

// ---- Scc ----

struct scc_case {
    const char *what;
    std::vector<uint16_t> code;
    uint32_t ccr;
    uint32_t d1_after;   // data register forms
    // An address of 0 marks a data register row and selects the shorter check in the loop.
    uint32_t address;    // memory forms: the byte written, 0 none
    uint32_t value;
    uint32_t a_after;    // the address register after (memory forms)
    int cycles;
};

TEST(ControlScc, DataRegisterAndMemoryForms)
{
    // The indexed row adds D0.W, which is 2, and the displacement 4 to 0x3000, giving 0x3006.
    // Memory forms cost the same for a true and a false condition, while D1 takes 6 or 4.
    const scc_case cases[] = {
        {"SEQ D1, Z set", {0x57C1}, Z, 0xAABBCCFF, 0, 0, 0, 6},
        {"SEQ D1, Z clear", {0x57C1}, 0, 0xAABBCC00, 0, 0, 0, 4},
        {"ST D1", {0x50C1}, 0, 0xAABBCCFF, 0, 0, 0, 6},
        {"SF D1", {0x51C1}, 0x1F, 0xAABBCC00, 0, 0, 0, 4},
        {"SNE (A0), Z set", {0x56D0}, Z, 0, 0x3000, 0x00, 0x3000, 12},
        {"SNE (A0), Z clear", {0x56D0}, 0, 0, 0x3000, 0xFF, 0x3000, 12},
        {"ST (A0)+", {0x50D8}, 0, 0, 0x3000, 0xFF, 0x3001, 12},
        {"SF -(A0)", {0x51E0}, 0, 0, 0x2FFF, 0x00, 0x2FFF, 14},
        {"ST d16(A0)", {0x50E8, 0x0010}, 0, 0, 0x3010, 0xFF, 0x3000, 16},
        {"ST d8(A0,D0.W)", {0x50F0, 0x0004}, 0, 0, 0x3006, 0xFF, 0x3000, 18},
        {"ST (xxx).W", {0x50F8, 0x3020}, 0, 0, 0x3020, 0xFF, 0x3000, 16},
        {"ST (xxx).L", {0x50F9, 0x0000, 0x3030}, 0, 0, 0x3030, 0xFF, 0x3000, 20},
    };
    for (const scc_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, t.ccr);
        set(M68K_REG_D0, 2);
        set(M68K_REG_D1, 0xAABBCC55);
        set(M68K_REG_A0, 0x3000);
        // 0x5A is neither 0x00 nor 0xFF, so either result proves that the byte was written.
        if (t.address)
            flat_poke8(t.address, 0x5A);
        flat_bus_set_logging(true);
        EXPECT_EQ(m68k_execute(1), t.cycles);
        if (t.address == 0) {
            EXPECT_EQ(reg(M68K_REG_D1), t.d1_after);
            continue;
        }
        EXPECT_EQ(flat_peek8(t.address), t.value);
        EXPECT_EQ(reg(M68K_REG_A0), t.a_after);
        // One byte write and no data read: only the stream is read.
        int writes = 0;
        for (const bus_access &a : flat_bus_log()) {
            if (a.kind == 'w') {
                writes++;
                EXPECT_EQ(a.size, 8);
                EXPECT_EQ(a.address, t.address);
            } else {
                // The longest row has three words, so the reads allowed are those from CODE up to
                // CODE + 5.
                EXPECT_TRUE(a.address >= CODE && a.address < CODE + 6) << hex(a.address);
            }
        }
        EXPECT_EQ(writes, 1);
    }
}

TEST(ControlScc, A7ByteFormsStepByTwo)
{
    start({0x50DF});  // ST (A7)+
    EXPECT_EQ(m68k_execute(1), 12);
    // A byte operand moves A7 by 2 to keep the stack pointer even, where another address register
    // would move by 1.
    EXPECT_EQ(reg(M68K_REG_A7), STACK + 2);
    EXPECT_EQ(flat_peek8(STACK), 0xFFu);

    // A fresh start puts A7 back at STACK, which the postincrement form had moved.
    start({0x50E7});  // ST -(A7)
    EXPECT_EQ(m68k_execute(1), 14);
    EXPECT_EQ(reg(M68K_REG_A7), STACK - 2);
    EXPECT_EQ(flat_peek8(STACK - 2), 0xFFu);
}

// ---- jumps and subroutines ----

struct jump_case {
    const char *what;
    // The first word holds only the addressing mode bits; the loop adds the JMP or JSR opcode to
    // them.
    std::vector<uint16_t> code;
    uint32_t target;
    // The address after the last extension word, so it depends on the mode: 0x1002 for (A0) but
    // 0x1006 for an absolute long target.
    uint32_t ret;   // pushed by JSR
    int jmp_cycles;
};

TEST(ControlJump, JmpAndJsrEveryMode)
{
    // A0 = 0x3000, D2 = -4 (word index)
    const jump_case cases[] = {
        {"(A0)", {0x0010}, 0x3000, 0x1002, 8},
        {"d16(A0)", {0x0028, 0x0100}, 0x3100, 0x1004, 10},
        {"d8(A0,D2.W)", {0x0030, 0x2010}, 0x300C, 0x1004, 14},
        {"(xxx).W", {0x0038, 0x8000}, 0xFFFF8000, 0x1004, 10},
        {"(xxx).L", {0x0039, 0x0002, 0x4000}, 0x24000, 0x1006, 12},
        {"d16(PC)", {0x003A, 0x0100}, 0x1102, 0x1004, 10},
        {"d8(PC,D2.W)", {0x003B, 0x2010}, 0x100E, 0x1004, 14},
    };
    for (const jump_case &t : cases) {
        for (bool jsr : {false, true}) {
            SCOPED_TRACE(std::string(jsr ? "JSR " : "JMP ") + t.what);
            std::vector<uint16_t> code = t.code;
            code[0] |= jsr ? 0x4E80 : 0x4EC0;
            start(code);
            set(M68K_REG_A0, 0x3000);
            set(M68K_REG_D2, 0x1234FFFC);
            // JSR costs 8 cycles more than JMP in every mode listed, for pushing the return
            // address.
            EXPECT_EQ(m68k_execute(1), t.jmp_cycles + (jsr ? 8 : 0));
            EXPECT_EQ(reg(M68K_REG_PC), t.target);
            if (jsr) {
                EXPECT_EQ(reg(M68K_REG_A7), STACK - 4);
                EXPECT_EQ(flat_peek32(STACK - 4), t.ret);
            } else {
                EXPECT_EQ(reg(M68K_REG_A7), STACK);
            }
        }
    }
}

TEST(ControlJump, FullAddressKeptMaskAppliedAtFetch)
{
    start({0x4ED0});
    set(M68K_REG_A0, 0x01000200);
    // A NOP at the address left after the top byte is dropped, so that the second execute has
    // something to fetch.
    flat_poke16(0x200, 0x4E71);
    EXPECT_EQ(m68k_execute(1), 8);
    EXPECT_EQ(reg(M68K_REG_PC), 0x01000200u);
    flat_bus_set_logging(true);
    EXPECT_EQ(m68k_execute(1), 4);
    // An ASSERT because the next line reads the first entry, which would be out of bounds on an
    // empty log.
    ASSERT_FALSE(flat_bus_log().empty());
    EXPECT_EQ(flat_bus_log()[0].address, 0x000200u);
}

TEST(ControlReturn, RtsAndRtr)
{
    // RTS
    start({0x4E75});
    set(M68K_REG_A7, STACK - 4);
    flat_poke32(STACK - 4, 0x00012346);
    EXPECT_EQ(m68k_execute(1), 16);
    EXPECT_EQ(reg(M68K_REG_PC), 0x00012346u);
    EXPECT_EQ(reg(M68K_REG_A7), STACK);

    // RTR: the popped word's low five bits only; the system byte stays.
    struct { uint16_t word; uint32_t sr_before, sr_after; } rtr[] = {
        {0xFFFF, 0x2700, 0x271F},
        {0x0000, 0x271F, 0x2700},
        {0xA015, 0x2300, 0x2315},
    };
    for (const auto &t : rtr) {
        SCOPED_TRACE(hex(t.word));
        start({0x4E77});
        set(M68K_REG_SR, t.sr_before);
        set(M68K_REG_A7, STACK - 6);
        flat_poke16(STACK - 6, t.word);
        flat_poke32(STACK - 4, 0x2000);
        EXPECT_EQ(m68k_execute(1), 20);
        // From 0xA015 only 0x15 reaches the CCR, and the system byte 0x23 stays, giving 0x2315.
        EXPECT_EQ(reg(M68K_REG_SR), t.sr_after);
        EXPECT_EQ(reg(M68K_REG_PC), 0x2000u);
        EXPECT_EQ(reg(M68K_REG_A7), STACK);
    }
}

TEST(ControlReturn, RteRestoresSrAndSwitchesStacks)
{
    start({0x4E73});
    set(M68K_REG_USP, USER_STACK);
    set(M68K_REG_A7, STACK - 6);
    // The popped status word 0x0013 has the supervisor bit clear, so RTE also switches A7 to the
    // user stack pointer.
    flat_poke16(STACK - 6, 0x0013);
    flat_poke32(STACK - 4, 0x2000);
    EXPECT_EQ(m68k_execute(1), 20);
    EXPECT_EQ(reg(M68K_REG_SR), 0x0013u);
    EXPECT_EQ(reg(M68K_REG_PC), 0x2000u);
    EXPECT_EQ(reg(M68K_REG_A7), USER_STACK);
    // The supervisor pointer is saved after the 6-byte frame has been popped, so it is back at
    // STACK.
    EXPECT_EQ(reg(M68K_REG_ISP), STACK);
}

TEST(ControlReturn, RteTakesAPendingInterruptWithThePoppedPc)
{
    start({0x4E73});
    m68k_set_irq(3);  // held off by mask 7
    set(M68K_REG_A7, STACK - 6);
    flat_poke16(STACK - 6, 0x2000);
    flat_poke32(STACK - 4, 0x2222);
    // RTE costs 20 and the interrupt 44. Both fall in one slice because the popped status word
    // lowers the mask to 0 and lets the waiting level 3 in at once.
    EXPECT_EQ(m68k_execute(1), 20 + 44);
    EXPECT_EQ(reg(M68K_REG_PC), handler_of(24 + 3));
    EXPECT_EQ(reg(M68K_REG_SR), 0x2300u);
    // The interrupt pushes its frame where the popped one was, so the stack holds the same status
    // word and PC again, now as the place to return to.
    EXPECT_EQ(reg(M68K_REG_A7), STACK - 6);
    EXPECT_EQ(flat_peek16(STACK - 6), 0x2000u);
    EXPECT_EQ(flat_peek32(STACK - 4), 0x2222u);
}

// ---- privileged instructions in user mode ----

TEST(ControlPrivilege, UserModeRaisesVector8BeforeAnyFetch)
{
    struct { const char *what; std::vector<uint16_t> code; } cases[] = {
        {"STOP", {0x4E72, 0x2000}},
        {"RTE", {0x4E73}},
        {"RESET", {0x4E70}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, C);
        enter_user_mode();
        set(M68K_REG_SR, C);
        // A marker at the top of the user stack, where an RTE that ignored the privilege check
        // would start popping.
        flat_poke32(USER_STACK, 0xDEADBEEF);
        flat_bus_set_logging(true);
        EXPECT_EQ(m68k_execute(1), 34);
        EXPECT_EQ(reg(M68K_REG_PC), handler_of(8));
        EXPECT_EQ(reg(M68K_REG_A7), STACK - 6);
        // The frame holds the status word from before the exception: user mode with only C set.
        EXPECT_EQ(flat_peek16(STACK - 6), 0x0001u);
        EXPECT_EQ(flat_peek32(STACK - 4), CODE);
        EXPECT_EQ(reg(M68K_REG_USP), USER_STACK);  // nothing popped
        // The privilege check comes before the operand fetch, so STOP must not have read its
        // status word.
        EXPECT_FALSE(read_logged(CODE + 2));
        EXPECT_EQ(m68ki_cpu.stop_state, 0u);
    }
}

// ---- STOP and RESET ----

TEST(ControlStop, EndsTheSliceAndWaitsForAnInterrupt)
{
    start({0x4E72, 0x2000});
    // STOP itself costs 4 cycles, but the stopped processor uses up the rest of the slice.
    EXPECT_EQ(m68k_execute(1000), 1000);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
    EXPECT_EQ(reg(M68K_REG_SR), 0x2000u);
    EXPECT_EQ(m68ki_cpu.stop_state & 1, 1u);
    // Stopped slices use their whole budget and run nothing.
    executed = 0;
    flat_instr_hook = count_instruction;
    EXPECT_EQ(m68k_execute(500), 500);
    EXPECT_EQ(executed, 0);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
    // An interrupt above the new mask wakes it.
    flat_poke16(handler_of(26), 0x4E71);
    // Level 2 is above the mask of 0 that STOP loaded; with the mask of 7 from start() it would be
    // held off.
    m68k_set_irq(2);
    m68k_execute(1);
    EXPECT_EQ(m68ki_cpu.stop_state, 0u);
    // The count is still 0 from the stopped slice, so 1 means that only the NOP in the handler ran
    // after waking.
    EXPECT_EQ(executed, 1);
    // The interrupt returns to the instruction after STOP, so the program goes on instead of
    // stopping again.
    EXPECT_EQ(flat_peek32(STACK - 4), CODE + 4);
    EXPECT_EQ(reg(M68K_REG_PC), handler_of(26) + 2);
}

TEST(ControlStop, SliceLengths)
{
    // The 4 cycles of STOP are the minimum: a budget of 2 returns 4, while 7 is used exactly.
    struct { int32_t budget, used; } cases[] = {{1000, 1000}, {4, 4}, {2, 4}, {7, 7}};
    for (const auto &t : cases) {
        SCOPED_TRACE(t.budget);
        start({0x4E72, 0x2700});
        EXPECT_EQ(m68k_execute(t.budget), t.used);
    }
}

TEST(ControlStop, InterruptAllowedByTheNewMaskIsTakenAtOnce)
{
    start({0x4E72, 0x2000});
    // Raised before STOP runs and held off by mask 7. Loading 0x2000 lowers the mask, so the
    // processor does not stay stopped.
    m68k_set_irq(3);
    EXPECT_EQ(m68k_execute(1000), 1000);  // the interrupt's cycles fall out
    EXPECT_EQ(m68ki_cpu.stop_state, 0u);
    EXPECT_EQ(reg(M68K_REG_PC), handler_of(27));
    EXPECT_EQ(flat_peek32(STACK - 4), CODE + 4);
    EXPECT_EQ(flat_peek16(STACK - 6), 0x2000u);
}

TEST(ControlStop, WithoutSliceCutsTheSliceEndsAfterItsOwnCycles)
{
    // Global switch, put back to 1 at the end of the test.
    m68k_slice_cuts = 0;
    start({0x4E72, 0x2000});
    // With slice cuts off, execute returns after the 4 cycles of STOP instead of using the other
    // 996, but the processor is stopped all the same.
    EXPECT_EQ(m68k_execute(1000), 4);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
    EXPECT_EQ(m68ki_cpu.stop_state & 1, 1u);
    EXPECT_EQ(m68k_execute(500), 500);  // stopped, as before
    // An interrupt the new mask allows: taken at once, its cycles counted.
    start({0x4E72, 0x2000});
    m68k_set_irq(3);
    // The 44 cycles of the interrupt now show in the result; in the test before this one the total
    // stays at the budget.
    EXPECT_EQ(m68k_execute(1000), 4 + 44);
    EXPECT_EQ(m68ki_cpu.stop_state, 0u);
    EXPECT_EQ(reg(M68K_REG_PC), handler_of(27));
    m68k_slice_cuts = 1;
}

TEST(ControlMisc, ResetAndNop)
{
    start({0x4E70}, 0x15);
    EXPECT_EQ(m68k_execute(1), 132);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 2);
    // 0x15 sets X, Z and C. The flags and the system byte must both come through RESET unchanged.
    EXPECT_EQ(reg(M68K_REG_SR), 0x2715u);

    start({0x4E71}, 0x15);
    EXPECT_EQ(m68k_execute(1), 4);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 2);
    EXPECT_EQ(reg(M68K_REG_SR), 0x2715u);
}

// ---- traps and exception words ----

struct exception_case {
    const char *what;
    std::vector<uint16_t> code;
    uint32_t ccr;
    // 0 can mean "none" because vector 0 belongs to the reset and none of the instructions here
    // raises it.
    uint32_t vector;    // 0: no exception
    // TRAP and TRAPV stack the address after the instruction, so a return continues; illegal and
    // line words stack their own address.
    uint32_t stacked;   // stacked pc
    int cycles;
};

TEST(ControlTrap, TrapsAndExceptionWords)
{
    // TRAP #n uses vector 32 + n, so #15 takes 47. The second TRAPV row sets each flag except V,
    // to show that V alone decides.
    const exception_case cases[] = {
        {"TRAP #0", {0x4E40}, 0, 32, CODE + 2, 34},
        {"TRAP #15", {0x4E4F}, 0, 47, CODE + 2, 34},
        {"TRAPV, V set", {0x4E76}, V, 7, CODE + 2, 34},
        {"TRAPV, V clear", {0x4E76}, N | Z | C | X, 0, 0, 4},
        {"ILLEGAL", {0x4AFC}, 0, 4, CODE, 34},
        {"line 1010", {0xA123}, 0, 10, CODE, 34},
        {"line 1111", {0xF500}, 0, 11, CODE, 34},
        {"unassigned word", {0x4E7F}, 0, 4, CODE, 34},
    };
    for (const exception_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, t.ccr);
        EXPECT_EQ(m68k_execute(1), t.cycles);
        if (t.vector == 0) {
            EXPECT_EQ(reg(M68K_REG_PC), CODE + 2);
            EXPECT_EQ(reg(M68K_REG_A7), STACK);
            continue;
        }
        EXPECT_EQ(reg(M68K_REG_PC), handler_of(t.vector));
        EXPECT_EQ(reg(M68K_REG_A7), STACK - 6);
        EXPECT_EQ(flat_peek16(STACK - 6), 0x2700u | t.ccr);
        EXPECT_EQ(flat_peek32(STACK - 4), t.stacked);
    }
}

// ---- later models ----

// The FPU form runs on the 68040 and the PMMU form on the models with a
// PMMU (their own tests are test_fpu.cpp and test_pmmu.cpp); every other
// model, and every other word, raises the 68000's exception.
TEST(ControlLater, WordsOfLaterModelsRaiseTheir68000Exception)
{
    enum runs { NOWHERE, FPU_MODELS, PMMU_MODELS };
    // Rows that leave out the last member get NOWHERE, meaning that the word raises its exception
    // on each model.
    struct { const char *what; uint16_t word; uint32_t vector; runs on = NOWHERE; } cases[] = {
        {"EXTB.L D0", 0x49C0, 4},  {"BKPT #3", 0x484B, 4},   {"MOVEC", 0x4E7A, 4},
        {"RTD", 0x4E74, 4},        {"TRAPT", 0x50FC, 4},     {"TRAPNE.W", 0x56FA, 4},
        {"LINK.L A7", 0x480F, 4},  {"CHK.L D1,D2", 0x4501, 4}, {"TST.W A0", 0x4A48, 4},
        {"PACK -(A7),-(A7)", 0x8F4F, 4}, {"BFEXTU (A0)", 0xE9D0, 4}, {"CAS.B D0,(A7)+", 0x0ADF, 4},
        {"FPU form", 0xF200, 11, FPU_MODELS}, {"PMMU", 0xF000, 11, PMMU_MODELS}, {"cpgen", 0xF800, 11},
        {"cpDBcc", 0xF448, 11},    {"MOVE16", 0xF620, 11},   {"PFLUSHA", 0xF518, 11},
    };
    for (int model = M68K_CPU_TYPE_68000; model <= M68K_CPU_TYPE_SCC68070; model++) {
        for (const auto &t : cases) {
            SCOPED_TRACE(std::string(t.what) + " model " + std::to_string(model));
            start({t.word});
            m68k_set_cpu_type((unsigned)model);
            // The 68000 pushes 6 bytes, status word and PC. Later models push 8, with a format and
            // vector word on top.
            bool frame0 = model != M68K_CPU_TYPE_68000;
            // User mode: MOVEC must not turn into a privilege violation.
            enter_user_mode();
            // has_pmmu is read from the core once the model has been set, so it reflects the model
            // under test.
            bool runs = (t.on == FPU_MODELS && model == M68K_CPU_TYPE_68040) ||
                        (t.on == PMMU_MODELS && m68ki_cpu.has_pmmu);
            if (runs) {
                // Extension word 0: FMOVE FP0,FP0 or PMOVE D0,TC.
                m68k_execute(1);
                EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
                // An unchanged user stack pointer confirms that no exception was taken, since that
                // would have switched A7 to the supervisor stack.
                EXPECT_EQ(reg(M68K_REG_A7), USER_STACK);
                continue;
            }
            int32_t used = m68k_execute(1);
            // For later models the expected cost comes from the core's own table, so this checks
            // that the right entry is charged, not the figure itself.
            int32_t expected = model == M68K_CPU_TYPE_68000 ? 34 : (int32_t)m68ki_cpu.exception_cycle_row[t.vector];
            EXPECT_EQ(used, expected);
            EXPECT_EQ(reg(M68K_REG_PC), handler_of(t.vector));
            uint32_t sp = STACK - (frame0 ? 8 : 6);
            EXPECT_EQ(reg(M68K_REG_A7), sp);
            EXPECT_EQ(flat_peek16(sp), 0x0000u);
            EXPECT_EQ(flat_peek32(sp + 2), CODE);
            if (frame0) {
                // Format 0 leaves the top four bits clear, so the word is just the vector's
                // offset: 0x10 for vector 4 and 0x2C for vector 11.
                EXPECT_EQ(flat_peek16(sp + 6), t.vector * 4);
            }
        }
    }
}

// Every assigned word whose 68000 base cycles are 0 (RESET aside) belongs to
// a later model; each raises vector 4, or vector 11 in line 1111, for 34 cycles.
TEST(ControlLater, WordCountsPerException)
{
    // The core is set up once, without code. The loop then only replaces the opcode at CODE and
    // resets SR, A7 and PC, which is enough because each word tried ends in an exception.
    start({});
    int v4 = 0, v11 = 0, v10 = 0;
    for (uint32_t w = 0; w < 0x10000; w++) {
        bool line_f = (w >> 12) == 0xF, line_a = (w >> 12) == 0xA;
        // RESET (0x4E70) is left out by hand: its base cost in the table is 0 as well, but it is a
        // 68000 instruction.
        bool later = m68ki_entry_of(w) >= 0 && m68ki_cycles[0][w] == 0 && w != 0x4E70;
        if (!later && !line_f && !line_a)
            continue;
        SCOPED_TRACE(hex(w));
        flat_poke16(CODE, w);
        set(M68K_REG_SR, 0x2700);
        set(M68K_REG_A7, STACK);
        set(M68K_REG_PC, CODE);
        // ASSERT ends the test at the first bad word, which avoids thousands of repeated failures.
        ASSERT_EQ(m68k_execute(1), 34);
        uint32_t vector = line_f ? 11 : line_a ? 10 : 4;
        ASSERT_EQ(reg(M68K_REG_PC), handler_of(vector));
        ASSERT_EQ(flat_peek32(STACK - 4), CODE);
        if (later && vector == 4)
            v4++;
        else if (later && vector == 11)
            v11++;
        else if (line_a)
            v10++;
    }
    // The same 1604 that the census test expects for later-model words raising illegal
    // instruction, so a change to the opcode table has to update both.
    EXPECT_EQ(v4, 1604);
    EXPECT_EQ(v11, 2553 + 8);  // the coprocessor, FPU and PMMU forms and MOVE16
    EXPECT_EQ(v10, 4096);
}

} // namespace
