/*
** Display filters: the last step of presenting a picture. The finished
** picture, already a texture, is drawn into the window rectangle plainly
** (0), with scanlines (1), as a curved CRT tube with phosphor stripes and
** a glow (2), or behind an LCD grid (3). Each filter is a multiplicative
** overlay computed once per output size; large non-integer scales go
** through a nearest-neighbour pre-scale so they stay sharp. Main thread
** only.
*/
#ifndef SV_FILTERS_H
#define SV_FILTERS_H

#include <SDL.h>

#include <cstdint>

enum { FILTER_OFF, FILTER_SCANLINES, FILTER_CRT, FILTER_LCD };

/* The curved mesh: 41 x 31 vertices, 40 x 30 quads of two triangles. */
enum { CURVED_COLS = 41, CURVED_ROWS = 31, CURVED_VERTS = CURVED_COLS * CURVED_ROWS,
       CURVED_INDICES = (CURVED_COLS - 1) * (CURVED_ROWS - 1) * 6 };

/* Draws picture (src inside it, or NULL for all of it) into dst through
** filter mode 0..3; w1 x h1 is the picture's size at 1x (console width with
** both widescreen sides, and height). Other modes draw plainly. A texture
** that cannot be made is not drawn; nothing is printed. */
void filter_draw(SDL_Renderer *renderer, SDL_Texture *picture, const SDL_Rect *src, const SDL_Rect *dst,
                 int w1, int h1, int mode);

/* The overlay for an output of w x h (0x00RRGGBB, w pixels a row), kept
** until the size, the 1x size or the mode changes; NULL when it cannot be
** allocated. */
const uint32_t *filter_overlay(int w, int h, int w1, int h1, int mode);

/* Draws the texture coordinates (left, top)..(right, bottom) of texture
** on a barrel-curved mesh filling dst, bowed by curvature, with one vertex
** colour. */
void draw_curved(SDL_Renderer *renderer, SDL_Texture *texture, float left, float top, float right,
                 float bottom, const SDL_Rect *dst, float curvature, SDL_Color colour);

/* Fills the curved mesh of draw_curved (CURVED_VERTS vertices,
** CURVED_INDICES indices). */
void filter_curved_mesh(SDL_Vertex *verts, int *indices, float left, float top, float right, float bottom,
                        const SDL_Rect *dst, float curvature, SDL_Color colour);

/* The textures kept for renderer die with it: call before destroying a
** renderer that drew filters, so none is used or freed again. */
void filter_renderer_gone(SDL_Renderer *renderer);

/* What the last filter_draw did, for the tools and tests. */
struct filter_report {
    int prescale;       /* the pre-scale factor k, 0 when none was used */
    int glow_w, glow_h; /* the CRT glow target, 0 when none */
    int overlay_builds; /* overlays computed since start */
};
extern filter_report filter_last;

#endif
