/*
** Per-frame finishing of "Clean" and "Rich" output in place: a one-pole
** DC blocker, for "Rich" mid/side widening and a small room (four damped
** combs and two all-passes per side), then the gain that undoes the
** resampler's half scale and a tanh soft clip above the knee. Owns the
** blocker state and the room's lines, which run on across frames, resets
** and state loads.
*/
#include "sound.h"

#include <cmath>
#include <vector>

namespace {

struct comb_line {
    std::vector<float> buf;
    unsigned pos = 0;
    float store = 0.0f;
};

struct allpass_line {
    std::vector<float> buf;
    unsigned pos = 0;
};

struct room_state {
    comb_line comb[2][4];
    allpass_line allpass[2][2];
    int32_t rate = 0;
};

float dc_in[2], dc_out[2];
room_state room;

void size_line(std::vector<float> &buf, unsigned &pos, size_t length)
{
    if (length < 1)
        length = 1;
    buf.assign(length, 0.0f);
    if (pos >= length)
        pos = 0;
}

void build_room(int32_t rate)
{
    static const int comb_len[4] = {253, 269, 290, 307};
    for (int ch = 0; ch < 2; ch++) {
        const int s = ch ? 23 : 0;
        for (int k = 0; k < 4; k++)
            size_line(room.comb[ch][k].buf, room.comb[ch][k].pos, (size_t)(s + rate * comb_len[k] / 10000));
        size_line(room.allpass[ch][0].buf, room.allpass[ch][0].pos, (size_t)(s + rate / 200));
        size_line(room.allpass[ch][1].buf, room.allpass[ch][1].pos, (size_t)(s + rate * 126 / 10000));
    }
    room.rate = rate;
}

float room_wet(int ch, float in)
{
    float sum = 0.0f;
    for (comb_line &c : room.comb[ch]) {
        float o = c.buf[c.pos];
        c.store = o * 0.65f + c.store * 0.35f;
        c.buf[c.pos] = c.store * 0.78f + in;
        if (++c.pos >= c.buf.size())
            c.pos = 0;
        sum += o;
    }
    float x = sum;
    for (allpass_line &a : room.allpass[ch]) {
        float b = a.buf[a.pos];
        a.buf[a.pos] = b * 0.5f + x;
        x = b - x;
        if (++a.pos >= a.buf.size())
            a.pos = 0;
    }
    return x;
}

int16_t soft_clip(float v)
{
    float g = 2.0f * v;
    float a = std::fabs(g);
    if (a > 24576.0f)
        a = 24576.0f + 8191.0f * std::tanh((a - 24576.0f) / 8191.0f);
    return (int16_t)(g < 0 ? -a : a);
}

} // namespace

void sound_end_frame(void)
{
    sound_release();
    if (sound_quality == SOUND_ORIGINAL)
        return;
    const bool rich = sound_quality >= SOUND_RICH;
    if (rich && room.rate != sound_out_rate && sound_out_rate > 0)
        build_room(sound_out_rate);
    if (sound_out_count <= 0)
        return;
    const int32_t n = sound_out_count < SOUND_OUT_FRAMES ? sound_out_count : SOUND_OUT_FRAMES;
    for (int32_t i = 0; i < n; i++) {
        float y[2];
        for (int ch = 0; ch < 2; ch++) {
            float x = sound_out[i * 2 + ch];
            y[ch] = 0.9985f * dc_out[ch] + (x - dc_in[ch]);
            dc_in[ch] = x;
            dc_out[ch] = y[ch];
        }
        float v[2] = {y[0], y[1]};
        if (rich && room.rate > 0) {
            float mid = (y[0] + y[1]) * 0.5f;
            float side = (y[0] - y[1]) * 0.5f * 1.3f;
            float dry_l = mid + side, dry_r = mid - side;
            float in = (dry_l + dry_r) * 0.015f;
            v[0] = dry_l + room_wet(0, in);
            v[1] = dry_r + room_wet(1, in);
        }
        sound_out[i * 2] = soft_clip(v[0]);
        sound_out[i * 2 + 1] = soft_clip(v[1]);
    }
}
