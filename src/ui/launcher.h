/*
** The launcher: the program's own start window, where the ROM is chosen
** (file dialog or drop), the settings are changed on six tabs, the game's
** music plays and PLAY starts the game. Drawn in software on the UI kit's
** canvas with foil panels over the night backdrop; the case panel on the
** left shows the art captured from the ROM. Also the headless launcher
** picture of `--launcher-shot`. Main thread only.
*/
#ifndef SV_LAUNCHER_H
#define SV_LAUNCHER_H

#include <cstddef>
#include <cstdint>

#include "music.h"
#include "tab_screen.h"

enum {
    LAUNCHER_TABS = TAB_SCREEN_TABS, LAUNCHER_ROWS = 9, LAUNCHER_PLAY = 100, LAUNCHER_QUIT = 101,
    LAUNCHER_MUSIC_TAB = 3
};
/* What hit_test finds besides a row (0..) and PLAY or QUIT: HIT_TAB + k for
** tab k, the player's three buttons, or nothing. */
enum { HIT_NOTHING = -2, HIT_TRACK_BACK = 200, HIT_PLAY_PAUSE = 201, HIT_TRACK_NEXT = 202, HIT_TAB = 300 };
enum { ROW_SETTING = 0, ROW_ROM = 1, ROW_CONTROLS = 2, ROW_TRACK = 3, ROW_OUTFIT = 4 };

/* The tabbed screen (tab, tab_from, the springs and fades) and the rest. */
struct launcher_ui : tab_screen {
    int32_t focus;          /* -1 tab bar, 0.. row, LAUNCHER_PLAY, LAUNCHER_QUIT */
    float tab_changed_at;
    float row_on[16];
    int32_t change_dir;
    uint8_t snap;
    float changed_at;
    float selected_at;
    int32_t changed_row;
    float now;
};

struct launcher_row {
    int kind;
    const char *name;
    int option;
    const char *hint;       /* null: none */
};

extern launcher_ui ui;
/* The rows of each tab (its own and the option registry's) and their count. */
extern const launcher_row (&tab_rows)[LAUNCHER_TABS][LAUNCHER_ROWS];
extern const int (&launcher_tab_row_count)[LAUNCHER_TABS];
extern char rom_status[64];
extern char launcher_base[1024];

/* Runs the launcher window until the user plays (1) or quits (0); saves the
** settings to settings_path on every exit. 1 at once, saving nothing, when
** the window cannot be made. */
int launcher_run(const char *settings_path);

/* Draws the launcher headless at `width` pixels wide on `tab` (negative
** counts from the end) after `seconds` of animation, writes it (and the
** captured art beside it) as PNG and prints the frame time. Returns 0, or
** 1 when a file could not be saved ("could not save" names it on stderr). */
int launcher_screenshot(const char *path, int width, int tab, double seconds);

/* Sets the program folder, prepares the art and the ROM status, as the
** launcher and its command-line runs begin. */
void launcher_begin(void);

/* Sets rom_status from rom_ok and the settings' ROM path. */
void launcher_refresh_status(void);

/* Takes a chosen or dropped ROM path (kept as given, backslashes too) and
** re-checks the art, status and music; focuses PLAY for a verified ROM. A
** path holding a control character (below 0x20, or 0x7F) or longer than
** 1,023 bytes is refused with a note in the hint line and changes nothing. */
void take_rom(const char *path);

/* The note the hint line shows in place of the row's hint, or null. */
const char *launcher_notice(void);

/* The target drawn at layout point (x, y) in the last frame: HIT_TAB + k,
** a row 0.., HIT_TRACK_BACK..HIT_TRACK_NEXT, LAUNCHER_PLAY, LAUNCHER_QUIT or
** HIT_NOTHING. */
int hit_test(float x, float y);

/* Moves the focus one step along tab bar, rows, PLAY, QUIT (wrapping). */
void move_selection(int dir);

/* Switches to tab `tab` (nothing when it is current). */
void launcher_switch_tab(int tab);

/* Advances the springs and fades by dt seconds. */
void animate(float dt);

/* Draws the whole launcher into the canvas for time t. */
void render(float t);

/* The value text (96 bytes) and grey prompt (or null) of a row. */
void row_value(const launcher_row *row, const music_player *status, char *value, const char **prompt);

/* The case panel's title for a ROM header name (null: none loaded,
** "SANDVEIL" is shown): the size its length gives, one line, or two split
** at a space for names of 26 letters and more; then shrunk until every line
** fits LAUNCHER_TITLE_BOX units at the current canvas scale, inside the
** panel's frame. */
enum { LAUNCHER_TITLE_BOX = 340 };
struct launcher_title {
    int lines; /* 1 or 2 */
    char text[2][64];
    float size, spacing;
};
void launcher_title_layout(const char *name, launcher_title *out);

/* The x of each key hint along the tablet's foot at the current canvas
** scale; returns where the last one ends (at most 1212 while the gaps,
** 16 units at most, can narrow enough). */
enum { LAUNCHER_KEY_HINTS = 6 };
float launcher_key_hints(float x[LAUNCHER_KEY_HINTS]);

/* Splits a hint into at most two lines that each fit `box` units in the
** hint font; returns the line count (0 for no hint). */
int launcher_hint_lines(const char *hint, float box, char lines[2][128]);

/* Width of the hint box (the rows' recess, from x 672), the width its text
** may take (from x 712 to 20 short of the box's right edge) and the hint
** font size. */
enum { LAUNCHER_HINT_BOX = 548, LAUNCHER_HINT_TEXT = LAUNCHER_HINT_BOX - 60 };
extern const float launcher_hint_size;

/* The focused row's hint (null: none); on the ROM row, once Enter found no
** dialog program, the note on the other ways to give the ROM. */
const char *launcher_hint(void);
extern const char *const launcher_no_dialog_hint;

/* Activates the focused element in direction d (0 Enter/click/A). */
void launcher_activate(int d);

/* The result an event decided: -1 none yet, 0 quit, 1 play. */
extern int launcher_result;

#endif
