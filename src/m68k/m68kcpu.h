/*
** Internal helpers of the 68000 core, shared by the execution loop and the
** generated opcode handlers: register and field access, the instruction
** stream, effective addresses, bus access, flags, conditions and the
** exception entry points. Everything here works on `m68ki_cpu`.
*/
#ifndef SV_M68KCPU_H
#define SV_M68KCPU_H

#include "m68k.h"

#define CPU m68ki_cpu
#define REG_DA (m68ki_cpu.da_regs)
#define REG_D (m68ki_cpu.da_regs)
#define REG_A (m68ki_cpu.da_regs + 8)
#define REG_SP (m68ki_cpu.da_regs[15])
#define REG_PC (m68ki_cpu.pc)
#define REG_PPC (m68ki_cpu.prev_pc)
#define REG_IR (m68ki_cpu.ir)

/* Opcode fields: X register in bits 9-11, Y register in bits 0-2. */
#define DX (REG_D[(REG_IR >> 9) & 7])
#define DY (REG_D[REG_IR & 7])
#define AX (REG_A[(REG_IR >> 9) & 7])
#define AY (REG_A[REG_IR & 7])

#define FLAG_T1 (m68ki_cpu.t1_word)
#define FLAG_T0 (m68ki_cpu.t0_word)
#define FLAG_S (m68ki_cpu.s_word)
#define FLAG_M (m68ki_cpu.m_word)
#define FLAG_X (m68ki_cpu.x_word)
#define FLAG_N (m68ki_cpu.n_word)
#define FLAG_Z (m68ki_cpu.nonzero_word)
#define FLAG_V (m68ki_cpu.v_word)
#define FLAG_C (m68ki_cpu.c_word)
#define FLAG_INT_MASK (m68ki_cpu.int_mask)

#define USE_CYCLES(n) (m68ki_remaining_cycles -= (int32_t)(n))

/* ---- sizes ---- */
static inline uint32_t mask_8(uint32_t v) { return v & 0xFF; }
static inline uint32_t mask_16(uint32_t v) { return v & 0xFFFF; }
static inline uint32_t sext_8(uint32_t v) { return (uint32_t)(int32_t)(int8_t)v; }
static inline uint32_t sext_16(uint32_t v) { return (uint32_t)(int32_t)(int16_t)v; }

/* N flag word from a result of each size (N is bit 7 of the word). */
static inline uint32_t nflag_8(uint32_t r) { return r; }
static inline uint32_t nflag_16(uint32_t r) { return r >> 8; }
static inline uint32_t nflag_32(uint32_t r) { return r >> 24; }

/* ---- bus ----
** Reads of the host's fetch memory and reads and writes of its RAM window
** go straight to them where a word or long lies whole at an even address
** inside; everything else goes through the callbacks. */
static inline uint8_t *m68ki_ram_at(uint32_t a, uint32_t n)
{
    uint32_t i = a & m68k_ram_mask;
    if (a - m68k_ram_start < m68k_ram_span && i + n - 1 <= m68k_ram_mask && !(a & (n > 1)))
        return m68k_ram_base + i;
    return nullptr;
}
static inline const uint8_t *m68ki_rom_at(uint32_t a, uint32_t n)
{
    return !(a & 1) && (uint64_t)a + n <= m68k_fetch_limit ? m68k_fetch_base + a : nullptr;
}
static inline uint32_t m68ki_be16(const uint8_t *p) { return (uint32_t)p[0] << 8 | p[1]; }
static inline uint32_t m68ki_be32(const uint8_t *p)
{
    uint32_t v;
    __builtin_memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}
static inline uint32_t m68ki_read_8(uint32_t a)
{
    a &= CPU.address_mask;
    if (uint8_t *p = m68ki_ram_at(a, 1)) return *p;
    return m68k_read_memory_8(a);
}
static inline uint32_t m68ki_read_16(uint32_t a)
{
    a &= CPU.address_mask;
    if (const uint8_t *p = m68ki_rom_at(a, 2)) return m68ki_be16(p);
    if (uint8_t *p = m68ki_ram_at(a, 2)) return m68ki_be16(p);
    return m68k_read_memory_16(a);
}
static inline uint32_t m68ki_read_32(uint32_t a)
{
    a &= CPU.address_mask;
    if (const uint8_t *p = m68ki_rom_at(a, 4)) return m68ki_be32(p);
    if (uint8_t *p = m68ki_ram_at(a, 4)) return m68ki_be32(p);
    return m68k_read_memory_32(a);
}
static inline void m68ki_write_8(uint32_t a, uint32_t v)
{
    a &= CPU.address_mask;
    if (uint8_t *p = m68ki_ram_at(a, 1)) *p = (uint8_t)v;
    else m68k_write_memory_8(a, v & 0xFF);
}
static inline void m68ki_write_16(uint32_t a, uint32_t v)
{
    a &= CPU.address_mask;
    if (uint8_t *p = m68ki_ram_at(a, 2)) p[0] = (uint8_t)(v >> 8), p[1] = (uint8_t)v;
    else m68k_write_memory_16(a, v & 0xFFFF);
}
static inline void m68ki_write_32(uint32_t a, uint32_t v)
{
    a &= CPU.address_mask;
    if (uint8_t *p = m68ki_ram_at(a, 4)) {
        v = __builtin_bswap32(v);
        __builtin_memcpy(p, &v, 4);
    } else {
        m68k_write_memory_32(a, v);
    }
}
/* A long written as two words, low word (higher address) first: MOVE.L and
** MOVEM.L to -(An). */
static inline void m68ki_write_32_pd(uint32_t a, uint32_t v)
{
    m68ki_write_16(a + 2, v & 0xFFFF);
    m68ki_write_16(a, v >> 16);
}

/* ---- instruction stream ---- */
/* Words and longs of the stream, straight from the host's fetch memory
** where it covers them at an even address. */
static inline uint32_t m68ki_fetch_16(uint32_t a)
{
    if (const uint8_t *p = m68ki_rom_at(a, 2)) return m68ki_be16(p);
    return m68k_read_memory_16(a);
}
static inline uint32_t m68ki_fetch_32(uint32_t a)
{
    if (const uint8_t *p = m68ki_rom_at(a, 4)) return m68ki_be32(p);
    return m68k_read_memory_32(a);
}
static inline uint32_t m68ki_read_imm_16(void)
{
    uint32_t v = m68ki_fetch_16(REG_PC & CPU.address_mask);
    REG_PC += 2;
    return v;
}
static inline uint32_t m68ki_read_imm_32(void)
{
    uint32_t v = m68ki_fetch_32(REG_PC & CPU.address_mask);
    REG_PC += 4;
    return v;
}
static inline uint32_t m68ki_read_imm_8(void) { return m68ki_read_imm_16() & 0xFF; }

/* ---- effective addresses ---- */
/* Brief extension word: base + d8 + index (word or long; scale ignored). */
static inline uint32_t m68ki_get_ea_ix(uint32_t base)
{
    uint32_t ext = m68ki_read_imm_16();
    uint32_t idx = REG_DA[ext >> 12];
    if (!(ext & 0x800))
        idx = sext_16(idx);
    return base + sext_8(ext) + idx;
}

static inline uint32_t ea_ay_ai(void) { return AY; }
static inline uint32_t ea_ay_pi_8(void) { uint32_t a = AY; AY = a + 1; return a; }
static inline uint32_t ea_ay_pi_16(void) { uint32_t a = AY; AY = a + 2; return a; }
static inline uint32_t ea_ay_pi_32(void) { uint32_t a = AY; AY = a + 4; return a; }
static inline uint32_t ea_ay_pd_8(void) { return --AY; }
static inline uint32_t ea_ay_pd_16(void) { return AY -= 2; }
static inline uint32_t ea_ay_pd_32(void) { return AY -= 4; }
static inline uint32_t ea_ay_di(void) { uint32_t b = AY; return b + sext_16(m68ki_read_imm_16()); }
static inline uint32_t ea_ay_ix(void) { return m68ki_get_ea_ix(AY); }

static inline uint32_t ea_ax_ai(void) { return AX; }
static inline uint32_t ea_ax_pi_8(void) { uint32_t a = AX; AX = a + 1; return a; }
static inline uint32_t ea_ax_pi_16(void) { uint32_t a = AX; AX = a + 2; return a; }
static inline uint32_t ea_ax_pi_32(void) { uint32_t a = AX; AX = a + 4; return a; }
static inline uint32_t ea_ax_pd_8(void) { return --AX; }
static inline uint32_t ea_ax_pd_16(void) { return AX -= 2; }
static inline uint32_t ea_ax_pd_32(void) { return AX -= 4; }
static inline uint32_t ea_ax_di(void) { uint32_t b = AX; return b + sext_16(m68ki_read_imm_16()); }
static inline uint32_t ea_ax_ix(void) { return m68ki_get_ea_ix(AX); }

/* Byte forms on A7 keep the stack word-aligned. */
static inline uint32_t ea_a7_pi_8(void) { uint32_t a = REG_A[7]; REG_A[7] = a + 2; return a; }
static inline uint32_t ea_a7_pd_8(void) { return REG_A[7] -= 2; }

static inline uint32_t ea_aw(void) { return sext_16(m68ki_read_imm_16()); }
static inline uint32_t ea_al(void) { return m68ki_read_imm_32(); }
static inline uint32_t ea_pcdi(void) { uint32_t b = REG_PC; return b + sext_16(m68ki_read_imm_16()); }
static inline uint32_t ea_pcix(void) { return m68ki_get_ea_ix(REG_PC); }

/* ---- status register ---- */
static inline uint32_t m68ki_get_ccr(void)
{
    return ((FLAG_X >> 4) & 0x10) | ((FLAG_N >> 4) & 8) | (FLAG_Z == 0 ? 4u : 0u) |
           ((FLAG_V >> 6) & 2) | ((FLAG_C >> 8) & 1);
}
static inline uint32_t m68ki_get_sr(void)
{
    return FLAG_T1 | FLAG_T0 | FLAG_INT_MASK | ((FLAG_S | FLAG_M) << 11) | m68ki_get_ccr();
}
static inline void m68ki_set_ccr(uint32_t c)
{
    FLAG_X = (c << 4) & 0x100;
    FLAG_N = (c << 4) & 0x80;
    FLAG_Z = (c & 4) ? 0 : 1;
    FLAG_V = (c & 2) << 6;
    FLAG_C = (c & 1) << 8;
}
/* Whole SR write: mask, flags, stack switch, interrupt check. */
void m68ki_set_sr(uint32_t value);
/* Takes a pending interrupt the way the run loop does on entry (NMI edge or
** a level above the mask, acknowledged through gen_int_ack) and charges its
** exception cycles to m68ki_remaining_cycles. */
void m68ki_check_interrupts(void);

/* ---- conditions (on the flag words) ---- */
static inline bool cond_t(void) { return true; }
static inline bool cond_f(void) { return false; }
static inline bool cond_hi(void) { return !(FLAG_C & 0x100) && FLAG_Z; }
static inline bool cond_ls(void) { return (FLAG_C & 0x100) || !FLAG_Z; }
static inline bool cond_cc(void) { return !(FLAG_C & 0x100); }
static inline bool cond_cs(void) { return (FLAG_C & 0x100) != 0; }
static inline bool cond_ne(void) { return FLAG_Z != 0; }
static inline bool cond_eq(void) { return FLAG_Z == 0; }
static inline bool cond_vc(void) { return !(FLAG_V & 0x80); }
static inline bool cond_vs(void) { return (FLAG_V & 0x80) != 0; }
static inline bool cond_pl(void) { return !(FLAG_N & 0x80); }
static inline bool cond_mi(void) { return (FLAG_N & 0x80) != 0; }
static inline bool cond_ge(void) { return !((FLAG_N ^ FLAG_V) & 0x80); }
static inline bool cond_lt(void) { return ((FLAG_N ^ FLAG_V) & 0x80) != 0; }
static inline bool cond_gt(void) { return !((FLAG_N ^ FLAG_V) & 0x80) && FLAG_Z; }
static inline bool cond_le(void) { return ((FLAG_N ^ FLAG_V) & 0x80) || !FLAG_Z; }

/* ---- stack ---- */
static inline void m68ki_push_16(uint32_t v) { REG_SP -= 2; m68ki_write_16(REG_SP, v); }
static inline void m68ki_push_32(uint32_t v) { REG_SP -= 4; m68ki_write_32(REG_SP, v); }
static inline uint32_t m68ki_pull_16(void) { uint32_t v = m68ki_read_16(REG_SP); REG_SP += 2; return v; }
static inline uint32_t m68ki_pull_32(void) { uint32_t v = m68ki_read_32(REG_SP); REG_SP += 4; return v; }

/* ---- exceptions (each charges the exception's cycles instead of the
** instruction's) ---- */
void m68ki_exception_illegal(void);              /* vector 4, stacks prev_pc */
void m68ki_exception_privilege_violation(void);  /* vector 8, stacks prev_pc */
void m68ki_exception_1010(void);                 /* vector 10, stacks prev_pc */
void m68ki_exception_1111(void);                 /* vector 11, stacks prev_pc */
void m68ki_exception_trap(uint32_t vector);      /* 5, 6, 7, 32-47: stacks pc */

/* Supervisor entry: returns the old SR, trace cleared, S set. */
uint32_t m68ki_init_exception(void);
void m68ki_stack_frame_0000(uint32_t pc, uint32_t sr, uint32_t vector);
void m68ki_stack_frame_1000(uint32_t pc, uint32_t sr);
void m68ki_jump_vector(uint32_t vector);

#endif
