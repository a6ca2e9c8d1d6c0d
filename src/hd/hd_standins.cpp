/*
** Interim HD services until their owners exist: one texture-pack image for
** every index a test allows, particles that draw nothing, and the
** particles' spirit test on the sprite owners. Each owner deletes its part
** of this file.
*/
#include "hd_standins.h"

#include "motion.h"
#include "vdp.h"

hd_standin_knobs hd_standin;
int fx_standin_draws;

/* STAND-IN for the texture packs' texels. */
const uint32_t *texpack_texels(int index, int *side)
{
    index &= 0xFFFF;
    if (index == 0 || index > hd_standin.images || !hd_standin.texels) return nullptr;
    *side = hd_standin.side;
    return hd_standin.texels;
}

/* STAND-IN for the particles: nothing to draw. */
void fx_draw(uint32_t *, int, int, const look_params *)
{
    fx_standin_draws++;
}

/* STAND-IN for the particles' spirit test. */
bool fx_elemental(const hd_source_frame *frame, int i)
{
    if (i < 0 || i >= HD_SPRITES) return false;
    const hd_sprite_image &s = frame->sprite[i];
    if (!s.shown || s.hero || s.resting || (s.attr & 0x8000)) return false;
    uint32_t address;
    uint16_t id;
    if (!motion_entry_owner(i, &address, &id)) return false;
    bool actor = address >= 0xFF19E8 && address <= 0xFF2953;
    bool spirit = address >= 0xFF1AA4 && address <= 0xFF1CD7;
    return !actor || spirit;
}
