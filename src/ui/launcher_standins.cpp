/*
** Interim art capture for the launcher's music and checks:
** the ROM is loaded and checked, nothing is captured.
*/
#include "launcher_standins.h"

#include "rom.h"
#include "settings.h"

uint8_t rom_ok;

void art_prepare(void)
{
    rom_ok = settings.rom_path[0] && bus_load_rom(settings.rom_path) == nullptr;
}
