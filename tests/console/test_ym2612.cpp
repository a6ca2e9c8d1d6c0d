// The YM2612 model: register decoding, pitch, levels, envelopes, algorithms,
// LFO, SSG-EG, timers, CSM, DAC, panning and bit-exact save/restore.
#include "fm/ym2612.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Output samples per second. Multiplied by the 144 input clocks that make one sample, it gives an
// input clock of 7,670,453 Hz.
const double FS = 53267.03472222222;

// A chip with the host side of its timers counted as the sound module does:
// 144 input clocks per sample, expiry reported after the sample.
struct Rig {
    ym2612_chip chip;
    // Clocks left before timer A [0] and timer B [1] expire, as last set by the chip's callback
    // and counted down in sample(). -1 means stopped, which TimerFlagRules relies on.
    int32_t timer[2] = {-1, -1};
    int32_t last[2] = {0, 0};

    // The chip is given this Rig's address as the callback's user pointer. A copied Rig would hold
    // a chip whose timer calls still land in the first one, so copying is deleted.
    Rig() { ym2612_init(&chip, set_timer, this); }
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    static void set_timer(void *user, int t, int32_t clocks) { static_cast<Rig *>(user)->timer[t] = clocks; }

    void reg(int part, int r, int v)
    {
        // Each part has an address port and, right after it, a data port: ports 0 and 1 serve part
        // I, 2 and 3 part II. The register number must go first because the data write applies to
        // it.
        ym2612_write(&chip, part * 2, (uint8_t)r);
        ym2612_write(&chip, part * 2 + 1, (uint8_t)v);
    }
    // Operator register of channel ch (0..5), operator n (0..3 = op1..op4).
    void opreg(int ch, int n, int base, int v)
    {
        // The register map orders the operators 1, 3, 2, 4, so op2 sits at +8 and op3 at +4. TL of
        // op2 on channel 4 is part 1, 0x40 + 8 + 1 = 0x49.
        static const int off[4] = {0, 8, 4, 12};
        reg(ch / 3, base + off[n] + ch % 3, v);
    }
    void freq(int ch, int fnum, int block)
    {
        // The high byte is only latched; the pitch changes when the low byte arrives, so the order
        // matters. F 1081 (0x439) in block 4 is written as 0x24, then 0x39.
        reg(ch / 3, 0xA4 + ch % 3, (block << 3) | (fnum >> 8));
        reg(ch / 3, 0xA0 + ch % 3, fnum & 0xFF);
    }
    void key(int ch, int mask)
    {
        // The key register always lives in part I, and its channel code skips 3: channels 0 to 2
        // are coded 0 to 2, and channels 3 to 5 are coded 4 to 6.
        reg(0, 0x28, (mask << 4) | (ch < 3 ? ch : ch + 1));
    }
    void sample()
    {
        ym2612_generate(&chip, last);
        // Must follow the generate call. A timer that runs out here affects the next sample, and
        // the CSM and period tests count on that position.
        ym2612_count_timers(&chip, timer);
    }
    int chan(int ch) const { return chip.out[ch]; }
    // chip.op runs op1 to op4 within a channel, unlike the register offsets in opreg, so n means
    // the same operator in both helpers.
    const ym2612_op &op(int ch, int n) const { return chip.op[ch * 4 + n]; }
};

// Algorithm 7 with every operator silent except the ones in `audible`
// (TL 0, AR 31, MUL 1, no decay).
void patch(Rig &r, int ch, int alg, int audible, int fb = 0)
{
    r.reg(ch / 3, 0xB0 + ch % 3, (fb << 3) | alg);
    for (int n = 0; n < 4; n++) {
        r.opreg(ch, n, 0x30, 0x01);
        r.opreg(ch, n, 0x40, (audible >> n) & 1 ? 0 : 127);
        r.opreg(ch, n, 0x50, 31);
        r.opreg(ch, n, 0x60, 0);
        r.opreg(ch, n, 0x70, 0);
        r.opreg(ch, n, 0x80, 0x0F);
        r.opreg(ch, n, 0x90, 0);
    }
}

// Frequency of a channel's output from its rising zero crossings.
double measure_hz(Rig &r, int ch, int samples)
{
    double first = -1, lastx = -1;
    int count = 0, prev = r.chan(ch);
    for (int i = 1; i < samples; i++) {
        r.sample();
        int cur = r.chan(ch);
        if (prev < 0 && cur >= 0) {
            // Places the crossing between two samples by linear interpolation, which is what makes
            // a tolerance of one cent possible. From -30 to 10 the crossing lies 30/40 = 0.75 of a
            // sample after i - 1.
            double x = (i - 1) + (double)-prev / (cur - prev);
            if (first < 0)
                first = x;
            lastx = x;
            count++;
        }
        prev = cur;
    }
    // n crossings enclose n - 1 whole periods. With fewer than two there is no period to measure
    // and the result is 0.
    return count > 1 ? (count - 1) * FS / (lastx - first) : 0;
}

int peak(Rig &r, int ch, int samples, int *lowest = nullptr)
{
    // Both start outside the channel range of -256 to 255, so the first sample replaces them.
    int hi = -1000, lo = 1000;
    for (int i = 0; i < samples; i++) {
        r.sample();
        hi = std::max(hi, r.chan(ch));
        lo = std::min(lo, r.chan(ch));
    }
    if (lowest)
        *lowest = lo;
    return hi;
}

// Phase increment of each operator of channel ch: key on, one sample.
std::vector<uint32_t> increments(Rig &r, int ch)
{
    // The key-off makes sure the key-on is a real edge, which zeroes the phase. After one sample
    // the phase counter then equals one increment. Callers must set pitch and multiple first.
    r.key(ch, 0);
    r.key(ch, 15);
    r.sample();
    std::vector<uint32_t> v;
    for (int n = 0; n < 4; n++)
        v.push_back(r.op(ch, n).phase);
    return v;
}

TEST(Ym2612, CarrierPitchFollowsFnumBlockAndMultiple)
{
    // Expected Hz is increment * FS / 2^20. F 1081 in block 4 steps (1081 << 4) >> 1 = 8648,
    // giving 439.31 Hz. MUL 0 means one half, so F 644 gives 130.86 Hz in block 4 with MUL 0, just
    // as in block 3 with MUL 1.
    struct { int fnum, block, mul; double hz; } cases[] = {
        {1081, 4, 1, 439.31}, {644, 4, 1, 261.72}, {644, 3, 1, 130.86},
        {644, 4, 0, 130.86},  {644, 4, 15, 3925.8}, {1200, 2, 3, 365.85},
    };
    for (auto &c : cases) {
        Rig r;
        patch(r, 0, 7, 1);
        r.opreg(0, 0, 0x30, c.mul);
        r.freq(0, c.fnum, c.block);
        r.key(0, 1);
        double hz = measure_hz(r, 0, 53267);
        double cents = 1200 * std::log2(hz / c.hz);
        EXPECT_LT(std::fabs(cents), 1.0) << c.fnum << "/" << c.block << " mul " << c.mul << ": " << hz;
    }
}

TEST(Ym2612, PhaseCounterAdvancesByTheIncrement)
{
    Rig r;
    patch(r, 0, 7, 1);
    r.freq(0, 1081, 4);
    r.key(0, 1);
    for (int n = 1; n <= 1000; n++) {
        r.sample();
        // The phase is a 20-bit counter whose top ten bits index the sine, hence the shift and
        // mask. The first wrap comes at n = 122: 122 * 8648 = 1055056, which is 6480 past 2^20,
        // index 6.
        ASSERT_EQ(r.op(0, 0).phase >> 10, ((uint32_t)n * 8648 >> 10) & 0x3FF) << n;
    }
}

TEST(Ym2612, DetuneAndMultipleIncrements)
{
    // KC 31 is block 7 with F 0x7FF: base (0x7FF << 7) >> 1 = 131008.
    struct { int fnum, block, dt, mul; uint32_t inc; } cases[] = {
        {0x7FF, 7, 0, 1, 131008}, {0x7FF, 7, 3, 1, 131030}, {0x7FF, 7, 7, 1, 130986},
        {0x7FF, 7, 4, 1, 131008}, {0x7FF, 7, 1, 1, 131015}, {0x7FF, 7, 2, 2, 2 * 131024},
        {1, 0, 7, 1, 0x1FFFE},    {1081, 4, 0, 0, 4324},    {1081, 4, 0, 15, 15 * 8648},
        {1081, 4, 1, 1, 8648 + 2}, {1081, 4, 5, 1, 8648 - 2},
    };
    for (auto &c : cases) {
        Rig r;
        patch(r, 0, 7, 1);
        r.opreg(0, 0, 0x30, (c.dt << 4) | c.mul);
        r.freq(0, c.fnum, c.block);
        EXPECT_EQ(increments(r, 0)[0], c.inc) << c.fnum << "/" << c.block << " DT " << c.dt << " MUL " << c.mul;
    }
}

TEST(Ym2612, FrequencyHighByteLatch)
{
    struct W { int part, r, v; };
    // 0x22 then 0x69 means block 4, F 0x269 = 617, so the increment is (617 << 4) >> 1 = 4936.
    // With an empty latch 0x69 is F 105 in block 0, and 105 >> 1 = 52. Likewise 0xA9 = 0x40
    // without a 0xAD write gives 64 >> 1 = 32.
    struct { const char *what; std::vector<W> writes; int ch; uint32_t op1, op4; } cases[] = {
        {"high then low", {{0, 0xA4, 0x22}, {0, 0xA0, 0x69}}, 0, 4936, 4936},
        {"a lone high write changes nothing", {{0, 0xA4, 0x22}, {0, 0xA0, 0x69}, {0, 0xA4, 0x3F}}, 0, 4936, 4936},
        {"a low write alone takes the empty latch", {{0, 0xA0, 0x69}}, 0, 52, 52},
        {"the latch is shared by the channels", {{0, 0xA4, 0x22}, {0, 0xA1, 0x69}}, 1, 4936, 4936},
        {"part II uses the same latch", {{0, 0xA4, 0x22}, {1, 0xA2, 0x69}}, 5, 4936, 4936},
        {"special mode off: op1 of ch3 ignores A9",
         {{0, 0xA6, 0x22}, {0, 0xA2, 0x69}, {0, 0xAD, 0x1A}, {0, 0xA9, 0x40}}, 2, 4936, 4936},
        {"special mode: op1 of ch3 takes AD/A9",
         {{0, 0x27, 0x40}, {0, 0xA6, 0x22}, {0, 0xA2, 0x69}, {0, 0xAD, 0x1A}, {0, 0xA9, 0x40}}, 2,
         (0x240u << 3) >> 1, 4936},
        {"A8-AA take the AC-AE latch, not A4-A6's",
         {{0, 0x27, 0x40}, {0, 0xA6, 0x22}, {0, 0xA2, 0x69}, {0, 0xA9, 0x40}}, 2, 32, 4936},
    };
    for (auto &c : cases) {
        Rig r;
        patch(r, c.ch, 7, 15);
        for (auto &w : c.writes)
            r.reg(w.part, w.r, w.v);
        auto inc = increments(r, c.ch);
        EXPECT_EQ(inc[0], c.op1) << c.what;
        EXPECT_EQ(inc[3], c.op4) << c.what;
    }
}

TEST(Ym2612, SpecialModeGivesEachCh3OperatorItsOwnPitch)
{
    Rig r;
    patch(r, 2, 7, 15);
    r.reg(0, 0x27, 0x40);
    // Low-byte registers for op1, op2 and op3 in that order; each high byte is 4 above. Op4 keeps
    // the channel's ordinary A2/A6 pitch, which is why freq() is also called. Op2 gets F 0x120 in
    // block 4: (288 << 4) >> 1 = 2304.
    const int low[3] = {0xA9, 0xAA, 0xA8};
    for (int n = 0; n < 3; n++) {
        r.reg(0, low[n] + 4, 0x20 | n);
        r.reg(0, low[n], 0x10 * (n + 1));
    }
    r.freq(2, 0x300, 4);
    auto inc = increments(r, 2);
    for (int n = 0; n < 3; n++)
        EXPECT_EQ(inc[n], (uint32_t)(((n << 8) | (0x10 * (n + 1))) << 4) >> 1) << "op" << n + 1;
    EXPECT_EQ(inc[3], (0x300u << 4) >> 1);
}

TEST(Ym2612, KeyRegisterSelectsChannelAndOperators)
{
    // The high nibble is the operator mask and the low three bits the channel code: 0xA6 keys op2
    // and op4 of channel 5. Codes 3 and 7 address no channel, shown as ch -1, and must key
    // nothing.
    struct { int value; int ch; int mask; } cases[] = {
        {0xF0, 0, 15}, {0x11, 1, 1}, {0x22, 2, 2}, {0x44, 3, 4}, {0x85, 4, 8}, {0xA6, 5, 10},
        {0xF3, -1, 0}, {0xF7, -1, 0},
    };
    for (auto &c : cases) {
        Rig r;
        r.reg(0, 0x28, c.value);
        for (int ch = 0; ch < 6; ch++)
            for (int n = 0; n < 4; n++) {
                bool on = ch == c.ch && ((c.mask >> n) & 1);
                EXPECT_EQ(r.op(ch, n).key, on ? 1 : 0) << std::hex << c.value << " ch" << ch << " op" << n + 1;
                // Checked without generating a sample, so the write itself has to change the
                // state. No patch is loaded and AR is still 0, so a keyed operator stays in ATTACK
                // instead of moving straight on to DECAY.
                EXPECT_EQ(r.op(ch, n).eg_state, on ? YM2612_ATTACK : YM2612_RELEASE);
            }
    }
    Rig r;
    r.reg(1, 0x28, 0xF0);  // part II has no key register
    for (int i = 0; i < 24; i++)
        EXPECT_EQ(r.chip.op[i].key, 0);
}

TEST(Ym2612, TotalLevelSteps)
{
    // F 1024 block 1 moves the phase one step a sample, so the peak is hit.
    struct { int tl, hi, lo; } cases[] = {
        {0, 255, -256}, {1, 234, -235}, {8, 127, -128}, {16, 63, -64}, {24, 31, -32}, {127, 0, 0},
    };
    for (auto &c : cases) {
        Rig r;
        patch(r, 0, 7, 1);
        r.opreg(0, 0, 0x40, c.tl);
        r.freq(0, 1024, 1);
        r.key(0, 1);
        int lo, hi = peak(r, 0, 2048, &lo);
        EXPECT_EQ(hi, c.hi) << "TL " << c.tl;
        EXPECT_EQ(lo, c.lo) << "TL " << c.tl;
    }
}

TEST(Ym2612, CarriersAreShiftedThenSummedAndClipped)
{
    Rig r;
    patch(r, 0, 7, 15);
    r.freq(0, 1024, 1);
    r.key(0, 15);
    // Four full carriers in phase would add up to 1020 and -1024, so both ends show the clip.
    int lo, hi = peak(r, 0, 2048, &lo);
    EXPECT_EQ(hi, 255);
    EXPECT_EQ(lo, -256);
    Rig h;
    patch(h, 0, 7, 3);
    h.opreg(0, 0, 0x40, 8);
    h.opreg(0, 1, 0x40, 8);
    h.freq(0, 1024, 1);
    h.key(0, 3);
    hi = peak(h, 0, 2048, &lo);
    // This tells the order of the two steps apart. Adding first would give 8168 >> 5 = 255, while
    // shifting each carrier first gives 127 + 127.
    EXPECT_EQ(hi, 254);  // two (4084 >> 5) = 127
    EXPECT_EQ(lo, -256);
}

TEST(Ym2612, EachAlgorithmsCarriersAndDirectLinks)
{
    // carriers[alg] as an op mask; links[alg] lists modulator -> carrier pairs.
    const int carriers[8] = {8, 8, 8, 8, 10, 14, 14, 15};
    struct L { int m, c; };
    const std::vector<L> links[8] = {
        {{2, 3}}, {{2, 3}}, {{0, 3}, {2, 3}}, {{1, 3}, {2, 3}}, {{0, 1}, {2, 3}},
        {{0, 1}, {0, 2}, {0, 3}}, {{0, 1}}, {},
    };
    for (int alg = 0; alg < 8; alg++) {
        for (int n = 0; n < 4; n++) {
            Rig r;
            // One operator is audible while all four are keyed. A modulator alone must give no
            // sound, since the carrier it drives is at TL 127.
            patch(r, 0, alg, 1 << n);
            r.freq(0, 700, 4);
            r.key(0, 15);
            int lo, hi = peak(r, 0, 4000, &lo);
            bool carrier = (carriers[alg] >> n) & 1;
            EXPECT_EQ(hi > 200, carrier) << "alg " << alg << " op" << n + 1;
            EXPECT_EQ(lo < -200, carrier) << "alg " << alg << " op" << n + 1;
        }
        for (int m = 0; m < 4; m++)
            for (int c = 0; c < 4; c++) {
                if (m == c || !((carriers[alg] >> c) & 1))
                    continue;
                bool linked = false;
                for (auto &l : links[alg])
                    linked |= l.m == m && l.c == c;
                Rig alone, both;
                for (Rig *r : {&alone, &both}) {
                    // The two rigs differ only in whether operator m is audible, and operators
                    // other than m and c are silent. A difference can therefore come only from a
                    // direct link m -> c, not from a path through a third operator.
                    patch(*r, 0, alg, (1 << c) | (r == &both ? 1 << m : 0));
                    r->opreg(0, m, 0x30, 0x03);
                    r->freq(0, 700, 4);
                    r->key(0, 15);
                }
                long diff = 0;
                for (int i = 0; i < 2000; i++) {
                    alone.sample();
                    both.sample();
                    diff += std::abs(both.chan(0) - alone.chan(0));
                }
                if ((carriers[alg] >> m) & 1)
                    continue;  // both carriers: the sum differs anyway
                // The limit of 2000 over 2000 samples asks for a mean change of more than one
                // output unit.
                EXPECT_EQ(diff > 2000, linked) << "alg " << alg << " op" << m + 1 << " -> op" << c + 1;
            }
    }
}

TEST(Ym2612, EveryOperatorReachesTheOutputInEveryAlgorithm)
{
    // Silencing any one operator of a full voice must change the sound:
    // catches a link that was dropped, including those into modulators.
    for (int alg = 0; alg < 8; alg++)
        for (int m = 0; m < 4; m++) {
            Rig full, less;
            patch(full, 0, alg, 15);
            patch(less, 0, alg, 15 & ~(1 << m));
            for (Rig *r : {&full, &less}) {
                // A different multiple for each operator keeps any two from producing the same
                // wave, so one operator cannot stand in for the one that was silenced.
                for (int n = 0; n < 4; n++)
                    r->opreg(0, n, 0x30, n + 1);
                r->freq(0, 700, 4);
                r->key(0, 15);
            }
            long diff = 0;
            for (int i = 0; i < 2000; i++) {
                full.sample();
                less.sample();
                diff += std::abs(full.chan(0) - less.chan(0));
            }
            EXPECT_GT(diff, 2000) << "alg " << alg << " op" << m + 1;
        }
}

TEST(Ym2612, FeedbackBendsOp1Only)
{
    // FB 0 gives the same pure sine as op2; more feedback moves further away.
    long diffs[8];
    for (int fb = 0; fb < 8; fb++) {
        // In algorithm 7 both operators go straight to the output. The same feedback value is
        // written to both rigs, but only op1 is heard in a and only op2 in b, so b is the
        // undistorted reference. 4096 samples are four whole cycles.
        Rig a, b;
        patch(a, 0, 7, 1, fb);
        patch(b, 0, 7, 2, fb);
        for (Rig *r : {&a, &b}) {
            r->freq(0, 1024, 1);
            r->key(0, 15);
        }
        long diff = 0;
        for (int i = 0; i < 4096; i++) {
            a.sample();
            b.sample();
            diff += std::abs(a.chan(0) - b.chan(0));
        }
        diffs[fb] = diff;
    }
    EXPECT_EQ(diffs[0], 0);
    for (int fb = 1; fb < 8; fb++)
        EXPECT_GT(diffs[fb], 0) << "FB " << fb;
    EXPECT_GT(diffs[2], diffs[1]);
    EXPECT_GT(diffs[7], 4 * diffs[1]);
}

// Samples from key-on until the operator's attenuation reaches `target`.
int eg_samples(Rig &r, int target, int limit)
{
    for (int i = 1; i <= limit; i++) {
        r.sample();
        if (r.op(0, 0).att == target)
            return i;
    }
    return -1;
}

TEST(Ym2612, AttackTimes)
{
    // R_eff = 2 AR + (KC >> (3 - RS)); block 0 gives KC 0, block 7 F 0x7FF KC 31.
    struct { int ar, rs, block, fnum; int samples; } cases[] = {
        {31, 0, 0, 0x100, 0}, {30, 0, 0, 0x100, 30}, {28, 0, 0, 0x100, 63}, {24, 0, 0, 0x100, 219},
        {15, 3, 7, 0x7FF, 30}, {14, 3, 7, 0x100, 63}, {21, 2, 7, 0x100, 63}, {30, 0, 7, 0x7FF, 0},
    };
    for (auto &c : cases) {
        Rig r;
        patch(r, 0, 7, 1);
        r.opreg(0, 0, 0x50, (c.rs << 6) | c.ar);
        r.freq(0, c.fnum, c.block);
        r.key(0, 1);
        if (c.samples == 0) {
            // No sample has been generated yet: at these rates the key-on write must bring the
            // attenuation to 0 by itself.
            EXPECT_EQ(r.op(0, 0).att, 0) << "AR " << c.ar;
            continue;
        }
        int n = eg_samples(r, 0, 10000);
        // The envelope moves once every three samples, so a margin of 3 allows for where in that
        // cycle the key-on fell.
        EXPECT_NEAR(n, c.samples, 3) << "AR " << c.ar << " RS " << c.rs;
    }
    Rig r;  // AR 0 never attacks
    patch(r, 0, 7, 1);
    r.opreg(0, 0, 0x50, 0);
    r.key(0, 1);
    EXPECT_EQ(eg_samples(r, 0, 3000), -1);
    EXPECT_EQ(r.op(0, 0).att, 0x3FF);
}

TEST(Ym2612, DecayAndReleaseTimes)
{
    // D1R equals D2R so that the slope stays the same past the sustain level. The release rows use
    // decay rates of 0, which leaves the attenuation at 0 until the key-off.
    struct { int d1r, d2r, rr; bool release; int samples; } cases[] = {
        {22, 22, 0, false, 6138}, {20, 20, 0, false, 12276}, {16, 16, 0, false, 49104},
        {30, 30, 0, false, 384},  {0, 0, 15, true, 384},     {0, 0, 7, true, 65472},
    };
    for (auto &c : cases) {
        Rig r;
        patch(r, 0, 7, 1);
        r.opreg(0, 0, 0x60, c.d1r);
        r.opreg(0, 0, 0x70, c.d2r);
        r.opreg(0, 0, 0x80, 0xF0 | c.rr);
        r.freq(0, 0x100, 0);
        r.key(0, 1);
        // No sample is needed in between: AR 31 has already brought the level to 0, so the release
        // covers the whole range up to 0x3FF.
        if (c.release)
            r.key(0, 0);
        int n = eg_samples(r, 0x3FF, 100000);
        EXPECT_NEAR(n, c.samples, c.samples / 100 + 24) << c.d1r << "/" << c.rr;
    }
}

TEST(Ym2612, EnvelopePhasesAndSustainLevel)
{
    // The sustain level is D1L * 32, so 7 gives 224. D1L 15 is the exception and stands for 31 *
    // 32 = 0x3E0. D2R is 0 from patch(), so the attenuation stays exactly where the decay stopped.
    struct { int d1l; int level; } cases[] = {{0, 0}, {1, 32}, {7, 224}, {14, 448}, {15, 0x3E0}};
    for (auto &c : cases) {
        Rig r;
        patch(r, 0, 7, 1);
        r.opreg(0, 0, 0x60, 26);
        r.opreg(0, 0, 0x80, c.d1l << 4);
        r.key(0, 1);
        EXPECT_EQ(r.op(0, 0).eg_state, YM2612_DECAY);
        for (int i = 0; i < 6000; i++)
            r.sample();
        EXPECT_EQ(r.op(0, 0).att, c.level) << "D1L " << c.d1l;
        EXPECT_EQ(r.op(0, 0).eg_state, YM2612_SUSTAIN);
        r.key(0, 0);
        EXPECT_EQ(r.op(0, 0).eg_state, YM2612_RELEASE);
    }
}

TEST(Ym2612, KeyEdges)
{
    Rig r;
    patch(r, 0, 7, 1);
    // A slow attack, so that after 2000 samples the operator is still in ATTACK, partway between
    // silence and full level. The repeated key-on can then be seen to change neither phase, level
    // nor state.
    r.opreg(0, 0, 0x50, 10);
    r.opreg(0, 0, 0x80, 0x0F);
    r.freq(0, 1081, 4);
    r.key(0, 1);
    for (int i = 0; i < 2000; i++)
        r.sample();
    uint32_t phase = r.op(0, 0).phase;
    int att = r.op(0, 0).att;
    EXPECT_LT(att, 0x3FF);
    r.key(0, 1);  // on while on: nothing
    EXPECT_EQ(r.op(0, 0).phase, phase);
    EXPECT_EQ(r.op(0, 0).att, att);
    EXPECT_EQ(r.op(0, 0).eg_state, YM2612_ATTACK);
    r.key(0, 0);
    EXPECT_EQ(r.op(0, 0).eg_state, YM2612_RELEASE);
    // Far short of the 384 samples a full release takes at RR 15, so there is a level left for the
    // new attack to start from.
    for (int i = 0; i < 30; i++)
        r.sample();
    att = r.op(0, 0).att;
    EXPECT_LT(att, 0x3FF);
    r.key(0, 1);  // off -> on: phase 0, attack from the current level
    EXPECT_EQ(r.op(0, 0).phase, 0u);
    EXPECT_EQ(r.op(0, 0).att, att);
    EXPECT_EQ(r.op(0, 0).eg_state, YM2612_ATTACK);
}

TEST(Ym2612, LfoPeriods)
{
    // Samples per LFO step at each rate; a cycle has 128 steps. Rate 7 takes 6 * 128 = 768 samples
    // and first reaches the AM peak of 126 at step 63, sample 378. The strict comparison in the
    // loop keeps that first arrival.
    const int steps[8] = {109, 78, 72, 68, 63, 45, 9, 6};
    for (int rate = 0; rate < 8; rate++) {
        Rig r;
        r.reg(0, 0x22, 8 | rate);
        int period = 128 * steps[rate], top = 0, at_top = -1;
        for (int i = 1; i <= period; i++) {
            r.sample();
            if (r.chip.lfo_am > top) {
                top = r.chip.lfo_am;
                at_top = i;
            }
        }
        EXPECT_EQ(top, 126) << rate;
        EXPECT_EQ(at_top, 63 * steps[rate]) << rate;
        EXPECT_EQ(r.chip.lfo_counter, 0u) << rate;  // a whole cycle, back to step 0
    }
    Rig off;
    // The rate is set but the enable bit, 8, is clear, so the counter must stay at 0.
    off.reg(0, 0x22, 0x07);
    for (int i = 0; i < 1000; i++)
        off.sample();
    EXPECT_EQ(off.chip.lfo_counter, 0u);
    EXPECT_EQ(off.chip.lfo_am, 0);
}

TEST(Ym2612, LfoAmplitudeModulationDepth)
{
    // One attenuation unit is 0.09375 dB. AMS 3 applies the full 126 units, 11.8 dB, which takes
    // 255 down to about 65; AMS 2 applies half of that and ends near 129. The last row shows that
    // AMS does nothing when the operator's own AM bit is clear.
    struct { int ams; bool am_bit; int min_peak; } cases[] = {
        {0, true, 255}, {1, true, 217}, {2, true, 129}, {3, true, 65}, {3, false, 255},
    };
    for (auto &c : cases) {
        Rig r;
        patch(r, 0, 7, 1);
        r.opreg(0, 0, 0x60, c.am_bit ? 0x80 : 0);
        r.reg(0, 0xB4, 0xC0 | (c.ams << 4));
        r.reg(0, 0x22, 0x0E);  // 1152 samples a cycle
        r.freq(0, 1024, 7);    // a 16-sample tone through the peak
        r.key(0, 1);
        int lowest_peak = 1000, highest = 0;
        // 150 windows of 16 samples are 2400 samples, more than two LFO cycles, so both the
        // deepest and the shallowest point are met.
        for (int w = 0; w < 150; w++) {
            int p = peak(r, 0, 16);
            lowest_peak = std::min(lowest_peak, p);
            highest = std::max(highest, p);
        }
        EXPECT_NEAR(lowest_peak, c.min_peak, 2) << "AMS " << c.ams;
        EXPECT_EQ(highest, 255) << "AMS " << c.ams;
    }
}

TEST(Ym2612, LfoPhaseModulationDepth)
{
    const int depth[8] = {0, 2, 4, 6, 8, 12, 24, 48};
    for (int pms = 0; pms < 8; pms++) {
        Rig r;
        patch(r, 0, 7, 1);
        r.reg(0, 0xB4, 0xC0 | pms);
        r.reg(0, 0x22, 0x0F);
        // In block 1 the shifts up and down by one cancel, so each phase step shows the modulated
        // F-number directly and depth[] can be compared without scaling.
        r.freq(0, 0x400, 1);  // increment = F'
        r.key(0, 1);
        uint32_t lo = ~0u, hi = 0, prev = r.op(0, 0).phase;
        for (int i = 0; i < 768 * 2; i++) {
            r.sample();
            // The mask keeps the difference correct when the 20-bit phase wraps, which happens
            // about every 1024 samples here.
            uint32_t d = (r.op(0, 0).phase - prev) & 0xFFFFF;
            prev = r.op(0, 0).phase;
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        EXPECT_EQ(hi, 0x400u + depth[pms]) << "PMS " << pms;
        EXPECT_EQ(lo, 0x400u - depth[pms]) << "PMS " << pms;
    }
}

// Loudness per 16-sample window of a tone that passes its peak each window.
std::vector<int> ssg_envelope(int shape, int windows)
{
    Rig r;
    patch(r, 0, 7, 1);
    // An SSG-EG ramp spans 512 units: about 73 ticks of three samples, or some 220 samples. That
    // is close to 14 windows per ramp.
    r.opreg(0, 0, 0x60, 24);  // about 7 units a tick with SSG-EG
    r.opreg(0, 0, 0x70, 24);
    r.opreg(0, 0, 0x80, 0xF0);
    r.opreg(0, 0, 0x90, shape);
    r.freq(0, 1024, 7);
    r.key(0, 1);
    std::vector<int> env;
    for (int w = 0; w < windows; w++)
        env.push_back(peak(r, 0, 16));
    return env;
}

TEST(Ym2612, SsgEgShapes)
{
    enum Kind { SAW, TRIANGLE, SILENT, LOUD };
    // Shapes 12 to 15 are 8 to 11 inverted, so they rise first. SAW repeats with a jump, TRIANGLE
    // turns around, and the other two hold a level after the first ramp.
    struct { int shape; bool falls_first; Kind kind; } cases[] = {
        {8, true, SAW},  {9, true, SILENT},  {10, true, TRIANGLE},  {11, true, LOUD},
        {12, false, SAW}, {13, false, LOUD}, {14, false, TRIANGLE}, {15, false, SILENT},
    };
    for (auto &c : cases) {
        auto env = ssg_envelope(c.shape, 160);  // 2560 samples, about 11 ramps
        EXPECT_EQ(env[1] > env[3], c.falls_first) << "shape " << c.shape;
        int jumps = 0, turns = 0, dir = 0;
        for (size_t i = 1; i < env.size(); i++) {
            int d = env[i] - env[i - 1];
            if (std::abs(d) > 120)
                jumps++;
            int s = d > 0 ? 1 : d < 0 ? -1 : 0;
            // A jump is not counted as a turn, but it does update dir, so the slope after it can
            // add one. That is harmless because turns is read only for TRIANGLE, which must have
            // no jumps.
            if (s && dir && s != dir && std::abs(d) <= 120)
                turns++;
            if (s)
                dir = s;
        }
        std::vector<int> tail(env.end() - 10, env.end());
        switch (c.kind) {
        case SAW:
            EXPECT_GE(jumps, 4) << "shape " << c.shape;
            break;
        case TRIANGLE:
            EXPECT_EQ(jumps, 0) << "shape " << c.shape;
            EXPECT_GE(turns, 3) << "shape " << c.shape;
            break;
        case SILENT:
            for (int v : tail)
                EXPECT_EQ(v, 0) << "shape " << c.shape;
            break;
        case LOUD:
            for (int v : tail)
                EXPECT_EQ(v, 255) << "shape " << c.shape;
            break;
        }
    }
}

TEST(Ym2612, TimerPeriodsAndFlags)
{
    // Timer A lasts 1024 - NA samples and timer B 16 * (256 - NB): 0xC8 is 200, so 56 * 16 = 896.
    // Mode 0x05 loads A and enables its flag; 0x0A does the same for B. The value's low two bits
    // also fill 0x25, so 0xFF makes NA 1023.
    struct { int reg, value, mode; int period; uint8_t flag; } cases[] = {
        {0x24, 0xFF, 0x05, 1, 1},     {0x24, 0x00, 0x05, 1024, 1}, {0x24, 0x80, 0x05, 512, 1},
        {0x26, 0xFF, 0x0A, 16, 2},    {0x26, 0x00, 0x0A, 4096, 2}, {0x26, 0xC8, 0x0A, 896, 2},
    };
    for (auto &c : cases) {
        Rig r;
        r.reg(0, c.reg, c.value);
        if (c.reg == 0x24)
            r.reg(0, 0x25, c.value & 3);
        r.reg(0, 0x27, c.mode);
        std::vector<int> hits;
        // Four and a half periods leave room for four expiries, so an extra or a missing one shows
        // up in the count.
        for (int i = 1; i <= c.period * 4 + c.period / 2; i++) {
            r.sample();
            uint8_t s = ym2612_read_status(&r.chip);
            EXPECT_EQ(s & ~c.flag & 3, 0);
            if (s & c.flag) {
                hits.push_back(i);
                // The reset bits lie four above the flags. The load bit is written again as 1, and
                // the exact multiples expected below prove that this does not restart the count.
                r.reg(0, 0x27, c.mode | (c.flag << 4));  // reset the flag, keep running
            }
        }
        ASSERT_EQ(hits.size(), 4u) << std::hex << c.reg << " " << c.value;
        for (size_t k = 0; k < hits.size(); k++)
            EXPECT_EQ(hits[k], (int)(k + 1) * c.period);
    }
}

TEST(Ym2612, TimerFlagRules)
{
    Rig r;
    r.reg(0, 0x24, 0xFF);
    r.reg(0, 0x25, 0x03);
    r.reg(0, 0x26, 0xFF);
    r.reg(0, 0x27, 0x03);  // both run, neither may set its flag
    for (int i = 0; i < 64; i++)
        r.sample();
    EXPECT_EQ(ym2612_read_status(&r.chip), 0);
    r.reg(0, 0x27, 0x0F);
    for (int i = 0; i < 64; i++)
        r.sample();
    EXPECT_EQ(ym2612_read_status(&r.chip), 3);
    r.reg(0, 0x27, 0x13);  // resets A only, disables both
    EXPECT_EQ(ym2612_read_status(&r.chip), 2);
    for (int i = 0; i < 64; i++)
        r.sample();
    EXPECT_EQ(ym2612_read_status(&r.chip), 2);  // stays until reset
    r.reg(0, 0x27, 0x20);
    EXPECT_EQ(ym2612_read_status(&r.chip), 0);
    EXPECT_EQ(r.timer[0], -1);  // clearing the load bits stops both
    EXPECT_EQ(r.timer[1], -1);
    r.reg(1, 0x27, 0x0F);  // not a register of part II
    EXPECT_EQ(r.timer[0], -1);

    // A new NA is used at the next reload, not at once.
    Rig n;
    n.reg(0, 0x24, 0xF0);  // NA 960: 64 samples
    n.reg(0, 0x27, 0x05);
    for (int i = 0; i < 10; i++)
        n.sample();
    n.reg(0, 0x24, 0xFF);  // NA 1020: 4 samples
    // Ten of the 64 samples have passed, so 54 are left. The new NA must not shorten them.
    EXPECT_EQ(n.timer[0], 144 * 54);
    for (int i = 0; i < 54; i++)
        n.sample();
    EXPECT_EQ(ym2612_read_status(&n.chip), 1);
    EXPECT_EQ(n.timer[0], 144 * 4);
}

TEST(Ym2612, CsmKeysChannel3OnAtTimerA)
{
    // CSM runs only for mode 0x80. 0x40 gives channel 3 separate pitches without keying, and 0x00
    // is the normal mode.
    for (int mode : {0x80, 0x40, 0x00}) {
        Rig r;
        patch(r, 2, 7, 8);
        r.opreg(2, 3, 0x80, 0x0F);  // fast release
        r.freq(2, 1081, 4);
        r.reg(0, 0x24, 0xFA);  // NA 1000: 24 samples
        r.reg(0, 0x27, mode | 0x05);
        int keyed = 0, heard = 0;
        for (int i = 1; i <= 24 * 5; i++) {
            r.sample();
            // Timer A expires in the count after a sample, so the key-on is visible at samples 24,
            // 48 and so on, before the phase has moved. The next sample must drop it again, or
            // keyed would exceed 5. The timer flag is left set throughout, which does not stop
            // further key-ons.
            if (r.op(2, 3).key) {
                keyed++;
                EXPECT_EQ(i % 24, 0) << "key-on right after an overflow";
                EXPECT_EQ(r.op(2, 3).phase, 0u);
            }
            heard += r.chan(2) != 0;
        }
        EXPECT_EQ(keyed, mode == 0x80 ? 5 : 0) << std::hex << mode;
        EXPECT_EQ(heard > 0, mode == 0x80) << std::hex << mode;
    }
    Rig held;  // operators keyed by 0x28 stay on
    patch(held, 2, 7, 8);
    held.reg(0, 0x24, 0xFA);
    held.reg(0, 0x27, 0x85);
    held.key(2, 8);
    // These 100 samples contain four overflows; the key-off that ends each CSM pulse must leave an
    // operator keyed by register alone.
    for (int i = 0; i < 100; i++) {
        held.sample();
        ASSERT_EQ(held.op(2, 3).key, 1);
        ASSERT_NE(held.op(2, 3).eg_state, YM2612_RELEASE);
    }
}

TEST(Ym2612, DacReplacesChannel6)
{
    // The value is (data - 0x80) * 2, so 0x80 is silence and 0x81 gives 2.
    struct { int data; int value; } cases[] = {{0xFF, 254}, {0x80, 0}, {0x00, -256}, {0x81, 2}};
    for (auto &c : cases) {
        Rig r;
        patch(r, 5, 7, 1);
        r.freq(5, 1081, 4);
        r.key(5, 1);
        r.reg(0, 0x2B, 0x80);
        r.reg(0, 0x2A, c.data);
        for (int i = 0; i < 300; i++) {
            r.sample();
            ASSERT_EQ(r.chan(5), c.value);
            ASSERT_EQ(r.last[0], c.value);
            ASSERT_EQ(r.last[1], c.value);
        }
        r.reg(0, 0x2B, 0x00);  // the FM voice kept running underneath
        // A cycle at this pitch is about 121 samples, so 200 are enough to pass its peak.
        int hi = peak(r, 5, 200);
        EXPECT_GT(hi, 200);
    }
}

TEST(Ym2612, Panning)
{
    struct { int lr; bool left, right; } cases[] = {
        {0xC0, true, true}, {0x80, true, false}, {0x40, false, true}, {0x00, false, false},
    };
    for (auto &c : cases)
        for (int ch : {0, 4}) {
            Rig r;
            patch(r, ch, 7, 1);
            r.reg(ch / 3, 0xB4 + ch % 3, c.lr);
            r.freq(ch, 1081, 4);
            r.key(ch, 1);
            int nonzero = 0;
            for (int i = 0; i < 500; i++) {
                r.sample();
                ASSERT_EQ(r.last[0], c.left ? r.chan(ch) : 0);
                ASSERT_EQ(r.last[1], c.right ? r.chan(ch) : 0);
                // chan() is the level before panning. Counting it shows that the voice was
                // sounding even when both sides are off and the outputs are 0.
                nonzero += r.chan(ch) != 0;
            }
            EXPECT_GT(nonzero, 400);
        }
    Rig fresh;  // L and R are set at power-on
    for (int p = 0; p < 2; p++)
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(fresh.chip.regs[p * 0x100 + 0xB4 + c] & 0xC0, 0xC0);
}

// A busy patch on every channel: all algorithms, feedback, LFO, SSG-EG,
// special mode, timers and the DAC.
void busy_song(Rig &r)
{
    r.reg(0, 0x22, 0x0B);
    for (int ch = 0; ch < 6; ch++) {
        patch(r, ch, ch + 1, 15, ch + 1);
        for (int n = 0; n < 4; n++) {
            r.opreg(ch, n, 0x30, ((ch + n) & 7) << 4 | (n + 1));
            r.opreg(ch, n, 0x40, n == 3 ? 4 : 20 + ch * 3);
            r.opreg(ch, n, 0x50, 0x40 | (20 + n));
            r.opreg(ch, n, 0x60, 0x80 | (8 + ch));
            r.opreg(ch, n, 0x70, 5);
            r.opreg(ch, n, 0x80, 0x36);
            r.opreg(ch, n, 0x90, ch == 4 ? 0x0A : 0);
        }
        // PMS takes the channel number and AMS its low two bits, so the channels get different LFO
        // depths.
        r.reg(ch / 3, 0xB4 + ch % 3, 0xC0 | (ch & 3) << 4 | ch);
        r.freq(ch, 600 + 97 * ch, 3 + ch % 3);
        r.key(ch, 15);
    }
    r.reg(0, 0x26, 0xF0);
    r.reg(0, 0x24, 0xC0);
    // Special mode with both timers loaded and their flags enabled. It comes after the period
    // registers so that the first countdown already uses them.
    r.reg(0, 0x27, 0x4F);
}

std::vector<int32_t> run(Rig &r, int samples)
{
    std::vector<int32_t> v;
    for (int i = 0; i < samples; i++) {
        r.sample();
        v.push_back(r.last[0]);
        v.push_back(r.last[1]);
        // Key changes come at samples 500, 1500 and so on. Even thousands key off channels 0, 2
        // and 4 in turn; odd ones write key-on to 1, 3 and 5. They depend only on i, so two chips
        // given the same count receive the same writes.
        if (i % 1000 == 500)
            r.key(i / 1000 % 6, i / 1000 % 2 ? 15 : 0);
        if (i % 700 == 0)
            r.reg(0, 0x2A, i & 0xFF);
    }
    return v;
}

TEST(Ym2612, Deterministic)
{
    Rig a, b;
    busy_song(a);
    busy_song(b);
    auto va = run(a, 20000), vb = run(b, 20000);
    EXPECT_EQ(va, vb);
    long energy = 0;
    for (int32_t s : va)
        energy += std::abs(s);
    // Two silent streams would also compare equal, so a mean of over 100 per sample, left and
    // right together, is required.
    EXPECT_GT(energy, 20000L * 100);
}

TEST(Ym2612, OperatorCachesMatchAFullRebuildAfterEveryWrite)
{
    // Random writes over the whole register map, special mode and keys
    // included: the chip that rebuilds only what a write can change keeps
    // every cache entry and sample equal to one that rebuilds all of them.
    Rig a, b;
    busy_song(a);
    busy_song(b);
    std::mt19937 gen(7);
    for (int i = 0; i < 20000; i++) {
        if (i % 3 == 0) {
            // Covers registers 0x21 to 0xB6 in either part. The seed is fixed, so a failure
            // repeats at the same sample.
            int part = (int)(gen() & 1), r = 0x21 + (int)(gen() % 0x96);
            int v = (int)(gen() & 0xFF);
            if (r == 0x27) v &= 0xC0 | 0x0F;  // keep the timers running
            a.reg(part, r, v);
            b.reg(part, r, v);
        }
        // Marks every operator of b as changed before each sample, so its caches are rebuilt from
        // the registers. An entry that a failed to refresh after a write then differs in the
        // comparison below.
        b.chip.cache_dirty = YM2612_ALL_OPS;
        a.sample();
        b.sample();
        ASSERT_EQ(a.last[0], b.last[0]) << "sample " << i;
        ASSERT_EQ(a.last[1], b.last[1]) << "sample " << i;
        ASSERT_EQ(0, memcmp(a.chip.cache, b.chip.cache, sizeof a.chip.cache)) << "sample " << i;
    }
}

TEST(Ym2612, SkippedWorkMatchesTheFullWork)
{
    // Channels fall quiet and wake, envelopes stop at rate 0 and move on,
    // while keys, pitch, rates, PM depth, the LFO, special mode, CSM and the
    // DAC change: the chip that lets quiet channels' phases wait and skips
    // envelopes that cannot move saves and sounds like one that moves every
    // phase and updates every envelope each sample, and a restore into a
    // waiting chip continues the same.
    enum { KEY, FREQ, PMS, LFO, MODE, DAC, OPREG, STEP, KINDS };
    Rig a, b;
    // Makes b the reference that does the full work each sample; a keeps its shortcuts.
    b.chip.defer_off = 1;
    for (Rig *r : {&a, &b}) {
        busy_song(*r);
        for (int ch = 0; ch < 6; ch++)
            for (int n = 0; n < 4; n++)
                r->opreg(ch, n, 0x80, 0x0F);
    }
    std::mt19937 gen(11);
    int woken[KINDS] = {}, deferred = 0, still = 0;
    uint8_t sa[YM2612_STATE_SIZE], sb[YM2612_STATE_SIZE];
    for (int i = 0; i < 60000; i++) {
        int kind = STEP;
        // Taken before the writes and the sample, so that the loop below can tell which waiting
        // channels were caught up. A cleared bit is not the only sign: a channel may wait again at
        // once, and then only its since value has changed.
        uint8_t lazy = a.chip.lazy;
        uint32_t since[6];
        memcpy(since, a.chip.since, sizeof since);
        if (i % 5 == 0) {
            kind = (int)(gen() % OPREG + (gen() % 8 == 0));
            int ch = (int)(gen() % 6), v = (int)(gen() & 0xFF);
            // While some channel waits, a choice that is not waiting is redrawn three times out of
            // four. Most writes then hit deferred phases, where a missed catch-up would show.
            while (a.chip.lazy && !((a.chip.lazy >> ch) & 1) && (gen() & 3))
                ch = (int)(gen() % 6);  // mostly a waiting channel
            int part = ch / 3, r = 0;
            switch (kind) {
            case KEY: r = 0x28, part = 0, v = (gen() % 3 ? 0 : v & 0xF0) | (ch < 3 ? ch : ch + 1); break;
            case FREQ:
                // The high byte goes to both chips here; the low byte that applies it uses the
                // common write below.
                a.reg(part, 0xA4 + ch % 3, v & 0x3F);
                b.reg(part, 0xA4 + ch % 3, v & 0x3F);
                r = 0xA0 + ch % 3, v = (int)(gen() & 0xFF);
                break;
            case PMS: r = 0xB4 + ch % 3, v |= 0xC0; break;
            case LFO: r = 0x22, part = 0, v &= 0x0F; break;
            case MODE: r = 0x27, part = 0, v = (v & 0xC0) | 0x0F; break;
            case DAC: r = gen() & 1 ? 0x2A : 0x2B, part = 0; break;
            default:
                r = 0x30 + 16 * (int)(gen() % 7) + 4 * (int)(gen() % 4) + ch % 3;
                if (gen() & 1) v &= 0xE0;  // rates 0: envelopes that stay
                break;
            }
            a.reg(part, r, v);
            b.reg(part, r, v);
        }
        a.sample();
        b.sample();
        for (int ch = 0; ch < 6; ch++)  // caught up, and maybe waiting again
            if (((lazy >> ch) & 1) && (!((a.chip.lazy >> ch) & 1) || a.chip.since[ch] != since[ch]))
                woken[kind]++;
        deferred += a.chip.lazy != 0;
        still += a.chip.still != 0;
        ASSERT_EQ(a.last[0], b.last[0]) << "sample " << i;
        ASSERT_EQ(a.last[1], b.last[1]) << "sample " << i;
        // The saved blocks must match byte for byte even while a has phases waiting, so a save has
        // to show them as if they had moved all along.
        ym2612_save(&a.chip, sa);
        ym2612_save(&b.chip, sb);
        ASSERT_EQ(0, memcmp(sa, sb, sizeof sa)) << "sample " << i;
        if (i % 5000 == 4999)
            ym2612_restore(&a.chip, sb, sizeof sb);
    }
    // Without these counts the test could pass with the shortcuts never used. LFO and DAC writes
    // are not required to have woken a channel.
    EXPECT_GT(deferred, 10000);
    EXPECT_GT(still, 10000);
    for (int k : {KEY, FREQ, PMS, MODE, OPREG, STEP})
        EXPECT_GT(woken[k], 0) << k;
}

TEST(Ym2612, SaveRestoreContinuesBitExactly)
{
    Rig a;
    busy_song(a);
    run(a, 3333);
    a.reg(0, 0xA4, 0x2A);  // a pending high byte must survive
    a.reg(0, 0xAC, 0x19);
    uint8_t block[YM2612_STATE_SIZE];
    ASSERT_EQ(ym2612_save(&a.chip, block), (size_t)YM2612_STATE_SIZE);

    Rig b;
    ym2612_restore(&b.chip, block, sizeof block);
    // The running countdowns are kept in the Rig, so they are copied by hand. Otherwise the two
    // chips' timers could expire at different samples.
    b.timer[0] = a.timer[0];
    b.timer[1] = a.timer[1];
    uint8_t again[YM2612_STATE_SIZE];
    ym2612_save(&b.chip, again);
    EXPECT_EQ(0, memcmp(block, again, sizeof block));

    // Writing only the low bytes uses the restored latches: 0x2A with 0x33 is block 5, F 0x233,
    // and 0x19 with 0x44 is block 3, F 0x144. A lost latch would change the pitch and the samples
    // that follow.
    a.reg(0, 0xA0, 0x33);
    b.reg(0, 0xA0, 0x33);
    a.reg(0, 0xA8, 0x44);
    b.reg(0, 0xA8, 0x44);
    EXPECT_EQ(run(a, 10000), run(b, 10000));
    EXPECT_EQ(a.chip.regs[0xA4], 0x2A);
    EXPECT_EQ(b.chip.regs[0xA4], 0x2A);
    EXPECT_EQ(b.chip.regs[0xAC], 0x19);
}

TEST(Ym2612, RestoreOfShortOrCorruptBlocks)
{
    Rig z;
    busy_song(z);
    run(z, 100);
    // With no data at all, everything the busy song left behind must be cleared, so that a new
    // save is all zero.
    ym2612_restore(&z.chip, nullptr, 0);
    uint8_t block[YM2612_STATE_SIZE];
    ym2612_save(&z.chip, block);
    for (uint8_t byte : block)
        ASSERT_EQ(byte, 0);

    std::mt19937 rng(12345);
    for (int trial = 0; trial < 50; trial++) {
        // Lengths run from 0 to 39 bytes beyond a full block, so short, exact and overlong input
        // can all occur.
        std::vector<uint8_t> junk(rng() % (YM2612_STATE_SIZE + 40));
        for (auto &b : junk)
            b = (uint8_t)rng();
        Rig r;
        ym2612_restore(&r.chip, junk.data(), junk.size());
        for (int i = 0; i < 2000; i++) {
            r.sample();
            for (int ch = 0; ch < 6; ch++)
                ASSERT_TRUE(r.chan(ch) >= -256 && r.chan(ch) <= 255);
        }
        // Random bytes may hold values no running chip reaches. After 2000 samples the attenuation
        // must fit 10 bits, the phase 20 bits, and the state must be one of the envelope phases,
        // of which RELEASE is the highest.
        for (auto &op : r.chip.op) {
            ASSERT_LE(op.att, 0x3FF);
            ASSERT_LE(op.phase, 0xFFFFFu);
            ASSERT_LE(op.eg_state, YM2612_RELEASE);
        }
    }
}

} // namespace
