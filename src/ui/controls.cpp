/*
** Controls screen: its 13 rows (the 11 input actions, "Reset to defaults"
** and "Back"), the capture of a new key or button, and its drawing on the
** UI canvas. Owns `controls`.
*/
#include "controls.h"

#include <cmath>

#include "input.h"
#include "ui_kit.h"

// Draws the key binding screen and turns input into calls on the input service, with all of its
// state in this one record. controls_event is the way in: it ignores input while the screen is
// closed, gives every event to capture_event while a capture runs, and otherwise moves the
// selection or calls controls_activate. Events carry no clock here, so controls_render must keep
// running to refresh `now`, from which the one-second green highlight is timed. Both event paths
// return 1 only when bindings were set, which the owner uses as its signal.
controls_state controls;

// Indexed by row number. The first 11 entries must stay in the order of the input actions, because
// the same index goes to input_key_name and input_bind_key.
static const char* const row_labels[CONTROLS_ROWS] = {
    "Up",    "Down",          "Left",       "Right",  "A button", "B button", "C button",
    "Start", "Rewind (hold)", "Pause menu", "Fast-forward (hold)", "Reset to defaults", "Back",
};

static const char* const FACE = "Segoe UI";
static const char* const FACE_SEMI = "Segoe UI Semibold";

/* Top of row i in virtual units: the two commands sit 14 lower. */
static float row_top(int i)
{
    // Row 10 starts at 510 and ends at 543; row 11 starts at 180 + 363 + 14 = 557 and row 12 at
    // 590. controls_row_at has these numbers written out, so change both together.
    return 180.0f + 33.0f * i + (i >= CONTROLS_RESET_ROW ? 14.0f : 0.0f);
}

void controls_open(void)
{
    controls.open_ = true;
    controls.capturing = false;
    controls.selected = 0;
}

bool controls_is_open(void)
{
    return controls.open_;
}

int controls_row_at(float px, float py)
{
    // The same horizontal extent as the selection bar in controls_render: 310 + 656 = 966.
    if (px < 310.0f || px > 966.0f) return -1;
    // The 11 action rows are 33 units high, so py = 250 gives 70 / 33, row 2. The open upper end
    // keeps the quotient below 11, and the gap from 543 to 557 belongs to no row.
    if (py >= 180.0f && py < 543.0f) return static_cast<int>((py - 180.0f) / 33.0f);
    if (py >= 557.0f && py < 590.0f) return CONTROLS_RESET_ROW;
    if (py >= 590.0f && py < 623.0f) return CONTROLS_BACK_ROW;
    return -1;
}

int controls_activate(void)
{
    switch (controls.selected) {
    case CONTROLS_RESET_ROW:
        input_defaults();
        controls.captured_until = controls.now + 1.0;
        return 1;
    case CONTROLS_BACK_ROW:
        controls.open_ = false;
        return 0;
    default:
        // The selected row doubles as the action index, and stays fixed until the capture ends
        // because capture_event takes over all events.
        controls.capturing = true;
        return 0;
    }
}

static int capture_event(const SDL_Event* e)
{
    switch (e->type) {
    case SDL_CONTROLLERBUTTONDOWN:
        // Cleared before the Guide test, so that button ends the capture without binding anything.
        controls.capturing = false;
        if (e->cbutton.button == SDL_CONTROLLER_BUTTON_GUIDE) return 0;
        input_bind_button(controls.selected, e->cbutton.button);
        controls.captured_until = controls.now + 1.0;
        return 1;
    case SDL_MOUSEBUTTONDOWN:
        controls.capturing = false;
        return 0;
    case SDL_KEYDOWN:
        // Without this test, holding the Enter that started the capture would bind Enter at once
        // through its auto-repeat.
        if (e->key.repeat) return 0;
        controls.capturing = false;
        // Bindings use scancodes, the physical key position, while the menu keys in controls_event
        // go by the layout's key symbol.
        if (e->key.keysym.scancode == SDL_SCANCODE_ESCAPE) return 0;
        input_bind_key(controls.selected, e->key.keysym.scancode);
        controls.captured_until = controls.now + 1.0;
        return 1;
    default:
        // Other events, such as pointer motion or a key release, leave the capture waiting.
        return 0;
    }
}

static void step_row(int dir)
{
    // Adding CONTROLS_ROWS keeps the left side of % from going negative: up from row 0 gives (0 -
    // 1 + 13) % 13 = 12.
    controls.selected = (controls.selected + dir + CONTROLS_ROWS) % CONTROLS_ROWS;
}

int controls_event(const SDL_Event* e, float px, float py)
{
    if (!controls.open_) return 0;
    if (controls.capturing) return capture_event(e);
    switch (e->type) {
    case SDL_KEYDOWN:
        switch (e->key.keysym.sym) {
        case SDLK_BACKSPACE:
        case SDLK_ESCAPE:
            controls.open_ = false;
            return 0;
        case SDLK_TAB:
        case SDLK_DOWN:
            step_row(1);
            return 0;
        case SDLK_UP:
            step_row(-1);
            return 0;
        case SDLK_RETURN:
        case SDLK_SPACE:
        case SDLK_KP_ENTER:
            return controls_activate();
        default:
            return 0;
        }
    case SDL_MOUSEMOTION: {
        int row = controls_row_at(px, py);
        // Off the rows the last selection stays, so keyboard and controller still have a row to
        // act on.
        if (row >= 0) controls.selected = row;
        return 0;
    }
    case SDL_MOUSEBUTTONDOWN: {
        // Tested before the row lookup, so a right press closes the screen wherever the pointer
        // is.
        if (e->button.button == SDL_BUTTON_RIGHT) {
            controls.open_ = false;
            return 0;
        }
        int row = controls_row_at(px, py);
        if (e->button.button != SDL_BUTTON_LEFT || row < 0) return 0;
        // controls_activate works on the selection, so the pressed row must be selected first,
        // even if no motion event came before.
        controls.selected = row;
        return controls_activate();
    }
    case SDL_CONTROLLERBUTTONDOWN:
        switch (e->cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
            return controls_activate();
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            controls.open_ = false;
            return 0;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            step_row(-1);
            return 0;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            step_row(1);
            return 0;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

void controls_render(double t)
{
    // Stored even while closed, so an event that arrives just after opening does not work with an
    // old time.
    controls.now = t;
    if (!controls.open_) return;
    const ui_rgb white = ui_rgb8(255, 255, 255), pale = ui_rgb8(243, 221, 164);
    // Converts the canvas corner back to virtual units, so the dimming covers the whole window and
    // not just the virtual area; the extra unit covers rounding at the far edges.
    ui_fill_rect(-ui_ox / ui_s, -ui_oy / ui_s, ui_w / ui_s + 1.0f, ui_h / ui_s + 1.0f, ui_rgb{0, 0, 0}, 0.55f);
    ui_panel(280, 52, 720, 616, 18, ui_rgb8(23, 27, 38), ui_rgb8(11, 13, 18), 1, ui_rgb8(217, 181, 103), 0.35f);
    ui_draw_text("CONTROLS", "Palatino Linotype", 34, 700, 7, 322, 78, ui_rgb8(251, 235, 184), ui_rgb8(192, 138, 44),
                 1);
    const ui_rgb head = ui_rgb8(201, 164, 92);
    ui_draw_text("KEYBOARD", FACE_SEMI, 11.5f, 600, 3.5f, 610, 154, head, head, 1);
    ui_draw_text("CONTROLLER", FACE_SEMI, 11.5f, 600, 3.5f, 790, 154, head, head, 1);
    for (int i = 0; i < CONTROLS_ROWS; i++) {
        float y = row_top(i);
        bool sel = i == controls.selected;
        if (sel) {
            ui_fill_rect(310, y + 1, 656, 31, ui_rgb8(217, 181, 103), 0.08f);
            ui_fill_rect(310, y + 1, 3, 31, ui_rgb8(232, 199, 122), 0.95f);
        }
        ui_rgb label = sel ? white : ui_rgb8(197, 202, 213);
        ui_draw_text(row_labels[i], FACE, 17, 400, 0, 324, y + 7, label, label, 1);
        // The two commands have no binding, and their indices must not reach the name lookups
        // below.
        if (i >= CONTROLS_RESET_ROW) continue;
        if (sel && controls.capturing) {
            // The phase flips every 0.4 s: at now = 1.0 the floor is 2 and the prompt is dim, at
            // 1.3 it is 3 and the prompt is fully opaque.
            float a = (static_cast<long long>(std::floor(controls.now * 2.5)) & 1) ? 1.0f : 0.55f;
            ui_draw_text("Press a key or a controller button\u2026   Esc cancels", FACE_SEMI, 15, 600, 0, 610, y + 9,
                         pale, pale, a);
            // The prompt runs across both binding columns, so neither name is drawn under it.
            continue;
        }
        ui_rgb value = ui_rgb8(230, 233, 239);
        if (sel) value = controls.captured_until > controls.now ? ui_rgb8(143, 209, 158) : pale;
        ui_draw_text(input_key_name(i), FACE_SEMI, 16.5f, 600, 0, 610, y + 7, value, value, 1);
        ui_draw_text(input_button_name(i), FACE_SEMI, 16.5f, 600, 0, 790, y + 7, value, value, 1);
    }
    const ui_rgb help = ui_rgb8(108, 115, 133);
    ui_draw_text("\u2191\u2193 select     Enter  change     Esc  back     Esc, F-keys and the menus' own keys always work",
                 FACE, 12, 400, 1, 324, 630, help, help, 1);
}
