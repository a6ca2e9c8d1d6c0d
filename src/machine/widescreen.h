/*
** Widescreen routine overrides: the game's five map-streaming routines,
** redone natively over a window `widescreen_pad` cells wider at each side,
** installed while the picture is wider than 320 pixels. Also sets the culling and
** camera parameters of the game patches and the VDP's side mask per frame.
*/
#ifndef SV_WIDESCREEN_H
#define SV_WIDESCREEN_H

#include <cstdint>

/* Cells streamed past the game's window at each side. */
extern int widescreen_pad;

/* Blank name-table entry. */
enum { WIDE_BLANK_CELL = 0x780 };

/* extra = pixels added at each side; installs (extra > 0) or removes the
** overrides and sets the patch parameters. A version that lacks any of the
** five map routines (a slot of 0) gets 0, and vdp_opts' extra width is set
** to 0 with it: widescreen stays off for it. */
void widescreen_patches(int extra);
/* Once per frame while widescreen is on: may the side columns show? */
void widescreen_frame(void);

/* The overrides (native routine contract), entered with A3 = map layer. */
int32_t widescreen_scroll_column(uint32_t pc);
int32_t widescreen_scroll_row(uint32_t pc);
int32_t widescreen_init_layer(uint32_t pc);
int32_t widescreen_clear_plane_at(uint32_t pc);
int32_t widescreen_redraw_rect(uint32_t pc);

/* The name-table entry of map cell (x, y) of the map layer record at
** work-RAM address layer. */
uint16_t widescreen_map_cell(uint32_t layer, int x, int y);

#endif
