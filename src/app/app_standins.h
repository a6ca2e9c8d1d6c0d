/*
** Interim versions of services that other subsystems own: the texture-pack
** listing of the HD renderer. Each
** keeps its owner's name so the real one replaces it without a caller
** changing. Goes away with app_standins.cpp.
*/
#ifndef SV_APP_STANDINS_H
#define SV_APP_STANDINS_H

#include <cstdint>

/* Lists the pack folders under base + "texture_packs" into `names` (slots
** of 64 bytes), sorted; returns the count. */
int texpack_list(const char *base, char (*names)[64], int max);

#endif
