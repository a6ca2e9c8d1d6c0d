/*
** Interim version of the service the window run calls whose owner is not
** built yet: the launcher. It keeps its owner's name and contract so the
** real one replaces it without a caller changing; this header goes away
** with window_standins.cpp.
*/
#ifndef SV_WINDOW_STANDINS_H
#define SV_WINDOW_STANDINS_H

#include <SDL.h>

#include <cstdint>

#include "filters.h"
#include "fx.h"
#include "gpu_fx.h"
#include "light.h"
#include "shell_standins.h"
#include "ui_kit.h"

/* ---- launcher ---- */

/* 1 Play, 0 Quit. */
int launcher_run(const char *settings_path);

#endif
