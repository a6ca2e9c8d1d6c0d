/*
** Interim version of the texture packs' texel lookup that the compose
** calls, under its owner's name, until the texture-pack module exists.
** It answers what a test sets in `hd_standin`, else nothing. Goes away
** with hd_standins.cpp.
*/
#ifndef SV_HD_STANDINS_H
#define SV_HD_STANDINS_H

#include <cstdint>

/* The pixels (0xAARRGGBB, side x side) of pack image index, or null for
** none (index 0 or past the pack's images); side is set only on success. */
const uint32_t *texpack_texels(int index, int *side);

struct hd_standin_knobs {
    const uint32_t *texels; /* every index from 1 to images gives this image */
    int side;
    int images;
};
extern hd_standin_knobs hd_standin;

#endif
