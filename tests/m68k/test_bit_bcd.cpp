/*
** Bit instructions, TAS and the decimal instructions of the 68000 core:
** results, the flags each one may and may not touch, bit numbering modulo
** 32 and 8, extension-word order, A7 byte stepping, bus order and the base
** cycles charged.
*/
#include "cpu_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cpu_test;

// start() installs this as the vector 4 handler, so a PC equal to it after one step means the word
// raised illegal instruction.
const uint32_t ILLEGAL_HANDLER = 0x2000;

// Fresh core with the code at CODE, supervisor mode, CCR preset.
void start(const std::vector<uint16_t> &code, uint32_t ccr = 0)
{
    // 0x2700 sets the supervisor bit and interrupt mask 7. The flags are ORed into the low five
    // bits, so ccr must stay within 0x00 to 0x1F.
    start_core(code, 0x2700 | ccr, {{4, ILLEGAL_HANDLER}});
}

// ---- bit instructions on a data register ----

struct reg_bit_case {
    const char *what;
    // The length also gives the expected PC advance, two bytes per word, so a row must hold
    // exactly the words the instruction consumes.
    std::vector<uint16_t> code;  // opcode (and bit-number word)
    // Static forms take the bit number from their second word. Their d1 of 0 is only loaded and
    // checked for being left alone.
    uint32_t d0, d1;             // destination D0, bit number in D1
    uint32_t d0_after;
    // Z reports the bit as it was before the operation: BSET #31 on 0 expects Z set although the
    // bit ends up as 1.
    bool z;
    int cycles;
};

TEST(BitInstructions, DataRegisterDestination)
{
    // Register operands number bits modulo 32: 33 and 0x41 (65) both select bit 1, and 63 selects
    // bit 31. The two dynamic BCLR rows, bits 0 and 20, expect the same 10 cycles, so the charge
    // must not depend on the bit's position.
    const reg_bit_case cases[] = {
        {"BTST D1,D0 bit 33 -> bit 1, set", {0x0300}, 0x00000002, 33, 0x00000002, false, 6},
        {"BTST D1,D0 bit 33 -> bit 1, clear", {0x0300}, 0xFFFFFFFD, 33, 0xFFFFFFFD, true, 6},
        {"BTST #31,D0", {0x0800, 31}, 0x80000000, 0, 0x80000000, false, 10},
        {"BTST #0x41,D0 (modulo 32)", {0x0800, 0x41}, 0x00000002, 0, 0x00000002, false, 10},
        {"BSET #31,D0 on 0", {0x08C0, 31}, 0, 0, 0x80000000, true, 12},
        {"BSET D1,D0 on a set bit", {0x03C0}, 0x00010000, 16, 0x00010000, false, 8},
        {"BCHG D1,D0 on a set bit", {0x0340}, 0x00000100, 8, 0x00000000, false, 8},
        {"BCHG D1,D0 on a clear bit", {0x0340}, 0x00000000, 8, 0x00000100, true, 8},
        {"BCHG #63,D0", {0x0840, 63}, 0x00000000, 0, 0x80000000, true, 12},
        {"BCLR D1,D0 bit 0", {0x0380}, 0xFFFFFFFF, 0, 0xFFFFFFFE, false, 10},
        {"BCLR D1,D0 bit 20 (same maximum)", {0x0380}, 0xFFFFFFFF, 20, 0xFFEFFFFF, false, 10},
        {"BCLR #5,D0 on a clear bit", {0x0880, 5}, 0x12345658, 0, 0x12345658, true, 14},
        {"BCLR #17,D0", {0x0880, 17}, 0xFFFFFFFF, 0, 0xFFFDFFFF, false, 14},
    };
    for (const reg_bit_case &t : cases) {
        // N, V, C and X must survive; Z is preset opposite to the expectation.
        for (uint32_t others : {0u, X | N | V | C}) {
            SCOPED_TRACE(std::string(t.what) + " others " + hex(others));
            // start() gives a fresh core, so the data registers are loaded after it.
            start(t.code, others | (t.z ? 0 : Z));
            m68k_set_reg(M68K_REG_D0, t.d0);
            m68k_set_reg(M68K_REG_D1, t.d1);
            EXPECT_EQ(step(), t.cycles);
            EXPECT_EQ(reg(M68K_REG_D0), t.d0_after);
            EXPECT_EQ(reg(M68K_REG_D1), t.d1);
            // Comparing the whole CCR catches both a wrong Z and any other flag the instruction
            // disturbed.
            EXPECT_EQ(ccr(), others | (t.z ? Z : 0));
            EXPECT_EQ(reg(M68K_REG_PC), CODE + 2 * (uint32_t)t.code.size());
        }
    }
}

// ---- bit instructions on memory ----

struct mem_bit_case {
    const char *what;
    std::vector<uint16_t> code;
    uint32_t d1;              // bit number of the dynamic forms
    uint32_t a0;              // A0 (A7 for the pi7/pd7 forms is set from a7)
    uint32_t a7;
    // This is the effective address after any predecrement or displacement, so it can differ from
    // a0: BCHG #0,-(A0) starts with A0 at 0x4000 and works on 0x3FFF.
    uint32_t addr, byte;      // operand location and value
    uint32_t byte_after;
    bool z;
    // Both registers are checked in every row, so a mode that uses one also proves that the other
    // is left untouched.
    uint32_t a0_after, a7_after;
    int cycles;
};

TEST(BitInstructions, MemoryDestination)
{
    const uint32_t A = 0x4000;
    // Memory operands are bytes and number bits modulo 8: 9 selects bit 1, and 11 selects bit 3,
    // mask 0x08. The displacement 0xFFFE is sign-extended to -2. Byte steps on A7 are 2, so -(A7)
    // from 0x5000 works on 0x4FFE. In the dynamic PC-relative form the displacement word comes
    // directly after the opcode, so its base is 0x1002 and the operand is at 0x1102.
    const mem_bit_case cases[] = {
        {"BTST D1,(A0) bit 9 -> bit 1", {0x0310}, 9, A, STACK, A, 0x02, 0x02, false, A, STACK, 8},
        {"BTST D1,(A0) bit 9 clear", {0x0310}, 9, A, STACK, A, 0xFD, 0xFD, true, A, STACK, 8},
        {"BSET D1,(A0)+", {0x03D8}, 7, A, STACK, A, 0x00, 0x80, true, A + 1, STACK, 12},
        {"BCHG #0,-(A0)", {0x0860, 0}, 0, A, STACK, A - 1, 0x01, 0x00, false, A - 1, STACK, 18},
        {"BCLR.B #3,(A7)+", {0x089F, 3}, 0, A, 0x5000, 0x5000, 0xFF, 0xF7, false, A, 0x5002, 16},
        {"BSET D1,-(A7)", {0x03E7}, 2, A, 0x5000, 0x4FFE, 0x00, 0x04, true, A, 0x4FFE, 14},
        {"BCHG D1,d16(A0)", {0x0368, 0xFFFE}, 11, A, STACK, A - 2, 0x08, 0x00, false, A, STACK, 16},
        {"BSET #6,(xxx).W", {0x08F8, 6, 0x4010}, 0, A, STACK, 0x4010, 0x00, 0x40, true, A, STACK, 20},
        {"BCLR D1,(xxx).L", {0x03B9, 0x0000, 0x4020}, 4, A, STACK, 0x4020, 0x10, 0x00, false, A, STACK, 20},
        // The displacement word follows the bit number; its own address is
        // the base: 0x1004 + 0x0100.
        {"BTST #2,d16(PC)", {0x083A, 2, 0x0100}, 0, A, STACK, 0x1104, 0x04, 0x04, false, A, STACK, 16},
        {"BTST D1,d16(PC)", {0x033A, 0x0100}, 2, A, STACK, 0x1102, 0x00, 0x00, true, A, STACK, 12},
    };
    for (const mem_bit_case &t : cases) {
        for (uint32_t others : {0u, X | N | V | C}) {
            SCOPED_TRACE(std::string(t.what) + " others " + hex(others));
            start(t.code, others | (t.z ? 0 : Z));
            m68k_set_reg(M68K_REG_D1, t.d1);
            m68k_set_reg(M68K_REG_A0, t.a0);
            // This replaces the stack pointer that start() set up; rows that do not involve A7
            // pass STACK and expect it back.
            m68k_set_reg(M68K_REG_A7, t.a7);
            flat_poke8(t.addr, t.byte);
            EXPECT_EQ(step(), t.cycles);
            // BTST rows have byte_after equal to byte, which checks that a test leaves memory as
            // it was.
            EXPECT_EQ(flat_peek8(t.addr), t.byte_after);
            EXPECT_EQ(ccr(), others | (t.z ? Z : 0));
            EXPECT_EQ(reg(M68K_REG_A0), t.a0_after);
            EXPECT_EQ(reg(M68K_REG_A7), t.a7_after);
            EXPECT_EQ(reg(M68K_REG_PC), CODE + 2 * (uint32_t)t.code.size());
        }
    }
}

TEST(BitInstructions, ImmediateDestinationTestsLowByte)
{
    // BTST D0,#imm: bit (D0 mod 8) of the immediate's low byte.
    const struct { uint32_t d0; uint16_t imm; bool z; } cases[] = {
        {12, 0x0010, false}, {12, 0x10EF, true}, {7, 0x0080, false}, {15, 0x8000, true},
    };
    // The high byte of the immediate is a decoy. 12 mod 8 is bit 4: in 0x10EF the high byte has it
    // set but the low byte 0xEF does not, so Z is set. In the same way 15 selects bit 7, which
    // 0x8000 has only in its high byte.
    for (const auto &t : cases) {
        SCOPED_TRACE(hex(t.imm));
        start({0x013C, t.imm});
        m68k_set_reg(M68K_REG_D0, t.d0);
        EXPECT_EQ(step(), 8);
        EXPECT_EQ(ccr(), t.z ? Z : 0u);
        EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
    }
}

TEST(BitInstructions, ReadModifyWriteBusOrder)
{
    // BCHG #1,d16(A0): bit-number word, displacement, byte read, byte write
    // to the same address.
    start({0x0868, 1, 0x0010});
    // A0 becomes 0x7FFF3000. Adding 0x10 gives 0x7FFF3010, and the 24-bit address bus drops the
    // top byte, so the log must show 0xFF3010.
    m68k_set_reg(M68K_REG_A0, 0x00FF3000 | 0x7F000000);
    flat_poke8(0xFF3010, 0x03);
    // Logging starts after the setup, so the first entry expected is the opcode fetch.
    flat_bus_set_logging(true);
    step();
    // Bit 1 of 0x03 is set, so the change writes back 0x01. Instruction words are 16-bit reads,
    // while the operand is read and written as a byte.
    const std::vector<bus_access> want = {
        {'r', 16, CODE, 0x0868}, {'r', 16, CODE + 2, 1}, {'r', 16, CODE + 4, 0x0010},
        {'r', 8, 0xFF3010, 0x03}, {'w', 8, 0xFF3010, 0x01},
    };
    // Whole-log equality also fails on an extra, missing or reordered access.
    EXPECT_EQ(flat_bus_log(), want);
}

TEST(BitInstructions, InvalidModesAreIllegal)
{
    // Static BTST #,#imm; static forms on An; BCHG/BCLR/BSET on PC-relative
    // and immediate destinations; TAS on An and on PC-relative modes.
    const uint16_t words[] = {0x083C, 0x0808, 0x0848, 0x087A, 0x08BB, 0x08FC,
                              0x017A, 0x01BB, 0x01FC, 0x4AC8, 0x4AFA, 0x4AFB};
    for (uint16_t w : words) {
        SCOPED_TRACE(hex(w));
        // Two zero words follow the opcode, giving extension words to any form that was wrongly
        // decoded as valid.
        start({w, 0, 0});
        EXPECT_EQ(step(), 34);
        EXPECT_EQ(reg(M68K_REG_PC), ILLEGAL_HANDLER);
        // The stacked PC must be the address of the offending word itself, not of the one after
        // it. The long sits above the status word, which is at STACK - 6.
        EXPECT_EQ(flat_peek32(STACK - 4), CODE);
    }
}

// ---- TAS ----

TEST(Tas, SetsFlagsAndBit7)
{
    // The flags describe the byte as read, before bit 7 is set: 0x00 gives Z although 0x80 is
    // stored, and 0x7F gives no N although 0xFF is stored.
    const struct { uint32_t in; uint32_t flags; } bytes[] = {
        {0x00, Z}, {0x80, N}, {0x7F, 0}, {0xFF, N}, {0x01, 0},
    };
    for (const auto &b : bytes) {
        // The second value presets all five flags, which shows that V and C are cleared, N and Z
        // are recomputed and X alone is carried over.
        for (uint32_t before : {0u, X | V | C | N | Z}) {
            SCOPED_TRACE(hex(b.in) + " before " + hex(before));
            // TAS D0: the upper 24 bits stay.
            start({0x4AC0}, before);
            m68k_set_reg(M68K_REG_D0, 0xABCDEF00 | b.in);
            EXPECT_EQ(step(), 4);
            EXPECT_EQ(reg(M68K_REG_D0), 0xABCDEF00 | b.in | 0x80);
            EXPECT_EQ(ccr(), (before & X) | b.flags);

            // TAS (A0): a read then a write, always.
            start({0x4AD0}, before);
            m68k_set_reg(M68K_REG_A0, 0x4000);
            flat_poke8(0x4000, b.in);
            flat_bus_set_logging(true);
            EXPECT_EQ(step(), 18);
            const std::vector<bus_access> want = {
                {'r', 16, CODE, 0x4AD0}, {'r', 8, 0x4000, b.in}, {'w', 8, 0x4000, b.in | 0x80},
            };
            // The write is expected even when it changes nothing, as with input 0x80, because the
            // read and write pair is part of the instruction's bus behaviour.
            EXPECT_EQ(flat_bus_log(), want);
            EXPECT_EQ(ccr(), (before & X) | b.flags);
        }
    }
}

TEST(Tas, A7StepsByTwo)
{
    // Both rows start with A7 at 0x5000: the postincrement form works there and leaves 0x5002,
    // while the predecrement form first steps down to 0x4FFE.
    const struct { uint16_t op; uint32_t addr, a7_after; int cycles; } cases[] = {
        {0x4ADF, 0x5000, 0x5002, 18},
        {0x4AE7, 0x4FFE, 0x4FFE, 20},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(hex(t.op));
        start({t.op});
        m68k_set_reg(M68K_REG_A7, 0x5000);
        EXPECT_EQ(step(), t.cycles);
        EXPECT_EQ(reg(M68K_REG_A7), t.a7_after);
        // No operand byte is poked here, so expecting exactly 0x80 relies on that memory reading
        // as 0 after start().
        EXPECT_EQ(flat_peek8(t.addr), 0x80u);
    }
}

// ---- decimal arithmetic ----

enum bcd_kind { ABCD, SBCD, NBCD };

struct bcd_case {
    // Used as an index into the name list and both opcode tables, which must therefore keep the
    // order ABCD, SBCD, NBCD.
    bcd_kind kind;
    uint32_t s, d;   // source and destination bytes (NBCD: d only)
    bool x_in;
    uint32_t result;
    uint32_t flags;  // X, N, V, C expected (Z handled separately)
    // True where the result is nonzero. A zero result leaves Z as it was, so Z can be cleared but
    // is not set by these instructions.
    bool clears_z;   // false: Z keeps its value
};

// X and C carry the decimal carry or borrow: 01 + 99 is 100, stored as 0x00 with both set, and 00
// - 01 borrows to 0x99. For non-decimal digits, 0x0F + 0x0F is 0x1E, and the low-digit correction
// of 6 makes 0x24; 0xF0 exceeds 0x99, so 0xA0 comes off, leaving 0x50 with a carry. NBCD computes
// 0 - d - X, so 0x01 gives 0x99, or 0x98 with X set.
const bcd_case bcd_cases[] = {
    {ABCD, 0x38, 0x45, false, 0x83, N | V, true},
    {ABCD, 0x01, 0x99, false, 0x00, X | C, false},
    {ABCD, 0x00, 0x99, true, 0x00, X | C, false},
    {ABCD, 0x01, 0x09, false, 0x10, 0, true},
    {ABCD, 0x00, 0x00, false, 0x00, 0, false},
    {ABCD, 0x00, 0x00, true, 0x01, 0, true},
    {ABCD, 0x99, 0x99, true, 0x99, X | C | N | V, true},
    // Non-decimal digits follow the same steps.
    {ABCD, 0x0F, 0x0F, false, 0x24, 0, true},
    {ABCD, 0xF0, 0x00, false, 0x50, X | C, true},
    {ABCD, 0xFF, 0xFF, true, 0x65, X | C, true},
    {SBCD, 0x01, 0x00, false, 0x99, X | C | N, true},
    {SBCD, 0x38, 0x83, false, 0x45, 0, true},
    {SBCD, 0x01, 0x95, false, 0x94, N | V, true},
    {SBCD, 0x45, 0x45, false, 0x00, 0, false},
    {SBCD, 0x00, 0x01, true, 0x00, 0, false},
    {SBCD, 0x00, 0x00, true, 0x99, X | C | N, true},
    {SBCD, 0x00, 0x0A, false, 0x04, 0, true},
    {SBCD, 0x00, 0xA0, false, 0x40, X | C, true},
    {SBCD, 0x0F, 0x00, false, 0x8B, X | C | N, true},
    {NBCD, 0, 0x01, false, 0x99, X | C | N, true},
    {NBCD, 0, 0x10, false, 0x90, X | C | N, true},
    {NBCD, 0, 0x99, false, 0x01, X | C, true},
    {NBCD, 0, 0x20, false, 0x80, X | C | N | V, true},
    {NBCD, 0, 0x00, true, 0x99, X | C | N, true},
    {NBCD, 0, 0x01, true, 0x98, X | C | N, true},
    {NBCD, 0, 0x0A, false, 0x90, X | C | N, true},
    {NBCD, 0, 0xFF, false, 0x9B, X | C | N, true},
};

std::string bcd_name(const bcd_case &t)
{
    static const char *k[] = {"ABCD", "SBCD", "NBCD"};
    return std::string(k[t.kind]) + " s=" + hex(t.s) + " d=" + hex(t.d) + (t.x_in ? " X" : "");
}

TEST(Decimal, RegisterForms)
{
    const uint16_t opcode[] = {0xC101 /* ABCD D1,D0 */, 0x8101 /* SBCD D1,D0 */, 0x4800 /* NBCD D0 */};
    for (const bcd_case &t : bcd_cases) {
        // Running each row with Z clear and set separates "kept" from "set": 00 + 00 must end with
        // Z clear if it began clear.
        for (bool z_in : {false, true}) {
            SCOPED_TRACE(bcd_name(t) + (z_in ? " Z" : ""));
            start({opcode[t.kind]}, (t.x_in ? X : 0) | (z_in ? Z : 0));
            // The patterns in the upper 24 bits show that only the low byte of the destination
            // changes.
            m68k_set_reg(M68K_REG_D0, 0x5A5A5A00 | t.d);
            m68k_set_reg(M68K_REG_D1, 0xA5A5A500 | t.s);
            EXPECT_EQ(step(), 6);
            EXPECT_EQ(reg(M68K_REG_D0), 0x5A5A5A00 | t.result);
            EXPECT_EQ(reg(M68K_REG_D1), 0xA5A5A500 | t.s);
            bool z_out = z_in && !t.clears_z;
            EXPECT_EQ(ccr(), t.flags | (z_out ? Z : 0));
        }
    }
}

TEST(Decimal, MemoryFormsGiveTheSameResults)
{
    // ABCD/SBCD -(A1),-(A0) and NBCD (A0).
    const uint16_t opcode[] = {0xC109, 0x8109, 0x4810};
    for (const bcd_case &t : bcd_cases) {
        SCOPED_TRACE(bcd_name(t));
        // Z is preset in each run, so Z afterwards simply tells whether the instruction cleared
        // it.
        start({opcode[t.kind]}, (t.x_in ? X : 0) | Z);
        // ABCD and SBCD predecrement from 0x4001 to the operand at 0x4000. NBCD uses (A0) without
        // stepping, so its operand is at 0x4001 itself.
        m68k_set_reg(M68K_REG_A0, 0x4001);
        m68k_set_reg(M68K_REG_A1, 0x5001);
        if (t.kind == NBCD) {
            flat_poke8(0x4001, t.d);
        } else {
            flat_poke8(0x4000, t.d);
            flat_poke8(0x5000, t.s);
        }
        flat_bus_set_logging(true);
        EXPECT_EQ(step(), t.kind == NBCD ? 12 : 18);
        EXPECT_EQ(ccr(), t.flags | (t.clears_z ? 0 : Z));
        if (t.kind == NBCD) {
            EXPECT_EQ(flat_peek8(0x4001), t.result);
            EXPECT_EQ(reg(M68K_REG_A0), 0x4001u);
            // d + X of 0 modulo 256 leaves the byte unwritten.
            bool writes = ((t.d + (t.x_in ? 1 : 0)) & 0xFF) != 0;
            std::vector<bus_access> want = {{'r', 16, CODE, 0x4810}, {'r', 8, 0x4001, t.d}};
            // For d = 0x00 with X set the sum is 1, so the write of 0x99 is still expected.
            if (writes)
                want.push_back({'w', 8, 0x4001, t.result});
            EXPECT_EQ(flat_bus_log(), want);
        } else {
            EXPECT_EQ(flat_peek8(0x4000), t.result);
            EXPECT_EQ(reg(M68K_REG_A0), 0x4000u);
            EXPECT_EQ(reg(M68K_REG_A1), 0x5000u);
            // The source byte is read before the destination byte, and the result goes back to the
            // destination address.
            const std::vector<bus_access> want = {
                {'r', 16, CODE, opcode[t.kind]}, {'r', 8, 0x5000, t.s},
                {'r', 8, 0x4000, t.d}, {'w', 8, 0x4000, t.result},
            };
            EXPECT_EQ(flat_bus_log(), want);
        }
    }
}

TEST(Decimal, NbcdOfZeroWritesNothing)
{
    // With X clear the register keeps its byte too; flags X, C, V clear, N set.
    for (uint32_t z : {0u, Z}) {
        // X stays clear because a set X would make the operation 0 - 0 - 1 and produce 0x99
        // instead.
        start({0x4800}, V | C | z);
        m68k_set_reg(M68K_REG_D0, 0x12345600);
        step();
        EXPECT_EQ(reg(M68K_REG_D0), 0x12345600u);
        // N is expected although the byte stays 0, and Z keeps whichever value it had.
        EXPECT_EQ(ccr(), N | z);
    }
}

TEST(Decimal, PredecrementRegisters)
{
    // Same register on both sides: decremented twice, the result written at
    // the second address; A7 steps by 2 each time.
    const struct {
        const char *what;
        uint16_t op;
        // reg_x is the destination, from opcode bits 9 to 11, and reg_y the source, from bits 0 to
        // 2.
        int reg_x, reg_y;
        uint32_t start_x, start_y;
        // The source register steps first. With A1 on both sides, 0x4002 gives the source at
        // 0x4001 and the destination at 0x4000; with A7 the steps from 0x5000 are 0x4FFE and
        // 0x4FFC.
        uint32_t src, dst;        // addresses read
        uint32_t end_x, end_y;
    } cases[] = {
        {"ABCD -(A1),-(A1)", 0xC309, M68K_REG_A1, M68K_REG_A1, 0x4002, 0x4002, 0x4001, 0x4000, 0x4000, 0x4000},
        {"ABCD -(A7),-(A7)", 0xCF0F, M68K_REG_A7, M68K_REG_A7, 0x5000, 0x5000, 0x4FFE, 0x4FFC, 0x4FFC, 0x4FFC},
        {"SBCD -(A7),-(A2)", 0x850F, M68K_REG_A2, M68K_REG_A7, 0x4001, 0x5000, 0x4FFE, 0x4000, 0x4000, 0x4FFE},
        {"SBCD -(A3),-(A7)", 0x8F0B, M68K_REG_A7, M68K_REG_A3, 0x5000, 0x4001, 0x4000, 0x4FFE, 0x4FFE, 0x4000},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        start({t.op});
        m68k_set_reg((m68k_register_id)t.reg_x, t.start_x);
        m68k_set_reg((m68k_register_id)t.reg_y, t.start_y);
        // Different source and destination values let the log reveal swapped operands.
        flat_poke8(t.src, 0x12);
        flat_poke8(t.dst, 0x34);
        flat_bus_set_logging(true);
        EXPECT_EQ(step(), 18);
        EXPECT_EQ(reg(t.reg_x), t.end_x);
        EXPECT_EQ(reg(t.reg_y), t.end_y);
        bool add = (t.op & 0xF000) == 0xC000;
        uint32_t r = add ? 0x46 : 0x22;
        const std::vector<bus_access> want = {
            {'r', 16, CODE, t.op}, {'r', 8, t.src, 0x12}, {'r', 8, t.dst, 0x34}, {'w', 8, t.dst, r},
        };
        EXPECT_EQ(flat_bus_log(), want);
    }
}

TEST(Decimal, ChainKeepsZOnlyWhenEveryByteIsZero)
{
    // Two-byte ABCD -(A1),-(A0) chain, Z preset by the caller.
    const struct { uint16_t a, b; bool z; } cases[] = {
        {0x0000, 0x0000, true}, {0x0100, 0x0000, false}, {0x9950, 0x0050, true}, {0x0001, 0x0099, false}, {0x0100, 0x9900, true},
    };
    // In 0x9950 + 0x0050 the low bytes give 00 with a carry, then 99 + 00 + 1 gives 00 again, so Z
    // survives. In 0x0001 + 0x0099 the low byte is also 00, but its carry makes the high byte 01
    // and clears Z.
    for (const auto &t : cases) {
        SCOPED_TRACE(hex(t.a) + "+" + hex(t.b));
        start({0xC109, 0xC109}, Z);
        // The pointers start just past the words, so predecrement handles the low byte at the odd
        // address first and X carries into the high byte.
        m68k_set_reg(M68K_REG_A0, 0x4002);
        m68k_set_reg(M68K_REG_A1, 0x5002);
        flat_poke16(0x4000, t.a);
        flat_poke16(0x5000, t.b);
        step();
        step();
        EXPECT_EQ((ccr() & Z) != 0, t.z);
    }
}

}  // namespace
