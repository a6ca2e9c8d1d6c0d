/*
** Interim services of the HD renderer, the widescreen overrides, cheats,
** the launcher and the overlays, under their owners' names, for the shell
** until those subsystems exist. Each does nothing (or reports that its tool
** is not built) and counts what tests need to see; each owner deletes its
** part of this file.
*/
#include "shell_standins.h"

#include <cstdio>

shell_standin_counts shell_standin_calls;

/* STAND-INS for the HD renderer's smooth motion: the still picture. */
double hd_time;
uint8_t fx_stress;

void fx_clear(void) {}
void combat_clear(void) {}
bool hd_compose_at(int scale, float) { return hd_compose(scale); }
bool hd_compose_sprites(int scale) { return hd_compose(scale); }
float hd_motion_t(float t) { return t < 0 ? 0 : t > 1 ? 1 : t; }

/* STAND-IN for the effects' per-frame step: records the camera it got. */
void fx_game_frame(const hd_source_frame *, int in_game, float cam_x, float cam_y)
{
    shell_standin_calls.effects_frames++;
    shell_standin_calls.last_in_game = in_game;
    shell_standin_calls.last_cam_x = cam_x;
    shell_standin_calls.last_cam_y = cam_y;
}

/* STAND-IN for the launcher shot: it reports that it is missing. */
int launcher_screenshot(const char *, int, int, double)
{
    std::fprintf(stderr, "the launcher is not built yet\n");
    return 1;
}

/* STAND-INS for the overlays. */
void combat_frame(const hd_source_frame *, int, float, float, bool) {}
void automap_frame(const hd_source_frame *, int, float, float) {}
