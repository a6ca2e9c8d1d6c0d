/*
** Particles and footsteps: small world-space effects over the HD picture.
** Once per emulated frame `fx_game_frame` ages and moves the particles and
** emits new ones: embers, drops, wisps and leaves from the spirits and
** their magic by the colours of their sprites, and puffs of dust, bits of
** grass or splashes from the ground under the hero's feet as he walks.
** `fx_draw` paints them into a finished picture at its scale, in row bands
** on the job pool. Positions are 1x world pixels (effects camera plus the
** position in the captured frame, widescreen side included), so particles
** stay put while the screen scrolls. The state belongs to the thread that
** drives the console; the bands only read it.
*/
#ifndef SV_HD_FX_H
#define SV_HD_FX_H

#include <cstdint>

struct hd_source_frame;
struct look_params;

enum { FX_MAX_PARTS = 600, FX_TRACKS = 24 };

enum fx_kind { FX_EMBER, FX_DROP, FX_WISP, FX_LEAF, FX_DUST, FX_GRASS, FX_RING };

struct fx_particle {
    float x, y;    /* world position, 1x pixels */
    float vx, vy;  /* per frame; y grows downwards */
    int16_t life;  /* frames it lives */
    int16_t age;   /* frames lived, 0 at creation */
    uint8_t kind;  /* fx_kind */
    uint8_t red, green, blue; /* own colour, dust only */
};

/* A small object watched for lying still (an item on the ground). */
struct fx_track {
    uint32_t owner; /* its object's RAM address, 0 = free slot */
    float x, y;     /* bottom centre, world pixels */
    int32_t still;  /* frames without moving, -1 new */
    uint8_t seen;   /* seen this frame */
};

struct fx_state {
    fx_particle parts[FX_MAX_PARTS]; /* packed, in creation order */
    int nparts;
    uint8_t have_cam;
    float last_cam_x, last_cam_y;
    uint32_t rng;          /* xorshift32, 12345 at start */
    uint8_t have_feet;
    float feet_x, feet_y;  /* the hero's feet at the last frame */
    uint32_t step_clock;
    fx_track tracks[FX_TRACKS];
};
extern fx_state fx;

/* --fx-stress: fill the particles to the limit every frame in game. */
extern uint8_t fx_stress;

/* The next number of the effects' random sequence. */
uint32_t fx_random(void);

/* Appends a particle of kind at (x, y) with the kind's velocity and life
** from three draws (none for a ring), unless FX_MAX_PARTS exist already
** (then nothing, and no draws). Its colour is left as it was. */
void fx_spawn(int kind, float x, float y);

/* One frame: drops everything on a camera jump of more than 64 pixels,
** else ages and moves the particles; in game also stress filling,
** footsteps (setting footsteps), resting detection and element emission
** (setting elements). Writes the resting flags of the frame's sprites. */
void fx_game_frame(hd_source_frame *frame, int in_game, float cam_x, float cam_y);

/* Paints the particles into a 0x00RRGGBB picture whose rows are width
** pixels apart, at look's scale and camera and the sub-frame offsets
** hd_cam_dx, hd_cam_dy; nothing unless look->in_game and particles exist.
** Main thread; the rows run on the job pool. */
void fx_draw(uint32_t *pixels, int width, int height, const look_params *look);

/* A drawing made ready by fx_prepare for the bands: the picture, and how
** many dots and strips of rows there are (0 strips: every band looks at
** every dot). */
struct fx_drawing {
    uint32_t *pixels;
    int width, height;
    int ndots;
    int strips;
};

/* The first half of fx_draw: the dots of every particle for the picture,
** sorted into strips of rows, into *d; false when there is nothing to
** draw. Main thread, before the bands that call particle_band. */
bool fx_prepare(fx_drawing *d, uint32_t *pixels, int width, int height, const look_params *look);

/* The band callback of fx_draw over an fx_drawing: every particle, in
** order, clipped to rows first_row .. end_row - 1. */
void particle_band(void *job, int first_row, int end_row);

/* One soft round dot of radius r (output pixels) centred at (cx, cy),
** clipped to the rows first_row .. end_row - 1 and to the width: added to
** the picture (channels saturate at 255) or blended over it, with weight
** (1 - distance^2 / r^2) x alpha. */
void dot(uint32_t *pixels, int width, int first_row, int end_row, float cx, float cy, float r, int red,
         int green, int blue, float alpha, bool additive);

/* True when sprite i belongs to a spirit or its magic: shown, neither the
** hero's nor resting, no priority bit, with an owner outside the actor
** table (0xFF19E8..0xFF2953) or among the spirits (0xFF1AA4..0xFF1CD7). */
bool fx_elemental(const hd_source_frame *frame, int i);

/* Forgets the particles and the camera (after a state load). */
void fx_clear(void);

#endif
