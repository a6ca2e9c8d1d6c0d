/*
** The outfit editor: eight parts of the hero's sprite each get one of 32
** named colours or a mixed one, and an animation, edited on a copy of the
** settings and previewed on the hero's picture captured from the game.
** Owns the part and colour tables, the editor's state, the push of the
** outfit settings into the VDP's override tables and `player_preview.cache`
** ("ILPV", the hero's last picture for the launcher).
*/
#ifndef SV_OUTFIT_H
#define SV_OUTFIT_H

#include <SDL.h>

#include <cstdint>

struct outfit_part {
    const char *name, *description;
    int count;
    uint8_t index[4];   /* CRAM indexes of the hero's palette line */
    uint16_t reference; /* the part's brightest own shade, CRAM form */
    uint8_t zones;      /* bit z: the part is in zone z */
};
struct outfit_preset {
    const char *name;
    uint8_t r, g, b;
};
extern const outfit_part parts[8];
extern const outfit_preset presets[32];

enum { ILPV_SIZE = 12 + 128 * 128 + 128 };

/* Pushes the outfit settings into the VDP's override tables and switch. */
void outfit_apply(void);
/* Writes <dir>player_preview.cache (empty prefix for null) from the VDP's
** last hero picture when it has a size; a failure keeps the old file and
** prints "could not write PATH". */
void outfit_preview_save(const char *dir);
/* Reads <dir>player_preview.cache into the file copy; false (and no copy)
** when it is missing, damaged or of another size. */
bool outfit_preview_load(const char *dir);

/* Opens the editor on a draft of the settings, the hero from the VDP's
** capture when there is one, else from the file copy. `sound` plays the
** editor's sounds while it is open (0 move, 1 select or change, 2 back);
** null plays none. */
void outfit_open(void (*sound)(int kind));
bool outfit_is_open(void);
/* Handles one event while open, the pointer at (x, y) in canvas units.
** True only when APPLY stored the draft into the settings. */
bool outfit_event(const SDL_Event *event, float x, float y);
/* Draws the editor over the UI canvas at time t seconds (while open); its
** buttons' sheen follows the host screen's panel light (light_x, light_y
** from foil_light). */
void outfit_render(double t, float light_x, float light_y);
/* Draws the hero's picture with an outfit: centred on cx, bottom edge at
** `bottom`, each pixel a zoom x zoom square in canvas units. */
void draw_ilo(float cx, float bottom, float zoom, bool on, const int colours[8], const int anims[8]);

/* The editor's state, for tests and the menus. */
struct outfit_editor_state {
    bool open;
    int selected;   /* 0 on/off, 1..8 parts, 9 APPLY, 10 RESET, 11 CANCEL */
    bool mixing;
    int channel;    /* 0 red, 1 green, 2 blue */
    bool draft_on;
    int draft[8], draft_anim[8];
    double now;
    uint8_t src_img[128 * 128];
    uint16_t src_cram[64];
    int src_w, src_h;
    uint8_t cache_img[128 * 128];
    uint16_t cache_cram[64];
    int cache_w, cache_h;
};
extern outfit_editor_state outfit_ed;

/* The value text of a part's colour: the preset's name, "Custom" or
** "Original" (-1). */
const char *outfit_colour_name(int colour);

#endif
