// The rewind delta coder and the rewind ring, the ring over a small
// stand-in machine so sizes and budgets can be chosen freely.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "bus.h"
#include "delta.h"
#include "m68k.h"
#include "rewind.h"
#include "savestate.h"

namespace {

// Checks the delta coder byte by byte, then runs the rewind ring on top of it. The helpers build
// the expected record stream by hand (leb, records) and compare it with what encode gets from the
// coder. The ring tests swap in a machine that is one byte vector, so that a push saves it and a
// step back overwrites it. The ring is global: a test first sets the provider, then resets with a
// budget, then pushes and steps, and a final reset to zero empties it for the next test.
std::vector<uint8_t> encode(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    std::vector<uint8_t> out(delta_bound(a.size()));
    size_t n = delta_encode(a.data(), b.data(), a.size(), out.data(), out.size());
    out.resize(n);
    return out;
}

// Seven bits go into each byte, lowest first, and the top bit is set while more follow. The value
// 300 gives 0xAC 0x02: its low bits 0x2C with the top bit set, then 2.
std::vector<uint8_t> leb(size_t v)
{
    std::vector<uint8_t> o;
    // Testing at the end makes zero come out as one byte 0, which the empty tail records rely on.
    do {
        uint8_t b = v & 0x7F;
        v >>= 7;
        o.push_back(b | (v ? 0x80 : 0));
    } while (v);
    return o;
}

// One step of a delta: pass over skip unchanged bytes, then XOR the next bytes with these values.
// Skips count from the end of the previous run, not from the start of the state.
struct record { size_t skip; std::vector<uint8_t> bytes; };

std::vector<uint8_t> records(std::initializer_list<record> rs)
{
    std::vector<uint8_t> o;
    for (const record &r : rs) {
        for (uint8_t b : leb(r.skip)) o.push_back(b);
        for (uint8_t b : leb(r.bytes.size())) o.push_back(b);
        o.insert(o.end(), r.bytes.begin(), r.bytes.end());
    }
    return o;
}

TEST(Delta, EqualStatesGiveOneEmptyRecord)
{
    const size_t n = STATE_FIXED_SIZE;
    // Both inputs are the same vector, so the whole state is one skip. Four bytes in total also
    // require the fixed size to need exactly three seven-bit groups.
    std::vector<uint8_t> a(n, 0x5A);
    std::vector<uint8_t> d = encode(a, a);
    ASSERT_EQ(d.size(), 4u);  // skip n in three bytes, length 0 in one
    EXPECT_EQ(d, records({{n, {}}}));
}

// Differences at the given positions (each XORed with 0x10 + index).
TEST(Delta, RunsMergeAcrossShortEqualStretches)
{
    const size_t n = 100;
    struct delta_case {
        std::vector<size_t> changed;
        std::vector<uint8_t> expected;
    };
    // Positions 10 and 15 differ, with four equal bytes between them. They stay in one run, the
    // equal bytes stored as XOR value 0, while the eight equal bytes between 10 and 19 split the
    // run in two.
    std::vector<uint8_t> six = {0x10, 0, 0, 0, 0, 0x11};
    const delta_case cases[] = {
        {{0}, records({{0, {0x10}}, {n - 1, {}}})},
        {{10, 15}, records({{10, six}, {n - 16, {}}})},
        {{10, 19}, records({{10, {0x10}}, {8, {0x11}}, {n - 20, {}}})},
        {{99}, records({{99, {0x10}}})},
        {{95}, records({{95, {0x10, 0, 0, 0, 0}}})},  // the tail is too short to end the run
        {{91}, records({{91, {0x10}}, {8, {}}})},
        {{0, 99}, records({{0, {0x10}}, {98, {0x11}}})},
    };
    for (const delta_case &c : cases) {
        std::vector<uint8_t> a(n), b(n);
        // The base pattern varies, so a coder that stored the new bytes instead of the XOR of both
        // states would give other output.
        for (size_t i = 0; i < n; i++) a[i] = b[i] = (uint8_t)(i * 13);
        for (size_t k = 0; k < c.changed.size(); k++) b[c.changed[k]] ^= (uint8_t)(0x10 + k);
        EXPECT_EQ(encode(a, b), c.expected) << "first change at " << c.changed[0];
    }
}

// XOR undoes itself, so one delta serves both directions: the first apply turns a into b, the
// second turns b back into a.
TEST(Delta, RoundTripsBothWays)
{
    // The fixed seed gives the same sizes and contents on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(1234);
    for (int round = 0; round < 50; round++) {
        size_t n = 1 + rng() % 5000;
        std::vector<uint8_t> a(n), b;
        for (uint8_t &x : a) x = (uint8_t)rng();
        b = a;
        // Zero changes is possible, and even then the delta holds one record, so it must not be
        // empty.
        int changes = (int)(rng() % 60);
        for (int k = 0; k < changes; k++) {
            // Stretches may overlap and are cut off at the end of the state.
            size_t at = rng() % n, len = 1 + rng() % 40;
            for (size_t i = at; i < at + len && i < n; i++) b[i] = (uint8_t)rng();
        }
        std::vector<uint8_t> d = encode(a, b);
        ASSERT_FALSE(d.empty());
        ASSERT_LE(d.size(), delta_bound(n));
        std::vector<uint8_t> x = a;
        EXPECT_TRUE(delta_apply(x.data(), n, d.data(), d.size()));
        EXPECT_EQ(x, b);
        EXPECT_TRUE(delta_apply(x.data(), n, d.data(), d.size()));
        EXPECT_EQ(x, a);
    }
}

TEST(Delta, TooSmallOutputGivesZero)
{
    // All 64 bytes differ, which makes one record: skip 0 in one byte, length 64 in one byte and
    // 64 data bytes, 66 in total. A buffer of 64 is refused, one of exactly 66 is filled.
    std::vector<uint8_t> a(64, 0), b(64, 1);
    std::vector<uint8_t> out(64);
    EXPECT_EQ(delta_encode(a.data(), b.data(), 64, out.data(), out.size()), 0u);
    out.resize(66);
    EXPECT_EQ(delta_encode(a.data(), b.data(), 64, out.data(), out.size()), 66u);
}

// Damaged deltas stop at the damage and never reach past the state.
TEST(Delta, DamagedDeltasStayInBounds)
{
    const size_t n = 32;
    const std::vector<uint8_t> cases[] = {
        {0x80},                                   // value cut off
        {0x05},                                   // length missing
        {0x00, 0x05, 1, 2},                       // fewer bytes than the length
        {33, 0},                                  // skip past the end
        {30, 5, 1, 1, 1, 1, 1},                   // run past the end
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0},  // over 64 bits
        {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
        {0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0xAA},
    };
    for (const auto &d : cases) {
        // The state sits at 32 to 63, between two guards of 32 bytes. Only the guards are checked,
        // as a delta may already have changed part of the state before its damage was met.
        std::vector<uint8_t> guard(n + 64, 0xC3);
        EXPECT_FALSE(delta_apply(guard.data() + 32, n, d.data(), d.size()));
        for (size_t i = 0; i < 32; i++) EXPECT_EQ(guard[i], 0xC3);
        for (size_t i = 64; i < guard.size(); i++) EXPECT_EQ(guard[i], 0xC3);
    }
}

// ---- the ring, over a machine that is just a byte vector ----

std::vector<uint8_t> fake;
// Counts loads, so a test can tell that a refused step never touched the machine.
int fake_loads;

// Returns 0 when the state does not fit, the same answer that state_save gives.
size_t fake_save(uint8_t *buffer, size_t capacity)
{
    if (fake.size() > capacity) return 0;
    std::memcpy(buffer, fake.data(), fake.size());
    return fake.size();
}

// Takes any size, since the vector simply becomes a copy of the data.
bool fake_load(const uint8_t *data, size_t size)
{
    fake.assign(data, data + size);
    fake_loads++;
    return true;
}

// Writes the frame number into the first four bytes and a second changing byte in the middle, so
// neighbouring frames differ in two separate places. The size must be at least 8 to keep the two
// apart.
std::vector<uint8_t> frame_state(size_t n, uint32_t frame)
{
    std::vector<uint8_t> s(n, 0);
    std::memcpy(s.data(), &frame, 4);
    s[n / 2] = (uint8_t)(frame * 7);
    return s;
}

struct Ring : ::testing::Test {
    void SetUp() override { rewind_set_provider(fake_save, fake_load); fake_loads = 0; }
    // Null functions put the real save state back in place of the fake one, as the last test
    // relies on.
    void TearDown() override { rewind_reset(0); rewind_set_provider(nullptr, nullptr); }
};

TEST_F(Ring, StepsBackFrameByFrameExactly)
{
    rewind_reset(1 << 20);
    const int frames = 40;
    for (int f = 0; f < frames; f++) {
        fake = frame_state(1000, (uint32_t)f);
        rewind_push((uint16_t)(0x100 + f));
    }
    // The first push only sets the newest state, the head. Each later one adds a delta, so 40
    // pushes allow 39 steps.
    EXPECT_EQ(rewind_frames(), frames - 1);
    EXPECT_GT(rewind_bytes(), 0u);
    // The head is frame 39, so the first step lands on 38. The pad that comes back is the one
    // pushed with the frame landed on.
    for (int f = frames - 2; f >= 0; f--) {
        uint16_t pad = 0;
        ASSERT_TRUE(rewind_step(&pad));
        EXPECT_EQ(fake, frame_state(1000, (uint32_t)f)) << "frame " << f;
        EXPECT_EQ(pad, 0x100 + f);
    }
    EXPECT_EQ(rewind_bytes(), 0u);
    // At the oldest frame a step must fail, leave the caller's pad as it was and load nothing.
    uint16_t pad = 0xDEAD;
    int loads = fake_loads;
    EXPECT_FALSE(rewind_step(&pad));
    EXPECT_EQ(pad, 0xDEAD);
    EXPECT_EQ(fake_loads, loads);
}

TEST_F(Ring, PushAfterStepOnlyReplacesHead)
{
    rewind_reset(1 << 20);
    for (uint32_t f = 0; f < 5; f++) { fake = frame_state(256, f); rewind_push(0); }
    uint16_t pad;
    ASSERT_TRUE(rewind_step(&pad));
    EXPECT_EQ(rewind_frames(), 3);
    // After a step the machine equals the head, so pushing it again must not add a frame. Only the
    // different state 50 brings the count from 3 to 4.
    rewind_push(0);
    EXPECT_EQ(rewind_frames(), 3);
    fake = frame_state(256, 50);
    rewind_push(0);
    EXPECT_EQ(rewind_frames(), 4);
    ASSERT_TRUE(rewind_step(&pad));
    EXPECT_EQ(fake, frame_state(256, 3));
    // The machine is changed without a push, and restoring the head brings back frame 3, where the
    // last step ended.
    fake = frame_state(256, 99);
    rewind_restore_head();
    EXPECT_EQ(fake, frame_state(256, 3));
}

TEST_F(Ring, SizeChangeEmptiesTheRing)
{
    rewind_reset(1 << 20);
    for (uint32_t f = 0; f < 4; f++) { fake = frame_state(300, f); rewind_push(0); }
    ASSERT_EQ(rewind_frames(), 3);
    fake = frame_state(301, 9);
    // A delta needs two states of equal length. The 301-byte state therefore drops the older
    // frames and becomes the head alone, and the next push gives the first frame to step to.
    rewind_push(0);
    EXPECT_EQ(rewind_frames(), 0);
    EXPECT_EQ(rewind_bytes(), 0u);
    fake = frame_state(301, 10);
    rewind_push(0);
    EXPECT_EQ(rewind_frames(), 1);
}

TEST_F(Ring, OffDoesNothing)
{
    rewind_reset(0);
    for (uint32_t f = 0; f < 3; f++) { fake = frame_state(64, f); rewind_push(0); }
    EXPECT_EQ(rewind_frames(), 0);
    uint16_t pad;
    EXPECT_FALSE(rewind_step(&pad));
}

TEST_F(Ring, BudgetEvictsOldestButNeverTheNewest)
{
    // Each delta here is 8 bytes: two one-byte runs of 3 and the tail record.
    struct budget_case { uint64_t budget; int kept; };
    // A budget of 20 holds two deltas (16 bytes) but not three (24). Budgets 1 and 8 both keep
    // one, since the newest delta stays even when it is over budget, and 1000 holds all 19 from 20
    // pushes.
    const budget_case cases[] = {{1, 1}, {8, 1}, {20, 2}, {24, 3}, {1000, 19}};
    for (const budget_case &c : cases) {
        rewind_reset(c.budget);
        for (uint32_t f = 0; f < 20; f++) { fake = frame_state(200, f); rewind_push(0); }
        EXPECT_EQ(rewind_frames(), c.kept) << "budget " << c.budget;
        EXPECT_LE(rewind_bytes(), c.budget > 8 ? c.budget : 8u);
        uint16_t pad;
        ASSERT_TRUE(rewind_step(&pad));
        EXPECT_EQ(fake, frame_state(200, 18));
    }
}

TEST_F(Ring, HoldsAtMost65536Frames)
{
    // The budget is far above what these tiny deltas need, so the entry limit alone decides what
    // is dropped.
    rewind_reset(1ull << 32);
    const uint32_t pushes = REWIND_MAX_ENTRIES + 10;
    // The loop includes the value of pushes, so the limit plus 11 states go in and make the limit
    // plus 10 deltas. The ten oldest are dropped, and frame 10 is the furthest step back.
    for (uint32_t f = 0; f <= pushes; f++) { fake = frame_state(16, f); rewind_push((uint16_t)f); }
    EXPECT_EQ(rewind_frames(), REWIND_MAX_ENTRIES);
    uint16_t pad = 0;
    for (int k = 0; k < REWIND_MAX_ENTRIES; k++) ASSERT_TRUE(rewind_step(&pad));
    EXPECT_EQ(fake, frame_state(16, pushes - REWIND_MAX_ENTRIES));
    EXPECT_EQ(pad, (uint16_t)(pushes - REWIND_MAX_ENTRIES));
    EXPECT_FALSE(rewind_step(&pad));
}

// With the real state: stepping back restores the console's memory.
TEST(RewindMachine, RestoresWorkRam)
{
    rewind_set_provider(nullptr, nullptr);
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    m68k_pulse_reset();
    std::memset(bus.ram, 0, sizeof bus.ram);
    rewind_reset(64 << 20);
    std::vector<std::vector<uint8_t>> history;
    for (int f = 0; f < 10; f++) {
        // Each frame writes one more byte and keeps the earlier ones, so the snapshot of frame f
        // holds f + 1 set bytes. The program counter moves too, to show that processor state comes
        // back along with memory.
        bus.ram[f * 1000] = (uint8_t)(f + 1);
        m68ki_cpu.pc = 0x1000 + 2 * f;
        history.emplace_back(bus.ram, bus.ram + sizeof bus.ram);
        rewind_push(0);
    }
    for (int f = 8; f >= 0; f--) {
        uint16_t pad;
        ASSERT_TRUE(rewind_step(&pad));
        EXPECT_EQ(0, std::memcmp(bus.ram, history[f].data(), sizeof bus.ram)) << f;
        EXPECT_EQ(m68ki_cpu.pc, 0x1000u + 2 * f);
    }
    rewind_reset(0);
}

}  // namespace
