// The native routine table and its dispatcher, and the instruction hook:
// hooks and their removal, chains and negative returns, verification of
// routines against the interpreter, coverage file and PC profile.
#include "bus.h"
#include "instr_hook.h"
#include "patch_check.h"
#include "m68k.h"
#include "machine.h"
#include "machine_test_util.h"
#include "patches.h"
#include "recomp.h"
#include "rom.h"
#include "vdp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Hooks and options are undone by the shared restore; tests that write to recomp_fn directly put
// their entries back themselves.
class Native : public ::testing::Test {
protected:
    void TearDown() override { machine_test_restore(); }
};

// The addresses at which the two hooks below were called, in order.
std::vector<uint32_t> calls;
uint32_t chain_next;

// Returns a plain address, which tells the dispatcher to go on there, with a routine if the table
// has one.
int32_t to_next(uint32_t a)
{
    calls.push_back(a);
    return (int32_t)chain_next;
}
// Bit 31 makes the return value negative: the dispatcher then interprets the instruction at this
// address instead of calling the hook again.
int32_t interpret_here(uint32_t a)
{
    calls.push_back(a);
    return (int32_t)(a | 0x80000000u);
}

/* The cartridge's game patches (slots 30-53) run once per game frame. */
const int FIRST_PATCH_SLOT = 30, LAST_PATCH_SLOT = 53;

TEST_F(Native, OverrideRefusesZeroOddAndPastTheRomAndRemovesCleanly)
{
    ASSERT_TRUE(machine_test_boot("us"));
    // 0x2FFFFE is the last even address of the 3 MB range and 0x300000 the first past it; 0xFF0000
    // is work RAM, which has no table entries.
    struct { uint32_t address; bool ok; } cases[] = {
        {0x000000, false}, {0x000200, true}, {0x000201, false}, {0x2FFFFE, true}, {0x300000, false},
        {0xFF0000, false}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(machine_override(c.address, interpret_here), c.ok);
        if (!c.ok) continue;
        // The table has one entry for each 16-bit word, so an address is halved to index it; that
        // is why odd addresses are refused.
        EXPECT_EQ(recomp_fn[c.address / 2], interpret_here);
        EXPECT_TRUE(recomp_bit(recomp_overridden, c.address));
        // The bitmap also has one bit per word; the neighbour's must stay clear.
        EXPECT_FALSE(recomp_bit(recomp_overridden, c.address + 2));
        EXPECT_TRUE(machine_override(c.address, nullptr));
        EXPECT_EQ(recomp_fn[c.address / 2], nullptr);
        EXPECT_FALSE(recomp_bit(recomp_overridden, c.address));
    }
    /* Removal at a patch address puts the patch back. */
    uint32_t p = game->addresses[FIRST_PATCH_SLOT];
    // Without a patch at this address, the comparison after the removal would only compare two
    // null pointers.
    ASSERT_NE(patched_fn(p), nullptr);
    ASSERT_TRUE(machine_override(p, interpret_here));
    EXPECT_EQ(recomp_fn[p / 2], interpret_here);
    ASSERT_TRUE(machine_override(p, nullptr));
    EXPECT_EQ(recomp_fn[p / 2], patched_fn(p));
    // A patch in the table is not a hook, so its address must not be marked as overridden.
    EXPECT_FALSE(recomp_bit(recomp_overridden, p));
}

TEST_F(Native, HooksSurviveAResetOfTheSameVersionOnly)
{
    ASSERT_TRUE(machine_test_boot("us"));
    uint32_t a = game->addresses[ADDR_IDLE_FIRST];
    ASSERT_TRUE(machine_override(a, interpret_here));
    machine_reset();
    EXPECT_EQ(recomp_fn[a / 2], interpret_here);
    ASSERT_TRUE(machine_test_boot("eu")); /* another version rebuilds the table */
    // The index is still the first version's address: the hook was set for code that the other
    // version need not have there.
    EXPECT_EQ(recomp_fn[a / 2], nullptr);
    EXPECT_FALSE(recomp_bit(recomp_overridden, a));
}

TEST_F(Native, ChainsFollowReturnsAndNegativeReturnsInterpretOnce)
{
    ASSERT_TRUE(machine_test_boot("us"));
    machine_run_frame(nullptr, 0);
    uint32_t idle = game->addresses[ADDR_IDLE_FIRST];
    uint32_t stub = game->addresses[ADDR_IDLE_FIRST + 1]; /* an rts stand-in */
    /* idle -> stub -> (interpret at idle) : both routines run in one chain,
    ** and the game still advances. */
    chain_next = stub;
    ASSERT_TRUE(machine_override(idle, to_next));
    ASSERT_TRUE(machine_override(stub, interpret_here));
    calls.clear();
    uint32_t frames = ram_long(0xFF0000);
    machine_run_frame(nullptr, 0);
    // Ends the test here if the chain did not form, since both entries are read next.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], idle);
    EXPECT_EQ(calls[1], stub);
    /* stub's negative return interprets its rts, which pops into the stack's
    ** return address: nothing the test relies on, except that the CPU ran. */
    EXPECT_GE(ram_long(0xFF0000) + 1, frames);
}


// The native cycles expected in one game frame: the base time of the instruction at each patch
// address. The opcode is put together high byte first and looked up in the CPU core's table for
// the plain 68000.
uint64_t patch_run_cycles()
{
    uint64_t sum = 0;
    for (int s = FIRST_PATCH_SLOT; s <= LAST_PATCH_SLOT; s++) {
        uint32_t a = game->addresses[s];
        sum += m68ki_cycles[0][(bus.rom[a] << 8) | bus.rom[a + 1]];
    }
    return sum;
}

/* Leaves the patch routines out of the table, or puts them back. */
void patches_in_table(bool in)
{
    for (int s = FIRST_PATCH_SLOT; s <= LAST_PATCH_SLOT; s++) {
        uint32_t a = game->addresses[s];
        // Written straight into the table and not through machine_override, so no address is
        // marked as overridden and the patches stay open to verification.
        recomp_fn[a / 2] = in ? patched_fn(a) : nullptr;
    }
}

TEST_F(Native, InterpretedStepsAndRoutinesAreCounted)
{
    ASSERT_TRUE(machine_test_boot("us"));
    machine_run_frame(nullptr, 0);
    uint64_t native = stat_native_cycles, interp = stat_interp_cycles, total = stat_total_cycles;
    machine_run_frame(nullptr, 0);
    // With no hooks set, the patches are the only routines in the table, so the native share is
    // exactly their time.
    EXPECT_EQ(stat_native_cycles - native, patch_run_cycles());
    /* The rest are interrupt entries made at the start of a slice. */
    uint64_t entries = (stat_total_cycles - total) - (stat_interp_cycles - interp) - (stat_native_cycles - native);
    // An interrupt entry takes 44 cycles on the 68000. What neither counter holds must therefore
    // be a multiple of 44, and no more than three entries in one frame.
    EXPECT_EQ(entries % 44, 0u);
    EXPECT_LE(entries, 44u * 3);
}

/* The instruction at the game-frame point, `bra.s` back to the main loop:
** the routines below replace it, right or wrong. */
uint32_t bra_target(uint32_t a) { return a + 2 + (uint32_t)(int8_t)bus.rom[a + 1]; }
// Does what the interpreter does for this instruction: charges its base cycles and continues at
// the target. The wrong variants make one change each and then call it, so that change is the only
// difference to be found.
int32_t bra_right(uint32_t a)
{
    m68ki_remaining_cycles -= m68ki_cycles[0][(bus.rom[a] << 8) | bus.rom[a + 1]];
    return (int32_t)bra_target(a);
}
int32_t bra_wrong_ram(uint32_t a)
{
    // An exclusive or with a value other than zero changes the byte whatever it holds, so the
    // difference is certain.
    bus.ram[0x1A72] ^= 0x5A;
    return bra_right(a);
}
int32_t bra_wrong_cycles(uint32_t a)
{
    // Two cycles on top of the instruction's 10, reported as 0C against 0A.
    m68ki_remaining_cycles -= 2;
    return bra_right(a);
}
int32_t bra_wrong_d3(uint32_t a)
{
    m68ki_cpu.da_regs[3] += 1;
    return bra_right(a);
}
int32_t bra_wrong_z(uint32_t a)
{
    // The core keeps the Z flag the other way round, as a word that is zero when the flag is set;
    // swapping zero and nonzero therefore flips the flag in either state.
    m68ki_cpu.nonzero_word = m68ki_cpu.nonzero_word ? 0 : 1;
    return bra_right(a);
}
int32_t bra_wrong_vdp_register(uint32_t a)
{
    vdp.reg[15] ^= 0x01;
    return bra_right(a);
}
int32_t bra_wrong_vdp_port(uint32_t a)
{
    vdp.address ^= 0x0002;
    return bra_right(a);
}

TEST_F(Native, VerificationReportsTheFirstDifferenceOnce)
{
    // The name is the kind of difference expected in the report; a null name stands for the
    // routine that must pass without one.
    struct { native_routine routine; const char *name; } cases[] = {
        {bra_right, nullptr}, {bra_wrong_ram, "ram byte"}, {bra_wrong_cycles, "cycles"},
        {bra_wrong_d3, "d reg"}, {bra_wrong_z, "z flag"}, {bra_wrong_vdp_register, "vdp registers"},
        {bra_wrong_vdp_port, "vdp port"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name ? c.name : "right");
        ASSERT_TRUE(machine_test_boot("us"));
        machine_opts.verify = 1;
        // A block is reported only once, and all cases use the same address, so without this the
        // later ones would print nothing.
        verify_forget_reports();
        uint32_t a = game->addresses[ADDR_FRAME_DONE];
        // Routines set with machine_override are left out of verification, so this one has to go
        // in directly.
        recomp_fn[a / 2] = c.routine; /* a table entry, not a hook */
        patches_in_table(false);      /* only this block is checked */
        // The counters run on over the cases; only the differences are compared.
        uint32_t checked = verify_checked, failed = verify_failed;
        testing::internal::CaptureStderr();
        for (int f = 0; f < 5; f++) machine_run_frame(nullptr, 0);
        std::string err = testing::internal::GetCapturedStderr();
        // The entry was written behind the driver's back, so it is taken out and the patches are
        // returned before the next boot.
        recomp_fn[a / 2] = nullptr;
        patches_in_table(true);
        EXPECT_GE(verify_checked - checked, 4u);
        if (!c.name) {
            EXPECT_EQ(verify_failed, failed);
            EXPECT_EQ(err, "");
            continue;
        }
        EXPECT_EQ(verify_failed - failed, verify_checked - checked); /* every check counts */
        char want[160];
        std::snprintf(want, sizeof want, "MISMATCH block $%06X: %s native=", (unsigned)a, c.name);
        // A result of 0 from rfind at position 0 means that the text begins with the expected
        // words.
        EXPECT_EQ(err.rfind(want, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err; /* printed once */
        if (std::string(c.name) == "ram byte") {
            // The report gives the address in the native field, then the routine's byte and the
            // interpreter's. RAM still holds the interpreter's byte, since the routine's change is
            // not kept, and the other follows from the exclusive or.
            uint8_t v = bus.ram[0x1A72];
            std::snprintf(want, sizeof want, "native=00FF1A72 interpreter=0000%02X%02X\n", v ^ 0x5A, v);
            EXPECT_NE(err.find(want), std::string::npos) << err;
        }
        if (std::string(c.name) == "cycles") {
            EXPECT_NE(err.find("native=0000000C interpreter=0000000A"), std::string::npos) << err;
        }
        /* Register 15 (auto-increment 2): offset 15, the routine's 03 and the interpreter's 02. */
        if (std::string(c.name) == "vdp registers") {
            EXPECT_NE(err.find("native=0000000F interpreter=00000302\n"), std::string::npos) << err;
        }
        /* The port address's low byte, first of the port bytes, differs in bit 1. */
        if (std::string(c.name) == "vdp port") {
            size_t at = err.find("native=00000000 interpreter=0000");
            ASSERT_NE(at, std::string::npos) << err;
            // The searched text is 32 characters long, so the next four hex digits are the two
            // bytes, the routine's first. The address itself is not fixed; only their difference
            // is.
            unsigned bytes = (unsigned)std::stoul(err.substr(at + 32, 4), nullptr, 16);
            EXPECT_EQ((bytes >> 8) ^ (bytes & 0xFF), 0x02u) << err;
        }
    }
}

/* Interpreted stretches end where a routine takes over: a routine that
** does what the interpreter would runs at its address every game frame,
** and the course stays the interpreter's, frame by frame. */
int bra_calls;
// Counts its calls and otherwise behaves like the instruction, so the count is the only thing that
// tells the two runs apart.
int32_t bra_counted(uint32_t a)
{
    bra_calls++;
    return bra_right(a);
}

TEST_F(Native, StretchesEndWhereARoutineTakesOver)
{
    std::vector<uint64_t> runs[2];
    for (int native = 0; native < 2; native++) {
        ASSERT_TRUE(machine_test_boot("us"));
        machine_opts.native = (uint8_t)native;
        // Set in both runs: with the native path off the hook must not be called at all.
        ASSERT_TRUE(machine_override(game->addresses[ADDR_FRAME_DONE], bra_counted));
        bra_calls = 0;
        for (int f = 0; f < 30; f++) {
            pad_press_pattern(f);
            machine_run_frame(nullptr, 0);
            runs[native].push_back(machine_test_hash(true) ^ machine_cpu_clock);
        }
        // The long at 0xFF0000 counts game frames, and the routine must have run once for each of
        // them, counted from the boot.
        EXPECT_EQ(bra_calls, native ? (int)ram_long(0xFF0000) : 0);
    }
    // bra_calls still holds the count of the native run, which came last.
    EXPECT_GE(bra_calls, 28);
    EXPECT_EQ(runs[0], runs[1]);
}

/* Every interpreted instruction is noted once, at its own address, as a
** step of one instruction would be; the routines at their entries. */
std::vector<uint32_t> *noted;
void count_note(uint32_t address)
{
    // Blocks outside the ROM, such as code in RAM, have no counter and would index past the table.
    if (address <= RECOMP_ROM_END) (*noted)[address / 2]++;
}

TEST_F(Native, EachInterpretedInstructionIsNotedOnce)
{
    ASSERT_TRUE(machine_test_boot("us"));
    // The first frame runs before the counters are attached, so the start-up is not part of the
    // figures.
    machine_run_frame(nullptr, 0);
    std::vector<uint32_t> profile(RECOMP_ENTRIES, 0), notes(RECOMP_ENTRIES, 0);
    // The driver writes through this pointer into a local vector, so it must be null again before
    // the test returns.
    pc_profile = profile.data();
    noted = &notes;
    machine_block_hook = count_note;
    for (int f = 0; f < 5; f++) machine_run_frame(nullptr, 0);
    machine_block_hook = nullptr;
    pc_profile = nullptr;
    uint64_t instructions = 0;
    for (uint32_t i = 0; i < RECOMP_ENTRIES; i++) {
        if (recomp_fn[i]) continue; /* a routine's entry: its cycles in the profile */
        instructions += profile[i];
        ASSERT_EQ(notes[i], profile[i]) << std::hex << "at " << i * 2;
    }
    // Two tables of zeros would agree as well; this makes sure that a real amount of code was
    // compared.
    EXPECT_GT(instructions, 10000u);
    for (int s = FIRST_PATCH_SLOT; s <= LAST_PATCH_SLOT; s++) {
        uint32_t a = game->addresses[s];
        EXPECT_EQ(notes[a / 2], 5u) << std::hex << a; /* once a game frame */
    }
}

/* The notes run only where something reads them: the bare version (every
** slot 0) under a watch that wants nothing in it is not noted, and its run
** and coverage are those of a noted one; a watch that wants the version, or
** one with idle slots, is noted. */
bool wants_nothing(const game_version *) { return false; }

TEST_F(Native, BlocksAreNotedOnlyWhereSomethingReadsThem)
{
    // The version and the watch's wish decide together: for the bare version notes depend on the
    // wish, while "us" is noted even under a watch that declines it.
    struct { const char *id; bool wanted, noted; } cases[] = {
        {"bare", false, false}, {"bare", true, true}, {"us", false, true}};
    std::vector<uint8_t> covered[2];
    uint64_t hashes[2] = {};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.wanted ? " wanted" : " not wanted"));
        ASSERT_TRUE(machine_test_boot(c.id));
        std::vector<uint32_t> notes(RECOMP_ENTRIES, 0);
        noted = &notes;
        machine_block_hook = count_note;
        // With no such function set, the hook is taken to want every version.
        machine_block_hook_wants = c.wanted ? nullptr : wants_nothing;
        // Coverage only ever gains bits, so it is cleared to hold this case's run alone.
        std::memset(instr_coverage, 0, sizeof instr_coverage);
        for (int f = 0; f < 5; f++) machine_run_frame(nullptr, 0);
        machine_block_hook = nullptr;
        machine_block_hook_wants = nullptr;
        uint64_t total = 0;
        for (uint32_t n : notes) total += n;
        EXPECT_EQ(total > 10000, c.noted) << total;
        // The two bare runs are stored by whether they were wanted, 0 and 1, and compared below;
        // "us" runs other code and is left out.
        if (std::strcmp(c.id, "bare") == 0) {
            covered[c.wanted].assign(instr_coverage, instr_coverage + RECOMP_BITMAP);
            hashes[c.wanted] = machine_test_hash(true) ^ machine_cpu_clock;
        }
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(covered[0], covered[1]);
    // Not all bytes are zero, so the equality above is not that of two empty bitmaps.
    EXPECT_NE(std::count(covered[0].begin(), covered[0].end(), 0), (long)RECOMP_BITMAP);
}

TEST_F(Native, HooksAreNotVerifiedAndVerifyLeavesTheCourseAlone)
{
    std::vector<uint64_t> runs[2];
    for (int verify = 0; verify < 2; verify++) {
        ASSERT_TRUE(machine_test_boot("us"));
        machine_opts.verify = (uint8_t)verify;
        machine_opts.native = 1;
        uint32_t a = game->addresses[ADDR_FRAME_DONE];
        // A routine that changes RAM: if its effect were kept, the hashes of the two runs would
        // part.
        if (verify) recomp_fn[a / 2] = bra_wrong_ram;
        // The hook is there in both runs, so that verification is the only difference between
        // them.
        ASSERT_TRUE(machine_override(game->addresses[ADDR_IDLE_FIRST + 1], interpret_here));
        uint32_t failed = verify_failed;
        // The mismatch reports are expected here and are kept out of the test's output.
        testing::internal::CaptureStderr();
        for (int f = 0; f < 20; f++) {
            machine_run_frame(nullptr, 0);
            runs[verify].push_back(machine_test_hash(false));
        }
        testing::internal::GetCapturedStderr();
        recomp_fn[a / 2] = nullptr;
        if (verify) {
            EXPECT_GT(verify_failed, failed);
        }
    }
    /* The routine ran only on the side: the interpreter's course is kept. */
    EXPECT_EQ(runs[0], runs[1]);
}

std::string temp_dir()
{
    // mkdtemp writes the final name over the X's, so this must be an array and not a string
    // literal.
    char tmpl[] = "/tmp/sv_machine_XXXXXX";
    const char *d = mkdtemp(tmpl);
    // The slash is added because callers append the file name directly; an empty string means that
    // no folder was made.
    return d ? std::string(d) + "/" : std::string();
}

std::vector<uint8_t> read_file(const std::string &path)
{
    // A file that cannot be opened gives an empty vector, which the size check in the caller then
    // catches.
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST_F(Native, CoverageFileMergesOnlyAFileOfTheRightSize)
{
    ASSERT_TRUE(machine_test_boot("us"));
    std::memset(instr_coverage, 0, sizeof instr_coverage);
    machine_run_frame(nullptr, 0);
    uint32_t idle = game->addresses[ADDR_IDLE_FIRST];
    EXPECT_TRUE(recomp_bit(instr_coverage, idle));
    // The cartridge does not run this address, so its bit can only come from a file that was
    // merged.
    EXPECT_FALSE(recomp_bit(instr_coverage, 0x100000));
    // One bit for each word of 3 MB is 0x300000 / 16 = 196608 bytes. Files one byte shorter or
    // longer must be ignored and replaced, and 0 stands for no file at all.
    struct { size_t size; bool merged; } cases[] = {{0, false}, {196608, true}, {196607, false}, {196609, false}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.size);
        std::string dir = temp_dir();
        ASSERT_FALSE(dir.empty());
        if (c.size) {
            std::vector<uint8_t> old(c.size, 0);
            // A byte holds eight words, or 16 addresses, so 0x100000 is bit 0 of byte 0x10000.
            old[0x100000 >> 4] = 1;
            std::ofstream(dir + "coverage.bin", std::ios::binary).write((const char *)old.data(), (std::streamsize)old.size());
        }
        // Saved and put back after the check, so that a bit merged in one case cannot show up in
        // the next.
        uint8_t keep = instr_coverage[0x100000 >> 4];
        EXPECT_EQ(save_coverage(dir.c_str()), 1);
        std::vector<uint8_t> now = read_file(dir + "coverage.bin");
        ASSERT_EQ(now.size(), 196608u);
        EXPECT_EQ(now[0x100000 >> 4] & 1, c.merged ? 1 : 0);
        EXPECT_TRUE(recomp_bit(now.data(), idle));
        instr_coverage[0x100000 >> 4] = keep;
        // rmdir removes only an empty folder, so the file has to go first.
        std::remove((dir + "coverage.bin").c_str());
        rmdir(dir.c_str());
    }
    EXPECT_EQ(save_coverage("/nonexistent/folder/"), 0);
}

TEST_F(Native, ProfilePrintsTheHottestAddresses)
{
    ASSERT_TRUE(machine_test_boot("us"));
    std::vector<uint32_t> table(RECOMP_ENTRIES, 0);
    pc_profile = table.data();
    testing::internal::CaptureStdout();
    print_pc_profile();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); /* nothing counted */
    // Equal counts are listed by rising address: 0x200 comes before 0x300 although it was filled
    // in later.
    table[0x300 / 2] = 5;
    table[0x200 / 2] = 5;
    table[0x400 / 2] = 9;
    testing::internal::CaptureStdout();
    print_pc_profile();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  $000400  9\n  $000200  5\n  $000300  5\n");
    // Index i * 8 is address i * 16, so the last one, i = 19, is 0x130 with 119. These twenty all
    // outrank the three counts above, and only the 12 highest are printed.
    for (int i = 0; i < 20; i++) table[(uint32_t)i * 8] = 100 + (uint32_t)i;
    testing::internal::CaptureStdout();
    print_pc_profile();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 12);
    EXPECT_EQ(out.rfind("  $000130  119\n", 0), 0u) << out;
    /* A frame counts each interpreted instruction once at its address. */
    std::fill(table.begin(), table.end(), 0);
    machine_run_frame(nullptr, 0);
    uint32_t idle = game->addresses[ADDR_IDLE_FIRST];
    EXPECT_GT(table[idle / 2], 1000u);
    // The table is local to the test, so the driver must not keep the pointer.
    pc_profile = nullptr;
}

TEST_F(Native, PatchCheckWithoutTranslatedCode)
{
    ASSERT_TRUE(machine_test_boot("us"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(machine_patch_check(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "patch check: this build has no recompiled code to compare with\n");
}

/* Translated stand-ins for the patch check: one that does what the patch
** does, one that continues one word too far. */
int32_t translated_same(uint32_t a) { return patched_fn(a)(a); }
int32_t translated_wrong(uint32_t a) { return patched_fn(a)(a) + 2; }

TEST_F(Native, PatchCheckComparesTranslatedCodeWithThePatches)
{
    ASSERT_TRUE(machine_test_boot("us"));
    const game_version *real = game;
    const uint32_t *s = real->addresses;
    /* Slots 40-42: the camera patches, which depend only on their inputs. */
    struct { native_routine at40, at41, at42; int differ; } cases[] = {
        {translated_same, translated_wrong, nullptr, 1},
        {translated_same, nullptr, patched_fn(s[42]), 0}, /* the patch itself is no translation */
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.differ);
        // At most three of the four entries are filled, so a zeroed one is left at the end to
        // close the list.
        native_entry table[4] = {};
        int n = 0;
        if (c.at40) table[n++] = {s[40], c.at40};
        if (c.at41) table[n++] = {s[41], c.at41};
        if (c.at42) table[n++] = {s[42], c.at42};
        const native_entry *tables[] = {table, nullptr};
        // A copy that differs only in its translated tables, so the real version's data stays
        // untouched.
        game_version fake = *real;
        fake.recomp_tables = tables;
        std::vector<uint32_t> patched;
        for (int slot = FIRST_PATCH_SLOT; slot <= LAST_PATCH_SLOT; slot++) patched.push_back(s[slot]);
        // The report goes by rising address and names each one once, even where two slots share
        // it.
        std::sort(patched.begin(), patched.end());
        patched.erase(std::unique(patched.begin(), patched.end()), patched.end());
        std::string want;
        char line[160];
        for (uint32_t a : patched) {
            // Slot 40 agrees and prints nothing; slot 41 prints a line only where it has a
            // translation, since it then differs. Slot 42 falls through in both cases, as it has
            // either no entry or the patch itself.
            if (a == s[40] || (a == s[41] && c.at41)) {
                if (a == s[41]) {
                    std::snprintf(line, sizeof line, "patch check: $%06X differs\n", (unsigned)a);
                    want += line;
                }
                continue;
            }
            std::snprintf(line, sizeof line, "patch check: $%06X is not in the recompiled code (its stand-in runs)\n",
                          (unsigned)a);
            want += line;
        }
        std::snprintf(line, sizeof line, "patch check, %s: %d patched instructions, %d differ\n", real->title,
                      (int)patched.size(), c.differ);
        want += line;
        game = &fake;
        testing::internal::CaptureStdout();
        int rc = machine_patch_check();
        std::string out = testing::internal::GetCapturedStdout();
        // Put back before the checks, as `fake` and its tables end with this pass of the loop.
        game = real;
        EXPECT_EQ(rc, c.differ ? 1 : 0);
        EXPECT_EQ(out, want);
    }
}

TEST_F(Native, DriverCommandHook)
{
    ASSERT_TRUE(machine_test_boot("us"));
    // Only a low word of 039A is changed: bits 16 to 23 become 30 and the top byte stays, so
    // AB12039A turns into AB30039A. 039B passes through as it is.
    struct { uint32_t d0, want; } cases[] = {{0x0000039A, 0x0030039A}, {0xAB12039A, 0xAB30039A}, {0x0012039B, 0x0012039B}};
    for (auto &c : cases) {
        m68ki_cpu.da_regs[0] = c.d0;
        m68ki_cpu.da_regs[15] = 0xFFFE00;
        // The return address on the stack is 0x12000456; the log shows only the 24 bits that the
        // bus uses, 000456.
        bus.ram[0xFE00] = 0x12, bus.ram[0xFE01] = 0x00, bus.ram[0xFE02] = 0x04, bus.ram[0xFE03] = 0x56;
        m68ki_remaining_cycles = 100;
        sound_log = 1;
        sound_log_frame = 7;
        testing::internal::CaptureStdout();
        EXPECT_EQ(driver_cmd_hook(game->addresses[ADDR_SOUND_COMMAND]), (int32_t)game->addresses[ADDR_SOUND_TITLE_NOTE]);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(m68ki_cpu.da_regs[0], c.want);
        // The hook stands in for an instruction and charges 10 cycles for it.
        EXPECT_EQ(m68ki_remaining_cycles, 90);
        char want[120];
        // The log shows d0 after the change, so the expected line is built from the wanted value
        // and not from the input.
        std::snprintf(want, sizeof want, "frame 7: sound command %04X (d0 %08X) from 000456\n",
                      (unsigned)(c.want & 0xFFFF), (unsigned)c.want);
        EXPECT_EQ(out, want);
    }
    m68ki_remaining_cycles = 0;
}

} // namespace
