/*
** Interim version of the controls screen the launcher opens, under its
** owner's names, until that screen is built: it never opens. Goes away
** with launcher_standins.cpp.
*/
#ifndef SV_LAUNCHER_STANDINS_H
#define SV_LAUNCHER_STANDINS_H

#include <SDL.h>

void controls_open(void);
bool controls_is_open(void);
int controls_event(const SDL_Event *event, float px, float py);
void controls_render(double t);

#endif
