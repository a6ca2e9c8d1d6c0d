/*
** UI drawing speed at 1920x1080 on 8 pool threads: shading the launcher's
** two foil panels, shading one panel that covers the whole canvas (also on
** one thread, with the AVX2 and the plain loops, which a busy machine
** disturbs less), the backdrop copy with the atmosphere, and building the
** two launcher panels once. Prints one line per figure: ms, the median of
** the frames and, in brackets, the fastest frame (other work on the machine
** slows some frames); --smoke runs a few frames.
*/
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "backdrop.h"
#include "foil.h"
#include "foil_shade.h"
#include "job_pool.h"
#include "ui_kit.h"

static foil_surf case_surf, tablet_surf, full_surf;

static void build_launcher_panels()
{
    if (foil_begin(&case_surf, 84, 40, 408, 620, 16, ui_rgb{0.84f, 0.86f, 1.0f})) {
        foil_frame(&case_surf, 12, 10);
        foil_text(&case_surf, "SANDVEIL", "Palatino Linotype", 44, 700, 6, 288, 150, -0.9f, FOIL_GOLD);
        foil_rule(&case_surf, 154, 422, 568, 3);
        foil_text(&case_surf, "NATIVE PC EDITION", "Segoe UI Semibold", 13, 600, 4, 288, 608, 0.6f, FOIL_PLATE);
        foil_finish(&case_surf);
    }
    if (foil_begin(&tablet_surf, 652, 28, 588, 664, 18, ui_rgb{0.86f, 0.88f, 1.0f})) {
        foil_frame(&tablet_surf, 12, 10);
        foil_rule(&tablet_surf, 680, 1212, 134, 3);
        foil_recess(&tablet_surf, 672, 146, 548, 414, 8, 0.35f);
        foil_finish(&tablet_surf);
    }
}

static void build_full_panel()
{
    if (foil_begin(&full_surf, 0, 0, 1280, 720, 18, ui_rgb{0.84f, 0.86f, 1.0f})) {
        foil_frame(&full_surf, 12, 10);
        foil_rule(&full_surf, 40, 1240, 120, 3);
        foil_recess(&full_surf, 40, 140, 1200, 540, 8, 0.35f);
        foil_text(&full_surf, "SANDVEIL", "Palatino Linotype", 44, 700, 6, 640, 70, -0.9f, FOIL_GOLD);
        foil_finish(&full_surf);
    }
}

struct timing {
    double median, best;
};

template <typename F>
static timing time_frames(int frames, F&& f)
{
    std::vector<double> t;
    for (int i = 0; i < frames; i++) {
        auto t0 = std::chrono::steady_clock::now();
        f(i);
        auto t1 = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(t.begin(), t.end());
    return timing{t[t.size() / 2], t[0]};
}

static void report(const char* what, timing t)
{
    std::printf("ui: %.3f ms (best %.3f ms) %s\n", t.median, t.best, what);
}

int main(int argc, char** argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    int frames = smoke ? 3 : 300;
    hd_pool_set_size(8);
    ui_begin(1920, 1080);
    foil_backdrop(0);
    timing build = time_frames(smoke ? 1 : 5, [](int) {
        foil_free(&case_surf);
        foil_free(&tablet_surf);
        build_launcher_panels();
    });
    build_full_panel();
    float lx, ly;
    auto light = [&](int i) {
        float t = i / 60.0f;
        foil_light(t, 0, 0, -1, &lx, &ly);
        return t;
    };
    // Warm the pool's threads.
    foil_draw(&full_surf, 0, 0.43f, 0);
    timing launcher = time_frames(frames, [&](int i) {
        float t = light(i);
        foil_draw(&case_surf, lx, ly, t);
        foil_draw(&tablet_surf, lx, ly, t);
    });
    timing full = time_frames(frames, [&](int i) {
        float t = light(i);
        foil_draw(&full_surf, lx, ly, t);
    });
    hd_pool_set_size(1);
    timing one = time_frames(frames, [&](int i) {
        float t = light(i);
        foil_draw(&full_surf, lx, ly, t);
    });
    int simd = foil_simd;
    foil_simd = 0;
    timing plain = time_frames(smoke ? frames : frames / 4, [&](int i) {
        float t = light(i);
        foil_draw(&full_surf, lx, ly, t);
    });
    foil_simd = simd;
    hd_pool_set_size(8);
    timing sky = time_frames(frames, [](int i) {
        float t = i / 60.0f;
        foil_backdrop(t);
        foil_atmosphere(t, 0.55f);
    });
    report("a frame shading the launcher's two panels (1920x1080, 8 threads)", launcher);
    report("a frame shading a panel over the whole canvas (1920x1080, 8 threads)", full);
    report(simd == 1 ? "a frame shading a panel over the whole canvas (1920x1080, 1 thread, AVX2)"
                     : "a frame shading a panel over the whole canvas (1920x1080, 1 thread)",
           one);
    report("a frame shading a panel over the whole canvas (1920x1080, 1 thread, plain loops)", plain);
    report("a frame for the backdrop copy and the atmosphere (1920x1080, 8 threads)", sky);
    report("to build the launcher's two panels (1920x1080)", build);
    timing make_sky = time_frames(smoke ? 1 : 5, [](int i) {
        ui_begin(1920 - ((i + 1) & 1), 1080);  // a new size every time
        foil_backdrop(0);
    });
    report("to make the sky (1920x1080)", make_sky);
    return 0;
}
