/*
** The window run's sound queue. Each game step's sound is queued on SDL's
** audio device, which drains it on its own clock. Fed exactly as fast as it
** drains, any jitter would run it dry and SDL would pad with silence, so
** the queue keeps a cushion: the device plays only once a few steps'
** sound (AUDIO_CUSHION_MS) waits in it, and a queue found dry pauses the
** device until the cushion is there again. A small rate control then holds
** the queue between the cushion and the 100 ms cap: each step's samples are
** stretched or shrunk by at most AUDIO_MAX_STRETCH by how far the queue's
** smoothed fill lies from AUDIO_TARGET_MS, on top of a slowly learnt
** estimate of how far the device's clock runs from the game's (at most
** AUDIO_MAX_CLOCK), which a device that plays fast or slow needs for as long
** as it plays; its sound then keeps the game's pitch on that device. Over
** the cap a step's sound is dropped, as ever (fast forward, catch-up).
** Owns `audio_queue`.
*/
#ifndef SV_AUDIO_QUEUE_H
#define SV_AUDIO_QUEUE_H

#include <SDL.h>

#include <cstdint>

constexpr int AUDIO_CUSHION_MS = 60, AUDIO_CAP_MS = 100;
/* Where the rate control holds the queue's fill as each step finds it: below
** the middle, since running dry costs a gap of silence and reaching the cap
** only a dropped step. */
constexpr int AUDIO_TARGET_MS = 70;
constexpr double AUDIO_MAX_STRETCH = 0.005;
constexpr double AUDIO_MAX_CLOCK = 0.015;

struct audio_queue_state {
    double fill;   /* smoothed fill in frames; below 0 before the first step */
    double carry;  /* the fraction of a frame the last step's length left */
    double clock;  /* the device's clock against the game's, learnt: 0.01 = 1% fast */
};
extern audio_queue_state audio_queue;

/* What to do with one step's sound. */
struct audio_plan {
    int frames;    /* the step's frames after stretching; 0 drops the step */
    bool hold;     /* pause the device first: the queue ran dry */
    bool start;    /* unpause it after queueing: the cushion is there */
};

/* Forgets the fill, carry and clock (a new device, a new run). */
void audio_queue_reset(void);

/* The plan for a step of n frames when `queued_bytes` of 16-bit stereo
** wait in the queue of a device at `rate` frames a second that is playing
** or not. Updates the smoothed fill, carry and clock. While the device
** plays, frames stays within n × (1 ± (AUDIO_MAX_STRETCH + AUDIO_MAX_CLOCK))
** plus the carried fraction, and within n × (1 ± AUDIO_MAX_STRETCH) of what
** the clock estimate alone gives; until it plays, it is n. n of 0 or a full
** queue plan nothing. */
audio_plan audio_queue_plan(int n, uint32_t queued_bytes, bool playing, int rate);

/* Resamples n interleaved stereo frames into m by linear interpolation,
** keeping the first and last frame. */
void audio_stretch(const int16_t *in, int n, int16_t *out, int m);

/* Queues one step's n frames (interleaved stereo, already scaled by the
** volume) on the device by the plan above, pausing and unpausing it as the
** plan says; returns the frames of sound queued (0 when dropped). */
int audio_queue_step(SDL_AudioDeviceID device, const int16_t *samples, int n, int rate);

#endif
