/*
** The 68000 core's run loop, reset, interrupts and exceptions, and the
** public interface of the state record (models, registers, contexts,
** callback slots). The opcode handlers live in generated files; the
** tables in m68k_tables.cpp.
*/
#include "m68kcpu.h"

#include <cstring>

// Runs the processor in budgeted slices over one global record. A host call to m68k_execute
// settles booked reset cycles, lets a pending interrupt in, then loops through fetch, table
// dispatch and cycle charge until the budget is spent. Exceptions and interrupts push a frame on
// the supervisor stack and reload the PC; a bus error leaves the running handler by longjmp and
// re-enters the loop. m68k_init and m68k_set_cpu_type must both come before a reset or a slice,
// because the handler table and the cycle row pointers start out empty.
m68k_cpu_state m68ki_cpu;
// Falls below zero when the last instruction overshoots the budget; the difference from
// m68ki_initial_cycles is the count of cycles used.
int32_t m68ki_remaining_cycles;
int32_t m68ki_initial_cycles;
jmp_buf m68ki_bus_error_jmp_buf;
uint8_t m68k_slice_cuts = 1;
m68k_init_state m68k_init;

/* ---- default callbacks (stored, never called by the core) ---- */
static int default_int_ack_callback(int) { CPU.irq_level = 0; return -1; }
static void default_bkpt_ack_callback(unsigned) {}
static void default_reset_instr_callback(void) {}
static void default_cmpild_instr_callback(unsigned, int) {}
static void default_rte_instr_callback(void) {}
static int default_tas_instr_callback(void) { return 1; }
static int default_illg_instr_callback(int) { return 0; }
static int default_trap_instr_callback(int) { return 0; }
static void default_pc_changed_callback(unsigned) {}
static void default_set_fc_callback(unsigned) {}
static void default_instr_hook_callback(unsigned) {}

void m68k_init_state::operator()()
{
    if (!emulation_initialized) {
        m68ki_build_opcode_table();
        emulation_initialized = true;
    }
    // A null argument makes each setter install its default, so the slots hold callable functions
    // from here on.
    m68k_set_int_ack_callback(nullptr);
    m68k_set_bkpt_ack_callback(nullptr);
    m68k_set_reset_instr_callback(nullptr);
    m68k_set_cmpild_instr_callback(nullptr);
    m68k_set_rte_instr_callback(nullptr);
    m68k_set_tas_instr_callback(nullptr);
    m68k_set_illg_instr_callback(nullptr);
    m68k_set_trap_instr_callback(nullptr);
    m68k_set_pc_changed_callback(nullptr);
    m68k_set_fc_callback(nullptr);
    m68k_set_instr_hook_callback(nullptr);
}

void m68k_set_int_ack_callback(int (*f)(int)) { CPU.int_ack_callback = f ? f : default_int_ack_callback; }
void m68k_set_bkpt_ack_callback(void (*f)(unsigned)) { CPU.bkpt_ack_callback = f ? f : default_bkpt_ack_callback; }
void m68k_set_reset_instr_callback(void (*f)(void)) { CPU.reset_instr_callback = f ? f : default_reset_instr_callback; }
void m68k_set_cmpild_instr_callback(void (*f)(unsigned, int)) { CPU.cmpild_instr_callback = f ? f : default_cmpild_instr_callback; }
void m68k_set_rte_instr_callback(void (*f)(void)) { CPU.rte_instr_callback = f ? f : default_rte_instr_callback; }
void m68k_set_tas_instr_callback(int (*f)(void)) { CPU.tas_instr_callback = f ? f : default_tas_instr_callback; }
void m68k_set_illg_instr_callback(int (*f)(int)) { CPU.illg_instr_callback = f ? f : default_illg_instr_callback; }
void m68k_set_trap_instr_callback(int (*f)(int)) { CPU.trap_instr_callback = f ? f : default_trap_instr_callback; }
void m68k_set_pc_changed_callback(void (*f)(unsigned)) { CPU.pc_changed_callback = f ? f : default_pc_changed_callback; }
void m68k_set_fc_callback(void (*f)(unsigned)) { CPU.set_fc_callback = f ? f : default_set_fc_callback; }
void m68k_set_instr_hook_callback(void (*f)(unsigned)) { CPU.instr_hook_callback = f ? f : default_instr_hook_callback; }

/* ---- models ---- */
struct model_row {
    uint32_t cpu_model;
    uint32_t address_mask;   /* 0 keeps the previous one */
    uint32_t sr_mask;
    // Selects the row in both the instruction cycle table and the exception cycle table, 0 to 4.
    int row;
    char set;                /* constant set A, B or C */
    int32_t has_pmmu;
};

// Indexed directly by model id. Entry 0 only fills the place of the invalid id, which
// m68k_set_cpu_type turns away.
static const model_row model_table[11] = {
    {0, 0, 0, 0, 'A', 0},
    {1, 0x00FFFFFF, 0xA71F, 0, 'A', 0},
    {4, 0x00FFFFFF, 0xA71F, 1, 'B', 0},
    {8, 0x00FFFFFF, 0xF71F, 2, 'C', 0},
    {16, 0xFFFFFFFF, 0xF71F, 2, 'C', 0},
    {32, 0xFFFFFFFF, 0xF71F, 3, 'C', 0},
    {64, 0xFFFFFFFF, 0xF71F, 3, 'C', 1},
    {128, 0xFFFFFFFF, 0xF71F, 4, 'C', 0},
    {256, 0, 0xF71F, 4, 'C', 1},
    {512, 0xFFFFFFFF, 0xF71F, 4, 'C', 1},
    {1024, 0xFFFFFFFF, 0xA71F, 1, 'B', 0},
};

/* bcc_b, bcc_w, dbcc_loop, dbcc_expired, scc_true, movem_w, movem_l,
** shift_count, reset_instr */
static const int32_t constant_sets[3][9] = {
    {-2, 2, -2, 2, 2, 2, 3, 1, 132},
    {-4, 0, 0, 6, 0, 2, 3, 1, 130},
    {-2, 0, 0, 4, 0, 2, 2, 0, 518},
};

void m68k_set_cpu_type(unsigned id)
{
    if (id < 1 || id > 10)
        return;
    const model_row &m = model_table[id];
    CPU.cpu_model = m.cpu_model;
    if (m.address_mask)
        CPU.address_mask = m.address_mask;
    CPU.sr_mask = m.sr_mask;
    // Only the row's address is taken, so this may run before the tables are filled, but they must
    // be filled before an instruction is charged.
    CPU.cycle_row = m68ki_cycles[m.row];
    CPU.exception_cycle_row = m68ki_exception_cycle_table[m.row];
    CPU.has_pmmu = m.has_pmmu;
    const int32_t *c = constant_sets[m.set - 'A'];
    CPU.bcc_b_not_taken_extra = c[0];
    CPU.bcc_w_not_taken_extra = c[1];
    CPU.dbcc_loop_extra = c[2];
    CPU.dbcc_expired_extra = c[3];
    CPU.scc_true_extra = c[4];
    CPU.movem_w_shift = (uint32_t)c[5];
    CPU.movem_l_shift = (uint32_t)c[6];
    CPU.shift_count_shift = (uint32_t)c[7];
    CPU.reset_instr_extra = (uint32_t)c[8];
}

/* ---- stack pointers and SR ---- */
static inline uint32_t sp_slot(void) { return FLAG_S | ((FLAG_S >> 1) & FLAG_M); }

// The active stack pointer lives only in A7, so it is banked under the old S and M before they
// change, and the new one is loaded after. S is 0 or 4 and M is 0 or 2, which makes the slot 0, 4
// or 6; M counts only while S is set. Going from user to supervisor with M clear stores A7 in slot
// 0 and loads slot 4.
static void set_sm(uint32_t s, uint32_t m)
{
    CPU.stack_pointers[sp_slot()] = REG_SP;
    FLAG_S = s;
    FLAG_M = m;
    REG_SP = CPU.stack_pointers[sp_slot()];
}

static void split_sr_fields(uint32_t v)
{
    FLAG_T1 = v & 0x8000;
    FLAG_T0 = v & 0x4000;
    // The mask stays in its SR position, level << 8, so it compares directly with irq_level.
    FLAG_INT_MASK = v & 0x700;
    m68ki_set_ccr(v);
}


void m68ki_set_sr(uint32_t value)
{
    value &= CPU.sr_mask;
    split_sr_fields(value);
    // SR bits 13 and 12 move down to the values 4 and 2 that the bank index needs: 0x2700 >> 11 is
    // 4, so S becomes 4 and M 0.
    set_sm((value >> 11) & 4, (value >> 11) & 2);
    // Must come last: a lowered mask may admit a waiting interrupt at once, and its frame needs
    // the new flags and stack pointer.
    m68ki_check_interrupts();
}

/* ---- exceptions ---- */
uint32_t m68ki_init_exception(void)
{
    // The SR is read before trace and S change, since the frame must hold the interrupted state.
    uint32_t sr = m68ki_get_sr();
    FLAG_T1 = FLAG_T0 = 0;
    set_sm(4, FLAG_M);
    return sr;
}

void m68ki_stack_frame_0000(uint32_t pc, uint32_t sr, uint32_t vector)
{
    // Model 1 has the short frame without a vector word. On the others the word is the vector
    // offset with format 0 in its top four bits, as a vector up to 255 gives at most 0x3FC.
    if (CPU.cpu_model != 1)
        m68ki_push_16(vector << 2);
    // Pushing downwards leaves SR at the lowest address and PC two bytes above it, the order in
    // which a return pulls them.
    m68ki_push_32(pc);
    m68ki_push_16(sr);
}

void m68ki_stack_frame_1000(uint32_t pc, uint32_t sr)
{
    /* Format-8 frame of 29 words; the unwritten words are skipped. */
    REG_SP -= 32;                    /* internal information, unwritten */
    m68ki_push_16(0);                /* instruction input buffer */
    REG_SP -= 2;
    m68ki_push_16(0);                /* data input buffer */
    REG_SP -= 2;
    m68ki_push_16(0);                /* data output buffer */
    REG_SP -= 2;
    m68ki_push_32(0);                /* fault address */
    m68ki_push_16(0);                /* special status word */
    // Gives 0x8008: format 8 in the top bits and offset 8 for vector 2.
    m68ki_push_16(0x8000 | (2 << 2));
    m68ki_push_32(pc);
    m68ki_push_16(sr);
}

void m68ki_jump_vector(uint32_t vector)
{
    REG_PC = m68ki_read_32(CPU.vbr + (vector << 2));
}

static void instruction_exception(uint32_t vector, uint32_t stacked_pc)
{
    uint32_t sr = m68ki_init_exception();
    m68ki_stack_frame_0000(stacked_pc, sr, vector);
    m68ki_jump_vector(vector);
    // The run loop still subtracts the opcode's own cycles after the handler returns, so they are
    // added back here. With an opcode cost of 4 and vector 8 on the 68000, this adds 4 - 34 = -30
    // and the loop takes 4 more, 34 in all.
    m68ki_remaining_cycles += CPU.cycle_row[REG_IR] - CPU.exception_cycle_row[vector];
}

void m68ki_exception_illegal(void) { instruction_exception(4, REG_PPC); }
void m68ki_exception_privilege_violation(void) { instruction_exception(8, REG_PPC); }
void m68ki_exception_1010(void) { instruction_exception(10, REG_PPC); }
void m68ki_exception_1111(void) { instruction_exception(11, REG_PPC); }
// Stacks the PC after the instruction, so a return continues behind it; the four above stack the
// instruction's own address.
void m68ki_exception_trap(uint32_t vector) { instruction_exception(vector, REG_PC); }

/* ---- interrupts ---- */
void m68ki_check_interrupts(void)
{
    uint32_t level;
    // The level 7 edge is consumed here and ignores the mask. A level 7 line that merely stays
    // high does not pass a mask of 7, because the other test is strictly greater.
    if (CPU.nmi_pending) {
        CPU.nmi_pending = 0;
        level = 7;
    } else if (CPU.irq_level > FLAG_INT_MASK) {
        level = CPU.irq_level >> 8;
    } else {
        return;
    }

    // An interrupt ends STOP even if the acknowledge below cancels it. The halt bit is left
    // standing, and then nothing is acknowledged.
    CPU.stop_state &= ~1u;
    if (CPU.stop_state)
        return;

    int32_t ack = gen_int_ack((int32_t)level);
    uint32_t vector;
    // Autovectors start at 25 for level 1, so level 4 gives 28. The unsigned comparison further
    // down also sends other negative answers to the cancel path, where nothing has been stacked.
    if (ack == -1)
        vector = 24 + level;
    else if (ack == -2)
        vector = 24;
    else if ((uint32_t)ack <= 255)
        vector = (uint32_t)ack;
    else
        return;

    uint32_t sr = m68ki_get_sr();
    FLAG_T1 = FLAG_T0 = 0;
    set_sm(4, FLAG_M);
    // Raised only after the old SR was saved, so the handler is not interrupted again by its own
    // level and the return restores the former mask.
    FLAG_INT_MASK = level << 8;

    uint32_t new_pc = m68ki_read_32(CPU.vbr + (vector << 2));
    // An empty vector falls back to the one at offset 0x3C, number 15, the uninitialized interrupt
    // vector. The frame and the cycles still use the original number.
    if (new_pc == 0)
        new_pc = m68ki_read_32(CPU.vbr + 0x3C);
    m68ki_stack_frame_0000(REG_PC, sr, vector);
    REG_PC = new_pc;
    // No opcode is involved, so the full cost is taken directly; level 4 autovectored costs 44 on
    // the 68000.
    m68ki_remaining_cycles -= CPU.exception_cycle_row[vector];
}

/* ---- run loop ---- */

/* The instructions of one slice, at least one unless the hook ends it
** first, until the budget is spent. Kept apart from the setjmp below so
** that it is an ordinary function the compiler can optimise. */
[[gnu::noinline]] static void run_instructions(void)
{
    do {
        if (gen_instr_hook(REG_PC))
            return;
        // Exceptions that stack the faulting instruction, and the bus error, rely on this address.
        REG_PPC = REG_PC;
        // Lets a bus error undo register changes such as a postincrement made before the faulting
        // access.
        std::memcpy(CPU.da_regs_saved, CPU.da_regs, sizeof CPU.da_regs);
        REG_IR = m68ki_fetch_16(REG_PC & CPU.address_mask);
        // Advanced before dispatch because handlers read their extension words from the PC.
        REG_PC += 2;
        m68ki_instruction_jump_table[REG_IR]();
        m68ki_remaining_cycles -= CPU.cycle_row[REG_IR];
    } while (m68ki_remaining_cycles > 0);
}

/* Arms the bus-error resume point, then runs the slice: a bus error jumps
** back here and the loop starts again at its top without testing the
** remaining cycles, with the handler's PC set. */
[[gnu::noinline]] static void run_armed(void)
{
    // The return value is ignored on purpose: first arming and return from a bus error both go on
    // to the loop. The buffer is usable only while this function is active.
    setjmp(m68ki_bus_error_jmp_buf);
    run_instructions();
}

int32_t m68k_execute(int32_t budget)
{
    if (CPU.reset_cycles) {
        int32_t rc = (int32_t)CPU.reset_cycles;
        CPU.reset_cycles = 0;
        budget -= rc;
        // With 40 reset cycles booked, a budget of 30 returns 40 and runs nothing, while a budget
        // of 100 leaves 60 for the slice.
        if (budget <= 0)
            return rc;
    }

    m68ki_remaining_cycles = m68ki_initial_cycles = budget;

    // Comes before the stop test because an interrupt is what wakes a stopped CPU. If it stays
    // stopped or halted, the whole budget is reported as used.
    m68ki_check_interrupts();
    if (CPU.stop_state) {
        m68ki_remaining_cycles = 0;
        return m68ki_initial_cycles;
    }

    run_armed();

    REG_PPC = REG_PC;
    return m68ki_initial_cycles - m68ki_remaining_cycles;
}

int32_t m68k_cycles_run(void) { return m68ki_initial_cycles - m68ki_remaining_cycles; }
int32_t m68k_cycles_remaining(void) { return m68ki_remaining_cycles; }

void m68k_modify_timeslice(int32_t n)
{
    // Both counters move together, so the cycles already run stay the same.
    m68ki_initial_cycles += n;
    m68ki_remaining_cycles += n;
}

void m68k_end_timeslice(void)
{
    // Takes the unused part out of the start value: 100 with 30 remaining becomes 70 with 0, and
    // 70 cycles still count as run.
    m68ki_initial_cycles -= m68ki_remaining_cycles;
    m68ki_remaining_cycles = 0;
}

void m68k_pulse_reset(void)
{
    CPU.pmmu_enabled = 0;
    CPU.stop_state = 0;
    m68ki_remaining_cycles = 0;
    CPU.instr_mode = 0;
    CPU.run_mode = 2;
    FLAG_T1 = FLAG_T0 = 0;
    FLAG_INT_MASK = 0x700;
    CPU.irq_level = 0;
    CPU.virq_lines = 0;
    CPU.vbr = 0;
    // Banks the old A7 before the next line replaces it with the long at address 0.
    set_sm(4, 0);
    REG_SP = m68ki_read_32(0);
    REG_PC = m68ki_read_32(4);
    CPU.run_mode = 0;
    // Only booked here; the next m68k_execute takes them from its budget.
    CPU.reset_cycles = CPU.exception_cycle_row[0];
}

// The run loop does not test this bit, so the halt takes effect at the next m68k_execute.
void m68k_pulse_halt(void) { CPU.stop_state |= 2; }

void m68k_pulse_bus_error(void)
{
    // Value 1 means the frame of an earlier bus error is still being built. This second fault
    // halts the CPU and returns normally to the memory callback.
    if (CPU.run_mode == 1) {
        (void)m68k_read_memory_8(0xFFFF01);
        CPU.stop_state = 2;
        return;
    }
    CPU.run_mode = 1;
    m68ki_remaining_cycles += CPU.cycle_row[REG_IR] - CPU.exception_cycle_row[2];
    // Must precede the supervisor entry, which banks A7 and pushes on the restored stack.
    std::memcpy(CPU.da_regs, CPU.da_regs_saved, sizeof CPU.da_regs);
    uint32_t sr = m68ki_init_exception();
    m68ki_stack_frame_1000(REG_PPC, sr);
    m68ki_jump_vector(2);
    // Leaves value 1 before the jump, so a later bus error is handled as a new one and not as a
    // double fault.
    CPU.run_mode = 2;
    // Does not return to the memory callback; host frames skipped here must hold no objects that
    // need destructors.
    longjmp(m68ki_bus_error_jmp_buf, 1);
}

/* ---- interrupt lines ---- */
void m68k_set_irq(unsigned level)
{
    uint32_t old = CPU.irq_level;
    CPU.irq_level = (level & 7) << 8;
    // Latches only the change to level 7; setting 7 again while it is already 7 raises no second
    // interrupt.
    if (CPU.irq_level == 0x700 && old != 0x700)
        CPU.nmi_pending = 1;
}

void m68k_set_virq(unsigned level, unsigned active)
{
    if (level > 7)
        return;
    uint32_t bit = 1u << level;
    if (active)
        CPU.virq_lines |= bit;
    else
        CPU.virq_lines &= ~bit;
    unsigned top = 0;
    for (unsigned l = 7; l >= 1; l--)
        if (CPU.virq_lines & (1u << l)) {
            top = l;
            break;
        }
    m68k_set_irq(top);
}

unsigned m68k_get_virq(unsigned level)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the guard.
    return level > 31 ? 0 : (CPU.virq_lines >> level) & 1;
}

/* ---- registers ---- */
static uint32_t model_id_of(uint32_t cpu_model)
{
    switch (cpu_model) {
    case 1: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    case 512: return 9;
    default: return 0;
    }
}

uint32_t m68k_get_reg(const void *context, int reg)
{
    // A given context is read in place, so it must be aligned like the record itself.
    const m68k_cpu_state &c = context ? *static_cast<const m68k_cpu_state *>(context) : CPU;
    if (reg >= M68K_REG_D0 && reg <= M68K_REG_A7)
        return c.da_regs[reg];
    switch (reg) {
    case M68K_REG_PC: return c.pc;
    case M68K_REG_SR:
        // Builds the SR from the chosen record, as m68ki_get_sr reads only the live one. S 4, mask
        // 0x700 and nonzero_word 0 give 0x2704.
        return c.t1_word | c.t0_word | c.int_mask | ((c.s_word | c.m_word) << 11) |
               ((c.x_word >> 4) & 0x10) | ((c.n_word >> 4) & 8) | (c.nonzero_word == 0 ? 4u : 0u) |
               ((c.v_word >> 6) & 2) | ((c.c_word >> 8) & 1);
    case M68K_REG_SP: return c.da_regs[15];
    // The stack pointer in use is in A7 and its bank slot may be stale, so the flags decide where
    // each of the three is read.
    case M68K_REG_USP: return c.s_word ? c.stack_pointers[0] : c.da_regs[15];
    case M68K_REG_ISP: return (c.s_word && !c.m_word) ? c.da_regs[15] : c.stack_pointers[4];
    case M68K_REG_MSP: return (c.s_word && c.m_word) ? c.da_regs[15] : c.stack_pointers[6];
    case M68K_REG_SFC: return c.sfc;
    case M68K_REG_DFC: return c.dfc;
    case M68K_REG_VBR: return c.vbr;
    case M68K_REG_CACR: return c.cacr;
    case M68K_REG_CAAR: return c.caar;
    case M68K_REG_PREF_ADDR: return c.prefetch_addr;
    case M68K_REG_PREF_DATA: return c.prefetch_data;
    case M68K_REG_PPC: return c.prev_pc;
    case M68K_REG_IR: return c.ir;
    case M68K_REG_CPU_TYPE: return model_id_of(c.cpu_model);
    default: return 0;
    }
}

void m68k_set_reg(int reg, uint32_t v)
{
    if (reg >= M68K_REG_D0 && reg <= M68K_REG_A7) {
        REG_DA[reg] = v;
        return;
    }
    switch (reg) {
    case M68K_REG_PC: REG_PC = v; break;
    case M68K_REG_SR:
        v &= CPU.sr_mask;
        split_sr_fields(v);
        // Unlike m68ki_set_sr, this neither swaps A7 nor checks interrupts. Write SR before USP,
        // ISP or MSP, whose destination depends on S and M.
        FLAG_S = (v >> 11) & 4;
        FLAG_M = (v >> 11) & 2;
        break;
    case M68K_REG_SP: REG_SP = v; break;
    case M68K_REG_USP:
        if (FLAG_S) CPU.stack_pointers[0] = v; else REG_SP = v;
        break;
    case M68K_REG_ISP:
        if (FLAG_S && !FLAG_M) REG_SP = v; else CPU.stack_pointers[4] = v;
        break;
    case M68K_REG_MSP:
        if (FLAG_S && FLAG_M) REG_SP = v; else CPU.stack_pointers[6] = v;
        break;
    case M68K_REG_SFC: CPU.sfc = v & 7; break;
    case M68K_REG_DFC: CPU.dfc = v & 7; break;
    case M68K_REG_VBR: CPU.vbr = v; break;
    case M68K_REG_CACR: CPU.cacr = v; break;
    case M68K_REG_CAAR: CPU.caar = v; break;
    case M68K_REG_PPC: REG_PPC = v; break;
    case M68K_REG_IR: REG_IR = v & 0xFFFF; break;
    case M68K_REG_CPU_TYPE: m68k_set_cpu_type(v); break;
    default: break;
    }
}

size_t m68k_context_size(void) { return sizeof(m68k_cpu_state); }

size_t m68k_get_context(void *dst)
{
    // A null destination only asks for the size.
    if (dst)
        std::memcpy(dst, &CPU, sizeof CPU);
    return sizeof CPU;
}

void m68k_set_context(const void *src)
{
    // Copies the callback and cycle row pointers too, so a context is usable only within the
    // process that took it.
    if (src)
        std::memcpy(&CPU, src, sizeof CPU);
}
