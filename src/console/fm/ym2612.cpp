/*
** The YM2612's synthesis: register decoding with the frequency high-byte
** latches, the phase generator (block, detune, multiple, LFO PM), the
** envelope generator with SSG-EG, the operator unit on the log-sine and
** exponent ROMs, the eight algorithms with op1 feedback, the LFO, timers
** with CSM, the DAC and the panned 9-bit channel output. The module owns
** only constant tables; all state lives in the chip record.
**
** Choices where the chip's behaviour is not settled:
** - One A4-A6 latch serves all six channels (both parts); one more serves
**   AC-AE. They sit in the register image at 0x0A3 and 0x0AB, slots no
**   channel uses, so they are saved with it.
** - Operators run in the order op1, op3, op2, op4, so op2 reaches op3 one
**   sample late in algorithms 0-2; every other link is of the same sample.
** - The LFO step is held at 0 while the LFO is off, which gives no AM and
**   no PM; the AM triangle is at its minimum at step 0.
** - PM takes the top seven F-number bits; the negative half is the plain
**   negation of the positive offset.
** - A CSM key-on lasts one sample; operators keyed on by 0x28 are not
**   retriggered. Mode 3 of register 0x27 acts as special mode.
** - SSG-EG repeats do not reset the phase; a key-off stores an inverted
**   level as the real attenuation; release runs as without SSG-EG.
** - Register writes take effect at once, between two samples.
*/
#include "ym2612.h"

#include <cmath>
#include <cstring>

namespace {

struct rom_tables {
    uint16_t logsin[256];
    uint16_t exp[256];
    uint16_t half[512];  /* logsin over a half wave, the second quarter mirrored */
    uint16_t mag[256];   /* (exp[~x & 0xFF] | 0x400) << 2 */
};

rom_tables make_roms()
{
    rom_tables t{};
    for (int i = 0; i < 256; i++) {
        double s = std::sin((i + 0.5) * M_PI / 512.0);
        t.logsin[i] = (uint16_t)std::lround(-std::log2(s) * 256.0);
        t.exp[i] = (uint16_t)std::lround((std::exp2(i / 256.0) - 1.0) * 1024.0);
    }
    for (int i = 0; i < 256; i++) {
        t.half[i] = t.logsin[i];
        t.half[256 + i] = t.logsin[~i & 0xFF];
        t.mag[i] = (uint16_t)((t.exp[~i & 0xFF] | 0x400) << 2);
    }
    return t;
}

const rom_tables roms = make_roms();

/* Detune by key code, for DT 1..3 (DT 0 adds nothing). */
const uint8_t detune_table[32][3] = {
    {0, 1, 2},  {0, 1, 2},  {0, 1, 2},  {0, 1, 2},  {0, 2, 2},  {0, 2, 3},  {0, 2, 3},  {0, 2, 3},
    {1, 2, 4},  {1, 3, 4},  {1, 3, 4},  {1, 3, 5},  {1, 4, 5},  {1, 4, 6},  {1, 4, 6},  {1, 5, 7},
    {2, 5, 8},  {2, 6, 8},  {2, 6, 9},  {2, 7, 10}, {2, 8, 11}, {3, 8, 12}, {3, 9, 13}, {3, 10, 14},
    {4, 11, 16}, {4, 12, 17}, {4, 13, 19}, {5, 14, 20}, {5, 16, 22}, {6, 16, 22}, {6, 16, 22}, {7, 16, 22},
};

/* PM offset of F-number bit 9 by PMS and quarter-wave step. */
const uint8_t pm_table[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},     {0, 0, 0, 0, 1, 1, 1, 1},
    {0, 0, 0, 1, 1, 1, 2, 2},     {0, 0, 1, 1, 2, 2, 3, 3},
    {0, 0, 1, 2, 2, 2, 3, 4},     {0, 0, 2, 3, 4, 4, 5, 6},
    {0, 0, 4, 6, 8, 8, 10, 12},   {0, 0, 8, 12, 16, 16, 20, 24},
};

/* Samples per LFO step by rate. */
const uint8_t lfo_period[8] = {109, 78, 72, 68, 63, 45, 9, 6};

struct eg_tables {
    uint8_t inc[64][8];
};

constexpr eg_tables make_eg_tables()
{
    const uint8_t low[4][8] = {
        {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1},
        {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1},
    };
    const uint8_t high[4][8] = {
        {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2},
        {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2},
    };
    eg_tables t{};
    for (int r = 0; r < 64; r++)
        for (int j = 0; j < 8; j++) {
            uint8_t v;
            if (r < 2)
                v = 0;
            else if (r < 6)
                v = low[0][j];
            else if (r < 8)
                v = low[2][j];
            else if (r < 48)
                v = low[r & 3][j];
            else if (r < 60)
                v = (uint8_t)(high[r & 3][j] << ((r - 48) >> 2));
            else
                v = 8;
            t.inc[r][j] = v;
        }
    return t;
}

constexpr eg_tables egt = make_eg_tables();

/* Register offset within a channel group of op n (op1, op3, op2, op4 layout). */
const uint8_t op_reg_offset[4] = {0, 8, 4, 12};
/* The operator whose registers sit at offset 4 × i within a group. */
const uint8_t op_of_offset[4] = {0, 2, 1, 3};
/* cache_dirty bits of one channel's four operators (shifted by ch × 4). */
const uint32_t CHANNEL_OPS = 0xF;

/* Offset of a channel's registers from those of channel 1 (0xA0, 0xB0, ...). */
const uint16_t chan_reg[6] = {0, 1, 2, 0x100, 0x101, 0x102};

/* Channel-3 special mode: the low-byte register of op1..op3 (op4 uses A2). */
const uint8_t special_low[3] = {0xA9, 0xAA, 0xA8};

inline const uint8_t *chan_regs(const ym2612_chip *chip, int ch)
{
    return chip->regs + (ch >= 3 ? 0x100 : 0);
}

inline uint8_t op_reg(const ym2612_chip *chip, int ch, int n, int base)
{
    return chan_regs(chip, ch)[base + op_reg_offset[n] + ch % 3];
}

inline bool special_mode(const ym2612_chip *chip)
{
    return (chip->regs[0x27] & 0xC0) != 0;
}

/* 11-bit F-number and block of an operator. */
inline void op_freq(const ym2612_chip *chip, int ch, int n, int *fnum, int *block)
{
    int lo, hi;
    if (ch == 2 && n < 3 && special_mode(chip)) {
        lo = chip->regs[special_low[n]];
        hi = chip->regs[special_low[n] + 4];
    } else {
        const uint8_t *r = chan_regs(chip, ch);
        lo = r[0xA0 + ch % 3];
        hi = r[0xA4 + ch % 3];
    }
    *fnum = ((hi & 7) << 8) | lo;
    *block = (hi >> 3) & 7;
}

inline int key_code(int fnum, int block)
{
    int f10 = (fnum >> 10) & 1, f9 = (fnum >> 9) & 1, f8 = (fnum >> 8) & 1, f7 = (fnum >> 7) & 1;
    int n3 = (f10 & (f9 | f8 | f7)) | ((f10 ^ 1) & f9 & f8 & f7);
    return block * 4 + f10 * 2 + n3;
}

inline int op_key_code(const ym2612_chip *chip, int ch, int n)
{
    int fnum, block;
    op_freq(chip, ch, n, &fnum, &block);
    return key_code(fnum, block);
}

inline int effective_rate(int r, int kc, int rs)
{
    if (r == 0)
        return 0;
    int e = 2 * r + (kc >> (3 - rs));
    return e > 63 ? 63 : e;
}

int attack_rate(const ym2612_chip *chip, int ch, int n)
{
    uint8_t r50 = op_reg(chip, ch, n, 0x50);
    return effective_rate(r50 & 31, op_key_code(chip, ch, n), r50 >> 6);
}

void start_attack(ym2612_chip *chip, int ch, int n)
{
    ym2612_op *op = &chip->op[ch * 4 + n];
    op->eg_state = YM2612_ATTACK;
    if (attack_rate(chip, ch, n) >= 62) {
        op->att = 0;
        op->eg_state = YM2612_DECAY;
    }
}

/* Envelope with SSG-EG inversion plus TL: what op_attenuation adds AM to. */
inline void update_base(ym2612_chip *chip, int i)
{
    const ym2612_op *op = &chip->op[i];
    ym2612_op_cache *k = &chip->cache[i];
    int eg = op->att;
    if ((k->ssg & 8) && op->eg_state != YM2612_RELEASE && ((k->ssg >> 2) & 1) != (op->ssg_inv & 1))
        eg = (0x200 - eg) & 0x3FF;
    k->base = (uint16_t)(eg + k->tl);
}

/* Adds a deferred channel's missing increments and ends the deferral. */
void catch_up(ym2612_chip *chip, int ch)
{
    if (!((chip->lazy >> ch) & 1))
        return;
    uint32_t lag = chip->samples - chip->since[ch];
    for (int n = 0; n < 4; n++) {
        ym2612_op *op = &chip->op[ch * 4 + n];
        op->phase = (op->phase + lag * chip->cache[ch * 4 + n].inc) & 0xFFFFF;
    }
    chip->lazy &= (uint8_t)~(1u << ch);
}

/* Brings an operator's envelope in line with its live key bits. */
void apply_key(ym2612_chip *chip, int ch, int n)
{
    ym2612_op *op = &chip->op[ch * 4 + n];
    uint8_t want = op->key_live ? 1 : 0;
    if (want == op->key)
        return;
    catch_up(chip, ch);
    chip->quiet &= ~(1u << (ch * 4 + n));
    chip->quiet_ch &= ~(1u << ch);
    chip->still &= ~(1u << (ch * 4 + n));
    op->key = want;
    if (want) {
        op->phase = 0;
        op->ssg_inv = 0;
        start_attack(chip, ch, n);
    } else {
        uint8_t ssg = op_reg(chip, ch, n, 0x90);
        if ((ssg & 8) && ((ssg >> 2) & 1) != (op->ssg_inv & 1))
            op->att = (uint16_t)((0x200 - op->att) & 0x3FF);
        op->ssg_inv = 0;
        op->eg_state = YM2612_RELEASE;
    }
    update_base(chip, ch * 4 + n);
}

void set_key_bits(ym2612_chip *chip, int ch, int n, uint8_t bit, bool on)
{
    ym2612_op *op = &chip->op[ch * 4 + n];
    op->key_live = (uint8_t)(on ? (op->key_live | bit) : (op->key_live & ~bit));
    apply_key(chip, ch, n);
}

__attribute__((always_inline)) inline void eg_update(ym2612_chip *chip, int ch, int n)
{
    ym2612_op *op = &chip->op[ch * 4 + n];
    uint8_t ssg = chip->cache[ch * 4 + n].ssg;
    bool ssg_on = (ssg & 8) != 0;

    if (ssg_on && op->key && (op->eg_state == YM2612_DECAY || op->eg_state == YM2612_SUSTAIN) &&
        op->att >= 0x200) {
        if (ssg & 1) {
            if (!(op->ssg_inv & 2)) {
                if (ssg & 2)
                    op->ssg_inv ^= 1;
                op->ssg_inv |= 2;
            }
            bool inverted = ((ssg >> 2) & 1) != (op->ssg_inv & 1);
            op->att = inverted ? 0x200 : 0x3FF;
            return;
        }
        if (ssg & 2)
            op->ssg_inv ^= 1;
        start_attack(chip, ch, n);
    }

    const ym2612_op_cache *k = &chip->cache[ch * 4 + n];
    switch (op->eg_state) {
    case YM2612_ATTACK:
        if (op->att == 0) {
            op->eg_state = YM2612_DECAY;
            return;
        }
        break;
    case YM2612_DECAY:
        if (op->att >= k->sl) {
            op->eg_state = YM2612_SUSTAIN;
            return;
        }
        break;
    }
    int rate = k->rate[op->eg_state & 3];
    int shift = 11 - (rate >> 2);
    if (shift < 0)
        shift = 0;
    uint32_t cnt = chip->eg_counter;
    if (cnt & ((1u << shift) - 1))
        return;
    int inc = egt.inc[rate][(cnt >> shift) & 7];
    if (inc == 0)
        return;

    int att = op->att;
    if (op->eg_state == YM2612_ATTACK) {
        att += ((~att) * inc) >> 4;
        if (att <= 0) {
            att = 0;
            op->eg_state = YM2612_DECAY;
        }
    } else {
        if (ssg_on && op->eg_state != YM2612_RELEASE)
            inc *= 4;
        att += inc;
        if (att > 0x3FF)
            att = 0x3FF;
        if (op->eg_state == YM2612_DECAY && att >= k->sl)
            op->eg_state = YM2612_SUSTAIN;
    }
    op->att = (uint16_t)att;
}

/* Final 10-bit attenuation of an operator: envelope, SSG inversion, TL, AM. */
inline int op_attenuation(const ym2612_chip *chip, int i, int am_units)
{
    const ym2612_op_cache *k = &chip->cache[i];
    int a = k->base + (k->am ? am_units : 0);
    return a > 0x3FF ? 0x3FF : a;
}

/* Operator unit: 10-bit phase plus modulation, attenuation -> 14-bit signed. */
inline int op_output(int phase10, int mod, int att)
{
    if (att >= 0x3FF)
        return 0;  /* the shift below leaves nothing at full attenuation */
    int p = (phase10 + mod) & 0x3FF;
    int a = roms.half[p & 0x1FF] + (att << 2);
    int mag = roms.mag[a & 0xFF] >> (a >> 8);
    return (p & 0x200) ? -mag : mag;
}

/* Phase increment from an F-number (PM applied), block, detune and multiple. */
inline uint32_t phase_increment(int f, int block, int detune, int mul)
{
    uint32_t base = ((uint32_t)(f & 0xFFF) << block) >> 1;
    base = (base + (uint32_t)detune) & 0x1FFFF;
    return mul ? base * (uint32_t)mul : base >> 1;
}

/* PM depth of a channel at an LFO step: F-number bit 9's offset, 0 for none. */
inline int pm_depth(int pms, int pm_step)
{
    int q = pm_step & 7;
    if (pm_step & 8)
        q = 7 - q;
    return pm_table[pms][q];
}

inline uint32_t op_increment(const ym2612_op_cache *k, int depth, int pm_step)
{
    if (!depth)
        return k->inc;
    int off = ((k->fnum >> 4) * depth) >> 5;
    return phase_increment(k->fnum + ((pm_step & 16) ? -off : off), k->block, k->detune, k->mul);
}

/* Rebuilds the cache entries of the operators marked in cache_dirty. */
void rebuild_cache(ym2612_chip *chip)
{
    /* deferred increments were made with the old values */
    chip->still &= ~chip->cache_dirty;
    for (int ch = 0; ch < 6; ch++)
        if ((chip->cache_dirty >> (ch * 4)) & CHANNEL_OPS)
            catch_up(chip, ch);
    for (int ch = 0; ch < 6; ch++)
        for (int n = 0; n < 4; n++) {
            if (!((chip->cache_dirty >> (ch * 4 + n)) & 1))
                continue;
            ym2612_op_cache *k = &chip->cache[ch * 4 + n];
            int fnum, block;
            op_freq(chip, ch, n, &fnum, &block);
            int kc = key_code(fnum, block);
            uint8_t r30 = op_reg(chip, ch, n, 0x30), r50 = op_reg(chip, ch, n, 0x50);
            uint8_t r60 = op_reg(chip, ch, n, 0x60), r80 = op_reg(chip, ch, n, 0x80);
            int dt = (r30 >> 4) & 7;
            int d = (dt & 3) ? detune_table[kc][(dt & 3) - 1] : 0;
            k->fnum = (uint16_t)fnum;
            k->block = (uint8_t)block;
            k->mul = r30 & 15;
            k->detune = (int16_t)((dt & 4) ? -d : d);
            k->inc = phase_increment(fnum, block, k->detune, k->mul);
            k->tl = (uint16_t)((op_reg(chip, ch, n, 0x40) & 0x7F) << 3);
            int d1l = r80 >> 4;
            k->sl = (uint16_t)(d1l == 15 ? 0x3E0 : d1l * 32);
            int rs = r50 >> 6;
            k->rate[YM2612_ATTACK] = (uint8_t)effective_rate(r50 & 31, kc, rs);
            k->rate[YM2612_DECAY] = (uint8_t)effective_rate(r60 & 31, kc, rs);
            k->rate[YM2612_SUSTAIN] = (uint8_t)effective_rate(op_reg(chip, ch, n, 0x70) & 31, kc, rs);
            k->rate[YM2612_RELEASE] = (uint8_t)effective_rate((r80 & 15) * 2 + 1, kc, rs);
            k->am = r60 >> 7;
            k->ssg = op_reg(chip, ch, n, 0x90) & 15;
            update_base(chip, ch * 4 + n);
        }
    chip->cache_dirty = 0;
}

/* An operator in release at full attenuation: its envelope stays where it
** is and it gives nothing, whatever its TL, AM or SSG-EG. */
inline bool op_silent(const ym2612_op *op)
{
    return op->att >= 0x3FF && op->eg_state == YM2612_RELEASE;
}

/* An envelope eg_update leaves as it is until a key change or a new
** parameter: a zero rate (no increment, whatever the counter) in a state
** it does not leave by level. */
inline bool op_still(const ym2612_op *op, const ym2612_op_cache *k)
{
    if (k->ssg & 8)
        return false;
    switch (op->eg_state) {
    case YM2612_ATTACK: return op->att != 0 && k->rate[YM2612_ATTACK] == 0;
    case YM2612_DECAY: return op->att < k->sl && k->rate[YM2612_DECAY] == 0;
    case YM2612_SUSTAIN: return k->rate[YM2612_SUSTAIN] == 0;
    default: return false;
    }
}

/* One channel's 9-bit value for this sample; advances its phases. */
__attribute__((always_inline)) inline int channel_sample(ym2612_chip *chip, int ch, uint8_t b4, int am_units, int pm_step)
{
    ym2612_chan *c = &chip->ch[ch];
    ym2612_op *op = &chip->op[ch * 4];
    int depth = pm_depth(b4 & 7, pm_step);
    if ((chip->quiet_ch >> ch) & 1) {
        /* Every operator gives 0: only the phases move on. */
        for (int n = 0; n < 4; n++)
            op[n].phase = (op[n].phase + op_increment(&chip->cache[ch * 4 + n], depth, pm_step)) & 0xFFFFF;
        c->fb[1] = c->fb[0];
        c->fb[0] = 0;
        c->op2_prev = 0;
        return 0;
    }
    uint8_t b0 = chip->regs[0xB0 + chan_reg[ch]];
    int alg = b0 & 7, fb = (b0 >> 3) & 7;

    int att[4];
    int ph[4];
    for (int n = 0; n < 4; n++) {
        att[n] = op_attenuation(chip, ch * 4 + n, am_units);
        ph[n] = (int)(op[n].phase >> 10);
        op[n].phase = (op[n].phase + op_increment(&chip->cache[ch * 4 + n], depth, pm_step)) & 0xFFFFF;
    }

    int fbmod = fb ? (c->fb[0] + c->fb[1]) >> (10 - fb) : 0;
    int o1 = op_output(ph[0], fbmod, att[0]);
    int o2p = c->op2_prev;
    int o2, o3, o4, sum;
    switch (alg) {
    case 0:
        o3 = op_output(ph[2], o2p >> 1, att[2]);
        o2 = op_output(ph[1], o1 >> 1, att[1]);
        o4 = op_output(ph[3], o3 >> 1, att[3]);
        sum = o4 >> 5;
        break;
    case 1:
        o3 = op_output(ph[2], (o1 + o2p) >> 1, att[2]);
        o2 = op_output(ph[1], 0, att[1]);
        o4 = op_output(ph[3], o3 >> 1, att[3]);
        sum = o4 >> 5;
        break;
    case 2:
        o3 = op_output(ph[2], o2p >> 1, att[2]);
        o2 = op_output(ph[1], 0, att[1]);
        o4 = op_output(ph[3], (o1 + o3) >> 1, att[3]);
        sum = o4 >> 5;
        break;
    case 3:
        o3 = op_output(ph[2], 0, att[2]);
        o2 = op_output(ph[1], o1 >> 1, att[1]);
        o4 = op_output(ph[3], (o2 + o3) >> 1, att[3]);
        sum = o4 >> 5;
        break;
    case 4:
        o3 = op_output(ph[2], 0, att[2]);
        o2 = op_output(ph[1], o1 >> 1, att[1]);
        o4 = op_output(ph[3], o3 >> 1, att[3]);
        sum = (o2 >> 5) + (o4 >> 5);
        break;
    case 5:
        o3 = op_output(ph[2], o1 >> 1, att[2]);
        o2 = op_output(ph[1], o1 >> 1, att[1]);
        o4 = op_output(ph[3], o1 >> 1, att[3]);
        sum = (o2 >> 5) + (o3 >> 5) + (o4 >> 5);
        break;
    case 6:
        o3 = op_output(ph[2], 0, att[2]);
        o2 = op_output(ph[1], o1 >> 1, att[1]);
        o4 = op_output(ph[3], 0, att[3]);
        sum = (o2 >> 5) + (o3 >> 5) + (o4 >> 5);
        break;
    default:
        o3 = op_output(ph[2], 0, att[2]);
        o2 = op_output(ph[1], 0, att[1]);
        o4 = op_output(ph[3], 0, att[3]);
        sum = (o1 >> 5) + (o2 >> 5) + (o3 >> 5) + (o4 >> 5);
        break;
    }
    c->fb[1] = c->fb[0];
    c->fb[0] = (int16_t)o1;
    c->op2_prev = (int16_t)o2;
    if (sum > 255)
        sum = 255;
    if (sum < -256)
        sum = -256;
    return sum;
}

void write_timer_control(ym2612_chip *chip, uint8_t v)
{
    uint8_t old = chip->regs[0x27];
    /* The special-mode bits choose channel 3's frequencies. */
    if ((old ^ v) & 0xC0)
        chip->cache_dirty |= CHANNEL_OPS << (2 * 4);
    if (v & 0x10)
        chip->status &= (uint8_t)~1;
    if (v & 0x20)
        chip->status &= (uint8_t)~2;
    chip->regs[0x27] = v & 0xCF;
    for (int t = 0; t < 2; t++) {
        bool was = (old >> t) & 1, now = (v >> t) & 1;
        if (was == now)
            continue;
        if (chip->set_timer)
            chip->set_timer(chip->user, t, now ? ym2612_timer_clocks(chip, t) : -1);
    }
    chip->timer_a_run = v & 1;
    chip->timer_b_run = (v >> 1) & 1;
    /* Leaving CSM drops a pending CSM key-on. */
    if ((v & 0xC0) != 0x80)
        for (int n = 0; n < 4; n++)
            if (chip->op[8 + n].key_live & 2)
                set_key_bits(chip, 2, n, 2, false);
}

/* Stores a frequency pair (the written low byte and the latched high byte)
** and marks the cache of channel ch when either byte changed. */
void write_freq(ym2612_chip *chip, uint8_t *at, uint8_t lo, uint8_t hi, int ch)
{
    if (at[0] != lo || at[4] != hi)
        chip->cache_dirty |= CHANNEL_OPS << (ch * 4);
    at[0] = lo;
    at[4] = hi;
}

void write_reg(ym2612_chip *chip, int part, uint8_t r, uint8_t v)
{
    uint8_t *regs = chip->regs + part * 0x100;
    if (r < 0x30) {
        if (part || r != 0x27)
            regs[r] = v;
        if (part)
            return;
        switch (r) {
        case 0x22:
            if (!(v & 8)) {
                chip->lfo_counter = 0;
                chip->lfo_am = 0;
            }
            break;
        case 0x27:
            write_timer_control(chip, v);
            break;
        case 0x28: {
            int sel = v & 7;
            if ((sel & 3) == 3)
                break;
            int ch = (sel & 4 ? 3 : 0) + (sel & 3);
            for (int n = 0; n < 4; n++)
                set_key_bits(chip, ch, n, 1, (v >> (4 + n)) & 1);
            break;
        }
        case 0x2A:
            chip->dac_data = (uint16_t)(v << 1);
            break;
        case 0x2B:
            chip->dac_on = v >> 7;
            break;
        }
        return;
    }
    if ((r & 3) == 3)
        return;
    switch (r & 0xFC) {
    case 0xA4:
        chip->regs[0x0A3] = v;
        return;
    case 0xA0:
        write_freq(chip, regs + r, v, chip->regs[0x0A3], part * 3 + (r & 3));
        return;
    case 0xAC:
        chip->regs[0x0AB] = v;
        return;
    case 0xA8:
        /* Channel 3's special-mode frequencies; part II's copies are unused. */
        write_freq(chip, regs + r, v, chip->regs[0x0AB], 2);
        return;
    }
    /* 0x30-0x9F: one operator's parameters; 0xB0 up are not cached. */
    if (r < 0xA0 && regs[r] != v)
        chip->cache_dirty |= 1u << ((part * 3 + (r & 3)) * 4 + op_of_offset[(r >> 2) & 3]);
    regs[r] = v;
}

} // namespace

void ym2612_init(ym2612_chip *chip, ym2612_timer_fn set_timer, void *user)
{
    memset(chip, 0, sizeof *chip);
    chip->set_timer = set_timer;
    chip->user = user;
    ym2612_reset(chip);
}

void ym2612_reset(ym2612_chip *chip)
{
    ym2612_timer_fn fn = chip->set_timer;
    void *user = chip->user;
    uint8_t defer_off = chip->defer_off;
    memset(chip, 0, sizeof *chip);
    chip->set_timer = fn;
    chip->user = user;
    chip->defer_off = defer_off;
    chip->prescale = 6;
    chip->cache_dirty = YM2612_ALL_OPS;
    for (int p = 0; p < 2; p++)
        for (int c = 0; c < 3; c++)
            chip->regs[p * 0x100 + 0xB4 + c] = 0xC0;
    for (auto &op : chip->op) {
        op.att = 0x3FF;
        op.eg_state = YM2612_RELEASE;
    }
    if (fn) {
        fn(user, 0, -1);
        fn(user, 1, -1);
    }
}

void ym2612_write(ym2612_chip *chip, unsigned offset, uint8_t data)
{
    offset &= 3;
    if (!(offset & 1)) {
        chip->addr = (uint16_t)(data | ((offset & 2) << 7));
        return;
    }
    write_reg(chip, chip->addr >> 8, (uint8_t)chip->addr, data);
}

uint8_t ym2612_read_status(const ym2612_chip *chip)
{
    return chip->status & 3;
}

int32_t ym2612_timer_clocks(const ym2612_chip *chip, int tnum)
{
    if (tnum == 0) {
        int na = (chip->regs[0x24] << 2) | (chip->regs[0x25] & 3);
        return 144 * (1024 - na);
    }
    return 2304 * (256 - chip->regs[0x26]);
}

void ym2612_timer_expired(ym2612_chip *chip, int tnum)
{
    tnum &= 1;
    uint8_t mode = chip->regs[0x27];
    if (mode & (4 << tnum))
        chip->status |= (uint8_t)(1 << tnum);
    if (tnum == 0 && (mode & 0xC0) == 0x80)
        for (int n = 0; n < 4; n++)
            set_key_bits(chip, 2, n, 2, true);
    if (((mode >> tnum) & 1) && chip->set_timer)
        chip->set_timer(chip->user, tnum, ym2612_timer_clocks(chip, tnum));
}

namespace {

__attribute__((always_inline)) inline void generate(ym2612_chip *chip, int32_t out[2])
{
    if (chip->cache_dirty)
        rebuild_cache(chip);

    /* Envelope: one tick every three samples. */
    if (++chip->clock_counter >= 3) {
        chip->clock_counter = 0;
        chip->eg_counter++;
        /* Quiet and still operators stay as they are; the others may
        ** become quiet or still. */
        for (uint32_t todo = ~(chip->quiet | chip->still) & YM2612_ALL_OPS; todo; todo &= todo - 1) {
            int i = __builtin_ctz(todo);
            eg_update(chip, i >> 2, i & 3);
            update_base(chip, i);
            if (op_silent(&chip->op[i]))
                chip->quiet |= 1u << i;
            else if (!chip->defer_off && op_still(&chip->op[i], &chip->cache[i]))
                chip->still |= 1u << i;
        }
        uint32_t q = chip->quiet;
        q &= q >> 1;
        q &= q >> 2;
        chip->quiet_ch = (q & 1) | ((q >> 3) & 2) | ((q >> 6) & 4) | ((q >> 9) & 8) | ((q >> 12) & 16) |
                         ((q >> 15) & 32);
    }

    /* LFO */
    uint8_t lfo = chip->regs[0x22];
    if (lfo & 8) {
        uint32_t div = (chip->lfo_counter & 0xFF) + 1;
        uint32_t step = (chip->lfo_counter >> 8) & 0x7F;
        if (div >= lfo_period[lfo & 7]) {
            div = 0;
            step = (step + 1) & 0x7F;
        }
        chip->lfo_counter = (step << 8) | div;
        int tri = (step & 64) ? 127 - (int)step : (int)step;
        chip->lfo_am = (uint8_t)(tri * 2);
    }
    int pm_step = (int)((chip->lfo_counter >> 10) & 31);

    /* Channels whose four operators are quiet; their phases can wait while
    ** their increments hold (no PM), and those already waiting are skipped
    ** (channel 6 only up to the DAC). */
    uint32_t steady = chip->quiet_ch;
    if (pm_step != 0)
        for (int ch = 0; ch < 6; ch++)
            if (pm_depth(chip->regs[0xB4 + chan_reg[ch]] & 7, pm_step))
                steady &= ~(1u << ch);
    const uint32_t skip = steady & chip->lazy;
    int32_t left = 0, right = 0;
    for (int ch = 0; ch < 6; ch++) {
        uint8_t b4 = chip->regs[0xB4 + chan_reg[ch]];
        int v = 0;
        if (!((skip >> ch) & 1)) {
            catch_up(chip, ch);
            int ams = (b4 >> 4) & 3;
            int am = ams == 0 ? 0 : chip->lfo_am >> (ams == 1 ? 3 : ams == 2 ? 1 : 0);
            v = channel_sample(chip, ch, b4, am, pm_step);
            const ym2612_chan *c = &chip->ch[ch];
            if (((steady >> ch) & 1) && !chip->defer_off && (c->fb[0] | c->fb[1]) == 0) {
                chip->lazy |= (uint8_t)(1u << ch);
                chip->since[ch] = chip->samples + 1;
            }
        } else if (ch != 5) {
            continue;
        }
        if (ch == 5 && chip->dac_on)
            v = (int)chip->dac_data - 256;
        chip->out[ch] = (int16_t)v;
        if (b4 & 0x80)
            left += v;
        if (b4 & 0x40)
            right += v;
    }
    out[0] = left;
    out[1] = right;
    chip->samples++;

    /* A CSM key-on lasts one sample. */
    const ym2612_op *c3 = &chip->op[8];
    if ((c3[0].key_live | c3[1].key_live | c3[2].key_live | c3[3].key_live) & 2)
        for (int n = 0; n < 4; n++)
            if (chip->op[8 + n].key_live & 2)
                set_key_bits(chip, 2, n, 2, false);
}

} // namespace

void ym2612_generate(ym2612_chip *chip, int32_t out[2])
{
    generate(chip, out);
}

void ym2612_run(ym2612_chip *chip, int32_t timer[2], int n, int32_t (*out)[2])
{
    for (int i = 0; i < n; i++) {
        generate(chip, out[i]);
        ym2612_count_timers(chip, timer);
    }
}

uint32_t ym2612_phase(const ym2612_chip *chip, int i)
{
    uint32_t p = chip->op[i].phase;
    if ((chip->lazy >> (i >> 2)) & 1)
        p = (p + (chip->samples - chip->since[i >> 2]) * chip->cache[i].inc) & 0xFFFFF;
    return p;
}

void ym2612_count_timers(ym2612_chip *chip, int32_t timer[2])
{
    for (int t = 0; t < 2; t++) {
        if (timer[t] < 0)
            continue;
        int32_t was = timer[t];
        timer[t] -= 144;
        if (was <= 144) {
            timer[t] = -1;
            ym2612_timer_expired(chip, t);
        }
    }
}
