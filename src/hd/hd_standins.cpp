/*
** Interim HD services until their owner exists: particles that draw
** nothing, and the particles' spirit test on the sprite owners. The
** particles' module deletes this file.
*/
#include "hd_standins.h"

#include "motion.h"
#include "vdp.h"

int fx_standin_draws;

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
