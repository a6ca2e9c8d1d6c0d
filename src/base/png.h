/*
** PNG and deflate services: a small PNG writer (stored deflate blocks in a
** zlib stream), a raw deflate decoder and a PNG reader built on it. Pixels
** are 32-bit words, 0x00RRGGBB or 0xAARRGGBB, rows top to bottom.
*/
#ifndef SV_PNG_H
#define SV_PNG_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

/* Writes an 8-bit RGB PNG of width x height pixels with `stride` pixels per
** row (the top byte of each pixel is dropped). 0 on success, -1 on failure;
** a failed write leaves no partial file at `path`. */
int png_write(const char *path, const uint32_t *pixels, int width, int height, int stride);

/* Writes an 8-bit RGBA PNG of packed 0xAARRGGBB rows. 0 or -1. */
int png_write_rgba(const char *path, const uint32_t *pixels, int width, int height);

/* Wraps filtered row data in a zlib stream of stored blocks and writes the
** file with colour type 2 or 6. 0 or -1. */
int png_write_raw(const char *path, const uint8_t *data, size_t length, int width, int height,
              int colour_type);

/* Writes one chunk: length, type, data, CRC-32 of type and data. Returns
** false when the stream reports an error. */
bool png_chunk(FILE *file, const char *type, const uint8_t *data, uint32_t length);

/* CRC-32 as PNG uses it, continuing from `crc` (start with 0). */
uint32_t png_crc32(uint32_t crc, const uint8_t *data, size_t length);

/* Inflates a raw deflate stream that must yield exactly out_length bytes
** into out. False on any error; out is then untouched. */
bool inflate_raw(const uint8_t *data, size_t length, uint8_t *out, size_t out_length);

/* Decoder output: grows as needed; a non-zero cap limits the byte count,
** and a decode that wanted to pass it fails with cap_reached set. */
struct inflate_buffer {
    uint8_t *bytes;
    size_t count;
    size_t capacity;
    size_t cap;
    bool cap_reached;
};

/* Decodes blocks until the final one has ended; the output stays in
** buffer, which the caller frees (free(buffer->bytes)) also on failure. */
bool inflate_all(const uint8_t *data, size_t length, inflate_buffer *buffer);

/* Reads a PNG into newly allocated packed 0xAARRGGBB pixels (the caller
** frees them with free()); NULL on any failure. */
uint32_t *png_read(const char *path, int *width, int *height);

/* The same for a PNG held in memory (size bytes at data). A picture wider
** or taller than max_side (at most 8192) is refused from its header,
** before anything is inflated or allocated for it. */
uint32_t *png_decode(const uint8_t *data, size_t size, int max_side, int *width, int *height);

/* Writes an 8-bit RGBA PNG of packed 0xAARRGGBB rows to a new file: path
** is created only when nothing, not even a symbolic link, is there yet.
** 0 on success, -1 on failure (a file it began is removed again). */
int png_write_rgba_new(const char *path, const uint32_t *pixels, int width, int height);

#endif
