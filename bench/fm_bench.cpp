/*
** YM2612 model speed: all six channels playing four-operator voices with
** feedback, LFO AM/PM and one SSG-EG voice, notes re-keyed now and then as a
** sound driver would. Prints "ym2612: N x real time" (native samples per
** second over 53,267); --smoke runs briefly.
*/
#include "fm/ym2612.h"

#include "fm_voices.h"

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
    fm_bench_voices([](int port, uint8_t v) { ym2612_write(&bench_chip, port, v); }, true);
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
