/*
** The sound module's core: the FM chip with its host-side timers, the
** clocks, the mix of FM and PSG at the YM sample rate and the two
** resamplers to the output rate (linear for "Original", a 16-tap polyphase
** windowed sinc for "Clean" and "Rich"). State is module-global; the chip
** is the one object, wrapped in `Ym`.
*/
#include "sound.h"

#include <cmath>

int16_t sound_out[SOUND_OUT_FRAMES * 2];
int32_t sound_out_count = 0;
int32_t sound_out_rate = 48000;
int32_t sound_quality = SOUND_ORIGINAL;
bool sound_pal = false;
bool sound_fm_enabled = true, sound_psg_enabled = true;

double sound_ym_rate = 53267.03472222222;
double sound_psg_clock = 223721.5625;
double sound_ym_pending = 0;
double sound_resample_pos = 0;
int32_t sound_prev_l = 0, sound_prev_r = 0;

float sound_kernel[SOUND_KERNEL_ROWS][SOUND_KERNEL_TAPS];
int32_t sound_kernel_rate = 0;

namespace {

/* The FM chip and the two timer countdowns the chip asks the host to run. */
class Ym {
public:
    Ym()
    {
        ym2612_init(&chip, set_timer, this);
        timer[0] = timer[1] = -1;
    }
    Ym(const Ym &) = delete;
    Ym &operator=(const Ym &) = delete;

    void reset()
    {
        ym2612_reset(&chip);
        timer[0] = timer[1] = -1;
    }
    void write(unsigned offset, uint8_t data) { ym2612_write(&chip, offset, data); }
    uint8_t read_status() const { return ym2612_read_status(&chip); }
    /* n samples, each followed by a sample of timer time (an expiry may
    ** reload through set_timer). */
    void run(int n, int32_t (*out)[2]) { ym2612_run(&chip, timer, n, out); }

    ym2612_chip chip;
    int32_t timer[2];

private:
    static void set_timer(void *user, int tnum, int32_t clocks)
    {
        static_cast<Ym *>(user)->timer[tnum & 1] = clocks < 0 ? -1 : clocks;
    }
};

Ym ym;

float hist_l[32], hist_r[32];
int32_t hist_at = 0;

/* Samples owed by sound_advance, and whether they may wait (in a frame). */
int64_t due = 0;
bool holding = false;

int16_t clamp16(double v)
{
    if (v < -32768.0)
        v = -32768.0;
    if (v > 32767.0)
        v = 32767.0;
    return (int16_t)v;
}

/* The linear resampler over a block of mixed samples. */
void out_linear(const int32_t *l, const int32_t *r, int n, double ratio)
{
    double f = sound_resample_pos;
    int32_t pl = sound_prev_l, pr = sound_prev_r, count = sound_out_count;
    for (int i = 0; i < n; i++) {
        double dl = l[i] - pl, dr = r[i] - pr;
        while (f < 1.0) {
            if (count < SOUND_OUT_FRAMES) {
                sound_out[count * 2] = clamp16(pl + dl * f);
                sound_out[count * 2 + 1] = clamp16(pr + dr * f);
                count++;
            }
            f += ratio;
        }
        f -= 1.0;
        pl = l[i];
        pr = r[i];
    }
    sound_resample_pos = f;
    sound_prev_l = pl;
    sound_prev_r = pr;
    sound_out_count = count;
}

int16_t float_to16(float v)
{
    if (v < -32768.0f)
        return -32768;
    return (int16_t)std::fmin(v, 32767.0f);
}

void out_sinc(const int32_t *l, const int32_t *r, int n, double ratio)
{
    for (int i = 0; i < n; i++) {
        hist_l[hist_at] = hist_l[hist_at + 16] = (float)l[i];
        hist_r[hist_at] = hist_r[hist_at + 16] = (float)r[i];
        hist_at = (hist_at + 1) & 15;
        const float *hl = hist_l + hist_at, *hr = hist_r + hist_at;
        double f = sound_resample_pos;
        while (f < 1.0) {
            if (sound_out_count < SOUND_OUT_FRAMES) {
                /* f can sit below 0 only after a state load; use row 0 then */
                int row = f > 0.0 ? (int)(f * 256.0) : 0;
                const float *k = sound_kernel[row];
                float sl = 0.0f, sr = 0.0f;
                for (int j = 0; j < SOUND_KERNEL_TAPS; j++) {
                    sl += k[j] * hl[j];
                    sr += k[j] * hr[j];
                }
                sound_out[sound_out_count * 2] = float_to16(0.5f * sl);
                sound_out[sound_out_count * 2 + 1] = float_to16(0.5f * sr);
                sound_out_count++;
            }
            f += ratio;
        }
        sound_resample_pos = f - 1.0;
        sound_prev_l = l[i];
        sound_prev_r = r[i];
    }
}

} // namespace

ym2612_chip *sound_fm_chip(void)
{
    sound_flush();
    return &ym.chip;
}

int32_t *sound_fm_timers(void)
{
    sound_flush();
    return ym.timer;
}

void sound_reset(void)
{
    sound_flush();
    sound_ym_rate = sound_pal ? 7600489.0 / 144.0 : 7670453.0 / 144.0;
    sound_psg_clock = sound_pal ? 3546893.0 / 16.0 : 3579545.0 / 16.0;
    sound_kernel_rate = 0;
    ym.reset();
    psg_reset();
    sound_resample_pos = 0;
    sound_ym_pending = 0;
    sound_out_count = 0;
}

uint8_t ym_read(void)
{
    sound_flush();
    return ym.read_status();
}

void ym_write(int port, uint8_t value)
{
    sound_flush();
    ym.write((unsigned)port & 3, value);
}

void sound_build_kernel(void)
{
    double fc = std::fmin(0.45, sound_out_rate * 0.5 * 0.9 / sound_ym_rate);
    for (int r = 0; r < SOUND_KERNEL_ROWS; r++) {
        for (int j = 0; j < SOUND_KERNEL_TAPS; j++) {
            double x = (j - 7) - r / 256.0;
            double s = x == 0.0 ? 2.0 * fc : std::sin(2.0 * M_PI * fc * x) / (M_PI * x);
            double w = std::fabs(x) < 8.0
                           ? 0.42 + 0.5 * std::cos(M_PI * x / 8.0) + 0.08 * std::cos(2.0 * M_PI * x / 8.0)
                           : 0.0;
            sound_kernel[r][j] = (float)(w * s);
        }
        double sum = 0.0;
        for (int j = 0; j < SOUND_KERNEL_TAPS; j++)
            sum += sound_kernel[r][j];
        for (int j = 0; j < SOUND_KERNEL_TAPS; j++)
            sound_kernel[r][j] = (float)(sound_kernel[r][j] / sum);
    }
    sound_kernel_rate = sound_out_rate;
}

void sound_advance(int32_t cycles)
{
    /* a rate the device could never report would stall the loops below */
    if (sound_out_rate <= 0)
        return;
    sound_ym_pending += cycles / 144.0;
    while (sound_ym_pending >= 1.0) {
        sound_ym_pending -= 1.0;
        due++;
    }
    if (!holding || due >= 1024)
        sound_flush();
}

void sound_begin_frame(void)
{
    sound_flush();
    sound_out_count = 0;
    holding = true;
}

void sound_flush(void)
{
    if (due <= 0)
        return;
    const double ratio = sound_ym_rate / sound_out_rate;
    const double step = sound_psg_clock / sound_ym_rate;
    const bool smooth = sound_quality != SOUND_ORIGINAL;
    /* Both chips and the mix a block at a time. */
    enum { BLOCK = 256 };
    int32_t fm[BLOCK][2], p[BLOCK], l[BLOCK], r[BLOCK];
    while (due > 0) {
        int n = due < BLOCK ? (int)due : BLOCK;
        due -= n;
        ym.run(n, fm);
        psg_run(n, step, smooth, p);
        for (int i = 0; i < n; i++) {
            l[i] = (sound_psg_enabled ? p[i] : 0) + (sound_fm_enabled ? 6 * fm[i][0] : 0);
            r[i] = (sound_psg_enabled ? p[i] : 0) + (sound_fm_enabled ? 6 * fm[i][1] : 0);
        }
        if (!smooth) {
            out_linear(l, r, n, ratio);
        } else {
            if (sound_kernel_rate != sound_out_rate)
                sound_build_kernel();
            out_sinc(l, r, n, ratio);
        }
    }
}

void sound_release(void)
{
    sound_flush();
    holding = false;
}
