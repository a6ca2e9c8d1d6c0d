/*
** Whole-file reads and safe replacement of the user's files. A replaced
** file is written to a temporary name beside it, checked (write, flush,
** fsync, close) and renamed over the old one, so a failure never leaves a
** half-written file in its place. A path that is a symbolic link has its
** target replaced and stays a link; a replaced file keeps its mode. Only a
** regular file or nothing is replaced: a FIFO, device, socket or folder at
** the path or at the end of its links is left alone with the line "could
** not save PATH: not a regular file" on stderr, and the write fails.
** Readers open regular files only: a FIFO, device or folder given where a
** file is wanted is refused at once instead of blocking or misreading.
** New files that must not replace anything are written to a temporary
** file too and moved into place only while their name is free.
*/
#ifndef SV_FILE_IO_H
#define SV_FILE_IO_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

/* Opens `path` for reading when it names a regular file (through any
** symbolic links), without ever blocking on a FIFO or device. NULL when it
** does not open or is anything else; *size (when not NULL) is the file's
** size, measured on the open descriptor. Close the stream with fclose. */
FILE *file_open_read(const char *path, uint64_t *size);

/* A replacement being written: the contents go to `f`, then file_commit
** puts them in place or file_abandon drops them. */
struct file_out {
    FILE *f;
    char target[4096]; /* the file the rename replaces: path, or the end of its links */
    char temp[4104];   /* created new beside it: NAME.tmp, or a fresh name */
    uint64_t temp_dev, temp_ino; /* so only that file is renamed or removed */
};

/* Starts replacing `path` (text mode when `text`). False, with nothing
** created, when the temporary file cannot be made, the path does not fit,
** or the path (or its links' end) is there and is no regular file. A
** NAME.tmp left by a killed run is unlinked (never opened) first. */
bool file_begin(file_out *out, const char *path, bool text);

/* Checks, flushes, syncs and closes the temporary file, then renames it over
** the target. True only when every step worked; otherwise the temporary
** file is removed and the old file stays. */
bool file_commit(file_out *out);

/* Drops a replacement that file_begin started; the old file stays. */
void file_abandon(file_out *out);

/* Replaces `path` with what `fill` writes to the open stream (text mode
** when `text`). False when anything fails; the old file then stays. */
bool file_replace(const char *path, bool (*fill)(FILE *f, void *context), void *context, bool text);

/* Creates `path` as a new file: what `fill` writes goes to a new temporary
** file, which then takes the name only if nothing (not even a dangling
** link) holds it, so the name only ever holds a whole file. False when the
** name is taken or anything fails; the temporary file is removed again. */
bool file_create_new(const char *path, bool (*fill)(FILE *f, void *context), void *context);

/* Replaces `path` with the bytes of a and then b (either may be empty). */
bool file_replace_bytes(const char *path, const void *a, size_t a_size, const void *b, size_t b_size);

/* Reads a whole regular file of min to max bytes into a new buffer (free()
** it); NULL when it does not open, is no regular file, its size is outside
** the range or a read fails. *size is the file's size whenever it could be
** measured, else 0. */
uint8_t *file_read_all(const char *path, uint64_t min, uint64_t max, size_t *size);

#endif
