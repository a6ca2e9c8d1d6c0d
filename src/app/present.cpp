/*
** Presentation of the window run: the picture rectangle and the start size
** of the window, one picture per game pass (native or HD, CPU or GPU
** finishing, display filter), the statistics and automatic quality
** controller in `speed` and `quality_scale`, the performance panel and its
** texture, and the read-back of the window test. Main thread only.
*/
#include "present.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "combat.h"
#include "png.h"
#include "settings.h"
#include "shell.h"
#include "text.h"
#include "vdp.h"
#include "filters.h"
#include "gpu_fx.h"
#include "light.h"
#include "ui_kit.h"

// Draws one picture per call of present_picture: it places the rectangle, tries the HD path and
// falls back to the native one, counts the times, adds the panel and presents. present_count keeps
// sums and averages in `speed` and picks quality_scale, which the next picture uses, so measuring
// and drawing form a loop. draw_stats turns the sums into text and clears them. The textures are
// kept between calls and belong to one renderer, so present_release has to run before that
// renderer is destroyed.
speed_stats speed;
// 0 means the controller has chosen nothing and the internal scale from the settings applies.
int quality_scale;

// Fits the picture into the window at its own aspect and centres it. With an aspect of 1.5, a
// 1920x1080 window gives 1620x1080 at x 150.
void display_rect(SDL_Rect *rect, int out_w, int out_h)
{
    *rect = SDL_Rect{0, 0, 0, 0};
    if (out_w <= 0 || out_h <= 0)
        return; /* a minimised window: nothing to place */
    int W = vdp_screen_width(), H = vdp_screen_height(), E = vdp_opts.widescreen;
    // Width over height as displayed, with both margins and the shape of a pixel counted in.
    double a = (W + 2 * E) * VDP_PIXEL_ASPECT / H;
    int width, height;
    if (settings.integer_scale) {
        // The largest whole multiple by height: 1080 over 224 lines gives 4. The loop below lowers
        // it until the width fits too.
        int n = out_h / H;
        if (n < 2) {
            n = 1;
        } else {
            int k = n;
            while (k >= 2 && out_w < (int)(k * H * a))
                k--;
            // A multiple of 1 is used even when the window is smaller, and the centring then gives
            // a negative offset.
            n = k >= 2 ? k : 1;
        }
        height = n * H;
        width = (int)(a * height);
    } else if ((double)out_w / out_h > a) {
        height = out_h;
        width = (int)(a * out_h);
    } else {
        width = out_w;
        height = (int)(out_w / a);
    }
    *rect = SDL_Rect{(out_w - width) / 2, (out_h - height) / 2, width, height};
}

// Takes the window scale from the settings and lowers it until the window fits the usable area,
// leaving 40 pixels of height free. With a span of 320 and 1920x1040 usable, 5 needs 1120 lines of
// 1000 and drops to 4, which gives 1371x896. A null area skips the test, and 1 is kept even if it
// does not fit.
void present_window_size_in(const SDL_Rect *usable, int *w, int *h)
{
    int span = vdp_screen_width() + 2 * vdp_opts.widescreen;
    int s = std::clamp((int)settings.window_scale, 1, 10);
    while (s >= 2 && usable && (usable->w < s * 15 * span / 14 || s * 224 > usable->h - 40))
        s--;
    /* Wider than the picture by 15/14; display_rect centres it. */
    *w = s * span * 15 / 14;
    *h = s * 224;
}

void window_size(int *w, int *h)
{
    SDL_Rect usable;
    // Asks about display 0; when its bounds are unknown the scale is used as set.
    bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
    present_window_size_in(known ? &usable : nullptr, w, h);
}

// Never returns 0 or less, because callers divide by it. A failed query or a rate SDL reports as 0
// counts as 60.
int present_display_hz(SDL_Window *window)
{
    SDL_DisplayMode mode;
    int index = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0 || mode.refresh_rate <= 0)
        return 60;
    return mode.refresh_rate;
}

// Relies on the steps being in ascending order. At or above the top step it returns the top step.
static int step_above(int cur)
{
    for (int i = 0; i < SETTINGS_SCALE_STEPS; i++)
        if (settings_scale_steps[i] > cur)
            return settings_scale_steps[i];
    return settings_scale_steps[SETTINGS_SCALE_STEPS - 1];
}

/* One step below the largest step not above cur, so 5 goes to 3. */
static int step_below(int cur)
{
    // Stops at index 1 because it returns the entry before; anything below the second step gives
    // the first.
    for (int i = SETTINGS_SCALE_STEPS - 1; i > 0; i--)
        if (settings_scale_steps[i] <= cur)
            return settings_scale_steps[i - 1];
    return settings_scale_steps[0];
}

// A moving average that gives the new value a tenth of the weight: 16 followed by 26 gives 17. An
// average of 0 means no sample yet, so the first value is taken whole.
static double average(double avg, double value)
{
    return avg > 0 ? 0.9 * avg + 0.1 * value : value;
}

// Records one picture and lets the quality controller react. Times are in milliseconds, while now
// and freq are performance counter values.
void present_count(uint64_t now, uint64_t freq, int hz, double layers, double effects,
                   double upload, bool gpu, int scale)
{
    // A last of 0 marks the first picture or the one after a scale change, where no interval can
    // be measured.
    if (speed.last) {
        double interval = (double)(now - speed.last) * 1000.0 / (double)freq;
        speed.interval_avg = average(speed.interval_avg, interval);
    }
    speed.last = now;
    speed.work_avg = average(speed.work_avg, layers + effects + upload);

    if (settings.auto_quality) {
        double target = 1000.0 / hz;
        int internal = settings.internal_scale;
        // Capped because the user may have lowered the setting since quality_scale was chosen.
        int cur = quality_scale ? std::min(quality_scale, internal) : internal;
        // Both must hold: at 60 Hz, intervals above about 19.2 ms and work above 12.5 ms. Late
        // pictures with little work have another cause, which a smaller scale would not cure.
        bool slow = speed.interval_avg > 1.15 * target && speed.work_avg > 0.75 * target;
        // Counts pictures in a row; a single one that is not slow starts it again.
        speed.slow = slow ? speed.slow + 1 : 0;
        int next = std::min(step_above(cur), internal);
        /* Work grows with the square of the scale. */
        bool fast = cur < internal &&
                    0.65 * target > speed.work_avg * next * next / ((double)cur * cur);
        // Going from 2 to 3 multiplies the work by 9/4. At 60 Hz the limit is about 10.8 ms, so 4
        // ms of work predicts 9 and counts as fast, while 5 ms predicts 11.25 and does not.
        speed.fast = fast ? speed.fast + 1 : 0;
        int chosen = cur;
        // At 60 Hz the scale drops after 46 slow pictures in a row but rises only after 181 fast
        // ones, so it does not swing back and forth quickly. A scale of 1 cannot drop.
        if (cur >= 2 && speed.slow > hz * 3 / 4)
            chosen = step_below(cur);
        else if (speed.fast > hz * 3)
            chosen = next;
        if (chosen != cur) {
            // The old averages describe the old scale. Clearing them, and last with them, keeps
            // the change itself out of the new measurement.
            speed.last = 0;
            speed.interval_avg = speed.work_avg = 0;
            speed.slow = speed.fast = 0;
        }
        quality_scale = chosen;
    } else {
        // Gives control back to the setting, so turning the option on again starts from the full
        // scale.
        quality_scale = 0;
    }

    // Sums since the panel was last rebuilt; draw_stats divides them by the counts and clears
    // them.
    speed.layers_ms += layers;
    speed.effects_ms += effects;
    speed.upload_ms += upload;
    speed.pictures++;
    speed.gpu = gpu;
    speed.scale = scale;
    speed.hz = hz;
    if (!speed.window_start)
        speed.window_start = now;
    // Half a second of counter ticks has passed, so the panel may be rebuilt.
    if (now - speed.window_start >= freq / 2)
        speed.due = 1;
}

void present_panel_lines(char lines[PANEL_LINES][PANEL_LINE_SIZE], double seconds)
{
    // At least 1, so the averages below never divide by zero.
    int pictures = std::max(speed.pictures, 1);
    int frames = std::max(speed.game_frames, 1);
    std::snprintf(lines[0], PANEL_LINE_SIZE, "%.0f pictures a second (display %d Hz)",
                  seconds > 0 ? speed.pictures / seconds : 0.0, speed.hz);
    // The set scale is named only when the one in use is below it.
    if (settings.auto_quality && speed.scale < settings.internal_scale)
        std::snprintf(lines[1], PANEL_LINE_SIZE, "%dx internal resolution (auto quality; set to %dx)",
                      speed.scale, (int)settings.internal_scale);
    else
        std::snprintf(lines[1], PANEL_LINE_SIZE, "%dx internal resolution%s", speed.scale,
                      settings.auto_quality ? " (auto quality)" : "");
    char where[48];
    // The card's own time is shown only when one has been measured.
    if (speed.gpu && gpu_fx_card_ms > 0)
        std::snprintf(where, sizeof where, "GPU, %.1f ms on the card", gpu_fx_card_ms);
    else
        std::snprintf(where, sizeof where, "%s", speed.gpu ? "GPU" : hd_avx2 ? "CPU, AVX2" : "CPU");
    std::snprintf(lines[2], PANEL_LINE_SIZE, "layers %.1f ms   effects %.1f ms (%s)   upload %.1f ms",
                  speed.layers_ms / pictures, speed.effects_ms / pictures, where,
                  speed.upload_ms / pictures);
    // Game and rewind time are divided by game frames, drawing and waiting by pictures, as the two
    // counts can differ.
    std::snprintf(lines[3], PANEL_LINE_SIZE,
                  "game %.1f ms a frame (rewind %.1f ms)   drawing %.1f ms   waiting for the display %.1f ms",
                  speed.game_ms / frames, speed.rewind_ms / frames, speed.draw_ms / pictures,
                  speed.wait_ms / pictures);
}

// Blends one line of text into the panel in the given colour. Pixels outside the panel are skipped
// one by one, so a line that sticks out is cut off instead of writing past the buffer.
void present_panel_blend(uint32_t *panel, int pw, int ph, const text_mask *line, int x, int y,
                         uint32_t rgb)
{
    if (!line->mask)
        return; /* a line that could not be made counts as empty */
    int tint[3] = {(int)(rgb >> 16 & 0xFF), (int)(rgb >> 8 & 0xFF), (int)(rgb & 0xFF)};
    for (int my = 0; my < line->height; my++) {
        int py = y + my;
        if (py < 0 || py >= ph)
            continue;
        for (int mx = 0; mx < line->width; mx++) {
            int px = x + mx;
            // Coverage from 0 to 255; at 0 the background pixel is left as it is.
            int a = line->mask[my * line->width + mx];
            if (a == 0 || px < 0 || px >= pw)
                continue;
            uint32_t &dst = panel[py * pw + px];
            // Opacity rises with coverage, from 180 up to 255: a coverage of 128 gives 217.
            uint32_t out = (uint32_t)(180 + a * 75 / 255) << 24;
            for (int c = 0; c < 3; c++) {
                int shift = 16 - 8 * c;
                int ch = (int)(dst >> shift & 0xFF);
                // Moves the channel towards the tint by the coverage: from 20 to 220 at 128 gives
                // 120.
                ch += (tint[c] - ch) * a / 255;
                out |= (uint32_t)ch << shift;
            }
            dst = out;
        }
    }
}

/* The performance panel: rebuilt twice a second, drawn on every picture. */
static SDL_Texture *panel;
// Size of the panel texture. Inside present_panel_blend the same names are its own parameters.
static int pw, ph;

static void draw_stats(SDL_Renderer *renderer, uint64_t now, uint64_t freq, int out_w, int out_h)
{
    // Rebuilds only when due; other pictures reuse the texture.
    if (speed.due && speed.pictures > 0) {
        char lines[PANEL_LINES][PANEL_LINE_SIZE];
        // The text has to be made before the sums it reads are cleared below.
        present_panel_lines(lines, (double)(now - speed.window_start) / (double)freq);
        speed.layers_ms = speed.effects_ms = speed.upload_ms = 0;
        speed.game_ms = speed.rewind_ms = speed.wait_ms = speed.draw_ms = 0;
        speed.pictures = speed.game_frames = 0;
        speed.window_start = now;
        speed.due = 0;

        // Text height follows the window: 20 pixels at 1080 lines, and never below 13.
        int px = out_h < 728 ? 13 : out_h / 52;
        text_mask masks[PANEL_LINES];
        int widest = 0;
        for (int i = 0; i < PANEL_LINES; i++) {
            masks[i] = text_render(lines[i], "Segoe UI", px, i == 0 ? 600 : 400, 0);
            if (!masks[i].mask)
                masks[i].width = masks[i].height = 0;
            // A failed line has width 0 here, so it neither widens the panel nor gets drawn.
            widest = std::max(widest, masks[i].width);
        }
        // Padding and line pitch come from the text height: 20 gives 13 and 30, and a panel 146
        // high. The 4 stands for the lines of text and must change with their number.
        int p = 2 * px / 3, l = px + px / 2;
        int w = widest + 2 * p, h = 2 * p + 4 * l;
        uint32_t *buffer = (uint32_t *)std::malloc((size_t)w * h * 4);
        // Without memory the old panel simply stays until the next rebuild.
        if (buffer) {
            for (int i = 0; i < w * h; i++)
                buffer[i] = PANEL_BACK;
            for (int i = 0; i < PANEL_LINES; i++)
                present_panel_blend(buffer, w, h, &masks[i], p, p + i * l,
                                    i == 0 ? PANEL_TITLE_RGB : PANEL_TEXT_RGB);
            // A texture cannot change its size, so a different one means making it anew.
            if (panel && (w != pw || h != ph)) {
                SDL_DestroyTexture(panel);
                panel = nullptr;
            }
            if (!panel) {
                panel = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STATIC, w, h);
                if (panel)
                    SDL_SetTextureBlendMode(panel, SDL_BLENDMODE_BLEND);
                pw = w;
                ph = h;
            }
            if (panel)
                SDL_UpdateTexture(panel, nullptr, buffer, w * 4);
            std::free(buffer);
        }
        // Outside the buffer test, so the masks are freed even when the panel could not be built.
        for (int i = 0; i < PANEL_LINES; i++)
            text_free(&masks[i]);
    }
    if (panel) {
        // Drawn at its own size, with a margin that grows a little with the window.
        SDL_Rect at{out_w / 100 + 8, out_h / 100 + 8, pw, ph};
        SDL_RenderCopy(renderer, panel, nullptr, &at);
    }
}

static double ms_between(uint64_t from, uint64_t to, uint64_t freq)
{
    return (double)(to - from) * 1000.0 / (double)freq;
}

/* CPU-finished HD pictures alternate between two textures so an upload
** never waits for the one the GPU still draws from. */
static SDL_Texture *hd_pair[2];
static int pair_w, pair_h, pair_next;
/* The texture of the last HD picture drawn, shown again when a picture
** cannot be composed. */
static SDL_Texture *last_hd_picture;

// Returns the texture to fill next and swaps the two. It may return null, and a missing texture
// makes the next call build the pair again.
static SDL_Texture *hd_texture(SDL_Renderer *renderer, int w, int h, bool linear)
{
    if (w != pair_w || h != pair_h || !hd_pair[0] || !hd_pair[1]) {
        // It may point into the pair about to be destroyed, so it has to be cleared first.
        last_hd_picture = nullptr;
        for (SDL_Texture *&t : hd_pair) {
            if (t)
                SDL_DestroyTexture(t);
            t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
            if (t)
                SDL_SetTextureScaleMode(t, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        pair_w = w;
        pair_h = h;
    }
    SDL_Texture *t = hd_pair[pair_next];
    pair_next ^= 1;
    return t;
}

// Counter value when the last picture was shown; 0 means none yet, and show then does not sleep.
static uint64_t last_shown;

// Has to run before the picture is presented, since SDL does not keep the back buffer's contents
// afterwards.
static void window_test_capture(const present_pass *pass, int scale)
{
    SDL_RendererInfo info;
    const char *name = SDL_GetRendererInfo(pass->renderer, &info) == 0 ? info.name : "?";
    size_t bytes = (size_t)pass->out_w * pass->out_h * 4;
    // An empty window still asks for 4 bytes, because malloc(0) may return null.
    uint32_t *pixels = (uint32_t *)std::malloc(bytes ? bytes : 4);
    if (pixels && SDL_RenderReadPixels(pass->renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels,
                                       pass->out_w * 4) == 0)
        png_write(pass->test_png, pixels, pass->out_w, pass->out_h, pass->out_w);
    std::free(pixels);
    std::printf("window test: renderer %s, GPU effects %s, internal %dx (auto quality %s), %dx%d window\n",
                name, gpu_effects_running ? "running" : "off", scale,
                settings.auto_quality ? "on" : "off", pass->out_w, pass->out_h);
    std::fflush(stdout);
}

/* What the picture's steps took, for the performance panel. */
struct draw_times {
    double layers, effects, upload; /* ms */
    bool gpu;
    uint64_t upload_end;            /* counter when the picture was in its texture */
};

// Returns the lit picture, hd_px itself or a copy of it, and null only when the copy has no
// memory. The caller must not free the result.
uint32_t *present_gpu_fx_source(const look_params *look)
{
    uint32_t *lit = light_apply(hd_px, hd_w, hd_h, hd_w, look);
    // Without particles or combat numbers to draw, the picture is passed on without a copy.
    if (!(look->in_game && (settings.elements || settings.footsteps || combat_active(look))))
        return lit ? lit : hd_px;
    if (!lit) {
        /* The overlay goes on a copy: hd_px stays the composed picture for
        ** the CPU pass and the next finishing. */
        static uint32_t *copy;
        static size_t copy_cap;
        size_t n = (size_t)hd_w * (size_t)hd_h;
        // The copy only grows and is reused between pictures. After a failed allocation the
        // capacity is 0, so the next call tries again.
        if (n > copy_cap) {
            std::free(copy);
            copy = static_cast<uint32_t *>(std::malloc(n * sizeof(uint32_t)));
            copy_cap = copy ? n : 0;
            if (!copy) return nullptr;
        }
        std::memcpy(copy, hd_px, n * sizeof(uint32_t));
        lit = copy;
    }
    // Drawn first, so the combat numbers lie on top of the particles.
    fx_draw(lit, hd_w, hd_h, look);
    combat_draw(lit, hd_w, hd_h, look);
    return lit;
}

/* Finishes the composed HD picture on the GPU: light on the CPU, then the
** particles and combat numbers, then the GPU's passes. Null when the GPU
** effects are off, have nothing to do, or fail. */
static SDL_Texture *finish_on_gpu(SDL_Renderer *renderer, const look_params *look, int scale,
                                  uint64_t composed_at, uint64_t freq, draw_times *times)
{
    if (!(gpu_effects_running == 1 && settings.gpu_effects &&
          (settings.lighting || settings.hdr_look || settings.sharpen)))
        return nullptr;
    uint32_t *lit = present_gpu_fx_source(look);
    // A null source counts as a failure of the GPU path, and the caller then finishes on the CPU.
    SDL_Texture *picture = lit ? gpu_fx_finish(renderer, lit, hd_w, hd_h, hd_w, look, scale > 1) : nullptr;
    uint64_t done = SDL_GetPerformanceCounter();
    if (picture) {
        times->gpu = true;
        // The upload happens inside the measured span, so it is taken out: 6 ms in all with 1.5 ms
        // of upload leaves 4.5 for the effects.
        times->effects = ms_between(composed_at, done, freq) - gpu_fx_upload_ms;
        times->upload = gpu_fx_upload_ms;
        times->upload_end = done;
    }
    return picture;
}

/* Finishes the composed HD picture on the CPU into the next texture of
** the pair (null when it cannot be made). */
static SDL_Texture *finish_on_cpu(SDL_Renderer *renderer, const look_params *look, int scale, uint64_t freq,
                                  draw_times *times)
{
    SDL_Texture *picture = hd_texture(renderer, hd_w, hd_h, scale > 1);
    uint64_t t0 = SDL_GetPerformanceCounter();
    // Timed apart from the texture update, so the panel can show effects and upload separately.
    uint32_t *done = hd_post(hd_px, hd_w, hd_h, hd_w, look);
    uint64_t t1 = SDL_GetPerformanceCounter();
    if (picture)
        SDL_UpdateTexture(picture, nullptr, done, hd_w * 4);
    times->upload_end = SDL_GetPerformanceCounter();
    times->effects = ms_between(t0, t1, freq);
    times->upload = ms_between(t1, times->upload_end, freq);
    return picture;
}

/* The HD path: composes at scale (at fraction t of the frame with smooth
** motion), finishes the picture and draws it into rect; without a picture
** composed it draws the previous one again. False when it drew nothing, so
** the native picture stands in. */
static bool draw_hd(const present_pass *pass, const SDL_Rect *rect, int scale, float t, float seconds,
                    draw_times *times)
{
    int W = vdp_screen_width(), H = vdp_screen_height(), E = vdp_opts.widescreen;
    uint64_t t0 = SDL_GetPerformanceCounter();
    // The fraction is negative when the next frame is due more than one period ahead, so it is
    // held at 0.
    bool composed = settings.smooth_motion ? hd_compose_at(scale, std::max(0.0f, t)) : hd_compose(scale);
    uint64_t t1 = SDL_GetPerformanceCounter();
    if (!composed && last_hd_picture) {
        /* Nothing composed (no buffers): the previous HD picture stays. */
        filter_draw(pass->renderer, last_hd_picture, nullptr, rect, W + 2 * E, H, settings.filter);
        return true;
    }
    if (!composed || !hd_px || hd_w <= 0 || hd_h <= 0)
        return false;
    look_params look;
    // The scale comes from the width really composed and is at least 1.
    finishing(&look, std::max(1, hd_w / (W + 2 * E)), seconds);
    times->layers = ms_between(t0, t1, pass->freq);
    SDL_Texture *picture = finish_on_gpu(pass->renderer, &look, scale, t1, pass->freq, times);
    if (!picture)
        picture = finish_on_cpu(pass->renderer, &look, scale, pass->freq, times);
    if (picture)
        filter_draw(pass->renderer, picture, nullptr, rect, W + 2 * E, H, settings.filter);
    last_hd_picture = picture;
    return true;
}

/* The native picture, finished at scale 1 through the native texture. */
static void draw_native(const present_pass *pass, const SDL_Rect *rect, float seconds, draw_times *times)
{
    int W = vdp_screen_width(), H = vdp_screen_height(), E = vdp_opts.widescreen;
    look_params look;
    finishing(&look, 1, seconds);
    uint64_t t0 = SDL_GetPerformanceCounter();
    uint32_t *done = hd_post(framebuffer, W + 2 * E, H, SHELL_STRIDE, &look);
    uint64_t t1 = SDL_GetPerformanceCounter();
    SDL_Rect source{0, 0, W + 2 * E, H};
    // The two sources have different row lengths: framebuffer rows lie SHELL_STRIDE apart, while a
    // finished copy is packed to the visible width and fills only that part of the texture.
    if (done == framebuffer)
        SDL_UpdateTexture(pass->native, nullptr, framebuffer, SHELL_STRIDE * 4);
    else
        SDL_UpdateTexture(pass->native, &source, done, (W + 2 * E) * 4);
    times->upload_end = SDL_GetPerformanceCounter();
    times->effects = ms_between(t0, t1, pass->freq);
    times->upload = ms_between(t1, times->upload_end, pass->freq);
    filter_draw(pass->renderer, pass->native, &source, rect, W + 2 * E, H, settings.filter);
}

/* Presents the frame; when present did not wait for the display, sleeps
** out the display's frame in place of vsync. */
static void show(const present_pass *pass)
{
    uint64_t freq = pass->freq;
    uint64_t before = SDL_GetPerformanceCounter();
    SDL_RenderPresent(pass->renderer);
    uint64_t now = SDL_GetPerformanceCounter();
    speed.wait_ms += ms_between(before, now, freq);
    // Returning in under half a millisecond means the present did not wait for the display.
    if (now - before < freq / 2000) {
        uint64_t frame = freq / (uint64_t)present_display_hz(pass->window);
        if (last_shown && now < last_shown + frame) {
            // At 60 Hz, a picture shown 5 ms ago leaves about 11 ms to sleep. The test above keeps
            // the unsigned subtraction from wrapping. This sleep is not part of wait_ms.
            SDL_Delay((Uint32)((last_shown + frame - now) * 1000 / freq));
            now = SDL_GetPerformanceCounter();
        }
    }
    last_shown = now;
}

// Draws and shows one picture; returns false once the window test's time is up, which tells the
// caller to stop.
bool present_picture(const present_pass *pass)
{
    SDL_Renderer *renderer = pass->renderer;
    uint64_t freq = pass->freq;
    uint64_t now = SDL_GetPerformanceCounter();
    float t = 1.0f;
    // How far the current game frame has come: with 4 ms left of a 16 ms period it is 0.75. Once
    // the next frame is due it stays at 1.
    if (pass->next_due > now && pass->period)
        t = 1.0f - (float)(pass->next_due - now) / (float)pass->period;

    SDL_Rect rect;
    display_rect(&rect, pass->out_w, pass->out_h);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);

    int scale = settings.auto_quality && quality_scale ? quality_scale : settings.internal_scale;
    const int chosen = scale; /* the window test names it even on the native path */
    /* The effects clock stays a double: a float loses its fractions after hours. */
    hd_time = (double)(now - pass->loop_start) / (double)freq;
    float seconds = (float)hd_time;
    // upload_end starts at now, so the drawing time below has a valid start even when nothing gets
    // drawn.
    draw_times times{0, 0, 0, false, now};
    bool drawn = rect.w > 0 && rect.h > 0;
    // At scale 1 the HD path is taken only when a feature needs it. The captured frame must also
    // match the present screen height, or it belongs to another video mode.
    bool hd = (scale > 1 || settings.smooth_motion || settings.water || hd_texpack) &&
              hd_frame.height == vdp_screen_height();
    if (drawn && !(hd && draw_hd(pass, &rect, scale, t, seconds, &times))) {
        // The statistics should name the scale really drawn.
        scale = 1;
        draw_native(pass, &rect, seconds, &times);
    }

    uint64_t counted = SDL_GetPerformanceCounter();
    // In a minimised window nothing is drawn, so the last scale is kept.
    present_count(counted, freq, present_display_hz(pass->window), times.layers, times.effects, times.upload,
                  times.gpu, drawn ? scale : speed.scale);
    // Sends the queued drawing now, so its cost lands in draw_ms and not in the wait for the
    // display.
    SDL_RenderFlush(renderer);
    speed.draw_ms += ms_between(times.upload_end, SDL_GetPerformanceCounter(), freq);

    // Comes after the counting, so the panel's own cost stays out of the figures it shows.
    if (settings.perf_stats && drawn)
        draw_stats(renderer, SDL_GetPerformanceCounter(), freq, pass->out_w, pass->out_h);

    bool keep_running = true;
    if (pass->test_seconds > 0 &&
        (double)(SDL_GetPerformanceCounter() - pass->loop_start) >= pass->test_seconds * (double)freq) {
        // Comes before show, while the finished picture, panel included, can still be read back.
        window_test_capture(pass, chosen);
        keep_running = false;
    }
    show(pass);
    return keep_running;
}

// Destroys the textures and resets what describes them, so the next picture builds everything
// anew, on another renderer if need be. Calling it twice does no harm.
void present_release(void)
{
    if (panel)
        SDL_DestroyTexture(panel);
    panel = nullptr;
    pw = ph = 0;
    for (SDL_Texture *&t : hd_pair) {
        if (t)
            SDL_DestroyTexture(t);
        t = nullptr;
    }
    pair_w = pair_h = pair_next = 0;
    // Without this the first picture afterwards could sleep because of a time from before.
    last_shown = 0;
    last_hd_picture = nullptr;
}
