// The tabbed screen shared by the launcher and the pause menu: focus steps
// through the strip, the rows and a screen's own stops, and the keys and
// buttons both screens read alike.
#include <gtest/gtest.h>

#include "tab_screen.h"

namespace {

// Checks the two pure parts of the tab screen with tables of inputs and wanted results, so neither
// test needs a window. Focus is one number: -1 is the strip, 0 and up are rows, and other values
// are the ids of extra stops. A step walks a ring of strip, rows, then extra stops in array order,
// and wraps at both ends.
TEST(TabScreen, FocusStepsWrapThroughStripRowsAndExtraStops)
{
    // Ids well above the row indices used here, so a result of 100 or 101 can't be mistaken for a
    // row.
    const int buttons[2] = {100, 101};
    struct {
        int focus, rows, dir, extras, want;
    } cases[] = {
        {-1, 3, +1, 0, 0},  {2, 3, +1, 0, -1},   {-1, 3, -1, 0, 2},   {0, 3, -1, 0, -1},
        {2, 3, +1, 2, 100}, {100, 3, +1, 2, 101}, {101, 3, +1, 2, -1}, {-1, 3, -1, 2, 101},
        {100, 3, -1, 2, 2}, {0, 1, +1, 2, 100},   {1, 3, +7, 0, 0},    {1, 3, +6, 2, 1},
    };
    // With row 1 of 3, step +7 and no extras, the ring has 4 places and row 1 is place 2: (2 + 7)
    // mod 4 = 1, which is row 0.
    for (const auto& c : cases)
        EXPECT_EQ(tab_screen_step(c.focus, c.rows, c.dir, buttons, c.extras), c.want)
            << c.focus << " of " << c.rows << " rows, step " << c.dir << ", " << c.extras << " extra stops";
}

// Keys and buttons outside the shared set must give NAV_NONE, as W, Z, Start and Back do here.
TEST(TabScreen, SharedKeysAndButtons)
{
    struct {
        SDL_Keycode key;
        tab_nav nav;
    } keys[] = {
        {SDLK_TAB, NAV_DOWN},       {SDLK_DOWN, NAV_DOWN},         {SDLK_UP, NAV_UP},
        {SDLK_LEFT, NAV_LEFT},      {SDLK_RIGHT, NAV_RIGHT},       {SDLK_q, NAV_PREV_TAB},
        {SDLK_PAGEUP, NAV_PREV_TAB}, {SDLK_e, NAV_NEXT_TAB},       {SDLK_PAGEDOWN, NAV_NEXT_TAB},
        {SDLK_RETURN, NAV_ACTIVATE}, {SDLK_SPACE, NAV_ACTIVATE},   {SDLK_KP_ENTER, NAV_ACTIVATE},
        {SDLK_ESCAPE, NAV_BACK},    {SDLK_w, NAV_NONE},            {SDLK_z, NAV_NONE},
    };
    for (const auto& k : keys) EXPECT_EQ(tab_nav_key(k.key), k.nav) << SDL_GetKeyName(k.key);
    struct {
        int button;
        tab_nav nav;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, NAV_UP},          {SDL_CONTROLLER_BUTTON_DPAD_DOWN, NAV_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, NAV_LEFT},      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, NAV_RIGHT},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, NAV_PREV_TAB}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, NAV_NEXT_TAB},
        {SDL_CONTROLLER_BUTTON_A, NAV_ACTIVATE},          {SDL_CONTROLLER_BUTTON_B, NAV_BACK},
        {SDL_CONTROLLER_BUTTON_START, NAV_NONE},          {SDL_CONTROLLER_BUTTON_BACK, NAV_NONE},
    };
    for (const auto& b : buttons) EXPECT_EQ(tab_nav_button(b.button), b.nav) << b.button;
}

} // namespace
