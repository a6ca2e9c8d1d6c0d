/*
** Shell services: pushing the settings into the running parts, switching
** the game version, the menu sounds, battery RAM files, screenshots, the
** finishing-pass parameters and the per-frame effects hook with its camera
** follower. Owns the native picture `framebuffer`.
*/
#ifndef SV_SHELL_H
#define SV_SHELL_H

#include <SDL.h>

#include <cstdint>

#include "fx.h"
#include "hd_bookkeeping.h"
#include "hd_compose.h"
#include "hd_post.h"
#include "hd_scale.h"
#include "hd_smooth.h"
#include "menu.h"
#include "motion.h"
#include "options.h"
#include "outfit.h"
#include "preview.h"
#include "texpack.h"

enum { SHELL_STRIDE = 480, SHELL_ROWS = 240, MENU_SOUND_KINDS = 4, MENU_SOUND_MAX = 48000 };

/* The native picture of the last frame, SHELL_STRIDE pixels a row. */
extern uint32_t framebuffer[SHELL_STRIDE * SHELL_ROWS];

/* Set for a headless run: battery RAM and caches stay off the disk. */
extern uint8_t shell_headless;

/* The menu sound effects, interleaved stereo at 48000 Hz; NULL and 0 when
** not loaded. */
extern int16_t *menu_pcm[MENU_SOUND_KINDS];
extern int menu_pcm_frames[MENU_SOUND_KINDS];
extern SDL_AudioDeviceID menu_audio;

/* The camera the effects follow, in 1x pixels. */
struct effects_camera {
    uint8_t valid;
    float x, y;
    int last_hscroll, last_vscroll;
    int still;
};
extern effects_camera shell_fx_camera;
extern float shell_camera_was_x, shell_camera_was_y;

/* Pushes every runtime setting into the parts that keep a copy. */
void apply_settings(void);
/* Loads the version the setting language names; true when it changed. */
bool switch_version(void);
/* Reads the version's menu_sounds.cache, asking the launcher to record it
** again when it is missing or damaged; when that fails, kinds before a bad
** record stay loaded. */
void load_menu_sounds(void);
/* Plays a menu sound on menu_audio, cutting off what was queued. */
void play_menu_sound(int kind);
/* Output frames of kind at the device rate into out (capacity frames);
** returns the count. The samples are scaled by the volume, saturated. */
int shell_menu_sound_render(int kind, int rate, int16_t *out, int capacity);
/* Battery RAM = 0xFF, then the version's save.srm over it. */
void load_sram(void);
/* Writes battery RAM when dirty, through a temporary file; clears the dirty
** flag only after the rename. A failure prints one line on stderr and
** keeps the flag. Nothing in a headless run. */
void save_sram(void);

/* The main loop's battery-RAM write, called after every game step with the
** loop's clock in seconds: as save_sram, but while writes fail it tries
** again at most once a second, and a run of failures is reported once, on
** stderr and through shell_alert. */
void shell_save_sram_paced(double seconds);
struct sram_pacing {
    uint8_t failing;  /* the last write failed and was reported */
    double retry_at;  /* no new try before this clock */
};
extern sram_pacing shell_sram_pace;

/* Shows a failure to the player: an error message box by default. */
extern void (*shell_alert)(const char *text);
/* Writes framebuffer as PNG (name ending in ".png") or BMP; 0 on success. */
int save_shot(const char *file);
/* The finishing-pass settings for a picture at scale and time seconds. */
void finishing(look_params *look, int scale, float seconds);
/* After each captured frame: follows the camera and runs the overlays. */
void fx_after_frame(bool counting);
/* Nothing to do here: stdout and stderr are already the terminal. */
void console_attach(void);

#endif
