/*
** The VDP's upward hooks as they stand before the program connects the
** layers above (sprite owners, texture packs, the machine's line clock):
** each answers as if nothing were known, so a bare console draws plainly
** and reads its counters at the start of a line.
*/
#include "vdp.h"

#include <cstring>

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

/* No machine driver connected: always the start of the line. */
static int line_start(void)
{
    return 0;
}

vdp_services vdp_hooks = {no_player_entries, no_entry_owner, no_pack_tile, no_pack_frame, line_start};
