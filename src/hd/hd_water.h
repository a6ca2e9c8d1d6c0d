/*
** Water: with `hd_water` on, the compose finds the water in the game's
** planes by colour and animates it in the HD picture: a gentle brightness
** wave, foam along the shores, sparkles and glints, and reflections of the
** sprites above it. The maps are made from the 1x capture once per
** captured frame; the sprite distances and the per-pixel wave values once
** per picture (the sprites move under smooth motion, the clock runs on);
** the effect is applied to each composed row inside the compose bands.
*/
#ifndef SV_HD_WATER_H
#define SV_HD_WATER_H

#include <cstdint>

struct compose_record;
struct sprite_marks;

/* The per-capture maps, each w x h bytes at 1x. */
struct water_maps {
    int w, h;        /* the capture size they were made for */
    uint8_t *depth;  /* 0 no water, else rows from the top of its vertical run, 1..60 */
    uint8_t *plane;  /* whose word is visible: 0 plane A, 1 plane B */
    uint8_t *edge;   /* city-block distance to the shore, 0..8 (8 far) */
    uint8_t *sprite; /* rows below the last opaque sprite pixel above, 0..59, 255 none */
    int made_for;    /* the hd_serial they were made for */
    bool any;        /* some pixel is water */
    int8_t wave_lut[256]; /* sin(i 2 pi / 256) x 127, toward zero */
};
extern water_maps water;

/* True for the visible layer word of a water colour: blue at least 3 of 7
** and 2 above red and green, red 0 or below green. */
bool water_colour(uint32_t word);

/* The maps of the current capture (rebuilt when hd_serial changed); false
** when they cannot be allocated. Main thread, before the bands. */
bool water_make_maps(void);

/* Gets the picture's water ready for composing with the sprite layer
** `sprites` (hd_w x hd_h layer words; `marks` where it may hold words, or
** null) at scale: the maps, the sprite distances and the wave values at
** `hd_time`. False when there is no water to draw (none in the capture, or
** no memory): the rows are left alone. */
bool water_prepare(int scale, const uint32_t *sprites, const sprite_marks *marks);

/* Applies the water to the composed HD row y (hd_w pixels at out) of a
** compose run; a band callback's step, after water_prepare. */
void water_row(const compose_record &r, int y, uint32_t *out);

#endif
