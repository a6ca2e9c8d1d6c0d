/*
** Pause menu: the in-game menu drawn over a blurred still of the last game
** picture. A foil panel on the left holds six tabs (GAME, DISPLAY,
** EFFECTS, CHEATS, MORE, SPEED) and the focused tab's rows; a foil card on
** the right explains the focused row (a setting's preview or icon and
** text, a save slot's thumbnail and date, the map, the statistics). The
** controls screen and the outfit editor open over it. The main loop hands
** it every event while it is open and acts on the small result code it
** returns; each frame it draws itself into the UI canvas (ui_px), which
** the main loop shows instead of the game. Main thread only.
*/
#ifndef SV_MENU_H
#define SV_MENU_H

#include <SDL.h>

#include <cstdint>

#include "foil.h"
#include "slots.h"
#include "tab_screen.h"

enum { MENU_TABS = TAB_SCREEN_TABS, MENU_ROWS = 10 };

/* What menu_event asks of the main loop. */
enum menu_result {
    MENU_NOTHING = 0,
    MENU_RESUME = 1,   /* close and resume */
    MENU_CHANGED = 2,  /* a setting, the slot or the volume changed */
    MENU_LOADED = 3,   /* a save state was loaded */
    MENU_RESET = 4,    /* reset the game */
    MENU_QUIT = 5,     /* quit the game */
};

/* Row kinds and action numbers of the row table. */
enum { ITEM_ACTION = 0, ITEM_SLOT = 1, ITEM_SETTING = 2 };
enum {
    ACT_RESUME = 0, ACT_RESET = 3, ACT_QUIT = 4, ACT_CONTROLS = 5, ACT_OUTFIT = 6, ACT_MAP = 7,
    ACT_STATS = 8
};
enum { SLOT_SAVE = 1, SLOT_LOAD = 2 };

struct menu_item {
    int kind;
    const char* name;
    int value; /* action number, slot action, or option_id */
};

extern const char* const tab_names[MENU_TABS];
extern const int (&tab_count)[MENU_TABS];
extern const int tab_icons[MENU_TABS];
/* The rows of each tab: the menu's own and the option registry's. */
extern const menu_item (&tab_items)[MENU_TABS][MENU_ROWS];

/* The menu's one instance: the tabbed screen (tab, tab_from, the springs
** and fades) and the rest. Times are seconds of the main loop's clock,
** taken from the last menu_render. */
struct menu_state : tab_screen {
    bool open_;              /* shown, also during the closing fade */
    double closing_at;       /* start of the closing fade, -1 none */
    double now, last_now;
    int selected;            /* focused row, -1 the tab strip */
    bool confirm_pending;    /* a reset or quit waits for its second press */
    int confirm_item;
    bool open_pending;       /* the next render stamps opened_at and selected_at */
    double tab_at, selected_at, opened_at;
    int changed_row, changed_dir;
    double changed_at;
    float knob[MENU_ROWS];
    bool snap;
    char toast[96];
    double toast_until;
    float mouse_x, mouse_y;
    double mouse_t;          /* last pointer move, -1 none */
    float mouse_scale;       /* drawable pixels per window unit */
    uint32_t* frame;         /* the game picture, tightly packed */
    int frame_w, frame_h;
    uint32_t* backdrop;      /* canvas-sized prepared background */
    uint32_t* sharp;         /* the picture placed, neither blurred nor darkened */
    int back_w, back_h;      /* size of backdrop and sharp */
    foil_surf panel_surf, card_surf;
    slot_info slot_info_;
    int slot_info_for;       /* slot of slot_info_, -1 none */
};
extern menu_state menu;

/* Plays a menu sound: 0 move, 1 select or change, 2 back, 3 refused.
** Set by the program; unset skips every sound. */
extern void (*menu_sound)(int kind);

/* True while the menu is shown, its closing fade included; the first call
** 0.2 s or more after the fade began ends the menu (and frees the slot
** information) and returns false. */
bool menu_is_open(void);

/* Opens the menu over the picture (0x00RRGGBB, width x height, pitch
** pixels a row) shown at (dst_x, dst_y, dst_w, dst_h) of a canvas_w x
** canvas_h drawable; mouse_scale = drawable width / window width. A menu
** that was closed starts on GAME, "Resume", with the select sound; one
** already open (or closing) is re-targeted: the close is cancelled and the
** picture copies are rebuilt, tab, row and animations kept, no sound. */
void menu_open(const uint32_t* pixels, int width, int height, int pitch, int dst_x, int dst_y, int dst_w,
               int dst_h, int canvas_w, int canvas_h, float mouse_scale);

/* Focus on tab (mod 6) and row (clamped to the tab's rows; below -1 gives
** the strip) with every animation finished. Returns the tab. */
int menu_select(int tab, int row);

/* Starts the closing fade with the back sound, when open and not closing. */
void menu_close(void);

/* Handles one event; the menu_result for the main loop. */
int menu_event(const SDL_Event* event);

/* Advances the animations to t (seconds since the main loop started) and
** draws the menu into the UI canvas; returns ui_px. */
uint32_t* menu_render(float t);

/* Forwards a sound of the outfit editor to menu_sound. */
void outfit_page_sound(int kind);

/* The description of a row of the current tab shown on the card, or null
** for none. */
const char* menu_about(const menu_item& item);

#endif
