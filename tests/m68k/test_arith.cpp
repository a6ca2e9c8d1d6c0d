/*
** Addition, subtraction, comparison and test in the 68000 core: results and
** kept register bits, every flag against an independent signed/unsigned
** model, the extend operations' sticky Z, address-register destinations
** that keep the flags, bus order of memory forms (immediate before the
** destination's extension words, read-modify-write at one address, source
** before destination in -(An)/(An)+ pairs, A7 byte stepping) and the base
** cycles charged, including the counts that differ from the published ones.
*/
#include "cpu_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace cpu_test;

// The callers in this document pass 0x2700 with the starting CCR bits or'ed into the low byte.
// That selects supervisor mode with interrupt mask 7, so A7 is the supervisor stack pointer and
// ordinary interrupts stay masked during the step.
void start(const std::vector<uint16_t> &code, uint32_t sr) { start_core(code, sr); }

// Another instruction on the running core, without clearing the 16 MB again.
void restart(uint16_t opcode, uint32_t sr)
{
    // One word is written, so this suits instructions without extension words, such as the
    // register-to-register forms in the two model tests. PC has to be set back because the
    // previous step moved it past the opcode.
    flat_poke16(CODE, opcode);
    m68k_set_reg(M68K_REG_PC, CODE);
    m68k_set_reg(M68K_REG_SR, sr);
}

// Starting from all five flags set shows that an instruction clears the flags it should clear;
// starting from zero would hide a flag that was merely left alone.
const uint32_t ALL = X | N | Z | V | C;

// ---- flags of every size against a plain arithmetic model ----

enum arith_kind { ADD, SUB, CMP, NEG };

// The value is cut to the operand size, without the kept upper register bits. The ccr uses the
// same bit positions as the X, N, Z, V and C constants, so a test can compare it with ccr()
// directly.
struct model_result {
    uint32_t value, ccr;
};

// C is the unsigned carry/borrow, V the signed overflow of the true result.
model_result model(arith_kind k, int bits, uint32_t s, uint32_t d, uint32_t x_before)
{
    // The mask is also the largest unsigned value of the size, which lets the ADD branch use it as
    // the carry limit: 0xFF for bytes.
    uint64_t m = (bits == 32) ? 0xFFFFFFFFull : ((1ull << bits) - 1);
    s &= m;
    d &= m;
    // Reads the low bits of v as a two's complement number. For bytes, 0x80 has its top bit set
    // and becomes 128 - 256 = -128, while 0x7F stays 127.
    auto sx = [&](uint64_t v) {
        int64_t sv = (int64_t)(v & m);
        if (sv & (int64_t)(1ull << (bits - 1)))
            sv -= (int64_t)(1ull << bits);
        return sv;
    };
    // The result is computed in 64 bits and cut down later, so an addition's carry out of a 32-bit
    // operand is still visible. The exact signed value also fits in 64 bits at every size used
    // here.
    uint64_t r;
    int64_t exact;
    bool carry;
    // Example for bytes 0x80 + 0x80: r is 0x100, above 0xFF, so carry is set. The exact sum is
    // -256 but the masked result reads as 0, so V is set as well.
    if (k == ADD) {
        r = (uint64_t)d + s;
        carry = r > m;
        exact = sx(d) + sx(s);
    } else if (k == NEG) {
        // Subtracting from zero borrows for every operand except zero. NEG.B of 0x80 gives 0x80
        // again: the exact value is +128 but the byte reads as -128, which sets V.
        r = (0 - (uint64_t)d);
        carry = d != 0;
        exact = -sx(d);
    } else {
        // SUB and CMP share this arithmetic. A borrow wraps r around in 64 bits, so carry comes
        // from comparing the operands instead of from r.
        r = (uint64_t)d - s;
        carry = s > d;
        exact = sx(d) - sx(s);
    }
    // The mask must come before the V, Z and N tests below. N in particular shifts r down to its
    // top bit, and leftover higher bits would make it look set.
    r &= m;
    uint32_t f = 0;
    if (carry)
        f |= C;
    // Overflow means that the truncated result, read as signed, is no longer the true one. For
    // 0x7F + 1 in bytes, exact is 128 while sx(0x80) is -128.
    if (exact != sx(r))
        f |= V;
    if (r == 0)
        f |= Z;
    if (r >> (bits - 1))
        f |= N;
    // CMP passes the earlier X through, whereas ADD, SUB and NEG set X equal to C. No other flag
    // depends on x_before.
    if (k == CMP)
        f |= x_before & X;
    else if (carry)
        f |= X;
    return {(uint32_t)r, f};
}

// Opcodes of OP Dy,Dx for D1 (source) and D0 (destination), by size.
int size_bits(int bits) { return bits == 8 ? 0 : bits == 16 ? 1 : 2; }

uint16_t opcode_for(arith_kind k, int bits)
{
    // The size field sits in bits 6 and 7, so a word ADD becomes 0xD001 | 0x40 = 0xD041.
    uint16_t ss = (uint16_t)(size_bits(bits) << 6);
    switch (k) {
    case ADD: return 0xD001 | ss;  // ADD D1,D0
    case SUB: return 0x9001 | ss;  // SUB D1,D0
    case CMP: return 0xB001 | ss;  // CMP D1,D0
    case NEG: return 0x4400 | ss;  // NEG D0
    }
    // Not reached for the four kinds in the enum; it gives the function a return value on the path
    // after the switch.
    return 0;
}

// Runs each operation, size, operand pair and starting CCR through the core and through model(),
// then compares D0, D1 and the flags. The core is started once and each case replaces the opcode
// and registers, which keeps thousands of cases cheap.
TEST(Arith, FlagsMatchArithmeticModel)
{
    // The values sit on and beside the sign and carry limits of the three sizes. Some, such as
    // 0x100 for a byte operation, are zero inside the operand but not above it, so a core that
    // looks at too many bits gets Z wrong.
    const uint32_t values[] = {0, 1, 2, 0x7F, 0x80, 0x81, 0xFF, 0x100, 0x7FFF, 0x8000, 0x8001,
                               0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE,
                               0xFFFFFFFF, 0x12345678, 0xEDCBA987};
    const arith_kind kinds[] = {ADD, SUB, CMP, NEG};
    // Indexed by arith_kind, so the order must follow the enum.
    const char *names[] = {"ADD", "SUB", "CMP", "NEG"};
    start({}, 0x2700);
    for (arith_kind k : kinds)
        for (int bits : {8, 16, 32})
            for (uint32_t d : values)
                for (uint32_t s : values)
                    for (uint32_t before : {0u, ALL}) {
                        // NEG has no source operand, so one pass with s equal to 0 covers it and
                        // the others would be repeats.
                        if (k == NEG && s != 0)
                            continue;
                        SCOPED_TRACE(std::string(names[k]) + "." + std::to_string(bits) + " " + hex(s, 0) +
                                     "," + hex(d, 0) + " before " + hex(before, 0));
                        restart(opcode_for(k, bits), 0x2700 | before);
                        m68k_set_reg(M68K_REG_D0, d);
                        m68k_set_reg(M68K_REG_D1, s);
                        step();
                        model_result want = model(k, bits, s, d, before);
                        // These are the bits of D0 that a byte or word operation must leave alone.
                        // ADD.B with D0 = 0x12345678 and D1 = 1 has to give 0x12345679, the upper
                        // 24 bits coming from d.
                        uint32_t keep = bits == 32 ? 0 : bits == 16 ? 0xFFFF0000u : 0xFFFFFF00u;
                        // CMP discards its result, so all 32 bits of D0 must still be d.
                        uint32_t d0 = k == CMP ? d : (d & keep) | want.value;
                        // ASSERT ends the test at the first mismatch, because one wrong flag rule
                        // could otherwise report failures for thousands of combinations. The trace
                        // above names the failing inputs.
                        ASSERT_EQ(reg(D0), d0);
                        ASSERT_EQ(reg(D1), s);
                        ASSERT_EQ(ccr(), want.ccr);
                    }
}

// ADDX/SUBX/NEGX: the same model with the extend bit as carry-in, and a Z
// that only a non-zero result changes.
TEST(Arith, ExtendOperationsMatchModel)
{
    const uint32_t values[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF,
                               0x80000000, 0xFFFFFFFF};
    struct form {
        const char *name;
        uint16_t op;  // size bits 0
        arith_kind k;
    };
    const form forms[] = {{"ADDX", 0xD101, ADD}, {"SUBX", 0x9101, SUB}, {"NEGX", 0x4000, NEG}};
    start({}, 0x2700);
    // The starting flags cover X and Z clear, each alone, both together, and all five set. X feeds
    // the arithmetic and Z decides whether a zero result may report Z, so both need to vary
    // independently.
    for (const form &f : forms)
        for (int bits : {8, 16, 32})
            for (uint32_t d : values)
                for (uint32_t s : values)
                    for (uint32_t before : {0u, (uint32_t)X, (uint32_t)Z, X | Z, ALL}) {
                        if (f.k == NEG && s != 0)
                            continue;
                        SCOPED_TRACE(std::string(f.name) + "." + std::to_string(bits) + " " + hex(s, 0) +
                                     "," + hex(d, 0) + " before " + hex(before, 0));
                        restart((uint16_t)(f.op | (size_bits(bits) << 6)), 0x2700 | before);
                        m68k_set_reg(M68K_REG_D0, d);
                        m68k_set_reg(M68K_REG_D1, s);
                        step();
                        uint64_t m = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
                        uint64_t xin = (before & X) ? 1 : 0;
                        // NEGX has no source, so ss is forced to zero here; its result, carry and
                        // exact value are replaced by their own formulas below.
                        uint64_t dd = d & m, ss = f.k == NEG ? 0 : s & m;
                        uint64_t r = f.k == ADD ? dd + ss + xin : dd - ss - xin;
                        if (f.k == NEG)
                            r = 0 - dd - xin;
                        // The source and X are added before the comparison, so their sum may
                        // exceed the operand size. SUBX.B 0 - 0xFF with X set compares 0x100 with
                        // 0 and borrows, although the masked result is 0. NEGX borrows unless both
                        // the operand and X are zero.
                        bool carry = f.k == ADD ? r > m : f.k == NEG ? dd + xin != 0 : (ss + xin) > dd;
                        auto sx = [&](uint64_t v) {
                            int64_t sv = (int64_t)(v & m);
                            return (sv >> (bits - 1)) ? sv - (int64_t)(1ull << bits) : sv;
                        };
                        int64_t exact = f.k == ADD ? sx(dd) + sx(ss) + (int64_t)xin
                                                   : sx(dd) - sx(ss) - (int64_t)xin;
                        // X can remove the overflow: NEGX.B of 0x80 with X set is 128 - 1 = 127,
                        // which fits, while with X clear it is 128 and sets V.
                        if (f.k == NEG)
                            exact = -sx(dd) - (int64_t)xin;
                        r &= m;
                        uint32_t want = 0;
                        if (carry)
                            want |= X | C;
                        if (exact != sx(r))
                            want |= V;
                        if (r >> (bits - 1))
                            want |= N;
                        // A zero result keeps the earlier Z instead of setting it. In a multi-word
                        // chain Z then ends up telling whether the whole number was zero, provided
                        // it was set before the first step.
                        if (r == 0 && (before & Z))
                            want |= Z;
                        uint32_t keep = bits == 32 ? 0 : bits == 16 ? 0xFFFF0000u : 0xFFFFFF00u;
                        ASSERT_EQ(reg(D0), (d & keep) | (uint32_t)r);
                        ASSERT_EQ(ccr(), want);
                    }
}

// ---- register forms: results, kept bits, flags, cycles ----

const uint32_t KEEP = 0x100;  // flags: CCR unchanged

// One instruction on registers or immediates. The code holds the opcode followed by its extension
// words, and its length also gives the expected PC.
struct reg_case {
    const char *what;
    std::vector<uint16_t> code;
    uint32_t before;  // CCR before
    // A register missing from out is not checked, so an empty list, as in several CMP and TST
    // rows, leaves just the flags, cycles and PC to verify.
    regs in, out;
    // KEEP lies outside the five CCR bits, so it cannot be confused with a real expectation,
    // including an expected CCR of 0.
    uint32_t flags;   // CCR after, or KEEP
    int cycles;
};

TEST(Arith, RegisterForms)
{
    // Word sources for address registers are sign-extended: SUBA.W with 0xFFFF computes 5 - (-1) =
    // 6. A quick count of 8 is encoded as 0, so 0x5000 adds 8 and turns 0xF8 into 0. The cycle
    // column pins what this core charges, such as 4 for ADDQ.W #1,A0 but 8 for SUBQ.W #1,A0.
    const reg_case cases[] = {
        {"ADD.B D1,D0 0x80+0x80", {0xD001}, 0, {{D0, 0x12345680}, {D1, 0x80}}, {{D0, 0x12345600}},
         X | Z | V | C, 4},
        {"ADD.W D1,D0 0x7FFF+1", {0xD041}, ALL, {{D0, 0xAAAA7FFF}, {D1, 1}}, {{D0, 0xAAAA8000}}, N | V, 4},
        {"ADD.L D1,D0 -1+1", {0xD081}, 0, {{D0, 0xFFFFFFFF}, {D1, 1}}, {{D0, 0}}, X | Z | C, 6},
        {"ADD.L A1,D0", {0xD089}, 0, {{D0, 0x7FFFFFFF}, {A1, 1}}, {{D0, 0x80000000}}, N | V, 6},
        {"ADD.W A1,D0 low word", {0xD049}, 0, {{D0, 0x10}, {A1, 0x12340001}}, {{D0, 0x11}}, 0, 4},
        {"ADD.W #imm,D0", {0xD07C, 0x0102}, 0, {{D0, 0x00010001}}, {{D0, 0x00010103}}, 0, 10},
        {"ADD.B #imm,D0 uses the low byte", {0xD03C, 0x7F01}, 0, {{D0, 1}}, {{D0, 2}}, 0, 10},
        {"ADD.L #imm,D0", {0xD0BC, 0x8000, 0x0000}, 0, {{D0, 0x80000000}}, {{D0, 0}}, X | Z | V | C, 16},
        {"SUB.B D1,D0 0-1", {0x9001}, 0, {{D0, 0x12345600}, {D1, 1}}, {{D0, 0x123456FF}}, X | N | C, 4},
        {"SUB.L D1,D0 0x80000000-1", {0x9081}, ALL, {{D0, 0x80000000}, {D1, 1}}, {{D0, 0x7FFFFFFF}}, V, 6},
        {"SUB.W #imm,D0", {0x907C, 0x0001}, 0, {{D0, 0x5}}, {{D0, 0x4}}, 0, 10},
        {"ADDA.W D1,A0 0x8000", {0xD0C1}, ALL, {{A0, 0x10000}, {D1, 0x8000}}, {{A0, 0x8000}}, KEEP, 8},
        {"SUBA.W D1,A0 0xFFFF", {0x90C1}, 0, {{A0, 5}, {D1, 0x1234FFFF}}, {{A0, 6}}, KEEP, 8},
        {"ADDA.L A1,A0", {0xD1C9}, ALL, {{A0, 0xFFFFFFFF}, {A1, 2}}, {{A0, 1}}, KEEP, 6},
        {"SUBA.L D1,A0", {0x91C1}, 0, {{A0, 0}, {D1, 1}}, {{A0, 0xFFFFFFFF}}, KEEP, 6},
        {"ADDA.W #imm,A0", {0xD0FC, 0xFFFE}, 0, {{A0, 0x100}}, {{A0, 0xFE}}, KEEP, 14},
        {"SUBA.W #imm,A0", {0x90FC, 0x0002}, 0, {{A0, 0x100}}, {{A0, 0xFE}}, KEEP, 14},
        {"ADDA.L #imm,A0", {0xD1FC, 0x0001, 0x0000}, 0, {{A0, 0x100}}, {{A0, 0x10100}}, KEEP, 16},
        {"ADDI.B #imm,D0 uses the low byte", {0x0600, 0xAB01}, 0, {{D0, 0xFF}}, {{D0, 0}}, X | Z | C, 8},
        {"ADDI.L #imm,D0", {0x0680, 0x0001, 0x0002}, 0, {{D0, 1}}, {{D0, 0x00010003}}, 0, 16},
        {"SUBI.W #imm,D0", {0x0440, 0x0002}, 0, {{D0, 0xFFFF0001}}, {{D0, 0xFFFFFFFF}}, X | N | C, 8},
        {"SUBI.L #imm,D0", {0x0480, 0x0000, 0x0001}, 0, {{D0, 1}}, {{D0, 0}}, Z, 16},
        {"ADDQ.B #8,D0", {0x5000}, 0, {{D0, 0xF8}}, {{D0, 0}}, X | Z | C, 4},
        {"ADDQ.W #3,D0", {0x5640}, 0, {{D0, 0xFFFD}}, {{D0, 0}}, X | Z | C, 4},
        {"SUBQ.L #8,D0", {0x5180}, 0, {{D0, 8}}, {{D0, 0}}, Z, 8},
        {"ADDQ.W #1,A0 carries into the upper word", {0x5248}, ALL, {{A0, 0xFFFF}}, {{A0, 0x10000}}, KEEP, 4},
        {"SUBQ.W #1,A0", {0x5348}, 0, {{A0, 0}}, {{A0, 0xFFFFFFFF}}, KEEP, 8},
        {"ADDQ.L #8,A0", {0x5088}, 0, {{A0, 0xFFFFFFF8}}, {{A0, 0}}, KEEP, 8},
        {"SUBQ.L #2,A7", {0x558F}, ALL, {{A7, 0x2000}}, {{A7, 0x1FFE}}, KEEP, 8},
        {"ADDX.B zero result keeps Z set", {0xD101}, Z, {{D0, 0xFF}, {D1, 1}}, {{D0, 0}}, Z | X | C, 4},
        {"ADDX.B zero result keeps Z clear", {0xD101}, 0, {{D0, 0xFF}, {D1, 1}}, {{D0, 0}}, X | C, 4},
        {"ADDX.B non-zero result clears Z", {0xD101}, X | Z, {{D0, 1}, {D1, 1}}, {{D0, 3}}, 0, 4},
        {"ADDX.L with X", {0xD181}, X, {{D0, 0xFFFFFFFF}, {D1, 0}}, {{D0, 0}}, X | C, 8},
        {"SUBX.W 0-0-X", {0x9141}, X | Z, {{D0, 0x12340000}, {D1, 0}}, {{D0, 0x1234FFFF}}, X | N | C, 4},
        {"SUBX.L", {0x9181}, 0, {{D0, 5}, {D1, 2}}, {{D0, 3}}, 0, 8},
        {"NEG.B 0", {0x4400}, X | C, {{D0, 0x11111100}}, {{D0, 0x11111100}}, Z, 4},
        {"NEG.B 0x80", {0x4400}, 0, {{D0, 0x80}}, {{D0, 0x80}}, X | N | V | C, 4},
        {"NEG.L 1", {0x4480}, 0, {{D0, 1}}, {{D0, 0xFFFFFFFF}}, X | N | C, 6},
        {"NEGX.B 0 with X", {0x4000}, X | Z, {{D0, 0}}, {{D0, 0xFF}}, X | N | C, 4},
        {"NEGX.B 0 without X keeps Z", {0x4000}, Z, {{D0, 0}}, {{D0, 0}}, Z, 4},
        {"NEGX.L", {0x4080}, 0, {{D0, 1}}, {{D0, 0xFFFFFFFF}}, X | N | C, 6},
        {"CMP.B 5-7", {0xB001}, X, {{D0, 5}, {D1, 7}}, {{D0, 5}}, X | N | C, 4},
        {"CMP.W ignores the upper half", {0xB041}, 0, {{D0, 0x12340005}, {D1, 0x56780005}}, {}, Z, 4},
        {"CMP.L D0,D1 0-1", {0xB280}, 0, {{D0, 1}, {D1, 0}}, {{D1, 0}}, N | C, 6},
        {"CMP.L 0x80000000-1", {0xB081}, X, {{D0, 0x80000000}, {D1, 1}}, {}, X | V, 6},
        {"CMP.W #imm,D0", {0xB07C, 0x0005}, 0, {{D0, 5}}, {}, Z, 8},
        {"CMPA.W #0xFFFF,A0", {0xB0FC, 0xFFFF}, 0, {{A0, 0xFFFFFFFF}}, {}, Z, 10},
        {"CMPA.W D1,A0 sign-extends", {0xB0C1}, X, {{A0, 0x8000}, {D1, 0x8000}}, {{A0, 0x8000}}, X | C, 6},
        {"CMPA.L A1,A0", {0xB1C9}, 0, {{A0, 0x80000000}, {A1, 1}}, {}, V, 6},
        {"CMPI.B #imm,D0 uses the low byte", {0x0C00, 0xFF05}, 0, {{D0, 0x105}}, {}, Z, 8},
        {"CMPI.L #imm,D0", {0x0C80, 0x0000, 0x0002}, X, {{D0, 1}}, {}, X | N | C, 14},
        {"TST.B 0x80", {0x4A00}, X | V | C, {{D0, 0x80}}, {}, X | N, 4},
        {"TST.W ignores the upper half", {0x4A40}, 0, {{D0, 0xFFFF0000}}, {}, Z, 4},
        {"TST.L", {0x4A80}, ALL, {{D0, 0x80000000}}, {}, X | N, 4},
    };
    for (const reg_case &t : cases) {
        SCOPED_TRACE(t.what);
        // Every row gets a fresh start because the instructions differ in length and starting
        // flags.
        start(t.code, 0x2700 | t.before);
        set_regs(t.in);
        // EXPECT is used here so that one bad row still reports its other mismatches and the
        // remaining rows run.
        EXPECT_EQ(step(), t.cycles);
        for (auto [id, v] : t.out)
            EXPECT_EQ(reg(id), v) << "register " << id;
        // For KEEP rows the CCR must equal the value the row started with, which is ALL in some of
        // them, so both setting and clearing a flag would be noticed.
        EXPECT_EQ(ccr(), t.flags == KEEP ? t.before : t.flags);
        // Checks that every extension word was consumed: the three words of ADD.L #imm,D0 must
        // leave PC at CODE + 6.
        EXPECT_EQ(reg(M68K_REG_PC), CODE + 2 * (uint32_t)t.code.size());
    }
}

// ---- memory forms: bus order, register steps, cycles ----

struct mem_case {
    const char *what;
    std::vector<uint16_t> code;
    regs in;
    // Each entry is width in bits, address and value, for operands placed in memory before the
    // step.
    std::vector<sized_poke> mem;
    // Each entry is direction, width, address and value, in the order expected on the bus. A long
    // immediate or absolute address appears as a single 32-bit read.
    std::vector<bus_access> bus;  // after the opcode fetch
    regs out;
    // Since Z starts clear, a zero result from ADDX or SUBX must not set it: the ADDX.B
    // -(A7),-(A7) row adds 0x80 + 0x80, stores 0 and expects X, V and C without Z.
    uint32_t flags;  // CCR after (before: all clear), or KEEP
    int cycles;
};

// It is also the base for PC-relative operands: d16(PC) with displacement 0x10 reads from I +
// 0x10, not from the opcode address plus 0x10.
const uint32_t I = CODE + 2;  // first extension word

TEST(Arith, MemoryForms)
{
    // Where one register serves twice, its first step must be visible to the second use. ADDA.L
    // (A0)+,A0 moves A0 to 0x3004 and then adds 0x100, giving 0x3104; ADDX.W -(A0),-(A0) reads the
    // source at 0x3002 and the destination at 0x3000. In the indexed NEG.W row the low word of D1
    // counts: 0x3000 + 4 + 2 = 0x3006.
    const mem_case cases[] = {
        {"ADD.W (A0),D0", {0xD050}, {{A0, 0x3000}, {D0, 0x10001}}, {{16, 0x3000, 0xFFFF}},
         {{'r', 16, 0x3000, 0xFFFF}}, {{D0, 0x10000}, {A0, 0x3000}}, X | Z | C, 8},
        {"ADD.L D0,(A1)+", {0xD399}, {{A1, 0x3000}, {D1, 0x1}}, {{32, 0x3000, 0x7FFFFFFF}},
         {{'r', 32, 0x3000, 0x7FFFFFFF}, {'w', 32, 0x3000, 0x80000000}}, {{A1, 0x3004}}, N | V, 20},
        {"SUB.B D0,-(A7) steps by 2", {0x9127}, {{A7, 0x3000}, {D0, 1}},
         {{8, 0x2FFE, 0x01}}, {{'r', 8, 0x2FFE, 1}, {'w', 8, 0x2FFE, 0}}, {{A7, 0x2FFE}}, Z, 14},
        {"SUB.B D0,-(A6) steps by 1", {0x9126}, {{A6, 0x3000}, {D0, 1}}, {{8, 0x2FFF, 0x03}},
         {{'r', 8, 0x2FFF, 3}, {'w', 8, 0x2FFF, 2}}, {{A6, 0x2FFF}}, 0, 14},
        {"ADD.B (A7)+,D0 steps by 2", {0xD01F}, {{A7, 0x3000}, {D0, 0}}, {{8, 0x3000, 0x80}},
         {{'r', 8, 0x3000, 0x80}}, {{A7, 0x3002}, {D0, 0x80}}, N, 8},
        {"ADD.W d16(PC),D0", {0xD07A, 0x0010}, {{D0, 1}}, {{16, I + 0x10, 0x0002}},
         {{'r', 16, I, 0x10}, {'r', 16, I + 0x10, 2}}, {{D0, 3}}, 0, 12},
        {"ADDA.L (A0)+,A0", {0xD1D8}, {{A0, 0x3000}}, {{32, 0x3000, 0x100}},
         {{'r', 32, 0x3000, 0x100}}, {{A0, 0x3104}}, KEEP, 14},
        {"SUBA.W -(A1),A0", {0x90E1}, {{A0, 0}, {A1, 0x3002}}, {{16, 0x3000, 0xFFFF}},
         {{'r', 16, 0x3000, 0xFFFF}}, {{A0, 1}, {A1, 0x3000}}, KEEP, 14},
        {"ADDI.W #imm,d16(A0): immediate, displacement, read, write", {0x0668, 0x0001, 0x0010},
         {{A0, 0x3000}}, {{16, 0x3010, 0x7FFF}},
         {{'r', 16, I, 1}, {'r', 16, I + 2, 0x10}, {'r', 16, 0x3010, 0x7FFF}, {'w', 16, 0x3010, 0x8000}},
         {{A0, 0x3000}}, N | V, 20},
        {"SUBI.L #imm,(xxx).L", {0x04B9, 0x0000, 0x0001, 0x0000, 0x3000}, {}, {{32, 0x3000, 0}},
         {{'r', 32, I, 1}, {'r', 32, I + 4, 0x3000}, {'r', 32, 0x3000, 0}, {'w', 32, 0x3000, 0xFFFFFFFF}},
         {}, X | N | C, 36},
        {"ADDQ.L #1,(xxx).W", {0x52B8, 0x3000}, {}, {{32, 0x3000, 0xFFFFFFFF}},
         {{'r', 16, I, 0x3000}, {'r', 32, 0x3000, 0xFFFFFFFF}, {'w', 32, 0x3000, 0}}, {}, X | Z | C, 24},
        {"SUBQ.B #1,(A7)+", {0x531F}, {{A7, 0x3000}}, {{8, 0x3000, 0}},
         {{'r', 8, 0x3000, 0}, {'w', 8, 0x3000, 0xFF}}, {{A7, 0x3002}}, X | N | C, 12},
        {"NEG.W d8(A0,D1.W)", {0x4470, 0x1002}, {{A0, 0x3000}, {D1, 0xFFFF0004}}, {{16, 0x3006, 1}},
         {{'r', 16, I, 0x1002}, {'r', 16, 0x3006, 1}, {'w', 16, 0x3006, 0xFFFF}}, {}, X | N | C, 18},
        {"NEGX.B -(A7)", {0x4027}, {{A7, 0x3002}}, {{8, 0x3000, 0x01}},
         {{'r', 8, 0x3000, 1}, {'w', 8, 0x3000, 0xFF}}, {{A7, 0x3000}}, X | N | C, 14},
        {"ADDX.W -(A0),-(A0)", {0xD148}, {{A0, 0x3004}}, {{16, 0x3002, 1}, {16, 0x3000, 2}},
         {{'r', 16, 0x3002, 1}, {'r', 16, 0x3000, 2}, {'w', 16, 0x3000, 3}}, {{A0, 0x3000}}, 0, 18},
        {"ADDX.B -(A7),-(A7)", {0xDF0F}, {{A7, 0x3004}}, {{8, 0x3002, 0x80}, {8, 0x3000, 0x80}},
         {{'r', 8, 0x3002, 0x80}, {'r', 8, 0x3000, 0x80}, {'w', 8, 0x3000, 0}}, {{A7, 0x3000}},
         X | V | C, 18},
        {"ADDX.B -(A1),-(A7)", {0xDF09}, {{A7, 0x3004}, {A1, 0x4001}}, {{8, 0x4000, 1}, {8, 0x3002, 2}},
         {{'r', 8, 0x4000, 1}, {'r', 8, 0x3002, 2}, {'w', 8, 0x3002, 3}}, {{A7, 0x3002}, {A1, 0x4000}}, 0, 18},
        {"SUBX.B -(A7),-(A1)", {0x930F}, {{A7, 0x3002}, {A1, 0x4001}}, {{8, 0x3000, 1}, {8, 0x4000, 1}},
         {{'r', 8, 0x3000, 1}, {'r', 8, 0x4000, 1}, {'w', 8, 0x4000, 0}}, {{A7, 0x3000}, {A1, 0x4000}}, 0, 18},
        {"SUBX.L -(A1),-(A0)", {0x9189}, {{A0, 0x3004}, {A1, 0x4004}}, {{32, 0x4000, 1}, {32, 0x3000, 0}},
         {{'r', 32, 0x4000, 1}, {'r', 32, 0x3000, 0}, {'w', 32, 0x3000, 0xFFFFFFFF}},
         {{A0, 0x3000}, {A1, 0x4000}}, X | N | C, 30},
        {"CMPM.B (A7)+,(A7)+", {0xBF0F}, {{A7, 0x3000}}, {{8, 0x3000, 5}, {8, 0x3002, 5}},
         {{'r', 8, 0x3000, 5}, {'r', 8, 0x3002, 5}}, {{A7, 0x3004}}, Z, 12},
        {"CMPM.B (A1)+,(A7)+", {0xBF09}, {{A7, 0x3000}, {A1, 0x4000}}, {{8, 0x4000, 1}, {8, 0x3000, 0}},
         {{'r', 8, 0x4000, 1}, {'r', 8, 0x3000, 0}}, {{A7, 0x3002}, {A1, 0x4001}}, N | C, 12},
        {"CMPM.W (A0)+,(A0)+", {0xB148}, {{A0, 0x3000}}, {{16, 0x3000, 1}, {16, 0x3002, 2}},
         {{'r', 16, 0x3000, 1}, {'r', 16, 0x3002, 2}}, {{A0, 0x3004}}, 0, 12},
        {"CMPM.L (A1)+,(A0)+", {0xB189}, {{A0, 0x3000}, {A1, 0x4000}}, {{32, 0x4000, 1}, {32, 0x3000, 1}},
         {{'r', 32, 0x4000, 1}, {'r', 32, 0x3000, 1}}, {{A0, 0x3004}, {A1, 0x4004}}, Z, 20},
        {"CMPI.L #imm,d16(A0): immediate before displacement, no write", {0x0CA8, 0x0000, 0x0001, 0x0010},
         {{A0, 0x3000}}, {{32, 0x3010, 1}},
         {{'r', 32, I, 1}, {'r', 16, I + 4, 0x10}, {'r', 32, 0x3010, 1}}, {{A0, 0x3000}}, Z, 24},
        {"CMP.L -(A0),D0", {0xB0A0}, {{A0, 0x3004}, {D0, 0}}, {{32, 0x3000, 1}},
         {{'r', 32, 0x3000, 1}}, {{A0, 0x3000}, {D0, 0}}, N | C, 16},
        {"CMPA.W (A1),A0", {0xB0D1}, {{A0, 0xFFFF8000}, {A1, 0x3000}}, {{16, 0x3000, 0x8000}},
         {{'r', 16, 0x3000, 0x8000}}, {{A0, 0xFFFF8000}}, Z, 10},
        {"TST.W (A0): one read, no write", {0x4A50}, {{A0, 0x3000}}, {{16, 0x3000, 0x8000}},
         {{'r', 16, 0x3000, 0x8000}}, {}, N, 8},
        {"TST.L (xxx).L", {0x4AB9, 0x0000, 0x3000}, {}, {{32, 0x3000, 0}},
         {{'r', 32, I, 0x3000}, {'r', 32, 0x3000, 0}}, {}, Z, 20},
        {"TST.B (A7)+", {0x4A1F}, {{A7, 0x3000}}, {{8, 0x3000, 1}}, {{'r', 8, 0x3000, 1}},
         {{A7, 0x3002}}, 0, 8},
    };
    for (const mem_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, 0x2700);
        set_regs(t.in);
        // Memory is filled before logging is turned on, so the log compared below starts with the
        // opcode fetch.
        poke_all(t.mem);
        flat_bus_set_logging(true);
        EXPECT_EQ(step(), t.cycles);
        // The whole log is compared, so an extra, missing or reordered access fails the row. This
        // is what proves that CMPI and TST do not write back.
        EXPECT_EQ(flat_bus_log(), fetch_then(t.code[0], t.bus));
        for (auto [id, v] : t.out)
            EXPECT_EQ(reg(id), v) << "register " << id;
        // The rows start with a clear CCR, so for KEEP an unchanged CCR means 0.
        EXPECT_EQ(ccr(), t.flags == KEEP ? 0u : t.flags);
        EXPECT_EQ(reg(M68K_REG_PC), CODE + 2 * (uint32_t)t.code.size());
    }
}

// Memory addresses go to the bus masked to 24 bits; the register keeps all 32.
TEST(Arith, AddressesMaskedRegistersNot)
{
    start({0xD198}, 0x2700);  // ADD.L D0,(A0)+
    // The top byte is outside the 24-bit bus: 0x01FF3000 must reach memory as 0xFF3000, which is
    // where the operand is placed.
    m68k_set_reg(M68K_REG_A0, 0x01FF3000);
    m68k_set_reg(M68K_REG_D0, 2);
    flat_poke32(0xFF3000, 5);
    flat_bus_set_logging(true);
    step();
    // The read and the write-back must both use the masked address, and the stored value is 5 + 2
    // = 7.
    std::vector<bus_access> want = {{'r', 16, CODE, 0xD198}, {'r', 32, 0xFF3000, 5}, {'w', 32, 0xFF3000, 7}};
    EXPECT_EQ(flat_bus_log(), want);
    // The postincrement adds 4 to the full register. If the masked address were written back, the
    // top byte would be lost and A0 would read 0x00FF3004.
    EXPECT_EQ(reg(A0), 0x01FF3004u);
}

}  // namespace
