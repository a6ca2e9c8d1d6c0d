/*
** Sprite owners: which game object built which hardware sprite. The
** 68000 run loop shows `motion_block` every executed block; at the game's
** sprite routines it notes the object (A6) and its anchor, follows the
** game's sprite-list count in work RAM, and at the end of the frame's
** sprite building files the list with its owners as one record of a ring
** of four. The queries answer from the newest record; the frame
** bookkeeping asks for per-sprite moves between the two newest.
**
** The ring is written on the thread that drives the console and may be
** read from another one (the launcher's previews while the music thread
** runs): every query reads under the ring's lock, so it always sees one
** whole record.
*/
#ifndef SV_HD_MOTION_H
#define SV_HD_MOTION_H

#include <cstddef>
#include <cstdint>

#include "game_ram.h"

struct game_version;

struct hd_source_frame;

enum { MOTION_ENTRIES = 80, MOTION_RING = 4 };

/* Game memory the watch reads (68000 addresses). */
enum : uint32_t {
    MOTION_COUNT_ADDR = GAME_SPRITE_COUNT, /* big-endian entry count of the sprite list */
    MOTION_LIST_ADDR = GAME_SPRITE_LIST,   /* 8-byte entries in the sprite table layout */
    MOTION_HERO_ADDR = GAME_ACTORS,        /* the hero's object */
};

/* Slots of game_version::addresses the watch uses. */
enum {
    MOTION_SLOT_FRAME_END = 0,   /* end of the frame's sprite building */
    MOTION_SLOT_D1A4_FIRST = 17, /* 17-19: draw entries, anchor in D1 (x), A4 (y) */
    MOTION_SLOT_D2D3 = 20,       /* draw entry, anchor in D2 (x), D3 (y) */
    MOTION_SLOT_DONE_FIRST = 21, /* 21-26: an object's sprites are done */
};

struct sprite_owner {
    uint32_t address;   /* A6 & 0xFFFFFF */
    int16_t id;         /* the word at that address */
    int16_t zero;
    int32_t occurrence; /* earlier owners of this frame at the same address */
    int16_t anchor_x, anchor_y; /* game coordinates (hardware offset 128 included) */
};
static_assert(sizeof(sprite_owner) == 16);

/* One frame's sprite list with its owners; serial 0 marks an empty record. */
struct motion_ring {
    int32_t serial;
    int32_t count;                           /* entries copied, at most 80 */
    uint8_t entries[MOTION_ENTRIES][8];      /* raw big-endian: y, size/link, attribute, x */
    int8_t owner[MOTION_ENTRIES];            /* index into owners, -1 none */
    sprite_owner owners[MOTION_ENTRIES];
    int32_t owner_count;
};
static_assert(sizeof(motion_ring) == 503 * 4);

/* The ring and the recording state of the frame being built. */
struct motion_state {
    motion_ring ring[MOTION_RING];  /* serial s in slot (s - 1) mod 4 */
    int seen_count;                 /* the game's entry count seen last */
    int8_t build_anchor[MOTION_ENTRIES];
    sprite_owner build_anchors[MOTION_ENTRIES];
    int build_anchor_count;
    bool built;                     /* entries were added this frame */
    int pending;                    /* owner new entries belong to, -1 none */
    int serial;                     /* serial of the newest record */
};
extern motion_state motion;

/* The watch of one executed block at pc (registers as after it ran). */
void motion_block(uint32_t pc);
/* True when motion_block(pc) would change nothing with the machine as it is. */
bool motion_quiet(uint32_t pc);
/* True when version g (may be null) has a watched slot; without one the
** watch files nothing and the blocks need not be shown to it. */
bool motion_watches(const game_version *g);
/* Empties the ring and the recording state; the entry count seen becomes
** the game's current one. */
void motion_reset(void);
/* marks[i] = 1 when entry i (< n, 8 bytes each) of the given sprite table
** is in the newest record with the same y (10 bits), attribute and x (9
** bits) and is owned by the hero; every other mark 0. */
void motion_player_entries(const uint8_t *entries, int n, uint8_t marks[80]);
/* Entry i's owner in the newest record: its address and id word. False
** when there is no record, i is out of range or the entry has no owner. */
bool motion_entry_owner(int i, uint32_t *address, uint16_t *id);
/* Likewise the owner's anchor minus 128 on both axes (screen position). */
bool motion_entry_anchor(int i, int *x, int *y);
/* Per shown sprite image of frame, the move of its owner between the
** newest record matching the capture and the one before it (0 when not
** known or when either axis jumped by more than 48 pixels); owned counts
** the images with an owner. Returns the matching record's serial, 0 when
** none matches. */
int motion_sprite_moves(const hd_source_frame *frame, int move_x[80], int move_y[80], int *owned);

#endif
