/*
** Launcher backdrop: the night scene behind the foil panels. A dark sky
** with two soft glows, scattered stars, two ranges of dune silhouettes and
** a vignette is made once per canvas size (`night`, which also takes the
** panels' drop shadows); every frame it is copied into the canvas with
** twinkling stars on top. The atmosphere (violet mist in the lower part,
** on the job pool, then rising embers) is drawn over the launcher's panels
** and over the pause menu's background.
*/
#ifndef SV_BACKDROP_H
#define SV_BACKDROP_H

#include <cstdint>

extern uint32_t* night;      /* night_w x night_h sky pixels 0x00RRGGBB */
extern int night_w, night_h; /* canvas size the sky was made for */
extern float* fog;           /* 128 x 128 tileable value noise, kept */

/* Copies the sky into the canvas, making it first when missing or made
** for another canvas size, then draws the twinkling stars. True when the
** sky was made in this call (also when it could not be allocated: the
** canvas then keeps its pixels and only the stars are drawn). */
bool foil_backdrop(float time);

/* Mist over the whole canvas (none above virtual row 260), then the
** embers; strength 0..1 (the launcher 0.55, the pause menu 0.5). Draws
** nothing while the fog table cannot be allocated. */
void foil_atmosphere(float time, float strength);

/* What mist_rows reads. */
struct mist_job {
    float time;
    float strength;
};

/* Band callback of hd_rows: blends the mist into canvas rows
** first .. end - 1. `data` is a mist_job. */
void mist_rows(void* data, int first, int end);

#endif
