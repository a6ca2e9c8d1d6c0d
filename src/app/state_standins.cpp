/*
** Interim state blocks of components that are not built yet: the VDP
** record, the sound module and the machine driver, plus the
** three clear calls made after a load. Each keeps its owner's name and
** block size, writes zeros and skips its bytes on load, so states already
** have their final layout. Goes away as the owners arrive.
*/
#include "savestate.h"

/* Consumes or writes n zero bytes. */
static void standin_block(state_stream *stream, size_t n)
{
    static uint8_t zeros[65800];
    while (n > 0 && stream->ok) {
        size_t step = n < sizeof zeros ? n : sizeof zeros;
        if (stream->direction == STATE_SAVE) {
            static const uint8_t none[65800] = {};
            state_io(stream, const_cast<uint8_t *>(none), step);
        } else {
            state_io(stream, zeros, step);
        }
        n -= step;
    }
}

/* STAND-IN for the VDP record `vdp` (65,800 bytes). */
void state_vdp(state_stream *stream)
{
    standin_block(stream, 65800);
}

/* STAND-IN for the sound module: an empty FM block, then the timers (8),
** PSG (104), YM phase (8), resampler position (8), last samples (4 + 4). */
void sound_state(state_stream *stream)
{
    uint8_t len[4] = {0, 0, 0, 0};
    state_io(stream, len, 4);
    uint32_t n = (uint32_t)len[0] | (uint32_t)len[1] << 8 | (uint32_t)len[2] << 16 |
                 (uint32_t)len[3] << 24;
    if (n > STATE_FM_MAX) {
        state_fail(stream);
        return;
    }
    standin_block(stream, n);
    standin_block(stream, 8 + 104 + 8 + 8 + 4 + 4);
}

/* STAND-IN for the machine driver: u64 cpu_clock, i32 overrun. */
void machine_state(state_stream *stream)
{
    standin_block(stream, 8 + 4);
}

/* STAND-INS for the motion, effects and combat trackers. */
void motion_reset(void) {}
void fx_clear(void) {}
void combat_clear(void) {}
