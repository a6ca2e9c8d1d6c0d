// HD composition speed: one captured frame of the test cartridge, widened
// by 80 pixels a side and in 240-line mode (480 x 240 at 1x), composed at
// scales 2, 4 and 6 with each scaler on 1 and 8 threads. Every picture
// scales its layers afresh, as the first picture of a new game frame does.
// Prints "compose: N ms at WxH (scaler, T threads)" per case, the fastest
// of 15 pictures (the least disturbed by other work on the machine), and
// under it the fastest scaling before the last stage and the fastest last
// stage with the compositing.
// Then, with the sprite-owner watch on and the cartridge's lake drawn, the
// pictures a window run shows at scale 6 with the Smooth scaler on 8
// threads and every effect on (smooth motion, water, dynamic light, bloom,
// HDR grade and sharpening at their strongest, the merged finishing pass,
// particles and footsteps at their limit of particles; no texture pack):
// "new frame: N ms at WxH", the first picture after a captured frame
// (every layer, sprite, water map, light factor and bloom grid made again),
// and "in-between picture: N ms at WxH", one between two frames (planes
// shifted, sprites placed, water animated, the picture finished), each the
// composing and finishing of the fastest of 15 pictures, and after each the
// fastest composing alone, then each stage's fastest time with the bytes it
// reads and writes at least (every layer word and picture word once) and
// the rate that makes.
// Options: --smoke composes each case once; --pictures skips the scaler
// cases, --new-frames also the in-between picture (for profiles), --scale
// N keeps only the cases at scale N; --runs N takes the fastest
// of N pictures instead of 15; --threads N puts N threads
// where 8 stand above; --widescreen N and --lines 224 or 240 set the
// capture (80 and 240 above; 52 and 224 make 2544x1344 at scale 6);
// --hash prints a hash of each case's composed picture and of each
// finished picture (its first picture), which no speed work may change.
#include "fx.h"
#include "hd_bookkeeping.h"
#include "hd_compose.h"
#include "hd_post.h"
#include "hd_scale.h"
#include "hd_smooth.h"
#include "io.h"
#include "job_pool.h"
#include "machine.h"
#include "motion.h"
#include "rom.h"
#include "settings.h"
#include "sound.h"
#include "vdp.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static double ms_now(void)
{
    return (double)SDL_GetPerformanceCounter() * 1000.0 / (double)SDL_GetPerformanceFrequency();
}

/* FNV-1a over the picture's words. */
static uint64_t picture_hash(const uint32_t *px, int w, int h, int stride)
{
    uint64_t v = 14695981039346656037ull;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            v ^= px[(size_t)y * stride + x];
            v *= 1099511628211ull;
        }
    return v;
}

int main(int argc, char **argv)
{
    bool smoke = false, hash = false, pictures_only = false, new_only = false;
    int threads_many = 8, wide = 80, lines = 240, runs_asked = 15, only_scale = 0;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "--smoke") smoke = true;
        else if (a == "--hash") hash = true;
        else if (a == "--pictures") pictures_only = true;
        else if (a == "--new-frames") pictures_only = new_only = true;
        else if (a == "--scale" && more) only_scale = std::atoi(argv[++i]);
        else if (a == "--runs" && more) runs_asked = std::atoi(argv[++i]);
        else if (a == "--threads" && more) threads_many = std::atoi(argv[++i]);
        else if (a == "--widescreen" && more) wide = std::atoi(argv[++i]);
        else if (a == "--lines" && more) lines = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: hd_bench [--smoke] [--hash] [--pictures] [--new-frames] [--scale 2|4|6] [--runs N] [--threads N] [--widescreen N] [--lines 224|240]\n");
            return 2;
        }
    }
    if (threads_many < 1 || threads_many > 24 || wide < 0 || wide > 80 || (lines != 224 && lines != 240) ||
        runs_asked < 1 || runs_asked > 100000 || (only_scale && only_scale != 2 && only_scale != 4 && only_scale != 6)) {
        std::fprintf(stderr, "hd_bench: threads 1..24, widescreen 0..80, lines 224 or 240, runs 1..100000\n");
        return 2;
    }
    std::string rom = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    if (const char *err = bus_load_rom(rom.c_str())) {
        std::fprintf(stderr, "hd_bench: %s\n", err);
        return 1;
    }
    sound_quality = SOUND_ORIGINAL;
    vdp_opts.capture = 1;
    vdp_opts.widescreen = wide;
    machine_reset();
    std::vector<uint32_t> native(480 * 240);
    for (int f = 0; f < 120; f++) {
        if (f == 60 && lines == 240) vdp.reg[1] |= 0x08; /* 30 rows */
        machine_run_frame(native.data(), 480);
    }
    static const char *const names[] = {"Edge", "Smooth", "Sharp"};
    int runs = smoke ? 1 : runs_asked;
    for (int scale : {2, 4, 6})
        for (int scaler : {HD_SCALER_EDGE, HD_SCALER_SMOOTH, HD_SCALER_SHARP})
            for (int threads : {1, threads_many}) {
                if (pictures_only || (only_scale && scale != only_scale)) continue;
                hd_pool_set_size(threads);
                hd_scaler = scaler;
                std::vector<double> times, first, last;
                for (int r = 0; r <= runs; r++) {
                    hd_serial++;
                    double t0 = ms_now();
                    if (!hd_compose(scale)) {
                        std::fprintf(stderr, "hd_bench: nothing composed\n");
                        return 1;
                    }
                    if (r > 0 || smoke) {
                        times.push_back(ms_now() - t0);
                        first.push_back(hd_ms[0]);
                        last.push_back(hd_ms[3]);
                    }
                    if (r == 0 && hash)
                        std::printf("hash: %016llx composed at %dx%d (%s, %d threads)\n",
                                    (unsigned long long)picture_hash(hd_px, hd_w, hd_h, hd_w), hd_w, hd_h,
                                    names[scaler], threads);
                }
                std::sort(times.begin(), times.end());
                std::sort(first.begin(), first.end());
                std::sort(last.begin(), last.end());
                std::printf("compose: %.2f ms at %dx%d (%s, %d threads)\n", times[0], hd_w, hd_h,
                            names[scaler], threads);
                std::printf("  scaling before the last stage: %.2f ms; last stage and compositing: %.2f ms\n",
                            first[0], last[0]);
            }

    /* The lake (button C) and the moves of the sprites' owners. */
    machine_block_hook = motion_block;
    vdp_hooks.player_entries = motion_player_entries;
    vdp_hooks.entry_owner = motion_entry_owner;
    motion_reset();
    settings.elements = settings.footsteps = 1;
    fx_stress = 1; /* as many particles as there may be */
    for (int f = 0; f < 60; f++) {
        pad_state[0] = f == 0 ? PAD_C : 0;
        machine_run_frame(native.data(), 480);
        hd_frame_done();
        fx_game_frame(&hd_frame, 1, 0, 0);
    }
    hd_water = 1;
    hd_time = 1.0;
    hd_scaler = HD_SCALER_SMOOTH;
    hd_pool_set_size(threads_many);
    hd_merged = 1;
    hd_avx2 = SDL_HasAVX2() ? 1 : 0;
    look_params look;
    std::memset(&look, 0, sizeof look);
    look.sharpen = 3;
    look.lighting = 2;
    look.elements = look.footsteps = 1;
    look.in_game = 1;
    look.scale = 6;
    look.widescreen = wide;
    look.hdr_look = 2;
    look.dynamic_light = 2;
    struct {
        const char *name;
        bool new_frame;
        float t;
    } const pictures[] = {{"new frame", true, 0.0f}, {"in-between picture", false, 0.5f}};
    static const char *const stage_names[] = {"plane scaling", "sprite scaling", "sprite placing",
                                              "water preparation", "compositing (water rows included)",
                                              "light", "bloom grid", "finishing bands"};
    for (const auto &p : pictures) {
        if (new_only && !p.new_frame) continue;
        std::vector<double> whole, composed, stages[8];
        hd_time = 1.0; /* each case's pictures at the same times however many run */
        for (int r = 0; r <= runs; r++) {
            if (p.new_frame) hd_serial++;
            hd_time += 1.0 / 60;
            look.seconds = (float)hd_time;
            double t0 = ms_now();
            if (!hd_compose_at(6, p.t)) {
                std::fprintf(stderr, "hd_bench: nothing composed\n");
                return 1;
            }
            double t1 = ms_now();
            uint64_t composed_hash = hash && r == 0 ? picture_hash(hd_px, hd_w, hd_h, hd_w) : 0;
            const uint32_t *shown = hd_post(hd_px, hd_w, hd_h, hd_w, &look);
            double t2 = ms_now();
            if (r > 0 || smoke) {
                whole.push_back(t2 - t0);
                composed.push_back(t1 - t0);
                const double at[8] = {hd_ms[0], hd_ms[1], hd_ms[2], hd_ms[4], hd_ms[3] - hd_ms[4],
                                      hd_post_ms[0], hd_post_ms[1], hd_post_ms[2]};
                for (int k = 0; k < 8; k++) stages[k].push_back(at[k]);
            }
            if (r == 0 && hash)
                std::printf("hash: %016llx composed, %016llx finished (%s)\n", (unsigned long long)composed_hash,
                            (unsigned long long)picture_hash(shown, hd_w, hd_h, hd_w), p.name);
        }
        std::sort(whole.begin(), whole.end());
        std::sort(composed.begin(), composed.end());
        std::printf("%s: %.2f ms at %dx%d\n", p.name, whole[0], hd_w, hd_h);
        std::printf("%s, composing only: %.2f ms at %dx%d\n", p.name, composed[0], hd_w, hd_h);
        /* The least each stage must move: layer words (4 bytes) read and
        ** written once; the picture read and written once per pass. */
        const double px = (double)hd_w * hd_h * 4, one_x = (double)hd_w * hd_h / 36 * 4;
        const double bytes[8] = {
            p.new_frame ? 2 * one_x + 2 * px : 0, /* planes A and B scaled at 6x */
            0, 0, 0,
            3 * px,                               /* two planes and the sprite layer read, the picture written */
            0, 0,
            2 * px};                              /* the picture read, the finished one written */
        for (int k = 0; k < 8; k++) {
            std::sort(stages[k].begin(), stages[k].end());
            double ms = stages[k][0];
            if (bytes[k] > 0 && ms > 0)
                std::printf("  %s: %.2f ms, %.0f MB at least, %.1f GB/s\n", stage_names[k], ms, bytes[k] / 1e6,
                            bytes[k] / ms / 1e6);
            else
                std::printf("  %s: %.2f ms\n", stage_names[k], ms);
        }
    }
    return 0;
}
