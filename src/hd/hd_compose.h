/*
** Composition: the HD picture `hd_px` of one captured frame at an integer
** scale of 1 to 6. Each layer of `hd_frame` is scaled on its own and cached
** per captured frame, texture-pack texels are laid out at the same scale,
** and every output pixel is decided again by the VDP's priority rules
** through `vdp_compose`, so grading, shadow/highlight and the backdrop
** behave exactly as at 1x. The row kernel also serves smooth motion, which
** shifts the planes line by line and brings a sprite layer of its own.
*/
#ifndef SV_HD_COMPOSE_H
#define SV_HD_COMPOSE_H

#include <cstddef>
#include <cstdint>

/* ---- the picture and what the shell reads or sets ---- */

/* hd_w x hd_h pixels of 0x00RRGGBB, rows top to bottom; hd_w = scale x the
** capture's width (widescreen sides included), hd_h = scale x its height. */
extern uint32_t *hd_px;
extern int hd_w, hd_h;
/* Sub-frame camera offset of the current picture (1x pixels); 0 when still. */
extern float hd_cam_dx, hd_cam_dy;
/* How far back (0..1 of the latest move) sprites are drawn; 0 when still. */
extern float sprite_back;
/* ms of plane scaling, sprite scaling, sprite placing and compositing of
** the last picture, and of the water's preparation inside compositing. */
extern double hd_ms[5];
/* Settings: water on, a texture pack with images loaded. */
extern uint8_t hd_water, hd_texpack;
/* The colour table pictures are composed through: null for the console's
** rgb_lut (brought up to date by vdp_color_refresh before the bands), or a
** table of the caller's own (vdp_color_build), which leaves the console
** alone; the launcher's previews use one while the music thread drives
** the console. Main thread, between pictures. */
extern const uint32_t (*hd_colors)[512];

/* The scale a picture is made at: 1..6, with 5 taken as 6. */
int hd_clamp_scale(int scale);

/* Composes the still picture of hd_frame at scale (clamped as above).
** False when the capture is empty or the buffers cannot be had: nothing
** is composed then and the caller keeps its previous picture. Main thread. */
bool hd_compose(int scale);

/* For hardware sprite i < 80 the offset (1x pixels) at which the current
** picture draws it: sprite_back x minus its latest move; 0, 0 otherwise. */
void hd_sprite_offset(int i, float *dx, float *dy);

/* ---- for the other HD passes (smooth motion, water, texture packs) ---- */

/* Makes the colour table of the next picture current (refreshing the
** console's when hd_colors is null). Main thread, before the bands. */
void hd_colors_ready(void);
/* 0x00RRGGBB of a CRAM word at the normal level, through that table. */
uint32_t hd_color_rgb(uint16_t color);

/* Work buffers, each hd_w x hd_h words, grown together and never shrunk;
** every reallocation clears the cache keys. */
struct hd_buffers {
    uint32_t *scaled[3];     /* planes A, B and the captured sprites at the output scale */
    uint32_t *temp[3];       /* the scalers' first stage */
    uint32_t *sprite_layer;  /* the sprite layer smooth motion builds */
    size_t scaled_cap;       /* words each */
    int scaled_gen;          /* plane cache: hd_serial, scale, scaler (-1 none) */
    int scaled_scale;
    int scaled_with;
    bool sprites_left_out;   /* the cache's scaled[2] is not made yet */
    int sprites_gen;         /* smooth motion's sprite cache serial */
    /* Texture layers (texel words: 0 none, 1 transparent texel, else
    ** 0xFF000000 | RGB), used only while hd_texpack is set. */
    uint32_t *tex_layer[3];
    uint32_t *sprite_tex_layer;
    uint32_t *sprite_tex;    /* 80 sprite images of 204 x 204 */
    size_t tex_cap;          /* 0 when an allocation failed: no texture layers */
    int tex_gen, tex_gen_scale;
    int tex_scale;
};
extern hd_buffers hd_buf;

enum { HD_SPRITE_TEX_SIDE = 204 };

/* Buffers for the capture at scale (already clamped); sets hd_w, hd_h.
** False when the capture is empty or out of its bounds (nothing changed),
** or when an allocation failed (no buffers are left then). */
bool ensure(int scale);
/* Scales the 1x planes, and with `sprites` the captured sprite layer, into
** hd_buf.scaled unless the cache holds them for this frame, scale and
** scaler; then the texture layers. */
void scale_planes(int scale, bool sprites = true);
/* The texture layers of this frame at scale, when a pack is in use. */
void make_tex_layers(int scale);
/* The texel word (0 none, 1 transparent, else 0xFF000000 | RGB) of a tile
** key at sub-position (ox, oy) of its 1x pixel at scale s. */
uint32_t hd_texel_of(uint32_t key, int ox, int oy, int s);

/* What one compose run works from: the sprite layer to use (hd_w x hd_h
** layer words) and, all four or none, per-line plane offsets (HD pixels,
** by 1x line). */
struct sprite_marks;
struct compose_record {
    int scale;
    const uint32_t *sprites;
    const uint32_t *sprite_texels;
    const int *dx_a, *dy_a, *dx_b, *dy_b;
    bool water;                     /* the water effect applies to this picture's rows */
    const sprite_marks *marks;      /* where `sprites` may hold words; null: anywhere */
    const uint8_t *window_near;     /* by 1x line: plane A's window may show; null: all */
};

/* Where a sprite layer may hold opaque words, so that passes can skip the
** empty parts: per 1x position, whether its HD block may (blocks), and per
** HD row the count of such rows above it (sum). Smooth motion marks its own
** layer from the rectangles it pastes; the compose marks the scaled
** captured layer from the captured pixels, widened by what the scalers
** spread; any other layer has no marks. */
enum { HD_MAX_ROWS = 6 * 240 };
struct sprite_marks {
    const uint32_t *layer; /* the layer the marks are for; null: none */
    int serial, scale;     /* of the scaled captured layer they were made for */
    int w, h;              /* 1x size; the HD rows are scale x h */
    uint8_t blocks[240 * 480];
    int sum[HD_MAX_ROWS + 1];
};
extern sprite_marks hd_sprite_marks;
/* Empty marks for `layer` at scale over the capture's size. */
void hd_sprite_marks_clear(sprite_marks *m, const uint32_t *layer, int scale);
/* Marks the blocks under the HD rectangle x0..x1-1, y0..y1-1. */
void hd_sprite_marks_rect(sprite_marks *m, int x0, int y0, int x1, int y1);
/* Counts the rows once the blocks are marked. */
void hd_sprite_marks_done(sprite_marks *m);
/* True when an HD row in first .. end - 1 (clipped) may hold a word. */
inline bool sprite_rows_any(const sprite_marks *m, int first, int end)
{
    int rows = m->h * m->scale;
    if (first < 0) first = 0;
    if (end > rows) end = rows;
    return first < end && m->sum[end] > m->sum[first];
}
/* Composes every row of hd_px on the job pool. */
void compose_rows(int scale, const uint32_t *sprites, const int *dx_a, const int *dy_a, const int *dx_b,
                  const int *dy_b);
/* The band callback: rows first_row .. end_row - 1 of hd_px. */
void compose_part(void *record, int first_row, int end_row);

#endif
