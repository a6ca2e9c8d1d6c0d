/*
** Multiply, divide, CHK, shifts and rotates of the 68000 core: results,
** the fixed flag rules for overflow and CHK, the zero-divide and CHK traps,
** the bit-dependent multiply time and the per-bit shift time, counts at and
** beyond the operand width, and the memory forms' bus traffic.
*/
#include "cpu_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cpu_test;

// Three different addresses let a test tell from PC alone which exception was taken. start() pairs
// them with vector numbers 4, 5 and 6.
const uint32_t ILLEGAL_HANDLER = 0x2000;
const uint32_t ZERO_DIVIDE_HANDLER = 0x2100;
const uint32_t CHK_HANDLER = 0x2200;

// Fresh core with the code at CODE, supervisor mode, CCR preset.
void start(const std::vector<uint16_t> &code, uint32_t ccr = 0)
{
    // 0x2700 sets the supervisor bit and interrupt mask 7, so the caller's ccr lands in the
    // otherwise zero low byte of SR. For example X | Z is loaded beside the mask without
    // disturbing it.
    start_core(code, 0x2700 | ccr, {{4, ILLEGAL_HANDLER}, {5, ZERO_DIVIDE_HANDLER}, {6, CHK_HANDLER}});
}

// Reuses a started core for one more instruction: a 16 MB clear per case
// would dominate the long loops.
void again(uint16_t opcode, uint32_t ccr)
{
    // Only the opcode word, PC and SR are renewed here. D0, D1 and A7 carry over from the previous
    // case, so callers set the data registers themselves, use one-word instructions and pick
    // operands that do not trap.
    flat_poke16(CODE, opcode);
    m68k_set_reg(M68K_REG_PC, CODE);
    m68k_set_reg(M68K_REG_SR, 0x2700 | ccr);
}

// ---- MUL, DIV and CHK with a data register source ----

struct reg_case {
    const char *what;
    uint16_t opcode;        // source D1, destination / checked register D0
    uint32_t d0, d1, ccr_in;
    // D1 has no expected value of its own, because the source register has to come back unchanged
    // in each case.
    uint32_t d0_after, ccr_after;
    int cycles;
    // A nonzero vector also switches the test from checking the fall-through PC to checking the
    // exception frame.
    uint32_t vector;        // 0: no exception
};

// All five words hold register field 0 in bits 11-9 (D0) and mode 0, register 1 in the low six
// bits (D1). One setup of D0 and D1 therefore serves the whole table.
const uint16_t MULU = 0xC0C1, MULS = 0xC1C1, DIVU = 0x80C1, DIVS = 0x81C1, CHK = 0x4181;

TEST(MulDivChk, DataRegisterSource)
{
    // MULU takes 38 cycles plus 2 per set source bit: 5 has two, giving 42. MULS takes 38 plus 2
    // per change between neighbouring bits, with a zero appended below bit 0: 0x5555 has 16
    // changes (70), 0xAAAA has 15 (68) and 0xFFFF has one (40). Divides are expected at a flat 140
    // or 158, overflow included. CHK in bounds keeps the incoming N; when it traps, N is set for a
    // negative value and cleared for one above the bound.
    const reg_case cases[] = {
        {"MULU by 0", MULU, 0x12345678, 0, X | N | V | C, 0, X | Z, 38, 0},
        {"MULU 0xFFFF x 0xFFFF", MULU, 0xFFFF, 0xFFFF, 0, 0xFFFE0001, N, 70, 0},
        {"MULU ignores the upper words", MULU, 0xABCD0003, 0x99990005, V | C, 15, 0, 42, 0},
        {"MULS 0xFFFF x 0xFFFF", MULS, 0xFFFF, 0xFFFF, N | Z, 1, 0, 40, 0},
        {"MULS 2 x 0x8000", MULS, 2, 0x8000, 0, 0xFFFF0000, N, 40, 0},
        {"MULS by 0", MULS, 0x7FFF, 0, 0, 0, Z, 38, 0},
        {"MULS by 1", MULS, 7, 1, 0, 7, 0, 42, 0},
        {"MULS by 0x5555", MULS, 1, 0x5555, 0, 0x5555, 0, 70, 0},
        {"MULS by 0xAAAA", MULS, 1, 0xAAAA, 0, 0xFFFFAAAA, N, 68, 0},
        {"MULS 0x8000 x 0x8000", MULS, 0x8000, 0x8000, 0, 0x40000000, 0, 40, 0},
        {"DIVU 100 / 7", DIVU, 100, 7, X | N | V | C, 0x0002000E, X, 140, 0},
        {"DIVU quotient 0xFFFF", DIVU, 0xFFFF, 1, 0, 0x0000FFFF, N, 140, 0},
        {"DIVU quotient 0", DIVU, 5, 7, 0, 0x00050000, Z, 140, 0},
        {"DIVU 0x10000 / 1 overflows", DIVU, 0x00010000, 1, X | N | Z | C, 0x00010000,
         X | N | Z | V, 140, 0},
        {"DIVU 0xFFFFFFFF / 0xFFFF overflows", DIVU, 0xFFFFFFFF, 0xFFFF, 0, 0xFFFFFFFF, V, 140, 0},
        {"DIVU by 0", DIVU, 1234, 0, X | N | V | C, 1234, X | N | V | C, 38, 5},
        {"DIVS -7 / 2", DIVS, 0xFFFFFFF9, 2, 0, 0xFFFFFFFD, N, 158, 0},
        {"DIVS 7 / -2", DIVS, 7, 0xFFFE, 0, 0x0001FFFD, N, 158, 0},
        {"DIVS -32768 / 1", DIVS, 0xFFFF8000, 1, 0, 0x00008000, N, 158, 0},
        {"DIVS 32768 / 1 overflows", DIVS, 0x00008000, 1, 0, 0x00008000, V, 158, 0},
        {"DIVS 0x80000000 / -1 overflows", DIVS, 0x80000000, 0xFFFF, N | C, 0x80000000, N | V, 158, 0},
        {"DIVS 0x80000000 / 1 overflows", DIVS, 0x80000000, 1, Z, 0x80000000, Z | V, 158, 0},
        {"DIVS 0 / -5", DIVS, 0, 0xFFFB, N, 0, Z, 158, 0},
        {"DIVS by 0", DIVS, 0x80000000, 0, Z, 0x80000000, Z, 38, 5},
        {"CHK value = bound", CHK, 5, 5, X | N | V | C, 5, X | N, 10, 0},
        {"CHK value 0 keeps N", CHK, 0xFFFF0000, 5, N, 0xFFFF0000, N | Z, 10, 0},
        {"CHK value 0 bound -1", CHK, 0, 0xFFFF, N | V | C, 0, Z, 40, 6},
        {"CHK value -1", CHK, 0xFFFF, 0x7FFF, Z | X, 0xFFFF, X | N, 40, 6},
        {"CHK value above bound", CHK, 0x00000006, 5, N | Z, 6, 0, 40, 6},
        {"CHK looks at the low word only", CHK, 0x80000006, 0x00010006, 0, 0x80000006, 0, 10, 0},
    };
    for (const reg_case &t : cases) {
        SCOPED_TRACE(t.what);
        // A full restart is needed for each case, since the trapping ones move A7 and write to the
        // stack.
        start({t.opcode}, t.ccr_in);
        m68k_set_reg(M68K_REG_D0, t.d0);
        m68k_set_reg(M68K_REG_D1, t.d1);
        EXPECT_EQ(step(), t.cycles);
        EXPECT_EQ(reg(M68K_REG_D0), t.d0_after);
        EXPECT_EQ(reg(M68K_REG_D1), t.d1);
        EXPECT_EQ(ccr(), t.ccr_after);
        if (t.vector == 0) {
            EXPECT_EQ(reg(M68K_REG_PC), CODE + 2);
            EXPECT_EQ(reg(M68K_REG_A7), STACK);
        } else {
            EXPECT_EQ(reg(M68K_REG_PC), t.vector == 5 ? ZERO_DIVIDE_HANDLER : CHK_HANDLER);
            // The frame is six bytes, with SR as a word at STACK - 6 and the return PC as a long
            // at STACK - 4. That PC is the instruction after the one that trapped.
            EXPECT_EQ(reg(M68K_REG_A7), STACK - 6);
            // The stacked SR must already hold the flags as the trapping instruction left them, so
            // ccr_after is checked both in the live CCR and in the frame.
            EXPECT_EQ(flat_peek16(STACK - 6), 0x2700 | t.ccr_after);
            EXPECT_EQ(flat_peek32(STACK - 4), CODE + 2);
        }
    }
}

// Quotients and remainders against 64-bit host arithmetic, across the
// boundaries of the 16-bit quotient.
TEST(MulDivChk, DivisionMatchesWideArithmetic)
{
    // The dividends sit around the points where a quotient stops fitting: 0xFFFE0001 / 0xFFFF
    // gives exactly 0xFFFF, while 0x10000 / 1 is one too many.
    const uint32_t dividends[] = {0, 1, 7, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFF0000,
                                  0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFF8000,
                                  0xFFFFFFFF, 0x12345678, 0xFFFE0001, 0x3FFF8000};
    // Zero must stay out of this list: the host division below would be undefined, and the trap
    // would shift A7, which again() does not restore. Values from 0x8000 up act as negative
    // divisors for DIVS, 0xFFFF being -1.
    const uint16_t divisors[] = {1, 2, 3, 0x7FFF, 0x8000, 0x8001, 0xFFFF, 0xFFFE, 0x1234, 0xC000};
    // The core is started once without code; again() pokes each opcode at CODE.
    start({});
    for (uint32_t dd : dividends) {
        for (uint16_t dv : divisors) {
            for (bool sign : {false, true}) {
                SCOPED_TRACE(hex(dd, 8) + (sign ? " DIVS " : " DIVU ") + hex(dv, 8));
                // This default stands when the quotient overflows, because D0 must then keep the
                // dividend.
                uint32_t want = dd;
                uint32_t want_ccr = X | N | Z | C;  // overflow keeps X, N and Z
                if (sign) {
                    // The 64-bit type matters for 0x80000000 / 0xFFFF, where -2147483648 / -1 does
                    // not fit in 32 bits. C++ truncates toward zero and gives the remainder the
                    // sign of the dividend, as DIVS does: -7 / 2 is -3 remainder -1.
                    int64_t q = (int64_t)(int32_t)dd / (int16_t)dv;
                    int64_t r = (int64_t)(int32_t)dd % (int16_t)dv;
                    if (q >= -32768 && q <= 32767) {
                        // The remainder goes in the upper word and the quotient in the lower. With
                        // -3 and -1 this packs to 0xFFFFFFFD, and the mask stops the quotient's
                        // sign extension from spilling over the remainder.
                        want = ((uint32_t)r << 16) | ((uint32_t)q & 0xFFFF);
                        want_ccr = X | (q < 0 ? N : 0) | (q == 0 ? Z : 0);
                    } else {
                        want_ccr = X | N | Z | V;
                    }
                } else {
                    uint64_t q = dd / dv, r = dd % dv;
                    if (q <= 0xFFFF) {
                        want = (uint32_t)(r << 16 | q);
                        // N follows bit 15 of the quotient even in an unsigned divide, so a
                        // quotient of 0xFFFF sets it.
                        want_ccr = X | (q & 0x8000 ? N : 0) | (q == 0 ? Z : 0);
                    } else {
                        want_ccr = X | N | Z | V;
                    }
                }
                // V starts clear and X, N, Z and C start set. A stale N, Z or C after a good
                // division, or a lost N or Z after an overflow, therefore shows up.
                again(sign ? DIVS : DIVU, X | N | Z | C);
                m68k_set_reg(M68K_REG_D0, dd);
                m68k_set_reg(M68K_REG_D1, dv);
                EXPECT_EQ(step(), sign ? 158 : 140);
                EXPECT_EQ(reg(M68K_REG_D0), want);
                EXPECT_EQ(ccr(), want_ccr);
            }
        }
    }
}

// ---- memory and immediate sources ----

struct src_case {
    const char *what;
    std::vector<uint16_t> code;
    // An addr of 0 marks an immediate operand, for which nothing is poked into memory.
    uint32_t a0, addr, word;  // A0 and the source word's location
    uint32_t d0, d0_after;
    uint32_t a0_after;
    int cycles;
    // The expected return address lies past the extension words: CODE + 2 for a bare opcode, CODE
    // + 4 with one extension word.
    uint32_t stacked_pc;      // 0: no exception
};

TEST(MulDivChk, SourceModes)
{
    const uint32_t A = 0x3000;
    // Cycle counts add the address mode to the register time: MULU by 0xFFFF is 70 + 4 for (A0),
    // DIVS is 158 + 10 for the indexed mode. Traps stay at 38 or 40 in the modes listed. The
    // PC-relative base is the extension word's own address, so displacement 0x10 reaches CODE +
    // 0x12. A zero divide through (A0)+ still leaves A0 advanced by 2.
    const src_case cases[] = {
        {"MULU (A0),D0 by 0xFFFF", {0xC0D0}, A, A, 0xFFFF, 2, 0x1FFFE, A, 74, 0},
        {"MULS -(A0),D0", {0xC1E0}, A, A - 2, 0xFFFF, 3, 0xFFFFFFFD, A - 2, 46, 0},
        {"MULU #3,D0", {0xC0FC, 3}, A, 0, 0, 5, 15, A, 46, 0},
        {"MULS d16(PC),D0", {0xC1FA, 0x0010}, A, CODE + 0x12, 0x0001, 9, 9, A, 50, 0},
        {"DIVU (xxx).L,D0", {0x80F9, 0x0000, A}, A, A, 10, 100, 10, A, 152, 0},
        {"DIVS d8(A0,D1.W),D0", {0x81F0, 0x1004}, A, A + 4, 0xFFFF, 100, 0x0000FF9C, A, 168, 0},
        {"DIVU (A0)+ by 0", {0x80D8}, A, A, 0, 100, 100, A + 2, 38, CODE + 2},
        {"DIVS #0 by 0", {0x81FC, 0x0000}, A, 0, 0, 100, 100, A, 38, CODE + 4},
        {"DIVU d16(A0) by 0", {0x80E8, 0x0010}, A, A + 0x10, 0, 100, 100, A, 38, CODE + 4},
        {"CHK (A0) in bounds", {0x4190}, A, A, 100, 100, 100, A, 14, 0},
        {"CHK #5 out of bounds", {0x41BC, 5}, A, 0, 0, 6, 6, A, 40, CODE + 4},
        {"CHK (xxx).W out of bounds", {0x41B8, A}, A, A, 0xFFFF, 0, 0, A, 40, CODE + 4},
    };
    for (const src_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code);
        m68k_set_reg(M68K_REG_A0, t.a0);
        m68k_set_reg(M68K_REG_D0, t.d0);
        // D1 is the index register in the d8(A0,D1.W) case, so zero leaves just the displacement
        // of 4.
        m68k_set_reg(M68K_REG_D1, 0);
        if (t.addr)
            flat_poke16(t.addr, t.word);
        EXPECT_EQ(step(), t.cycles);
        EXPECT_EQ(reg(M68K_REG_D0), t.d0_after);
        EXPECT_EQ(reg(M68K_REG_A0), t.a0_after);
        if (t.stacked_pc) {
            EXPECT_EQ(flat_peek32(STACK - 4), t.stacked_pc);
            // A PC equal to the stacked address would mean the instruction pushed a frame but
            // simply ran on.
            EXPECT_NE(reg(M68K_REG_PC), t.stacked_pc);
        } else {
            // PC must step over each word of the instruction: the three-word DIVU (xxx).L ends at
            // CODE + 6.
            EXPECT_EQ(reg(M68K_REG_PC), CODE + 2 * (uint32_t)t.code.size());
        }
    }
}

TEST(MulDivChk, AddressRegisterSourceIsIllegal)
{
    // Bits 5-3 of each word hold mode 1, an address register, which neither MUL, DIV nor CHK
    // accepts as a source.
    for (uint16_t w : {0xC0C8, 0xC1C9, 0x80CA, 0x81CF, 0x418B}) {
        SCOPED_TRACE(hex(w, 8));
        start({w});
        EXPECT_EQ(step(), 34);
        EXPECT_EQ(reg(M68K_REG_PC), ILLEGAL_HANDLER);
    }
}

// ---- register shifts against a bit-at-a-time model ----

enum shift_kind { ASR, ASL, LSR, LSL, ROXR, ROXL, ROR, ROL };
const char *const kind_names[] = {"ASR", "ASL", "LSR", "LSL", "ROXR", "ROXL", "ROR", "ROL"};

struct model_result { uint32_t value, ccr; };

// One bit per step, as the hardware shifts: V records any change of the
// sign during an arithmetic left shift.
model_result model_shift(shift_kind k, int w, uint32_t v, uint32_t x, uint32_t n)
{
    // Shifting a 32-bit 1 by 32 is undefined in C++, so the full width gets its own mask.
    const uint32_t mask = w == 32 ? 0xFFFFFFFFu : (1u << w) - 1;
    const uint32_t sign = 1u << (w - 1);
    // This seed is what a zero count reports: the extended rotates copy X into C, the other kinds
    // clear C. X itself is left as it came in.
    uint32_t c = (k == ROXR || k == ROXL) ? x : 0, ov = 0;
    v &= mask;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t top = (v & sign) ? 1 : 0, low = v & 1;
        switch (k) {
        // The top bit is compared with the one below it, which becomes the next sign, and any
        // difference sticks in ov. 0x40 as a byte sets V at once, while 0xE0 shifted twice goes
        // 0xC0, 0x80 and never changes sign.
        case ASL: ov |= top ^ ((v >> (w - 2)) & 1); c = x = top; v = (v << 1) & mask; break;
        case LSL: c = x = top; v = (v << 1) & mask; break;
        case ASR: c = x = low; v = (v >> 1) | (v & sign); break;
        case LSR: c = x = low; v >>= 1; break;
        // Plain rotates assign only c, never x, so X passes through unchanged for any count.
        case ROL: c = top; v = ((v << 1) | top) & mask; break;
        case ROR: c = low; v = (v >> 1) | (low ? sign : 0); break;
        // The old x must enter the value before top replaces it. X thus acts as one extra bit in
        // the ring, and a byte needs nine steps to return to its start.
        case ROXL: v = ((v << 1) | x) & mask; c = x = top; break;
        case ROXR: v = (v >> 1) | (x ? sign : 0); c = x = low; break;
        }
    }
    uint32_t f = (x ? X : 0) | (c ? C : 0) | (ov ? V : 0) | (v & sign ? N : 0) | (v == 0 ? Z : 0);
    return {v, f};
}

uint16_t shift_opcode(shift_kind k, int w, bool reg_count, uint32_t count_field)
{
    // Indexed by shift_kind; the direction is not here but in bit 8 of the opcode.
    static const uint16_t kind_bits[] = {0, 0, 1, 1, 2, 2, 3, 3};
    uint16_t size = w == 8 ? 0 : w == 16 ? 1 : 2;
    bool left = k & 1;
    // count_field is an immediate count or a count register number, depending on reg_count. LSR.L
    // D0,D1 builds up as 0xE000 | 0x80 | 0x20 | 0x08 | 1 = 0xE0A9.
    return (uint16_t)(0xE000 | (count_field << 9) | (left << 8) | (size << 6) |
                      (reg_count << 5) | (kind_bits[k] << 3) | 1);
}

TEST(Shifts, RegisterFormsMatchBitModel)
{
    const uint32_t values[] = {0, 1, 0x80000000, 0xFFFFFFFF, 0x55555555, 0xAAAAAAAA,
                               0x7FFFFFFF, 0x12345678, 0x80000001, 0xC0000000, 0x00008080,
                               0x40004040};
    start({});
    for (int k = ASR; k <= ROL; k++) {
        for (int w : {8, 16, 32}) {
            const uint32_t mask = w == 32 ? 0xFFFFFFFFu : (1u << w) - 1;
            for (uint32_t raw : values) {
                // Byte and word operands come from the top of the value too.
                uint32_t operand = w == 32 ? raw : (raw >> (32 - w)) ^ (raw & mask);
                // The bits above the operand get a fixed pattern, so a byte or word shift that
                // touches them is caught. For size 8 and raw 0x80000000, D1 becomes 0xA5A5A580.
                uint32_t d1 = (0xA5A5A5A5 & ~mask) | (operand & mask);
                for (uint32_t x : {0u, 1u}) {
                    // Immediate counts 1 to 8, register counts 0 to 64.
                    for (uint32_t n = 1; n <= 8; n++) {
                        SCOPED_TRACE(std::string(kind_names[k]) + " #" + std::to_string(n) +
                                     " size " + std::to_string(w) + " of " + hex(d1, 8) + " X " +
                                     std::to_string(x));
                        model_result m = model_shift((shift_kind)k, w, d1, x, n);
                        // The three-bit count field encodes 8 as 0, hence n & 7, while the model
                        // still gets the full n.
                        again(shift_opcode((shift_kind)k, w, false, n & 7), x ? X : 0);
                        m68k_set_reg(M68K_REG_D1, d1);
                        EXPECT_EQ(step(), (w == 32 ? 8 : 6) + 2 * (int)n);
                        EXPECT_EQ(reg(M68K_REG_D1), (d1 & ~mask) | m.value);
                        EXPECT_EQ(ccr(), m.ccr);
                    }
                    for (uint32_t n = 0; n <= 64; n++) {
                        SCOPED_TRACE(std::string(kind_names[k]) + " D0=" + std::to_string(n) +
                                     " size " + std::to_string(w) + " of " + hex(d1, 8) + " X " +
                                     std::to_string(x));
                        // The count is taken modulo 64, so n = 64 must match a zero count in
                        // value, flags and time.
                        model_result m = model_shift((shift_kind)k, w, d1, x, n & 63);
                        again(shift_opcode((shift_kind)k, w, true, 0), x ? X : 0);
                        m68k_set_reg(M68K_REG_D0, 0xFFFFFF00 | n);  // only six bits count
                        m68k_set_reg(M68K_REG_D1, d1);
                        EXPECT_EQ(step(), (w == 32 ? 8 : 6) + 2 * (int)(n & 63));
                        EXPECT_EQ(reg(M68K_REG_D1), (d1 & ~mask) | m.value);
                        EXPECT_EQ(ccr(), m.ccr);
                    }
                }
            }
        }
    }
}

// The documented corner cases, spelled out (the bit model above could
// share a mistake with the handlers; these cannot).
struct shift_case {
    const char *what;
    uint16_t opcode;   // Dy = D1; count register D0
    // For the immediate forms d0 is just a filler; it is still checked to be unchanged.
    uint32_t d0, d1, ccr_in;
    uint32_t d1_after, ccr_after;
    int cycles;
};

TEST(Shifts, CornerCases)
{
    // The count 17 word case shows the flags beyond the width: step 16 pushes out the last 1 and
    // leaves zero, step 17 pushes out a 0, so X and C end clear while V stays set from the sign
    // change. ROXL.L by 32 is one step short of the 33-bit ring and so equals ROXR.L by 1.
    const shift_case cases[] = {
        {"ASR.B #8 of 0x80", 0xE001, 0, 0x12345680, 0, 0x123456FF, X | N | C, 22},
        {"ASR.L D0 count 40, positive", 0xE0A1, 40, 0x12345678, X | C | N, 0, Z, 88},
        {"ASR.L D0 count 40, negative", 0xE0A1, 40, 0x80000000, 0, 0xFFFFFFFF, X | N | C, 88},
        {"ASL.B #1 of 0x40", 0xE301, 0, 0x40, 0, 0x80, N | V, 8},
        {"ASL.B #2 of 0xE0", 0xE501, 0, 0xE0, 0, 0x80, X | N | C, 10},
        {"ASL.B #8 of 0x01", 0xE101, 0, 0x01, 0, 0x00, X | Z | V | C, 22},
        {"ASL.W D0 count 16 of 1", 0xE161, 16, 0xFFFF0001, 0, 0xFFFF0000, X | Z | V | C, 38},
        {"ASL.W D0 count 16 of 0", 0xE161, 16, 0xFFFF0000, X | C, 0xFFFF0000, Z, 38},
        {"ASL.W D0 count 17", 0xE161, 17, 0x0000FFFF, X | C, 0, Z | V, 40},
        {"LSR.L D0 count 32", 0xE0A9, 32, 0x80000000, 0, 0, X | Z | C, 72},
        {"LSR.L D0 count 33", 0xE0A9, 33, 0xFFFFFFFF, X | C, 0, Z, 74},
        {"LSL.B D0 count 8", 0xE129, 8, 0x01, 0, 0, X | Z | C, 22},
        {"LSL.L D0 count 0", 0xE1A9, 0, 0x80000000, X | C | V | Z, 0x80000000, X | N, 8},
        {"LSL.L D0 count 64", 0xE1A9, 64, 0x80000000, X | C | V | Z, 0x80000000, X | N, 8},
        {"ROXL.W D0 count 0", 0xE171, 0, 0x0000, X | V, 0x0000, X | Z | C, 6},
        {"ROXR.B D0 count 0, X clear", 0xE031, 0, 0x80, C, 0x80, N, 6},
        {"ROR.B D0 count 8", 0xE039, 8, 0x81, X, 0x81, X | N | C, 22},
        {"ROL.B D0 count 8", 0xE139, 8, 0x80, 0, 0x80, N, 22},
        {"ROXR.B D0 count 9", 0xE031, 9, 0x12, X, 0x12, X | C, 24},
        {"ROXL.L D0 count 33", 0xE1B1, 33, 0x12345678, X, 0x12345678, X | C, 74},
        {"ROXL.L D0 count 32", 0xE1B1, 32, 0x00000001, X, 0x80000000, X | N | C, 72},
        {"ROXR.L D0 count 1", 0xE0B1, 1, 0x00000001, X, 0x80000000, X | N | C, 10},
        {"ROR.L D0 count 63", 0xE0B9, 63, 0x80000001, 0, 0x00000003, 0, 134},
        {"ROL.W #4", 0xE959, 0, 0xFFFF1234, 0, 0xFFFF2341, C, 14},
        {"LSL.L D0 count 63", 0xE1A9, 63, 0xFFFFFFFF, X | C, 0, Z, 134},
        {"LSL.L #8", 0xE189, 0, 0x01345678, 0, 0x34567800, X | C, 24},
        {"ASR.W #1 keeps the upper word", 0xE241, 0, 0x12348001, 0, 0x1234C000, X | N | C, 8},
    };
    for (const shift_case &t : cases) {
        SCOPED_TRACE(t.what);
        start({t.opcode}, t.ccr_in);
        m68k_set_reg(M68K_REG_D0, t.d0);
        m68k_set_reg(M68K_REG_D1, t.d1);
        EXPECT_EQ(step(), t.cycles);
        EXPECT_EQ(reg(M68K_REG_D1), t.d1_after);
        EXPECT_EQ(ccr(), t.ccr_after);
        EXPECT_EQ(reg(M68K_REG_D0), t.d0);
    }
}

// ---- memory forms: one bit, one read and one write of the same word ----

struct mem_shift_case {
    const char *what;
    std::vector<uint16_t> code;
    // addr is given apart from a0, so the operand's location is not derived from the address
    // calculation under test.
    uint32_t a0, addr, word, ccr_in;
    uint32_t word_after, ccr_after, a0_after;
    int cycles;
};

TEST(Shifts, MemoryForms)
{
    const uint32_t A = 0x00FF3002;
    // The time is 8 cycles plus the address mode: 12 for (A0), 14 for -(A0), 20 for (xxx).L. ROXL
    // of 0 with X set gives 1 and clears X, because the bit shifted out is 0.
    const mem_shift_case cases[] = {
        {"ASL.W -(A0)", {0xE1E0}, A, A - 2, 0x4000, 0, 0x8000, N | V, A - 2, 14},
        {"ASL.W (A0) sign kept", {0xE1D0}, A, A, 0xC001, 0, 0x8002, X | N | C, A, 12},
        {"ASR.W (A0)+", {0xE0D8}, A, A, 0x8001, 0, 0xC000, X | N | C, A + 2, 12},
        {"LSR.W d16(A0)", {0xE2E8, 0xFFFE}, A, A - 2, 0x0001, 0, 0x0000, X | Z | C, A, 16},
        {"LSL.W d8(A0,D1.W)", {0xE3F0, 0x1002}, A, A + 2, 0x8000, 0, 0x0000, X | Z | C, A, 18},
        {"ROXR.W (A0) with X", {0xE4D0}, A, A, 0x0001, X, 0x8000, X | N | C, A, 12},
        {"ROXL.W (A0) with X", {0xE5D0}, A, A, 0x0000, X, 0x0001, 0, A, 12},
        {"ROR.W (xxx).W keeps X", {0xE6F8, 0x3000}, A, 0x3000, 0x0001, X, 0x8000, X | N | C, A, 16},
        {"ROL.W (xxx).L", {0xE7F9, 0x00FF, 0x3000}, A, 0xFF3000, 0x8000, 0, 0x0001, C, A, 20},
    };
    for (const mem_shift_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, t.ccr_in);
        m68k_set_reg(M68K_REG_A0, t.a0);
        m68k_set_reg(M68K_REG_D1, 0);
        flat_poke16(t.addr, t.word);
        // Logging spans only the step, so setup and the checks after it stay out of the access
        // log.
        flat_bus_set_logging(true);
        EXPECT_EQ(step(), t.cycles);
        flat_bus_set_logging(false);
        EXPECT_EQ(flat_peek16(t.addr), t.word_after);
        EXPECT_EQ(ccr(), t.ccr_after);
        EXPECT_EQ(reg(M68K_REG_A0), t.a0_after);
        // The instruction stream, then the operand read and the write back.
        const std::vector<bus_access> &log = flat_bus_log();
        // This has to be an ASSERT, which leaves the test on failure: with fewer than two entries,
        // log.size() - 2 below would wrap around and index far out of range.
        ASSERT_GE(log.size(), 3u);
        // Everything before the last two entries must be a read inside the instruction's own
        // words. Writing the test as i + 2 < size avoids an unsigned subtraction.
        for (size_t i = 0; i + 2 < log.size(); i++) {
            EXPECT_EQ(log[i].kind, 'r');
            EXPECT_GE(log[i].address, CODE);
            EXPECT_LT(log[i].address, CODE + 2 * (uint32_t)t.code.size());
        }
        // The write must go to the same address as the read, as a single 16-bit access, and must
        // come last.
        const bus_access rw[] = {{'r', 16, t.addr, t.word}, {'w', 16, t.addr, t.word_after}};
        EXPECT_EQ(log[log.size() - 2], rw[0]);
        EXPECT_EQ(log[log.size() - 1], rw[1]);
    }
}

TEST(Shifts, InvalidMemoryModesAreIllegal)
{
    // Memory shifts on Dn, An, PC-relative and immediate operands.
    for (uint16_t w : {0xE0C0, 0xE1C8, 0xE2FA, 0xE3FB, 0xE4FC, 0xE7C9}) {
        SCOPED_TRACE(hex(w, 8));
        // The extra zero word sits where the PC-relative and immediate forms would look for an
        // extension word. The outcome is the same illegal exception as for the register forms.
        start({w, 0});
        EXPECT_EQ(step(), 34);
        EXPECT_EQ(reg(M68K_REG_PC), ILLEGAL_HANDLER);
    }
}

} // namespace
