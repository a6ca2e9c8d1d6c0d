/*
** The 68000 CPU core: one global processor record, driven in cycle slices.
**
** The core owns `m68ki_cpu`, the two slice counters and the opcode tables.
** Memory goes through the six host callbacks below; the host also supplies
** `gen_int_ack` and `gen_instr_hook`, which the core calls by name. The
** record layout from `cpu_model` through `mmu_sr` is the save-state block
** and must not change.
*/
#ifndef SV_M68K_H
#define SV_M68K_H

#include <cstddef>
#include <cstdint>
#include <csetjmp>

/* Host bus (the address is already masked to the model's address bus). */
uint32_t m68k_read_memory_8(uint32_t address);
uint32_t m68k_read_memory_16(uint32_t address);
uint32_t m68k_read_memory_32(uint32_t address);
void m68k_write_memory_8(uint32_t address, uint32_t value);
void m68k_write_memory_16(uint32_t address, uint32_t value);
void m68k_write_memory_32(uint32_t address, uint32_t value);

/* Host memory the instruction stream may be read from directly: below
** m68k_fetch_limit, the big-endian bytes at m68k_fetch_base are what the
** read callbacks return there, and reading them has no other effect. A
** limit of 0 reads the whole stream through the callbacks. */
extern const uint8_t *m68k_fetch_base;
extern uint32_t m68k_fetch_limit;
/* Host RAM the core may read and write directly: an address a with
** a - m68k_ram_start below m68k_ram_span is the byte at m68k_ram_base +
** (a & m68k_ram_mask), read and written without other effects. A span of
** 0 sends every data access through the callbacks. Words and longs go
** direct only at even addresses and when they do not wrap the mask. */
extern uint8_t *m68k_ram_base;
extern uint32_t m68k_ram_start, m68k_ram_span, m68k_ram_mask;

/* Host hooks. gen_int_ack returns -1 autovector, -2 spurious, 0..255 a
** vector; anything else cancels the interrupt. gen_instr_hook sees `pc`
** before every instruction and may change the record; true ends the
** running m68k_execute before that instruction, which then has not run. */
int32_t gen_int_ack(int32_t level);
bool gen_instr_hook(uint32_t pc);

enum m68k_cpu_type_id {
    M68K_CPU_TYPE_INVALID = 0,
    M68K_CPU_TYPE_68000,
    M68K_CPU_TYPE_68010,
    M68K_CPU_TYPE_68EC020,
    M68K_CPU_TYPE_68020,
    M68K_CPU_TYPE_68EC030,
    M68K_CPU_TYPE_68030,
    M68K_CPU_TYPE_68EC040,
    M68K_CPU_TYPE_68LC040,
    M68K_CPU_TYPE_68040,
    M68K_CPU_TYPE_SCC68070
};

enum m68k_register_id {
    M68K_REG_D0 = 0, M68K_REG_D1, M68K_REG_D2, M68K_REG_D3,
    M68K_REG_D4, M68K_REG_D5, M68K_REG_D6, M68K_REG_D7,
    M68K_REG_A0, M68K_REG_A1, M68K_REG_A2, M68K_REG_A3,
    M68K_REG_A4, M68K_REG_A5, M68K_REG_A6, M68K_REG_A7,
    M68K_REG_PC,      /* 16 */
    M68K_REG_SR,      /* 17 */
    M68K_REG_SP,      /* 18 */
    M68K_REG_USP,     /* 19 */
    M68K_REG_ISP,     /* 20 */
    M68K_REG_MSP,     /* 21 */
    M68K_REG_SFC,     /* 22 */
    M68K_REG_DFC,     /* 23 */
    M68K_REG_VBR,     /* 24 */
    M68K_REG_CACR,    /* 25 */
    M68K_REG_CAAR,    /* 26 */
    M68K_REG_PREF_ADDR, /* 27 */
    M68K_REG_PREF_DATA, /* 28 */
    M68K_REG_PPC,     /* 29 */
    M68K_REG_IR,      /* 30 */
    M68K_REG_CPU_TYPE /* 31 */
};

/* One FP register: 80-bit extended in a 16-byte slot. */
struct m68k_fp_slot {
    uint64_t mantissa;
    uint16_t sign_exp;
    uint8_t pad[6];
};

struct m68k_cpu_state {
    /* ---- save-state block: cpu_model .. mmu_sr ---- */
    uint32_t cpu_model;
    uint32_t da_regs[16];        /* D0-D7, A0-A7; A7 is the active SP */
    uint32_t da_regs_saved[16];
    uint32_t prev_pc;
    uint32_t pc;
    uint32_t stack_pointers[7];  /* 0 USP, 4 ISP, 6 MSP */
    uint32_t vbr;
    uint32_t sfc;
    uint32_t dfc;
    uint32_t cacr;
    uint32_t caar;
    uint32_t ir;
    m68k_fp_slot fp_regs[8];
    uint32_t fpiar;
    uint32_t fpsr;
    uint32_t fpcr;
    uint32_t t1_word;
    uint32_t t0_word;
    uint32_t s_word;
    uint32_t m_word;
    uint32_t x_word;             /* bit 8 */
    uint32_t n_word;             /* bit 7 */
    uint32_t nonzero_word;       /* 0 means Z set */
    uint32_t v_word;             /* bit 7 */
    uint32_t c_word;             /* bit 8 */
    uint32_t int_mask;           /* level << 8 */
    uint32_t irq_level;          /* level << 8 */
    uint32_t stop_state;         /* bit 0 STOP, bit 1 halted */
    uint32_t prefetch_addr;
    uint32_t prefetch_data;
    uint32_t address_mask;
    uint32_t sr_mask;
    uint32_t instr_mode;
    uint32_t run_mode;
    int32_t has_pmmu;
    int32_t pmmu_enabled;
    int32_t fpu_just_reset;
    uint32_t reset_cycles;
    int32_t bcc_b_not_taken_extra;
    int32_t bcc_w_not_taken_extra;
    int32_t dbcc_loop_extra;
    int32_t dbcc_expired_extra;
    int32_t scc_true_extra;
    uint32_t movem_w_shift;
    uint32_t movem_l_shift;
    uint32_t shift_count_shift;
    uint32_t reset_instr_extra;
    uint32_t virq_lines;
    uint32_t nmi_pending;
    uint32_t mmu_crp_aptr;
    uint32_t mmu_crp_limit;
    uint32_t mmu_srp_aptr;
    uint32_t mmu_srp_limit;
    uint32_t mmu_tc;
    uint16_t mmu_sr;
    uint16_t mmu_sr_pad;         /* keeps the block's two padding bytes zero */
    /* ---- not saved ---- */
    const uint8_t *cycle_row;
    const uint8_t *exception_cycle_row;
    int (*int_ack_callback)(int level);
    void (*bkpt_ack_callback)(unsigned data);
    void (*reset_instr_callback)(void);
    void (*cmpild_instr_callback)(unsigned value, int reg);
    void (*rte_instr_callback)(void);
    int (*tas_instr_callback)(void);
    int (*illg_instr_callback)(int opcode);
    int (*trap_instr_callback)(int trap);
    void (*pc_changed_callback)(unsigned new_pc);
    void (*set_fc_callback)(unsigned fc);
    void (*instr_hook_callback)(unsigned pc);
};

/* The save-state block: offsets and size are a file format. */
static_assert(offsetof(m68k_cpu_state, cpu_model) == 0);
static_assert(offsetof(m68k_cpu_state, da_regs) == 4);
static_assert(offsetof(m68k_cpu_state, prev_pc) == 132);
static_assert(offsetof(m68k_cpu_state, pc) == 136);
static_assert(offsetof(m68k_cpu_state, stack_pointers) == 140);
static_assert(offsetof(m68k_cpu_state, ir) == 188);
static_assert(offsetof(m68k_cpu_state, fp_regs) == 192);
static_assert(sizeof(m68k_fp_slot) == 16);
static_assert(offsetof(m68k_cpu_state, fpiar) == 320);
static_assert(offsetof(m68k_cpu_state, t1_word) == 332);
static_assert(offsetof(m68k_cpu_state, x_word) == 348);
static_assert(offsetof(m68k_cpu_state, c_word) == 364);
static_assert(offsetof(m68k_cpu_state, int_mask) == 368);
static_assert(offsetof(m68k_cpu_state, stop_state) == 376);
static_assert(offsetof(m68k_cpu_state, address_mask) == 388);
static_assert(offsetof(m68k_cpu_state, reset_cycles) == 416);
static_assert(offsetof(m68k_cpu_state, virq_lines) == 456);
static_assert(offsetof(m68k_cpu_state, nmi_pending) == 460);
static_assert(offsetof(m68k_cpu_state, mmu_tc) == 480);
static_assert(offsetof(m68k_cpu_state, mmu_sr) == 484);
static_assert(offsetof(m68k_cpu_state, cycle_row) == 488);

/* Size of the save-state block (cpu_model through mmu_sr and its padding). */
constexpr size_t M68K_STATE_BLOCK_SIZE = 488;

extern m68k_cpu_state m68ki_cpu;
extern int32_t m68ki_remaining_cycles;
extern int32_t m68ki_initial_cycles;
extern jmp_buf m68ki_bus_error_jmp_buf;
/* 1 (the default): BRA and JMP to their own address and STOP end the slice
** with the rest of its budget used, so a waiting program costs no host
** time. 0: they cost only their own cycles, as slices of one instruction
** each would count them; a jump to itself goes on looping, a STOP still
** ends the slice. */
extern uint8_t m68k_slice_cuts;

/* m68k_init(): builds the tables on the first call of the process and
** installs the default callbacks on every call; touches no register.
** m68k_init.emulation_initialized tells whether the tables are built. */
struct m68k_init_state {
    bool emulation_initialized;
    void operator()();
};
extern m68k_init_state m68k_init;

/* Selects a model by id (1..10); other ids change nothing. */
void m68k_set_cpu_type(unsigned id);
/* Reset: supervisor, mask 7, SSP from 0, PC from 4; books the reset cycles. */
void m68k_pulse_reset(void);
/* Halts the CPU until the next reset. */
void m68k_pulse_halt(void);
/* Bus error from inside a memory callback while m68k_execute runs. */
void m68k_pulse_bus_error(void);

/* Runs for a budget of cycles; returns the cycles used (may overshoot). */
int32_t m68k_execute(int32_t cycles);
int32_t m68k_cycles_run(void);
int32_t m68k_cycles_remaining(void);
void m68k_modify_timeslice(int32_t cycles);
void m68k_end_timeslice(void);

void m68k_set_irq(unsigned level);
void m68k_set_virq(unsigned level, unsigned active);
unsigned m68k_get_virq(unsigned level);

/* Register access; context null means the live record. */
uint32_t m68k_get_reg(const void *context, int reg);
void m68k_set_reg(int reg, uint32_t value);

size_t m68k_context_size(void);
size_t m68k_get_context(void *dst);
void m68k_set_context(const void *src);

void m68k_set_int_ack_callback(int (*callback)(int level));
void m68k_set_bkpt_ack_callback(void (*callback)(unsigned data));
void m68k_set_reset_instr_callback(void (*callback)(void));
void m68k_set_cmpild_instr_callback(void (*callback)(unsigned value, int reg));
void m68k_set_rte_instr_callback(void (*callback)(void));
void m68k_set_tas_instr_callback(int (*callback)(void));
void m68k_set_illg_instr_callback(int (*callback)(int opcode));
void m68k_set_trap_instr_callback(int (*callback)(int trap));
void m68k_set_pc_changed_callback(void (*callback)(unsigned new_pc));
void m68k_set_fc_callback(void (*callback)(unsigned fc));
void m68k_set_instr_hook_callback(void (*callback)(unsigned pc));

/* ---- tables (built by m68ki_build_opcode_table) ---- */
typedef void (*m68k_handler)(void);

struct opcode_handler_entry {
    m68k_handler handler;
    uint32_t mask;
    uint32_t match;
    uint8_t cycles[5];
    const char *name;  /* handler name, for the census and diagnostics */
};

extern const opcode_handler_entry m68k_opcode_handler_table[];
extern m68k_handler m68ki_instruction_jump_table[0x10000];
extern uint8_t m68ki_cycles[5][0x10000];
extern const uint8_t (&m68ki_exception_cycle_table)[5][256];
extern const uint8_t (&m68ki_shift_8_table)[65];
extern const uint16_t (&m68ki_shift_16_table)[65];
extern const uint32_t (&m68ki_shift_32_table)[65];

void m68ki_build_opcode_table(void);
/* Index of the table entry that owns an opcode word after the build. */
int m68ki_entry_of(uint32_t opcode);

#endif
