/*
** What the interim services of vdp_standins.cpp answer, so tests can give
** the renderer pack images and a line position.
** Goes away with vdp_standins.cpp.
*/
#ifndef SV_VDP_STANDINS_H
#define SV_VDP_STANDINS_H

#include <cstdint>

struct vdp_standin_knobs {
    uint16_t pack_image;     /* texpack_tile's answer for every tile */
    int pack_frames;         /* texpack_frame calls */
    int cycles_in_line;      /* machine_cycles_in_line */
};

extern vdp_standin_knobs vdp_standin;

#endif
