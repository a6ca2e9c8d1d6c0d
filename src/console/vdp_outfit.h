/*
** The line renderer's side of the hero outfit: the hero's box and pixels of
** the frame being drawn and the replacement colours of the current line.
** Private to the VDP; the tables the outfit editor fills and the finished
** hero picture are declared in vdp.h.
*/
#ifndef SV_VDP_OUTFIT_H
#define SV_VDP_OUTFIT_H

#include <cstdint>

enum { HERO_MAX = 128 };

struct hero_frame_state {
    uint8_t entry[80];          /* 1 for each hardware sprite of the hero */
    int x0, y0, bottom;         /* box of this frame: left, top, bottom */
    int w, h;                   /* each 0..128, 0 when no hero sprite */
    uint8_t now[HERO_MAX * HERO_MAX]; /* palette * 16 + index, 0 = none */
    uint16_t cram[64];          /* CRAM at the start of the frame */
    uint8_t used[64];           /* CRAM indexes with a pick in any zone */
    int nused;
    int frame;                  /* outfit_frame */
    int line;                   /* line whose colours are in color, -1 none */
    int16_t color[64];          /* replacement of each CRAM index, -1 none */
};

extern hero_frame_state vdp_hero;

/* Line 0: publishes last frame's hero picture when it had a box, starts a
** fresh one, lists the outfit's indexes and measures the hero's box from
** the sprite table at `sat` (n entries; null when it does not fit VRAM).
** Without the HD capture nothing is published and no outfit applies. */
void vdp_hero_frame_start(const uint8_t *sat, int n);

/* Fills vdp_hero.color for `line` (zone by the lines above the box's bottom). */
void vdp_hero_line_colors(int line);

/* Clears the hero box and the published sizes (vdp_reset). */
void vdp_hero_reset(void);

#endif
