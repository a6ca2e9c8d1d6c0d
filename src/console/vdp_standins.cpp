/*
** Interim version of the line position the VDP renderer asks for in
** programs without the machine driver, and the answers of the hooks of the
** layers above (sprite owners, texture packs) until the program connects
** them: each answers as if nothing were known, unless a test sets
** `vdp_standin`. The owner of the line position replaces its part of this
** file.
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

/* No texture packs connected: no pack images. */
static uint16_t no_pack_tile(int, int)
{
    return 0;
}

static void no_pack_frame(void) {}

/* STAND-IN for the line position: what a test sets. */
static int standin_cycles_in_line(void)
{
    return vdp_standin.cycles_in_line;
}

vdp_services vdp_hooks = {no_player_entries, no_entry_owner, no_pack_tile, no_pack_frame,
                          standin_cycles_in_line};
