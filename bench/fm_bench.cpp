/*
** YM2612 model speed: all six channels playing four-operator voices with
** feedback, LFO AM/PM and one SSG-EG voice, notes re-keyed now and then as a
** sound driver would. Prints "ym2612: N x real time" (native samples per
** second over 53,267); --smoke runs briefly.
*/
#include "fm/ym2612.h"

#include <chrono>
#include <cstdio>
#include <cstring>

static ym2612_chip bench_chip;

static void reg(int part, int r, int v)
{
    ym2612_write(&bench_chip, part * 2, (uint8_t)r);
    ym2612_write(&bench_chip, part * 2 + 1, (uint8_t)v);
}

static void set_voices()
{
    reg(0, 0x22, 0x0B);
    for (int ch = 0; ch < 6; ch++) {
        int part = ch / 3, c = ch % 3;
        reg(part, 0xB0 + c, ((ch + 2) & 7) << 3 | ch);
        reg(part, 0xB4 + c, 0xC0 | (ch & 3) << 4 | (ch + 1));
        for (int n = 0; n < 4; n++) {
            int o = n * 4 + c;
            reg(part, 0x30 + o, (n << 4) | (n + 1));
            reg(part, 0x40 + o, n == 3 ? 0 : 24);
            reg(part, 0x50 + o, 0x80 | 28);
            reg(part, 0x60 + o, 0x80 | 10);
            reg(part, 0x70 + o, 6);
            reg(part, 0x80 + o, 0x47);
            reg(part, 0x90 + o, ch == 4 ? 0x0E : 0);
        }
        reg(part, 0xA4 + c, (4 << 3) | 2);
        reg(part, 0xA0 + c, 0x40 + 20 * ch);
    }
}

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
    long samples = smoke ? 20000 : 20000000;

    ym2612_init(&bench_chip, nullptr, nullptr);
    set_voices();
    int32_t out[2];
    int64_t sum = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (long i = 0; i < samples; i++) {
        if (i % 4000 == 0) {
            int ch = (int)(i / 4000 % 6);
            reg(0, 0x28, ch < 3 ? ch : ch + 1);
            reg(0, 0x28, 0xF0 | (ch < 3 ? ch : ch + 1));
        }
        ym2612_generate(&bench_chip, out);
        sum += out[0] + 3 * out[1];
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("ym2612: %.1f x real time\n", samples / s / 53267.0);
    fprintf(stderr, "(checksum %lld)\n", (long long)sum);
    return 0;
}
