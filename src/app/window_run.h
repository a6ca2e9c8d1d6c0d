/*
** The window run: choosing a ROM (folder search, launcher), opening the
** window, renderer, native picture texture and audio device, the main loop
** (events, pause menu, hotkeys, game steps paced to the console's frame
** rate with rewind and fast-forward, battery RAM, title, sound, one
** picture a pass) and the orderly shutdown that saves everything. The
** loop's state is the global record `win`.
*/
#ifndef SV_WINDOW_RUN_H
#define SV_WINDOW_RUN_H

#include <SDL.h>

#include <cstdint>

/* What the command line leaves for a window run. */
struct window_run_args {
    const char *settings_path;
    uint8_t rom_from_cli;      /* no folder is searched */
    uint8_t no_launcher;
    uint8_t overrides;         /* settings.ini is not written at the end */
    const char *gpu_api;       /* NULL: none given */
    double test_seconds;       /* --window-test; 0 = none */
    const char *test_png;
    int load_slot;             /* with --window-test only; 0 = none */
};

struct window_state {
    window_run_args args;
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *native;       /* 480 x 240 streaming RGB888 */
    SDL_AudioDeviceID audio;   /* 0: the run is silent */
    int vsync_wish;
    uint8_t vsync_set;
    uint8_t fallback;          /* the renderer came from a fall-back */
    uint64_t freq, loop_start, next_due, period, quarter;
    char status[128];
    uint64_t status_until;
    char title[160];
    SDL_Texture *menu_canvas;
    int menu_w, menu_h;
    int out_w, out_h;
    uint8_t running;
};
extern window_state window;

/* Where a game step reads the keyboard; SDL_GetKeyboardState unless a
** test scripts held keys. */
extern const Uint8 *(*window_keys)(int *count);

/* Scales count samples in place by the volume in percent (clamped to
** 0..100; 100 leaves them untouched). */
void window_volume(int16_t *samples, int count, int volume);

/* The window part of choosing a ROM: controllers, the folder search (not
** with a ROM on the command line) and the launcher when it is due. 1 goes
** on; 0 when the user quit the launcher (SDL is shut down then). */
int window_choose_rom(const window_run_args *args);

/* Opens the window, renderer, picture texture and audio device and starts
** the clock. False, after "could not create the window: %s" on stderr and
** in a message box, when no window or renderer could be made. */
bool window_open(const window_run_args *args);

/* One pass of the main loop; false once the loop has ended. */
bool window_step(void);

/* Saves everything, shuts SDL down; the exit code (0). */
int window_close(void);

/* window_open, the loop, window_close: the run's exit code. */
int window_play(const window_run_args *args);

/* The whole window run once SDL is up, from the ROM search on: the ROM
** choice, loading the ROM and the machine, then window_play and the
** shutdown. The exit code. */
struct cli_options;
int window_run(const cli_options *o, const char *settings_path);

#endif
