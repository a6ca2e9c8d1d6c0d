/*
** Interim version of the launcher's art capture, under its owner's names,
** for the music player and the launcher checks until the launcher itself
** is built: the ROM check without art. Goes away with
** launcher_standins.cpp.
*/
#ifndef SV_LAUNCHER_STANDINS_H
#define SV_LAUNCHER_STANDINS_H

#include <cstdint>

/* The current ROM path loaded without error. */
extern uint8_t rom_ok;
/* Loads the ROM the settings name and sets rom_ok; captures no art. */
void art_prepare(void);

#endif
