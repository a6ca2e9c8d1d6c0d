/*
** The user's files beside the program (settings.ini, save.srm, the caches,
** the statistics, the map, the slots): the path of a name in the program's
** folder, and the file replaced whole with a one-line report when that
** fails. The replacement is file_replace's: written to a temporary file
** created new beside the target (a NAME.tmp a killed run left is unlinked,
** never opened), checked, synced and renamed over it; a path that is a
** symbolic link has the file at the end of its links replaced and stays a
** link; only a regular file or nothing is replaced. On failure the old file
** stays and stderr gets "could not write PATH".
*/
#ifndef SV_USER_FILE_H
#define SV_USER_FILE_H

#include <cstddef>
#include <cstdio>

/* folder (empty, or ending in a separator) + name into out; false when it
** does not fit, never a cut path to write to. */
bool user_file_path(char *out, size_t size, const char *folder, const char *name);

/* Replaces the file at path with what fill writes (text mode when text);
** false, after the report, when anything fails. */
bool user_file_write(const char *path, bool (*fill)(FILE *f, void *context), void *context, bool text);

/* The same with the bytes of a and then b (either may be empty). */
bool user_file_write_bytes(const char *path, const void *a, size_t a_size, const void *b, size_t b_size);

#endif
