/*
** The window run from the ROM choice to the shutdown: opening the window,
** renderer, native picture texture and audio device; the main loop with
** its events, pause menu, hotkeys, paced game steps (rewind,
** fast-forward), battery RAM, title and sound; and the order in which
** everything is saved at the end. Owns `win` and the pacing schedule in it.
*/
#include "window_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio_queue.h"
#include "automap.h"
#include "bus.h"
#include "cheats.h"
#include "cli.h"
#include "filters.h"
#include "gpu_fx.h"
#include "input.h"
#include "instr_hook.h"
#include "io.h"
#include "launcher.h"
#include "light.h"
#include "machine.h"
#include "menu.h"
#include "patch_check.h"
#include "play_stats.h"
#include "present.h"
#include "render_tools.h"
#include "rewind.h"
#include "rom.h"
#include "rom_search.h"
#include "settings.h"
#include "shell.h"
#include "slots.h"
#include "sound.h"
#include "startup.h"
#include "sv_util.h"
#include "ui_kit.h"
#include "vdp.h"


// Runs the game in a window, from finding a ROM to saving everything at the end. window_run loads
// the ROM and readies the machine, then window_play opens the window, repeats window_step until it
// returns false, and closes. A step handles events first and then either draws the pause menu or
// runs the game step that is due and presents the picture. The functions share `window`: its
// next_due, in performance counter ticks, decides when the game advances, and clearing its running
// flag ends the loop from wherever it happens.
window_state window;
// Game steps read the keyboard through this pointer, so another source of key states can take
// SDL's place. The array it returns is indexed by scancode and stays owned by its source.
const Uint8 *(*window_keys)(int *count) = SDL_GetKeyboardState;

// 64 bits wide so the product with rewind_mb cannot overflow 32 bits: 4096 MB is already
// 4294967296 bytes.
static const uint64_t MB = 1048576;

// Called after each machine reset and when rewind is switched on or off. A size of 0 stands for
// rewind being off.
static void reset_rewind(void)
{
    rewind_reset(settings.rewind ? (uint64_t)settings.rewind_mb * MB : 0);
}

// Returns 0 when the launcher ended without a game to start; SDL is already shut down then and the
// caller must simply leave.
int window_choose_rom(const window_run_args *args)
{
    pads_init();
    // A ROM named on the command line makes the search unnecessary. Otherwise the rom folder is
    // searched before the program's own folder, and the downloads folder only when neither gave a
    // ROM.
    if (!args->rom_from_cli) {
        char folder[1100];
        std::snprintf(folder, sizeof folder, "%srom", base_dir);
        settings_find_roms(folder);
        settings_find_roms(base_dir);
        char downloads[1100];
        if (!settings_have_rom() && downloads_folder(downloads, sizeof downloads))
            settings_find_roms(downloads);
    }
    // Without a ROM the launcher runs even when no_launcher is set, as there is nothing to play
    // yet.
    if ((settings.show_launcher && !args->no_launcher) || !settings_have_rom()) {
        apply_settings();
        if (launcher_run(args->settings_path) == 0) {
            SDL_Quit();
            return 0;
        }
    }
    return 1;
}

static bool fail_window(void)
{
    // The text is built before any further SDL call, since SDL_GetError gives the latest error and
    // another call could replace it.
    char text[512];
    std::snprintf(text, sizeof text, "could not create the window: %s", SDL_GetError());
    std::fprintf(stderr, "%s\n", text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Sandveil", text, nullptr);
    return false;
}

static SDL_Renderer *make_renderer(const char *hint, Uint32 flags)
{
    // An empty hint names no driver, so SDL takes the first one that has the wanted flags.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, hint);
    return SDL_CreateRenderer(window.window, -1, flags);
}

/* "opengl" first, with the GPU effects when they start; else, when the
** fall-back applies, any accelerated renderer, and software last. */
static SDL_Renderer *choose_renderer(const window_run_args *args)
{
    const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    // A driver named on the command line is kept even when the GPU effects do not start on it;
    // only the default choice may be swapped for another.
    bool fallback = settings.gpu_effects && !args->gpu_api;
    gpu_effects_running = 0;
    window.fallback = 0;
    SDL_Renderer *r = make_renderer(args->gpu_api ? args->gpu_api : "opengl", flags);
    if (r && settings.gpu_effects) {
        gpu_effects_running = gpu_fx_init(r);
        // The renderer works but cannot run the effects. It is destroyed first because a window
        // can have only one renderer at a time.
        if (!gpu_effects_running && fallback) {
            SDL_DestroyRenderer(r);
            r = nullptr;
        }
    } else if (r) {
        return r;
    }
    if (r)
        return r;
    // Reached only without a usable first renderer. window_open reads this flag to leave vsync
    // off.
    window.fallback = 1;
    if (fallback) {
        r = make_renderer("", flags);
        if (r) {
            gpu_effects_running = settings.gpu_effects ? gpu_fx_init(r) : 0;
            return r;
        }
    }
    // Last tries: the render target flag is no longer asked for, and after that acceleration is
    // given up too.
    r = make_renderer("", SDL_RENDERER_ACCELERATED);
    if (!r)
        r = make_renderer("software", SDL_RENDERER_SOFTWARE);
    return r;
}

// Needs the ROM loaded and the machine reset. On false the user has been told, and window_play
// shuts SDL down, which also takes away a window that was already made.
bool window_open(const window_run_args *args)
{
    // Starts from a cleared state, so no handle, title or deadline of an earlier run is taken
    // over. The arguments are copied, but the strings they point to must outlive the run.
    window = window_state{};
    window.args = *args;
    int w, h;
    window_size(&w, &h);
    // A timed test stays hidden and ignores the fullscreen setting.
    bool test = args->test_seconds > 0;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen && !test)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (test)
        flags |= SDL_WINDOW_HIDDEN;
    /* Made for OpenGL when that renderer comes first, so SDL need not
    ** replace the window as it sets the renderer up. */
    bool gl_first = !args->gpu_api || std::strcmp(args->gpu_api, "opengl") == 0;
    if (gl_first)
        window.window = SDL_CreateWindow("Sandveil", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                      flags | SDL_WINDOW_OPENGL);
    // Serves both the case where another driver was asked for and the one where a window with
    // OpenGL could not be made.
    if (!window.window)
        window.window = SDL_CreateWindow("Sandveil", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window.window)
        return fail_window();
    window.renderer = choose_renderer(args);
    if (!window.renderer)
        return fail_window();

    /* Vsync paces the primary renderer; a fall-back one is paced by the
    ** sleep after present. */
    window.vsync_wish = 1;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(window.renderer, &info) == 0 && window.fallback)
        window.vsync_wish = 0;

    // Covers the whole framebuffer with its row length, so it fits whichever width the game or the
    // widescreen margin gives.
    window.native = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                   SHELL_STRIDE, SHELL_ROWS);

    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    audio_queue_reset();
    shell_sram_pace = sram_pacing{};
    // With no changes allowed SDL converts to the wanted format itself, so the game can queue
    // 48000 Hz stereo whatever the hardware uses. A failure gives 0 and the run goes on without
    // sound, as queue_sound and play_menu_sound both test for it.
    window.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    /* The device starts playing once the sound queue holds its cushion. */
    if (window.audio)
        sound_out_rate = have.freq;
    menu_audio = window.audio;

    window.freq = SDL_GetPerformanceFrequency();
    window.loop_start = SDL_GetPerformanceCounter();
    // Due at once, so the first pass already runs a game step and there is a picture to show.
    window.next_due = window.loop_start;
    window.quarter = window.freq / 4;
    window.running = 1;

    // Only a timed test loads a slot here, and the run goes on when that fails.
    if (test && args->load_slot && !slot_load(args->load_slot))
        std::fprintf(stderr, "could not load slot %d\n", args->load_slot);
    combat_stats_load(base_dir);
    automap_load(base_dir);
    return true;
}

static int picture_width(void)
{
    // The margin is on both sides: 320 pixels with a margin of 40 make 400.
    return vdp_screen_width() + 2 * vdp_opts.widescreen;
}

static void save_world(void)
{
    look_params look;
    // Scale 1 keeps the camera and the hero's centre in native pixels.
    finishing(&look, 1, 0.0f);
    float hx, hy;
    render_hero_centre(&hx, &hy);
    preview_set_world(look.in_game, look.cam_x, look.cam_y, hx, hy);
}

static void place_menu(void)
{
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window.window, &ww, &wh);
    SDL_Rect rect;
    display_rect(&rect, window.out_w, window.out_h);
    // Pixels per window unit: a 1280 wide window with a 2560 pixel output gives 2. The test keeps
    // a window of width 0 from dividing by zero.
    float scale = ww ? (float)window.out_w / (float)ww : 1.0f;
    menu_open(framebuffer, picture_width(), vdp_screen_height(), SHELL_STRIDE, rect.x, rect.y, rect.w,
              rect.h, window.out_w, window.out_h, scale);
}

/* The launcher's preview frame; a failed write says so. */
static void save_preview_file(void)
{
    if (preview_save(base_dir)) return;
    char path[1100];
    preview_file(path, sizeof path, base_dir);
    std::fprintf(stderr, "could not write %s\n", path);
}

static void open_menu(void)
{
    // The files are written while the last game frame is still in place, and save_world comes
    // before save_preview_file because the file holds the scene it sets. The menu is opened last.
    outfit_preview_save(base_dir);
    save_world();
    save_preview_file();
    combat_stats_save(base_dir);
    automap_save(base_dir);
    place_menu();
}

// Acts on what menu_event returned: 1 and 3 go back to the game, 2 applies changed settings, 4
// resets the game and 5 ends the run. Other values leave the menu open.
static void menu_result(int result, bool rewind_before)
{
    switch (result) {
    case 1:
    case 3:
        menu_close();
        break;
    case 2:
        // A new version needs its settings applied before the reset, and the rewind history
        // emptied after it, since the stored states belong to the other ROM.
        if (switch_version()) {
            apply_settings();
            machine_reset();
            reset_rewind();
            menu_close();
        } else {
            apply_settings();
            SDL_SetWindowFullscreen(window.window, settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            // The history is started anew only when rewind itself was switched, so changing some
            // other setting does not cost the player the stored frames.
            if ((bool)settings.rewind != rewind_before)
                reset_rewind();
        }
        break;
    case 4:
        machine_reset();
        reset_rewind();
        menu_close();
        break;
    case 5:
        window.running = 0;
        break;
    default:
        break;
    }
}

// The format may use the slot number once, as %d. game_step shows the text in the title for two
// seconds, unless rewinding or fast-forward takes the title.
static void show_status(const char *format, int slot)
{
    std::snprintf(window.status, sizeof window.status, format, slot);
    window.status_until = SDL_GetPerformanceCounter() + 2 * window.freq;
}

static void hotkey(const SDL_KeyboardEvent &key)
{
    bool repeat = key.repeat != 0;
    int slot = settings.state_slot;
    switch (key.keysym.sym) {
    case SDLK_F11:
        settings.fullscreen = !settings.fullscreen;
        SDL_SetWindowFullscreen(window.window, settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        break;
    case SDLK_F5:
        settings.widescreen = !settings.widescreen;
        apply_settings();
        break;
    case SDLK_F2:
        // Key repeat is ignored for saving and loading, so holding the key does not do the work
        // over and over.
        if (!repeat)
            show_status(slot_save(slot, framebuffer, picture_width(), vdp_screen_height(), SHELL_STRIDE)
                            ? "Saved to slot %d"
                            : "Could not save slot %d",
                        slot);
        break;
    case SDLK_F4:
        if (!repeat)
            show_status(slot_load(slot) ? "Loaded slot %d" : "Slot %d is empty or from another version",
                        slot);
        break;
    case SDLK_F6:
        // One slot back within 1 to 9, wrapping at the start: 5 gives 12 % 9 + 1 = 4, and 1 gives
        // 8 % 9 + 1 = 9.
        settings.state_slot = (slot + 7) % 9 + 1;
        show_status("Slot %d", settings.state_slot);
        break;
    case SDLK_F7:
        // One slot on: 4 gives 5, and 9 gives 0 + 1 = 1.
        settings.state_slot = slot % 9 + 1;
        show_status("Slot %d", settings.state_slot);
        break;
    default:
        break;
    }
}

static void handle_events(void)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Comes before the branches so the pad code sees each event, also those the menu takes or
        // that end the run.
        pads_event(&e);
        bool opens = input_event_is(INPUT_MENU, &e);
        // Repeats do not count here, so an Escape still held after closing the menu does not open
        // it again.
        if (!opens && e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat)
            opens = true; /* to the open menu, or opening it */
        else if (!opens && e.type == SDL_CONTROLLERBUTTONDOWN &&
                 e.cbutton.button == SDL_CONTROLLER_BUTTON_GUIDE)
            opens = true;
        // Tested before the menu gets the event, so closing the window works while paused too.
        if (e.type == SDL_QUIT) {
            window.running = 0;
            continue;
        }
        if (menu_is_open()) {
            // Read before menu_event, which may change the setting; menu_result compares the two.
            bool rewind_before = settings.rewind;
            menu_result(menu_event(&e), rewind_before);
            continue;
        }
        if (opens) {
            open_menu();
            continue;
        }
        if (e.type == SDL_KEYDOWN)
            hotkey(e.key);
    }
}

static void paused_pass(void)
{
    // The output changed size since the menu was laid out, so it is opened again for the new size
    // before it is drawn.
    if (window.out_w != ui_w || window.out_h != ui_h)
        place_menu();
    uint64_t now = SDL_GetPerformanceCounter();
    uint32_t *pixels = menu_render((float)((double)(now - window.loop_start) / (double)window.freq));
    // A texture cannot be resized, so a new size needs a new one. The size is recorded even if
    // creation fails; the null test brings another try on the next pass.
    if (!window.menu_canvas || window.menu_w != ui_w || window.menu_h != ui_h) {
        if (window.menu_canvas)
            SDL_DestroyTexture(window.menu_canvas);
        window.menu_canvas = SDL_CreateTexture(window.renderer, SDL_PIXELFORMAT_RGB888,
                                            SDL_TEXTUREACCESS_STREAMING, ui_w, ui_h);
        window.menu_w = ui_w;
        window.menu_h = ui_h;
    }
    if (window.menu_canvas && pixels)
        SDL_UpdateTexture(window.menu_canvas, nullptr, pixels, ui_w * 4);
    SDL_RenderClear(window.renderer);
    if (window.menu_canvas)
        SDL_RenderCopy(window.renderer, window.menu_canvas, nullptr, nullptr);
    SDL_RenderPresent(window.renderer);
    if (std::strcmp(window.title, "Sandveil - Paused") != 0) {
        std::snprintf(window.title, sizeof window.title, "Sandveil - Paused");
        SDL_SetWindowTitle(window.window, window.title);
    }
    /* The schedule keeps time while paused so the game resumes in step. */
    window.next_due += window.period;
    // Ticks are unsigned, so the comparison must come before the subtraction. At 10000000 ticks a
    // second, 100000 ticks ahead become a sleep of 10 ms. When late, the schedule restarts at now
    // instead of building up steps to catch up.
    if (window.next_due > now)
        SDL_Delay((Uint32)((window.next_due - now) * 1000 / window.freq));
    else
        window.next_due = now;
}

// Scales count single samples in place, so a stereo buffer passes twice its frames. At 50 k is 128
// and a sample of 1000 becomes 500; at 100 the samples are left as they are.
void window_volume(int16_t *samples, int count, int volume)
{
    volume = std::clamp(volume, 0, 100);
    if (volume > 99)
        return;
    int k = volume * 256 / 100;
    for (int i = 0; i < count; i++)
        samples[i] = (int16_t)(k * samples[i] / 256);
}

static void queue_sound(void)
{
    if (!window.audio)
        return;
    // Changes sound_out itself, so it must run once for a batch of samples; a second call would
    // lower the volume again.
    window_volume(sound_out, 2 * sound_out_count, settings.volume);
    audio_queue_step(window.audio, sound_out, sound_out_count, sound_out_rate);
}

// Runs one scheduled step: a single frame backwards while rewinding, else one frame or several
// with fast-forward. The time passed in is the one window_step compared with next_due.
static void game_step(uint64_t now)
{
    double t_step = sv_ms_now();
    const Uint8 *keys = window_keys(nullptr);
    SDL_GameController *pad = pads_active();
    bool rewinding = settings.rewind && input_held(INPUT_REWIND, keys, pad);
    int frames = 0;
    if (rewinding) {
        uint16_t word;
        // False when no stored frame is left; the last picture then simply stays.
        if (rewind_step(&word)) {
            // The frame is run again with the pad word stored for it, which redraws its picture.
            // fx_after_frame gets false so that a replayed frame is not counted a second time.
            pad_state[0] = word;
            machine_run_frame(framebuffer, SHELL_STRIDE);
            if (vdp_opts.capture == 1) {
                hd_frame_done();
                fx_after_frame(false);
            }
            rewind_restore_head();
        }
        sound_out_count = 0; /* a rewind step is silent */
    } else {
        // The setting 0 to 2 becomes 2 to 4 frames a step; the clamp keeps a value outside that
        // range from running more.
        frames = input_held(INPUT_FAST, keys, pad) ? std::clamp((int)settings.fast_speed, 0, 2) + 2 : 1;
        for (int f = 0; f < frames; f++) {
            pad_state[0] = input_pad_bits(keys, pad);
            double t_rewind = sv_ms_now();
            // Stored before the frame runs, together with the pad word that frame will use, so
            // rewinding can run it again from the same state.
            rewind_push(pad_state[0]);
            speed.rewind_ms += sv_ms_since(t_rewind);
            speed.game_frames++;
            // Placed before the frame so that what the cheats set is there when the game code
            // runs.
            cheats_frame();
            machine_run_frame(framebuffer, SHELL_STRIDE);
            if (vdp_opts.capture == 1) {
                hd_frame_done();
                fx_after_frame(true);
            }
        }
    }

    // Once a step, however many frames it ran, on a clock that starts with the loop.
    shell_save_sram_paced((double)(SDL_GetPerformanceCounter() - window.loop_start) / (double)window.freq);

    char title[160];
    // Rewinding outranks fast-forward, and both outrank a status text. The time left is frames
    // times frame length: 300 frames of 1/60 s show as 5.0.
    if (rewinding)
        std::snprintf(title, sizeof title, "Sandveil - Rewinding (%.1f s left)",
                      rewind_frames() * machine_frame_s());
    else if (frames >= 2)
        std::snprintf(title, sizeof title, "Sandveil - Fast-forward %d\u00d7", frames);
    else if (SDL_GetPerformanceCounter() < window.status_until)
        std::snprintf(title, sizeof title, "Sandveil - %s", window.status);
    else
        std::snprintf(title, sizeof title, "Sandveil");
    // The title is set only when its text changed, which spares the window system a call on each
    // step. window.title must hold at least the 160 bytes copied here.
    if (std::strcmp(title, window.title) != 0) {
        std::memcpy(window.title, title, sizeof title);
        SDL_SetWindowTitle(window.window, window.title);
    }

    queue_sound();
    speed.game_ms += sv_ms_since(t_step);

    // Adding to the old deadline instead of to now keeps the average speed exact. With a period of
    // 16 ms, a step due at 1000 ms but run at 1300 sets 1016; that is more than 250 ms behind, so
    // the deadline becomes 1316 and the backlog is dropped.
    window.next_due += window.period;
    /* Catch up on a late game, but never by more than a quarter second. */
    if (now > window.next_due + window.quarter)
        window.next_due = now + window.period;
}

bool window_step(void)
{
    if (!window.running)
        return false;
    // Asked on each pass because resizing or fullscreen may have changed the output. The period is
    // renewed too, as another game version may have another frame rate.
    SDL_GetRendererOutputSize(window.renderer, &window.out_w, &window.out_h);
    window.period = (uint64_t)(machine_frame_s() * (double)window.freq);
    handle_events();
    // Tested after the events, so a menu opened in this pass stops the game before its next step.
    if (menu_is_open()) {
        paused_pass();
        return window.running;
    }
    uint64_t now = SDL_GetPerformanceCounter();
    // At most one step a pass; a late game catches up over the following passes. The picture is
    // presented either way, so a display faster than the game gets more pictures than steps.
    if (now >= window.next_due)
        game_step(now);
    // Set once, after the first step has run, with the wish window_open recorded.
    if (!window.vsync_set) {
        SDL_RenderSetVSync(window.renderer, window.vsync_wish);
        window.vsync_set = 1;
    }
    present_pass pass{window.window, window.renderer, window.native, window.out_w, window.out_h, window.freq,
                      window.loop_start, window.next_due, window.period, window.args.test_seconds,
                      window.args.test_png};
    if (!present_picture(&pass))
        window.running = 0;
    return window.running;
}

// Saves first and tears down afterwards. Textures go before the renderer, because destroying a
// renderer frees its textures and their handles would then be stale.
int window_close(void)
{
    save_coverage(base_dir);
    save_sram();
    combat_stats_save(base_dir);
    automap_save(base_dir);
    outfit_preview_save(base_dir);
    /* With the menu open, the scene set when it opened stands. */
    if (!menu_is_open())
        save_world();
    save_preview_file();
    // With command line overrides in force the settings are not written, so values meant for one
    // run do not end up in settings.ini.
    if (!window.args.overrides)
        settings_save(window.args.settings_path);
    /* SDL_Quit closes the window but leaves its renderer allocated. */
    present_release();
    if (window.menu_canvas)
        SDL_DestroyTexture(window.menu_canvas);
    if (window.native)
        SDL_DestroyTexture(window.native);
    if (window.renderer)
        SDL_DestroyRenderer(window.renderer);
    SDL_Quit();
    // SDL has freed these by now, so the handles are cleared to keep later code from using them.
    window.window = nullptr;
    window.renderer = nullptr;
    window.native = nullptr;
    window.menu_canvas = nullptr;
    window.audio = 0;
    return 0;
}

int window_play(const window_run_args *args)
{
    // Nothing is saved when opening fails, as window_close is not reached.
    if (!window_open(args)) {
        SDL_Quit();
        return 1;
    }
    while (window_step()) {
    }
    return window_close();
}

/* Puts the command line's ROM path into settings.ini without the run's
** other overrides. */
static void remember_rom(const char *settings_path)
{
    static user_settings kept;
    kept = settings;
    // The live settings hold the file's values only between this load and the restore at the end:
    // the path goes in, the file is saved, and the run gets its own settings back.
    settings_load(settings_path);
    std::memcpy(settings.rom_path, kept.rom_path, sizeof settings.rom_path);
    settings_save(settings_path);
    settings = kept;
}

// Brings the parts up in a fixed order and returns the exit code. Each early return happens with
// SDL already shut down.
int window_run(const cli_options *o, const char *settings_path)
{
    window_run_args args{};
    args.settings_path = settings_path;
    args.rom_from_cli = o->rom_from_cli;
    /* A timed window test runs the game straight away, never the launcher. */
    args.no_launcher = o->no_launcher || o->window_test_png != nullptr;
    args.overrides = o->overrides;
    args.gpu_api = o->gpu_api;
    args.test_seconds = o->window_test_s;
    args.test_png = o->window_test_png;
    args.load_slot = o->load_slot;
    if (!window_choose_rom(&args))
        return 0;

    const char *shown;
    const char *error = startup_load_rom(o, &shown);
    if (error) {
        char text[1400];
        std::snprintf(text, sizeof text, "Could not load the game's ROM:\n%s\n\nPath: %s", error, shown);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Sandveil Recomp", text, nullptr);
        SDL_Quit();
        return 1;
    }
    // Follows a successful load, before the path is stored and before the files that depend on the
    // version are read.
    settings_use_rom(settings.rom_path);
    if (args.rom_from_cli)
        remember_rom(settings_path);
    load_menu_sounds();
    load_sram();
    // The settings come before the reset, as on the headless path, so the machine starts with its
    // hooks, patches and overclock in place.
    apply_settings();
    machine_reset();
    // The check needs the ROM and a reset machine but no window, so it ends the run before one is
    // opened.
    if (o->patch_check) {
        int code = machine_patch_check();
        SDL_Quit();
        return code;
    }
    reset_rewind();
    return window_play(&args);
}
