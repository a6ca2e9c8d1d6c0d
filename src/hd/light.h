/*
** Dynamic light: darkens a dim scene and lets warm light sources (torches,
** lava, fire) and glowing spirit sprites light their surroundings. Works on
** the captured frame (`hd_frame`) at 1x: sources are spread on a grid of
** 4 x 4-pixel cells, blurred twice (tight and wide), turned into per-pixel
** 8.8 factors, and every HD pixel is multiplied by the factor of the 1x
** pixel it comes from. The factors are rebuilt at most once per emulated
** frame, level and frame size. Owns the grids, the factors and the output.
*/
#ifndef SV_HD_LIGHT_H
#define SV_HD_LIGHT_H

#include <cstdint>

struct look_params;

/* The lit copy of a w x h picture (rows `stride` apart) as a w-wide buffer
** valid until the next call, or NULL when the light does not apply: level
** 0, not in game, no captured frame, a picture that is not exactly
** scale x the frame, or no buffer. Main thread only; rows run on the pool. */
uint32_t *light_apply(uint32_t *pixels, int w, int h, int stride, const look_params *look);

/* For passes that light pixels as they read them: true when the light
** applies to a w x h picture as light_apply decides, with the factors then
** made current for it. Main thread only, never while bands run. */
bool light_ready(int w, int h, const look_params *look);

/* The lit colour of picture pixel p at (x, y), after light_ready held. */
uint32_t light_pixel(uint32_t p, int x, int y);

/* Lights picture rows first_row .. end_row - 1 of src (rows src_stride
** apart) into dst, row y at dst row y - dst_row_offset, w words a row;
** after light_ready held. Safe in bands. above, when given, holds the lit
** row first_row - 1, made by the same light. */
void light_rows(const uint32_t *src, int src_stride, uint32_t *dst, int dst_row_offset, int first_row, int end_row,
                const uint32_t *above = nullptr);

/* AVX2 (only when the CPU has it): the first multiple of 8 pixels of a row
** lit by per-pixel factors kr, kg, kb (8.8); returns how many it did. With
** above_in, a row lit by the same factors into above_out, blocks equal to
** its blocks take their results. */
int light_row_avx2(const uint32_t *in, uint32_t *out, const uint32_t *kr, const uint32_t *kg, const uint32_t *kb,
                   int width, const uint32_t *above_in = nullptr, const uint32_t *above_out = nullptr);

/* The strength C of a scene pixel as a warm light source (channels 0..1),
** or a negative value when it is not one. */
float light_source(float r, float g, float b);

/* The light weight 0..1 of one pixel of a spirit sprite: 0 unless the
** colour is both bright and saturated (each factor clamped at 0; black
** gives 0). */
float light_elemental_weight(float r, float g, float b);

/* Blurs a grid of cells_w x cells_h cells of 3 floats (rows 121 cells
** apart) in place: a row pass then a column pass of radius r, twice. */
void blur(float *grid, int cells_w, int cells_h, int radius);

#endif
