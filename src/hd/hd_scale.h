/*
** Layer scalers: enlarge one layer image of `layer_pixel` words by an
** integer factor with the Edge (Scale2x/Scale3x), Smooth (xBR) or Sharp
** (replication) rule. Pixels are compared as whole words, so edges between
** layers and priority classes survive and transparency stays exact. A
** dither guard keeps the game's 1-pixel checkerboards and stripes from
** being turned into diagonals; every pass consults the 1x layer itself.
*/
#ifndef SV_HD_SCALE_H
#define SV_HD_SCALE_H

#include <cstdint>

/* The scaler the settings chose: 0 Edge (and any unknown value), 1 Smooth,
** 2 Sharp. Written by the shell on the main thread. */
extern int hd_scaler;

enum { HD_SCALER_EDGE = 0, HD_SCALER_SMOOTH = 1, HD_SCALER_SHARP = 2 };

/* The 1x image a pass maps its coordinates back to: source position
** (x / factor, y / factor). map, when given, holds the guard's answer for
** every 1x pixel (width bytes a row), made by scale_dither_map. */
struct dither_guard {
    const uint32_t *src;
    int stride, width, height;
    int factor;
    const uint8_t *map = nullptr;
};

/* The guard's answers for 1x rows first_row .. end_row - 1 into map. */
void scale_dither_map(const dither_guard *guard, uint8_t *map, int first_row, int end_row);

/* True when the 1x pixel under (x, y) is part of a 1-pixel checkerboard or
** stripe. A null guard never holds. */
bool dithered(const dither_guard *guard, int x, int y);

/* Colour distance of two layer words for xBR (0 equal; 48 between opaque
** and transparent; levels weighted, +4 across priority classes). */
int xbr_distance(uint32_t p, uint32_t q);

/* Scale2x / Scale3x of a w x h image (row stride in words) into a packed
** 2w x 2h / 3w x 3h image. */
void scale2x(const uint32_t *src, int stride, int w, int h, uint32_t *dst, const dither_guard *guard);
void scale3x(const uint32_t *src, int stride, int w, int h, uint32_t *dst, const dither_guard *guard);
/* Every pixel becomes an s x s block of itself. */
void scale_sharp(const uint32_t *src, int stride, int w, int h, int s, uint32_t *dst);
/* xBR by s (2..6) of source rows first_row .. end_row - 1 into the packed
** (w s) x (h s) image dst; rows outside the range are not written. With
** stream the rows go to memory past the caches (output read much later). */
void xbr_rows(const uint32_t *src, int stride, int w, int h, int s, uint32_t *dst, int first_row,
              int end_row, const dither_guard *guard, bool stream = false);

/* Scales one image by s (1..6; 5 is taken as 6) with `hd_scaler` into the
** packed image dst; tmp holds at least 3w x 3h words (the first stage of
** 4x and 6x). Runs on the calling thread. */
void scale_any(const uint32_t *src, int stride, int w, int h, int s, uint32_t *dst, uint32_t *tmp);

/* One stage of a plan over the three layers of a frame, on the job pool:
** the rows of all three are cut into bands that the threads claim one at a
** time. The guards map back by guard_factor to guard_sources, 1x images of
** guard_stride words a row. */
enum { SCALE_STAGE_2X, SCALE_STAGE_3X, SCALE_STAGE_SHARP, SCALE_STAGE_XBR, SCALE_STAGE_GUARD };
/* Room for the guard map of one 1x layer of a capture. */
enum { HD_GUARD_MAP_SIZE = 480 * 240 };
struct scale_stage {
    int kind;   /* SCALE_STAGE_* */
    int s;      /* factor of SHARP and XBR stages */
    const uint32_t *const *src;
    int stride, w, h;
    uint32_t *const *dst;
    const uint32_t *const *guard_src;
    int guard_stride, guard_factor;
    const uint8_t *const *guard_map; /* per layer, or null: the guard is computed */
    uint8_t *const *maps;            /* GUARD stages: where the answers go */
    int layers;                      /* how many layers the arrays hold, 1..3 */
    bool stream = false;             /* 2X and XBR output past the caches */
};
void scale_layers(const scale_stage *stage);
/* Source rows y0 .. y1 - 1 of one layer of a stage, on the calling thread. */
void scale_stage_rows(const scale_stage *stage, int layer, int y0, int y1);
/* The factor by which the stage enlarges (output rows per source row). */
int scale_stage_factor(const scale_stage *stage);

/* The first `layers` (1..3) of the 1x layers (stride words a row) scaled
** by s with `hd_scaler` into dst; tmp holds the first stage of 4x and 6x
** (3w x 3h each). */
void scale_frame_layers(const uint32_t *const src[3], int stride, int w, int h, int s, uint32_t *const dst[3],
                        uint32_t *const tmp[3], int layers = 3);

/* A frame's plan with its last stage left to the caller, who may run it
** band by band next to work that reads its rows. The arrays the stage
** points into live here, so a plan is used where it was filled, never
** copied; the guard maps are shared by every plan, so a plan holds only
** until the next one is made. */
struct frame_plan {
    const uint32_t *src[3], *mid[3];
    uint32_t *dst[3];
    uint8_t *maps[3];
    const uint8_t *map_of[3];
    scale_stage last;
};
/* As scale_frame_layers, but runs every stage but the last and returns
** true with the last in plan->last; at scale 1 the layers are copied and
** it returns false (nothing left to run). */
bool scale_frame_plan(const uint32_t *const src[3], int stride, int w, int h, int s, uint32_t *const dst[3],
                      uint32_t *const tmp[3], int layers, frame_plan *plan);

#endif
