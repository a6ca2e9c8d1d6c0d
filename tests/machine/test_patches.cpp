// The game patches: each stand-in's formula against cases worked out by
// hand, the 68000 cycles each charges, and verification of every patched
// instruction of the test cartridge against the interpreter.
#include "bus.h"
#include "cheats.h"
#include "instr_hook.h"
#include "m68k.h"
#include "machine.h"
#include "machine_test_util.h"
#include "patches.h"
#include "recomp.h"
#include "rom.h"
#include "widescreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Patch parameters are globals, so a value set by one test would reach the next. The fixture calls
// this before and after each test: extra width, damage switch, attack and item mode at 0, speed at
// 100 percent. The verification test depends on it, since a patch matches the game's own
// instruction only at these values.
void neutral_parameters()
{
    widescreen_patches(0);
    patch_no_damage = 0;
    patch_attack = 0;
    patch_speed = 100;
    patch_random = 0;
}

class Patches : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(machine_test_boot("us"));
        neutral_parameters();
    }
    void TearDown() override
    {
        neutral_parameters();
        machine_test_restore();
    }
};

// Stores the low 16 bits of v, high byte first as the 68000 does. Masking the address to 16 bits
// turns a bus address such as 0xFF2000 into RAM index 0x2000, so callers can pass either form. A
// long takes two calls, high word first.
void ram_word_set(uint32_t a, uint32_t v)
{
    bus.ram[a & 0xFFFF] = (uint8_t)(v >> 8);
    bus.ram[(a + 1) & 0xFFFF] = (uint8_t)v;
}
uint32_t ram_word(uint32_t a) { return (uint32_t)bus.ram[a & 0xFFFF] << 8 | bus.ram[(a + 1) & 0xFFFF]; }

// The CPU core keeps each flag in its own word, in the bit where the arithmetic leaves it: carry
// and extend in bit 8, negative and overflow in bit 7.
bool flag_c() { return (m68ki_cpu.c_word & 0x100) != 0; }
bool flag_x() { return (m68ki_cpu.x_word & 0x100) != 0; }
bool flag_n() { return (m68ki_cpu.n_word & 0x80) != 0; }
bool flag_v() { return (m68ki_cpu.v_word & 0x80) != 0; }
// Stored inverted: the word holds a result, and Z is set when that result is zero.
bool flag_z() { return m68ki_cpu.nonzero_word == 0; }

/* Runs the routine at a slot; returns the cycles it charged. */
int run_slot(int slot, int32_t *next = nullptr)
{
    // Calls the patch directly, without the CPU loop, so registers and RAM hold exactly what the
    // test put there. The charge is whatever is missing from a budget of 1000. EXPECT_NE does not
    // stop the test, hence the null check before the call.
    uint32_t a = game->addresses[slot];
    native_routine r = patched_fn(a);
    EXPECT_NE(r, nullptr);
    m68ki_remaining_cycles = 1000;
    int32_t n = r ? r(a) : 0;
    if (next) *next = n;
    return 1000 - m68ki_remaining_cycles;
}

TEST_F(Patches, EachSlotHasItsRoutineAndNothingElseHasOne)
{
    // Slot ranges are inclusive: 10 + 1 + 1 + 1 + 1 + 4 + 4 + 1 + 1 = 24 slots, the total expected
    // from the scan below.
    struct { int first, last; native_routine routine; } cases[] = {
        {30, 39, sprite_cull}, {40, 40, cam_min_test}, {41, 41, cam_min_set}, {42, 42, cam_max_load},
        {43, 43, player_damage}, {44, 47, hit}, {48, 51, player_speed}, {52, 52, item_drop},
        {53, 53, item_place},
    };
    int found = 0;
    for (auto &c : cases)
        for (int s = c.first; s <= c.last; s++) {
            SCOPED_TRACE(s);
            EXPECT_EQ(patched_fn(game->addresses[s]), c.routine);
            EXPECT_EQ(recomp_fn[game->addresses[s] / 2], c.routine); /* in the table after reset */
        }
    // Instructions start on even addresses, so stepping by 2 covers each possible one. A patch at
    // an address outside the listed slots would push the count above 24; two slots sharing an
    // address would leave it below.
    for (uint32_t a = 0; a <= RECOMP_ROM_END; a += 2)
        if (patched_fn(a)) found++;
    EXPECT_EQ(found, 24);
    /* A hook over a patch address, removed, gives the patch back. */
    uint32_t a = game->addresses[43];
    ASSERT_TRUE(machine_override(a, sprite_cull));
    ASSERT_TRUE(machine_override(a, nullptr));
    EXPECT_EQ(recomp_fn[a / 2], player_damage);
}

TEST_F(Patches, EachChargesItsInstructionsRowZeroCycles)
{
    /* The 68000's own timings of the forms the cartridge uses. */
    struct { int slot; int cycles; uint32_t length; } cases[] = {
        {30, 8, 4},  {34, 8, 4},  {39, 8, 4},  /* cmpi.w #,Dn */
        {40, 8, 2},                            /* cmp.w (An),Dn */
        {41, 8, 2},                            /* move.w (An),Dn */
        {42, 16, 6},                           /* move.w abs.l,Dn */
        {43, 4, 2},                            /* sub.w Dn,Dn */
        {44, 12, 4}, {46, 12, 4},              /* move.w Dn,d16(An) */
        {45, 20, 6}, {47, 20, 6},              /* move.w d16(An),d16(An) */
        {48, 16, 4}, {51, 16, 4},              /* move.l d16(An),Dn */
        {52, 12, 4},                           /* move.w d16(An),Dn */
        {53, 8, 2},                            /* move.w (An)+,Dn */
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.slot);
        uint32_t a = game->addresses[c.slot];
        // da_regs holds D0-D7 and then A0-A7, so 8 is A0 and 14 is A6. Both point into work RAM
        // because several of these forms address memory through them.
        m68ki_cpu.da_regs[8] = 0xFF2000;
        m68ki_cpu.da_regs[14] = 0xFF4000;
        int32_t next = 0;
        EXPECT_EQ(run_slot(c.slot, &next), c.cycles);
        EXPECT_EQ(machine_recomp_charged, c.cycles);
        // The opcode word, read big-endian from the ROM, indexes the interpreter's own cycle
        // table, so the charge is compared with the interpreter as well as with the hand-written
        // number.
        EXPECT_EQ(m68ki_cycles[0][(bus.rom[a] << 8) | bus.rom[a + 1]], c.cycles);
        // The routine returns the address of the following instruction, so the length must include
        // extension words.
        EXPECT_EQ(next, (int32_t)(a + c.length));
    }
}

// Damage is the low 12 bits and the top nibble passes through. Attack 1 doubles and 2 quadruples:
// 0x900 * 4 = 0x2400 is capped to 0xFFF, giving 0x1FFF with the nibble 1. From 3 up, the damage
// becomes the words at 138 and 146 plus 1. Zero damage and the hero's object are left alone.
TEST_F(Patches, HitScalesDamageOfOthersOnly)
{
    struct { int attack; uint16_t d, w138, w146; uint32_t a0; uint16_t want; } cases[] = {
        {0, 0x0123, 0, 0, 0xFF2000, 0x0123},
        {1, 0x0123, 0, 0, 0xFF2000, 0x0246},
        {1, 0x8123, 0, 0, 0xFF2000, 0x8246},   /* top nibble kept: sign stays */
        {2, 0x0123, 0, 0, 0xFF2000, 0x048C},
        {2, 0x1900, 0, 0, 0xFF2000, 0x1FFF},   /* 0x2400 capped at 0xFFF */
        {2, 0x3000, 0, 0, 0xFF2000, 0x3000},   /* no damage stays none */
        {3, 0x0001, 5, 6, 0xFF2000, 0x000C},   /* one hit: 5 + 6 + 1 */
        {7, 0x4001, 5, 6, 0xFF2000, 0x400C},
        {3, 0x0001, 0xFFFF, 0xFFFF, 0xFF2000, 0x0FFF}, /* read unsigned, capped */
        {3, 0x0001, 0x8000, 0x0000, 0xFF2000, 0x0FFF},
        {2, 0x0123, 0, 0, 0xFF19E8, 0x0123},   /* the hero's own object */
        {3, 0x0123, 5, 6, 0xFF19E8, 0x0123},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.attack << " " << std::hex << c.d << " " << c.a0);
        patch_attack = c.attack;
        m68ki_cpu.da_regs[8] = c.a0;
        m68ki_cpu.da_regs[2] = 0xABCD0000u | c.d;   /* enemy_damage_0: move.w d2,134(a0) */
        ram_word_set(c.a0 + 138, c.w138);
        ram_word_set(c.a0 + 146, c.w146);
        // A move leaves X untouched, so it is set beforehand and must still be set afterwards.
        m68ki_cpu.x_word = 0x100;
        run_slot(44);
        EXPECT_EQ(ram_word(c.a0 + 134), c.want);
        EXPECT_EQ(flag_n(), (c.d & 0x8000) != 0); /* the move's flags */
        EXPECT_EQ(flag_z(), c.d == 0);
        EXPECT_FALSE(flag_c());
        EXPECT_TRUE(flag_x());
        /* The displacement form reads its source at A6 + displacement. */
        m68ki_cpu.da_regs[14] = 0xFF4000;
        ram_word_set(0xFF4000 + 20, c.d);         /* enemy_damage_1: move.w 20(a6),134(a0) */
        // Clears the result of the first store; otherwise the second check could pass without slot
        // 45 writing anything.
        ram_word_set(c.a0 + 134, 0);
        run_slot(45);
        EXPECT_EQ(ram_word(c.a0 + 134), c.want);
    }
}

TEST_F(Patches, SpeedScalesOnlyTheHero)
{
    struct { int speed; uint32_t v; uint32_t a6; uint32_t want; } cases[] = {
        {150, 0xFFFFFFFEu, 0xFF19E8, 0xFFFFFFFDu}, /* -2 -> -3 */
        {200, 0x18000, 0xFF19E8, 0x30000},
        {150, 3, 0xFF19E8, 4},                     /* 4.5 toward zero */
        {150, 0xFFFFFFFDu, 0xFF19E8, 0xFFFFFFFCu}, /* -4.5 toward zero */
        {200, 0x7FFFFFFF, 0xFF19E8, 0xFFFFFFFEu},  /* kept to 32 bits */
        {100, 0x12345, 0xFF19E8, 0x12345},
        {200, 0x18000, 0xFF2000, 0x18000},         /* someone else */
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " " << std::hex << c.v);
        patch_speed = c.speed;
        m68ki_cpu.da_regs[14] = c.a6;
        ram_word_set(c.a6 + 16, c.v >> 16);        /* speed_0: move.l 16(a6),d0 */
        ram_word_set(c.a6 + 18, c.v);
        run_slot(48);
        EXPECT_EQ(m68ki_cpu.da_regs[0], c.want);
        // N and Z follow the scaled value, not the one read: 0x7FFFFFFF at 200 percent becomes
        // 0xFFFFFFFE and sets N.
        EXPECT_EQ(flag_n(), (c.want >> 31) != 0);
        EXPECT_EQ(flag_z(), c.want == 0);
    }
}

// The margin is cut to half the limit and never goes below zero. With limit 41 and margin 52 it is
// 20, so the camera's lower bound becomes 20 and its upper bound 41 - 20 = 21, and the two cannot
// cross.
TEST_F(Patches, CameraMarginStaysWithinHalfTheUpperLimit)
{
    struct { int16_t limit; int margin; int want; } cases[] = {
        {0, 52, 0}, {-10, 52, 0}, {-1, 0, 0}, {40, 52, 20}, {41, 52, 20},
        {200, 52, 52}, {104, 52, 52}, {200, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.margin);
        patch_cam_margin = c.margin;
        ram_word_set(0xFF177A, (uint16_t)c.limit);
        EXPECT_EQ(patch_camera_margin(), c.want);
        // A word move replaces only the low half of a data register; the pattern in the upper half
        // shows that it survives.
        m68ki_cpu.da_regs[0] = 0x55550000;
        run_slot(42);                                   /* cam_max_load */
        EXPECT_EQ(m68ki_cpu.da_regs[0], 0x55550000u | (uint16_t)(c.limit - c.want));
        m68ki_cpu.da_regs[1] = 0x77770000;
        run_slot(41);                                   /* cam_min_set */
        EXPECT_EQ(m68ki_cpu.da_regs[1], 0x77770000u | (uint16_t)c.want);
        EXPECT_EQ(flag_z(), c.want == 0);
        m68ki_cpu.da_regs[1] = 10;
        run_slot(40);                                   /* cam_min_test: 10 - m */
        // The compare borrows when the margin exceeds 10: 10 - 52 sets carry, 10 - 0 does not.
        EXPECT_EQ(flag_c(), 10 < c.want);
        EXPECT_EQ(flag_z(), 10 == c.want);
        EXPECT_EQ(m68ki_cpu.da_regs[1], 10u);           /* a compare writes nothing */
    }
}

// The position is shifted by the extra width before the compare, and the bound grows too. With 52
// extra, 0x150 + 0x34 = 0x184 is compared with 0x140 + 0x68 = 0x1A8, which borrows, so carry is
// set where the unwidened compare left it clear.
TEST_F(Patches, CullingCompareUsesTheWidenedBound)
{
    /* cull_0 is cmpi.w #0x140,d0. */
    struct { int extra; uint16_t d0; bool c, z, n, v; } cases[] = {
        {0, 0x0140, false, true, false, false},
        {0, 0x0150, false, false, false, false},
        {0, 0x0130, true, false, true, false},
        {52, 0x0150, true, false, true, false},   /* 0x184 - 0x1A8 */
        {52, 0x0174, false, true, false, false},  /* 0x1A8 - 0x1A8 */
        {80, 0x7FF0, false, false, false, true},  /* 0x8040 - 0x1CF: overflow */
        {80, 0xFFC0, true, false, true, false},   /* wraps to 0x0010 */
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.extra << " " << std::hex << c.d0);
        widescreen_patches(c.extra);
        m68ki_cpu.da_regs[0] = 0x12340000u | c.d0;
        // A compare must not copy its carry into X as a subtraction does, so X starts clear and
        // has to stay clear even in the cases that borrow.
        m68ki_cpu.x_word = 0;
        run_slot(30);
        EXPECT_EQ(flag_c(), c.c);
        EXPECT_EQ(flag_z(), c.z);
        EXPECT_EQ(flag_n(), c.n);
        EXPECT_EQ(flag_v(), c.v);
        EXPECT_FALSE(flag_x());
        EXPECT_EQ(m68ki_cpu.da_regs[0], 0x12340000u | c.d0);
    }
}

// With the switch on, the routine acts as if zero were subtracted: 3 - 5 leaves 3 with no borrow,
// where the game's instruction gives 0xFFFE with carry and extend set. N and Z then describe the
// unchanged D1.
TEST_F(Patches, NoDamageClearsCarryAndExtend)
{
    struct { int no_damage; uint16_t d1, d0; uint16_t want; bool c, z, n; } cases[] = {
        {0, 5, 3, 2, false, false, false},
        {0, 3, 5, 0xFFFE, true, false, true},
        {0, 5, 5, 0, false, true, false},
        {1, 3, 5, 3, false, false, false},
        {1, 0, 5, 0, false, true, false},
        {1, 0x8000, 1, 0x8000, false, false, true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.no_damage << " " << c.d1 << " " << c.d0);
        patch_no_damage = c.no_damage;
        m68ki_cpu.da_regs[1] = 0xAAAA0000u | c.d1;
        m68ki_cpu.da_regs[0] = c.d0;
        // Presets C, X and V, so a routine that forgot to write one of them would fail instead of
        // passing on a leftover zero.
        m68ki_cpu.x_word = m68ki_cpu.c_word = 0x100;
        m68ki_cpu.v_word = 0x80;
        run_slot(43);
        EXPECT_EQ(m68ki_cpu.da_regs[1], 0xAAAA0000u | c.want);
        EXPECT_EQ(flag_c(), c.c);
        EXPECT_EQ(flag_x(), c.c);
        EXPECT_EQ(flag_z(), c.z);
        EXPECT_EQ(flag_n(), c.n);
        EXPECT_FALSE(flag_v());
    }
}

// The expected items come from random_drop_swap itself, so what is tested is the salt and the
// wiring, not the choice of item. A drop is salted with the words at A0+8 and A0+12 joined as
// 0x01230456, a placed item with the address it is read from, 0xFF2000. Mode 0 passes both
// through.
TEST_F(Patches, ItemsGoThroughTheRandomizerWithTheirSalts)
{
    bus.ram[0x16F6] = 3;
    for (int random = 0; random <= 2; random++) {
        SCOPED_TRACE(random);
        patch_random = random;
        // Set again on each pass because slot 53 reads with post-increment and leaves A0 two bytes
        // further on.
        m68ki_cpu.da_regs[8] = 0xFF2000;
        ram_word_set(0xFF2000 + 140, 0x2001);
        ram_word_set(0xFF2000 + 8, 0x0123);
        ram_word_set(0xFF2000 + 12, 0x0456);
        run_slot(52);
        uint16_t drop = random ? random_drop_swap(0x2001, 0x01230456) : 0x2001;
        EXPECT_EQ(m68ki_cpu.da_regs[0] & 0xFFFF, drop);
        ram_word_set(0xFF2000, 0x1F02);
        run_slot(53);
        uint16_t placed = random ? random_drop_swap(0x1F02, 0xFF2000) : 0x1F02;
        EXPECT_EQ(m68ki_cpu.da_regs[1] & 0xFFFF, placed);
        EXPECT_EQ(m68ki_cpu.da_regs[8], 0xFF2002u);
    }
}

/* Verification over the cartridge's run of patched instructions: each
** patch against the interpreter executing the game's instruction. */
uint32_t verify_run(int trials, uint32_t seed)
{
    // A fixed seed repeats the same trials on each run, so a mismatch can be reproduced.
    std::mt19937 rng(seed);
    // The hero's object is among the four, so trials can reach both the hero and the non-hero
    // branches of the patches.
    static const uint32_t objects[4] = {0xFF19E8, 0xFF2000, 0xFF4100, 0xFF7F00};
    uint32_t checked = verify_checked;
    for (int t = 0; t < trials; t++) {
        // Covers RAM 0x1000 to 0x8FFF, which contains the four objects and the fields the patches
        // read from them.
        for (uint32_t k = 0x1000; k < 0x9000; k++) bus.ram[k] = (uint8_t)rng();
        for (int r = 0; r < 16; r++) m68ki_cpu.da_regs[r] = rng();
        m68ki_cpu.da_regs[8] = objects[rng() & 3];
        m68ki_cpu.da_regs[14] = objects[rng() & 3];
        // Supervisor mode with interrupt mask 7, and random condition codes in the low five bits.
        // SR goes first because it selects the active stack pointer; the next line then replaces
        // the random A7 with a usable stack.
        m68k_set_reg(M68K_REG_SR, 0x2700 | (rng() & 0x1F));
        m68k_set_reg(M68K_REG_SP, 0xFFFE00);
        m68ki_cpu.pc = game->addresses[30];
        machine_run_frame(nullptr, 0);
    }
    // verify_checked keeps running across calls, so only the difference belongs to this run.
    return verify_checked - checked;
}

TEST_F(Patches, VerifiedAgainstTheInterpreterWithoutMismatch)
{
    machine_opts.verify = 1;
    verify_forget_reports();
    uint32_t failed = verify_failed;
    testing::internal::CaptureStderr();
    uint32_t checked = verify_run(40, 12);
    std::string err = testing::internal::GetCapturedStderr();
    // Each trial passes through all 24 patched instructions, so 40 trials make 960 checks. Without
    // this count, a run that verified nothing would also report no mismatch.
    EXPECT_EQ(checked, 40u * 24);
    EXPECT_EQ(verify_failed, failed);
    EXPECT_EQ(err, "");
}

TEST_F(Patches, VerificationSeesAChangedPatch)
{
    machine_opts.verify = 1;
    verify_forget_reports();
    patch_attack = 2; /* the damage stores now differ from the game's */
    uint32_t failed = verify_failed;
    testing::internal::CaptureStderr();
    verify_run(8, 99);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_GT(verify_failed, failed);
    // Attack alters only what the damage stores write to memory, so the report has to name a RAM
    // byte.
    EXPECT_NE(err.find("ram byte"), std::string::npos) << err;
}

} // namespace
