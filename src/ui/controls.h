/*
** Controls screen: the modal overlay, over the launcher or the pause menu,
** that rebinds the keyboard key and controller button of each of the 11
** input actions, resets every binding to its default and goes back. The
** bindings, their names and defaults belong to the input service; this
** screen picks the row, captures a key or button and calls that service.
** While it is open its owner hands it every event and draws it last.
** Main thread only; it plays no sounds itself.
*/
#ifndef SV_CONTROLS_H
#define SV_CONTROLS_H

#include <SDL.h>

enum { CONTROLS_ROWS = 13, CONTROLS_RESET_ROW = 11, CONTROLS_BACK_ROW = 12 };

struct controls_state {
    bool open_;
    bool capturing;         /* the selected action waits for a key or button */
    int selected;           /* row 0..12 */
    double now;             /* time of the last controls_render */
    double captured_until;  /* the selected row shows its binding in green until then */
};
extern controls_state controls;

/* Opens the screen on row 0, not capturing. */
void controls_open(void);

bool controls_is_open(void);

/* Handles one event; px, py is the pointer in virtual canvas units (for
** pointer events). 1 when a binding changed (the owner then treats the
** settings as changed), else 0. While capturing, Escape and the Guide
** button cancel, a mouse press cancels, any other key or button is bound. */
int controls_event(const SDL_Event* event, float px, float py);

/* Acts on the selected row: "Reset to defaults" resets the bindings and
** returns 1; "Back" closes; an action row starts capturing. 0 otherwise. */
int controls_activate(void);

/* The row under a pointer at virtual (px, py), -1 for none. */
int controls_row_at(float px, float py);

/* Stores t in `now`; draws the screen into the UI canvas when open. */
void controls_render(double t);

#endif
