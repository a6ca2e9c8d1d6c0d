/*
** The six FM voices the sound benchmarks play: every channel on, mixed
** algorithms and feedback, panned, with the LFO running; SSG-EG on
** channel 5 when asked. `write` takes a port (0-3) and a byte.
*/
#ifndef SV_BENCH_FM_VOICES_H
#define SV_BENCH_FM_VOICES_H

#include <cstdint>

template <typename Write>
static void fm_bench_voices(Write write, bool ssg)
{
    auto reg = [&](int part, int r, int v) {
        write(part * 2, (uint8_t)r);
        write(part * 2 + 1, (uint8_t)v);
    };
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
            if (ssg)
                reg(part, 0x90 + o, ch == 4 ? 0x0E : 0);
        }
        reg(part, 0xA4 + c, (4 << 3) | 2);
        reg(part, 0xA0 + c, 0x40 + 20 * ch);
    }
}

#endif
