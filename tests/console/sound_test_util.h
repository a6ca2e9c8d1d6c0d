// Helpers of the sound tests: register writes, machine-like slices and a
// clean start for every test.
#ifndef SV_SOUND_TEST_UTIL_H
#define SV_SOUND_TEST_UTIL_H

#include "sound.h"

#include <vector>

namespace sound_test {

inline void reg(int part, int r, int v)
{
    ym_write(part * 2, (uint8_t)r);
    ym_write(part * 2 + 1, (uint8_t)v);
}

// Operator register of channel ch (0..5), operator n (0..3 = op1..op4).
inline void opreg(int ch, int n, int base, int v)
{
    static const int off[4] = {0, 8, 4, 12};
    reg(ch / 3, base + off[n] + ch % 3, v);
}

// Channel ch as one sine carrier (op4 of algorithm 7) at full level.
inline void fm_tone(int ch, int fnum, int block)
{
    reg(ch / 3, 0xB0 + ch % 3, 7);
    reg(ch / 3, 0xB4 + ch % 3, 0xC0);
    for (int n = 0; n < 4; n++) {
        opreg(ch, n, 0x30, 1);             // DT 0, MUL 1
        opreg(ch, n, 0x40, n == 3 ? 0 : 127);
        opreg(ch, n, 0x50, 31);            // fastest attack
        opreg(ch, n, 0x60, 0);
        opreg(ch, n, 0x70, 0);
        opreg(ch, n, 0x80, 0x0F);
    }
    reg(ch / 3, 0xA4 + ch % 3, (block << 3) | (fnum >> 8));
    reg(ch / 3, 0xA0 + ch % 3, fnum & 0xFF);
    reg(0, 0x28, 0xF0 | (ch < 3 ? ch : ch + 1));
}

// A tone on PSG channel c: period (10 bits) and attenuation.
inline void psg_tone(int c, int period, int atten)
{
    psg_write((uint8_t)(0x80 | (c << 5) | (period & 15)));
    psg_write((uint8_t)(period >> 4));
    psg_write((uint8_t)(0x90 | (c << 5) | atten));
}

// One emulated line as the machine runs it: two slices.
inline void run_line()
{
    sound_advance(404);
    sound_advance(84);
}

// One emulated frame; sound_out then holds its frames.
inline void run_frame(int lines = 262, bool finish = true)
{
    sound_out_count = 0;
    for (int i = 0; i < lines; i++) run_line();
    if (finish) sound_end_frame();
}

// Left (0) or right (1) channel of the current sound_out.
inline std::vector<int> channel(int side)
{
    std::vector<int> v;
    for (int i = 0; i < sound_out_count; i++) v.push_back(sound_out[i * 2 + side]);
    return v;
}

// NTSC, 48000 Hz, "Original", both chips in the mix, chips at power-on.
inline void fresh(int quality = SOUND_ORIGINAL)
{
    sound_pal = false;
    sound_out_rate = 48000;
    sound_quality = quality;
    sound_fm_enabled = sound_psg_enabled = true;
    sound_reset();
    sound_prev_l = sound_prev_r = 0;
}

} // namespace sound_test

#endif
