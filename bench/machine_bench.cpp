// Whole-console speed: the test cartridge for 3,000 frames from reset, sound
// in "Original", no picture. Prints "machine: N frames/s"; --smoke runs a
// few frames only, for CI.
#include "bus.h"
#include "machine.h"
#include "rom.h"
#include "sound.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    std::string rom = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    if (const char *err = bus_load_rom(rom.c_str())) {
        std::fprintf(stderr, "machine_bench: %s\n", err);
        return 1;
    }
    sound_quality = SOUND_ORIGINAL;
    machine_reset();
    int frames = smoke ? 30 : 3000;
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; f++) machine_run_frame(nullptr, 0);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("machine: %.0f frames/s\n", s > 0 ? frames / s : 0.0);
    return 0;
}
