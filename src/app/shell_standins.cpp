/*
** Interim services of the HD renderer and the launcher, under their
** owners' names, for the shell until those subsystems exist. Each does
** nothing (or reports that its tool is not built); each owner deletes its
** part of this file.
*/
#include "shell_standins.h"

#include <cstdio>

/* STAND-INS for the HD renderer's smooth motion: the still picture. */
double hd_time;

bool hd_compose_at(int scale, float) { return hd_compose(scale); }
bool hd_compose_sprites(int scale) { return hd_compose(scale); }
float hd_motion_t(float t) { return t < 0 ? 0 : t > 1 ? 1 : t; }

