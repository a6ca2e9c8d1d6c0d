/*
** Smooth motion: HD pictures between the game's updates. Nothing is
** emulated for them: the latest capture is composed with each plane
** shifted line by line back toward where it stood one game update earlier
** and each hardware sprite drawn back along its owner's latest move, by
** the part of the update period that has not yet passed. The periods and
** the earlier scroll state come from the frame bookkeeping, the moves from
** the sprite-owner ring; the result is an ordinary picture in `hd_px`.
** Also owns the effects clock `hd_time`.
*/
#ifndef SV_HD_SMOOTH_H
#define SV_HD_SMOOTH_H

#include <cstdint>

/* The effects clock: seconds since the main loop started, set by the
** shell before each HD picture (fixed values in shots). A double, so the
** animations keep their precision after hours. */
extern double hd_time;

/* Composes the picture at sub-frame time t (the display's progress since
** the last emulated frame, in frames) at scale (clamped as hd_compose
** does). The plane and sprite fractions are clamped to 0..1, so a t past
** the period never extrapolates. False when the capture is empty or the
** buffers cannot be had (nothing composed). Main thread. */
bool hd_compose_at(int scale, float t);

/* The sprite fraction of time t alone, 0..1: how far the sprites have come
** from their previous positions (for overlays that move with them). */
float hd_motion_t(float t);

/* The latest positions with the sprites scaled and placed one by one: the
** reference of the sprite check against hd_compose. False as above. */
bool hd_compose_sprites(int scale);

/* The picture at plane fraction tp and sprite fraction ts (0..1) for a
** scale already clamped and buffers already ensured. */
void compose_between(int scale, float tp, float ts);

/* The per-line plane offsets of the last in-between picture (HD pixels,
** by 1x line; [0] plane A, [1] plane B), as the compose reads them. */
struct hd_between_offsets {
    int ox[2][240];
    int oy[2][240];
};
extern hd_between_offsets hd_between;

/* Round half away from zero, the rule of every sub-pixel offset. */
int hd_round(double v);

#endif
