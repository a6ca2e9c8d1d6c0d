/*
** What the interim line position of vdp_standins.cpp answers, so tests can
** give the renderer a line position. Goes away with vdp_standins.cpp.
*/
#ifndef SV_VDP_STANDINS_H
#define SV_VDP_STANDINS_H

#include <cstdint>

struct vdp_standin_knobs {
    int cycles_in_line;      /* machine_cycles_in_line */
};

extern vdp_standin_knobs vdp_standin;

#endif
