/*
** Interim controls screen for the launcher: it never opens.
*/
#include "launcher_standins.h"

void controls_open(void) {}

bool controls_is_open(void)
{
    return false;
}

int controls_event(const SDL_Event *, float, float)
{
    return 0;
}

void controls_render(double) {}
