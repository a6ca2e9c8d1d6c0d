/*
** The sound chunk of a save state: the FM chip's block with its length,
** the two timer countdowns, the PSG record (104 bytes, reserved bytes 0)
** and the resampler's carry. A loaded chunk is untrusted: it is read whole
** into locals, every index is masked, counters and positions must be finite
** and in range, and only a chunk that passes reaches the chips.
*/
#include "sound.h"

#include <cmath>
#include <cstring>

#include "byte_order.h"
#include "state_stream.h"

namespace {

enum { PSG_RECORD = 104, FM_BLOCK_MAX = 4096 };

/* Longest timer the chip can ask for: timer B at 256 steps of 2304 clocks. */
const int32_t TIMER_MAX = 2304 * 256;
/* A PSG counter never exceeds the longest noise period (2 x 1023); a little
** below zero is left by the averaging path. */
const double COUNTER_MIN = -64.0, COUNTER_MAX = 4096.0;
const double RESAMPLE_MIN = -1.0, RESAMPLE_MAX = 1024.0;
const int32_t MIX_MAX = 1 << 20;

void pack_psg(const psg_state &s, uint8_t out[PSG_RECORD])
{
    std::memset(out, 0, PSG_RECORD);
    for (int c = 0; c < 3; c++)
        le_put16(out + 2 * c, s.period[c]);
    le_put16(out + 6, s.noise);
    for (int c = 0; c < 4; c++) {
        out[8 + c] = s.atten[c];
        le_put_double(out + 16 + 8 * c, s.counter[c]);
        le_put32(out + 48 + 4 * c, (uint32_t)s.level[c]);
    }
    le_put16(out + 64, s.lfsr);
    le_put32(out + 68, (uint32_t)s.latch);
    for (int i = 0; i < 16; i++)
        le_put16(out + 72 + 2 * i, (uint16_t)s.volume[i]);
}

/* False when a counter is not a number the PSG could have reached. */
bool unpack_psg(const uint8_t in[PSG_RECORD], psg_state &s)
{
    std::memset(&s, 0, sizeof s);
    for (int c = 0; c < 3; c++)
        s.period[c] = (uint16_t)(le_get16(in + 2 * c) & 0x3FF);
    s.noise = (uint16_t)(le_get16(in + 6) & 7);
    for (int c = 0; c < 4; c++) {
        s.atten[c] = in[8 + c] & 15;
        double v = le_get_double(in + 16 + 8 * c);
        if (!std::isfinite(v) || v < COUNTER_MIN || v > COUNTER_MAX)
            return false;
        s.counter[c] = v;
        s.level[c] = (int32_t)(le_get32(in + 48 + 4 * c) & 1);
    }
    s.lfsr = (uint16_t)le_get16(in + 64);
    s.latch = (int32_t)(le_get32(in + 68) & 7);
    for (int i = 0; i < 16; i++)
        s.volume[i] = (int16_t)le_get16(in + 72 + 2 * i);
    return true;
}

void save_chunk(state_stream *stream)
{
    uint8_t block[YM2612_STATE_SIZE];
    uint32_t n = (uint32_t)ym2612_save(sound_fm_chip(), block);
    uint8_t head[4];
    le_put32(head, n);
    state_io(stream, head, 4);
    state_io(stream, block, n);

    uint8_t tail[8 + PSG_RECORD + 24];
    const int32_t *timer = sound_fm_timers();
    le_put32(tail, (uint32_t)timer[0]);
    le_put32(tail + 4, (uint32_t)timer[1]);
    pack_psg(psg, tail + 8);
    le_put_double(tail + 8 + PSG_RECORD, sound_ym_pending);
    le_put_double(tail + 16 + PSG_RECORD, sound_resample_pos);
    le_put32(tail + 24 + PSG_RECORD, (uint32_t)sound_prev_l);
    le_put32(tail + 28 + PSG_RECORD, (uint32_t)sound_prev_r);
    state_io(stream, tail, sizeof tail);
}

void load_chunk(state_stream *stream)
{
    uint8_t head[4] = {0, 0, 0, 0};
    state_io(stream, head, 4);
    uint32_t n = le_get32(head);
    if (n > FM_BLOCK_MAX) {
        state_fail(stream);
        return;
    }
    static uint8_t block[FM_BLOCK_MAX];
    state_io(stream, block, n);
    uint8_t tail[8 + PSG_RECORD + 24];
    state_io(stream, tail, sizeof tail);
    if (!stream->ok)
        return;

    int32_t timer[2] = {(int32_t)le_get32(tail), (int32_t)le_get32(tail + 4)};
    psg_state p;
    bool good = unpack_psg(tail + 8, p);
    double pending = le_get_double(tail + 8 + PSG_RECORD);
    double pos = le_get_double(tail + 16 + PSG_RECORD);
    int32_t pl = (int32_t)le_get32(tail + 24 + PSG_RECORD);
    int32_t pr = (int32_t)le_get32(tail + 28 + PSG_RECORD);
    for (int32_t t : timer)
        good = good && t >= -1 && t <= TIMER_MAX;
    good = good && std::isfinite(pending) && pending >= 0.0 && pending < 1.0;
    good = good && std::isfinite(pos) && pos >= RESAMPLE_MIN && pos <= RESAMPLE_MAX;
    good = good && pl >= -MIX_MAX && pl <= MIX_MAX && pr >= -MIX_MAX && pr <= MIX_MAX;
    if (!good) {
        state_fail(stream);
        return;
    }

    ym2612_restore(sound_fm_chip(), block, n);
    int32_t *t = sound_fm_timers();
    t[0] = timer[0];
    t[1] = timer[1];
    psg = p;
    sound_ym_pending = pending;
    sound_resample_pos = pos;
    sound_prev_l = pl;
    sound_prev_r = pr;
}

} // namespace

void sound_state(state_stream *stream)
{
    sound_flush();
    if (stream->direction == STATE_SAVE)
        save_chunk(stream);
    else
        load_chunk(stream);
}
