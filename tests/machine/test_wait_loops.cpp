// Wait loops counted in one go by the instruction hook, against stepping
// them: the CPU record, the cycles, coverage and the profile after every
// slice, on each loop form and on code that only looks like one; and whole
// runs of the cartridge on the native path (its stretches, notes and idle
// statistics), interpreted, verified and under a block hook.
#include "bus.h"
#include "instr_hook.h"
#include "m68k.h"
#include "machine.h"
#include "machine_test_util.h"
#include "recomp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Both tests switch process-wide globals: spin_fast, the block hooks and the machine itself. The
// fixture puts them back after each test, so no later test inherits a counting hook or a stepped
// run.
class WaitLoops : public ::testing::Test {
protected:
    // This runs even when an ASSERT has left the test early. At that point spin_fast can still be
    // false from a stepped run, and count_block and count_watched would write through `hooked`
    // into a vector that died with the test body.
    void TearDown() override
    {
        spin_fast = true;
        machine_block_hook = nullptr;
        machine_block_quiet_hook = nullptr;
        machine_block_quiet = nullptr;
        machine_test_restore();
    }
};

/* Where the loops are placed: free ROM of the fixture cartridge. */
const uint32_t AT = 0x100000;

// What one m68k_execute call leaves behind. Coverage and profile are cleared per run and not per
// slice, so they accumulate, and a count that goes astray in one slice also shows in those after
// it.
struct slice_result {
    std::vector<uint8_t> cpu;
    int32_t used, remaining;
    std::vector<uint8_t> coverage;
    uint32_t profile[8];
};

// Each case runs twice from the same booted context, runs[0] stepped and runs[1] with spin_fast
// set, through the same list of budgets. The slices are then compared pairwise. Near misses
// (another branch target, CMPA, an operand past work RAM) belong in the table too, since they must
// give the same result whether or not they are counted.
TEST_F(WaitLoops, EachFormMatchesSteppingAtEverySlice)
{
    // The branch displacement is relative to the word after the branch. 0x67F8 at offset 6
    // therefore goes to 8 - 8 = 0, the start of the loop, while 0x67F6 goes to -2 and closes no
    // loop on the compare.
    struct loop_case {
        const char *what;
        std::vector<uint16_t> code;  // at `at`, followed by BRA.S to itself
        uint32_t d0;
        uint32_t ram_at;             // work RAM index of the operand
        std::vector<uint8_t> ram;
        uint32_t at = AT;            // the loop's address
        uint8_t sram_mapped = 0;
    };
    // "CMP.L of ROM" reads address 0x100000, which is the loop itself. Its first two words are
    // 0xB0B9 and 0x0010, so D0 = 0xB0B90010 compares equal and the loop keeps turning without any
    // RAM operand.
    const loop_case cases[] = {
        {"CMP.L abs.l, BEQ, equal", {0xB0B9, 0x00FF, 0x0004, 0x67F8}, 0x12345678, 4, {0x12, 0x34, 0x56, 0x78}},
        {"CMP.L abs.l, BEQ, not equal", {0xB0B9, 0x00FF, 0x0004, 0x67F8}, 0x12345678, 4, {0x12, 0x34, 0x56, 0x79}},
        {"CMP.L abs.l, BEQ, zero against a set register", {0xB0B9, 0x00FF, 0x0004, 0x67F8}, 5, 4, {0, 0, 0, 0}},
        {"CMP.W abs.w, BNE, not equal", {0xB079, 0x8000, 0x66FA}, 0xAAAA1234, 0x8000, {0x12, 0x35}},
        {"CMP.W abs.w, BNE, equal", {0xB079, 0x8000, 0x66FA}, 0xAAAA1234, 0x8000, {0x12, 0x34}},
        {"CMP.B abs.l, BEQ, high bits apart", {0xB039, 0x00FF, 0x0011, 0x67F8}, 0xFFFFFF42, 0x11, {0x42}},
        {"TST.B abs.w, BEQ, zero", {0x4A38, 0xF000, 0x67FA}, 0, 0xF000, {0x00}},
        {"TST.W abs.l, BNE, set", {0x4A79, 0x00FF, 0x0100, 0x66F8}, 0, 0x100, {0x00, 0x01}},
        {"TST.L abs.w, BEQ, zero", {0x4AB8, 0x8010, 0x67FA}, 0, 0x8010, {0, 0, 0, 0}},
        {"TST.L at the end of work RAM", {0x4AB9, 0x00FF, 0xFFFE, 0x67F8}, 0, 0xFFFE, {0, 0}},
        {"CMP.L of ROM", {0xB0B9, 0x0010, 0x0000, 0x67F8}, 0xB0B90010, 0, {}},
        {"BEQ to elsewhere", {0xB0B9, 0x00FF, 0x0004, 0x67F6}, 0, 4, {0, 0, 0, 0}},
        {"CMPA.W", {0xB0F9, 0x00FF, 0x0004, 0x67F8}, 0, 4, {0, 0}},
        {"CMP.L into D3, BEQ", {0xB6B9, 0x00FF, 0x0004, 0x67F8}, 0, 4, {0, 0, 0, 0}},
        {"under mapped battery RAM", {0xB0B9, 0x00FF, 0x0004, 0x67F8}, 0, 4, {0, 0, 0, 0}, 0x200000, 1},
        {"beside mapped battery RAM", {0xB0B9, 0x00FF, 0x0004, 0x67F8}, 0, 4, {0, 0, 0, 0}, 0x208000, 1},
    };
    // CMP.L abs.l takes 22 cycles on a 68000 and a taken BEQ 10, so one turn is 32. The budgets
    // fall just below, on and just above the compare (21 to 23), one turn (31 to 33) and two turns
    // (63 to 65). State carries over between slices, so a slice may also begin at the branch.
    const int32_t budgets[] = {1000, 1, 21, 22, 23, 31, 32, 33, 34, 63, 64, 65, 404, 84, 7, 1000, 404};
    ASSERT_TRUE(machine_test_boot("bare"));
    std::vector<uint8_t> booted(m68k_context_size());
    // The machine boots once, and each run starts again from this saved context. ROM and RAM are
    // not part of what is restored here, so the loop below rewrites its code and clears work RAM
    // itself.
    m68k_get_context(booted.data());
    for (const loop_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<slice_result> runs[2];
        for (int fast = 0; fast < 2; fast++) {
            m68k_set_context(booted.data());
            uint32_t a = c.at;
            bus.sram_mapped = c.sram_mapped;
            // Opcodes are stored high byte first, as the 68000 reads them. `a` ends just after the
            // loop, where the BRA.S to itself catches a CPU that falls through and keeps it inside
            // the words whose profile is compared.
            for (uint16_t w : c.code) bus.rom[a] = (uint8_t)(w >> 8), bus.rom[a + 1] = (uint8_t)w, a += 2;
            bus.rom[a] = 0x60, bus.rom[a + 1] = 0xFE;
            std::memset(bus.ram, 0, sizeof bus.ram);
            for (size_t i = 0; i < c.ram.size(); i++) bus.ram[(c.ram_at + i) & 0xFFFF] = c.ram[i];
            std::memset(instr_coverage, 0, sizeof instr_coverage);
            std::vector<uint32_t> profile(RECOMP_ENTRIES, 0);
            // The profile vector lives for one run only, so pc_profile has to be cleared before
            // the end of this block.
            pc_profile = profile.data();
            // Supervisor mode with the interrupt mask at 7, which keeps maskable interrupts out of
            // the slices.
            m68k_set_reg(M68K_REG_SR, 0x2700);
            m68k_set_reg(M68K_REG_PC, c.at);
            m68k_set_reg(M68K_REG_D0, c.d0);
            // D3 gets the same value as D0 for the case that compares into D3. The other cases do
            // not use it.
            m68k_set_reg(M68K_REG_D3, c.d0);
            spin_fast = fast == 1;
            for (int32_t b : budgets) {
                slice_result r;
                r.used = m68k_execute(b);
                r.remaining = m68ki_remaining_cycles;
                // Called in stepped runs as well, so that spin_fast remains the one difference
                // between the two. The cycle results are read before it.
                spin_learn(m68ki_cpu.pc);
                const uint8_t *p = reinterpret_cast<const uint8_t *>(&m68ki_cpu);
                r.cpu.assign(p, p + M68K_STATE_BLOCK_SIZE);
                // One coverage byte spans 16 bytes of ROM, so two bytes cover 32. The longest loop
                // with its BRA.S takes 10 bytes, which also fits the eight profile words copied
                // below.
                r.coverage.assign(instr_coverage + (c.at >> 4), instr_coverage + (c.at >> 4) + 2);
                for (int i = 0; i < 8; i++) r.profile[i] = profile[c.at / 2 + (uint32_t)i];
                runs[fast].push_back(r);
            }
            pc_profile = nullptr;
            bus.sram_mapped = 0;
        }
        for (size_t i = 0; i < runs[0].size(); i++) {
            SCOPED_TRACE(::testing::Message() << "slice " << i << " of " << budgets[i]);
            const slice_result &s = runs[0][i], &f = runs[1][i];
            EXPECT_EQ(s.cpu, f.cpu);
            EXPECT_EQ(s.used, f.used);
            EXPECT_EQ(s.remaining, f.remaining);
            EXPECT_EQ(s.coverage, f.coverage);
            EXPECT_EQ(std::memcmp(s.profile, f.profile, sizeof s.profile), 0);
        }
    }
}

std::vector<uint32_t> *hooked;
uint32_t watched_at;
// Counts go by word address, since instructions start at even addresses.
void count_block(uint32_t a)
{
    (*hooked)[a / 2]++;
}
/* A hook that only acts at one address, and says so. */
void count_watched(uint32_t a)
{
    if (a == watched_at) (*hooked)[a / 2]++;
}
// Must stay the exact opposite of the test in count_watched: true only where that hook does
// nothing. If it called watched_at quiet, a block skipped on its word could lose a count.
bool quiet_unless_watched(uint32_t a)
{
    return a != watched_at;
}
uint32_t routine_calls;
// Charges 4 cycles and hands back its own address with bit 31 set, which is negative as an
// int32_t. routine_calls shows whether the counted run enters it as often as the stepped one.
int32_t interpret_here(uint32_t a)
{
    routine_calls++;
    m68ki_remaining_cycles -= 4;
    return (int32_t)(a | 0x80000000u);
}

// Every case boots afresh for each of its two runs and plays 60 frames with the same pad pattern,
// so any difference at the end comes from spin_fast.
TEST_F(WaitLoops, CartridgeRunsMatchStepping)
{
    // The cartridge waits for the frame in CMP.L / BEQ at its first idle
    // address; each way of running it ends the same with and without the
    // count, statistics, coverage and profile included.
    struct run_case {
        const char *what;
        const char *id;
        uint8_t native, verify;
        int block_hook;  // 0 none, 1 one that counts every block, 2 one quiet but at `watched`
        int routine_at;  // offset from the loop's test of a routine, or -1
        uint32_t watched = 0;
    };
    // The compare is 6 bytes long, which puts the branch at 0x37E + 6 = 0x384. That is both the
    // watched address of one hook case and the place of the routine with offset 6.
    const run_case cases[] = {
        {"us, native, noted", "us", 1, 0, 0, -1},
        {"us, interpreted", "us", 0, 0, 0, -1},
        {"us, verified", "us", 1, 1, 0, -1},
        {"us, under a block hook", "us", 1, 0, 1, -1},
        {"us, under a quiet hook", "us", 1, 0, 2, -1, 0x3CC},
        {"us, under a hook watching the branch", "us", 1, 0, 2, -1, 0x384},
        {"us, a routine at the branch", "us", 1, 0, 0, 6},
        {"us, a routine at the test", "us", 1, 0, 0, 0},
        {"bare, native", "bare", 1, 0, 0, -1},
    };
    for (const run_case &c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t hash[2], wait[2], ticks[2], late[2], clock[2], calls[2], checked[2];
        std::vector<uint8_t> covered[2];
        std::vector<uint32_t> profile[2], blocks[2];
        for (int fast = 0; fast < 2; fast++) {
            ASSERT_TRUE(machine_test_boot(c.id));
            uint32_t loop = 0x37E;  // idle_0 of the cartridge
            // The addresses in the table are literals. This stops the test early if the fixture
            // cartridge no longer has a compare into D1 at that place.
            ASSERT_EQ(bus.rom[loop], 0xB2);
            if (c.routine_at >= 0) {
                ASSERT_TRUE(machine_override(loop + (uint32_t)c.routine_at, interpret_here));
            }
            machine_opts.native = c.native;
            machine_opts.verify = c.verify;
            stat_wait_cycles = stat_ticks = stat_late_ticks = 0;
            routine_calls = verify_checked = verify_failed = 0;
            std::memset(instr_coverage, 0, sizeof instr_coverage);
            profile[fast].assign(RECOMP_ENTRIES, 0);
            blocks[fast].assign(RECOMP_ENTRIES, 0);
            hooked = &blocks[fast];
            machine_block_hook = c.block_hook == 1 ? count_block : c.block_hook == 2 ? count_watched : nullptr;
            // Names the hook that the quiet predicate speaks for. With block_hook 1 the installed
            // hook is count_block, a different one, which wants every block.
            machine_block_quiet_hook = count_watched;
            machine_block_quiet = quiet_unless_watched;
            watched_at = c.watched;
            spin_fast = fast == 1;
            for (int f = 0; f < 60; f++) {
                // The profile is attached halfway, so each run covers 30 frames without one and 30
                // with one.
                if (f == 30) pc_profile = profile[fast].data();
                pad_press_pattern(f);
                machine_run_frame(nullptr, 0);
            }
            pc_profile = nullptr;
            machine_block_hook = nullptr;
            hash[fast] = machine_test_hash(true);
            wait[fast] = stat_wait_cycles, ticks[fast] = stat_ticks, late[fast] = stat_late_ticks;
            clock[fast] = machine_cpu_clock;
            calls[fast] = routine_calls;
            // Two counters in one value, checked in the high half and failed in the low: 5 checked
            // and 0 failed give 0x500000000.
            checked[fast] = (uint64_t)verify_checked << 32 | verify_failed;
            covered[fast].assign(instr_coverage, instr_coverage + RECOMP_BITMAP);
            // Taken out after each run, so the next case does not start with this routine still in
            // place.
            if (c.routine_at >= 0) machine_override(loop + (uint32_t)c.routine_at, nullptr);
        }
        EXPECT_EQ(hash[0], hash[1]);
        EXPECT_EQ(clock[0], clock[1]);
        EXPECT_EQ(wait[0], wait[1]);
        EXPECT_EQ(ticks[0], ticks[1]);
        EXPECT_EQ(late[0], late[1]);
        EXPECT_EQ(calls[0], calls[1]);
        EXPECT_EQ(checked[0], checked[1]);
        EXPECT_TRUE(covered[0] == covered[1]);
        EXPECT_TRUE(profile[0] == profile[1]);
        EXPECT_TRUE(blocks[0] == blocks[1]);
        // Equal counts would also hold if the watched block were never reached. This rules out a
        // match of zero with zero.
        if (c.block_hook == 2) {
            EXPECT_GT(blocks[0][c.watched / 2], 0u);
        }
        // Shows that the loop really ran: more than 10000 counts over the 30 profiled frames is
        // over 333 a frame. Since the two profiles are equal, it holds for the counted run as
        // well.
        EXPECT_GT(profile[0][0x37E / 2], 10000u);
    }
}

} // namespace
