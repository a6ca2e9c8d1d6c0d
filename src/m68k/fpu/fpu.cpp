/*
** The 68040's floating-point unit (see fpu.h): decoding of the coprocessor-1
** words, the arithmetic group over the float layer, moves of data and
** control registers, conditions, FSAVE/FRESTORE frames, packed decimal and
** the operand accessors. Sine, cosine and packed decimal work in double
** precision, FINT goes through a 32-bit integer and FMOD is the IEEE
** remainder; FPCR's rounding and precision fields are stored, not obeyed.
*/
#include "fpu.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Goes up on each call of m68040_fpu_op0 and m68040_fpu_op1 before decoding, so instructions that
// end in a refusal are counted too.
uint64_t m68k_coprocessor_entries;

// The way out for every word the unit does not take. It puts back D0-D7 and A0-A7 from
// da_regs_saved, which undoes an address register already stepped, and then raises the line-F
// exception. FP and control registers are not put back, so callers must refuse before they write
// one.
void m68k_coprocessor_refuse(void)
{
    std::memcpy(CPU.da_regs, CPU.da_regs_saved, sizeof CPU.da_regs);
    m68ki_exception_1111();
}

namespace {

floatx80 fp_get(uint32_t i) { return {CPU.fp_regs[i & 7].mantissa, CPU.fp_regs[i & 7].sign_exp}; }

// Leaves FPSR alone; a caller whose instruction sets the condition codes calls set_condition_codes
// itself.
void fp_set(uint32_t i, floatx80 v)
{
    CPU.fp_regs[i & 7].mantissa = v.low;
    CPU.fp_regs[i & 7].sign_exp = v.high;
}

int ea_mode(void) { return (int)((REG_IR >> 3) & 7); }
int ea_reg(void) { return (int)(REG_IR & 7); }
// Bit 6 weighs -64: 0x3F gives 63, 0x40 gives -64 and 0x7F gives 63 - 64 = -1.
int sext_7(uint32_t v) { return (int)(v & 0x3F) - (int)(v & 0x40); }

// Replaces FPSR bits 24-27 and keeps the rest. The flags do not exclude each other: negative
// infinity sets both N and I.
void set_condition_codes(floatx80 r)
{
    uint32_t cc = 0;
    if (floatx80_sign(r))
        cc |= FPCC_N;
    if (floatx80_is_zero(r))
        cc |= FPCC_Z;
    if (floatx80_is_inf(r))
        cc |= FPCC_I;
    if (floatx80_is_nan(r))
        cc |= FPCC_NAN;
    CPU.fpsr = (CPU.fpsr & ~0x0F000000u) | cc;
}

/* ---- operand addresses ---- */

/* Address of a memory operand of `bytes` bytes, with the register update of
** (An)+ and -(An) (a byte on A7 moves it by 2) and the extension words
** consumed. An immediate operand (reads only) is the stream at `pc`, which
** moves past it. False, with nothing touched, for register modes, for
** PC-relative and immediate modes when writing, and for mode 7 beyond 4. */
bool operand_address(int mode, int reg, uint32_t bytes, bool write, uint32_t *out)
{
    // A reference, so the steps of modes 3 and 4 land in the register itself.
    uint32_t &an = REG_A[reg];
    // A byte push or pop on A7 moves it by 2 to keep the stack pointer even.
    uint32_t step = (bytes == 1 && reg == 7) ? 2 : bytes;
    switch (mode) {
    case 2: *out = an; return true;
    case 3: *out = an; an += step; return true;
    case 4: an -= step; *out = an; return true;
    case 5: { uint32_t base = an; *out = base + sext_16(m68ki_read_imm_16()); return true; }
    case 6: *out = m68ki_get_ea_ix(an); return true;
    case 7:
        switch (reg) {
        case 0: *out = ea_aw(); return true;
        case 1: *out = ea_al(); return true;
        case 2: if (write) return false; *out = ea_pcdi(); return true;
        case 3: if (write) return false; *out = ea_pcix(); return true;
        // Hands out the address of the data inside the instruction stream and steps over it.
        // Single bytes are turned away because a byte immediate sits in the low half of a 16-bit
        // word; read_ea_8 fetches that word itself.
        case 4:
            if (write || bytes == 1)
                return false;
            *out = REG_PC;
            REG_PC += bytes;
            return true;
        default: return false;
        }
    default: return false;
    }
}

bool is_immediate(int mode, int reg) { return mode == 7 && reg == 4; }

// The 12-byte memory form: sign and exponent in the upper half of the first long, whose lower half
// is ignored, then the 64-bit mantissa, high long first. 1.0 is 3FFF0000 80000000 00000000.
floatx80 read_fpe_at(uint32_t a)
{
    floatx80 v;
    v.high = (uint16_t)(m68ki_read_32(a) >> 16);
    uint64_t hi = m68ki_read_32(a + 4);
    v.low = (hi << 32) | m68ki_read_32(a + 8);
    return v;
}

void write_fpe_at(uint32_t a, floatx80 v)
{
    // The shift leaves the unused lower half of the first long zero.
    m68ki_write_32(a, (uint32_t)v.high << 16);
    m68ki_write_32(a + 4, (uint32_t)(v.low >> 32));
    m68ki_write_32(a + 8, (uint32_t)v.low);
}

/* ---- 8- and 16-bit operands (zero-extended) ---- */

bool read_ea_8(int mode, int reg, uint32_t *value)
{
    uint32_t a;
    if (mode == 0)
        *value = REG_D[reg] & 0xFF;
    else if (is_immediate(mode, reg))
        *value = m68ki_read_imm_16() & 0xFF;
    else if (mode != 1 && operand_address(mode, reg, 1, false, &a))
        *value = m68ki_read_8(a);
    else
        return false;
    return true;
}

bool read_ea_16(int mode, int reg, uint32_t *value)
{
    uint32_t a;
    if (mode == 0)
        *value = REG_D[reg] & 0xFFFF;
    else if (mode != 1 && operand_address(mode, reg, 2, false, &a))
        *value = m68ki_read_16(a);
    else
        return false;
    return true;
}

bool write_ea_8(int mode, int reg, uint32_t value)
{
    uint32_t a;
    // Only the low byte of Dn changes; the upper 24 bits survive, as with the integer unit's byte
    // moves.
    if (mode == 0)
        REG_D[reg] = (REG_D[reg] & 0xFFFFFF00u) | (value & 0xFF);
    else if (mode != 1 && operand_address(mode, reg, 1, true, &a))
        m68ki_write_8(a, value);
    else
        return false;
    return true;
}

bool write_ea_16(int mode, int reg, uint32_t value)
{
    uint32_t a;
    if (mode == 0)
        REG_D[reg] = (REG_D[reg] & 0xFFFF0000u) | (value & 0xFFFF);
    else if (mode != 1 && operand_address(mode, reg, 2, true, &a))
        m68ki_write_16(a, value);
    else
        return false;
    return true;
}

bool read_ea_pack(int mode, int reg, floatx80 *value)
{
    uint32_t a;
    if (mode <= 1 || !operand_address(mode, reg, 12, false, &a))
        return false;
    *value = load_pack_float80(a);
    return true;
}

/* ---- arithmetic group ---- */

enum op_kind : uint8_t {
    // K_NONE must stay first: its value 0 is what a zero-initialised table entry holds, and
    // arithmetic() refuses such an opmode.
    K_NONE, K_MOVE, K_INT, K_INTRZ, K_SQRT, K_SIN, K_ABS, K_NEG, K_COS, K_GETEXP, K_DIV,
    K_REM, K_ADD, K_MUL, K_SGLDIV, K_SGLMUL, K_SUB, K_SINCOS, K_CMP, K_TST,
};
// ROUND_EXTENDED means no narrowing after the operation.
enum rounding : uint8_t { ROUND_EXTENDED, ROUND_SINGLE, ROUND_DOUBLE };

struct opmode_entry {
    uint8_t kind, rounding;
};
// Wraps the array so that a constexpr function can return it by value.
struct opmode_table {
    opmode_entry e[128];
};

// Fills the table at compile time, indexed by the 7-bit opmode. The plain opmodes must go in
// before the rounded ones, which copy their kind from them.
constexpr opmode_table make_opmodes()
{
    opmode_table t{};
    constexpr uint8_t base[][2] = {
        {0x00, K_MOVE}, {0x01, K_INT},  {0x03, K_INTRZ},  {0x04, K_SQRT},   {0x0E, K_SIN},
        {0x18, K_ABS},  {0x1A, K_NEG},  {0x1D, K_COS},    {0x1E, K_GETEXP}, {0x20, K_DIV},
        {0x21, K_REM},  {0x22, K_ADD},  {0x23, K_MUL},    {0x24, K_SGLDIV}, {0x25, K_REM},
        {0x27, K_SGLMUL}, {0x28, K_SUB}, {0x38, K_CMP},   {0x3A, K_TST},
    };
    for (const auto &b : base)
        t.e[b[0]] = {b[1], ROUND_EXTENDED};
    // Eight opmodes for one operation: their low three bits name the register that receives the
    // cosine.
    for (int i = 0x30; i <= 0x37; i++)
        t.e[i] = {K_SINCOS, ROUND_EXTENDED};
    /* The 68040's forms rounded to single (bit 2 clear) or double precision,
    ** each with the opmode of its operation. */
    constexpr uint8_t rounded[][2] = {
        {0x40, 0x00}, {0x44, 0x00}, {0x41, 0x04}, {0x45, 0x04}, {0x58, 0x18}, {0x5C, 0x18},
        {0x5A, 0x1A}, {0x5E, 0x1A}, {0x60, 0x20}, {0x64, 0x20}, {0x62, 0x22}, {0x66, 0x22},
        {0x63, 0x23}, {0x67, 0x23}, {0x68, 0x28}, {0x6C, 0x28},
    };
    // 0x6C takes K_SUB from entry 0x28 and, with bit 2 set, rounds to double; 0x68 takes the same
    // kind but rounds to single.
    for (const auto &r : rounded)
        t.e[r[0]] = {t.e[r[1]].kind, (uint8_t)((r[0] & 4) ? ROUND_DOUBLE : ROUND_SINGLE)};
    return t;
}

constexpr opmode_table opmodes = make_opmodes();
static_assert(opmodes.e[0x66].kind == K_ADD && opmodes.e[0x66].rounding == ROUND_DOUBLE);
static_assert(opmodes.e[0x41].kind == K_SQRT && opmodes.e[0x41].rounding == ROUND_SINGLE);
// Gaps must stay K_NONE, or an unassigned opmode would run instead of being refused.
static_assert(opmodes.e[0x02].kind == K_NONE && opmodes.e[0x42].kind == K_NONE);

floatx80 through_single(floatx80 v) { return float32_to_floatx80(floatx80_to_float32(v)); }
floatx80 through_double(floatx80 v) { return float64_to_floatx80(floatx80_to_float64(v)); }

// Runs a host function on the value narrowed to double. A NaN that the function makes from a
// number, such as the sine of infinity, is replaced by the default NaN, so the host's own NaN
// pattern does not reach the registers.
floatx80 in_double(floatx80 v, double (*f)(double))
{
    double r = f((double)floatx80_to_host(v));
    if (std::isnan(r) && !floatx80_is_nan(v))
        return floatx80_default_nan;
    return floatx80_from_host(r);
}
// std::sin and std::cos are overloaded; these wrappers give in_double one plain double(double)
// function to point at.
double host_sin(double x) { return std::sin(x); }
double host_cos(double x) { return std::cos(x); }

// The unbiased binary exponent as a number: 10.0 gives 3 and 0.75 gives -1. Zero and NaN come back
// as they are, which keeps logb from turning zero into minus infinity.
floatx80 getexp(floatx80 v)
{
    if (floatx80_is_nan(v) || floatx80_is_zero(v))
        return v;
    if (floatx80_is_inf(v))
        return floatx80_default_nan;
    return floatx80_from_host(std::logb(floatx80_to_host(v)));
}

/* Destination minus source for the condition codes; equal infinities
** compare equal rather than unordered. */
floatx80 compare(floatx80 d, floatx80 s)
{
    // Subtracting equal infinities would give a NaN. The zero returned instead keeps their sign,
    // so two negative infinities set N as well as Z.
    if (floatx80_is_inf(d) && floatx80_is_inf(s) && floatx80_sign(d) == floatx80_sign(s))
        return {0, (uint16_t)(d.high & 0x8000)};
    return floatx80_sub(d, s);
}

/* Source operand of a memory-to-register form, in format `fmt` (0-6). */
bool read_source(uint32_t fmt, floatx80 *v)
{
    int mode = ea_mode(), reg = ea_reg();
    uint32_t x;
    uint64_t q;
    // Checked here because READ_EA_32 accepts address registers, which are no legal source. The
    // wider formats refuse data registers in their own accessors.
    if (mode == 1)
        return false;
    switch (fmt) {
    case 0:
        if (!READ_EA_32(mode, reg, &x)) return false;
        *v = int32_to_floatx80((int32_t)x);
        return true;
    case 1:
        if (!READ_EA_32(mode, reg, &x)) return false;
        *v = float32_to_floatx80(x);
        return true;
    case 2: return READ_EA_FPE(mode, reg, v);
    case 3: return read_ea_pack(mode, reg, v);
    case 4:
        // The accessor zero-extends, so the cast restores the sign: 0xFFFF becomes -1, not 65535.
        if (!read_ea_16(mode, reg, &x)) return false;
        *v = int32_to_floatx80((int32_t)(int16_t)x);
        return true;
    case 5:
        if (!READ_EA_64(mode, reg, &q)) return false;
        *v = float64_to_floatx80(q);
        return true;
    case 6:
        if (!read_ea_8(mode, reg, &x)) return false;
        *v = int32_to_floatx80((int32_t)(int8_t)x);
        return true;
    default: return false;
    }
}

/* FMOVECR: the constant ROM. */
floatx80 rom_constant(uint32_t offset)
{
    switch (offset) {
    case 0x00: return floatx80_from_host(3.14159265358979323846264338327950288L);
    case 0x0B: return floatx80_from_host(0.301029995663981195213738894724493027L);
    case 0x0C: return floatx80_from_host(2.71828182845904523536028747135266250L);
    case 0x0D: return floatx80_from_host(1.44269504088896340735992468100189214L);
    case 0x0E: return floatx80_from_host(0.434294481903251827651128918916605082L);
    case 0x30: return floatx80_from_host(0.693147180559945309417232121458176568L);
    case 0x31: return floatx80_from_host(2.30258509299404568401799145468436421L);
    default: break;
    }
    // Offsets with no constant listed give positive zero rather than a refusal.
    if (offset < 0x32 || offset > 0x3F)
        return {0, 0};
    /* 10^0, 10^1, then 10^(2^n) by squaring in extended precision. */
    floatx80 p = int32_to_floatx80(offset == 0x32 ? 1 : 10);
    // Each turn doubles the power: 0x33 runs no turn and stays 10, 0x35 runs two for 10^4, and
    // 0x3F runs twelve for 10^4096.
    for (uint32_t i = 0x34; i <= offset; i++)
        p = floatx80_mul(p, p);
    return p;
}

// Runs one operation from the command word: bit 14 picks a memory source, bits 12-10 give its
// format or else the source register, bits 9-7 the destination and bits 6-0 the opmode. Both
// refusals come before any FP register is written.
void arithmetic(uint32_t w)
{
    uint32_t spec = (w >> 10) & 7, dst = (w >> 7) & 7, opm = w & 0x7F;
    bool memory = (w >> 14) & 1;
    // Format 7 means FMOVECR, where the low seven bits are a ROM offset. This must precede the
    // table lookup, which would take the offset for an opmode and refuse 0x0B, for example.
    if (memory && spec == 7) {
        floatx80 c = rom_constant(opm);
        fp_set(dst, c);
        set_condition_codes(c);
        return;
    }
    const opmode_entry &e = opmodes.e[opm];
    if (e.kind == K_NONE) {
        m68k_coprocessor_refuse();
        return;
    }
    floatx80 s;
    if (!memory)
        s = fp_get(spec);
    else if (!read_source(spec, &s)) {
        m68k_coprocessor_refuse();
        return;
    }
    // r starts as the source, so K_MOVE needs no work and K_ABS and K_NEG just edit the sign bit.
    // Two-operand kinds compute destination op source, which matters for divide, remainder and
    // subtract.
    floatx80 d = fp_get(dst), r = s;
    switch (e.kind) {
    case K_MOVE: break;
    case K_INT: r = int32_to_floatx80(floatx80_to_int32(s)); break;
    case K_INTRZ: r = int32_to_floatx80(floatx80_to_int32_round_to_zero(s)); break;
    case K_SQRT: r = floatx80_sqrt(s); break;
    case K_SIN: r = in_double(s, host_sin); break;
    case K_ABS: r.high &= 0x7FFF; break;
    case K_NEG: r.high ^= 0x8000; break;
    case K_COS: r = in_double(s, host_cos); break;
    case K_GETEXP: r = getexp(s); break;
    case K_DIV: r = floatx80_div(d, s); break;
    case K_REM: r = floatx80_rem(d, s); break;
    case K_ADD: r = floatx80_add(d, s); break;
    case K_MUL: r = floatx80_mul(d, s); break;
    case K_SGLDIV: r = through_single(floatx80_div(d, s)); break;
    case K_SGLMUL: r = through_single(floatx80_mul(d, s)); break;
    case K_SUB: r = floatx80_sub(d, s); break;
    // The cosine is stored first and the sine by the common path below, so when both name the same
    // register the sine stays. s is a copy, so overwriting the source register does no harm.
    case K_SINCOS:
        fp_set(opm & 7, in_double(s, host_cos));
        r = in_double(s, host_sin);
        break;
    // Compare and test return early because they set the condition codes only; the destination
    // register must keep its value.
    case K_CMP: set_condition_codes(compare(d, s)); return;
    case K_TST: set_condition_codes(s); return;
    default: break;
    }
    // Narrowing comes before the store and the condition codes, so both see the same value: a
    // result that narrows to zero sets Z.
    if (e.rounding == ROUND_SINGLE)
        r = through_single(r);
    else if (e.rounding == ROUND_DOUBLE)
        r = through_double(r);
    fp_set(dst, r);
    set_condition_codes(r);
}

/* ---- moves to memory and of control registers ---- */

uint32_t saturate(int32_t v, int32_t lo, int32_t hi) { return (uint32_t)(v < lo ? lo : v > hi ? hi : v); }

// Stores FPn in the format of bits 12-10 and leaves the condition codes as they were. Each
// accessor answers false for a destination it cannot write, and all such cases share the one
// refusal at the end.
void fmove_out(uint32_t w)
{
    int mode = ea_mode(), reg = ea_reg();
    floatx80 v = fp_get((w >> 7) & 7);
    bool ok = false;
    // WRITE_EA_32 would accept an address register, so mode 1 is stopped here for all formats.
    if (mode != 1) {
        switch ((w >> 10) & 7) {
        case 0: ok = WRITE_EA_32(mode, reg, (uint32_t)floatx80_to_int32(v)); break;
        case 1: ok = WRITE_EA_32(mode, reg, floatx80_to_float32(v)); break;
        case 2: ok = WRITE_EA_FPE(mode, reg, v); break;
        case 3: ok = WRITE_EA_PACK(mode, reg, sext_7(w), v); break;
        // Converts to 32 bits first and then clamps to the operand size, so 40000.0 stores 32767
        // instead of wrapping to a negative word.
        case 4: ok = write_ea_16(mode, reg, saturate(floatx80_to_int32(v), -32768, 32767)); break;
        case 5: ok = WRITE_EA_64(mode, reg, floatx80_to_float64(v)); break;
        case 6: ok = write_ea_8(mode, reg, saturate(floatx80_to_int32(v), -128, 127)); break;
        // The k-factor comes from the low seven bits of the data register in bits 6-4; format 3
        // takes it from the command word itself.
        case 7: ok = WRITE_EA_PACK(mode, reg, sext_7(REG_D[(w >> 4) & 7]), v); break;
        }
    }
    if (!ok)
        m68k_coprocessor_refuse();
}

/* FMOVE and FMOVEM of FPCR, FPSR and FPIAR (list in w bits 12, 11, 10),
** moved in that order at rising addresses. */
void fmove_control(uint32_t w)
{
    bool to_registers = !((w >> 13) & 1);
    uint32_t list = (w >> 10) & 7;
    // In memory order: entry i belongs to list bit 4 >> i.
    uint32_t *regs[3] = {&CPU.fpcr, &CPU.fpsr, &CPU.fpiar};
    int mode = ea_mode(), reg = ea_reg();
    int count = std::popcount(list);
    if (count == 0) {
        m68k_coprocessor_refuse();
        return;
    }
    if (mode <= 1) {
        /* One register; an address register holds FPIAR only. */
        if (count != 1 || (mode == 1 && list != 1)) {
            m68k_coprocessor_refuse();
            return;
        }
        // da_regs holds D0-D7 at 0-7 and A0-A7 at 8-15, so mode 0 or 1 times 8 picks the half.
        uint32_t &r = CPU.da_regs[mode * 8 + reg];
        // Exactly one bit is set here, so 4 is FPCR, 2 is FPSR and 1 is FPIAR.
        uint32_t *c = regs[list == 4 ? 0 : list == 2 ? 1 : 2];
        if (to_registers)
            *c = r;
        else
            r = *c;
        return;
    }
    uint32_t a;
    // The size covers the whole list, so -(An) drops once and the loop can still go upwards. With
    // list 6 and A0 = 0x1000, A0 becomes 0xFF8, FPCR is at 0xFF8 and FPSR at 0xFFC.
    if (!operand_address(mode, reg, 4 * (uint32_t)count, !to_registers, &a)) {
        m68k_coprocessor_refuse();
        return;
    }
    for (int i = 0; i < 3; i++) {
        if (!(list & (4u >> i)))
            continue;
        if (to_registers)
            *regs[i] = m68ki_read_32(a);
        else
            m68ki_write_32(a, *regs[i]);
        a += 4;
    }
}

/* FMOVEM of data registers. The predecrement modes (w bits 11-12 = 0, 1)
** store to -(An) with bit n of the list naming FPn; the postincrement and
** control modes (2, 3) with bit 7 - n naming FPn. Odd modes take the list
** from the data register in w bits 4-6. FP0 always lands lowest. */
void fmovem(uint32_t w)
{
    bool to_memory = (w >> 13) & 1;
    uint32_t m = (w >> 11) & 3;
    uint32_t list = (m & 1) ? (REG_D[(w >> 4) & 7] & 0xFF) : (w & 0xFF);
    int mode = ea_mode(), reg = ea_reg();
    if (!(m & 2)) {
        // The predecrement list order exists only for stores to -(An); any other pairing is
        // refused.
        if (!to_memory || mode != 4) {
            m68k_coprocessor_refuse();
            return;
        }
        // Going down from FP7 is what puts FP0 lowest. List 0x03 writes FP1 at An - 12 and FP0 at
        // An - 24; loading them back with (An)+ takes the list 0xC0.
        for (int i = 7; i >= 0; i--)
            if (list & (1u << i)) {
                REG_A[reg] -= 12;
                write_fpe_at(REG_A[reg], fp_get((uint32_t)i));
            }
        return;
    }
    // (An)+ is left for loads only and -(An) for neither direction, since stores to it belong to
    // the branch above. Immediates must be caught here because operand_address would accept them
    // for a load.
    bool bad = mode <= 1 || mode == 4 || is_immediate(mode, reg) || (to_memory && mode == 3);
    uint32_t a;
    // An empty list from a data register is no refusal: the address is worked out, with any
    // extension words consumed, and nothing moves.
    if (bad || !operand_address(mode, reg, 12 * (uint32_t)std::popcount(list), to_memory, &a)) {
        m68k_coprocessor_refuse();
        return;
    }
    for (uint32_t i = 0; i < 8; i++) {
        if (!(list & (0x80u >> i)))
            continue;
        if (to_memory)
            write_fpe_at(a, fp_get(i));
        else
            fp_set(i, read_fpe_at(a));
        a += 12;
    }
}

void general(void)
{
    // The command word comes before any extension words of the operand address, so it must be read
    // first.
    uint32_t w = m68ki_read_imm_16();
    // The top three bits pick the group. 0 is a register source and 2 a memory source or FMOVECR;
    // 1 is the only value refused here.
    switch (w >> 13) {
    case 0: case 2: arithmetic(w); break;
    case 3: fmove_out(w); break;
    case 4: case 5: fmove_control(w); break;
    case 6: case 7: fmovem(w); break;
    default: m68k_coprocessor_refuse(); break;
    }
}

/* FScc: Dn or (d16,An). */
void fscc(void)
{
    uint32_t c = m68ki_read_imm_16() & 0x3F;
    int mode = ea_mode(), reg = ea_reg();
    // Runs before the displacement is read and before anything is written, so a refusal leaves no
    // trace in registers or memory.
    if (c >= 32 || (mode != 0 && mode != 5)) {
        m68k_coprocessor_refuse();
        return;
    }
    uint32_t v = TEST_CONDITION(c) ? 0xFF : 0;
    if (mode == 0) {
        REG_D[reg] = (REG_D[reg] & 0xFFFFFF00u) | v;
    } else {
        uint32_t base = REG_A[reg];
        m68ki_write_8(base + sext_16(m68ki_read_imm_16()), v);
    }
}

void fbcc(bool long_form)
{
    uint32_t c = REG_IR & 0x3F;
    if (c >= 32) {
        m68k_coprocessor_refuse();
        return;
    }
    // Taken before the displacement is read, because branches count from the displacement's own
    // address: a word at 0x2002 holding 0x10 leads to 0x2012 in both forms.
    uint32_t base = REG_PC;
    // Read whether or not the branch is taken, so that an untaken one goes on after it.
    uint32_t disp = long_form ? m68ki_read_imm_32() : sext_16(m68ki_read_imm_16());
    if (TEST_CONDITION(c))
        REG_PC = base + disp;
}

/* ---- packed decimal ---- */

char digit(uint32_t nibble) { return (char)('0' + (nibble & 0xF)); }

} // namespace

// Spells the packed number out as decimal text and lets strtod convert it. 40020001 50000000
// 00000000 becomes "1.5000000000000000E-002", that is 0.015.
floatx80 load_pack_float80(uint32_t address)
{
    uint32_t w0 = m68ki_read_32(address);
    uint32_t w1 = m68ki_read_32(address + 4);
    uint32_t w2 = m68ki_read_32(address + 8);
    if (((w0 >> 16) & 0xFFF) == 0xFFF) {
        /* Exponent 0xFFF: infinity with a zero mantissa, else a NaN. */
        if ((w0 & 0xF) == 0 && w1 == 0 && w2 == 0)
            return {0x8000000000000000ull, (uint16_t)(0x7FFF | ((w0 >> 16) & 0x8000))};
        return floatx80_default_nan;
    }
    // The longest text is 24 characters and the final zero: two signs, the point, the E, 17
    // mantissa digits and 3 exponent digits.
    char text[32];
    int n = 0;
    // Bit 31 is the sign of the mantissa, bit 30 the sign of the exponent.
    if (w0 & 0x80000000u)
        text[n++] = '-';
    // The digit before the point is the low nibble of the first long; the 16 after it fill the
    // other two longs.
    text[n++] = digit(w0);
    text[n++] = '.';
    for (int i = 28; i >= 0; i -= 4)
        text[n++] = digit(w1 >> i);
    for (int i = 28; i >= 0; i -= 4)
        text[n++] = digit(w2 >> i);
    text[n++] = 'E';
    if (w0 & 0x40000000u)
        text[n++] = '-';
    text[n++] = digit(w0 >> 24);
    text[n++] = digit(w0 >> 20);
    text[n++] = digit(w0 >> 16);
    text[n] = 0;
    double d = std::strtod(text, nullptr);
    return floatx80_from_host(d);
}

// The reverse of load_pack_float80: prints the value as decimal text, rounds the digits by k when
// it lies in -13..0, and packs them four bits each. Other k values keep all 17 digits.
void store_pack_float80(uint32_t address, int k, floatx80 value)
{
    double d = (double)floatx80_to_host(value);
    uint32_t w0, w1 = 0, w2 = 0;
    if (!std::isfinite(d)) {
        /* Infinity: exponent 0xFFF and a zero mantissa; NaN: all ones. */
        w0 = (std::signbit(d) ? 0x80000000u : 0) | 0x7FFF0000u;
        if (std::isnan(d))
            w1 = w2 = 0xFFFFFFFFu;
    } else {
        char text[40];
        // One digit before the point and 16 after it are exactly the 17 mantissa nibbles of the
        // packed form.
        std::snprintf(text, sizeof text, "%.16e", d);
        /* [-]d.dddddddddddddddde[+-]dd[d] */
        const char *p = text;
        bool negative = *p == '-';
        if (negative)
            p++;
        int digits[17];
        digits[0] = *p++ - '0';
        // Steps over the point; the same step after the digits skips the 'e', so that strtol
        // starts at the exponent's sign.
        p++;
        for (int i = 1; i < 17; i++)
            digits[i] = *p++ - '0';
        p++;
        int exponent = (int)std::strtol(p, nullptr, 10);
        if (k >= -13 && k <= 0) {
            /* Round at -k places right of the point, carrying through 9s. */
            int keep = -k;
            // With k = -2, 9.996 has keep = 2 and looks at the 6. The carry turns all three 9s to
            // 0 and runs off the front, so the digits become 1.00 and the exponent goes from 0 to
            // 1. keep is at most 13, so keep + 1 stays inside the array.
            if (digits[keep + 1] >= 5) {
                int i = keep;
                while (i >= 0 && ++digits[i] == 10)
                    digits[i--] = 0;
                if (i < 0) {
                    digits[0] = 1;
                    exponent++;
                }
            }
            // Dropped digits become zero, since the packed form has no field for their count.
            for (int i = keep + 1; i < 17; i++)
                digits[i] = 0;
        }
        // A double's decimal exponent never passes three digits, so the three nibbles below always
        // hold it.
        uint32_t e = (uint32_t)std::abs(exponent);
        w0 = (negative ? 0x80000000u : 0) | (exponent < 0 ? 0x40000000u : 0) | ((e / 100 % 10) << 24) |
             ((e / 10 % 10) << 20) | ((e % 10) << 16) | (uint32_t)digits[0];
        // Digits 1-8 go into the second long and 9-16 into the third, first digit in the top
        // nibble.
        for (int i = 0; i < 8; i++) {
            w1 |= (uint32_t)digits[1 + i] << (28 - 4 * i);
            w2 |= (uint32_t)digits[9 + i] << (28 - 4 * i);
        }
    }
    m68ki_write_32(address, w0);
    m68ki_write_32(address + 4, w1);
    m68ki_write_32(address + 8, w2);
}

/* ---- accessors ---- */

bool READ_EA_32(int mode, int reg, uint32_t *value)
{
    uint32_t a;
    // The only accessors that take an address register directly are this one and WRITE_EA_32;
    // callers that must not allow one check for mode 1 first.
    if (mode <= 1)
        *value = CPU.da_regs[mode * 8 + reg];
    else if (operand_address(mode, reg, 4, false, &a))
        *value = m68ki_read_32(a);
    else
        return false;
    return true;
}

bool READ_EA_64(int mode, int reg, uint64_t *value)
{
    // A data register cannot hold 8 bytes, so both register modes are refused; the 12-byte
    // accessors do the same.
    uint32_t a;
    if (mode <= 1 || !operand_address(mode, reg, 8, false, &a))
        return false;
    uint64_t hi = m68ki_read_32(a);
    *value = (hi << 32) | m68ki_read_32(a + 4);
    return true;
}

bool READ_EA_FPE(int mode, int reg, floatx80 *value)
{
    uint32_t a;
    if (mode <= 1 || !operand_address(mode, reg, 12, false, &a))
        return false;
    *value = read_fpe_at(a);
    return true;
}

bool WRITE_EA_32(int mode, int reg, uint32_t value)
{
    uint32_t a;
    if (mode <= 1)
        CPU.da_regs[mode * 8 + reg] = value;
    else if (operand_address(mode, reg, 4, true, &a))
        m68ki_write_32(a, value);
    else
        return false;
    return true;
}

bool WRITE_EA_64(int mode, int reg, uint64_t value)
{
    uint32_t a;
    if (mode <= 1 || !operand_address(mode, reg, 8, true, &a))
        return false;
    m68ki_write_32(a, (uint32_t)(value >> 32));
    m68ki_write_32(a + 4, (uint32_t)value);
    return true;
}

bool WRITE_EA_FPE(int mode, int reg, floatx80 value)
{
    uint32_t a;
    if (mode <= 1 || !operand_address(mode, reg, 12, true, &a))
        return false;
    write_fpe_at(a, value);
    return true;
}

bool WRITE_EA_PACK(int mode, int reg, int k, floatx80 value)
{
    // The address is settled before anything is stored, so false means memory was not written.
    uint32_t a;
    if (mode <= 1 || !operand_address(mode, reg, 12, true, &a))
        return false;
    store_pack_float80(a, k, value);
    return true;
}

/* ---- conditions ---- */

bool TEST_CONDITION(uint32_t c)
{
    // Works on the flags the last instruction to set them left in FPSR; nothing is compared here.
    bool n = CPU.fpsr & FPCC_N, z = CPU.fpsr & FPCC_Z, nan = CPU.fpsr & FPCC_NAN;
    // Only four bits count, so conditions 16-31 give the same answers as 0-15. fscc and fbcc
    // refuse 32 and above before they ask.
    switch (c & 15) {
    case 0: return false;                      /* F */
    case 1: return z;                          /* EQ */
    case 2: return !(nan || z || n);           /* OGT */
    case 3: return z || !(nan || n);           /* OGE */
    case 4: return n && !(nan || z);           /* OLT */
    case 5: return z || (n && !nan);           /* OLE */
    case 6: return !(nan || z);                /* OGL */
    case 7: return !nan;                       /* OR */
    case 8: return nan;                        /* UN */
    case 9: return nan || z;                   /* UEQ */
    case 10: return nan || !(n || z);          /* UGT */
    case 11: return nan || z || !n;            /* UGE */
    case 12: return nan || (n && !z);          /* ULT */
    case 13: return nan || z || n;             /* ULE */
    case 14: return !z;                        /* NE */
    default: return true;                      /* T */
    }
}

/* ---- entry points ---- */

void m68040_fpu_op0(void)
{
    m68k_coprocessor_entries++;
    // Any instruction of this group, even one refused later, ends the fresh state, so the next
    // FSAVE writes the idle frame.
    CPU.fpu_just_reset = 0;
    switch ((REG_IR >> 6) & 3) {
    case 0: general(); break;
    case 1: fscc(); break;
    case 2: fbcc(false); break;
    default: fbcc(true); break;
    }
}

void m68040_fpu_op1(void)
{
    m68k_coprocessor_entries++;
    int mode = ea_mode(), reg = ea_reg();
    uint32_t &an = REG_A[reg];
    switch ((REG_IR >> 6) & 3) {
    case 0: { /* FSAVE: a null frame after a reset, else an idle frame */
        // The first long describes the frame: 0 is the null frame, while 0x18 in the second byte
        // counts the 24 bytes that follow, 28 in all. FRESTORE relies on that byte to step over
        // what FSAVE wrote.
        static const uint32_t null_frame[1] = {0};
        static const uint32_t idle_frame[7] = {0x1F180000, 0, 0, 0, 0, 0, 0x70000000};
        const uint32_t *frame = CPU.fpu_just_reset ? null_frame : idle_frame;
        uint32_t longs = CPU.fpu_just_reset ? 1 : 7;
        // Leaving the switch leads to the refusal at the end, before An has moved.
        if (mode != 3 && mode != 4)
            break;
        uint32_t a;
        if (mode == 4) {
            an -= 4 * longs;
            a = an;
        } else {
            a = an;
            an += 4 * longs;
        }
        for (uint32_t i = 0; i < longs; i++)
            m68ki_write_32(a + 4 * i, frame[i]);
        return;
    }
    case 1: { /* FRESTORE */
        if (mode != 2 && mode != 3)
            break;
        uint32_t first = m68ki_read_32(an);
        uint32_t skip = 4;
        // A nonzero top byte marks a frame with state. Its contents are not loaded; only the size
        // byte is used, to find its end.
        if (first > 0xFFFFFF) {
            CPU.fpu_just_reset = 0;
            switch ((first >> 16) & 0xFF) {
            case 0xB4: skip += 180; break;
            case 0x38: skip += 56; break;
            case 0x18: skip += 24; break;
            default: break;
            }
        } else {
            // A null frame puts the unit in its reset state: control registers zero and every FP
            // register a NaN. Setting the flag makes a following FSAVE write a null frame again,
            // so a save and restore pair keeps that state.
            CPU.fpcr = CPU.fpsr = CPU.fpiar = 0;
            for (uint32_t i = 0; i < 8; i++)
                fp_set(i, floatx80_default_nan);
            CPU.fpu_just_reset = 1;
        }
        // skip includes the first long, so 0x1F180000 moves An by 4 + 24 = 28. Mode 2 leaves An
        // alone.
        if (mode == 3)
            an += skip;
        return;
    }
    default: break;
    }
    m68k_coprocessor_refuse();
}
