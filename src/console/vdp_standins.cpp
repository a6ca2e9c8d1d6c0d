/*
** Interim versions of the services the VDP renderer asks of modules not
** built yet: sprite owners and texture packs. Each answers as if nothing
** were known, unless a test sets `vdp_standin`. Each owner module
** replaces its part of this file.
*/
#include "vdp.h"
#include "vdp_standins.h"

#include <cstring>

vdp_standin_knobs vdp_standin;

/* STAND-IN for the sprite-owner tracker's hero marks. */
static void standin_player_entries(const uint8_t *entries, int n, uint8_t marks[80])
{
    (void)entries;
    for (int i = 0; i < 80; i++) marks[i] = i < n ? vdp_standin.hero[i] : 0;
}

/* STAND-IN for the sprite-owner tracker's owner query. */
static bool standin_entry_owner(int sprite, uint32_t *address, uint16_t *id)
{
    if (sprite < 0 || sprite >= 80 || !vdp_standin.owned[sprite]) return false;
    *address = 0xFF19E8;
    *id = 0;
    return true;
}

/* STAND-IN for the texture packs: one image index for every tile. */
static uint16_t standin_pack_tile(int tile, int palette)
{
    (void)tile;
    (void)palette;
    return vdp_standin.pack_image;
}

/* STAND-IN for the texture packs' frame stamp. */
static void standin_pack_frame(void)
{
    vdp_standin.pack_frames++;
}

/* STAND-IN for the line position: what a test sets. */
static int standin_cycles_in_line(void)
{
    return vdp_standin.cycles_in_line;
}

vdp_services vdp_hooks = {standin_player_entries, standin_entry_owner, standin_pack_tile,
                          standin_pack_frame, standin_cycles_in_line};
