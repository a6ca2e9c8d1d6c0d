/*
** The tabbed screen's springs, focus steps and navigation keys.
*/
#include "tab_screen.h"

#include "options.h"
#include "ui_kit.h"

// Advances a tabbed screen's animation by one time step, finds the next focus stop, and maps keys
// and controller buttons onto one set of navigation actions. The caller passes in the focus and
// the spring targets. Only the spring step writes to the record; the others just return a value.
void tab_screen_springs(tab_screen* s, float dt, bool row_focused, float row_y, float ind_x)
{
    // Without a focused row the highlight keeps its position and velocity, and resumes from there.
    if (row_focused) ui_spring(&s->hl_y, &s->hl_v, row_y, dt, 320.0f);
    ui_spring(&s->ind_x, &s->ind_v, ind_x, dt, 220.0f);
    // The exponential makes the fade independent of frame rate: two steps of dt/2 land where one
    // of dt does.
    float k = 1.0f - std::exp(-12.0f * dt);
    for (int t = 0; t < TAB_SCREEN_TABS; t++) s->tab_on[t] += ((t == s->tab ? 1.0f : 0.0f) - s->tab_on[t]) * k;
}

int tab_screen_step(int focus, int rows, int dir, const int* extra, int extras)
{
    // Positions run 0 for the strip, 1..rows for the rows, then the extras: with 5 rows, extra[0]
    // is position 6 of 0..6.
    int pos = focus + 1;
    for (int j = 0; j < extras; j++)
        if (focus == extra[j]) pos = rows + 1 + j;
    pos = settings_cycle(pos, rows + 1 + extras, dir);
    return pos > rows ? extra[pos - rows - 1] : pos - 1;
}

tab_nav tab_nav_key(SDL_Keycode key)
{
    switch (key) {
    case SDLK_TAB: case SDLK_DOWN: return NAV_DOWN;
    case SDLK_UP: return NAV_UP;
    case SDLK_LEFT: return NAV_LEFT;
    case SDLK_RIGHT: return NAV_RIGHT;
    case SDLK_q: case SDLK_PAGEUP: return NAV_PREV_TAB;
    case SDLK_e: case SDLK_PAGEDOWN: return NAV_NEXT_TAB;
    case SDLK_RETURN: case SDLK_SPACE: case SDLK_KP_ENTER: return NAV_ACTIVATE;
    case SDLK_ESCAPE: return NAV_BACK;
    default: return NAV_NONE;
    }
}

tab_nav tab_nav_button(int button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return NAV_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return NAV_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return NAV_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return NAV_RIGHT;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return NAV_PREV_TAB;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return NAV_NEXT_TAB;
    case SDL_CONTROLLER_BUTTON_A: return NAV_ACTIVATE;
    case SDL_CONTROLLER_BUTTON_B: return NAV_BACK;
    default: return NAV_NONE;
    }
}
