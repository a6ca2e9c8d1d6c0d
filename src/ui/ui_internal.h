/*
** What the UI kit's own files, the foil panels and the backdrop share
** beyond the public kit: safe truncation of pixel positions, inclusive
** pixel ranges clipped to the canvas, and the blend of one canvas word.
*/
#ifndef SV_UI_INTERNAL_H
#define SV_UI_INTERNAL_H

#include <cstdint>

#include "ui_kit.h"
#include "ui_math.h"

/* int(v) with truncation toward zero, for any float: NaN gives 0 and
** values beyond +-2^30 are held there, so no cast overflows. */
static inline int ui_trunc(float v)
{
    if (!(v == v)) return 0;
    if (v > 1073741824.0f) return 1073741824;
    if (v < -1073741824.0f) return -1073741824;
    return static_cast<int>(v);
}

/* An inclusive range of pixel rows or columns. */
struct ui_box {
    int lo, hi;
};

/* Pixel rows int(y0*s + oy) .. int(y1*s + oy), or columns with ox. */
ui_box ui_box_rows(float y0, float y1);
ui_box ui_box_cols(float x0, float x1);

/* Clips to 0..limit-1; false when nothing is left. */
bool ui_clip(ui_box* b, int limit);

/* The pixel writing rule on one canvas word. */
static inline void ui_blend_at(uint32_t* p, ui_rgb c, float a)
{
    if (!(a > 0.0f)) return;
    if (a >= 1.0f) {
        *p = ui_pack(c.r, c.g, c.b);
        return;
    }
    uint32_t o = *p;
    float r = ui_byte_unit[o >> 16 & 0xFF], g = ui_byte_unit[o >> 8 & 0xFF], b = ui_byte_unit[o & 0xFF];
    *p = ui_pack(r + (c.r - r) * a, g + (c.g - g) * a, b + (c.b - b) * a);
}

#endif
