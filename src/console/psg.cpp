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
    /* Edges at the sample, the four channels side by side. Periods are
    ** whole ticks, so while a counter is at or below 0 adding a period is
    ** exact; at period 1 the k additions a sample needs are one addition
    ** of k. */
    double cnt[3], p[3];
    int32_t level[3], v[3];
    bool one[3];
    for (int c = 0; c < 3; c++) {
        const uint16_t period = psg.period[c];
        p[c] = period ? period : 1.0;
        one[c] = period < 2;
        v[c] = period < 2 ? 0 : psg.volume[psg.atten[c] & 15];
        cnt[c] = psg.counter[c];
        level[c] = psg.level[c];
    }
    const double pn = noise_period();
    const int32_t vn = psg.volume[psg.atten[3] & 15];
    const bool white = (psg.noise & 4) != 0;
    double cn = psg.counter[3];
    uint16_t lfsr = psg.lfsr;
    int32_t ln = psg.level[3];
    /* At period 1 a counter in (0, 1] takes A = floor(step) or A + 1
    ** periods a sample: both sums are made and the one in (0, 1] kept. */
    const double a0 = step < 65536.0 ? (double)(int32_t)step : 0.0, a1 = a0 + 1.0;
    const int32_t flip0 = (int32_t)a0 & 1;
    for (int32_t i = 0; i < n; i++) {
        int32_t sum = 0;
        for (int c = 0; c < 3; c++) {
            double x = cnt[c] - step;
            if (one[c]) {
                double r0 = x + a0, r1 = x + a1;
                bool first = r0 > 0;
                if (first ? r0 <= 1.0 : r1 > 0) {
                    cnt[c] = first ? r0 : r1;
                    level[c] ^= flip0 ^ !first;
                    sum += level[c] ? v[c] : -v[c];
                    continue;
                }
            }
            if (x <= 0) {
                if (one[c] && x > -65536.0) {
                    int32_t k = (int32_t)-x + 1;
                    x += (double)k;
                    level[c] ^= k & 1;
                } else {
                    do {
                        x += p[c];
                        level[c] ^= 1;
                    } while (x <= 0);
                }
            }
            cnt[c] = x;
            sum += level[c] ? v[c] : -v[c];
        }
        cn -= step;
        while (cn <= 0) {
            cn += pn;
            lfsr = (uint16_t)((lfsr >> 1) | ((white ? (lfsr ^ (lfsr >> 3)) & 1 : lfsr & 1) << 15));
            ln = lfsr & 1;
        }
        out[i] = sum + (ln ? vn : -vn);
    }
    for (int c = 0; c < 3; c++) {
        psg.counter[c] = cnt[c];
        psg.level[c] = level[c];
    }
    psg.counter[3] = cn;
    psg.lfsr = lfsr;
    psg.level[3] = ln;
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
