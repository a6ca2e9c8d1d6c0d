// Whole-console speed: the test cartridge for 3,000 frames from reset, sound
// in "Original", no picture, first as the machine alone, then with the
// sprite-owner watch on every executed block, as the program runs it, then
// interpreted (--interpret: no native routines, no watch). Prints
// "machine: N frames/s", the watch's line and "machine interpreted: N
// frames/s"; --smoke runs a few frames only, for CI; a number runs that many
// frames once each (for instruction counts under a profiler).
#include "bus.h"
#include "machine.h"
#include "motion.h"
#include "rom.h"
#include "sound.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

/* Frames a second of one run of the given length from reset. */
static double frames_per_second(int frames, void (*hook)(uint32_t), uint8_t native)
{
    machine_opts.native = native;
    machine_block_hook = hook;
    machine_reset();
    motion_reset();
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++) machine_run_frame(nullptr, 0);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    machine_block_hook = nullptr;
    machine_opts.native = 1;
    return s > 0 ? frames / s : 0;
}

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    std::string rom = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    if (const char *err = bus_load_rom(rom.c_str())) {
        std::fprintf(stderr, "machine_bench: %s\n", err);
        return 1;
    }
    sound_quality = SOUND_ORIGINAL;
    int frames = smoke ? 30 : 1000, tries = smoke ? 1 : 9;
    if (argc > 1 && !smoke) {
        frames = std::atoi(argv[1]);
        tries = 1;
        if (frames <= 0) {
            std::fprintf(stderr, "usage: machine_bench [--smoke | FRAMES]\n");
            return 1;
        }
    }
    /* The best of a few runs each, taken in turns so all see the same load. */
    double plain = 0, watched = 0, interpreted = 0;
    for (int t = 0; t < tries; t++) {
        double a = frames_per_second(frames, nullptr, 1), b = frames_per_second(frames, motion_block, 1);
        double c = frames_per_second(frames, nullptr, 0);
        plain = a > plain ? a : plain;
        watched = b > watched ? b : watched;
        interpreted = c > interpreted ? c : interpreted;
    }
    std::printf("machine: %.0f frames/s\n", plain);
    std::printf("machine with the sprite-owner watch: %.0f frames/s (%.1f%% slower)\n", watched,
                plain > 0 ? (plain - watched) * 100.0 / plain : 0.0);
    std::printf("machine interpreted: %.0f frames/s\n", interpreted);
    return 0;
}
