/*
** The outfit fields of the settings: their defaults and their lines in
** settings.ini. The outfit editor itself lives with the menus.
*/
#ifndef SV_OUTFIT_SETTINGS_H
#define SV_OUTFIT_SETTINGS_H

#include <cstdio>

/* Outfit off, the eight colours -1 (the hero's own), the eight animations 0. */
void outfit_defaults(void);

/* Settings-file hook: true for "outfit", "outfit_colors" and
** "outfit_anims" whatever the value, false for every other key. */
bool outfit_ini_load(const char *key, const char *value);

/* Appends the outfit lines (with their comment lines) to `file`. */
void outfit_ini_save(FILE *file);

#endif
