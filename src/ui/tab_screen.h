/*
** What the launcher and the pause menu have in common: a strip of six tabs
** over a list of rows, a focus that moves through the strip (-1), the rows
** and the screen's own stops after them, the springs of the row highlight
** and the tab indicator, the tabs' fades and the switches' knobs, and the
** keys and controller buttons that move about. Each screen keeps what is
** its own (the launcher's case panel, player and buttons; the menu's card
** and slots) and its record derives from tab_screen.
*/
#ifndef SV_TAB_SCREEN_H
#define SV_TAB_SCREEN_H

#include <SDL.h>

#include <cmath>
#include <cstdint>

enum { TAB_SCREEN_TABS = 6 };

struct tab_screen {
    int32_t tab, tab_from;
    float hl_y, hl_v;       /* row highlight spring */
    float ind_x, ind_v;     /* tab indicator spring */
    float tab_on[TAB_SCREEN_TABS];
};

/* Advances the springs and the tabs' fades by dt seconds: the highlight
** towards row_y while a row has the focus, the indicator towards ind_x. */
void tab_screen_springs(tab_screen* s, float dt, bool row_focused, float row_y, float ind_x);

/* Moves the switches' knobs (one per row) towards on(row) by dt seconds,
** or puts them there at once with snap. */
template <class On> void tab_screen_knobs(float* knob, int rows, float dt, bool snap, On on)
{
    float k = 1.0f - std::exp(-14.0f * dt);
    for (int i = 0; i < rows; i++) {
        float target = on(i) ? 1.0f : 0.0f;
        knob[i] = snap ? target : knob[i] + (target - knob[i]) * k;
    }
}

/* The focus one stop on (dir +1) or back from `focus`, wrapping through the
** strip (-1), rows 0..rows-1 and the screen's `extra` stops after them. */
int tab_screen_step(int focus, int rows, int dir, const int* extra = nullptr, int extras = 0);

/* What a key or controller button means on either screen. */
enum tab_nav {
    NAV_NONE, NAV_UP, NAV_DOWN, NAV_LEFT, NAV_RIGHT, NAV_PREV_TAB, NAV_NEXT_TAB, NAV_ACTIVATE, NAV_BACK
};
tab_nav tab_nav_key(SDL_Keycode key);
tab_nav tab_nav_button(int button);

#endif
