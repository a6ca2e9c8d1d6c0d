/*
** ROM search and old-folder migration: the folders' candidate ROM files,
** the user's Downloads folder and the one-time copy of the user's files
** from the older build/cmake/ layout.
*/
#ifndef SV_ROM_SEARCH_H
#define SV_ROM_SEARCH_H

#include <cstddef>

enum { ROM_PATH_SIZE = 1024 };

/* Writes up to max candidate ROM paths of folder (sorted by name) into
** slots and returns their number: .zip files holding a plain 3 MB entry
** and .md/.bin/.gen files of exactly 3 MB. Not identified here. */
int rom_files_in(const char *folder, char (*slots)[ROM_PATH_SIZE], int max);

/* The user's Downloads folder (XDG_DOWNLOAD_DIR, else ~/Downloads) into
** out, without a trailing '/'; false when there is no home folder or it
** does not fit. */
bool downloads_folder(char *out, size_t size);
/* The same for a given home folder and user-dirs.dirs file. */
bool rom_downloads_folder_for(const char *home, const char *user_dirs, char *out, size_t size);

/* Copies the user's files from base + "build/cmake/" into base (which ends
** in a separator) when only the old folder holds a settings.ini. */
void bring_over_old_build(const char *base);

/* Copies the files and folders of source matching pattern (names starting
** with '.' excepted) into target, recursively, never overwriting. Both
** folders end in a separator. Failures are skipped silently. */
void bring_over(const char *source, const char *target, const char *pattern);

#endif
