// Save-state cost on the test cartridge after 600 frames from reset: one
// save, one load and one rewind push (a frame run between pushes, untimed),
// each the mean of many. Prints "state: save N us, load N us, rewind push
// N us"; --smoke runs a few frames and rounds only, for CI.
#include "bus.h"
#include "machine.h"
#include "rewind.h"
#include "rom.h"
#include "savestate.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using bench_clock = std::chrono::steady_clock;

static double us_since(bench_clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(bench_clock::now() - t0).count();
}

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    std::string rom = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    if (const char *err = bus_load_rom(rom.c_str())) {
        std::fprintf(stderr, "state_bench: %s\n", err);
        return 1;
    }
    machine_reset();
    const int warm = smoke ? 30 : 600, rounds = smoke ? 4 : 300;
    for (int f = 0; f < warm; f++) machine_run_frame(nullptr, 0);

    std::vector<uint8_t> buf(STATE_BUFFER_SIZE);
    size_t n = 0;
    auto t0 = bench_clock::now();
    for (int i = 0; i < rounds; i++) n = state_save(buf.data(), buf.size());
    double save_us = us_since(t0) / rounds;
    if (n == 0) {
        std::fprintf(stderr, "state_bench: save failed\n");
        return 1;
    }

    bool loaded = true;
    t0 = bench_clock::now();
    for (int i = 0; i < rounds; i++) loaded = state_load(buf.data(), n) && loaded;
    double load_us = us_since(t0) / rounds;
    if (!loaded) {
        std::fprintf(stderr, "state_bench: load failed\n");
        return 1;
    }

    rewind_reset(256u << 20);
    rewind_push(0);
    double push_us = 0;
    for (int i = 0; i < rounds; i++) {
        machine_run_frame(nullptr, 0);
        t0 = bench_clock::now();
        rewind_push(0);
        push_us += us_since(t0);
    }
    push_us /= rounds;
    std::printf("state: save %.0f us, load %.0f us, rewind push %.0f us\n", save_us, load_us, push_us);
    return 0;
}
