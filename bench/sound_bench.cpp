/*
** Sound module speed: one emulated NTSC frame (262 lines of two slices)
** with all six FM channels and the three PSG tones plus noise playing,
** resampled to 48000 Hz and finished, in each quality. Prints
** "sound: N us a frame" per quality; --smoke runs briefly.
*/
#include "sound.h"

#include "fm_voices.h"

#include <chrono>
#include <cstdio>
#include <cstring>

static void reg(int part, int r, int v)
{
    ym_write(part * 2, (uint8_t)r);
    ym_write(part * 2 + 1, (uint8_t)v);
}

static void set_voices()
{
    fm_bench_voices([](int port, uint8_t v) { ym_write(port, v); }, false);
    for (int ch = 0; ch < 6; ch++)
        reg(0, 0x28, 0xF0 | (ch < 3 ? ch : ch + 1));
    const int periods[3] = {254, 190, 127};
    for (int c = 0; c < 3; c++) {
        psg_write((uint8_t)(0x80 | c << 5 | (periods[c] & 15)));
        psg_write((uint8_t)(periods[c] >> 4));
        psg_write((uint8_t)(0x90 | c << 5 | (c + 2)));
    }
    psg_write(0xE4);
    psg_write(0xF5);
}

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    int frames = smoke ? 20 : 3000;
    static const char *names[3] = {"Original", "Clean", "Rich"};
    long check = 0;
    for (int q = 0; q < 3; q++) {
        sound_quality = q;
        sound_out_rate = 48000;
        sound_reset();
        set_voices();
        auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; f++) {
            sound_out_count = 0;
            for (int line = 0; line < 262; line++) {
                sound_advance(404);
                sound_advance(84);
            }
            sound_end_frame();
            check += sound_out[0] + sound_out_count;
        }
        double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        std::printf("sound: %.0f us a frame (%s)\n", us / frames, names[q]);
    }
    std::fprintf(stderr, "checksum %ld\n", check);
    return 0;
}
