// Texture-pack answers a test gives the VDP renderer through its hooks:
// one pack image index for every tile, and a count of frame stamps.
#ifndef SV_TEST_PACK_KNOBS_H
#define SV_TEST_PACK_KNOBS_H

#include "vdp.h"

struct pack_knobs {
    uint16_t image; // pack_tile's answer for every tile
    int frames;     // pack_frame calls
};
inline pack_knobs pack_knob;

inline uint16_t knob_pack_tile(int, int) { return pack_knob.image; }
inline void knob_pack_frame(void) { pack_knob.frames++; }

// Clears the knobs and puts them behind the renderer's pack hooks.
inline void use_pack_knobs(void)
{
    pack_knob = pack_knobs{};
    vdp_hooks.pack_tile = knob_pack_tile;
    vdp_hooks.pack_frame = knob_pack_frame;
}

#endif
