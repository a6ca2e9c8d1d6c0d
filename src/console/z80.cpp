/*
** The Z80 interpreter: decoding, flag results, MEMPTR, R and cycle counting,
** interrupt acceptance. It keeps no state of its own beyond constant tables;
** everything lives in the record it is handed.
**
** Choices where the chip depends on state the record does not keep:
** - SCF and CCF copy bits 3 and 5 from A. On NMOS parts they are
**   ((Q ^ F) | A); with no Q latch the core assumes the usual case, that the
**   previous instruction wrote F (Q = F).
** - IN F,(C) (ED 70) sets the flags from the byte and stores nothing;
**   OUT (C),0 (ED 71) writes 0, as NMOS parts do.
** - The block I/O instructions set only Z (from the decremented B) and N
**   (set, as Zilog documents); every other flag is kept.
** - A repeating block instruction that continues sets MEMPTR to its own
**   address + 1, and LDIR/LDDR/CPIR/CPDR take bits 3 and 5 from the high
**   byte of that address, as measured on real parts.
** - ED 4E and 6E are left as unknown opcodes; the IM mirrors 66, 76 and 7E
**   act as IM 0, 1 and 2.
*/
#include "z80.h"

#include "sv_assert.h"

#include <cstdio>
#include <cstring>

namespace {

// Runs Z80 code one instruction at a time on the record passed in. z80_step fetches an opcode for
// exec_main, which hands the CB, ED, DD and FD prefixes to their own groups, and then the same
// step looks at pending interrupts. Memory and ports are reached through the record's callbacks,
// so the order of reads and writes is visible outside. Cycle counts come from one table per opcode
// group, with extra T-states added where a branch is taken or a block instruction repeats. The
// bits below are the F register's own positions, so the flag expressions shift results straight
// into place.
enum : uint8_t {
    FC = 0x01, FN = 0x02, FP = 0x04, FX = 0x08, FH = 0x10, FY = 0x20, FZ = 0x40, FS = 0x80,
    FXY = FX | FY,
};

// Arithmetic uses sz53, because P/V then holds overflow and is worked out separately; logic and
// rotates use sz53p. Both are indexed by an 8-bit result, so wider sums must be masked first.
struct flag_tables {
    uint8_t sz53[256];   /* S, Z and bits 5, 3 of a result */
    uint8_t sz53p[256];  /* the same plus even parity */
};

constexpr flag_tables make_flag_tables()
{
    flag_tables t{};
    for (int v = 0; v < 256; v++) {
        int parity = 0;
        for (int b = 0; b < 8; b++)
            parity ^= (v >> b) & 1;
        // S, bit 5 and bit 3 sit at the same places in F as in the result, so masking is enough:
        // 0xFF gives 0xA8, and 0xAC with parity, while 0 gives just Z, 0x40.
        t.sz53[v] = (uint8_t)((v & (FS | FXY)) | (v == 0 ? FZ : 0));
        t.sz53p[v] = (uint8_t)(t.sz53[v] | (parity ? 0 : FP));
    }
    return t;
}

constexpr flag_tables flags = make_flag_tables();

/* Register index of the opcode fields: B C D E H L (HL) A. */
const uint8_t reg_offset[8] = {
    offsetof(z80_cpu, b), offsetof(z80_cpu, c), offsetof(z80_cpu, d), offsetof(z80_cpu, e),
    offsetof(z80_cpu, h), offsetof(z80_cpu, l), offsetof(z80_cpu, f), offsetof(z80_cpu, a),
};

/* The unknown ED opcodes already reported, so a driver stuck on one does
** not fill the log. */
uint8_t ed_reported[256];

}  // namespace

// T-states of unprefixed opcodes, with conditional ones counted as not taken: JR NZ is 7 here and
// exec_main adds 5 for the jump. The CB, DD, ED and FD entries are 0 because the prefixed groups
// count the prefix themselves.
const uint8_t cyc_00[256] = {
    4, 10, 7, 6, 4, 4, 7, 4, 4, 11, 7, 6, 4, 4, 7, 4,
    8, 10, 7, 6, 4, 4, 7, 4, 12, 11, 7, 6, 4, 4, 7, 4,
    7, 10, 16, 6, 4, 4, 7, 4, 7, 11, 16, 6, 4, 4, 7, 4,
    7, 10, 13, 6, 11, 11, 10, 4, 7, 11, 13, 6, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    7, 7, 7, 7, 7, 7, 4, 7, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    4, 4, 4, 4, 4, 4, 7, 4, 4, 4, 4, 4, 4, 4, 7, 4,
    5, 10, 10, 10, 10, 11, 7, 11, 5, 10, 10, 0, 10, 17, 7, 11,
    5, 10, 10, 11, 10, 11, 7, 11, 5, 4, 10, 11, 10, 0, 7, 11,
    5, 10, 10, 19, 10, 11, 7, 11, 5, 4, 10, 4, 10, 0, 7, 11,
    5, 10, 10, 4, 10, 11, 7, 11, 5, 6, 10, 4, 10, 0, 7, 11,
};

// Totals including the ED prefix. The repeating block forms stand at 16, the cost of their last
// pass; block_repeat adds 5 for each pass that goes on, making 21.
const uint8_t cyc_ed[256] = {
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    12, 12, 15, 20, 8, 14, 8, 9, 12, 12, 15, 20, 8, 14, 8, 9,
    12, 12, 15, 20, 8, 14, 8, 9, 12, 12, 15, 20, 8, 14, 8, 9,
    12, 12, 15, 20, 8, 14, 8, 18, 12, 12, 15, 20, 8, 14, 8, 18,
    12, 12, 15, 20, 8, 14, 8, 8, 12, 12, 15, 20, 8, 14, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    16, 16, 16, 16, 8, 8, 8, 8, 16, 16, 16, 16, 8, 8, 8, 8,
    16, 16, 16, 16, 8, 8, 8, 8, 16, 16, 16, 16, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};

// For opcodes exec_xy handles itself this is the whole cost, such as 14 for LD IX,nn. For those it
// passes on, the 4 covers just the prefix and cyc_00 adds the rest. The CB entry is 0 because
// exec_xycb adds its own total.
const uint8_t cyc_ddfd[256] = {
    4, 4, 4, 4, 4, 4, 4, 4, 4, 15, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 15, 4, 4, 4, 4, 4, 4,
    4, 14, 20, 10, 8, 8, 11, 4, 4, 15, 20, 10, 8, 8, 11, 4,
    4, 4, 4, 4, 23, 23, 19, 4, 4, 15, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    8, 8, 8, 8, 8, 8, 19, 8, 8, 8, 8, 8, 8, 8, 19, 8,
    19, 19, 19, 19, 19, 19, 4, 19, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 8, 8, 19, 4, 4, 4, 4, 4, 8, 8, 19, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 0, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 14, 4, 23, 4, 15, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 10, 4, 4, 4, 4, 4, 4,
};

/* ---- bus and register helpers ---- */

static inline uint8_t rd(z80_cpu *z, uint16_t a) { return z->read(z->user, a); }
static inline void wr(z80_cpu *z, uint16_t a, uint8_t v) { z->write(z->user, a, v); }

static inline uint16_t rd16(z80_cpu *z, uint16_t a)
{
    // The low byte gets its own statement because C++ does not fix the order in which the operands
    // of | are evaluated, and the read callback would see the difference. The second address wraps
    // from FFFF to 0000.
    uint16_t lo = rd(z, a);
    return (uint16_t)(lo | rd(z, (uint16_t)(a + 1)) << 8);
}

static inline void wr16(z80_cpu *z, uint16_t a, uint16_t v)
{
    wr(z, a, (uint8_t)v);
    wr(z, (uint16_t)(a + 1), (uint8_t)(v >> 8));
}

static inline uint8_t imm8(z80_cpu *z) { return rd(z, z->pc++); }

static inline uint16_t imm16(z80_cpu *z)
{
    // Each imm8 moves PC, so this read must come first to pick up the low byte.
    uint16_t lo = imm8(z);
    return (uint16_t)(lo | imm8(z) << 8);
}

// Just the low seven bits count; bit 7 stays as LD R,A left it. 0x7F goes to 0x00 and 0xFF to
// 0x80.
static inline void bump_r(z80_cpu *z) { z->r = (uint8_t)((z->r & 0x80) | ((z->r + 1) & 0x7F)); }

/* An M1 cycle: the opcode byte at PC, counting R. */
static inline uint8_t fetch_op(z80_cpu *z)
{
    bump_r(z);
    return rd(z, z->pc++);
}

static inline void push(z80_cpu *z, uint16_t v)
{
    // The high byte goes first, so the low byte ends at the lower address, where pop reads it
    // first.
    wr(z, --z->sp, (uint8_t)(v >> 8));
    wr(z, --z->sp, (uint8_t)v);
}

static inline uint16_t pop(z80_cpu *z)
{
    uint16_t lo = rd(z, z->sp++);
    return (uint16_t)(lo | rd(z, z->sp++) << 8);
}

static inline uint16_t get_bc(const z80_cpu *z) { return (uint16_t)(z->b << 8 | z->c); }
static inline uint16_t get_de(const z80_cpu *z) { return (uint16_t)(z->d << 8 | z->e); }
static inline uint16_t get_hl(const z80_cpu *z) { return (uint16_t)(z->h << 8 | z->l); }
// The setters take an unsigned and drop everything above bit 15, so callers can pass raw sums: BC
// = 0 minus 1 stores FFFF.
static inline void set_bc(z80_cpu *z, unsigned v) { z->b = (uint8_t)(v >> 8); z->c = (uint8_t)v; }
static inline void set_de(z80_cpu *z, unsigned v) { z->d = (uint8_t)(v >> 8); z->e = (uint8_t)v; }
static inline void set_hl(z80_cpu *z, unsigned v) { z->h = (uint8_t)(v >> 8); z->l = (uint8_t)v; }

/* Index 6 stands for (HL), which callers read through memory; its table
** slot only aliases F. */
static inline uint8_t &reg8(z80_cpu *z, int idx)
{
    SV_ASSERT(idx != 6);
    // Returns a reference, so callers can assign through it. The offsets rest on the 8-bit
    // registers being single bytes in z80_cpu.
    return reinterpret_cast<uint8_t *>(z)[reg_offset[idx]];
}

/* BC, DE, HL, SP by the opcode's pair field; hl stands for HL, IX or IY. */
static inline uint16_t get_rp(const z80_cpu *z, int idx, uint16_t hl)
{
    // The hl argument lets exec_xy pass IX or IY, which turns DD 29 into ADD IX,IX.
    switch (idx) {
    case 0: return get_bc(z);
    case 1: return get_de(z);
    case 2: return hl;
    default: return z->sp;
    }
}

// Unlike get_rp, index 2 writes the real HL here, so exec_xy stores to IX and IY itself.
static inline void set_rp(z80_cpu *z, int idx, uint16_t v)
{
    switch (idx) {
    case 0: set_bc(z, v); break;
    case 1: set_de(z, v); break;
    case 2: set_hl(z, v); break;
    default: z->sp = v; break;
    }
}

static inline bool cond(const z80_cpu *z, int cc)
{
    // The order is that of the opcode's condition field: each even code tests a clear flag and the
    // next odd code the same flag set.
    switch (cc) {
    case 0: return !(z->f & FZ);
    case 1: return z->f & FZ;
    case 2: return !(z->f & FC);
    case 3: return z->f & FC;
    case 4: return !(z->f & FP);
    case 5: return z->f & FP;
    case 6: return !(z->f & FS);
    default: return z->f & FS;
    }
}

/* ---- arithmetic and logic ---- */

static inline void alu(z80_cpu *z, int kind, uint8_t v)
{
    // The kind is the opcode's operation field. With unsigned arithmetic a borrow also sets bit 8,
    // so carry is read the same way for sums and differences: 0x10 - 0x20 leaves ...FFF0 and sets
    // C.
    unsigned a = z->a, res;
    switch (kind) {
    case 0:  /* ADD */
    case 1:  /* ADC */
        res = a + v + (kind == 1 ? (z->f & FC) : 0);
        // a ^ v ^ res shows the carry into each bit, so its bit 4 is H. Overflow means equal
        // operand signs and a different result sign, moved from bit 7 to P/V. 0x7F + 0x01 = 0x80
        // sets S, H and P/V, giving F = 0x94.
        z->f = (uint8_t)(flags.sz53[res & 0xFF] | ((a ^ v ^ res) & FH) | (res >> 8 & FC) |
                         ((~(a ^ v) & (a ^ res) & 0x80) >> 5));
        z->a = (uint8_t)res;
        break;
    case 2:  /* SUB */
    case 3:  /* SBC */
    case 7:  /* CP: bits 3 and 5 come from the operand */
        res = a - v - (kind == 3 ? (z->f & FC) : 0);
        // For subtraction, overflow needs operands of different sign and a result whose sign
        // differs from A.
        z->f = (uint8_t)(flags.sz53[res & 0xFF] | FN | ((a ^ v ^ res) & FH) | (res >> 8 & FC) |
                         (((a ^ v) & (a ^ res) & 0x80) >> 5));
        if (kind == 7)
            z->f = (uint8_t)((z->f & ~FXY) | (v & FXY));
        else
            z->a = (uint8_t)res;
        break;
    // AND sets H on top of the table entry; XOR and OR use the entry alone, which clears H, N and
    // C.
    case 4:
        z->a &= v;
        z->f = flags.sz53p[z->a] | FH;
        break;
    case 5:
        z->a ^= v;
        z->f = flags.sz53p[z->a];
        break;
    default:
        z->a |= v;
        z->f = flags.sz53p[z->a];
        break;
    }
}

static inline uint8_t inc8(z80_cpu *z, uint8_t v)
{
    uint8_t r = (uint8_t)(v + 1);
    // C is kept. H is set when the low digit rolls over, as in 0x0F to 0x10, and P/V for the one
    // signed overflow, 0x7F to 0x80.
    z->f = (uint8_t)((z->f & FC) | flags.sz53[r] | ((r & 0x0F) == 0 ? FH : 0) | (r == 0x80 ? FP : 0));
    return r;
}

static inline uint8_t dec8(z80_cpu *z, uint8_t v)
{
    uint8_t r = (uint8_t)(v - 1);
    // H looks at the old value: a low digit of 0 has to borrow, as in 0x10 to 0x0F. P/V marks 0x80
    // to 0x7F.
    z->f = (uint8_t)((z->f & FC) | FN | flags.sz53[r] | ((v & 0x0F) == 0 ? FH : 0) | (r == 0x7F ? FP : 0));
    return r;
}

static inline uint16_t add16(z80_cpu *z, uint16_t x, uint16_t y)
{
    unsigned res = (unsigned)x + y;
    z->memptr = (uint16_t)(x + 1);
    // S, Z and P/V survive this form. H is the carry out of bit 11, seen at bit 12 and shifted
    // down by 8: 0x0FFF + 1 = 0x1000 sets it. Bits 3 and 5 come from the high byte.
    z->f = (uint8_t)((z->f & (FS | FZ | FP)) | (res >> 8 & FXY) | ((x ^ y ^ res) >> 8 & FH) | (res >> 16));
    return (uint16_t)res;
}

static void adc16(z80_cpu *z, uint16_t y)
{
    unsigned x = get_hl(z), res = x + y + (z->f & FC);
    z->memptr = (uint16_t)(x + 1);
    // In contrast to add16, S, Z and P/V are set too, with Z covering all 16 bits. Overflow is
    // found at bit 15 and moved to bit 2.
    z->f = (uint8_t)((res >> 8 & (FS | FXY)) | ((res & 0xFFFF) == 0 ? FZ : 0) | ((x ^ y ^ res) >> 8 & FH) |
                     ((~(x ^ y) & (x ^ res) & 0x8000) >> 13) | (res >> 16 & FC));
    set_hl(z, res);
}

static void sbc16(z80_cpu *z, uint16_t y)
{
    // A borrow wraps the unsigned value, so bit 16 becomes C: 0000 - 0001 gives FFFF with C set.
    unsigned x = get_hl(z), res = x - y - (z->f & FC);
    z->memptr = (uint16_t)(x + 1);
    z->f = (uint8_t)((res >> 8 & (FS | FXY)) | ((res & 0xFFFF) == 0 ? FZ : 0) | ((x ^ y ^ res) >> 8 & FH) |
                     (((x ^ y) & (x ^ res) & 0x8000) >> 13) | FN | (res >> 16 & FC));
    set_hl(z, res);
}

static void daa(z80_cpu *z)
{
    uint8_t a = z->a, corr = 0, carry = z->f & FC, half;
    // Both digit tests look at the original A, before a correction is applied. 0x15 + 0x27 leaves
    // 0x3C; the low digit is above 9, so adding 6 gives 0x42.
    if ((z->f & FH) || (a & 0x0F) > 9)
        corr = 0x06;
    // Comparing with 0x99 catches a low correction that would carry into a full high digit: 0x9A
    // gets 0x66 added and ends as 00 with C set. A carry that was already set is kept.
    if (carry || a > 0x99) {
        corr |= 0x60;
        carry = FC;
    }
    // N tells whether the last operation subtracted, so the correction is taken away instead: 0x42
    // - 0x15 leaves 0x2D with H set, and minus 6 gives 0x27.
    if (z->f & FN) {
        half = (z->f & FH) && (a & 0x0F) < 6 ? FH : 0;
        z->a = (uint8_t)(a - corr);
    } else {
        half = (a & 0x0F) > 9 ? FH : 0;
        z->a = (uint8_t)(a + corr);
    }
    z->f = (uint8_t)(flags.sz53p[z->a] | (z->f & FN) | half | carry);
}

/* The CB rotate and shift group by its 3-bit kind. */
static inline uint8_t rot(z80_cpu *z, int kind, uint8_t v)
{
    // c is the bit shifted out. RL and RR take the old C from F, so F may be replaced only after
    // the switch. SLL fills bit 0 with 1: 0x80 becomes 0x01 with C set.
    uint8_t r, c;
    switch (kind) {
    case 0: c = v >> 7; r = (uint8_t)(v << 1 | c); break;                 /* RLC */
    case 1: c = v & 1; r = (uint8_t)(v >> 1 | c << 7); break;             /* RRC */
    case 2: c = v >> 7; r = (uint8_t)(v << 1 | (z->f & FC)); break;       /* RL */
    case 3: c = v & 1; r = (uint8_t)(v >> 1 | (z->f & FC) << 7); break;   /* RR */
    case 4: c = v >> 7; r = (uint8_t)(v << 1); break;                     /* SLA */
    case 5: c = v & 1; r = (uint8_t)((v >> 1) | (v & 0x80)); break;       /* SRA */
    case 6: c = v >> 7; r = (uint8_t)(v << 1 | 1); break;                 /* SLL */
    default: c = v & 1; r = (uint8_t)(v >> 1); break;                     /* SRL */
    }
    z->f = (uint8_t)(flags.sz53p[r] | c);
    return r;
}

/* BIT n: bits 3 and 5 come from xy, which depends on the operand's source. */
static inline void bit_test(z80_cpu *z, int n, uint8_t v, uint8_t xy)
{
    uint8_t t = (uint8_t)(v & (1 << n));
    // A clear bit sets Z and P/V together. S can be set only by BIT 7, since t holds nothing but
    // the tested bit.
    z->f = (uint8_t)((z->f & FC) | FH | (xy & FXY) | (t & FS) | (t ? 0 : FZ | FP));
}

static inline void jr(z80_cpu *z, int8_t d)
{
    // PC has already passed the displacement, so a two-byte jump with d = -2 lands on itself.
    z->pc = (uint16_t)(z->pc + d);
    z->memptr = z->pc;
}

/* ---- block instructions ---- */

/* A repeating form that goes on: back to its own first byte, 5 T-states. */
static inline void block_repeat(z80_cpu *z)
{
    // Both opcode bytes have been fetched, so going back 2 makes the next z80_step run the
    // instruction again. That lets an interrupt in between passes, and R counts the refetch.
    z->pc = (uint16_t)(z->pc - 2);
    z->memptr = (uint16_t)(z->pc + 1);
    z->cycles += 5;
}

static void block_ld(z80_cpu *z, int dir, bool repeat)
{
    uint8_t v = rd(z, get_hl(z));
    wr(z, get_de(z), v);
    set_hl(z, get_hl(z) + dir);
    set_de(z, get_de(z) + dir);
    // BC is decremented before it is tested, so starting from 0 it wraps to FFFF and a repeating
    // copy moves 65,536 bytes.
    set_bc(z, get_bc(z) - 1);
    uint8_t n = (uint8_t)(v + z->a);
    bool more = get_bc(z) != 0;
    // Flag 3 is bit 3 of the byte plus A, but flag 5 is bit 1 of that sum, hence the shift by 4. A
    // sum of 0x0A sets both.
    z->f = (uint8_t)((z->f & (FS | FZ | FC)) | (more ? FP : 0) | (n & FX) | (n << 4 & FY));
    if (repeat && more) {
        block_repeat(z);
        // Must follow block_repeat, which moves PC back to the instruction whose address supplies
        // these bits.
        z->f = (uint8_t)((z->f & ~FXY) | (z->pc >> 8 & FXY));
    }
}

static void block_cp(z80_cpu *z, int dir, bool repeat)
{
    uint8_t v = rd(z, get_hl(z));
    uint8_t r = (uint8_t)(z->a - v);
    set_hl(z, get_hl(z) + dir);
    set_bc(z, get_bc(z) - 1);
    // This step of MEMPTR lasts only when the search ends; block_repeat overwrites it otherwise.
    z->memptr = (uint16_t)(z->memptr + dir);
    bool more = get_bc(z) != 0;
    uint8_t f = (uint8_t)((z->f & FC) | FN | (flags.sz53[r] & (FS | FZ)) | ((z->a ^ v ^ r) & FH) | (more ? FP : 0));
    // Bits 3 and 5 come from the difference less the half borrow just computed, so H has to be
    // known first.
    uint8_t n = (uint8_t)(r - ((f & FH) ? 1 : 0));
    z->f = (uint8_t)(f | (n & FX) | (n << 4 & FY));
    // The search stops on a match or when BC runs out. Afterwards Z tells of a match and P/V that
    // BC is not yet 0.
    if (repeat && more && r != 0) {
        block_repeat(z);
        z->f = (uint8_t)((z->f & ~FXY) | (z->pc >> 8 & FXY));
    }
}

static inline void block_io_flags(z80_cpu *z)
{
    // Z reads B as it stands, so callers decrement it first.
    z->f = (uint8_t)((z->f & ~(FZ | FN)) | (z->b == 0 ? FZ : 0) | FN);
}

static void block_in(z80_cpu *z, int dir, bool repeat)
{
    // The port and MEMPTR use BC before B is decremented. Starting with B = 0 wraps to FF, so a
    // repeating form makes 256 transfers.
    uint8_t v = z->in(z, get_bc(z));
    z->memptr = (uint16_t)(get_bc(z) + dir);
    wr(z, get_hl(z), v);
    z->b--;
    set_hl(z, get_hl(z) + dir);
    block_io_flags(z);
    if (repeat && z->b != 0)
        block_repeat(z);
}

static void block_out(z80_cpu *z, int dir, bool repeat)
{
    uint8_t v = rd(z, get_hl(z));
    // Here B drops before the port access, the reverse of block_in: with B = 0x10 the port's high
    // byte is 0x0F.
    z->b--;
    z->out(z, get_bc(z), v);
    z->memptr = (uint16_t)(get_bc(z) + dir);
    set_hl(z, get_hl(z) + dir);
    block_io_flags(z);
    if (repeat && z->b != 0)
        block_repeat(z);
}

/* ---- opcode groups ---- */

static void exec_main(z80_cpu *z, uint8_t op);

static void exec_cb(z80_cpu *z)
{
    uint8_t op = fetch_op(z);
    // The top two bits choose rotate, BIT, RES or SET; n is the rotate kind or the bit number.
    // 0x7E is 01 111 110, BIT 7,(HL).
    int idx = op & 7, n = op >> 3 & 7;
    bool mem = idx == 6;
    uint16_t hl = get_hl(z);
    uint8_t v = mem ? rd(z, hl) : reg8(z, idx);
    if ((op >> 6) == 1) {
        // A register operand supplies bits 3 and 5 itself; for (HL) they come from the high byte
        // of MEMPTR, left by an earlier instruction.
        bit_test(z, n, v, mem ? (uint8_t)(z->memptr >> 8) : v);
        z->cycles += mem ? 12 : 8;
        return;
    }
    uint8_t r;
    if (op < 0x40)
        r = rot(z, n, v);
    else if (op < 0xC0)
        r = (uint8_t)(v & ~(1 << n));
    else
        r = (uint8_t)(v | 1 << n);
    if (mem) {
        wr(z, hl, r);
        z->cycles += 15;
    } else {
        reg8(z, idx) = r;
        z->cycles += 8;
    }
}

/* DD CB d op / FD CB d op: neither of the last two bytes is an M1 cycle. */
static void exec_xycb(z80_cpu *z, uint16_t xy)
{
    // The displacement comes before the opcode and is signed: IX = 0x1000 with FE addresses
    // 0x0FFE.
    uint16_t addr = (uint16_t)(xy + (int8_t)imm8(z));
    uint8_t op = imm8(z);
    int idx = op & 7, n = op >> 3 & 7;
    z->memptr = addr;
    uint8_t v = rd(z, addr);
    if ((op >> 6) == 1) {
        bit_test(z, n, v, (uint8_t)(addr >> 8));
        z->cycles += 20;
        return;
    }
    uint8_t r;
    if (op < 0x40)
        r = rot(z, n, v);
    else if (op < 0xC0)
        r = (uint8_t)(v & ~(1 << n));
    else
        r = (uint8_t)(v | 1 << n);
    wr(z, addr, r);
    // The result goes to memory and, unless the field is 6, also to a register. Codes 4 and 5 mean
    // the real H and L here, not halves of IX or IY.
    if (idx != 6)
        reg8(z, idx) = r;
    z->cycles += 23;
}

static void exec_ed(z80_cpu *z)
{
    uint8_t op = fetch_op(z);
    z->cycles += cyc_ed[op];
    // In the column-wise groups, p is the register pair and the low bit of y picks between two
    // operations: ED 42 is SBC HL,BC and ED 4A is ADC HL,BC.
    int y = op >> 3 & 7, p = y >> 1;
    if (op >= 0x40 && op < 0x80) {
        switch (op & 7) {
        case 0: {  /* IN r,(C); IN F,(C) keeps only the flags */
            uint16_t bc = get_bc(z);
            uint8_t v = z->in(z, bc);
            z->memptr = (uint16_t)(bc + 1);
            z->f = (uint8_t)((z->f & FC) | flags.sz53p[v]);
            if (y != 6)
                reg8(z, y) = v;
            return;
        }
        case 1: {
            uint16_t bc = get_bc(z);
            z->out(z, bc, y == 6 ? 0 : reg8(z, y));
            z->memptr = (uint16_t)(bc + 1);
            return;
        }
        case 2:
            if (y & 1)
                adc16(z, get_rp(z, p, get_hl(z)));
            else
                sbc16(z, get_rp(z, p, get_hl(z)));
            return;
        case 3: {
            uint16_t nn = imm16(z);
            if (y & 1)
                set_rp(z, p, rd16(z, nn));
            else
                wr16(z, nn, get_rp(z, p, get_hl(z)));
            z->memptr = (uint16_t)(nn + 1);
            return;
        }
        case 4: {  /* NEG and its mirrors */
            uint8_t v = z->a;
            // NEG runs as 0 - A so that alu sets the flags: A = 0x01 becomes 0xFF with C set, and
            // 0x80 stays 0x80 with P/V set.
            z->a = 0;
            alu(z, 2, v);
            return;
        }
        case 5:  /* RETN, RETI and mirrors: both copy IFF2 back */
            // An NMI clears just IFF1, so this copy brings back the enable state from before it.
            z->iff1 = z->iff2;
            z->pc = pop(z);
            z->memptr = z->pc;
            return;
        case 6:
            if (y == 1 || y == 5)
                break;
            // The low two bits of y hold 0, 2 or 3 here, for modes 0, 1 and 2: ED 56 has y = 2 and
            // selects IM 1.
            z->im = (uint8_t)((y & 3) == 0 ? 0 : (y & 3) - 1);
            return;
        default:
            switch (y) {
            case 0: z->i = z->a; return;
            case 1: z->r = z->a; return;
            case 2:
            case 3:
                z->a = y == 2 ? z->i : z->r;
                // P/V receives IFF2, which is how a program can read whether interrupts are
                // enabled.
                z->f = (uint8_t)((z->f & FC) | flags.sz53[z->a] | (z->iff2 ? FP : 0));
                return;
            case 4: {  /* RRD */
                uint16_t hl = get_hl(z);
                uint8_t t = rd(z, hl);
                // The three digits turn right through A's low half: A = 0x12 and memory 0x34
                // become A = 0x14 and memory 0x23.
                wr(z, hl, (uint8_t)(z->a << 4 | t >> 4));
                z->a = (uint8_t)((z->a & 0xF0) | (t & 0x0F));
                z->f = (uint8_t)((z->f & FC) | flags.sz53p[z->a]);
                z->memptr = (uint16_t)(hl + 1);
                return;
            }
            case 5: {  /* RLD */
                uint16_t hl = get_hl(z);
                uint8_t t = rd(z, hl);
                // The same turn to the left: A = 0x12 and memory 0x34 become A = 0x13 and memory
                // 0x42.
                wr(z, hl, (uint8_t)(t << 4 | (z->a & 0x0F)));
                z->a = (uint8_t)((z->a & 0xF0) | t >> 4);
                z->f = (uint8_t)((z->f & FC) | flags.sz53p[z->a]);
                z->memptr = (uint16_t)(hl + 1);
                return;
            }
            default:
                break;
            }
            break;
        }
    } else if (op >= 0xA0 && op < 0xC0 && (op & 7) < 4) {
        // Bit 3 selects the downward forms and bit 4 the repeating ones: B0 is LDIR, B8 is LDDR.
        int dir = (op & 8) ? -1 : 1;
        bool repeat = op & 0x10;
        switch (op & 3) {
        case 0: block_ld(z, dir, repeat); return;
        case 1: block_cp(z, dir, repeat); return;
        case 2: block_in(z, dir, repeat); return;
        default: block_out(z, dir, repeat); return;
        }
    }
    // An unknown opcode changes no registers beyond the fetch and costs the 8 T-states from the
    // table.
    if (!ed_reported[op]) {
        ed_reported[op] = 1;
        fprintf(stderr, "unknown ED opcode: %02X\n", op);
    }
}

/* Second byte after DD or FD; xy is IX or IY. Opcodes that do not touch HL
** run unprefixed on top of the prefix's 4 T-states. */
static void exec_xy(z80_cpu *z, uint16_t *xy)
{
    uint8_t op = fetch_op(z);
    z->cycles += cyc_ddfd[op];
    uint16_t addr;
    switch (op) {
    case 0x09: case 0x19: case 0x29: case 0x39:
        *xy = add16(z, *xy, get_rp(z, op >> 4, *xy));
        return;
    case 0x21: *xy = imm16(z); return;
    case 0x22: addr = imm16(z); wr16(z, addr, *xy); z->memptr = (uint16_t)(addr + 1); return;
    case 0x2A: addr = imm16(z); *xy = rd16(z, addr); z->memptr = (uint16_t)(addr + 1); return;
    case 0x23: (*xy)++; return;
    case 0x2B: (*xy)--; return;
    case 0x24: *xy = (uint16_t)((*xy & 0xFF) | inc8(z, (uint8_t)(*xy >> 8)) << 8); return;
    case 0x25: *xy = (uint16_t)((*xy & 0xFF) | dec8(z, (uint8_t)(*xy >> 8)) << 8); return;
    case 0x26: *xy = (uint16_t)((*xy & 0xFF) | imm8(z) << 8); return;
    case 0x2C: *xy = (uint16_t)((*xy & 0xFF00) | inc8(z, (uint8_t)*xy)); return;
    case 0x2D: *xy = (uint16_t)((*xy & 0xFF00) | dec8(z, (uint8_t)*xy)); return;
    case 0x2E: *xy = (uint16_t)((*xy & 0xFF00) | imm8(z)); return;
    case 0x34:
    case 0x35:
        addr = (uint16_t)(*xy + (int8_t)imm8(z));
        z->memptr = addr;
        wr(z, addr, op == 0x34 ? inc8(z, rd(z, addr)) : dec8(z, rd(z, addr)));
        return;
    case 0x36:
        // The displacement comes before the immediate, so the address is formed in its own
        // statement before imm8 reads the value.
        addr = (uint16_t)(*xy + (int8_t)imm8(z));
        z->memptr = addr;
        wr(z, addr, imm8(z));
        return;
    case 0xCB: exec_xycb(z, *xy); return;
    case 0xE1: *xy = pop(z); return;
    case 0xE3: {
        uint16_t v = rd16(z, z->sp);
        wr16(z, z->sp, *xy);
        *xy = v;
        z->memptr = v;
        return;
    }
    case 0xE5: push(z, *xy); return;
    // Jumps to the value of IX or IY itself, without reading memory, and leaves MEMPTR alone.
    case 0xE9: z->pc = *xy; return;
    case 0xF9: z->sp = *xy; return;
    default:
        break;
    }
    // 0x76 sits where LD (HL),(HL) would be; it is HALT, so it goes on to exec_main.
    if (op >= 0x40 && op < 0xC0 && op != 0x76) {
        int dst = op >> 3 & 7, src = op & 7;
        bool load = op < 0x80;
        // When one side is memory, the other is a plain register: DD 66 d loads H, not the high
        // half of IX.
        if (src == 6 || (load && dst == 6)) {
            addr = (uint16_t)(*xy + (int8_t)imm8(z));
            z->memptr = addr;
            if (!load)
                alu(z, dst, rd(z, addr));
            else if (src == 6)
                reg8(z, dst) = rd(z, addr);
            else
                wr(z, addr, reg8(z, src));
            return;
        }
        // In the arithmetic rows the dst field is the operation, so 4 and 5 mean AND and XOR there
        // and must not be taken for register halves.
        bool src_half = src == 4 || src == 5, dst_half = load && (dst == 4 || dst == 5);
        if (src_half || dst_half) {
            uint8_t v = src == 4 ? (uint8_t)(*xy >> 8) : src == 5 ? (uint8_t)*xy : reg8(z, src);
            if (!load)
                alu(z, dst, v);
            else if (dst == 4)
                *xy = (uint16_t)((*xy & 0xFF) | v << 8);
            else if (dst == 5)
                *xy = (uint16_t)((*xy & 0xFF00) | v);
            else
                reg8(z, dst) = v;
            return;
        }
    }
    // A further DD or FD comes back to exec_xy from exec_main, so the last prefix of a run decides
    // and each earlier one costs 4 T-states.
    exec_main(z, op);
}

static void exec_main(z80_cpu *z, uint8_t op)
{
    z->cycles += cyc_00[op];
    uint16_t addr, v;
    switch (op) {
    case 0x00: return;
    case 0x02: addr = get_bc(z); goto store_a;
    case 0x12: addr = get_de(z); goto store_a;
    case 0x32:
        addr = imm16(z);
    store_a:
        wr(z, addr, z->a);
        // Stores put A in the high half of MEMPTR, and the low half wraps without a carry: address
        // 0x12FF with A = 0x56 gives 0x5600. The loads below use the full address + 1.
        z->memptr = (uint16_t)(((addr + 1) & 0xFF) | z->a << 8);
        return;
    case 0x0A: addr = get_bc(z); goto load_a;
    case 0x1A: addr = get_de(z); goto load_a;
    case 0x3A:
        addr = imm16(z);
    load_a:
        z->a = rd(z, addr);
        z->memptr = (uint16_t)(addr + 1);
        return;
    case 0x07:
        z->a = (uint8_t)(z->a << 1 | z->a >> 7);
        // After the rotation the bit that left the top sits in bit 0, which is also C's place:
        // 0x81 becomes 0x03 with C set.
        z->f = (uint8_t)((z->f & (FS | FZ | FP)) | (z->a & (FXY | FC)));
        return;
    case 0x0F:
        // C has to be taken before A is rotated, while bits 3 and 5 come from the rotated value.
        z->f = (uint8_t)((z->f & (FS | FZ | FP)) | (z->a & FC));
        z->a = (uint8_t)(z->a >> 1 | z->a << 7);
        z->f |= z->a & FXY;
        return;
    case 0x17: {
        uint8_t c = z->a >> 7;
        z->a = (uint8_t)(z->a << 1 | (z->f & FC));
        z->f = (uint8_t)((z->f & (FS | FZ | FP)) | (z->a & FXY) | c);
        return;
    }
    case 0x1F: {
        uint8_t c = z->a & 1;
        z->a = (uint8_t)(z->a >> 1 | (z->f & FC) << 7);
        z->f = (uint8_t)((z->f & (FS | FZ | FP)) | (z->a & FXY) | c);
        return;
    }
    case 0x08: {
        uint8_t t = z->a; z->a = z->a_; z->a_ = t;
        t = z->f; z->f = z->f_; z->f_ = t;
        return;
    }
    case 0x10: {
        int8_t d = (int8_t)imm8(z);
        // B = 0 wraps to 0xFF and jumps, so such a loop runs 256 times. The flags are untouched.
        if (--z->b) {
            jr(z, d);
            z->cycles += 5;
        }
        return;
    }
    case 0x18: jr(z, (int8_t)imm8(z)); return;
    case 0x20: case 0x28: case 0x30: case 0x38: {
        // The displacement is read before the condition is tested, so PC passes it even when the
        // jump is not taken.
        int8_t d = (int8_t)imm8(z);
        if (cond(z, (op >> 3) & 3)) {
            jr(z, d);
            z->cycles += 5;
        }
        return;
    }
    case 0x22: addr = imm16(z); wr16(z, addr, get_hl(z)); z->memptr = (uint16_t)(addr + 1); return;
    case 0x2A: addr = imm16(z); set_hl(z, rd16(z, addr)); z->memptr = (uint16_t)(addr + 1); return;
    case 0x27: daa(z); return;
    case 0x2F:
        z->a = (uint8_t)~z->a;
        z->f = (uint8_t)((z->f & (FS | FZ | FP | FC)) | FH | FN | (z->a & FXY));
        return;
    case 0x34: addr = get_hl(z); wr(z, addr, inc8(z, rd(z, addr))); return;
    case 0x35: addr = get_hl(z); wr(z, addr, dec8(z, rd(z, addr))); return;
    case 0x36: wr(z, get_hl(z), imm8(z)); return;
    case 0x37:
        z->f = (uint8_t)((z->f & (FS | FZ | FP)) | FC | (z->a & FXY));
        return;
    case 0x3F:
        // H receives the old C, and the final XOR then flips C itself.
        z->f = (uint8_t)(((z->f & (FS | FZ | FP | FC)) | ((z->f & FC) ? FH : 0) | (z->a & FXY)) ^ FC);
        return;
    // PC already points past HALT, so an interrupt pushes the address of the instruction after it.
    case 0x76: z->halted = 1; return;
    case 0xC3: z->pc = z->memptr = imm16(z); return;
    case 0xC9: z->pc = z->memptr = pop(z); return;
    case 0xCB: exec_cb(z); return;
    case 0xCD:
        // The target is read first so that PC, when pushed, is the return address.
        addr = imm16(z);
        push(z, z->pc);
        z->pc = z->memptr = addr;
        return;
    case 0xD3: {
        uint8_t n = imm8(z);
        z->out(z, (uint16_t)(z->a << 8 | n), z->a);
        // The low half wraps alone here, whereas IN A,(n) carries: with A = 0x12 and n = 0xFF, OUT
        // leaves 0x1200 and IN leaves 0x1300.
        z->memptr = (uint16_t)(z->a << 8 | ((n + 1) & 0xFF));
        return;
    }
    case 0xDB: {
        uint16_t port = (uint16_t)(z->a << 8 | imm8(z));
        z->a = z->in(z, port);
        z->memptr = (uint16_t)(port + 1);
        return;
    }
    case 0xD9: {
        uint8_t t;
        t = z->b; z->b = z->b_; z->b_ = t;
        t = z->c; z->c = z->c_; z->c_ = t;
        t = z->d; z->d = z->d_; z->d_ = t;
        t = z->e; z->e = z->e_; z->e_ = t;
        t = z->h; z->h = z->h_; z->h_ = t;
        t = z->l; z->l = z->l_; z->l_ = t;
        return;
    }
    case 0xDD: exec_xy(z, &z->ix); return;
    case 0xFD: exec_xy(z, &z->iy); return;
    case 0xED: exec_ed(z); return;
    case 0xE3:
        v = rd16(z, z->sp);
        wr16(z, z->sp, get_hl(z));
        set_hl(z, v);
        z->memptr = v;
        return;
    case 0xE9: z->pc = get_hl(z); return;
    case 0xEB: {
        uint8_t t;
        t = z->d; z->d = z->h; z->h = t;
        t = z->e; z->e = z->l; z->l = t;
        return;
    }
    case 0xF3: z->iff1 = z->iff2 = 0; return;
    // The step that runs EI counts this down to 0, enables interrupts and returns before looking
    // at requests. One more instruction therefore runs before a maskable interrupt can be taken.
    case 0xFB: z->ei_delay = 1; return;
    case 0xF9: z->sp = get_hl(z); return;
    case 0xC1: set_bc(z, pop(z)); return;
    case 0xD1: set_de(z, pop(z)); return;
    case 0xE1: set_hl(z, pop(z)); return;
    case 0xF1: v = pop(z); z->a = (uint8_t)(v >> 8); z->f = (uint8_t)v; return;
    case 0xC5: push(z, get_bc(z)); return;
    case 0xD5: push(z, get_de(z)); return;
    case 0xE5: push(z, get_hl(z)); return;
    case 0xF5: push(z, (uint16_t)(z->a << 8 | z->f)); return;
    default:
        break;
    }

    int y = op >> 3 & 7, x = op & 7;
    if (op < 0x40) {
        switch (x) {
        case 1:
            if (y & 1)
                set_hl(z, add16(z, get_hl(z), get_rp(z, y >> 1, get_hl(z))));
            else
                set_rp(z, y >> 1, imm16(z));
            return;
        case 3:
            set_rp(z, y >> 1, (uint16_t)(get_rp(z, y >> 1, get_hl(z)) + ((y & 1) ? -1 : 1)));
            return;
        // The (HL) forms 34, 35 and 36 were dealt with in the switch above, so y is not 6 here, as
        // reg8 requires.
        case 4: reg8(z, y) = inc8(z, reg8(z, y)); return;
        case 5: reg8(z, y) = dec8(z, reg8(z, y)); return;
        default: reg8(z, y) = imm8(z); return;  /* x == 6 */
        }
    }
    if (op < 0x80) {
        if (x == 6)
            reg8(z, y) = rd(z, get_hl(z));
        else if (y == 6)
            wr(z, get_hl(z), reg8(z, x));
        else
            reg8(z, y) = reg8(z, x);
        return;
    }
    if (op < 0xC0) {
        alu(z, y, x == 6 ? rd(z, get_hl(z)) : reg8(z, x));
        return;
    }
    switch (x) {
    case 0:
        if (cond(z, y)) {
            z->pc = z->memptr = pop(z);
            z->cycles += 6;
        }
        return;
    case 2:
        // MEMPTR takes the target even when the jump is not made; the conditional call below does
        // the same.
        z->memptr = imm16(z);
        if (cond(z, y))
            z->pc = z->memptr;
        return;
    case 4:
        z->memptr = imm16(z);
        if (cond(z, y)) {
            push(z, z->pc);
            z->pc = z->memptr;
            z->cycles += 7;
        }
        return;
    case 6: alu(z, y, imm8(z)); return;
    default:  /* x == 7: RST */
        push(z, z->pc);
        // The opcode field times 8 is the address: FF has y = 7 and goes to 0x0038.
        z->pc = z->memptr = (uint16_t)(y << 3);
        return;
    }
}

/* ---- public operations ---- */

void z80_forget_reports(void)
{
    // The list is shared by every core, so clearing it makes unknown opcodes be reported once more
    // for each of them.
    memset(ed_reported, 0, sizeof ed_reported);
}

void z80_init(z80_cpu *core)
{
    // This also clears the callbacks and the user pointer, so they must be set after this call.
    memset(core, 0, sizeof *core);
    core->sp = 0xFFFF;
    core->a = 0xFF;
    core->f = 0xFF;
}

void z80_step(z80_cpu *z)
{
    // While halted PC stands still, but time and R go on and the interrupt checks below still run,
    // which is what ends the halt.
    if (z->halted) {
        z->cycles += 4;
        bump_r(z);
    } else {
        exec_main(z, fetch_op(z));
    }

    if (z->ei_delay && --z->ei_delay == 0) {
        z->iff1 = z->iff2 = 1;
        return;
    }

    // NMI comes before the maskable interrupt and ignores IFF1. IFF2 is left alone for RETN, and a
    // pending maskable request stays pending.
    if (z->nmi_pending) {
        z->nmi_pending = 0;
        z->halted = 0;
        z->iff1 = 0;
        bump_r(z);
        z->cycles += 11;
        push(z, z->pc);
        z->pc = z->memptr = 0x0066;
        return;
    }
    // A request made while interrupts are off is kept and taken once they are enabled.
    if (!z->int_pending || !z->iff1)
        return;
    z->iff1 = z->iff2 = 0;
    z->halted = 0;
    z->int_pending = 0;
    z->nmi_pending = 0;
    bump_r(z);
    switch (z->im) {
    case 0:
        z->cycles += 11;
        // The data byte runs as an opcode without being fetched from PC, so an RST pushes the
        // address where the program was interrupted; 0xFF goes to 0x0038.
        exec_main(z, z->int_data);
        break;
    case 1:
        z->cycles += 13;
        push(z, z->pc);
        z->pc = z->memptr = 0x0038;
        break;
    case 2:
        z->cycles += 19;
        push(z, z->pc);
        z->pc = z->memptr = rd16(z, (uint16_t)(z->i << 8 | z->int_data));
        break;
    default:
        fprintf(stderr, "unsupported interrupt mode %d\n", z->im);
        break;
    }
}

void z80_gen_nmi(z80_cpu *core) { core->nmi_pending = 1; }

void z80_gen_int(z80_cpu *core, uint8_t data)
{
    // There is one slot, not a queue: a second request before the first is accepted just replaces
    // the data byte.
    core->int_pending = 1;
    core->int_data = data;
}

void z80_debug_output(z80_cpu *z)
{
    printf("PC: %04X, AF: %04X, BC: %04X, DE: %04X, HL: %04X, SP: %04X, IX: %04X, IY: %04X, I: %02X, R: %02X",
           z->pc, z->a << 8 | z->f, get_bc(z), get_de(z), get_hl(z), z->sp, z->ix, z->iy, z->i, z->r);
    // These four bytes go through the read callback, so printing triggers whatever that callback
    // does on a read.
    printf("\t(%02X %02X %02X %02X), cyc: %lu\n", rd(z, z->pc), rd(z, (uint16_t)(z->pc + 1)),
           rd(z, (uint16_t)(z->pc + 2)), rd(z, (uint16_t)(z->pc + 3)), (unsigned long)z->cycles);
}
