/*
** Text rasteriser: turns a line of UTF-8 text into an 8-bit coverage mask
** in a named font face, size and weight, for the callers to tint and blend.
** Glyphs come from FreeType; faces are found through fontconfig, with the
** Windows family names the program asks for mapped to free look-alikes and
** per-character fallback faces for symbols and Japanese.
*/
#ifndef SV_TEXT_H
#define SV_TEXT_H

#include <cstdint>

enum { TEXT_MAX_UNITS = 511, TEXT_FACE_MAX = 63 };

/* width x height coverage bytes, row-major, top row first, 0 = empty,
** 255 = covered. baseline is the row of the glyphs' baseline (ascent + 1).
** All zero and no mask: nothing to draw. */
struct text_mask {
    int width;
    int height;
    uint8_t* mask;
    int baseline;
};

/* Rasterises `text` (UTF-8) in `face` at `size` pixels em height and the
** given weight (400 regular, 600 semibold, 700 bold), adding `spacing`
** pixels after every UTF-16 unit. Empty, invalid or too long text (over
** 511 UTF-16 units) gives the empty record. */
text_mask text_render(const char* text, const char* face, int size, int weight, int spacing);

/* Frees the coverage bytes and clears the pointer; sizes stay. Safe on an
** empty or already freed record. */
void text_free(text_mask* mask);

/* Closes every cached face and the FreeType library; the next text_render
** opens them again. */
void text_shutdown();

#endif
