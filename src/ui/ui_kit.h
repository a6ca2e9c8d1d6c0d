/*
** UI kit: the immediate-mode software drawing layer under the launcher,
** the pause menu and their side screens. Screens lay out on a virtual
** 1280 x 720 area and draw every frame, in painter's order, straight into
** one CPU canvas (`ui_px`) that the shell uploads and shows. The kit owns
** the canvas and its scale, the text cache over the platform's text
** rasteriser and the icon being drawn; everything else (springs, panels)
** belongs to the callers. Main thread only; the job-pool bands of the foil
** panels and the mist write canvas rows only between two kit calls.
**
** Colours are floats 0..1; a stored channel is clamp(v, 0, 1) * 255 + 0.5
** truncated, the top byte of a stored pixel 0. Shapes are anti-aliased by
** coverage clamp(0.5 - signed distance * ui_s, 0, 1).
*/
#ifndef SV_UI_KIT_H
#define SV_UI_KIT_H

#include <cstdint>

#include "text.h"

/* A colour of three floats 0..1; alpha is always passed on its own. */
struct ui_rgb {
    float r, g, b;
};

/* The colour of a 0..255 triple. */
constexpr ui_rgb ui_rgb8(int r, int g, int b)
{
    return ui_rgb{r / 255.0f, g / 255.0f, b / 255.0f};
}

enum { UI_TEXT_SLOTS = 128, UI_TEXT_KEY = 160 };

/* One cached text: its key ("text|face|pixel size|weight|pixel spacing",
** cut to 159 characters), a hash of the whole key so that two long texts
** sharing the first 159 characters stay apart, and the mask. */
struct ui_text_entry {
    char key[UI_TEXT_KEY];
    uint64_t hash;
    text_mask mask;
};

extern int ui_w, ui_h;        /* canvas size in pixels */
extern uint32_t* ui_px;       /* ui_w x ui_h pixels 0x00RRGGBB, stride ui_w */
extern float ui_s;            /* virtual units to pixels; 1.0 before ui_begin */
extern float ui_ox, ui_oy;    /* pixel offset of the centred virtual area */
extern int text_count;        /* used entries of text_cache, 0..128 */
extern ui_text_entry text_cache[UI_TEXT_SLOTS];
extern float icon_x, icon_y, icon_s; /* icon being drawn, for icon_star */

/* Sizes the canvas for a frame of width x height pixels: scale
** min(width/1280, height/720), the virtual area centred. A new scale
** flushes the text cache; a new size (or no buffer yet) replaces the
** canvas with a zero-filled one, an unchanged size keeps the last frame's
** pixels. False when the canvas could not be allocated: the kit then has
** an empty canvas (size 0 x 0) and every drawing call does nothing. */
bool ui_begin(int width, int height);

/* Pixel position of a virtual x or y: v * ui_s + ui_ox (ui_oy). */
float ui_x(float v);
float ui_y(float v);

/* Blends one canvas pixel: nothing outside the canvas or at alpha <= 0,
** stored at alpha >= 1, otherwise old + (new - old) * alpha per channel. */
void ui_blend_px(int x, int y, ui_rgb c, float alpha);

/* Fills the pixel rows int(y*s + oy) .. int((y+h)*s + oy) - 1 and the
** columns alike (truncation, no anti-aliasing). */
void ui_fill_rect(float x, float y, float w, float h, ui_rgb c, float alpha);

/* Signed distance from point (px, py) to the box (x, y, w, h) with
** rounded corners of radius r; negative inside. */
float ui_rrect_dist(float px, float py, float x, float y, float w, float h, float r);

/* Anti-aliased rounded panel with a vertical gradient from top to bottom
** colour; with border_alpha > 0 also a line about 1.8 units wide centred
** half a unit inside the edge. */
void ui_panel(float x, float y, float w, float h, float radius, ui_rgb top, ui_rgb bottom, float alpha,
              ui_rgb border, float border_alpha);

/* Where the frame's rows, tabs, buttons and sliders were drawn: each
** registers its area and id as it is drawn, and a screen's hit test asks
** ui_hit_at, so a click always means what was drawn there. Areas are in
** virtual units; an edge is inside unless its UI_OPEN_ flag is given. */
enum ui_hit_kind { UI_HIT_NONE, UI_HIT_ROW, UI_HIT_TAB, UI_HIT_BUTTON, UI_HIT_SLIDER, UI_HIT_VALUE };
enum { UI_OPEN_LEFT = 1, UI_OPEN_RIGHT = 2, UI_OPEN_TOP = 4, UI_OPEN_BOTTOM = 8 };
struct ui_hit {
    int kind, id;
    float x0, y0, x1, y1;
    int open;
};
enum { UI_HITS = 64 };
extern ui_hit ui_hits[UI_HITS];
extern int ui_hit_count;

/* Forgets the areas of the last frame; a screen calls it as it starts drawing. */
void ui_hits_clear(void);

/* Registers an area of w x h at (x, y); nothing once UI_HITS are held. */
void ui_hit_area(int kind, int id, float x, float y, float w, float h, int open);

/* The area drawn last (on top) that holds virtual point (x, y); kind
** UI_HIT_NONE, id -1 when none does. */
ui_hit ui_hit_at(float x, float y);

/* The slider value for a pointer at virtual x over a UI_HIT_SLIDER area. */
float ui_hit_slider_value(const ui_hit& h, float px);

/* The centre of an area. */
void ui_hit_centre(const ui_hit& h, float* x, float* y);

/* Horizontal slider on the track centre line y from x, w long; value is
** clamped to 0..1; an active slider has the bigger, lighter knob. With id
** >= 0 it registers a UI_HIT_SLIDER area: the track and 8 units either
** side, 20 units above and below the line (the bottom edge open). */
void ui_slider(float x, float y, float w, float value, bool active, int id = -1);

/* The slider value for a pointer at virtual x: clamp((px - x)/w, 0, 1). */
float ui_slider_value(float x, float w, float px);

/* Button face and centred label. A primary enabled button has the
** iridescent gold face whose sheen follows the panel light (lx, ly);
** every other button the plain face, with a gold rim when focused. With
** id >= 0 it registers its face as a UI_HIT_BUTTON area. */
void ui_button(float x, float y, float w, float h, const char* label, float label_size, bool primary,
               bool focused, bool enabled, float lx, float ly, float time, int id = -1);

/* On/off switch whose track ends at xr, on amount 0..1. */
void ui_switch(float xr, float y, float on, float time, float alpha);

/* Key cap with the key text and its caption beside it; returns the x
** where the next cap may start. */
float ui_keycap(float x, float y, const char* key, const char* caption, float alpha);
/* The width a key cap and its caption take, without the gap after them. */
float ui_keycap_width(const char* key, const char* caption);

/* Filled capsule from (x0, y0) to (x1, y1) (a dot when both ends are
** equal), or its outline when outline > 0. */
void ui_capsule(float x0, float y0, float x1, float y1, float radius, float outline, ui_rgb c, float alpha);

/* Filled triangle of either winding, four samples a pixel. */
void ui_tri(float x0, float y0, float x1, float y1, float x2, float y2, ui_rgb c, float alpha);

/* Additive soft glow: int(channel * strength * (1 - q)^3 * 255) added to
** each channel within the radius, capped at 255. Only ever brightens. */
void ui_glow(float x, float y, float radius, ui_rgb c, float strength);

/* Soft glow of the launcher's scene and the backdrop: within r of the
** centre, with d = distance / r, strength * (1 - d^2)^3 * colour added to
** each channel, clamped at 255. Only ever brightens. */
void scene_glow(float x, float y, float r, ui_rgb c, float strength);

/* Tab icon `kind` (0 monitor, 1 sparkles, 2 gamepad, 3 note, 4 bolt,
** 5 double chevron, anything else sliders) centred at (x, y), drawn in
** units of `unit` virtual units. */
void ui_icon(int kind, float x, float y, float unit, ui_rgb c, float alpha);

/* Four-pointed sparkle inside the current icon, in its units. */
void icon_star(float cx, float cy, float long_r, float short_r, ui_rgb c, float alpha);

/* Rainbow bar of 3-unit strips. */
void ui_holo_bar(float x, float y, float w, float h, float time, float alpha);

/* The cached mask of the text at the current scale (rasterised on a miss;
** a full cache is emptied first). Valid until the next ui_text_get or
** ui_begin. Never null; an empty text gives an empty mask. */
const text_mask* ui_text_get(const char* text, const char* face, float size, int weight, float spacing);

/* The text's width in virtual units: mask width / ui_s. */
float ui_text_width(const char* text, const char* face, float size, int weight, float spacing);

/* Draws the text with its mask's top-left corner at virtual (x, y), each
** mask row coloured from top to bottom colour. Returns the cached mask
** (valid as for ui_text_get). */
const text_mask* ui_draw_text(const char* text, const char* face, float size, int weight, float spacing, float x,
                              float y, ui_rgb top, ui_rgb bottom, float alpha);

/* Advances a critically damped spring (stiffness k, damping 2*sqrt(k)) by
** `elapsed` seconds in steps of at most 1/240 s. Returns the number of
** steps taken (0 for elapsed <= 0). */
int ui_spring(float* value, float* velocity, float target, float elapsed, float stiffness);

#endif
