/*
** Interim texture-pack texel lookup for the compose, until the
** texture-pack module owns it: one image for every index a test allows.
*/
#include "hd_standins.h"

hd_standin_knobs hd_standin;

/* STAND-IN for the texture packs' texels. */
const uint32_t *texpack_texels(int index, int *side)
{
    index &= 0xFFFF;
    if (index == 0 || index > hd_standin.images || !hd_standin.texels) return nullptr;
    *side = hd_standin.side;
    return hd_standin.texels;
}
