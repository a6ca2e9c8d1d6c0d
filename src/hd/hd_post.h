/*
** The CPU finishing pass: takes a composed 0x00RRGGBB picture and returns
** the one that is shown, with dynamic light, the bloom grid and HDR grade,
** the particles and combat overlay, and sharpening. The grade and the
** sharpening run as row bands on the job pool, either as two passes over
** the picture or merged into one pass whose bands grade into per-thread
** scratch (with a halo row above and below) and sharpen from it.
** Owns the output buffer, the bloom column tables and the merged scratch;
** every buffer only grows and lives until exit.
*/
#ifndef SV_HD_POST_H
#define SV_HD_POST_H

#include <cstddef>
#include <cstdint>

/* The settings of one finishing pass, filled by the caller per picture. */
struct look_params {
    int sharpen;      /* 0-3 */
    int lighting;     /* bloom level 0-2; negative = off */
    uint8_t elements;
    uint8_t footsteps;
    uint8_t in_game;  /* 1 while the game is in play */
    uint8_t zero;
    float cam_x, cam_y; /* effects camera in 1x pixels */
    float seconds;
    int scale;        /* internal scale of the picture, at least 1 */
    int widescreen;   /* extra width per side in 1x pixels */
    int hdr_look;     /* 0-2 */
    int dynamic_light; /* 0-2 */
};

/* Set by the shell from the settings: the merged pass wanted, and the AVX2
** row loops (the setting and SDL_HasAVX2 both true). Main thread only. */
extern uint8_t hd_merged, hd_avx2;

/* The combat overlay of the layer above, connected by the program at start.
** Unset entries count as "not active" and "draws nothing". */
struct hd_overlay_services {
    bool (*active)(const look_params *look);                          /* combat_active */
    void (*draw)(uint32_t *pixels, int w, int h, const look_params *look); /* combat_draw */
};
extern hd_overlay_services hd_overlay_hooks;

/* Finishes a w x h picture (rows `stride` pixels apart) as `look` asks and
** returns the picture to show: `pixels` itself when nothing changed it
** (stride as given), else a buffer of this module, of the light pass or of
** the sharpening pass with stride w, valid until the next call. Main thread
** only; the bands run on the job pool. */
uint32_t *hd_post(uint32_t *pixels, int w, int h, int stride, const look_params *look);

/* Band callbacks over a post_job (glow.h): grade and bloom rows into the
** output; the merged form grades rows with their halo into the calling
** thread's scratch and sharpens them into the output. */
void post_part(void *job, int first_row, int end_row);
void merged_part(void *job, int first_row, int end_row);

/* ms of the last finishing pass's light (factors, and the lit copy when
** the bands do not light their rows), bloom grid and banded
** passes (grade, bloom, sharpening, particles); 0 for what it did not run. */
extern double hd_post_ms[3];

/* Tests: the allocator of the merged pass's scratch (malloc by default);
** one that fails sends the picture down the separate passes. */
extern void *(*post_scratch_alloc)(size_t bytes);

#endif
