/*
** The FPU on a 68040-configured core, driven by hand-assembled opcodes: the
** arithmetic group with its condition bits on normal, zero, infinite and NaN
** operands, moves to and from memory in every format, FMOVEM, the constant
** ROM, the predicates through FScc and FBcc, FSAVE/FRESTORE frames, packed
** decimal, and the forms that take the line-1111 exception instead.
*/
#include "cpu_test.h"
#include "fpu/fpu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace cpu_test;

const uint32_t IN = 0x2000;   // operands in memory
// Results sit 0x1000 above the operands. Several tests start a pointer at this address and let the
// instruction predecrement it, so the bytes just below it are used as well: three extended
// registers reach down to OUT - 36.
const uint32_t OUT = 0x3000;  // results in memory
const uint16_t NOP = 0x4E71;

// An extended value as the FPU register holds it.
struct fx {
    // Sign in bit 15, exponent biased by 16383 in the low 15 bits. With the mantissa's explicit
    // top bit, 1.0 is 0x3FFF with 0x8000000000000000, and -1.0 differs only in having 0xBFFF here.
    uint16_t se;
    uint64_t m;
    bool operator==(const fx &) const = default;
};

// Takes the bytes of the host's long double as they lie, so it needs a little-endian host with the
// x87 80-bit format: eight mantissa bytes, then two of sign and exponent. Padding after those ten
// bytes is left out. Since fx compares bit patterns, -0 differs from +0 and a NaN equals itself,
// neither of which holds for a floating-point comparison.
fx L(long double v)
{
    fx r{};
    std::memcpy(&r.m, &v, 8);
    std::memcpy(&r.se, reinterpret_cast<char *>(&v) + 8, 2);
    return r;
}

const long double INF = std::numeric_limits<long double>::infinity();
const long double QNAN = std::numeric_limits<long double>::quiet_NaN();
// The NaN expected from an operation with no valid result, such as inf - inf, 0 / 0 or the root of
// -1. A NaN that arrives as an operand is expected to come out with its own bits instead, so the
// tables keep this apart from L(QNAN).
const fx NAN_ONES = {0x7FFF, 0xFFFFFFFFFFFFFFFFull};

// Writes the register behind the core's back: the condition bits don't follow the value. A test
// that needs them has to run an instruction such as FTST or set fpsr itself.
void set_fp(int i, fx v)
{
    m68ki_cpu.fp_regs[i].mantissa = v.m;
    m68ki_cpu.fp_regs[i].sign_exp = v.se;
}
fx fp(int i) { return {m68ki_cpu.fp_regs[i].sign_exp, m68ki_cpu.fp_regs[i].mantissa}; }
// Keeps bits 27 to 24, the four condition bits, so a result can be compared with an OR of the FPCC
// constants whatever the rest of the status register holds.
uint32_t fpcc(void) { return m68ki_cpu.fpsr & 0x0F000000; }

std::string show(fx v)
{
    return hex(v.se) + ":" + hex((uint32_t)(v.m >> 32), 8) + hex((uint32_t)v.m, 8);
}

// Fresh 68040 in supervisor mode, vectors 2-63 at their handlers (each a
// NOP), FPU registers cleared, the code at CODE.
void start_040(const std::vector<uint16_t> &code)
{
    start_core(code, 0x2700);
    // Vectors 0 and 1 are the reset stack pointer and program counter, so the loop starts at 2.
    // Entry v lies at 4 * v: the line-1111 vector, 11, is at 0x2C and leads to handler_of(11), the
    // address FpuRefused looks for in the program counter.
    for (uint32_t v = 2; v < 64; v++) {
        flat_poke32(4 * v, handler_of(v));
        flat_poke16(handler_of(v), NOP);
    }
    m68k_set_cpu_type(M68K_CPU_TYPE_68040);
    for (int i = 0; i < 8; i++)
        set_fp(i, L(0));
    m68ki_cpu.fpcr = m68ki_cpu.fpsr = m68ki_cpu.fpiar = 0;
    // With this flag clear FSAVE writes the 28-byte idle frame, with it set the 4-byte null frame.
    // The FSAVE tests depend on the starting value.
    m68ki_cpu.fpu_just_reset = 0;
}

// ---- arithmetic ----

struct arith_case {
    const char *what;
    uint16_t opmode;
    // Rows for one-operand instructions put 7 in dst. None of them expects 7 back, so a result
    // that never reached FP0 would show.
    fx dst, src;  // FP0, FP1
    fx result;    // in FP0
    uint32_t cc;
};

TEST(FpuArithmetic, RegisterToRegisterWithConditionBits)
{
    const uint32_t N = FPCC_N, Z = FPCC_Z, I = FPCC_I, NaN = FPCC_NAN;
    // Some rows by hand. 1 / 3 is 1.333... * 2^-2, hence exponent 0x3FFF - 2 = 0x3FFD and a
    // mantissa of repeating A rounded up to end in B. FGETEXP of -12 is 3, as 12 = 1.5 * 2^3. FMOD
    // of 7 by 2 takes the quotient 3.5 to the even 4, and 7 - 8 = -1. A single has 23 fraction
    // bits, so 1 + 2^-40 falls back to 1, while extended has 63 and keeps 2^-60.
    const arith_case cases[] = {
        {"FADD", 0x22, L(1.5), L(2.25), L(3.75), 0},
        {"FADD -4 + 1", 0x22, L(-4), L(1), L(-3), N},
        {"FADD 0 + -0", 0x22, L(0), L(-0.0L), L(0), Z},
        {"FADD inf + 1", 0x22, L(INF), L(1), L(INF), I},
        {"FADD inf + -inf", 0x22, L(INF), L(-INF), NAN_ONES, NaN},
        {"FADD NaN + 1", 0x22, L(QNAN), L(1), L(QNAN), NaN},
        {"FSUB", 0x28, L(10), L(0.5), L(9.5), 0},
        {"FSUB 1 - 1", 0x28, L(1), L(1), L(0), Z},
        {"FSUB -inf - 1", 0x28, L(-INF), L(1), L(-INF), N | I},
        {"FSUB inf - inf", 0x28, L(INF), L(INF), NAN_ONES, NaN},
        {"FMUL", 0x23, L(-2), L(3), L(-6), N},
        {"FMUL -0 * 5", 0x23, L(-0.0L), L(5), L(-0.0L), N | Z},
        {"FMUL 0 * inf", 0x23, L(0), L(INF), NAN_ONES, NaN},
        {"FMUL -inf * 2", 0x23, L(-INF), L(2), L(-INF), N | I},
        {"FDIV 1 / 3", 0x20, L(1), L(3), {0x3FFD, 0xAAAAAAAAAAAAAAABull}, 0},
        {"FDIV 1 / 0", 0x20, L(1), L(0), L(INF), I},
        {"FDIV -1 / 0", 0x20, L(-1), L(0), L(-INF), N | I},
        {"FDIV 0 / 0", 0x20, L(0), L(0), NAN_ONES, NaN},
        {"FDIV 1 / inf", 0x20, L(1), L(INF), L(0), Z},
        {"FSQRT 2", 0x04, L(7), L(2), {0x3FFF, 0xB504F333F9DE6484ull}, 0},
        {"FSQRT 0", 0x04, L(7), L(0), L(0), Z},
        {"FSQRT -0", 0x04, L(7), L(-0.0L), L(-0.0L), N | Z},
        {"FSQRT inf", 0x04, L(7), L(INF), L(INF), I},
        {"FSQRT -1", 0x04, L(7), L(-1), NAN_ONES, NaN},
        {"FSQRT NaN", 0x04, L(7), L(QNAN), L(QNAN), NaN},
        // The rest of the group, one or two cases each.
        {"FMOVE", 0x00, L(7), L(-2.5), L(-2.5), N},
        {"FINT ties to even", 0x01, L(7), L(2.5), L(2), 0},
        {"FINT -3.5", 0x01, L(7), L(-3.5), L(-4), N},
        {"FINT through a 32-bit integer", 0x01, L(7), L(1e20), L(2147483647), 0},
        {"FINTRZ", 0x03, L(7), L(-3.75), L(-3), N},
        {"FABS", 0x18, L(7), L(-INF), L(INF), I},
        {"FNEG", 0x1A, L(7), L(2), L(-2), N},
        {"FGETEXP", 0x1E, L(7), L(-12), L(3), 0},
        {"FGETEXP 0", 0x1E, L(7), L(0), L(0), Z},
        {"FMOD is the IEEE remainder", 0x21, L(7), L(2), L(-1), N},
        {"FREM", 0x25, L(5), L(2), L(1), 0},
        {"FSIN", 0x0E, L(7), L(0), L(0), Z},
        {"FSIN inf", 0x0E, L(7), L(INF), NAN_ONES, NaN},
        {"FCOS in double precision", 0x1D, L(7), L(1), L((long double)std::cos(1.0)), 0},
        {"FSGLMUL rounds to single", 0x27, L(1.0L + 0x1p-40L), L(1), L(1), 0},
        {"FSGLDIV", 0x24, L(1), L(4), L(0.25), 0},
        {"FSADD rounds to single", 0x62, L(1), L(0x1p-30L), L(1), 0},
        {"FDADD rounds to double", 0x66, L(1), L(0x1p-60L), L(1), 0},
        {"FADD keeps extended", 0x22, L(1), L(0x1p-60L), L(1.0L + 0x1p-60L), 0},
        {"FDSQRT", 0x45, L(7), L(4), L(2), 0},
        {"FSNEG", 0x5A, L(7), L(1.0L + 0x1p-40L), L(-1), N},
        {"FDSUB", 0x6C, L(3), L(1), L(2), 0},
    };
    for (const arith_case &t : cases) {
        SCOPED_TRACE(t.what);
        // The extension word holds the source register in bits 12-10, the destination in bits 9-7
        // and the opmode in the low seven. FP1 to FP0 with opmode 0x22 gives 0x0422.
        start_040({0xF200, (uint16_t)((1 << 10) | t.opmode)});
        set_fp(0, t.dst);
        set_fp(1, t.src);
        m68ki_cpu.fpsr = 0x00000FF0;  // bits outside the condition byte stay
        // A budget of one cycle runs one whole instruction, because the core does not stop in the
        // middle of it. The tests here use this call as their single step.
        m68k_execute(1);
        EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
        EXPECT_EQ(fp(0), t.result) << show(fp(0)) << " wanted " << show(t.result);
        EXPECT_EQ(fp(1), t.src);
        // Compares the whole register, so this catches both a stale condition bit and a change to
        // any bit outside the condition byte.
        EXPECT_EQ(m68ki_cpu.fpsr, t.cc | 0x00000FF0u);
    }
}

TEST(FpuArithmetic, SinCosFillsTwoRegistersAndTestLeavesThemAlone)
{
    // FSINCOS names two destinations: the sine goes to the register in bits 9-7, here FP2, and the
    // cosine to the one in the low three bits of the opmode, 0x30 | 3 for FP3. The FTST word
    // carries 5 in its destination field, which must have no effect.
    start_040({0xF200, (uint16_t)((1 << 10) | (2 << 7) | 0x33),   // FSINCOS FP1,FP3:FP2
               0xF200, (uint16_t)((4 << 10) | (5 << 7) | 0x3A)}); // FTST FP4
    set_fp(1, L(0));
    set_fp(4, L(-INF));
    set_fp(5, L(9));
    m68k_execute(1);
    EXPECT_EQ(fp(2), L(0));
    EXPECT_EQ(fp(3), L(1));
    // The condition bits follow the sine, 0, and not the cosine, 1, which would leave Z clear.
    EXPECT_EQ(fpcc(), FPCC_Z);
    m68k_execute(1);
    EXPECT_EQ(fpcc(), FPCC_N | FPCC_I);
    EXPECT_EQ(fp(5), L(9));
}

// ---- memory formats ----

struct format_case {
    const char *what;
    // The code for bits 12-10 of the extension word, the same for loads and stores.
    uint16_t format;
    // The operand as it lies in memory, high byte first. Its length is also the operand size,
    // which the test uses to find the first byte past the end.
    std::vector<uint8_t> bytes;
    fx value;
};

TEST(FpuMove, EachFormatFromMemoryAndBack)
{
    // An extended operand takes 12 bytes in memory though the register has only 10: two zero bytes
    // separate the exponent word from the mantissa. In the packed row the integer digit 1 is the
    // low nibble of the first long and the 5 after the point is the top nibble of the second.
    const format_case cases[] = {
        {"long", 0, {0xFF, 0xFF, 0xFF, 0xFE}, L(-2)},
        {"single", 1, {0x40, 0x49, 0x0F, 0xDB}, L((long double)3.14159274101257324f)},
        {"extended", 2, {0x40, 0x00, 0, 0, 0xC9, 0x0F, 0xDA, 0xA2, 0x21, 0x68, 0xC2, 0x35},
         {0x4000, 0xC90FDAA22168C235ull}},
        {"packed", 3, {0x00, 0x00, 0x00, 0x01, 0x50, 0, 0, 0, 0, 0, 0, 0}, L(1.5)},
        {"word", 4, {0x80, 0x00}, L(-32768)},
        {"double", 5, {0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, L(3.141592653589793)},
        {"byte", 6, {0x80}, L(-128)},
    };
    for (const format_case &t : cases) {
        SCOPED_TRACE(t.what);
        // FMOVE.fmt (A0),FP2 ; FMOVE.fmt FP2,(A1){#17}
        start_040({0xF210, (uint16_t)(0x4000 | (t.format << 10) | (2 << 7)),
                   0xF211, (uint16_t)(0x6000 | (t.format << 10) | (2 << 7) | 17)});
        set(A0, IN);
        set(A1, OUT);
        for (size_t i = 0; i < t.bytes.size(); i++)
            flat_poke8(IN + (uint32_t)i, t.bytes[i]);
        m68k_execute(1);
        EXPECT_EQ(fp(2), t.value) << show(fp(2));
        m68k_execute(1);
        // The store has to give back the very bytes that were loaded. The k-factor 17 in its
        // extension word asks for 17 significant digits and matters to the packed row, where 1.5
        // comes back as 1 and 5 followed by zeros.
        for (size_t i = 0; i < t.bytes.size(); i++)
            EXPECT_EQ(flat_peek8(OUT + (uint32_t)i), t.bytes[i]) << "byte " << i;
        EXPECT_EQ(flat_peek8(OUT + (uint32_t)t.bytes.size()), 0u) << "wrote past the operand";
        EXPECT_EQ(reg(A0), IN);
        EXPECT_EQ(reg(A1), OUT);
        EXPECT_EQ(reg(M68K_REG_PC), CODE + 8);
    }
}

TEST(FpuMove, RegistersImmediatesAndStepsOfTheAddressModes)
{
    // FMOVE.L D0,FP0; FMOVE.W #-5,FP1; FMOVE.D #1.5,FP2; FMOVE.X (A0)+,FP3;
    // FMOVE.X FP3,-(A1); FMOVE.B (A7)+,FP4; FADD.S 8(A2),FP4
    start_040({0xF200, 0x4000,
               0xF23C, 0x5080, 0xFFFB,
               0xF23C, 0x5500, 0x3FF8, 0x0000, 0x0000, 0x0000,
               0xF218, 0x4980,
               0xF221, 0x6980,
               0xF21F, 0x5A00,
               0xF22A, 0x4622, 0x0008});
    set(D0, 7);
    set(A0, IN);
    set(A1, OUT + 12);
    set(A2, IN + 0x100);
    // An extended -1.0: 0xBFFF in the upper half of the first long, then the high half of the
    // mantissa. The third long, at IN + 8, is not written here and has to read as zero.
    flat_poke32(IN, 0xBFFF0000);
    flat_poke32(IN + 4, 0x80000000);  // -1.0
    flat_poke8(STACK, 0x10);          // the byte at the top of the stack
    flat_poke32(IN + 0x108, 0x3F000000);  // 0.5f
    // The steps build on each other: the fifth stores the FP3 that the fourth loaded, and the
    // seventh adds 0.5 to the 16 that the sixth read from the stack.
    for (int i = 0; i < 7; i++)
        m68k_execute(1);
    EXPECT_EQ(fp(0), L(7));
    EXPECT_EQ(fp(1), L(-5));
    EXPECT_EQ(fp(2), L(1.5));
    EXPECT_EQ(fp(3), L(-1));
    EXPECT_EQ(reg(A0), IN + 12);
    EXPECT_EQ(reg(A1), OUT);
    EXPECT_EQ(flat_peek32(OUT), 0xBFFF0000u);
    EXPECT_EQ(reg(A7), STACK + 2) << "a byte on A7 keeps the stack even";
    EXPECT_EQ(fp(4), L(16.5));
    // The seven instructions take 2 + 3 + 6 + 2 + 2 + 2 + 3 = 20 words. An immediate counted with
    // the wrong length would shift everything after it.
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 40);
}

struct out_case {
    const char *what;
    uint16_t format;
    long double value;
    uint32_t d1;  // D1 after FMOVE.fmt FP0,D1 from 0xAAAAAAAA
};

TEST(FpuMove, ToDataRegistersRoundsAndSaturates)
{
    // 2.5 lies halfway and goes to the even 2; -3.5 goes to -4, 0xFFFFFFFC. Values out of range
    // stop at the nearest limit of the format: 1e6 as a word gives 0x7FFF and -1000 as a byte
    // gives 0x80. Word and byte results replace only their part of D1, so the 0xAA filler stays
    // above them.
    const out_case cases[] = {
        {"long, tie to even", 0, 2.5L, 2},
        {"long, -3.5", 0, -3.5L, 0xFFFFFFFC},
        {"long saturates", 0, 1e10L, 0x7FFFFFFF},
        {"long of -inf", 0, -INF, 0x80000000},
        {"single", 1, 0.5L, 0x3F000000},
        {"word saturates, upper half kept", 4, 1e6L, 0xAAAA7FFF},
        {"word", 4, -2.0L, 0xAAAAFFFE},
        {"byte saturates", 6, -1000.0L, 0xAAAAAA80},
    };
    for (const out_case &t : cases) {
        SCOPED_TRACE(t.what);
        start_040({0xF201, (uint16_t)(0x6000 | (t.format << 10))});
        set(D1, 0xAAAAAAAA);
        set_fp(0, L(t.value));
        m68k_execute(1);
        EXPECT_EQ(reg(D1), t.d1);
    }
}

// ---- FMOVEM ----

TEST(FpuMovem, DataRegistersThroughPredecrementAndPostincrement)
{
    // FMOVEM.X FP0/FP3/FP7,-(A0); FMOVEM.X (A0)+,FP1/FP2/FP4; FMOVEM.X D1,(A1)
    start_040({0xF220, 0xE089, 0xF218, 0xD068, 0xF211, 0xF810});
    set(A0, OUT);
    set(A1, OUT + 0x100);
    set(D1, 0x80);  // FP0 in the postincrement order
    // The two list orders are mirrored. For predecrement bit 0 is FP0, so 0x89 means FP7, FP3 and
    // FP0; for postincrement bit 7 is FP0, so 0x68 means FP1, FP2 and FP4. The values 1, 2 and 3
    // show which slot each register used.
    set_fp(0, L(1));
    set_fp(3, L(2));
    set_fp(7, L(3));
    m68k_execute(1);
    EXPECT_EQ(reg(A0), OUT - 36);
    EXPECT_EQ(flat_peek32(OUT - 36), 0x3FFF0000u) << "FP0 lowest";
    EXPECT_EQ(flat_peek32(OUT - 24), 0x40000000u);
    // 2.0 and 3.0 share the exponent word 0x4000, so it takes the mantissa long at OUT - 8,
    // 0xC0000000 for 3.0, to show that this slot belongs to FP7.
    EXPECT_EQ(flat_peek32(OUT - 12), 0x40000000u);
    EXPECT_EQ(flat_peek32(OUT - 8), 0xC0000000u) << "FP7 = 3.0 highest";
    m68k_execute(1);
    EXPECT_EQ(reg(A0), OUT);
    // Memory is read upwards into ascending registers, so what was saved from FP0, FP3 and FP7
    // arrives in FP1, FP2 and FP4.
    EXPECT_EQ(fp(1), L(1));
    EXPECT_EQ(fp(2), L(2));
    EXPECT_EQ(fp(4), L(3));
    m68k_execute(1);
    EXPECT_EQ(flat_peek32(OUT + 0x100), 0x3FFF0000u);
    EXPECT_EQ(flat_peek32(OUT + 0x104), 0x80000000u);
    EXPECT_EQ(flat_peek32(OUT + 0x10C), 0u) << "one register only";
    EXPECT_EQ(reg(A1), OUT + 0x100);
}

TEST(FpuMovem, ControlRegisters)
{
    // FMOVEM.L #..,FPCR/FPSR/FPIAR; FMOVEM.L FPCR/FPSR/FPIAR,-(A0);
    // FMOVE.L FPSR,D0; FMOVE.L A2,FPIAR; FMOVE.L (A0)+,FPCR
    start_040({0xF23C, 0x9C00, 0x0000, 0x0010, 0x0800, 0x0000, 0x0000, 0x1234,
               0xF220, 0xBC00,
               0xF200, 0xA800,
               0xF20A, 0x8400,
               0xF218, 0x9000});
    set(A0, OUT);
    set(A2, 0xCAFE);
    m68k_execute(1);
    // The three immediate longs follow the extension word in the fixed order FPCR, FPSR, FPIAR.
    // The predecrement store below keeps the same order by address, with FPCR lowest.
    EXPECT_EQ(m68ki_cpu.fpcr, 0x10u);
    EXPECT_EQ(m68ki_cpu.fpsr, 0x08000000u);
    EXPECT_EQ(m68ki_cpu.fpiar, 0x1234u);
    m68k_execute(1);
    EXPECT_EQ(reg(A0), OUT - 12);
    EXPECT_EQ(flat_peek32(OUT - 12), 0x10u);
    EXPECT_EQ(flat_peek32(OUT - 8), 0x08000000u);
    EXPECT_EQ(flat_peek32(OUT - 4), 0x1234u);
    m68k_execute(1);
    EXPECT_EQ(reg(D0), 0x08000000u);
    m68k_execute(1);
    EXPECT_EQ(m68ki_cpu.fpiar, 0xCAFEu);
    // Reads the FPCR image back from OUT - 12, which moves A0 up by one long to OUT - 8.
    m68k_execute(1);
    EXPECT_EQ(m68ki_cpu.fpcr, 0x10u);
    EXPECT_EQ(reg(A0), OUT - 8);
}

// ---- constant ROM ----

TEST(FpuConstants, MovecrOffsets)
{
    const struct { uint16_t offset; fx value; } cases[] = {
        {0x00, {0x4000, 0xC90FDAA22168C235ull}},  // pi
        {0x0F, L(0)},                             // not in the ROM
        {0x32, L(1)},
        {0x33, L(10)},
        {0x34, L(100)},
        {0x36, L(1e8L)},
        {0x40, L(0)},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(hex(t.offset, 2));
        start_040({0xF200, (uint16_t)(0x5C00 | (3 << 7) | t.offset)});
        // A value other than any expected constant, so that an offset outside the ROM is seen to
        // write zero rather than to leave the register alone.
        set_fp(3, L(7));
        m68k_execute(1);
        EXPECT_EQ(fp(3), t.value) << show(fp(3));
    }
    start_040({0xF200, (uint16_t)(0x5C00 | 0x3F)});
    m68k_execute(1);
    // 0x7525 is 29989, and 29989 - 16383 = 13606. This is far above a double's largest exponent,
    // 1023, so the constant can't pass through a double on its way.
    EXPECT_EQ(fp(0).se, 0x7525) << "10^4096 is about 2^13606";
    EXPECT_EQ(fpcc(), 0u);
}

// ---- conditions ----

// FCMP FP1,FP0 gives one relation of FP0 to FP1; each predicate is true for a
// set of relations: bit 0 less, 1 equal, 2 greater, 3 unordered.
const uint8_t PREDICATE_RELATIONS[16] = {
    0,  2,  4,  6,  1, 3, 5,  7,   // F EQ OGT OGE OLT OLE OGL OR
    8, 10, 12, 14, 9, 11, 13, 15,  // UN UEQ UGT UGE ULT ULE NE T
};

TEST(FpuConditions, CompareThenEveryPredicateThroughFScc)
{
    const struct { const char *what; long double dst, src; int relation; } cases[] = {
        {"less", 1, 2, 1},        {"equal", 2, 2, 2},           {"greater", 3, 2, 4},
        {"unordered", QNAN, 2, 8}, {"equal infinities", INF, INF, 2}, {"-0 and +0", -0.0L, 0, 2},
        {"-inf below -1", -INF, -1, 1},
    };
    for (const auto &t : cases) {
        start_040({0xF200, 0x0438, 0xF242, 0});  // FCMP FP1,FP0; FScc D2
        set_fp(0, L(t.dst));
        set_fp(1, L(t.src));
        for (uint16_t c = 0; c < 32; c++) {
            SCOPED_TRACE(std::string(t.what) + " predicate " + std::to_string(c));
            // Rewrites the condition word of the FScc in place and sends the program counter back
            // to CODE, so one start of the core serves all 32 predicates.
            flat_poke16(CODE + 6, c);
            set(M68K_REG_PC, CODE);
            set(D2, 0x12345677);
            m68k_execute(1);
            EXPECT_EQ(fp(0), L(t.dst)) << "FCMP keeps the register";
            m68k_execute(1);
            // Predicates 16 to 31 have the same truth values as 0 to 15, hence the mask. Predicate
            // 3, OGE, is 6, equal or greater: relation 1 (less) gives 6 & 1 = 0 and a byte of 00,
            // relation 2 (equal) gives FF. The upper 24 bits of D2 stay in both cases.
            bool want = PREDICATE_RELATIONS[c & 15] & t.relation;
            EXPECT_EQ(reg(D2), want ? 0x123456FFu : 0x12345600u);
        }
    }
}

TEST(FpuConditions, BranchesAndSetOnMemory)
{
    // FTST FP0, then FBEQ.W, FBNE.L and FSNE 6(A0).
    const struct { const char *what; std::vector<uint16_t> code; bool zero; uint32_t pc; } cases[] = {
        {"FBEQ.W taken", {0xF281, 0x0010}, true, CODE + 6 + 0x10},
        {"FBEQ.W not taken", {0xF281, 0x0010}, false, CODE + 8},
        {"FBNE.L taken backwards", {0xF2CE, 0xFFFF, 0xFFF0}, false, CODE + 6 - 0x10},
        {"FBNE.L not taken", {0xF2CE, 0xFFFF, 0xFFF0}, true, CODE + 10},
        {"FBT.W", {0xF28F, 0x0100}, true, CODE + 6 + 0x100},
        {"FBT with c + 16", {0xF29F, 0x0100}, true, CODE + 6 + 0x100},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        // FTST comes first and sets the condition bits from FP0. It takes four bytes, so the
        // branch opcode is at CODE + 4 and displacements count from CODE + 6, the word after it. A
        // branch not taken ends at CODE + 8 with a word displacement and at CODE + 10 with a long
        // one.
        std::vector<uint16_t> code = {0xF200, 0x003A};
        code.insert(code.end(), t.code.begin(), t.code.end());
        start_040(code);
        set_fp(0, L(t.zero ? 0 : 1));
        m68k_execute(1);
        m68k_execute(1);
        EXPECT_EQ(reg(M68K_REG_PC), t.pc);
    }
    start_040({0xF268, 0x000E, 0x0006});  // FSNE 6(A0) with Z clear
    set(A0, OUT);
    m68k_execute(1);
    EXPECT_EQ(flat_peek8(OUT + 6), 0xFFu);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 6);
}

TEST(FpuConditions, ALoopOfFpuWordsEndsTheSlice)
{
    // The displacement -2 counts from CODE + 2 and so leads back to the branch itself.
    start_040({0xF28F, 0xFFFE});  // FBT.W to itself
    // The counter is compared as a difference, so entries made before this point don't matter. 100
    // cycles at 4 each make 25.
    uint64_t entries = m68k_coprocessor_entries;
    EXPECT_EQ(m68k_execute(100), 100);
    EXPECT_EQ(reg(M68K_REG_PC), CODE);
    EXPECT_EQ(m68k_coprocessor_entries - entries, 25u) << "4 cycles each";
}

// ---- FSAVE and FRESTORE ----

TEST(FpuFrames, NullFrameRestoresNaNsThenSaveGivesNullAndIdleFrames)
{
    // FRESTORE (A0); FSAVE -(A1); FMOVE FP0,FP0; FSAVE -(A1)
    start_040({0xF350, 0xF321, 0xF200, 0x0000, 0xF321});
    set(A0, IN);
    set(A1, OUT);
    // None of these values, nor those of the control registers below, is what a null frame leaves
    // behind, so each register has to be changed by the FRESTORE.
    for (int i = 0; i < 8; i++)
        set_fp(i, L(i + 1));
    m68ki_cpu.fpcr = 0x30;
    m68ki_cpu.fpsr = 0x08000000;
    m68ki_cpu.fpiar = 0x1000;
    m68k_execute(1);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(fp(i), NAN_ONES) << "FP" << i;
    EXPECT_EQ(m68ki_cpu.fpcr | m68ki_cpu.fpsr | m68ki_cpu.fpiar, 0u);
    EXPECT_EQ(reg(A0), IN);
    m68k_execute(1);
    EXPECT_EQ(reg(A1), OUT - 4);
    EXPECT_EQ(flat_peek32(OUT - 4), 0u);
    // The FMOVE ends the just-reset state. The next FSAVE therefore writes 28 bytes instead of 4
    // and takes A1 from OUT - 4 to OUT - 32.
    m68k_execute(1);
    m68k_execute(1);
    EXPECT_EQ(reg(A1), OUT - 32);
    const uint32_t idle[7] = {0x1F180000, 0, 0, 0, 0, 0, 0x70000000};
    for (uint32_t i = 0; i < 7; i++)
        EXPECT_EQ(flat_peek32(OUT - 32 + 4 * i), idle[i]) << "long " << i;
}

TEST(FpuFrames, RestorePostincrementSkipsTheFrameBySize)
{
    // The second byte of the first long counts the bytes that follow that long: 0x18 is 24, and
    // with the 4 of the long itself 28. Likewise 0x38 gives 60 and 0xB4 gives 184. A null frame is
    // its first long only.
    const struct { uint32_t first; uint32_t size; } cases[] = {
        {0x1F180000, 28}, {0x1F380000, 60}, {0x1FB40000, 184}, {0, 4},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(hex(t.first, 8));
        start_040({0xF358, 0xF318});  // FRESTORE (A0)+; FSAVE (A0)+
        set(A0, IN);
        flat_poke32(IN, t.first);
        // Starts the flag at the opposite of what the frame must leave, so FRESTORE has to write
        // it in either direction.
        m68ki_cpu.fpu_just_reset = t.first == 0 ? 0 : 1;
        m68k_execute(1);
        EXPECT_EQ(reg(A0), IN + t.size);
        EXPECT_EQ(m68ki_cpu.fpu_just_reset, t.first == 0 ? 1 : 0);
        m68k_execute(1);
        // The size of the frame that FSAVE now writes follows from the flag just checked: 4 bytes
        // after a null frame, 28 after any of the others.
        EXPECT_EQ(reg(A0), IN + t.size + (t.first == 0 ? 4 : 28));
    }
}

// ---- packed decimal ----

struct packed_in_case {
    const char *what;
    uint32_t w[3];
    long double value;
};

TEST(FpuPacked, FromMemory)
{
    // In the first long bit 31 is the sign, bit 30 the exponent's sign, bits 27-16 three exponent
    // digits and the low nibble the integer digit; sixteen fraction digits follow. 0xC0030001
    // 0x25000000 is thus -1.25E-3. The inexact rows expect a double literal widened to long
    // double, which differs from the same literal written with an L.
    const packed_in_case cases[] = {
        {"1.5", {0x00000001, 0x50000000, 0}, 1.5L},
        {"-1.25E-3", {0xC0030001, 0x25000000, 0}, (long double)-1.25e-3},
        {"17 digits", {0x01020009, 0x87654321, 0x09876543}, (long double)9.8765432109876543e102},
        {"zero", {0, 0, 0}, 0.0L},
        {"infinity", {0x7FFF0000, 0, 0}, INF},
        {"-infinity", {0xFFFF0000, 0, 0}, -INF},
    };
    for (const packed_in_case &t : cases) {
        SCOPED_TRACE(t.what);
        start_040({0xF210, 0x4C00});  // FMOVE.P (A0),FP0
        set(A0, IN);
        for (int i = 0; i < 3; i++)
            flat_poke32(IN + 4 * (uint32_t)i, t.w[i]);
        m68k_execute(1);
        EXPECT_EQ(fp(0), L(t.value)) << show(fp(0));
    }
}

struct packed_out_case {
    const char *what;
    long double value;
    int k;
    uint32_t w[3];
};

TEST(FpuPacked, ToMemoryWithKFactor)
{
    // In these rows k = 17 asks for 17 significant digits, and k = -n for n digits after the
    // mantissa's point: 123.456 with -2 becomes 1.23E2. 9.96 with -1 rounds to 10.0, which has to
    // be rewritten as 1.0E1, hence exponent 1 and digit 1. 1e400 fits the register but not a
    // double, and is stored as infinity.
    const packed_out_case cases[] = {
        {"1.5", 1.5L, 17, {0x00000001, 0x50000000, 0}},
        {"-1.25E-3", -1.25e-3L, 17, {0xC0030001, 0x25000000, 0}},
        {"k = -2 rounds down", 123.456L, -2, {0x00020001, 0x23000000, 0}},
        {"k = -2 rounds up", 1.2361L, -2, {0x00000001, 0x24000000, 0}},
        {"k = -1 carries into the exponent", 9.96L, -1, {0x00010001, 0, 0}},
        {"k = 0", 0.5L, 0, {0x40010005, 0, 0}},
        {"k = -13", 1.23456789012345678L, -13, {0x00000001, 0x23456789, 0x01235000}},
        {"zero", 0.0L, 17, {0, 0, 0}},
        {"-infinity", -INF, 17, {0xFFFF0000, 0, 0}},
        {"beyond a double", 1e400L, 17, {0x7FFF0000, 0, 0}},
    };
    for (const packed_out_case &t : cases) {
        SCOPED_TRACE(t.what);
        // The k-factor is a seven-bit two's complement field: -2 becomes 0x7E and the word 0x6C7E.
        // Without the mask a negative k would overwrite the format and class bits above it.
        start_040({0xF211, (uint16_t)(0x6C00 | (t.k & 0x7F))});  // FMOVE.P FP0,(A1){#k}
        set(A1, OUT);
        set_fp(0, L(t.value));
        m68k_execute(1);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(flat_peek32(OUT + 4 * (uint32_t)i), t.w[i]) << "long " << i;
    }
    // Dynamic k-factor from D2.
    start_040({0xF211, 0x7C20});
    set(A1, OUT);
    set(D2, (uint32_t)-1);
    // Same value and k as the static carry row, with k now taken from the data register named in
    // bits 6-4 of the extension word.
    set_fp(0, L(9.96L));
    m68k_execute(1);
    EXPECT_EQ(flat_peek32(OUT), 0x00010001u);
}

// ---- forms that take the line-1111 exception ----

TEST(FpuRefused, FormsOutsideTheUnitTakeLineF)
{
    const struct { const char *what; std::vector<uint16_t> code; } cases[] = {
        {"FSINH, an opmode outside the set", {0xF200, 0x0402}},
        {"opmode 0x42", {0xF200, 0x0442}},
        {"FSINH (A0)+ reads nothing", {0xF218, 0x4002}},
        {"class 1", {0xF200, 0x2000}},
        {"extended from D0", {0xF200, 0x4800}},
        {"extended from A0", {0xF208, 0x4800}},
        {"double to an immediate", {0xF23C, 0x7400}},
        {"long to A0", {0xF208, 0x6000}},
        {"FScc (A0)", {0xF250, 0x0001}},
        {"FScc condition 32", {0xF240, 0x0020}},
        {"FBcc condition 32", {0xF2A0, 0x0010}},
        {"FSAVE (A0)", {0xF310}},
        {"FRESTORE -(A0)", {0xF360}},
        {"op1 form 2", {0xF380}},
        {"FMOVEM predecrement list to (A0)", {0xF210, 0xE001}},
        {"FMOVEM to (A0)+", {0xF218, 0xF080}},
        {"FMOVEM from -(A0)", {0xF220, 0xD080}},
        {"control list empty", {0xF210, 0x8000}},
        {"FPCR to A0", {0xF208, 0xB000}},
        {"two control registers to D0", {0xF200, 0xB800}},
        {"mode 7, register 5", {0xF23D, 0x4000}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        start_040(t.code);
        set(A0, IN);
        set_fp(0, L(2));
        // Only the exception is charged, with nothing added for the refused instruction.
        EXPECT_EQ(m68k_execute(1), 20) << "the 68040's line-1111 cycles";
        EXPECT_EQ(reg(M68K_REG_PC), handler_of(11));
        // Rows with (A0)+ or -(A0) must be refused before the address register steps, or a handler
        // that emulates the instruction would start from a wrong pointer.
        EXPECT_EQ(reg(A0), IN);
        EXPECT_EQ(reg(A7), STACK - 8);
        // The 68040 frame is eight bytes: the status register, then the program counter at STACK -
        // 6, then the format and vector word. The saved address is that of the refused
        // instruction, not the next one.
        EXPECT_EQ(flat_peek32(STACK - 6), CODE);
        EXPECT_EQ(flat_peek16(STACK - 2), 11u * 4);
        EXPECT_EQ(fp(0), L(2));
    }
}

} // namespace
