/*
** The command line: one table of options, each with its argument count and
** what it sets. Options change settings for this run, set up a headless run
** and its tools, or run a check at once. What the parser leaves for start-up
** and the headless run is a `cli_options` record plus the scripted presses
** and the globals it sets directly.
*/
#ifndef SV_CLI_H
#define SV_CLI_H

#include <cstdint>

/* CLI_PICTURE_MAX: the largest side of a --filter-shot or --menu-shot picture. */
enum { CLI_PRESS_MAX = 256, CLI_WATCH_MAX = 16, CLI_PICTURE_MAX = 16384 };
/* The most seconds --window-test and --launcher-shot take: their frames at
** 60 a second still fit a signed 64-bit count. */
constexpr double CLI_SECONDS_MAX = 1.5e17;

struct press_event {
    int first;
    int frames;
    uint16_t bits;
};
extern press_event presses[CLI_PRESS_MAX];
extern int press_count;

/* Paths point into argv. Counts default to 0, frames of checks to -1. */
struct cli_options {
    uint8_t rom_from_cli;  /* the ROM path came on the command line */
    const char *rom_too_long; /* that path, when it does not fit rom_path (left empty) */
    uint8_t overrides;     /* a setting was changed: settings.ini is not written */
    int headless;          /* frames; 0 = window run */
    uint8_t no_launcher;
    const char *gpu_api;
    int load_slot, save_slot;
    uint16_t watch[CLI_WATCH_MAX];
    int watch_count;
    const char *shot, *wav, *hash_log, *dump;
    int shots_every;
    const char *shots_dir;
    int pc_profile;
    uint8_t patch_check;
    int state_a, state_b;
    int rewind_check;
    uint8_t rewind_given;  /* --rewind-check was given, whatever its count */
    int switch_frame;
    const char *switch_id;
    int bench;
    int sprite_check;
    const char *sprite_dir;
    uint8_t motion_check;
    const char *smooth_dir;
    const char *hd_shot;
    uint8_t objects;
    const char *outfit_check;
    const char *filter_shot;
    int filter_w, filter_h, filter_kind;
    const char *gpu_shot_1, *gpu_shot_2;
    uint8_t save_preview;
    const char *menu_shot;
    int menu_w, menu_h;
    uint8_t controls_shot, outfit_shot;
    int menu_tab, menu_row;
    double window_test_s;
    const char *window_test_png;
    const char *launcher_shot;
    int launcher_width, launcher_tab;
    double launcher_seconds;
};

/* The defaults; also empties the presses. */
void cli_defaults(cli_options *o);

/* Reads argv[1..argc-1] into o, settings and the globals the options name.
** Returns -1 to go on, or the exit code of a check that ran at once. */
int cli_parse(int argc, char **argv, cli_options *o);

/* The scripted pad word of frame f. */
uint16_t cli_pad_at(int f);

/* Decimal from the start of text, cut to 32 bits; 0 when none. */
int cli_number(const char *text);
/* (n mod m) in 0..m-1 for any n. */
int cli_mod(int n, int m);

#endif
