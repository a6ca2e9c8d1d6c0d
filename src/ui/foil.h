/*
** Foil panels: the embossed metal plates of the launcher and the pause
** menu. A panel layer is modelled once per position, size and scale as a
** height field with per-pixel material, grain, picture colour and plate
** coverage, turned into normals, and then shaded into the UI canvas every
** frame under a wandering light, in row bands on the job pool. Also the
** soft drop shadows under the panels.
**
** Use every frame: foil_begin; when it returns true, the fill calls in
** painter's order and foil_finish; then foil_draw with the light of
** foil_light. Fill calls take virtual canvas units (the layer's own x and
** y are subtracted) unless said otherwise.
*/
#ifndef SV_FOIL_H
#define SV_FOIL_H

#include <cstdint>

#include "ui_kit.h"

/* Materials of a layer pixel. */
enum {
    FOIL_PLATE = 0,
    FOIL_METAL = 1,   /* raised metal: beads, rules, studs */
    FOIL_GOLD = 2,    /* gold relief picture or lettering */
    FOIL_PICTURE = 3, /* colour picture */
    FOIL_RECESS = 4,
};

/* One cached panel layer; a zeroed record is a layer not built. */
struct foil_surf {
    float x, y, w, h;    /* virtual position and size */
    float radius;        /* corner radius of the plate */
    float scale;         /* ui_s the layer was built at; 0 = not built */
    int pw, ph;          /* pixels: int(w*s + 0.5), int(h*s + 0.5) */
    float* height;       /* pw x ph, row-major */
    uint8_t* material;
    uint8_t* mask;       /* coverage of the rounded plate 0..255 */
    uint8_t* grain;      /* brushed grain 0..255 */
    uint32_t* colour;    /* 0x00RRGGBB picture colour (gold, picture) */
    float *nx, *ny, *nz; /* unit normals, from foil_finish */
    ui_rgb tint;         /* plate metal colour */
};

/* A picture to press into a plate (the launcher's captured art):
** width x height 0x00RRGGBB pixels and a mask (non-zero = part of the
** art). Width 0 is no picture. */
struct art_image {
    int width;
    int height;
    uint32_t* pixels;
    uint8_t* mask;
};

/* True when the layer was (re)built now and must be filled: it was not
** built, or its scale, x, y, w or h changed. False when it is current
** (a new radius or tint alone keeps it) or memory ran out (the layer is
** then not built and is tried again next time). */
bool foil_begin(foil_surf* layer, float x, float y, float w, float h, float radius, ui_rgb tint);

/* Double bead frame `inset` units in from the edge, corner radius r, with
** diamond studs at the outer frame's corners. */
void foil_frame(foil_surf* layer, float inset, float radius);

/* Raised horizontal rule from x0 to x1 at y, `width` units thick, its
** ends tapered over 30 units. */
void foil_rule(foil_surf* layer, float x0, float x1, float y, float width);

/* Sunken rounded well `depth` deep; marks the recess material on pixels
** that were still plate. */
void foil_recess(foil_surf* layer, float x, float y, float w, float h, float radius, float depth);

/* Raised ring of the given radius and width with a sunken middle. */
void foil_ring(foil_surf* layer, float cx, float cy, float radius, float width);

/* Presses the picture, drawn `width` units wide and centred on cx from
** top_y, into the plate with the given material, raising it on a soft
** plinth (lift) and by its brightness (relief). Returns the y just below
** the picture; with no picture (absent or width 0) top_y and nothing
** changes. */
float foil_art(foil_surf* layer, const art_image* art, float cx, float top_y, float width, int material, float lift,
               float relief);

/* Presses a text centred on (cx, cy) into the plate: engraved for a
** positive depth, raised for a negative one. */
void foil_text(foil_surf* layer, const char* text, const char* face, float size, int weight, float spacing, float cx,
               float cy, float depth, int material);

/* Computes the normals. False when memory ran out: the layer is then
** freed (not built). */
bool foil_finish(foil_surf* layer);

/* Shades a built layer into the canvas at its position under the light
** (lx, ly), on the job pool; returns when every band is done. Nothing
** for a layer not built or without normals. */
void foil_draw(const foil_surf* layer, float lx, float ly, float time);

/* The panel light at time t: a slow drift, pulled towards the pointer
** (virtual px, py) for 2.5 s after it last moved at `moved` and easing
** back over the next 2.5 s; moved < 0 means no pointer. */
void foil_light(float t, float px, float py, float moved, float* lx, float* ly);

/* Releases the maps; the layer becomes not built. */
void foil_free(foil_surf* layer);

/* Drop shadow of the panel box into the launcher backdrop and the canvas
** together; nothing while there is no backdrop of the canvas's size. */
void foil_shadow(float x, float y, float w, float h, float radius);

/* Drop shadow into one canvas-sized buffer (nothing when it is null). */
void foil_shadow_into(uint32_t* buffer, float x, float y, float w, float h, float radius);

/* The shared shadow pass: darkens `buffer` (ui_w x ui_h) around the panel
** box, darkest 10 units inside the edge and gone 26 units outside, and
** stores each result in `second` too when it is given. Never brightens. */
void shadow(uint32_t* buffer, uint32_t* second, float x, float y, float w, float h, float radius);

#endif
