/*
** The SN76489-type PSG: three square-wave tone channels and a noise
** channel on a 16-bit shift register, with 2 dB attenuation steps. It owns
** the `psg` record and produces one mono value per YM sample, either with
** edges at the sample ("Original") or with each wave averaged over the
** sample so that high tones do not alias ("Clean", "Rich").
*/
#include "sound.h"

#include <cstring>

psg_state psg;

namespace {

const int16_t volume_table[16] = {4000, 3177, 2523, 2004, 1592, 1264, 1004, 798,
                                  633,  503,  399,  317,  252,  200,  159,  0};

struct psg_init {
    psg_init() { psg_reset(); }
} psg_at_start;

void noise_shift()
{
    uint16_t r = psg.lfsr;
    if (psg.noise & 4)
        r = (uint16_t)((r >> 1) | (((r ^ (r >> 3)) & 1) << 15));
    else
        r = (uint16_t)((r >> 1) | ((r & 1) << 15));
    psg.lfsr = r;
}

double noise_period()
{
    int rate = psg.noise & 3;
    if (rate < 3)
        return (double)(32 << rate);
    return psg.period[2] ? 2.0 * psg.period[2] : 2.0;
}

/* The edge of channel c: tones flip, the noise shifts its register. */
void edge(int c)
{
    if (c < 3) {
        psg.level[c] ^= 1;
    } else {
        noise_shift();
        psg.level[3] = psg.lfsr & 1;
    }
}

/* Edges at the sample: the level the channel holds after `step` ticks. */
int32_t channel_sharp(int c, double step)
{
    double p = c < 3 ? (psg.period[c] ? psg.period[c] : 1.0) : noise_period();
    psg.counter[c] -= step;
    while (psg.counter[c] <= 0) {
        psg.counter[c] += p;
        edge(c);
    }
    if (c < 3 && psg.period[c] < 2)
        return 0;
    int32_t v = psg.volume[psg.atten[c] & 15];
    return psg.level[c] ? v : -v;
}

/* The wave averaged over the sample, from -volume to +volume. */
double channel_smooth(int c, double step)
{
    double p = c < 3 ? (psg.period[c] ? psg.period[c] : 1.0) : noise_period();
    double cnt = psg.counter[c];
    double high;
    if (cnt > step) {
        psg.counter[c] = cnt - step;
        high = psg.level[c] ? step : 0.0;
    } else {
        high = (cnt > 0 && psg.level[c]) ? cnt : 0.0;
        double rem = cnt > 0 ? step - cnt : step;
        for (;;) {
            edge(c);
            if (rem < p)
                break;
            if (psg.level[c])
                high += p;
            rem -= p;
        }
        psg.counter[c] = p - rem;
        if (psg.level[c])
            high += rem;
    }
    if (c < 3 && psg.period[c] < 2)
        return 0.0;
    return psg.volume[psg.atten[c] & 15] * (2.0 * high / step - 1.0);
}

} // namespace

void psg_reset(void)
{
    std::memset(&psg, 0, sizeof psg);
    for (int c = 0; c < 4; c++) {
        psg.atten[c] = 15;
        psg.level[c] = 1;
    }
    psg.lfsr = 0x8000;
    std::memcpy(psg.volume, volume_table, sizeof volume_table);
}

void psg_write(uint8_t v)
{
    sound_flush();
    if (v & 0x80)
        psg.latch = (v >> 4) & 7;
    int c = (psg.latch >> 1) & 3;
    bool atten = (v & 0x80) ? (v & 0x10) != 0 : (psg.latch & 1) != 0;
    if (atten) {
        psg.atten[c] = v & 0x0F;
    } else if (c == 3) {
        psg.noise = v & 7;
        psg.lfsr = 0x8000;
    } else if (v & 0x80) {
        psg.period[c] = (uint16_t)((psg.period[c] & 0x3F0) | (v & 0x0F));
    } else {
        psg.period[c] = (uint16_t)(((v & 0x3F) << 4) | (psg.period[c] & 0x0F));
    }
}

void psg_run(int32_t n, double step, bool smooth, int32_t *out)
{
    if (smooth) {
        for (int32_t i = 0; i < n; i++)
            out[i] = psg_sample(step, true);
        return;
    }
    /* Edges at the sample, a channel at a time. Periods are whole ticks, so
    ** while a counter is at or below 0 adding a period is exact; at period 1
    ** the k additions a sample needs are one addition of k. */
    for (int32_t i = 0; i < n; i++)
        out[i] = 0;
    for (int c = 0; c < 3; c++) {
        const uint16_t period = psg.period[c];
        const double p = period ? period : 1.0;
        const int32_t v = period < 2 ? 0 : psg.volume[psg.atten[c] & 15];
        double cnt = psg.counter[c];
        int32_t level = psg.level[c];
        for (int32_t i = 0; i < n; i++) {
            cnt -= step;
            if (cnt <= 0) {
                if (period < 2 && cnt > -65536.0) {
                    int32_t k = (int32_t)-cnt + 1;
                    cnt += (double)k;
                    level ^= k & 1;
                } else {
                    do {
                        cnt += p;
                        level ^= 1;
                    } while (cnt <= 0);
                }
            }
            out[i] += level ? v : -v;
        }
        psg.counter[c] = cnt;
        psg.level[c] = level;
    }
    const double p = noise_period();
    const int32_t v = psg.volume[psg.atten[3] & 15];
    double cnt = psg.counter[3];
    for (int32_t i = 0; i < n; i++) {
        cnt -= step;
        while (cnt <= 0) {
            cnt += p;
            edge(3);
        }
        out[i] += psg.level[3] ? v : -v;
    }
    psg.counter[3] = cnt;
}

int32_t psg_sample(double step, bool smooth)
{
    if (!smooth) {
        int32_t sum = 0;
        for (int c = 0; c < 4; c++)
            sum += channel_sharp(c, step);
        return sum;
    }
    double sum = 0.0;
    for (int c = 0; c < 4; c++)
        sum += channel_smooth(c, step);
    return (int32_t)sum;
}
