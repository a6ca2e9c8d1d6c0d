/*
** The window run's sound queue: the cushion, the rate control and the
** stretch of a step's samples.
*/
#include "audio_queue.h"

#include <algorithm>
#include <cmath>

#include "sound.h"
#include "sv_assert.h"

audio_queue_state audio_queue = {-1.0, 0.0, 0.0};

/* The smoothing of the measured fill: the device drains whole buffers, so
** one reading swings by a buffer; a few steps' mean is what matters. */
static const double FILL_WEIGHT = 0.125;
/* The fill's distance from the target at which the stretch is at its limit. */
static const double FULL_STRETCH_MS = 8.0;
/* How fast the clock estimate follows a lasting distance: at the full
** distance, this much a step (about 0.2% a second); slow beside the fill
** control, so the two do not fight. */
static const double CLOCK_STEP = 3e-5;

void audio_queue_reset(void)
{
    audio_queue = {-1.0, 0.0, 0.0};
}

audio_plan audio_queue_plan(int n, uint32_t queued_bytes, bool playing, int rate)
{
    audio_plan plan = {0, false, false};
    if (n <= 0 || rate <= 0 || queued_bytes >= (uint32_t)rate * 4 / 10)
        return plan; /* over 100 ms waits: drop this step's sound */
    audio_queue_state &q = audio_queue;
    double queued = queued_bytes / 4.0;
    if (playing && queued_bytes == 0) {
        plan.hold = true; /* dry: wait for the cushion again */
        playing = false;
    }
    if (!playing) {
        plan.frames = n;
        plan.start = queued + n >= (double)rate * AUDIO_CUSHION_MS / 1000.0;
        q.fill = -1.0;
        return plan;
    }
    q.fill = q.fill < 0 ? queued : q.fill + (queued - q.fill) * FILL_WEIGHT;
    double target = (double)rate * AUDIO_TARGET_MS / 1000.0;
    double off = std::clamp((target - q.fill) / ((double)rate * FULL_STRETCH_MS / 1000.0), -1.0, 1.0);
    q.clock = std::clamp(q.clock + CLOCK_STEP * off, -AUDIO_MAX_CLOCK, AUDIO_MAX_CLOCK);
    double r = AUDIO_MAX_STRETCH * off + q.clock;
    double want = n * r + q.carry;
    double whole = std::floor(want);
    q.carry = want - whole;
    plan.frames = std::max(1, n + (int)whole);
    return plan;
}

void audio_stretch(const int16_t *in, int n, int16_t *out, int m)
{
    if (m <= 0)
        return;
    if (n <= 1 || m == 1) {
        for (int j = 0; j < m; j++) {
            out[2 * j] = n > 0 ? in[0] : 0;
            out[2 * j + 1] = n > 0 ? in[1] : 0;
        }
        return;
    }
    /* Source position of frame j in 1/65536 frames: j × (n - 1) / (m - 1). */
    for (int j = 0; j < m; j++) {
        int64_t pos = (int64_t)j * (n - 1) * 65536 / (m - 1);
        int i = (int)(pos >> 16);
        int32_t t = (int32_t)(pos & 0xFFFF);
        for (int c = 0; c < 2; c++) {
            int32_t a = in[2 * i + c];
            int32_t b = i + 1 < n ? in[2 * (i + 1) + c] : a;
            out[2 * j + c] = (int16_t)(a + (int32_t)(((int64_t)(b - a) * t) >> 16));
        }
    }
}

int audio_queue_step(SDL_AudioDeviceID device, const int16_t *samples, int n, int rate)
{
    if (!device)
        return 0;
    bool playing = SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING;
    audio_plan plan = audio_queue_plan(n, SDL_GetQueuedAudioSize(device), playing, rate);
    if (plan.frames == 0)
        return 0;
    if (plan.hold)
        SDL_PauseAudioDevice(device, 1);
    static int16_t stretched[2 * (SOUND_OUT_FRAMES + SOUND_OUT_FRAMES / 40 + 2)];
    /* A step longer than the sound core's output would lose its end here. */
    SV_ASSERT(plan.frames <= (int)(sizeof stretched / sizeof stretched[0] / 2));
    int m = std::min(plan.frames, (int)(sizeof stretched / sizeof stretched[0] / 2));
    audio_stretch(samples, n, stretched, m);
    SDL_QueueAudio(device, stretched, (Uint32)m * 4);
    if (plan.start)
        SDL_PauseAudioDevice(device, 0);
    return m;
}
