/*
** Interim versions of the launcher's art capture and previews, under their
** owners' names, for the music player and the launcher checks until the
** launcher itself is built: the ROM check without art, and no preview
** frame. Goes away with launcher_standins.cpp.
*/
#ifndef SV_LAUNCHER_STANDINS_H
#define SV_LAUNCHER_STANDINS_H

#include <cstdint>

/* The current ROM path loaded without error. */
extern uint8_t rom_ok;
/* Loads the ROM the settings name and sets rom_ok; captures no art. */
void art_prepare(void);
/* Reads no preview frame; false. */
bool preview_load(const char *dir);

#endif
