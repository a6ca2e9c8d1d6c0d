/*
** Interim launcher for the window run, under its owner's name, until the
** launcher exists: it only goes on when a ROM is known. The launcher's
** owner deletes this file.
*/
#include "window_standins.h"

#include <cstdio>

#include "settings.h"

int launcher_run(const char *)
{
    if (settings_have_rom())
        return 1;
    std::fprintf(stderr, "the launcher is not built yet: give the ROM's path on the command line\n");
    return 0;
}
