/*
** Texture-pack load speed: writes packs of 10,000 pictures (16 x 16 and
** 32 x 32, varied pixels) into a temporary folder and times texpack_load
** on each. Prints "texpack: N images of SxS loaded in T ms"; --smoke uses
** 200 pictures.
*/
#include "png.h"
#include "texpack.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Each picture size gets its own pack folder under one temporary base, and only the texpack_load
// call lies between the two clock readings, so writing the pictures is not timed. The exit code is
// 1 when a picture cannot be written or the loaded count differs from the written one.
int main(int argc, char **argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    int count = smoke ? 200 : 10000;
    // mkdtemp replaces the X characters in place, so this must be a writable array, not a pointer
    // to a literal.
    char dir_template[] = "/tmp/sv-texpack-bench-XXXXXX";
    if (!mkdtemp(dir_template)) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string base = std::string(dir_template) + "/";
    uint32_t seed = 12345;
    int failed = 0;
    for (int side : {16, 32}) {
        std::string name = "pack" + std::to_string(side);
        std::string folder = base + "texture_packs/" + name + "/";
        std::filesystem::create_directories(folder);
        std::vector<uint32_t> px((size_t)side * side);
        for (int i = 0; i < count; i++) {
            for (uint32_t &p : px) {
                // The seed runs on through every picture and both sizes, so each run writes the
                // same pixels.
                seed = seed * 1103515245u + 12345u;
                p = 0xFF000000u | seed >> 8;
            }
            char file[40];
            // Multiplying by an odd constant is one-to-one modulo 2^64, so no two pictures share a
            // name.
            std::snprintf(file, sizeof file, "%016llx.png", (unsigned long long)i * 0x9E3779B97F4A7C15ull);
            if (png_write_rgba((folder + file).c_str(), px.data(), side, side) != 0) failed = 1;
        }
        auto t0 = std::chrono::steady_clock::now();
        int n = texpack_load(base.c_str(), name.c_str());
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::printf("texpack: %d images of %dx%d loaded in %.1f ms\n", n, side, side, ms);
        if (n != count) failed = 1;
    }
    texpack_load(base.c_str(), "");
    std::filesystem::remove_all(base);
    return failed;
}
