/*
** HD frame bookkeeping: once per emulated frame, what smooth motion needs
** to draw pictures between the game's updates: the latest plane state and
** the one a game update earlier, how many emulated frames an update takes
** for the planes and for the sprites, and how far each hardware sprite's
** owner moved at the latest update.
*/
#ifndef SV_HD_BOOKKEEPING_H
#define SV_HD_BOOKKEEPING_H

#include <cstdint>

/* The scroll state of one capture (layout of the capture record's fields). */
struct scroll_snapshot {
    int width, height;
    uint8_t flags[240];
    uint16_t hscroll_a[240], hscroll_b[240];
    uint16_t vscroll_a[240], vscroll_b[240];
};

/* When a kind of layer last moved and how many frames a move takes. */
struct motion_clock {
    int frame;  /* a frame_no value */
    int period; /* 1..4, initially 2 */
};

struct hd_bookkeeping {
    int frame_no;             /* emulated frames seen */
    scroll_snapshot now;      /* this frame's */
    scroll_snapshot latest;   /* at the most recent plane move */
    bool have_latest;
    scroll_snapshot before;   /* the one latest replaced */
    bool have_before;         /* that move was recent enough to interpolate from */
    motion_clock planes;
    motion_clock sprites;
    int shown_tick;           /* sprite-owner serial seen last */
    int move_x[80], move_y[80]; /* per hardware sprite, 1x pixels */
};
extern hd_bookkeeping hd_book;

/* Sprite images of the last frame matched to an owner. */
extern int hd_owned;

/* Takes this frame's motion data from hd_frame and the sprite-owner ring;
** returns the serial of the newest sprite-owner record (0 while none).
** Main thread, once per emulated frame. */
int hd_frame_done(void);

/* Back to the state at start (tests, a new game). */
void hd_bookkeeping_reset(void);

#endif
