/*
** Launcher drawing speed: whole launcher frames at 1920x1080 on 8 pool
** threads once the panels are built (no ROM, so the case panel has its
** title and no art), on the DISPLAY and MUSIC tabs. One line per figure:
** ms, the median of the frames and, in brackets, the fastest; --smoke
** draws a few frames.
*/
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "job_pool.h"
#include "launcher.h"
#include "ui_kit.h"

static double median_ms(int frames, int tab, double* best)
{
    ui = launcher_ui{};
    ui.tab = ui.tab_from = tab;
    ui.focus = 1;
    ui.hl_y = 190;
    ui.ind_x = 89.0f * tab + 722.5f;
    ui.tab_changed_at = 0.35f;
    ui.changed_row = -1;
    ui.snap = 1;
    animate(1.0f / 60);
    render(2.0f);  // builds the panels
    std::vector<double> t;
    for (int i = 0; i < frames; i++) {
        auto t0 = std::chrono::steady_clock::now();
        render(2.0f + i / 60.0f);
        auto t1 = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(t.begin(), t.end());
    *best = t[0];
    return t[t.size() / 2];
}

int main(int argc, char** argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    int frames = smoke ? 3 : 200;
    hd_pool_set_size(8);
    if (!ui_begin(1920, 1080)) return 1;
    launcher_refresh_status();
    for (int tab : {0, 3}) {
        double best, med = median_ms(frames, tab, &best);
        std::printf("launcher: %.3f ms (best %.3f ms) a frame on tab %d (1920x1080, 8 threads)\n", med, best, tab);
    }
    return 0;
}
