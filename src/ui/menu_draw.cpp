/*
** Pause menu drawing: the animations of one frame, the prepared still with
** the atmosphere, the foil panel with tabs and rows, the foil card with
** what the focused row shows (a setting's text, a slot's thumbnail and
** date, the map, the statistics, a big icon), the message pill, the
** screens over the menu and the fade from and back to the plain picture.
*/
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "automap.h"
#include "backdrop.h"
#include "controls.h"
#include "menu.h"
#include "options.h"
#include "outfit.h"
#include "play_stats.h"
#include "preview.h"
#include "settings.h"
#include "ui_internal.h"

// Repaints the whole menu into ui_px on each call of menu_render: it advances the animation clock,
// clears the hit areas, lays down the prepared still and then paints from back to front, ending
// with a blend towards the sharp picture while the menu fades. Positions are in UI units, which
// ui_s, ui_ox and ui_oy relate to canvas pixels. The drawing also registers the pointer's hit
// areas, so tabs and rows must be drawn for the pointer to find them. Motion comes from the
// springs and time stamps in the shared menu state, and animate has to run before anything reads
// them.
static const char* const FACE = "Segoe UI";
static const char* const FACE_SEMI = "Segoe UI Semibold";
static const char* const FACE_TITLE = "Palatino Linotype";

// Equals 718 + 492 / 2 for the content and 690 + 548 / 2 for the foil card, so it has to move with
// both.
static const float CARD_MID = 964.0f; /* centre of the card's content */
static const float THUMB_H = 259.92453f; /* 492 wide in the 424:224 shape */

static float ease(double x, double d)
{
    float p = ui_clamp01(static_cast<float>(x / d));
    float q = 1.0f - p;
    return 1.0f - q * q * q;
}

/* The shimmer colour of hue h. */
static ui_rgb shimmer(double h)
{
    // Only the fraction of h counts, so callers can let the hue grow with time. Channels stay
    // between 0.55 and 1, which keeps the colour pastel: h = 0 gives 1, 0.55, 0.55.
    float H = static_cast<float>(6.0 * (h - std::floor(h)));
    return ui_rgb{0.55f + 0.45f * ui_clamp01(std::fabs(H - 3.0f) - 1.0f),
                  0.55f + 0.45f * ui_clamp01(2.0f - std::fabs(H - 2.0f)),
                  0.55f + 0.45f * ui_clamp01(2.0f - std::fabs(H - 4.0f))};
}

// t is not clamped; a value outside 0 to 1 gives a colour beyond a or b.
static ui_rgb lerp(ui_rgb a, ui_rgb b, float t)
{
    return ui_rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

static void text(const char* s, const char* face, float size, int weight, float spacing, float x, float y, ui_rgb c,
                 float alpha)
{
    ui_draw_text(s, face, size, weight, spacing, x, y, c, c, alpha);
}

/* Text whose right edge is at x. */
static void text_right(const char* s, const char* face, float size, int weight, float x, float y, ui_rgb c,
                       float alpha)
{
    text(s, face, size, weight, 0, x - ui_text_width(s, face, size, weight, 0), y, c, alpha);
}

/* Text centred on x, its mask's middle on y. */
static void text_centred(const char* s, const char* face, float size, int weight, float spacing, float x, float y,
                         ui_rgb c, float alpha)
{
    // The mask is measured in canvas pixels, so its size is divided by ui_s to get the units that
    // text expects.
    const text_mask* m = ui_text_get(s, face, size, weight, spacing);
    float w = m->width / ui_s, h = m->height / ui_s;
    text(s, face, size, weight, spacing, x - w / 2.0f, y - h / 2.0f, c, alpha);
}

/* A chevron 4 units wide pointing right (dir 1) or left (-1) from x. */
static void chevron(float x, float cy, int dir, ui_rgb c, float alpha)
{
    // x is the left edge for both directions: from x = 100 the tip is at 104 for dir 1 and at 100
    // for dir -1.
    float tip = dir > 0 ? x + 4.0f : x, back = dir > 0 ? x : x + 4.0f;
    ui_capsule(back, cy - 4.0f, tip, cy, 1.0f, 0, c, alpha);
    ui_capsule(tip, cy, back, cy + 4.0f, 1.0f, 0, c, alpha);
}

/* ---- one frame's animation ---- */

static bool knob_target(int row)
{
    // Callback for tab_screen_knobs: tells whether a row's switch knob belongs on the "on" side.
    // Rows that are no switch answer false, so it can be asked about rows of other kinds.
    const menu_item& it = tab_items[menu.tab][row];
    if (it.kind != ITEM_SETTING || !settings_option_is_switch(it.value)) return false;
    char value[64];
    settings_option_text(it.value, value, sizeof value);
    return std::strcmp(value, "On") == 0;
}

// Moves the shared clock, springs and knobs on by one frame. The drawing functions read the
// results, so it comes first in menu_render.
static void animate(double t)
{
    double dt = t - menu.last_now;
    // A step that is negative or longer than a quarter second, as after a pause between renders,
    // counts as one frame at 60 Hz; otherwise the springs would get one huge step.
    if (dt > 0.25 || dt < 0.0) dt = 1.0 / 60.0;
    menu.now = menu.last_now = t;
    // The opening is stamped with the time of the first render, not of the call that opened the
    // menu, so the fade starts at zero however long that frame took to arrive.
    if (menu.open_pending) {
        menu.selected_at = menu.opened_at = t;
        menu.open_pending = false;
    }
    float fdt = static_cast<float>(dt);
    // The targets repeat the layout of rows (202 + 40 per row) and tabs (127 + 90 per tab) and
    // must change with them. Row 3 puts the highlight at 322.
    tab_screen_springs(&menu, fdt, menu.selected >= 0, 202.0f + 40.0f * menu.selected, 127.0f + 90.0f * menu.tab);
    tab_screen_knobs(menu.knob, tab_count[menu.tab], fdt, menu.snap, knob_target);
    // Cleared after the knobs have used it, so a snap lasts for one frame.
    menu.snap = false;
}

static float fade(double t)
{
    float p = ui_clamp01(static_cast<float>((t - menu.opened_at) / 0.35));
    float a = 1.0f - (1.0f - p) * (1.0f - p) * (1.0f - p);
    if (menu.closing_at >= 0.0) {
        float q = ui_clamp01(static_cast<float>((t - menu.closing_at) / 0.2));
        a *= (1.0f - q) * (1.0f - q) * (1.0f - q);
    }
    return a;
}

/* ---- the left panel ---- */

static void panel(double t, float lx, float ly)
{
    // The still artwork is built only when foil_begin returns true; the light and the time go to
    // foil_draw instead, so the shine can move without a rebuild.
    foil_surf* s = &menu.panel_surf;
    if (foil_begin(s, 56, 22, 596, 676, 18, ui_rgb{0.84f, 0.86f, 1.0f})) {
        foil_frame(s, 12, 10);
        float w = ui_text_width("PAUSED", FACE_TITLE, 40, 700, 8);
        foil_text(s, "PAUSED", FACE_TITLE, 40, 700, 8, 98.0f + w / 2.0f, 78, -0.9f, FOIL_GOLD);
        foil_rule(s, 92, 616, 189, 2.5f);
        foil_recess(s, 78, 194, 544, 440, 8, 0.35f);
        foil_finish(s);
    }
    foil_draw(s, lx, ly, static_cast<float>(t));
}

static void tabs(double t)
{
    const ui_rgb dim = ui_rgb8(124, 119, 108), lit = ui_rgb8(244, 239, 228);
    for (int k = 0; k < MENU_TABS; k++) {
        // Tab centres are 90 units apart and the hit areas 90 wide, so neighbours meet without a
        // gap: tab 0 covers 82 to 172, tab 1 starts at 172.
        float x = 127.0f + 90.0f * k, f = menu.tab_on[k];
        ui_hit_area(UI_HIT_TAB, k, x - 45.0f, 114, 90, 66, 0);
        ui_rgb c = shimmer(0.17 * k + 0.05 * t);
        if (f > 0.02f) ui_glow(x, 136, 30, c, 0.1f * f);
        ui_icon(tab_icons[k], x, 136.0f - 2.0f * f, 1.0f, c, 0.6f + 0.4f * f);
        text_centred(tab_names[k], FACE_SEMI, 12, 600, 2.5f, x, 156, lerp(dim, lit, f), 1);
    }
    // The glow under the indicator is stronger while the strip itself has the focus, since no row
    // is highlighted then.
    ui_glow(menu.ind_x, 174, 40, shimmer(0.05 * t), menu.selected >= 0 ? 0.16f : 0.3f);
    ui_holo_bar(menu.ind_x - 27.0f, 173, 54, 2.5f, static_cast<float>(t), 0.95f);
}

// Marks the focused row. It is drawn before rows so that the text lies on top, and follows the
// spring hl_y instead of the row's own place, which makes it glide.
static void highlight(double t)
{
    if (menu.selected < 0) return;
    // Waits 0.1 s after a tab change; until then ease gets a negative time and the bar is
    // invisible.
    float v = ease(t - menu.tab_at - 0.1, 0.3);
    float y = menu.hl_y;
    ui_rgb fill = ui_rgb8(38, 42, 54);
    ui_panel(86, y + 3, 530, 34, 8, fill, fill, 0.55f * v, ui_rgb8(28, 31, 40), 0.55f * v);
    ui_holo_bar(94, y + 36, 514, 1, static_cast<float>(t), 0.22f * v);
    ui_rgb c = shimmer(0.05 * t);
    ui_capsule(92, y + 11, 92, y + 29, 1.6f, 0, c, v);
    ui_glow(92, y + 20, 22, c, 0.25f * v);
}

// Tells the rows that need a second press, reset and quit, which are tinted pale red.
static bool is_confirm_row(const menu_item& it)
{
    return it.kind == ITEM_ACTION && (it.value == ACT_RESET || it.value == ACT_QUIT);
}

// Draws the right side of row i: a chevron for a focused action, a switch, or a value between two
// arrows. u is the row's slide offset and o its opacity, both from rows, so the value travels with
// the name.
static void row_value(int i, const menu_item& it, float u, float y, bool focused, float o, double t)
{
    const ui_rgb pale_red = ui_rgb8(242, 160, 143);
    char value[64] = "";
    if (it.kind == ITEM_ACTION) {
        if (focused) chevron(u + 600.0f, y + 20.0f, 1, is_confirm_row(it) ? pale_red : shimmer(0.05 * t), o);
        return;
    }
    if (it.kind == ITEM_SLOT) {
        std::snprintf(value, sizeof value, "Slot %d", settings.state_slot);
    } else {
        settings_option_text(it.value, value, sizeof value);
        // The option must be a switch and also read "On" or "Off"; with another text it falls
        // through and is shown as a value with arrows.
        if (settings_option_is_switch(it.value) && (!std::strcmp(value, "On") || !std::strcmp(value, "Off"))) {
            ui_switch(u + 608.0f, y + 20.0f, menu.knob[i], static_cast<float>(t), o);
            return;
        }
    }
    bool volume = it.kind == ITEM_SETTING && it.value == OPT_VOLUME;
    // Only the row changed last animates: its value starts 16 units off in the direction of the
    // change at a quarter of its opacity, and settles in 0.26 s. Halfway there e is 0.875 and 2
    // units of shift remain. Other rows get e = 1, which is no shift at full opacity.
    float e = i == menu.changed_row ? ease(t - menu.changed_at, 0.26) : 1.0f;
    float shift = (1.0f - e) * 16.0f * menu.changed_dir, kick = (1.0f - e) * 3.0f;
    float right = 588.0f + u;
    // The volume is measured as its widest text, so the left arrow stays put when the number of
    // digits changes.
    float width = ui_text_width(volume ? "100%" : value, FACE_SEMI, 17, 600, 0);
    ui_rgb gold = focused ? ui_rgb8(255, 231, 174) : ui_rgb8(243, 213, 142);
    ui_rgb arrow = focused ? shimmer(0.05 * t) : ui_rgb8(94, 90, 82);
    text_right(value, FACE_SEMI, 17, 600, right + shift, y + 9, gold, o * (0.25f + 0.75f * e));
    // Only the arrow on the side of the change is kicked outwards, by up to 3 units.
    float left_kick = menu.changed_dir < 0 ? kick : 0.0f, right_kick = menu.changed_dir > 0 ? kick : 0.0f;
    chevron(right - width - 12.0f - left_kick, y + 20.0f, -1, arrow, o);
    chevron(604.0f + u + right_kick, y + 20.0f, 1, arrow, o);
    if (volume) ui_slider(u + 376.0f, y + 20.0f, 140, settings.volume / 100.0f, focused, i);
}

static void rows(double t)
{
    // The later of the two times starts the slide, so the rows come in after a tab change and also
    // when the menu opens.
    double since = menu.tab_at > menu.opened_at ? menu.tab_at : menu.opened_at;
    // Rows enter from the right when the tab number went up and from the left otherwise, so going
    // from the last tab round to the first counts as leftwards.
    float side = menu.tab_from < menu.tab ? 1.0f : -1.0f;
    for (int i = 0; i < tab_count[menu.tab]; i++) {
        const menu_item& it = tab_items[menu.tab][i];
        float y = 202.0f + 40.0f * i;
        /* A row's place takes the pointer while it slides in; a slot row's
        ** value side steps the slot. */
        ui_hit_area(UI_HIT_ROW, i, 86, y, 530, 40, UI_OPEN_BOTTOM);
        if (it.kind == ITEM_SLOT) ui_hit_area(UI_HIT_VALUE, i, 458, y, 158, 40, UI_OPEN_LEFT | UI_OPEN_BOTTOM);
        // Rows start 0.03 s apart: row 3 begins 0.09 s after row 0, and until then its opacity is
        // 0.
        float o = ease(t - since - 0.03 * i, 0.28);
        if (o <= 0.0f) continue;
        float u = (1.0f - o) * 24.0f * side;
        bool focused = i == menu.selected;
        ui_rgb c = ui_rgb8(218, 212, 198);
        if (focused)
            c = menu.confirm_pending && is_confirm_row(it) ? ui_rgb8(242, 160, 143) : ui_rgb8(255, 255, 255);
        text(it.name, FACE, 17, 400, 0, 100.0f + u, y + 9, c, o);
        row_value(i, it, u, y, focused, o, t);
    }
}

static void key_hints(void)
{
    // ui_keycap returns where the next hint goes, so the calls form a chain and a longer label
    // pushes the later ones along.
    float x = ui_keycap(100, 652, "\u2191\u2193", "select", 1);
    x = ui_keycap(x, 652, "\u2190\u2192", "change", 1);
    x = ui_keycap(x, 652, "Q  E", "tabs", 1);
    x = ui_keycap(x, 652, "Enter", "choose", 1);
    ui_keycap(x, 652, "Esc", "resume", 1);
}

/* ---- the right card ---- */

static void card(double t, float lx, float ly)
{
    // Built on demand like the panel. The recess spans 708 to 1220, which leaves the content, 718
    // to 1210, a margin of 10 units on both sides.
    foil_surf* s = &menu.card_surf;
    if (foil_begin(s, 690, 96, 548, 520, 16, ui_rgb{0.86f, 0.88f, 1.0f})) {
        foil_frame(s, 8, 10);
        foil_recess(s, 708, 114, 512, 484, 8, 0.3f);
        foil_finish(s);
    }
    foil_draw(s, lx, ly, static_cast<float>(t));
}

// Shows the icon of the current tab, not of the row. The capsule's two ends are the same point,
// which makes it round.
static void big_icon(float y, float scale, double t, float alpha)
{
    ui_glow(CARD_MID, y, 30.0f * scale, shimmer(0.05 * t + 0.2), 0.2f * alpha);
    ui_capsule(CARD_MID, y, CARD_MID, y, 15.5f * scale, 1.5f, shimmer(0.05 * t + 0.35), 0.45f * alpha);
    ui_icon(tab_icons[menu.tab], CARD_MID, y, scale, shimmer(0.05 * t + 0.1), alpha);
}

/* Greedy word wrap in the card's width; returns the y below the last line. */
static float draw_wrapped(const char* s, float y, ui_rgb c, float alpha)
{
    char line[512] = "", word[96];
    const char* p = s;
    for (;;) {
        while (*p == ' ') p++;
        size_t n = 0;
        while (*p && *p != ' ') {
            // A word longer than 95 bytes is cut, but the rest of it is still skipped so that the
            // loop moves on to the next word.
            if (n < sizeof word - 1) word[n++] = *p;
            p++;
        }
        word[n] = 0;
        // An empty word means the end of the string, because the spaces before it have been
        // skipped.
        if (n == 0) break;
        char trial[sizeof line + sizeof word + 1];
        std::snprintf(trial, sizeof trial, "%s%s%s", line, line[0] ? " " : "", word);
        // The test of line[0] lets a single word wider than the card stand on a line of its own;
        // without it an empty line would be drawn first.
        if (line[0] && ui_text_width(trial, FACE, 15.5f, 400, 0) > 492.0f) {
            text(line, FACE, 15.5f, 400, 0, 718, y, c, alpha);
            y += 22.475f;
            std::memcpy(line, word, n + 1);
        } else {
            std::memcpy(line, trial, sizeof line - 1);
            line[sizeof line - 1] = 0;
        }
    }
    // The loop draws a line only when the next word does not fit, so the last one is still waiting
    // here. Empty text draws nothing and returns y unchanged.
    if (line[0]) {
        text(line, FACE, 15.5f, 400, 0, 718, y, c, alpha);
        y += 22.475f;
    }
    return y;
}

static const ui_rgb CARD_TEXT = ui_rgb8(206, 201, 190);

static void setting_body(const menu_item& it, float y1, double t, float o)
{
    float y;
    // A preview is drawn only when this option has one and previews are ready; until then the
    // tab's icon takes its place and the text below starts higher.
    if (preview_supported(it.value) && preview_ready()) {
        // The frame is one unit larger than the preview on every side: 494 by 278.75 around 492 by
        // 276.75, a 16:9 picture.
        ui_panel(717, y1 - 1, 494, 278.75f, 4, ui_rgb8(7, 8, 11), ui_rgb8(7, 8, 11), o, ui_rgb8(74, 82, 101), o);
        preview_draw(it.value, 718, y1, 492, 276.75f, t);
        y = y1 + 294.75f;
    } else {
        big_icon(y1 + 110.0f, 2.8f, t, o);
        y = y1 + 220.0f;
    }
    const char* about = menu_about(it);
    if (about) y = draw_wrapped(about, y, CARD_TEXT, o);
    char value[64], now_text[80];
    settings_option_text(it.value, value, sizeof value);
    std::snprintf(now_text, sizeof now_text, "Now: %s", value);
    text(now_text, FACE_SEMI, 15, 600, 0, 718, y + 8.0f, ui_rgb8(255, 228, 160), o);
}

/* "05 Jan 2025, 09:03" in local time, the same in every locale. */
static void saved_text(int64_t modified, char* out, size_t size)
{
    // Fixed names, because strftime would take the month from the locale.
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    time_t when = static_cast<time_t>(modified);
    struct tm tm_local;
    // A time that cannot be converted still gives a usable text, and the month is checked because
    // it indexes the table.
    if (!localtime_r(&when, &tm_local) || tm_local.tm_mon < 0 || tm_local.tm_mon > 11) {
        std::snprintf(out, size, "Saved");
        return;
    }
    std::snprintf(out, size, "Saved %02d %s %04d, %02d:%02d", tm_local.tm_mday, months[tm_local.tm_mon],
                  tm_local.tm_year + 1900, tm_local.tm_hour, tm_local.tm_min);
}

/* The thumbnail box, pixel by pixel, with its shimmering rim. */
static void thumb_box(float y1, double t, float o)
{
    const slot_info& info = menu.slot_info_;
    const float x = 718.0f, w = 492.0f, h = THUMB_H, s = ui_s;
    float rim_out = 2.5f * s / 1.5f + 1.0f, rim_w = 1.6f * s / 1.5f + 0.6f;
    ui_box rows = ui_box_rows(y1, y1 + h), cols = ui_box_cols(x, x + w);
    // The rim reaches a little outside the box, so the pixel range is widened before it is clipped
    // to the canvas.
    rows.lo -= 4, rows.hi += 4, cols.lo -= 4, cols.hi += 4;
    if (!ui_clip(&rows, ui_h) || !ui_clip(&cols, ui_w)) return;
    bool thumb = info.exists && info.pixels && info.width > 0 && info.height > 0;
    // The thumbnail fills the height of the box and keeps its shape. One of 424 by 224 comes out
    // 492 wide and fills the box; one of 320 by 240 is about 347 wide, centred, with black at the
    // sides.
    float tw = thumb ? h * info.width / info.height : 0.0f; /* thumbnail width at the box height */
    float tx = x + (w - tw) / 2.0f;
    const ui_rgb top = ui_rgb8(17, 19, 24), bottom = ui_rgb8(26, 29, 36);
    for (int py = rows.lo; py <= rows.hi; py++) {
        float vy = (py + 0.5f - ui_oy) / s;
        for (int px = cols.lo; px <= cols.hi; px++) {
            float vx = (px + 0.5f - ui_ox) / s;
            // Distance to the rounded edge in pixels, negative inside. Below -1 is the picture,
            // from there to rim_out the rim, and beyond that nothing is drawn.
            float d = ui_rrect_dist(vx, vy, x, y1, w, h, 6.0f) * s;
            if (d > rim_out) continue;
            if (d < -1.0f) {
                ui_rgb c{0, 0, 0};
                if (thumb) {
                    int sx = ui_trunc((vx - tx) / tw * info.width), sy = ui_trunc((vy - y1) / h * info.height);
                    if (vx >= tx && sx >= 0 && sx < info.width && sy >= 0 && sy < info.height) {
                        uint32_t p = info.pixels[static_cast<size_t>(sy) * info.width + sx];
                        c = ui_rgb{ui_byte_unit[p >> 16 & 0xFF], ui_byte_unit[p >> 8 & 0xFF], ui_byte_unit[p & 0xFF]};
                    }
                } else {
                    // The grain is keyed to the pixel's position and not to the time, so it does
                    // not flicker from frame to frame.
                    float g = (hash01(static_cast<uint32_t>(py * ui_w + px)) - 0.5f) * 0.04f;
                    c = lerp(top, bottom, ui_clamp01((vy - y1) / h));
                    c = ui_rgb{c.r + g, c.g + g, c.b + g};
                }
                ui_blend_px(px, py, c, o);
                continue;
            }
            float hue = static_cast<float>(0.05 * t) + 0.8f * (vx - x) / w + 0.5f * (vy - y1) / h;
            // The rim is strongest half a pixel outside the edge and fades linearly to both sides.
            float a = ui_clamp01(1.0f - std::fabs(d - 0.5f) / rim_w) * 0.9f * o;
            ui_blend_px(px, py, shimmer(hue), a);
        }
    }
}

static void slot_body(float y1, double t, float o)
{
    // The slot is read only when the chosen one differs from the one held, not on each frame. The
    // old information is freed before it is overwritten, since it would leak otherwise, and
    // slot_info_for must name the slot that slot_info_ describes; -1 forces a read.
    if (menu.slot_info_for != settings.state_slot) {
        slot_info_free(&menu.slot_info_);
        menu.slot_info_ = slot_info{};
        slot_read_info(settings.state_slot, &menu.slot_info_);
        menu.slot_info_for = settings.state_slot;
    }
    thumb_box(y1, t, o);
    float below = y1 + THUMB_H;
    if (!menu.slot_info_.exists)
        text_centred("Empty slot", FACE, 18, 400, 0, CARD_MID, y1 + THUMB_H / 2.0f, ui_rgb8(138, 132, 118), o);
    char when[64];
    if (menu.slot_info_.exists)
        saved_text(menu.slot_info_.modified, when, sizeof when);
    else
        std::snprintf(when, sizeof when, "Nothing saved here yet");
    text(when, FACE, 15, 400, 0, 718, below + 18.0f, CARD_TEXT, o);
    ui_keycap(718, below + 44.0f, "\u2190\u2192", "change slot", o);
}

static void stats_body(float y1, double t, float o)
{
    char lines[12][64];
    int n = combat_stats_lines(lines, 12);
    for (int i = 0; i < n; i++) {
        // The lines form groups, at 0, 38, 98, 136, 174 and so on below y1. The wider gap after
        // the second line makes room for the bar at 80.
        float y = i == 0 ? y1 : i == 1 ? y1 + 38.0f : i == 2 ? y1 + 98.0f : y1 + 136.0f + 38.0f * (i - 3);
        char* tab = std::strchr(lines[i], '\t');
        const char* value = "";
        // A line is a label and a value parted by a tab, split in place in the local buffer.
        // Without a tab the whole line is the label and the value stays empty.
        if (tab) {
            *tab = 0;
            value = tab + 1;
        }
        text(lines[i], FACE, 16, 400, 0, 718, y, CARD_TEXT, o);
        text_right(value, FACE_SEMI, 17, 600, 1210, y, ui_rgb8(243, 213, 142), o);
    }
    ui_holo_bar(718, y1 + 80.0f, 492, 1.5f, static_cast<float>(t), 0.5f * o);
}

static void map_body(const menu_item& it, float y1, double t, float o)
{
    ui_fill_rect(718, y1, 492, 342, ui_rgb8(7, 8, 11), 0.55f * o);
    // The map is inset by 6 units on each side of the 492 by 342 box; when automap_draw reports
    // false, the notice takes its place.
    if (!automap_draw(724, y1 + 6.0f, 480, 330, static_cast<float>(t), o))
        text_centred("Nothing of this area seen yet.", FACE, 15.5f, 400, 0, CARD_MID, y1 + 161.0f, CARD_TEXT, o);
    // The fill has opacity 0, so this adds only the border, drawn after the map to lie over its
    // edge.
    ui_panel(717, y1 - 1.0f, 494, 344, 4, ui_rgb{0, 0, 0}, ui_rgb{0, 0, 0}, 0, ui_rgb8(74, 82, 101), o);
    draw_wrapped(menu_about(it), y1 + 360.0f, CARD_TEXT, o);
}

static void card_contents(double t)
{
    float o = ease(t - menu.selected_at, 0.28);
    // With the focus on the strip there is no row to index, so the card introduces the tab and
    // returns before tab_items is read with -1.
    if (menu.selected < 0) {
        big_icon(286.0f + 8.0f * (1.0f - o), 3.4f, t, o);
        text_centred(tab_names[menu.tab], FACE_TITLE, 26, 700, 8, CARD_MID, 396, ui_rgb8(243, 221, 164), o);
        float x = ui_keycap(868, 446, "\u2190\u2192", "or", o);
        ui_keycap(x - 8.0f, 446, "Q  E", "change tabs", o);
        return;
    }
    const menu_item& it = tab_items[menu.tab][menu.selected];
    float y0 = 120.0f + 8.0f * (1.0f - o);
    char title[64];
    if (it.kind == ITEM_SLOT) {
        std::snprintf(title, sizeof title, "SLOT %d", settings.state_slot);
    } else {
        size_t n = 0;
        // Only ASCII letters are raised and other bytes are copied as they are, independent of the
        // locale. The title is cut at 63 bytes.
        for (const char* p = it.name; *p && n < sizeof title - 1; p++)
            title[n++] = (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
        title[n] = 0;
    }
    text(title, FACE_SEMI, 12.5f, 600, 4, 718, y0, shimmer(0.05 * t + 0.25), o);
    ui_holo_bar(718, y0 + 24.0f, 40.0f * o, 2, static_cast<float>(t), o);
    float y1 = y0 + 44.0f;
    if (it.kind == ITEM_SETTING) {
        setting_body(it, y1, t, o);
    } else if (it.kind == ITEM_SLOT) {
        slot_body(y1, t, o);
    } else if (it.value == ACT_STATS) {
        stats_body(y1, t, o);
    } else if (it.value == ACT_MAP) {
        map_body(it, y1, t, o);
    } else {
        big_icon(y1 + 110.0f, 2.8f, t, o);
        const char* about = menu_about(it);
        if (about) draw_wrapped(about, y1 + 220.0f, CARD_TEXT, o);
    }
}

static void message(double t)
{
    if (!(t < menu.toast_until) || !menu.toast[0]) return;
    // The opacity rises over 0.2 s, counted from 2.2 s before toast_until, and falls over the last
    // 0.4 s. With 0.1 s left it is 0.25 and the pill sits 6 units below its resting place at 640.
    float w = ease(t - (menu.toast_until - 2.2), 0.2) * ui_clamp01(static_cast<float>((menu.toast_until - t) / 0.4));
    float pw = ui_text_width(menu.toast, FACE_SEMI, 16, 600, 1) + 48.0f;
    float x = CARD_MID - pw / 2.0f, y = 640.0f + 8.0f * (1.0f - w);
    ui_panel(x, y, pw, 40, 20, ui_rgb8(38, 42, 54), ui_rgb8(22, 25, 33), w, ui_rgb8(217, 181, 103), 0.5f * w);
    const text_mask* m = ui_text_get(menu.toast, FACE_SEMI, 16, 600, 1);
    text(menu.toast, FACE_SEMI, 16, 600, 1, x + 24.0f, y + (40.0f - m->height / ui_s) / 2.0f, ui_rgb8(243, 221, 164),
         w);
}

/* Blends the canvas back towards the plain picture by 1 - a. */
static void fade_in(float a)
{
    // The loop indexes sharp by canvas pixels, so a copy of another size would be read out of
    // bounds; in that case the menu appears without a fade.
    if (!menu.sharp || menu.back_w != ui_w || menu.back_h != ui_h) return;
    // Opacity in 256ths: at a = 0.5 A is 128, and a canvas value of 200 over a picture value of
    // 100 becomes 100 + 100 * 128 / 256 = 150.
    int A = static_cast<int>(256.0f * a);
    size_t n = static_cast<size_t>(ui_w) * ui_h;
    for (size_t i = 0; i < n; i++) {
        uint32_t c = ui_px[i], s = menu.sharp[i], out = 0;
        for (int sh = 0; sh <= 16; sh += 8) {
            int cc = static_cast<int>(c >> sh & 0xFF), sc = static_cast<int>(s >> sh & 0xFF);
            out |= static_cast<uint32_t>(sc + (cc - sc) * A / 256) << sh;
        }
        ui_px[i] = out;
    }
}

uint32_t* menu_render(float t_in)
{
    double t = t_in;
    animate(t);
    // Cleared before the canvas check, so a frame that cannot be drawn leaves no old areas for the
    // pointer to hit.
    ui_hits_clear();
    if (!ui_px || ui_w <= 0 || ui_h <= 0) return ui_px;
    size_t n = static_cast<size_t>(ui_w) * ui_h;
    // The backdrop is copied only when it was made for this canvas size, as the copy takes n
    // pixels; otherwise the menu stands on black.
    if (menu.backdrop && menu.back_w == ui_w && menu.back_h == ui_h)
        std::memcpy(ui_px, menu.backdrop, n * sizeof(uint32_t));
    else
        std::memset(ui_px, 0, n * sizeof(uint32_t));
    foil_atmosphere(static_cast<float>(t), 0.5f);
    float lx, ly;
    // The light is worked out once and shared by the panel, the card and the outfit editor, so
    // their foil shines from the same side.
    foil_light(static_cast<float>(t), menu.mouse_x, menu.mouse_y, static_cast<float>(menu.mouse_t), &lx, &ly);
    panel(t, lx, ly);
    tabs(t);
    highlight(t);
    rows(t);
    key_hints();
    card(t, lx, ly);
    card_contents(t);
    message(t);
    // These screens go over the finished menu but before the fade, so that they fade together with
    // it.
    controls_render(t);
    outfit_render(t, lx, ly);
    float a = fade(t);
    if (a < 1.0f) fade_in(a);
    return ui_px;
}
