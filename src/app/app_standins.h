/*
** Interim versions of services that other subsystems own: the version
** table and ROM identification of the console hardware, the texture-pack
** listing of the HD renderer, and two shell globals set at start-up. Each
** keeps its owner's name so the real one replaces it without a caller
** changing. Goes away with app_standins.cpp.
*/
#ifndef SV_APP_STANDINS_H
#define SV_APP_STANDINS_H

#include <cstdint>

/* The fields of the console's version record that the shell reads so far. */
struct game_version {
    const char *id;       /* "us", "eu", "fr", "de", "es", "jp" */
    const char *title;
    const char *language; /* the version's language name, UTF-8 */
    int region;           /* 0 USA, 1 Europe at 50 Hz, 2 Japan */
};

/* The version table, in the order us, eu, fr, de, es, jp. */
extern const game_version *const game_versions[];
extern const int game_version_count;

/* The version record of the ROM at `path`, or NULL when it cannot be read
** or is none of the six versions. */
const game_version *bus_rom_version(const char *path);

/* Lists at most `max` candidate ROM files of `folder` into `out` (slots of
** 1024 bytes), sorted by name; returns the count, 0 when the folder does
** not open. */
int rom_files_in(const char *folder, char (*out)[1024], int max);

/* Lists the pack folders under base + "texture_packs" into `names` (slots
** of 64 bytes), sorted; returns the count. */
int texpack_list(const char *base, char (*names)[64], int max);

/* Until the console identifies ROMs by SHA-1: a file is taken as version v
** when it begins with the bytes of standin_rom_tags[v] (empty: never). */
extern char standin_rom_tags[6][16];

extern uint8_t cpu_has_avx2;
extern uint8_t gpu_effects_running;

#endif
