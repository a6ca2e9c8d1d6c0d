/*
** Rendering tools of the headless run: the sprite check (every sprite
** placed one by one against the captured sprite layer), the motion check
** (how many sprites the owner records follow) and the smooth check (the
** in-between pictures of the last frames, timed and written); the tools
** that draw through an SDL renderer on a hidden window (the display-filter
** and GPU shots, the benchmark); the one-shot tools of the hero capture and
** the preview frame; and the menu shot, drawn on the UI canvas. Failures
** are reported on stderr and leave the output unwritten.
*/
#include "render_tools.h"

#include "cli.h"
#include "controls.h"
#include "filters.h"
#include "gpu_fx.h"
#include "hd_compose.h"
#include "hd_post.h"
#include "light.h"
#include "menu.h"
#include "outfit.h"
#include "png.h"
#include "present.h"
#include "preview.h"
#include "settings.h"
#include "shell.h"
#include "sv_util.h"
#include "vdp.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

/* ---- per-frame checks ---- */

namespace {

/* A copy of hd_px. */
struct picture_copy {
    // Packed rows, w pixels each with no padding, so index i is the same pixel here and in an
    // hd_px of equal size.
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    // hd_px must hold a composed picture when this is called. The copy is needed because the next
    // compose writes its result through hd_px as well.
    void take(void)
    {
        px.assign(hd_px, hd_px + (size_t)hd_w * hd_h);
        w = hd_w;
        h = hd_h;
    }
};

// Carried from frame to frame until sprite_check prints its report. worst counts differing pixels,
// and worst_frame is -1 until a first comparison. worst_a is the layer picture of the worst frame,
// worst_b the sprite-by-sprite one; both stay empty while no pixel has differed. layers is scratch
// for the frame at hand.
struct sprite_check_state {
    int checked, over;
    long worst;
    int worst_frame;
    picture_copy layers, worst_a, worst_b;
};
sprite_check_state sprite_state = {0, 0, 0, -1, {}, {}, {}};

struct motion_check_state {
    int frames, unmatched, moving;
    long drawn_total, owned_total;
    int biggest;
};
motion_check_state motion_state;

} // namespace

// Gives 0 on success and 1 on failure, so callers can OR several results into one exit status.
// stride is in pixels, not bytes.
static int save_picture(const char *file, const uint32_t *px, int w, int h, int stride)
{
    if (png_write(file, px, w, h, stride) == 0) return 0;
    std::fprintf(stderr, "could not save %s\n", file);
    return 1;
}

namespace {

/* dir/name written; 0, or 1 when it could not be saved. A path that does
** not fit is refused whole, never cut to name another file. */
int write_picture(const char *dir, const char *name, const uint32_t *px, int w, int h)
{
    char path[1100];
    int n = std::snprintf(path, sizeof path, "%s/%s", dir, name);
    // snprintf returns the length the whole path would need, without the terminator. A result of
    // 1100 therefore already means a cut path; 1099 characters is the longest that fits.
    if (n < 0 || n >= (int)sizeof path) {
        std::fprintf(stderr, "could not save %s/%s: the path is longer than %d bytes\n", dir, name,
                     (int)sizeof path - 1);
        return 1;
    }
    return save_picture(path, px, w, h, w);
}

/* The still picture against the one with every sprite placed on its own,
** every S frames after the first 300. */
int sprite_check(const cli_options *o, int f, int n)
{
    sprite_check_state &c = sprite_state;
    const int period = o->sprite_check;
    // f counts from 0. With a period of 70 the first frame checked is 350, the first multiple
    // above 299.
    if (f <= 299 || f % period != 0) return 0;
    // The layer picture has to be copied before hd_compose_sprites runs, as both leave their
    // result in hd_px. A frame where either one fails is not counted in checked, but the report
    // below is still reached.
    if (hd_compose(settings.internal_scale)) {
        c.layers.take();
        // The comparison walks both pictures with one index, so their sizes must agree first.
        if (hd_compose_sprites(settings.internal_scale) && hd_w == c.layers.w && hd_h == c.layers.h) {
            long pixels = (long)hd_w * hd_h, d = 0;
            for (long i = 0; i < pixels; i++) d += hd_px[i] != c.layers.px[(size_t)i];
            c.checked++;
            // A two-hundredth of the pixels is 0.5%. At 1280x480 that is 3072 of 614400, so 3073
            // differing pixels put the frame over.
            if (d > pixels / 200) c.over++;
            // The first frame compared is named even when it matches exactly, so the report has a
            // frame number to show. The pictures are stored further down, once a difference is
            // found.
            if (c.worst_frame < 0) c.worst_frame = f;
            if (d > c.worst) {
                c.worst = d;
                c.worst_frame = f;
                c.worst_a = c.layers;
                c.worst_b.take();
            }
        }
    }
    // Report at the last check of the run, when the next one would fall at or past n. With n =
    // 1000 and a period of 300, frames 300 and 600 return here and frame 900 goes on to print.
    if (f + period < n) return 0;
    long pixels = (long)c.worst_a.w * c.worst_a.h;
    // Without a difference worst_a is empty, so the size of the current picture stands in as the
    // divisor.
    if (pixels == 0) pixels = (long)hd_w * hd_h;
    std::printf("sprite check: %d frames, %d differ by more than 0.5%%; worst frame %d: %.2f%% of pixels\n",
                c.checked, c.over, c.worst_frame, pixels > 0 ? (double)c.worst * 100.0 / (double)pixels : 0.0);
    if (c.worst <= 0) return 0;
    // The single | runs both writes; with || a failure of the first would skip the second.
    return write_picture(o->sprite_dir, "layers.png", c.worst_a.px.data(), c.worst_a.w, c.worst_a.h) |
           write_picture(o->sprite_dir, "sprites.png", c.worst_b.px.data(), c.worst_b.w, c.worst_b.h);
}

/* How well the owner records follow the captured sprites after the first
** 300 frames. */
void motion_check(int f, int n)
{
    // Totals build up over the run and are printed once, on frame n - 1.
    motion_check_state &c = motion_state;
    if (f > 299 && vdp_opts.capture == 1) {
        int dx[80], dy[80], followed = 0;
        int serial = motion_sprite_moves(&hd_frame, dx, dy, &followed);
        c.frames++;
        // A zero result counts as unmatched only when the frame has sprites; an empty frame has
        // nothing to find.
        if (hd_frame.sprite_count > 0 && serial == 0) c.unmatched++;
        c.drawn_total += hd_frame.sprite_count;
        c.owned_total += followed;
        bool moved = false;
        for (int i = 0; i < 80; i++) {
            moved |= dx[i] != 0 || dy[i] != 0;
            // The largest move is taken per axis, not as a diagonal distance: a move of (3, -5)
            // counts as 5.
            c.biggest = std::max(c.biggest, std::max(std::abs(dx[i]), std::abs(dy[i])));
        }
        c.moving += moved;
    }
    if (f != n - 1 || c.frames == 0) return;
    std::printf("motion check: %d frames, %d with sprites not found in a tick, %d with moving objects; "
                "%.1f%% of sprites follow an object; largest move %d px\n",
                c.frames, c.unmatched, c.moving,
                c.drawn_total > 0 ? (double)c.owned_total * 100.0 / (double)c.drawn_total : 0.0, c.biggest);
}

/* The pictures at t = 0 and t = 0.5 of each of the last 8 frames. */
int smooth_check(const cli_options *o, int f, int n)
{
    int failed = 0;
    // In a run shorter than 8 frames n - 8 is negative, so no frame is turned away here.
    if (f < n - 8) return 0;
    for (int k = 0; k < 2; k++) {
        float t = 0.5f * (float)k;
        double t0 = sv_ms_now();
        // A picture that cannot be composed leaves a gap in the numbered files and does not set
        // failed.
        if (!hd_compose_at(settings.internal_scale, t)) continue;
        double ms = sv_ms_now() - t0;
        std::printf("frame %d +%.1f: t=%.2f  %d of %d sprites follow objects  %.2f ms (layers %.2f, sprites %.2f + "
                    "%.2f, compose %.2f)\n",
                    f, t, hd_motion_t(t), hd_owned, hd_frame.sprite_count, ms, hd_ms[0], hd_ms[1], hd_ms[2],
                    hd_ms[3]);
        char name[16];
        // Two numbers per frame, in time order. With n = 100, frame 92 gives 00.png and 01.png,
        // and frame 99 gives 14.png and 15.png.
        std::snprintf(name, sizeof name, "%02d.png", 2 * (f - (n - 8)) + k);
        failed |= write_picture(o->smooth_dir, name, hd_px, hd_w, hd_h);
    }
    return failed;
}

} // namespace

// Runs the checks the options ask for, once per frame f of n. The result is nonzero when a picture
// could not be saved; the motion check just prints. sprite_check and smooth_check compose hd_px
// anew, so its earlier content is lost when either does its work.
int render_frame_tools(const cli_options *o, int f, int n)
{
    int failed = 0;
    if (o->sprite_check > 0) failed |= sprite_check(o, f, n);
    if (o->motion_check) motion_check(f, n);
    if (o->smooth_dir) failed |= smooth_check(o, f, n);
    return failed;
}

/* ---- tools on a renderer ---- */

/* The picture a rendering tool starts from: the composed HD picture when
** the HD path is in use, else the native one; finished by hd_post. */
struct tool_picture {
    // Borrowed, not owned: it points at hd_px, the framebuffer or the buffer hd_post returned. Use
    // it before composing or finishing again.
    const uint32_t *px;
    // stride is in pixels; SDL calls want it times 4.
    int w, h, stride;
    bool hd;
};

static tool_picture finished_picture(void)
{
    int W = vdp_screen_width(), H = vdp_screen_height(), E = vdp_opts.widescreen;
    look_params look;
    tool_picture p;
    // A fixed time, the same value finishing gets below, so the shot does not depend on how long
    // the run took.
    hd_time = 1.0;
    if (settings.internal_scale > 1 || settings.water || hd_texpack) {
        hd_compose(settings.internal_scale);
        p = {hd_px, hd_w, hd_h, hd_w, true};
    } else {
        p = {framebuffer, W + 2 * E, H, SHELL_STRIDE, false};
    }
    // The native picture also serves when the HD path left no usable one; hd is then false, which
    // changes the scale below and the texture filtering in the caller.
    if (!p.px || p.w <= 0 || p.h <= 0) p = {framebuffer, W + 2 * E, H, SHELL_STRIDE, false};
    // The scale is the HD width over the native width with both widescreen margins. For a native
    // width of 320 and no margins, a 1280 pixel picture gives 4.
    finishing(&look, p.hd ? p.w / (W + 2 * E) : 1, 1.0f);
    uint32_t *in = (uint32_t *)p.px;
    hd_post(in, p.w, p.h, p.stride, &look);
    double t0 = sv_ms_now();
    uint32_t *out = hd_post(in, p.w, p.h, p.stride, &look);
    std::printf("finishing steps: %.2f ms at %dx%d\n", sv_ms_now() - t0, p.w, p.h);
    // hd_post may return its input or another buffer. Another buffer has packed rows, so the
    // stride changes with the pointer; on null the unfinished picture is kept.
    if (out && out != in) p.px = out, p.stride = p.w;
    return p;
}

// Draws the finished picture through the display filter into an off-screen target of filter_w x
// filter_h, reads it back and saves it. The window stays hidden and its 64x64 size does not
// matter. Having no renderer prints a message but returns 0; a missing target, a failed read-back
// or a failed save returns 1.
int render_filter_shot(const cli_options *o)
{
    int W2 = o->filter_w, H2 = o->filter_h;
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *target = nullptr, *picture = nullptr;
    std::vector<uint32_t> pixels;
    int result = 0;
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && W2 > 0 && H2 > 0;
    if (ok) window = SDL_CreateWindow("filter", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer)
        target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, W2, H2);
    if (target) {
        // An allocation failure is turned into the missing-target case below. The texture itself
        // is freed along with its renderer.
        try {
            pixels.resize((size_t)W2 * (size_t)H2);
        } catch (...) {
            target = nullptr;
        }
    }
    // Tested before target, which is also null when there is no renderer.
    if (!renderer) {
        std::fprintf(stderr, "no GPU renderer for --filter-shot: %s\n", SDL_GetError());
    } else if (!target) {
        /* A renderer without room for a picture of this size. */
        std::fprintf(stderr, "could not save %s: %s\n", o->filter_shot, SDL_GetError());
        result = 1;
    } else {
        tool_picture p = finished_picture();
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, p.w, p.h);
        if (picture) {
            // Set before drawing: HD pictures are smoothed when scaled, native ones keep hard
            // pixel edges.
            SDL_SetTextureScaleMode(picture, p.hd ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_UpdateTexture(picture, nullptr, p.px, p.stride * 4);
        }
        int W = vdp_screen_width(), H = vdp_screen_height(), E = vdp_opts.widescreen;
        double t0 = sv_ms_now();
        SDL_SetRenderTarget(renderer, target);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        // display_rect need not cover the whole target, so what lies outside it stays black.
        SDL_RenderClear(renderer);
        SDL_Rect rect;
        display_rect(&rect, W2, H2);
        if (picture) filter_draw(renderer, picture, nullptr, &rect, W + 2 * E, H, o->filter_kind);
        // Must come while target is still the render target, since SDL reads from the current one.
        // It also makes SDL carry out the queued drawing, so the time printed next includes the
        // read-back.
        bool read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), W2 * 4) == 0;
        std::printf("filter %d drawn in %.1f ms (GPU, first draw builds the overlay)\n", o->filter_kind,
                    sv_ms_now() - t0);
        if (read) {
            result = save_picture(o->filter_shot, pixels.data(), W2, H2, W2);
        } else {
            std::fprintf(stderr, "could not save %s: %s\n", o->filter_shot, SDL_GetError());
            result = 1;
        }
    }
    // Tear-down runs from the inside out: the texture, then what the filter holds for this
    // renderer, then the renderer, then the window.
    if (picture) SDL_DestroyTexture(picture);
    if (renderer) {
        filter_renderer_gone(renderer);
        SDL_DestroyRenderer(renderer);
    }
    if (window) SDL_DestroyWindow(window);
    return result;
}

/* The sums of --bench, in ms: game, layers, finishing, the four hd_ms. */
static double bench_sum[7];

// Composes and finishes o->bench pictures for game frame f and adds their times to bench_sum.
// Returns true once the run's last picture has been handed to the PNG writer, even if saving
// failed; that is told through *failed, which is set here but not cleared.
bool render_bench_frame(const cli_options *o, int f, double game_ms, bool *failed)
{
    int B = o->bench, W = vdp_screen_width(), E = vdp_opts.widescreen;
    bench_sum[0] += game_ms;
    bool last = f == o->headless - 1, written = false;
    for (int k = 0; k < B; k++) {
        double t0 = sv_ms_now();
        // Runs from 1/B up to 1. With B = 4 the pictures lie at 0.25, 0.5, 0.75 and 1, so the last
        // shows the finished frame.
        float t = (float)(k + 1) / (float)B;
        bool composed = settings.smooth_motion ? hd_compose_at(settings.internal_scale, t)
                                               : hd_compose(settings.internal_scale);
        double t1 = sv_ms_now();
        if (!composed || !hd_px) continue;
        look_params look;
        // Time in seconds at 60 game frames a second: f = 120 and t = 0.5 give 120.5 / 60, about
        // 2.008.
        finishing(&look, std::max(1, hd_w / (W + 2 * E)), (float)((f + t) / 60.0));
        uint32_t *done = hd_post(hd_px, hd_w, hd_h, hd_w, &look);
        double t2 = sv_ms_now();
        bench_sum[1] += t1 - t0;
        bench_sum[2] += t2 - t1;
        for (int i = 0; i < 4; i++) bench_sum[3 + i] += hd_ms[i];
        // Saving comes after t2 was taken, so writing the PNG does not count as finishing time.
        if (last && k == B - 1 && o->shot) {
            if (save_picture(o->shot, done, hd_w, hd_h, hd_w) != 0) *failed = true;
            written = true;
        }
    }
    return written;
}

void render_bench_report(const cli_options *o, int n)
{
    // Game time is averaged per frame, the rest per picture: 600 frames with a bench of 2 divide
    // by 600 and 1200. The tests avoid dividing by zero.
    double per = n > 0 ? 1.0 / n : 0, pic = n > 0 && o->bench > 0 ? 1.0 / ((double)n * o->bench) : 0;
    std::printf("bench %dx%d: game %.2f ms a frame; a picture: layers together %.2f (scaling layers %.2f, "
                "sprites %.2f + %.2f, compositing %.2f), finishing %.2f\n",
                hd_w, hd_h, bench_sum[0] * per, bench_sum[1] * pic, bench_sum[3] * pic, bench_sum[4] * pic,
                bench_sum[5] * pic, bench_sum[6] * pic, bench_sum[2] * pic);
}

// Finishes one composed picture on the GPU and on the CPU, with the same look, and saves both for
// comparison: gpu_shot_1 from the GPU, gpu_shot_2 from hd_post. Returns 1 only when a save fails;
// without a working renderer or effects it prints a message and returns 0.
int render_gpu_shot(const cli_options *o)
{
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    int result = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        // SDL looks at this hint while creating a renderer, so it has to be set before that call.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, o->gpu_api ? o->gpu_api : "opengl");
        window = SDL_CreateWindow("gpu", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    }
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer || !gpu_fx_init(renderer)) {
        std::fprintf(stderr, "no OpenGL renderer for --gpu-shot: %s\n", SDL_GetError());
    } else {
        int W = vdp_screen_width(), E = vdp_opts.widescreen;
        hd_time = 1.0;
        SDL_Texture *done = nullptr;
        std::vector<uint32_t> gpu;
        if (hd_compose(settings.internal_scale) && hd_px && hd_w > 0 && hd_h > 0) {
            look_params look;
            finishing(&look, std::max(1, hd_w / (W + 2 * E)), 1.0f);
            gpu.resize((size_t)hd_w * (size_t)hd_h);
            double t0 = sv_ms_now(), upload = 0;
            // Ten rounds, and the printed times are divided by ten. The pixels of the last round
            // are the ones saved.
            for (int i = 0; i < 10; i++) {
                uint32_t *lit = present_gpu_fx_source(&look);
                done = lit ? gpu_fx_finish(renderer, lit, hd_w, hd_h, hd_w, &look, true) : nullptr;
                if (!done) break;
                upload += gpu_fx_upload_ms;
                // The result is a texture, and SDL reads back from the current render target, so
                // it is bound for the read and unbound again before the next round.
                SDL_SetRenderTarget(renderer, done);
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, gpu.data(), hd_w * 4);
                SDL_SetRenderTarget(renderer, nullptr);
            }
            if (done) {
                std::printf("GPU effects: %.2f ms a picture at %dx%d with reading it back (upload %.2f ms)\n",
                            (sv_ms_now() - t0) / 10, hd_w, hd_h, upload / 10);
                result |= save_picture(o->gpu_shot_1, gpu.data(), hd_w, hd_h, hd_w);
                // Kept after the loop, because the GPU rounds take hd_px as their source and
                // hd_post may change it.
                uint32_t *cpu = hd_post(hd_px, hd_w, hd_h, hd_w, &look);
                result |= save_picture(o->gpu_shot_2, cpu, hd_w, hd_h, hd_w);
            }
        }
        // done is null both when composing failed and when a GPU round did.
        if (!done) std::fprintf(stderr, "the GPU effects did not run\n");
    }
    if (renderer) {
        filter_renderer_gone(renderer);
        SDL_DestroyRenderer(renderer);
    }
    if (window) SDL_DestroyWindow(window);
    return result;
}

// The centre of the player in native pixels, counted from the left edge of the widescreen picture.
// A margin of 80, x = 100 and a width of 24 give 80 + 100 + 12 = 192. Both values are -1 when
// there is no player.
void render_hero_centre(float *x, float *y)
{
    *x = -1.0f;
    *y = -1.0f;
    if (!vdp_player_w) return;
    *x = (float)(vdp_opts.widescreen + vdp_player_x) + 0.5f * (float)vdp_player_w;
    *y = (float)vdp_player_y + 0.5f * (float)vdp_player_h;
}

// Prints which colour indices the captured player uses and saves it enlarged six times, with the
// chosen outfit's colours applied. Without player pixels it returns 0 and writes no file.
int render_outfit_check(const char *file)
{
    int w = vdp_player_w, h = vdp_player_h;
    std::printf("player: %dx%d pixels\n", w, h);
    // The extra element keeps the buffer non-empty when the player has no size.
    std::vector<uint32_t> out((size_t)(w * 6) * (size_t)(h * 6) + 1, 0);
    int count[64] = {};
    for (int i = 0; i < h; i++) {
        int above = h - 1 - i;
        // Zones are measured from the bottom row, so they hold for any height. With h = 40, rows 0
        // to 6 are zone 0, rows 7 to 27 zone 1 and rows 28 to 39 zone 2.
        int zone = above >= 33 ? 0 : above >= 12 ? 1 : 2;
        for (int j = 0; j < w; j++) {
            // Rows of vdp_player are 128 bytes apart whatever the width. The low six bits are the
            // colour index; 0 is transparent and leaves the output pixel at 0.
            int index = vdp_player[i * 128 + j] & 63;
            if (!index) continue;
            count[index]++;
            uint16_t c = vdp_player_cram[index];
            int pick = vdp_outfit_pick[zone][index];
            // A pick of -1 keeps the captured colour for this index in this zone.
            if (vdp_opts.outfit == 1 && pick != -1)
                c = vdp_outfit_color(pick, vdp_outfit_anim[zone][index], vdp_player_cram[index],
                                     vdp_outfit_ref[index], above, 0);
            // CRAM holds three bits per channel: red from bit 1, green from bit 5, blue from bit
            // 9. Times 36 spreads 0..7 over 0..252, so 00E becomes FC0000.
            uint32_t rgb = (uint32_t)(36 * ((c >> 1) & 7)) << 16 | (uint32_t)(36 * ((c >> 5) & 7)) << 8 |
                           (uint32_t)(36 * ((c >> 9) & 7));
            for (int y = 0; y < 6; y++)
                for (int x = 0; x < 6; x++) out[(size_t)(i * 6 + y) * (size_t)(w * 6) + (size_t)(j * 6 + x)] = rgb;
        }
    }
    // Lists the captured CRAM values, not the outfit colours drawn above.
    for (int k = 0; k < 64; k++)
        if (count[k])
            std::printf("  index %2d (palette %d colour %2d): %4d pixels, CRAM %03X\n", k, k / 16, k % 16, count[k],
                        vdp_player_cram[k]);
    if (!w || !h) return 0;
    return save_picture(file, out.data(), w * 6, h * 6, w * 6);
}

// finishing is called here for the game state and camera it puts in look; no picture is finished.
// The world data must be set before preview_save. Returns 0 on success, while preview_save itself
// reports success as nonzero.
int render_save_preview(void)
{
    look_params look;
    finishing(&look, 1, 0.0f);
    float hx, hy;
    render_hero_centre(&hx, &hy);
    preview_set_world(look.in_game, look.cam_x, look.cam_y, hx, hy);
    if (preview_save(base_dir)) return 0;
    char path[1100];
    preview_file(path, sizeof path, base_dir);
    std::fprintf(stderr, "could not save %s\n", path);
    return 1;
}

// Opens the menu over the native framebuffer as it would sit in a menu_w x menu_h window, then
// renders it once. The controls and outfit pages are opened on top of the menu, so menu_open has
// to come first.
int render_menu_shot(const cli_options *o)
{
    int W = vdp_screen_width(), H = vdp_screen_height(), E = vdp_opts.widescreen;
    SDL_Rect rect;
    display_rect(&rect, o->menu_w, o->menu_h);
    menu_open(framebuffer, W + 2 * E, H, SHELL_STRIDE, rect.x, rect.y, rect.w, rect.h, o->menu_w, o->menu_h, 1.0f);
    if (o->controls_shot) controls_open();
    if (o->outfit_shot) outfit_open(outfit_page_sound);
    // A negative tab leaves the menu where it opened. Otherwise the world data is set first, then
    // the tab and row are selected.
    if (o->menu_tab >= 0) {
        look_params look;
        finishing(&look, 1, 0.0f);
        float hx, hy;
        render_hero_centre(&hx, &hy);
        preview_set_world(look.in_game, look.cam_x, look.cam_y, hx, hy);
        menu_select(o->menu_tab, o->menu_row);
    }
    uint32_t *pixels = menu_render(1.0f);
    if (!pixels) {
        std::fprintf(stderr, "could not save %s\n", o->menu_shot);
        return 1;
    }
    // The canvas size is read after menu_render; its rows are packed, so ui_w is also the stride.
    return save_picture(o->menu_shot, pixels, ui_w, ui_h, ui_w);
}
