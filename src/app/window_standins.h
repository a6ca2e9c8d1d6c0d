/*
** Interim versions of the services the window run calls whose owners are
** not built yet: the HD renderer's light and GPU calls, the pause
** menu, the launcher and the overlays' files. Each keeps its owner's name
** and contract so the real one replaces it without a caller changing;
** this header goes away with window_standins.cpp.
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

/* ---- HD renderer and effects ---- */


/* ---- launcher, pause menu and overlays ---- */

/* 1 Play, 0 Quit. */
int launcher_run(const char *settings_path);

/* The pause menu draws on the UI kit's canvas (ui_px, ui_w, ui_h). */
bool menu_is_open(void);
void menu_open(const uint32_t *frame, int w, int h, int stride, int x, int y, int rw, int rh,
               int out_w, int out_h, float scale);
int menu_event(const SDL_Event *event);
void menu_close(void);
uint32_t *menu_render(float seconds);

bool combat_active(const look_params *look);
void combat_draw(uint32_t *pixels, int w, int h, const look_params *look);
void combat_stats_load(const char *dir);
void combat_stats_save(const char *dir);
void automap_load(const char *dir);
void automap_save(const char *dir);

#endif
