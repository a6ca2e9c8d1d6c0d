/*
** Automap: for every area of the game the player has been in, a quarter-
** scale picture of the background seen there, painted from the captured
** frame record after emulated frames and drawn on the pause menu's Map
** card with the hero's place blinking. Up to 160 areas are kept (the one
** used longest ago makes room for a new one) in memory and, across
** sessions, in automap.bin ("SVAM", u32 version 1, u32 count, then per area
** u32 id, width, height and width x height RGB565 words, little-endian).
** Main thread only.
*/
#ifndef SV_AUTOMAP_H
#define SV_AUTOMAP_H

#include <cstdint>

struct hd_source_frame;

enum { AUTOMAP_AREAS = 160, AUTOMAP_MAX_SIDE = 640 };

/* One remembered area; id 0 marks a slot whose picture could not be
** allocated. A pixel 0 was never seen; a seen black pixel is stored as 1. */
struct automap_area {
    uint32_t id;
    uint32_t width, height; /* 1..640 */
    uint16_t* pixels;       /* width x height RGB565, row-major */
    uint32_t last_use;      /* stamp of the use counter */
};

struct automap_state {
    automap_area areas[AUTOMAP_AREAS];
    int count;              /* slots in use */
    int here;               /* the current area's slot, -1 none */
    uint32_t clock_;        /* use counter, one more at every use */
    uint32_t frame_n;       /* painting rhythm: every 4th frame */
    float ilo_wx, ilo_wy;   /* the hero in the area, world pixels; wx < 0 unknown */
};
extern automap_state automap;

/* The area the game RAM names now (FNV-1a over the 8 bytes at 0xFF16F6
** and the map size words at 0xFF177A and 0xFF177C; never 0) and its
** picture size (one pixel per 4 x 4 world pixels, a screen of margin,
** at most 640 a side). */
uint32_t automap_area_id(void);
void automap_area_size(uint32_t* width, uint32_t* height);

/* The stored form of a 0x00RRGGBB colour: the top 5, 6 and 5 bits of red,
** green and blue; 0 (unseen) becomes 1. */
uint16_t automap_rgb565(uint32_t rgb);

/* After an emulated frame: makes the area the RAM names current (taking a
** slot for a new one) and, every 4th frame, paints the visible background
** colours of the record into it. Nothing unless in play and the record
** holds a frame. cam_x, cam_y: world position of the frame's left edge
** inside the widescreen margin and of its top edge. */
void automap_frame(const hd_source_frame* frame, int in_game, float cam_x, float cam_y);

/* Draws the current area's seen part fitted into the box (virtual canvas
** units, at most 6 units a map pixel) at `alpha`, with the hero marker.
** False, drawing nothing, when there is no current area or nothing of it
** was seen. */
bool automap_draw(float x, float y, float w, float h, float t, float alpha);

/* Replaces "<dir>automap.bin" with every usable area, through a temporary
** file. False when it could not be written (the old file then stays). */
bool automap_save(const char* dir);

/* Reads "<dir>automap.bin" into the table: nothing unless the magic and
** version 1 match; at most 160 records, each refused (and the reading
** stopped) when a side is 0 or above 640, the id is 0, the id is known
** with another size, or its pixels are short; the areas read before stay.
** Clears the current area. */
void automap_load(const char* dir);

/* Frees every picture and empties the table. */
void automap_reset(void);

#endif
