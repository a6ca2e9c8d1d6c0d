/*
** Launcher art: the launcher's ROM check and the two pictures its case
** panel shows, taken from the user's own ROM because the program ships no
** game art. The armlet (a red object on a dark screen early in the
** opening) and, for the "us" version, the title logo are captured by
** running the game headless, then cached per version in
** launcher_art.cache next to the program ("SVA4" records).
*/
#ifndef SV_LAUNCHER_ART_H
#define SV_LAUNCHER_ART_H

#include <cstddef>
#include <cstdint>

#include "foil.h"

enum { ART_FB_W = 320, ART_FB_H = 224, ART_ARMLET_FRAMES = 2400, ART_LOGO_FRAMES = 3000 };

/* The current ROM path loaded without error. */
extern uint8_t rom_ok;
/* The captured pictures; width 0 when absent. */
extern art_image armlet, logo;
/* Frames the capture passes have run since the program started (tests
** read it to tell a cache read from a capture). */
extern long art_frames_run;

/* Frees both images, loads the ROM the settings name (rom_ok) and reads
** the art from the version's cache or captures it, writing the cache only
** when everything the version has was found. A ROM whose capture found
** nothing is captured again at most once per program start. Only while no
** music thread runs: it drives the emulated console and leaves it reset. */
void art_prepare(void);

/* The cache path for the loaded version under `base` (the program folder
** with its separator): "launcher_art.cache", "-ID" before the extension
** for every version but "us". False when it does not fit. */
bool art_cache_path(const char *base, char *out, size_t size);

/* Parses a cache file's bytes into the two images (freed first). False,
** with both images absent, when the magic, a size or a block is wrong. */
bool art_cache_parse(const uint8_t *data, size_t size, art_image *arm, art_image *lg);

/* Writes the two images as a cache file through the temp-file helper. */
bool art_cache_write(const char *path, const art_image *arm, const art_image *lg);

/* Releases an image's buffers; it becomes absent. */
void art_free(art_image *image);

/* The capture's decisions on one 320 x 224 picture (pitch 320). */
/* Armlet check: reddish count, not-dark count, both side columns dark. */
void art_armlet_counts(const uint32_t *fb, int *reddish, int *lit, bool *sides_dark);
/* A check frame shows the armlet: enough red, little else lit, dark
** sides, and a red count within 39 of the previous check's (prev, -1000
** before the first). */
bool art_armlet_accepts(int reddish, int lit, bool sides_dark, int prev);
/* A check frame shows the logo: red at the top, blue overall, the red
** count within 19 of the previous check's. */
bool art_logo_accepts(int reddish, int bluish, int prev);
/* Crops the armlet out of an accepted picture; false without memory. */
bool art_cut_armlet(const uint32_t *fb, art_image *out);
/* Logo check: reddish count in rows 0..139, bluish count overall. */
void art_logo_counts(const uint32_t *fb, int *reddish, int *bluish);
/* Cuts the logo out of an accepted picture and fills its holes; false
** when no pixel qualifies or memory runs out. */
bool art_cut_logo(const uint32_t *fb, art_image *out);
/* One hole-filling pass over an image's interior (images over 2 x 2): a
** pixel outside the mask with more than 4 of its 8 neighbours inside
** joins it, coloured like the first such neighbour in scan order. */
void art_fill_holes(art_image *image);

#endif
