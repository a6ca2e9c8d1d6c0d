/*
** The YM2612 (OPN2) FM chip: six four-operator channels, LFO, timers, the
** channel-6 DAC and the 9-bit per-channel output, in integer arithmetic.
**
** The chip runs one native sample per `ym2612_generate` call and is never
** told a clock. Its two timers are counted by the host: loading or stopping
** a timer arrives through the record's `set_timer` callback as a duration in
** input clocks (144 per sample), and the host calls `ym2612_timer_expired`
** when one runs out. Everything the output depends on lives in the record
** and goes through `ym2612_save` / `ym2612_restore` as a fixed 809-byte
** block, so a restored chip continues sample for sample.
*/
#ifndef SV_YM2612_H
#define SV_YM2612_H

#include <cstddef>
#include <cstdint>

/* Timer callback: tnum 0 = A, 1 = B; clocks < 0 stops the timer. */
typedef void (*ym2612_timer_fn)(void *user, int tnum, int32_t clocks);

enum { YM2612_ATTACK = 0, YM2612_DECAY = 1, YM2612_SUSTAIN = 2, YM2612_RELEASE = 3 };

/* Size of the saved block. */
enum { YM2612_STATE_SIZE = 809 };

/* Operators are indexed ch * 4 + n with n = 0..3 for op1..op4. */
struct ym2612_op {
    uint32_t phase;    /* 20-bit phase counter */
    uint16_t att;      /* 10-bit envelope attenuation, 0x3FF silent */
    uint8_t eg_state;  /* YM2612_ATTACK .. YM2612_RELEASE */
    uint8_t ssg_inv;   /* bit 0 SSG-EG toggle, bit 1 holding */
    uint8_t key;       /* key state the envelope last saw (0/1) */
    uint8_t key_live;  /* bit 0 key from 0x28, bit 1 CSM key-on for one sample */
};

struct ym2612_chan {
    int16_t fb[2];     /* op1's last two outputs, newest first */
    int16_t op2_prev;  /* op2's output of the previous sample */
};

/* Operator parameters decoded from the registers; rebuilt after writes. */
struct ym2612_op_cache {
    uint32_t inc;      /* phase increment without PM */
    uint16_t fnum;
    uint8_t block, mul;
    int16_t detune;
    uint16_t tl;       /* TL in attenuation units */
    uint16_t sl;       /* sustain level in attenuation units */
    uint8_t rate[4];   /* effective rate by envelope state */
    uint8_t am, ssg;
    uint16_t base;     /* envelope (SSG-EG inversion applied) plus TL, the
                          attenuation before AM; kept with the envelope */
};

struct ym2612_chip {
    ym2612_timer_fn set_timer;
    void *user;

    uint16_t addr;          /* register address latch, bit 8 = part II */
    uint16_t dac_data;      /* 9 bits: the 0x2A byte << 1 */
    uint8_t dac_on;
    uint32_t eg_counter;    /* envelope ticks so far */
    uint8_t status;         /* bit 0 timer A, bit 1 timer B overflow */
    uint8_t prescale;       /* always 6 */
    uint8_t irq_mask;
    uint8_t irq_state;
    uint8_t timer_a_run, timer_b_run;
    uint8_t clock_counter;  /* samples since the last envelope tick, 0..2 */
    uint32_t lfo_counter;   /* bits 0-7 divider, bits 8-14 the 7-bit LFO step */
    uint8_t lfo_am;         /* AM units of the current step, 0..126 */
    uint8_t regs[512];      /* part I at 0x000, part II at 0x100; 0x0A3 and
                               0x0AB hold the two frequency high-byte latches */
    ym2612_chan ch[6];
    ym2612_op op[24];

    int16_t out[6];         /* each channel's 9-bit value of the last sample
                               (DAC in place of channel 6 when it is on) */
    uint32_t cache_dirty;   /* bit ch * 4 + n: a register of that operator's
                               cache entry changed since it was built */
    ym2612_op_cache cache[24];
    uint32_t quiet;         /* bit ch * 4 + n: that operator is in release at
                               full attenuation, so it gives nothing and its
                               envelope stays; found at envelope ticks, cleared
                               by a key change (0 is always safe) */
    uint32_t quiet_ch;      /* bit ch: all four of the channel's bits in quiet */
    uint32_t still;         /* bit ch * 4 + n: that operator's envelope cannot
                               move (rate 0, no SSG-EG) until a key change or
                               a new parameter; 0 is always safe */

    /* Deferred phases: a channel whose four operators are quiet and whose
    ** increments stay put (no PM) only counts samples; bit ch of `lazy` says
    ** its phases lack (samples - since[ch]) increments. Brought up to date
    ** before a key change, a cache rebuild or PM needs them, and counted in
    ** by `ym2612_save` and `ym2612_phase`. */
    uint32_t samples;       /* samples generated */
    uint32_t since[6];
    uint8_t lazy;
    uint8_t defer_off;      /* 1 keeps every phase current and every envelope
                               updated (for tests) */
};

/* cache_dirty with every operator's bit set. */
constexpr uint32_t YM2612_ALL_OPS = 0xFFFFFF;

/* Clears the record, installs the callback (may be null) and resets. */
void ym2612_init(ym2612_chip *chip, ym2612_timer_fn set_timer, void *user);
/* Power-on state: registers clear except L/R set, envelopes silent, both
** timers stopped (announced through `set_timer`). */
void ym2612_reset(ym2612_chip *chip);
/* One port write: offset 0 / 2 = address of part I / II, 1 / 3 = data. */
void ym2612_write(ym2612_chip *chip, unsigned offset, uint8_t data);
/* Status byte: bit 0 timer A, bit 1 timer B overflow; busy always clear. */
uint8_t ym2612_read_status(const ym2612_chip *chip);
/* One native sample; out[0] = left, out[1] = right, each the sum of the six
** panned 9-bit channel values. */
void ym2612_generate(ym2612_chip *chip, int32_t out[2]);
/* Host's notice that timer tnum ran out: sets its flag when enabled, keys
** channel 3 on in CSM mode (timer A), and reloads the timer if it runs. */
void ym2612_timer_expired(ym2612_chip *chip, int tnum);

/* The host side of the timers for one sample: counts both durations
** (clocks left, -1 stopped) down by 144 and reports each that runs out;
** an expiry may load a new duration through `set_timer`. */
void ym2612_count_timers(ym2612_chip *chip, int32_t timer[2]);
/* n samples into out[0..n-1], each followed by `ym2612_count_timers`. */
void ym2612_run(ym2612_chip *chip, int32_t timer[2], int n, int32_t (*out)[2]);
/* Timer duration in input clocks from the current registers. */
int32_t ym2612_timer_clocks(const ym2612_chip *chip, int tnum);

/* Operator i's phase counter, deferred increments counted in. */
uint32_t ym2612_phase(const ym2612_chip *chip, int i);

/* Writes the saved block (YM2612_STATE_SIZE bytes) and returns its size. */
size_t ym2612_save(const ym2612_chip *chip, uint8_t *out);
/* Restores from n bytes; fields past the end read as 0 and every field is
** masked to its range. The callback and user pointer are kept; the timers'
** host countdowns are not touched. */
void ym2612_restore(ym2612_chip *chip, const uint8_t *data, size_t n);

#endif
