/*
** Interim art capture and previews for the launcher's music and checks:
** the ROM is loaded and checked, nothing is captured or read.
*/
#include "launcher_standins.h"

#include "rom.h"
#include "settings.h"

uint8_t rom_ok;

void art_prepare(void)
{
    rom_ok = settings.rom_path[0] && bus_load_rom(settings.rom_path) == nullptr;
}

bool preview_load(const char *)
{
    return false;
}
