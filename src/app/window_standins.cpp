/*
** Interim services of the HD renderer, the launcher, the pause menu and the
** overlays for the window run, under their owners' names, until those
** subsystems exist. The GPU path reports itself unavailable,
** the launcher only goes on when a ROM is known,
** and the pause menu shows the frozen picture darkened until Escape or the
** menu action closes it (on the UI kit's canvas). Each owner deletes its
** part of this file.
*/
#include "window_standins.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "input.h"
#include "settings.h"

/* ---- HD renderer and effects ---- */


/* ---- launcher ---- */

int launcher_run(const char *)
{
    if (settings_have_rom())
        return 1;
    std::fprintf(stderr, "the launcher is not built yet: give the ROM's path on the command line\n");
    return 0;
}

/* ---- pause menu ---- */

static bool menu_shown;

bool menu_is_open(void) { return menu_shown; }

void menu_open(const uint32_t *frame, int w, int h, int stride, int x, int y, int rw, int rh,
               int out_w, int out_h, float)
{
    menu_shown = true;
    if (!ui_begin(out_w > 0 ? out_w : 1, out_h > 0 ? out_h : 1))
        return;
    std::fill(ui_px, ui_px + (size_t)ui_w * ui_h, 0u);
    if (!frame || w <= 0 || h <= 0 || rw <= 0 || rh <= 0)
        return;
    for (int cy = 0; cy < ui_h; cy++) {
        int fy = (cy - y) * h / rh;
        if (cy < y || fy >= h)
            continue;
        for (int cx = 0; cx < ui_w; cx++) {
            int fx = (cx - x) * w / rw;
            if (cx < x || fx >= w)
                continue;
            ui_px[(size_t)cy * ui_w + cx] = frame[(size_t)fy * stride + fx] >> 1 & 0x7F7F7F;
        }
    }
}

int menu_event(const SDL_Event *event)
{
    bool escape = event->type == SDL_KEYDOWN && event->key.keysym.sym == SDLK_ESCAPE && !event->key.repeat;
    return escape || input_event_is(INPUT_MENU, event) ? 1 : 0;
}

void menu_close(void) { menu_shown = false; }
uint32_t *menu_render(float) { return ui_px; }

/* ---- overlays ---- */

bool combat_active(const look_params *) { return false; }
void combat_draw(uint32_t *, int, int, const look_params *) {}
void combat_stats_load(const char *) {}
void combat_stats_save(const char *) {}
void automap_load(const char *) {}
void automap_save(const char *) {}
