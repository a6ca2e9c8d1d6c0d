/*
** Line renderer speed on a busy scene: both planes full of varied tiles
** with per-line scroll, a window over the top rows, 80 sprites spread over
** the screen. Prints "vdp: N us a frame" for 224 lines at width 320 and
** with the widest widescreen border, for the native picture and again with
** the HD capture on, then with the capture on for each narrower vector
** path this CPU has (AVX2, none); --smoke runs briefly.
*/
#include "vdp.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

static uint32_t bench_seed = 12345;

static uint32_t bench_rand(void)
{
    bench_seed = bench_seed * 1103515245u + 12345u;
    return bench_seed >> 8;
}

static void put16(uint32_t a, uint16_t v)
{
    vdp.vram[a & 0xFFFF] = (uint8_t)(v >> 8);
    vdp.vram[(a + 1) & 0xFFFF] = (uint8_t)v;
}

static void build_scene(void)
{
    vdp_reset();
    for (int i = 0; i < 0x8000; i++) vdp.vram[i] = (uint8_t)bench_rand();
    for (int i = 0; i < 64; i++) vdp.cram[i] = (uint16_t)(bench_rand() & 0x0EEE);
    vdp.reg[1] = 0x40;
    vdp.reg[2] = 0xC000 >> 10;
    vdp.reg[3] = 0xB000 >> 10;
    vdp.reg[4] = 0xE000 >> 13;
    vdp.reg[5] = 0xA800 >> 9;
    vdp.reg[11] = 0x03;
    vdp.reg[12] = 0x81;
    vdp.reg[13] = 0xAC00 >> 10;
    vdp.reg[16] = 0x01;
    vdp.reg[18] = 0x02;
    for (int i = 0; i < 64 * 32; i++) {
        put16(0xC000 + i * 2, (uint16_t)(bench_rand() & 0xFFFF));
        put16(0xE000 + i * 2, (uint16_t)(bench_rand() & 0x7FFF));
        put16(0xB000 + i * 2, (uint16_t)(0x8000 | (bench_rand() & 0x7FF)));
    }
    for (int l = 0; l < 240; l++) {
        put16(0xAC00 + l * 4, (uint16_t)(l * 3));
        put16(0xAC00 + l * 4 + 2, (uint16_t)(l / 2));
    }
    for (int n = 0; n < 80; n++) {
        uint32_t e = 0xA800 + n * 8;
        put16(e, (uint16_t)(128 + (n * 37) % 230));
        vdp.vram[e + 2] = (uint8_t)(bench_rand() & 0x0F);
        vdp.vram[e + 3] = (uint8_t)(n + 1 < 80 ? n + 1 : 0);
        put16(e + 4, (uint16_t)(bench_rand() & 0xFFFF));
        put16(e + 6, (uint16_t)(129 + (n * 53) % 330));
    }
    vdp.vsram[0] = 5;
    vdp.vsram[1] = 9;
}

static double frame_us(int extra, bool capture, int frames)
{
    static uint32_t fb[480 * 240];
    vdp_opts.widescreen = extra;
    vdp_opts.capture = capture;
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++)
        for (int l = 0; l < 224; l++) vdp_render_line(l, fb + l * 480);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
}

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    int frames = smoke ? 3 : 2000;
    build_scene();
    frame_us(0, true, smoke ? 1 : 50);
    for (bool capture : {false, true}) {
        const char *what = capture ? ", HD capture" : "";
        std::printf("vdp: %.0f us a frame (width 320%s)\n", frame_us(0, capture, frames), what);
        std::printf("vdp: %.0f us a frame (width %d%s)\n", frame_us(80, capture, frames), 320 + 2 * 80, what);
    }
    static const char *const names[] = {"no vector paths", "AVX2"};
    for (int level = vdp_line_vector_best - 1; level >= VDP_VECTOR_NONE; level--) {
        vdp_line_vector = level;
        std::printf("vdp: %.0f us a frame (width 320, HD capture, %s)\n", frame_us(0, true, frames), names[level]);
    }
    vdp_line_vector = VDP_VECTOR_AVX512;
    return 0;
}
