/*
** The console's sound: the YM2612 and the PSG run at the FM chip's native
** rate (one sample per 144 68000 cycles), are mixed, and are resampled to
** the audio device's rate into `sound_out`, one emulated frame at a time.
** "Original" interpolates linearly; "Clean" and "Rich" use a polyphase
** windowed-sinc filter and are finished per frame by `sound_end_frame`
** (DC blocker, widening and room for "Rich", gain, soft clip).
*/
#ifndef SV_SOUND_H
#define SV_SOUND_H

#include <cstdint>

#include "console_devices.h"
#include "fm/ym2612.h"

struct state_stream;

enum { SOUND_OUT_FRAMES = 4096 };
enum { SOUND_ORIGINAL = 0, SOUND_CLEAN = 1, SOUND_RICH = 2 };

/* The PSG; its memory image (104 bytes) is the save state's record. */
struct psg_state {
    uint16_t period[3];   /* tone periods, 10 bits */
    uint16_t noise;       /* bit 2 white noise, bits 0-1 rate */
    uint8_t atten[4];     /* 4 bits each, 15 silent */
    double counter[4];    /* PSG ticks to each channel's next edge */
    int32_t level[4];     /* tone flip-flops; for 3 the noise output bit */
    uint16_t lfsr;
    int32_t latch;        /* 0-7: channel = latch >> 1, bit 0 attenuation */
    int16_t volume[16];   /* amplitude by attenuation */
};
static_assert(sizeof(psg_state) == 104, "the PSG record is saved as it lies in memory");

/* Output of the current emulated frame: interleaved left, right. */
extern int16_t sound_out[SOUND_OUT_FRAMES * 2];
extern int32_t sound_out_count;
extern int32_t sound_out_rate;
extern int32_t sound_quality;
extern bool sound_pal;
extern bool sound_fm_enabled, sound_psg_enabled;

extern double sound_ym_rate;     /* YM2612 samples per second */
extern double sound_psg_clock;   /* PSG ticks per second */
extern psg_state psg;
extern double sound_ym_pending;
extern double sound_resample_pos;
extern int32_t sound_prev_l, sound_prev_r;

enum { SOUND_KERNEL_ROWS = 257, SOUND_KERNEL_TAPS = 16 };
extern float sound_kernel[SOUND_KERNEL_ROWS][SOUND_KERNEL_TAPS];
extern int32_t sound_kernel_rate;

/* Chips, clocks and resampling position; keeps the filter tails. */
void sound_reset(void);
/* Runs both chips for that many 68000 cycles, appending to `sound_out`;
** within a frame the samples may wait for `sound_flush`. */
void sound_advance(int32_t cycles);
/* Starts an emulated frame: empties `sound_out` and lets the samples
** `sound_advance` owes wait until a chip access, a state read or the end
** of the frame needs them (the chips see nothing else in between). */
void sound_begin_frame(void);
/* Makes every sample owed so far. */
void sound_flush(void);
/* Makes the samples still owed, ends the frame's waiting and finishes the
** frame in `sound_out` for "Clean" and "Rich". */
void sound_end_frame(void);
/* The sound chunk of a save state. */
void sound_state(state_stream *stream);

/* The FM chip and its host-side timer countdowns (input clocks, -1 stopped). */
ym2612_chip *sound_fm_chip(void);
int32_t *sound_fm_timers(void);

/* PSG internals shared within the module. */
void psg_reset(void);
/* One YM sample's PSG output: `smooth` averages each square wave over the
** sample, otherwise edges fall at the sample. */
int32_t psg_sample(double step, bool smooth);
/* Makes the owed samples and ends the frame's waiting. */
void sound_release(void);
/* n calls of `psg_sample` into out[0..n-1]. */
void psg_run(int32_t n, double step, bool smooth, int32_t *out);
/* Builds `sound_kernel` for `sound_out_rate`. */
void sound_build_kernel(void);

#endif
