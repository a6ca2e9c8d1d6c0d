/*
** Interim versions of the services the VDP renderer asks of modules not
** built yet (texture packs, and the line position for programs without
** the machine driver), and the answers of the sprite-owner hooks until the
** program connects the tracker. Each answers as if nothing were known,
** unless a test sets `vdp_standin`. Each owner module replaces its part
** of this file.
*/
#include "vdp.h"
#include "vdp_standins.h"

#include <cstring>

vdp_standin_knobs vdp_standin;

/* No tracker connected: no hero sprites, no owners. */
static void no_player_entries(const uint8_t *, int, uint8_t marks[80])
{
    std::memset(marks, 0, 80);
}

static bool no_entry_owner(int, uint32_t *, uint16_t *)
{
    return false;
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

vdp_services vdp_hooks = {no_player_entries, no_entry_owner, standin_pack_tile,
                          standin_pack_frame, standin_cycles_in_line};
