/*
** Combat overlay: watches the game's actor table in work RAM after every
** emulated frame and draws into the finished picture the damage numbers
** that rise from enemies (white, gold and twice as large for a one-hit
** kill), health bars over enemies just hit, and the play timer. It also
** advances the play statistics (play_stats.h) and rumbles the controller
** on hits. Positions are world pixels at 1x: the effects camera plus the
** position in the captured frame, its left widescreen side included.
** combat_frame and combat_clear run on the thread that drives the console,
** combat_draw on the finishing pass's caller while no emulation runs.
*/
#ifndef SV_COMBAT_H
#define SV_COMBAT_H

#include <cstdint>

#include "game_ram.h"
#include "hd_post.h"

struct hd_source_frame;

/* Records 4 to 20 of the actor table are enemies; the first word of a
** record is its type, the word at COMBAT_HP_OFFSET its health. */
enum {
    COMBAT_ACTORS = GAME_ACTOR_COUNT, COMBAT_FIRST_ENEMY = 4, COMBAT_HP_OFFSET = 0x8A, COMBAT_NUMBERS = 32,
    COMBAT_NUMBER_LIFE = 54
};

/* The 68000 address of actor record n (1 is the first spirit's: its first
** word is 0 while no spirit is out). */
constexpr uint32_t combat_record(int n)
{
    return GAME_ACTORS + static_cast<uint32_t>(GAME_ACTOR_SIZE) * static_cast<uint32_t>(n);
}

/* What is known of one enemy record. */
struct combat_tracker {
    uint16_t type;          /* the record's first word when tracking (re)started */
    uint16_t last_hp;
    uint16_t max_hp;        /* highest health seen since then */
    float left, top, right, bottom; /* world box of its sprites, last frame it had any */
    uint8_t box_seen;
    float anchor_x;         /* world x of its anchor */
    float bar_top;          /* world y of the top of its smoothed box */
    float height, width;    /* smoothed box height above the anchor, box width */
    int32_t unseen;         /* frames since it last had sprites */
    int32_t sprite;         /* hardware sprite carrying the anchor, -1 none */
    int32_t bar_age;        /* frames since the last hit, -1 = bar hidden */
    float shown;            /* health fraction the bar shows (lags behind) */
};

struct combat_number {
    float x, y;             /* world, 1x pixels */
    int32_t value;
    int32_t age;            /* frames */
    uint8_t big;            /* a one-hit kill */
};

struct combat_state {
    combat_tracker slots[COMBAT_ACTORS]; /* 4..20 used */
    combat_number numbers[COMBAT_NUMBERS]; /* oldest first */
    int nnumbers;
    uint8_t have_last;      /* the previous frame's values are valid */
    uint16_t ilo_hp;        /* hero health on the previous frame */
    uint16_t spirit_type;   /* spirit word on the previous frame */
    uint32_t jitter_seed;   /* the numbers' sideways jitter */
};
extern combat_state combat;

/* The 3x5 glyphs of 0-9 and ':', row r in bits 12-3r .. 14-3r, bit 2 of a
** row the left column. */
extern const uint16_t glyphs[11];

/* Once per emulated frame: counts play time (when counting), ages the
** numbers, follows the enemies' health and boxes, adds numbers and counts
** the statistics for hits, and watches the hero's health and spirit. */
void combat_frame(const hd_source_frame* frame, int in_game, float cam_x, float cam_y, bool counting);

/* The overlay has something to draw on this picture: never out of the
** game; always with the play timer; else with combat info on and numbers
** alive, or health bars on. */
bool combat_active(const look_params* look);

/* Draws the bars, the numbers and the timer into a 0x00RRGGBB picture
** (rows w pixels apart) at the look's scale; nothing out of the game. */
void combat_draw(uint32_t* pixels, int w, int h, const look_params* look);

/* Draws digits and colons of text in cells b pixels wide with a dark
** outline at (x, y) (truncated), blended at alpha/256; pixels outside the
** picture are skipped. */
void draw_digits(uint32_t* pixels, int w, int h, const char* text, float x, float y, int b, uint32_t colour,
                 int alpha);

/* Forgets the previous frame's values, the numbers and every bar (after a
** state load): the next frame only takes values. */
void combat_clear(void);

#endif
