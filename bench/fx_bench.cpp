/*
** Particle drawing speed under --fx-stress: 600 particles of every kind at
** their ages after a minute of play, drawn into a 2880 x 1440 picture (the
** widest capture at scale 6). Prints "fx: 600 particles at WxH on N
** threads: median T ms, best B ms" for 8 threads and for 1; --smoke runs
** briefly.
*/
#include "fx.h"
#include "hd_post.h"
#include "job_pool.h"
#include "settings.h"
#include "vdp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    auto frame = std::make_unique<hd_source_frame>();
    frame->width = 480;
    frame->height = 240;
    frame->extra = 80;
    settings.footsteps = settings.elements = 0;
    fx_stress = 1;
    for (int f = 0; f < 3600; f++) fx_game_frame(frame.get(), 1, 0, 0);
    const int scale = 6, w = 480 * scale, h = 240 * scale;
    std::vector<uint32_t> picture((size_t)w * h, 0x304050);
    look_params look{};
    look.in_game = 1;
    look.scale = scale;
    int runs = smoke ? 3 : 300;
    for (int threads : {8, 1}) {
        hd_pool_set_size(threads);
        fx_draw(picture.data(), w, h, &look); // starts the pool's threads
        std::vector<double> ms;
        for (int r = 0; r < runs; r++) {
            auto t0 = std::chrono::steady_clock::now();
            fx_draw(picture.data(), w, h, &look);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf("fx: %d particles at %dx%d on %d threads: median %.3f ms, best %.3f ms\n", fx.nparts, w, h,
                    threads, ms[ms.size() / 2], ms[0]);
    }
    return 0;
}
