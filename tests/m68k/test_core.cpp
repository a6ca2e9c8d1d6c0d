/*
** The 68000 core's frame: reset and its cycles, interrupts (acknowledge
** results, the level-7 edge, the vector-0 fallback, STOP), instruction
** exceptions and their frames and costs, and the register interface.
*/
#include "cpu_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cpu_test;

// A NOP takes 4 cycles and one word, so the tests can turn a cycle count into an instruction count
// and a PC: 100 cycles is 25 NOPs and moves the PC by 50.
const uint16_t NOP = 0x4E71;

int instructions;
// Runs once for each instruction the loop is about to start, so a count of 0 after a slice shows
// that its cycles were spent without fetching anything.
void count_instruction(uint32_t) { instructions++; }

// What the acknowledge hook answers: -1 asks for the autovector, -2 for the spurious vector, and
// 0x40 and 255 are used as vector numbers. The tests expect 256 and -3 to cancel the interrupt.
int32_t ack_result;
std::vector<int32_t> ack_levels;
// When set, the hook drops the request in the middle of the acknowledge, as a device that releases
// its line at once would.
bool ack_clears_lines;
int32_t record_ack(int32_t level)
{
    ack_levels.push_back(level);
    if (ack_clears_lines)
        m68ki_cpu.irq_level = 0;
    return ack_result;
}

// Fresh 68000: code at CODE, NOPs at every vector handler, supervisor mode
// with the given SR, acknowledge answering `ack`.
void start(const std::vector<uint16_t> &code, uint32_t sr = 0x2700, int32_t ack = -1)
{
    start_core(code, sr);
    // Slots 0 and 1 hold the reset stack pointer and PC, not handlers, so filling starts at 2.
    for (uint32_t v = 2; v < 256; v++) {
        flat_poke32(4 * v, handler_of(v));
        // One NOP is enough for slices that run a single handler instruction. A test that runs
        // further into a handler has to write more of them.
        flat_poke16(handler_of(v), NOP);
    }
    // Pads the program to 64 words, so a 100-cycle slice of NOPs from CODE, 25 words long, stays
    // inside known code.
    for (size_t i = code.size(); i < 64; i++)
        flat_poke16(CODE + 2 * (uint32_t)i, NOP);
    m68ki_cpu.nmi_pending = 0;  // reset keeps it
    // The hook state is set back on each call, so a test that wants ack_clears_lines, or an
    // instruction hook of its own, must set it after start.
    ack_result = ack;
    ack_levels.clear();
    ack_clears_lines = false;
    flat_int_ack = record_ack;
    instructions = 0;
    flat_instr_hook = count_instruction;
}

// ---- reset ----

TEST(CoreReset, CyclesAreChargedByTheNextSlice)
{
    // Other tests see no reset charge in their first slice after start, so the pulse on the next
    // line is what puts the 40 cycles on the account here.
    start({});
    m68k_pulse_reset();
    EXPECT_EQ(reg(M68K_REG_SR) & 0x2700, 0x2700u);
    EXPECT_EQ(reg(M68K_REG_A7), STACK);
    EXPECT_EQ(reg(M68K_REG_PC), CODE);
    instructions = 0;
    // A budget of 30 is below the 40 owed: the slice returns the full 40, runs nothing and leaves
    // the PC where it was. The next slice then owes nothing.
    EXPECT_EQ(m68k_execute(30), 40);
    EXPECT_EQ(instructions, 0);
    EXPECT_EQ(reg(M68K_REG_PC), CODE);
    EXPECT_EQ(m68k_execute(100), 100);  // 25 NOPs, nothing extra
    EXPECT_EQ(instructions, 25);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 50);
}

// When the budget covers the reset charge, the return value leaves the charge out: 48 - 40 = 8.
// Compare the test above, where the slice that cannot cover it returns the 40.
TEST(CoreReset, BudgetBeyondTheResetCyclesRunsInstructions)
{
    start({});
    m68k_pulse_reset();
    instructions = 0;
    // 40 of reset come off the budget; the slice's own 8 are two NOPs.
    EXPECT_EQ(m68k_execute(48), 8);
    EXPECT_EQ(instructions, 2);
}

// ---- interrupts ----

struct irq_case {
    const char *what;
    uint32_t sr;           // before
    unsigned level;
    int32_t ack;           // gen_int_ack's answer
    // Slot cleared after start has filled the table. For an autovector it is 24 + level, so level
    // 4 clears slot 28.
    uint32_t zero_vector;  // vector slot holding 0 (0: none)
    bool taken;
    uint32_t vector;       // whose handler runs
    // A budget of 1 still lets an instruction run after the interrupt, hence 44 + 4 for an
    // autovector. When nothing is taken, the NOP alone makes 4.
    int cycles;            // of m68k_execute(1): the interrupt plus one NOP
};

// Each row requests one level and runs a minimal slice. The rows cover the ways to choose a
// vector, the ways to refuse, and both modes, then the frame is compared with the state before the
// request.
TEST(CoreInterrupt, AcknowledgeResultsAndFallback)
{
    const irq_case cases[] = {
        {"autovector", 0x2000, 3, -1, 0, true, 27, 44 + 4},
        {"autovector from user mode", 0x0000, 5, -1, 0, true, 29, 44 + 4},
        {"spurious", 0x2000, 5, -2, 0, true, 24, 44 + 4},
        {"explicit vector", 0x2000, 2, 0x40, 0, true, 0x40, 4 + 4},
        {"explicit vector 255", 0x2000, 2, 255, 0, true, 255, 4 + 4},
        {"cancelled by 256", 0x2000, 4, 256, 0, false, 0, 4},
        {"cancelled by -3", 0x2000, 4, -3, 0, false, 0, 4},
        {"autovector slot 0 goes through vector 15", 0x2000, 4, -1, 28, true, 15, 44 + 4},
        {"explicit slot 0 goes through vector 15 at its own cost", 0x2000, 2, 0x40, 0x40, true, 15, 4 + 4},
        {"level at the mask is not taken", 0x2300, 3, -1, 0, false, 0, 4},
        {"level above the mask is taken", 0x2300, 4, -1, 0, true, 28, 44 + 4},
        {"level 7 edge with the mask at 7", 0x2700, 7, -1, 0, true, 31, 44 + 4},
    };
    for (const irq_case &t : cases) {
        SCOPED_TRACE(t.what);
        start({}, 0x2700, t.ack);
        // Bit 13 of SR is the supervisor bit. User rows go through enter_user_mode because a plain
        // SR write does not exchange the stack pointers.
        bool user = (t.sr & 0x2000) == 0;
        if (user)
            enter_user_mode(t.sr);
        else
            set(M68K_REG_SR, t.sr);
        if (t.zero_vector)
            flat_poke32(4 * t.zero_vector, 0);
        m68k_set_irq(t.level);
        EXPECT_EQ(m68k_execute(1), t.cycles);
        if (!t.taken) {
            // A refused or cancelled interrupt leaves no trace: the NOP at CODE ran, and SR and
            // the active stack pointer are unchanged.
            EXPECT_EQ(reg(M68K_REG_PC), CODE + 2);
            EXPECT_EQ(reg(M68K_REG_SR), t.sr);
            EXPECT_EQ(reg(M68K_REG_A7), user ? USER_STACK : STACK);
            continue;
        }
        EXPECT_EQ(ack_levels, std::vector<int32_t>{(int32_t)t.level});
        EXPECT_EQ(reg(M68K_REG_PC), handler_of(t.vector) + 2);
        // The new SR has the supervisor bit and the level as its mask; level 3 gives 0x2300. The
        // comparison is exact because the rows start with clear flags.
        EXPECT_EQ(reg(M68K_REG_SR), 0x2000u | (t.level << 8));
        // The 68000 frame is 6 bytes on the supervisor stack, even when user code was interrupted:
        // the old SR at STACK - 6 and the return PC at STACK - 4.
        EXPECT_EQ(reg(M68K_REG_A7), STACK - 6);
        EXPECT_EQ(flat_peek16(STACK - 6), t.sr);
        EXPECT_EQ(flat_peek32(STACK - 4), CODE);
        EXPECT_EQ(reg(M68K_REG_USP), user ? USER_STACK : reg(M68K_REG_USP));
    }
}

// The hook zeroes irq_level during the acknowledge. The new mask must still be 6, so it has to
// come from the level that was accepted and not from a second look at irq_level.
TEST(CoreInterrupt, MaskComesFromTheLevelWhateverTheHookDid)
{
    start({}, 0x2000);
    ack_clears_lines = true;
    m68k_set_irq(6);
    m68k_execute(1);
    EXPECT_EQ(reg(M68K_REG_SR) & 0x700, 0x600u);
    EXPECT_EQ(m68ki_cpu.irq_level, 0u);
}

// A level equal to the mask does not get through. The hook must not be called either, since an
// acknowledge is visible to the device.
TEST(CoreInterrupt, MaskedLevelIsNotAcknowledged)
{
    start({}, 0x2500);
    m68k_set_irq(5);
    EXPECT_EQ(m68k_execute(1), 4);
    EXPECT_TRUE(ack_levels.empty());
}

// A sequence of requests under mask 7, where a level-7 request gets in by its edge and not by
// comparison with the mask.
struct edge_case {
    const char *what;
    std::vector<unsigned> levels;  // set one after another, a slice after each
    int taken;                     // level-7 interrupts taken in all
};

// Holding level 7 does not interrupt again; it must fall first. In {7, 0, 7, 7} the first and
// third slices take it and the last does not, which makes 2.
TEST(CoreInterrupt, Level7IsTakenOncePerEdge)
{
    const edge_case cases[] = {
        {"7 once", {7}, 1},
        {"7 twice", {7, 7}, 1},
        {"7, 3, 7", {7, 3, 7}, 2},
        {"7, 0, 7, 7", {7, 0, 7, 7}, 2},
    };
    for (const edge_case &t : cases) {
        SCOPED_TRACE(t.what);
        start({}, 0x2700);
        for (unsigned l : t.levels) {
            m68k_set_irq(l);
            m68k_execute(1);
        }
        EXPECT_EQ((int)ack_levels.size(), t.taken);
        // The NOP handlers never return, so each interrupt leaves its 6-byte frame behind: two of
        // them put A7 at STACK - 12.
        EXPECT_EQ(reg(M68K_REG_A7), STACK - 6u * (uint32_t)t.taken);
    }
}

// Watches the latch itself, with no slice run. It is cleared by hand between the requests, so a
// repeated 7 that set it again would show; going down to 3 arms the edge again.
TEST(CoreInterrupt, NmiPendingIsSetOnTheRisingEdgeOnly)
{
    start({});
    m68ki_cpu.nmi_pending = 0;
    m68k_set_irq(7);
    EXPECT_EQ(m68ki_cpu.nmi_pending, 1u);
    m68ki_cpu.nmi_pending = 0;
    m68k_set_irq(7);
    EXPECT_EQ(m68ki_cpu.nmi_pending, 0u);
    m68k_set_irq(3);
    m68k_set_irq(7);
    EXPECT_EQ(m68ki_cpu.nmi_pending, 1u);
}

// The new mask is looked at within the same slice, right after the instruction. The slice costs 16
// for the MOVE plus 44 for the interrupt and ends at the handler's first instruction, which has
// not run yet.
TEST(CoreInterrupt, MoveToSrLoweringTheMaskTakesThePendingLevel)
{
    start({0x46FC, 0x2000}, 0x2700);  // MOVE #0x2000,SR
    // The mask is still 7 here, so level 5 has to wait until the MOVE has run.
    m68k_set_irq(5);
    EXPECT_EQ(m68k_execute(1), 16 + 44);
    EXPECT_EQ(reg(M68K_REG_PC), handler_of(29));
    EXPECT_EQ(reg(M68K_REG_SR) & 0x2700, 0x2500u);
    EXPECT_EQ(flat_peek32(STACK - 4), CODE + 4);  // the next instruction
    // The stacked SR is the value the MOVE has just written, not the 0x2700 from before it.
    EXPECT_EQ(flat_peek16(STACK - 6), 0x2000u);
}

// STOP uses up the rest of its slice, and later slices are spent whole without an instruction
// until a level above the new mask arrives. The frame then returns to the instruction after STOP.
TEST(CoreInterrupt, StopWaitsForAnInterrupt)
{
    start({0x4E72, 0x2000}, 0x2700);  // STOP #0x2000
    EXPECT_EQ(m68k_execute(100), 100);
    EXPECT_EQ(m68ki_cpu.stop_state & 1, 1u);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
    instructions = 0;
    // No instruction runs, yet the whole budget is reported as used, so the caller's clock keeps
    // moving while the CPU waits.
    EXPECT_EQ(m68k_execute(50), 50);
    EXPECT_EQ(instructions, 0);
    m68k_set_irq(6);
    EXPECT_EQ(m68k_execute(1), 44 + 4);
    EXPECT_EQ(m68ki_cpu.stop_state, 0u);
    EXPECT_EQ(reg(M68K_REG_PC), handler_of(30) + 2);
    EXPECT_EQ(flat_peek32(STACK - 4), CODE + 4);
}

// STOP lowers the mask from 7 to 0, so the waiting level 6 gets in without a stopped period. The
// slice still reports its full 100 cycles, and the handler's first NOP is left to the next one.
TEST(CoreInterrupt, StopWithALevelPendingTakesItAtOnce)
{
    start({0x4E72, 0x2000}, 0x2700);
    m68k_set_irq(6);
    EXPECT_EQ(m68k_execute(100), 100);  // the slice ends after the STOP
    EXPECT_EQ(m68ki_cpu.stop_state, 0u);
    EXPECT_EQ(reg(M68K_REG_PC), handler_of(30));
    EXPECT_EQ(reg(M68K_REG_SR) & 0x700, 0x600u);
    EXPECT_EQ(flat_peek32(STACK - 4), CODE + 4);
    EXPECT_EQ(flat_peek16(STACK - 6), 0x2000u);
}

// With the mask at 0, level 6 would be taken by a running CPU. A halted one spends the budget and
// does not acknowledge.
TEST(CoreInterrupt, HaltedCpuTakesNothing)
{
    start({}, 0x2000);
    m68k_pulse_halt();
    m68k_set_irq(6);
    instructions = 0;
    EXPECT_EQ(m68k_execute(80), 80);
    EXPECT_EQ(instructions, 0);
    EXPECT_TRUE(ack_levels.empty());
    EXPECT_EQ(reg(M68K_REG_PC), CODE);
}

// ---- the run loop ----

uint32_t end_at;
// Answers true to end the slice before the instruction at that address.
bool end_here(uint32_t pc) { return pc == end_at; }

// The instruction hook runs before the end hook has its say, so the instruction that is held back
// is counted too. With the end at CODE + 6, three NOPs cost 12 cycles and the fourth call ends the
// slice.
TEST(CoreLoop, HookEndsTheSliceBeforeAnInstruction)
{
    struct end_case {
        uint32_t at;
        int32_t used;
        int hooked;  // instruction hook calls, the ending one included
        uint32_t pc;
    };
    // NOPs from CODE; the hook ends the slice before the one at `at`.
    const end_case cases[] = {
        {CODE + 6, 12, 4, CODE + 6},
        {CODE + 2, 4, 2, CODE + 2},
        {CODE, 0, 1, CODE},
        {CODE + 200, 100, 25, CODE + 50},  // never reached: the budget ends it
    };
    for (const end_case &c : cases) {
        SCOPED_TRACE(c.at);
        start({}, 0x2700);
        end_at = c.at;
        flat_end_before = end_here;
        EXPECT_EQ(m68k_execute(100), c.used);
        EXPECT_EQ(instructions, c.hooked);
        EXPECT_EQ(reg(M68K_REG_PC), c.pc);
        EXPECT_EQ(m68k_cycles_run(), c.used);
        // The pointer is global and would cut later slices short. The EXPECT checks above do not
        // leave the loop on failure, so this line is reached either way.
        flat_end_before = nullptr;
    }
}

// ---- bus error ----

// Raises a bus error from inside the run loop before the instruction at
// `fault_at`, once; after the frame's writes it counts instructions.
uint32_t fault_at;
// Set before the pulse, so the fault cannot be raised twice whatever way control leaves that call.
bool faulted;
void fault_once(uint32_t pc)
{
    instructions++;
    if (pc == fault_at && !faulted) {
        faulted = true;
        m68k_pulse_bus_error();
    }
}

// With a budget of 30 the fault's 50 overspends it, one NOP follows and 54 is returned. With 100,
// twelve NOPs reach 98 and a thirteenth makes 102.
TEST(CoreBusError, FrameUndoneRegistersAndTheLoopResumesAtItsTop)
{
    struct bus_error_case {
        int32_t budget;
        int32_t used;        // what m68k_execute returns
        uint32_t pc_after;   // past the handler's instructions that ran
    };
    // MOVEQ #1,D0 (4 cycles) runs, then the fault before the NOP at CODE + 2
    // takes MOVEQ's cycles back and charges 50; the loop goes on in the
    // handler, at least one instruction even when the budget is spent.
    const bus_error_case cases[] = {
        {30, 54, handler_of(2) + 2},
        {100, 102, handler_of(2) + 26},  // 13 NOPs
    };
    for (const bus_error_case &c : cases) {
        SCOPED_TRACE(c.budget);
        start({0x7001, NOP}, 0x2700);
        // The slice with budget 100 runs 13 handler instructions, more than the single NOP start
        // puts there.
        for (uint32_t i = 0; i < 16; i++) flat_poke16(handler_of(2) + 2 * i, NOP);
        fault_at = CODE + 2;
        faulted = false;
        // Replaces the counting hook that start has installed, so it must come after start.
        flat_instr_hook = fault_once;
        set(D0, 0x12345678);
        EXPECT_EQ(m68k_execute(c.budget), c.used);
        EXPECT_EQ(reg(D0), 0x12345678u);  // MOVEQ's write undone
        EXPECT_EQ(reg(M68K_REG_PC), c.pc_after);
        EXPECT_EQ(m68ki_cpu.run_mode, 2u);
        // The 29-word format-8 frame: SR, the faulting PPC, 0x8008.
        EXPECT_EQ(reg(A7), STACK - 58);
        EXPECT_EQ(flat_peek16(STACK - 58), 0x2700u);
        // The stacked address is that of MOVEQ, the last instruction executed, although the hook
        // fired at CODE + 2. This fits the undone D0: the frame points at the instruction whose
        // effect was taken back.
        EXPECT_EQ(flat_peek32(STACK - 56), CODE);
        EXPECT_EQ(flat_peek16(STACK - 52), 0x8008u);
    }
}

// ---- instruction exceptions ----

struct exception_case {
    const char *what;
    std::vector<uint16_t> code;
    bool user;
    uint32_t vector;
    uint32_t stacked_pc;
    int cycles;  // the whole cost of the faulting instruction
};

// A slice with a budget of 1 runs just the faulting instruction and stops at its handler. TRAP #n
// uses vector 32 + n, so TRAP #3 is 35 and TRAP #15 is 47.
TEST(CoreException, VectorsFramesAndCosts)
{
    const exception_case cases[] = {
        {"ILLEGAL", {0x4AFC}, false, 4, CODE, 34},
        {"unassigned word", {0x4AFB}, false, 4, CODE, 34},
        {"line 1010", {0xA123}, false, 10, CODE, 34},
        {"line 1111", {0xF500}, false, 11, CODE, 34},
        {"line 1111 from user mode", {0xFFFF}, true, 11, CODE, 34},
        {"TRAP #3", {0x4E43}, false, 35, CODE + 2, 34},
        {"TRAP #15 from user mode", {0x4E4F}, true, 47, CODE + 2, 34},
        {"DIVU #0,D0", {0x80FC, 0x0000}, false, 5, CODE + 4, 38},
        {"STOP in user mode", {0x4E72, 0x2000}, true, 8, CODE, 34},
        {"RESET in user mode", {0x4E70}, true, 8, CODE, 34},
        {"MOVE #imm,SR in user mode", {0x46FC, 0x2700}, true, 8, CODE, 34},
        {"ORI #imm,SR in user mode", {0x007C, 0x0700}, true, 8, CODE, 34},
        {"ANDI #imm,SR in user mode", {0x027C, 0x0700}, true, 8, CODE, 34},
        {"EORI #imm,SR in user mode", {0x0A7C, 0x0700}, true, 8, CODE, 34},
        {"MOVE A0,USP in user mode", {0x4E60}, true, 8, CODE, 34},
        {"RTE in user mode", {0x4E73}, true, 8, CODE, 34},
    };
    for (const exception_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, 0x2700);
        // Both values carry nonzero flags, and the supervisor one a mask of 4, so a core that lost
        // either on entry would fail the SR check below.
        uint32_t sr = t.user ? 0x0013 : 0x2415;
        if (t.user)
            enter_user_mode(sr);
        else
            set(M68K_REG_SR, sr);
        EXPECT_EQ(m68k_execute(1), t.cycles);
        EXPECT_EQ(reg(M68K_REG_PC), handler_of(t.vector));
        EXPECT_EQ(reg(M68K_REG_A7), STACK - 6);
        EXPECT_EQ(flat_peek16(STACK - 6), sr);
        EXPECT_EQ(flat_peek32(STACK - 4), t.stacked_pc);
        // Supervisor mode, trace off, mask and flags kept.
        EXPECT_EQ(reg(M68K_REG_SR), (sr | 0x2000) & ~0x8000u);
        if (t.user) {
            // The frame went to the supervisor stack, so the user stack pointer must be kept aside
            // unmoved.
            EXPECT_EQ(reg(M68K_REG_USP), USER_STACK);
        }
        // The handler's first instruction costs only its own cycles.
        EXPECT_EQ(m68k_execute(1), 4);
        EXPECT_EQ(reg(M68K_REG_PC), handler_of(t.vector) + 2);
    }
}

// 0xA700 is 0x2700 with the trace bit, 0x8000. The frame keeps that bit for the return, while the
// handler runs without it.
TEST(CoreException, TraceBitIsClearedAndStacked)
{
    start({0x4AFC}, 0x2700);
    set(M68K_REG_SR, 0xA700);
    EXPECT_EQ(m68k_execute(1), 34);
    EXPECT_EQ(flat_peek16(STACK - 6), 0xA700u);
    EXPECT_EQ(reg(M68K_REG_SR), 0x2700u);
}

// Unlike an interrupt, which falls back to vector 15 when its slot is 0, an instruction exception
// takes the 0 as the handler's address.
TEST(CoreException, ZeroVectorIsJumpedTo)
{
    start({0x4AFC}, 0x2700);
    flat_poke32(4 * 4, 0);
    EXPECT_EQ(m68k_execute(1), 34);
    EXPECT_EQ(reg(M68K_REG_PC), 0u);
}

struct frame_case {
    unsigned model;
    uint32_t drop;    // bytes the frame takes
    int cycles;       // of the illegal-instruction exception
};

// From the 68010 on, the frame ends with a format and vector word, which makes it 8 bytes. SR and
// PC keep their places from the bottom of the frame, so the same checks serve both sizes.
TEST(CoreException, FrameSizeByModel)
{
    const frame_case cases[] = {
        {M68K_CPU_TYPE_68000, 6, 34},
        {M68K_CPU_TYPE_68010, 8, 38},
        {M68K_CPU_TYPE_68020, 8, 20},
        {M68K_CPU_TYPE_68040, 8, 20},
    };
    for (const frame_case &t : cases) {
        SCOPED_TRACE("model " + std::to_string(t.model));
        start({0x4AFC}, 0x2700);
        m68k_set_cpu_type(t.model);
        set(M68K_REG_SR, 0x2704);
        EXPECT_EQ(m68k_execute(1), t.cycles);
        EXPECT_EQ(reg(M68K_REG_A7), STACK - t.drop);
        EXPECT_EQ(flat_peek16(STACK - t.drop), 0x2704u);
        EXPECT_EQ(flat_peek32(STACK - t.drop + 2), CODE);
        if (t.drop == 8) {
            // For vector 4 the word is 4 * 4 = 16 with the format bits zero.
            EXPECT_EQ(flat_peek16(STACK - 2), 4u * 4);  // format 0, vector offset
        }
        m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    }
}

// ---- register interface ----

TEST(CoreRegisters, SrWriteSetsFieldsWithoutSwappingA7)
{
    start({});
    enter_user_mode();
    set(M68K_REG_SR, 0x2700);
    // The write turned the supervisor bit on, yet A7 still holds the user stack pointer: writing
    // SR through this interface changes the fields and leaves the stacks alone.
    EXPECT_EQ(reg(M68K_REG_A7), USER_STACK);
    EXPECT_EQ(reg(M68K_REG_SR), 0x2700u);
    set(M68K_REG_SR, 0xFFFF);
    // The 68000 keeps trace, supervisor, the three mask bits and the five flags; the other bits of
    // 0xFFFF are dropped, among them the T0 and M bits checked below.
    EXPECT_EQ(reg(M68K_REG_SR), 0xA71Fu);
    EXPECT_EQ(m68ki_cpu.t0_word, 0u);
    EXPECT_EQ(m68ki_cpu.m_word, 0u);
}

// The flags live in separate words: X and C in bit 8, N and V in bit 7. Z is stored inverted, so
// ccr = 4 must leave nonzero_word at 0.
TEST(CoreRegisters, SrEncodingOfEveryFlag)
{
    start({});
    for (uint32_t ccr = 0; ccr < 32; ccr++) {
        set(M68K_REG_SR, 0x2000 | ccr);
        EXPECT_EQ(reg(M68K_REG_SR), 0x2000 | ccr);
        EXPECT_EQ(m68ki_cpu.x_word & 0x100, (ccr & 16) ? 0x100u : 0u);
        EXPECT_EQ(m68ki_cpu.n_word & 0x80, (ccr & 8) ? 0x80u : 0u);
        EXPECT_EQ(m68ki_cpu.nonzero_word == 0, (ccr & 4) != 0);
        EXPECT_EQ(m68ki_cpu.v_word & 0x80, (ccr & 2) ? 0x80u : 0u);
        EXPECT_EQ(m68ki_cpu.c_word & 0x100, (ccr & 1) ? 0x100u : 0u);
    }
}

struct sp_case {
    const char *what;
    uint32_t sr;
    int a7_id;     // the id that reads and writes A7
    int slot_id;   // the id that reads and writes a slot
    int slot;
};

// The id of the active stack pointer reaches A7 itself, while the id of the inactive one reaches
// its saved slot. Different values are planted in the two places, so a mix-up shows on reads as
// well as on writes.
TEST(CoreRegisters, StackPointerIdsChooseA7OrTheSlot)
{
    const sp_case cases[] = {
        {"supervisor: ISP is A7, USP slot 0", 0x2700, M68K_REG_ISP, M68K_REG_USP, 0},
        {"user: USP is A7, ISP slot 4", 0x0000, M68K_REG_USP, M68K_REG_ISP, 4},
    };
    for (const sp_case &t : cases) {
        SCOPED_TRACE(t.what);
        start({});
        set(M68K_REG_SR, t.sr);
        set(M68K_REG_A7, 0x1111);
        m68ki_cpu.stack_pointers[t.slot] = 0x2222;
        EXPECT_EQ(reg(t.a7_id), 0x1111u);
        EXPECT_EQ(reg(t.slot_id), 0x2222u);
        EXPECT_EQ(reg(M68K_REG_SP), 0x1111u);
        set(t.a7_id, 0x3333);
        set(t.slot_id, 0x4444);
        EXPECT_EQ(m68ki_cpu.da_regs[15], 0x3333u);
        EXPECT_EQ(m68ki_cpu.stack_pointers[t.slot], 0x4444u);
        // MSP reads slot 6 in both modes.
        EXPECT_EQ(reg(M68K_REG_MSP), m68ki_cpu.stack_pointers[6]);
    }
}

// SFC and DFC keep three bits, so 0x1A reads back as 2, and IR keeps sixteen. A write to the
// prefetch address is ignored, and the unknown ids 32 and -1 read as 0.
TEST(CoreRegisters, MaskedAndIgnoredIds)
{
    start({});
    set(M68K_REG_SFC, 0xFF);
    set(M68K_REG_DFC, 0x1A);
    set(M68K_REG_IR, 0x12345);
    EXPECT_EQ(reg(M68K_REG_SFC), 7u);
    EXPECT_EQ(reg(M68K_REG_DFC), 2u);
    EXPECT_EQ(reg(M68K_REG_IR), 0x2345u);
    set(M68K_REG_PPC, 0xABCDE);
    EXPECT_EQ(reg(M68K_REG_PPC), 0xABCDEu);
    uint32_t pref = m68ki_cpu.prefetch_addr;
    set(M68K_REG_PREF_ADDR, pref + 1);
    EXPECT_EQ(reg(M68K_REG_PREF_ADDR), pref);
    EXPECT_EQ(reg(32), 0u);
    EXPECT_EQ(reg(-1), 0u);
}

TEST(CoreRegisters, ModelIdReadsBackForFiveModels)
{
    // Only 68000, 68010, 68EC020, 68020 and 68040 read back; the rest read 0.
    const uint32_t read_back[11] = {0, 1, 2, 3, 4, 0, 0, 0, 0, 9, 0};
    start({});
    for (unsigned id = 1; id <= 10; id++) {
        m68k_set_cpu_type(id);
        EXPECT_EQ(reg(M68K_REG_CPU_TYPE), read_back[id]) << "model " << id;
    }
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    // Ids outside 1 to 10 must change nothing, so the 68000 and its SR mask stay in force.
    m68k_set_cpu_type(0);
    m68k_set_cpu_type(11);
    EXPECT_EQ(reg(M68K_REG_CPU_TYPE), 1u);
    EXPECT_EQ(m68ki_cpu.sr_mask, 0xA71Fu);
    set(M68K_REG_CPU_TYPE, M68K_CPU_TYPE_68030);
    // Writing the type register does select the 68030, although reading it back gives 0; the model
    // field shows that the switch happened.
    EXPECT_EQ(m68ki_cpu.cpu_model, 64u);
    EXPECT_EQ(reg(M68K_REG_CPU_TYPE), 0u);
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
}

struct virq_step {
    unsigned level, active;
    uint32_t irq_level;  // after the step
};

TEST(CoreRegisters, VirtualLinesDriveTheHighestLevel)
{
    const virq_step steps[] = {
        {2, 1, 0x200}, {5, 1, 0x500}, {5, 0, 0x200}, {2, 0, 0},
        {0, 1, 0}, {6, 1, 0x600}, {3, 1, 0x600}, {6, 0, 0x300}, {3, 0, 0}, {0, 0, 0},
    };
    start({});
    for (const virq_step &s : steps) {
        m68k_set_virq(s.level, s.active);
        // irq_level holds the level shifted up by 8, in the position of the SR mask: level 5 is
        // 0x500.
        EXPECT_EQ(m68ki_cpu.irq_level, s.irq_level) << "after " << s.level << "," << s.active;
        EXPECT_EQ(m68k_get_virq(s.level), s.active);
    }
    m68ki_cpu.nmi_pending = 0;
    m68k_set_virq(7, 1);
    EXPECT_EQ(m68ki_cpu.irq_level, 0x700u);
    EXPECT_EQ(m68ki_cpu.nmi_pending, 1u);
}

TEST(CoreRegisters, ContextCopiesTheWholeRecord)
{
    start({});
    set(M68K_REG_D3, 0xCAFEF00D);
    std::vector<uint8_t> saved(m68k_context_size());
    EXPECT_EQ(m68k_get_context(saved.data()), saved.size());
    // A null buffer still gets the size as its answer.
    EXPECT_EQ(m68k_get_context(nullptr), saved.size());
    set(M68K_REG_D3, 0);
    // Restoring from null must leave the live registers alone, so D3 stays 0 until the real buffer
    // is loaded.
    m68k_set_context(nullptr);
    EXPECT_EQ(reg(M68K_REG_D3), 0u);
    m68k_set_context(saved.data());
    EXPECT_EQ(reg(M68K_REG_D3), 0xCAFEF00Du);
    // Reads D3 from the saved record instead of the running core, which shows that the buffer can
    // be queried without being loaded.
    EXPECT_EQ(m68k_get_reg(saved.data(), M68K_REG_D3), 0xCAFEF00Du);
}

} // namespace
