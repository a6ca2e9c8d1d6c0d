// Speed of the CPU finishing pass (bloom grid, HDR grade and sharpening; a
// new emulated frame for every picture, so the grid is rebuilt each time)
// at 1920x960 and 2880x1440, merged and separate, AVX2 and scalar, on 1 and
// 8 threads, on the test cartridge's picture enlarged ("real") and on
// random pixels; then sharpening alone and dynamic light alone. One line
// per figure: the median of a run of pictures and the fastest of them (the
// machine may be shared); --smoke runs one picture each at 960x480.
#include "bus.h"
#include "hd_post.h"
#include "job_pool.h"
#include "light.h"
#include "machine.h"
#include "rom.h"
#include "sharpen.h"
#include "vdp.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

static std::vector<uint32_t> native(480 * 240);
static int native_w, native_h;

static bool run_cartridge(void)
{
    std::string rom = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    if (const char *err = bus_load_rom(rom.c_str())) {
        std::fprintf(stderr, "finish_bench: %s\n", err);
        return false;
    }
    vdp_opts.capture = 1;
    machine_reset();
    for (int f = 0; f < 90; f++) machine_run_frame(native.data(), 480);
    native_w = hd_frame.width;
    native_h = hd_frame.height;
    /* light works on the whole 480 x 240 capture area at scales 4 and 6 */
    hd_frame.width = 480;
    hd_frame.height = 240;
    return native_w > 0 && native_h > 0;
}

static std::vector<uint32_t> content(bool real, int w, int h)
{
    std::vector<uint32_t> px((size_t)w * h);
    std::mt19937 rng(7);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px[(size_t)y * w + x] = real ? native[(size_t)(y * native_h / h) * 480 + x * native_w / w] : rng() & 0xFFFFFF;
    return px;
}

struct timing {
    double median, best;
};

template <class F> static timing time_ms(int runs, F &&picture)
{
    picture(); /* warm: buffers and tables */
    std::vector<double> ms;
    for (int i = 0; i < runs; i++) {
        auto t0 = std::chrono::steady_clock::now();
        picture();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[0]};
}

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    if (!run_cartridge()) return 1;
    const int runs = smoke ? 1 : 40;
    const bool has_avx2 = SDL_HasAVX2() == SDL_TRUE;
    const int sizes[3][2] = {{1920, 960}, {2880, 1440}, {960, 480}};
    for (int k = smoke ? 2 : 0; k < (smoke ? 3 : 2); k++) {
        const int w = sizes[k][0], h = sizes[k][1];
        for (bool real : {true, false}) {
            std::vector<uint32_t> px = content(real, w, h);
            const char *what = real ? "real" : "random";
            look_params look;
            std::memset(&look, 0, sizeof look);
            look.lighting = 1;
            look.hdr_look = 1;
            look.sharpen = 2;
            look.scale = w / 480;
            for (int threads : {1, 8}) {
                hd_pool_set_size(threads);
                for (int merged : {1, 0})
                    for (int avx2 : {1, 0}) {
                        if (avx2 && !has_avx2) continue;
                        hd_merged = (uint8_t)merged;
                        hd_avx2 = (uint8_t)avx2;
                        timing t = time_ms(runs, [&] {
                            hd_serial++;
                            hd_post(px.data(), w, h, w, &look);
                        });
                        std::printf("finish: %.2f ms at %dx%d (%s, %s, %d threads), %s content, best %.2f ms\n",
                                    t.median, w, h, merged ? "merged" : "separate", avx2 ? "avx2" : "scalar",
                                    threads, what, t.best);
                    }
                for (int avx2 : {1, 0}) {
                    if (avx2 && !has_avx2) continue;
                    hd_avx2 = (uint8_t)avx2;
                    timing t = time_ms(runs, [&] { hd_sharpen(px.data(), w, h, w, 2); });
                    std::printf("sharpen: %.2f ms at %dx%d (%s, %d threads), %s content, best %.2f ms\n", t.median,
                                w, h, avx2 ? "avx2" : "scalar", threads, what, t.best);
                }
                if (real) {
                    look_params lit = look;
                    lit.in_game = 1;
                    lit.dynamic_light = 2;
                    timing t = time_ms(runs, [&] {
                        hd_serial++;
                        light_apply(px.data(), w, h, w, &lit);
                    });
                    std::printf("light: %.2f ms at %dx%d (%d threads, factors rebuilt each picture), best %.2f ms\n",
                                t.median, w, h, threads, t.best);
                }
            }
        }
    }
    return 0;
}
