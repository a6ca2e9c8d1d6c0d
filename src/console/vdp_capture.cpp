/*
** The layered capture of a frame for the HD renderer. Owns `hd_frame` and
** `hd_serial`. The line renderer hands over each line's three layer words,
** their tile keys and per-line values, and every sprite's own pixels in
** its own coordinates, so the picture can be rebuilt at any scale.
*/
#include "sv_assert.h"
#include "vdp.h"

#include <cstring>

hd_source_frame hd_frame;
int hd_serial;

void vdp_capture_frame_start(int width, int extra, uint8_t sides_masked)
{
    /* The line renderer's widest picture fills the record's rows. */
    SV_ASSERT(width > 0 && width <= HD_COLS && extra >= 0 && 2 * extra < width);
    hd_frame.width = width;
    hd_frame.extra = extra;
    hd_frame.sides_masked = sides_masked;
    hd_serial++;
    for (hd_sprite_image &r : hd_frame.sprite) r.shown = 0;
    hd_frame.sprite_count = 0;
    hd_frame.masking = 0;
}

void vdp_capture_line_start(int line, uint16_t backdrop, uint16_t hs_a, uint16_t hs_b)
{
    if (line < 0 || line >= HD_ROWS) return;
    hd_frame.height = line + 1;
    hd_frame.backdrop[line] = (int16_t)backdrop;
    hd_frame.hscroll_a[line] = hs_a;
    hd_frame.hscroll_b[line] = hs_b;
    hd_frame.vscroll_a[line] = vdp.vsram[0] & 0x3FF;
    hd_frame.vscroll_b[line] = vdp.vsram[1] & 0x3FF;
    hd_frame.flags[line] = 0;
}

void vdp_capture_line_end(int line, uint8_t flags, const layer_pixel *a, const layer_pixel *b,
                          const layer_pixel *s, const tile_key_word *ka, const tile_key_word *kb,
                          const tile_key_word *ks, int n)
{
    if (line < 0 || line >= HD_ROWS) return;
    SV_ASSERT(n >= 0 && n <= HD_COLS);
    if (n > HD_COLS) n = HD_COLS;
    size_t bytes = (size_t)n * sizeof(layer_pixel);
    hd_frame.flags[line] = flags;
    /* The line renderer builds its layer rows in place. */
    if (a != hd_frame.a[line]) std::memcpy(hd_frame.a[line], a, bytes);
    if (b != hd_frame.b[line]) std::memcpy(hd_frame.b[line], b, bytes);
    if (s != hd_frame.s[line]) std::memcpy(hd_frame.s[line], s, bytes);
    if (vdp_opts.texpack) {
        std::memcpy(hd_frame.key_a[line], ka, bytes);
        std::memcpy(hd_frame.key_b[line], kb, bytes);
        std::memcpy(hd_frame.key_s[line], ks, bytes);
    }
}

void vdp_capture_sprite_open(int n, int order, int x, int y, int width, int height, int shift,
                             uint16_t attr, uint8_t hero)
{
    SV_ASSERT(n >= 0 && n < HD_SPRITES && width <= 32 && height <= 32);
    if (n < 0 || n >= HD_SPRITES) return;
    hd_sprite_image &r = hd_frame.sprite[n];
    if (r.shown) return;
    r.shown = 1;
    r.order = order;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.shift = shift;
    r.attr = attr;
    r.hero = hero;
    r.resting = 0;
    std::memset(r.px, 0, sizeof r.px);
    hd_frame.sprite_count++;
}

void vdp_capture_sprite_pixel(int n, int row, int column, layer_pixel px, tile_key_word key)
{
    if (n < 0 || n >= HD_SPRITES || row < 0 || row >= 32 || column < 0 || column >= 32) return;
    hd_sprite_image &r = hd_frame.sprite[n];
    r.px[row][column] = px;
    if (vdp_opts.texpack) r.key[row][column] = key;
}
