/*
** The game's variables in work RAM that the program reads, watches or
** patches, as 68000 addresses (work RAM is 0xFF0000-0xFFFFFF; `bus.ram` is
** indexed by an address's low 16 bits), and the game's actor records. The
** same in all six versions; words are big-endian.
*/
#ifndef SV_GAME_RAM_H
#define SV_GAME_RAM_H

#include <cstdint>

enum : uint32_t {
    GAME_WEAPON_SLOTS = 0xFF0D80,  /* 8 slots: an id byte, then a use count (255: not counted) */
    GAME_SPRITE_LIST = 0xFF13CC,   /* 8-byte entries in the sprite table's layout */
    GAME_FRAME_READY = 0xFF1654,   /* 2 bytes, both 0 while a game frame is late */
    GAME_AREA_ID = 0xFF16F6,       /* 8 bytes that name the area */
    GAME_CAMERA_X = 0xFF1716,      /* signed word */
    GAME_CAMERA_Y = 0xFF171A,      /* signed word */
    GAME_PLAY_FLAGS = 0xFF173D,    /* bit 0: in play */
    GAME_SCREEN_FLAGS = 0xFF1765,  /* bit 0 (or the play bit): the picture's sides are shown */
    GAME_CAMERA_LIMIT = 0xFF177A,  /* signed word: the camera's upper bound, the map's width */
    GAME_MAP_HEIGHT = 0xFF177C,    /* word: the map's height */
    GAME_SPRITE_COUNT = 0xFF188A,  /* word: entries in the sprite list */
    GAME_ACTORS = 0xFF19E8,        /* the actor records; the first is the hero's */
    GAME_HEALTH_MAX = 0xFF1A70,    /* the hero's health and spirit and their maximums */
    GAME_HEALTH = 0xFF1A72,
    GAME_SPIRIT_MAX = 0xFF1A74,
    GAME_SPIRIT = 0xFF1A76,
};

/* Actor records: 0 the hero, 1-3 the spirits, then enemies and others. The
** first word of the hero's is 2 while the hero is in play. */
enum { GAME_ACTOR_COUNT = 21, GAME_ACTOR_SIZE = 188 };

/* The index into `bus.ram` of a work-RAM address. */
constexpr uint32_t game_ram_at(uint32_t address) { return address & 0xFFFF; }

#endif
