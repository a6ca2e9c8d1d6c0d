/*
** Whole-file reads and safe replacement of the user's files. A replaced
** file is written to a temporary name beside it, checked (write, flush,
** fsync, close) and renamed over the old one, so a failure never leaves a
** half-written file in its place.
*/
#ifndef SV_FILE_IO_H
#define SV_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

/* Replaces `path` with what `fill` writes to the open stream (text mode
** when `text`). False when anything fails; the old file then stays. */
bool file_replace(const char *path, bool (*fill)(FILE *f, void *context), void *context, bool text);

/* Replaces `path` with the bytes of a and then b (either may be empty). */
bool file_replace_bytes(const char *path, const void *a, size_t a_size, const void *b, size_t b_size);

/* Reads a whole file of min to max bytes into a new buffer (free() it);
** NULL when it does not open, its size is outside the range or a read
** fails. *size is the file's size whenever it could be measured, else 0. */
uint8_t *file_read_all(const char *path, uint64_t min, uint64_t max, size_t *size);

#endif
