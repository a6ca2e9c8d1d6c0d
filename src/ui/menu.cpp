/*
** Pause menu: the row table, opening and re-targeting over the game
** picture (placing, blurring and darkening the still once per open), the
** focus and its moves, and every input event with the result it gives the
** main loop. Drawing is in menu_draw.cpp, the card's texts in
** menu_card.cpp. Owns `menu` and its picture copies, which only grow and
** live until exit.
*/
#include "menu.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "main_thread.h"
#include "option_registry.h"
#include "options.h"
#include "outfit.h"
#include "settings.h"
#include "sv_assert.h"
#include "ui_internal.h"

// Keeps the pause menu's state over a still of the game and turns input into MENU_ results for the
// caller to act on. menu_open copies the picture, sets the canvas scale through ui_begin and then
// builds the backdrop from both. menu_event ignores input while closed or closing, passes it to
// the controls or outfit page when one is up, and otherwise maps it to focus moves, step, activate
// or open_tab, which share `menu` and `settings`. Returning MENU_RESUME closes nothing: menu_close
// starts the closing and menu_is_open completes it.
void (*menu_sound)(int kind);

// A closing_at below 0 means not closing. The times of -10.0 lie well in the past, so effects
// timed from them do not look freshly started. A slot_info_for of -1 matches no slot, as slots run
// from 1 to 9.
menu_state menu = [] {
    menu_state m{};
    m.closing_at = -1.0;
    m.mouse_t = -1.0;
    m.slot_info_for = -1;
    m.tab_at = m.selected_at = m.opened_at = m.changed_at = -10.0;
    m.changed_row = -1;
    m.mouse_scale = 1.0f;
    return m;
}();

const char* const tab_names[MENU_TABS] = {"GAME", "DISPLAY", "EFFECTS", "CHEATS", "MORE", "SPEED"};
const int tab_icons[MENU_TABS] = {2, 0, 1, 4, 6, 5};

/* The menu's own rows: actions and the slots; the settings' rows come from
** the option registry. */
static constexpr own_row<menu_item> own_rows[] = {
    {0, 0, {ITEM_ACTION, "Resume", ACT_RESUME}},      {0, 10, {ITEM_SLOT, "Save state", SLOT_SAVE}},
    {0, 20, {ITEM_SLOT, "Load state", SLOT_LOAD}},    {0, 30, {ITEM_ACTION, "Map", ACT_MAP}},
    {0, 40, {ITEM_ACTION, "Stats", ACT_STATS}},       {0, 70, {ITEM_ACTION, "Reset game", ACT_RESET}},
    {0, 80, {ITEM_ACTION, "Quit game", ACT_QUIT}},    {4, 30, {ITEM_ACTION, "Controls", ACT_CONTROLS}},
    {4, 40, {ITEM_ACTION, "Ilo's outfit", ACT_OUTFIT}},
};
// Built at compile time from the rows above and the registry's rows for this screen. A setting's
// row carries its option id as value, which step and activate pass to settings_option_change.
static constexpr auto rows_table = build_screen_rows<menu_item, MENU_TABS, MENU_ROWS>(
    SCREEN_MENU, own_rows, [](const option_row& r) { return menu_item{ITEM_SETTING, r.label, r.id}; });
const menu_item (&tab_items)[MENU_TABS][MENU_ROWS] = rows_table.rows;
const int (&tab_count)[MENU_TABS] = rows_table.count;

static void sound(int kind)
{
    if (menu_sound) menu_sound(kind);
}

void outfit_page_sound(int kind)
{
    sound(kind);
}

// Asking also finishes the closing: the first call at least 0.2 s of menu.now after menu_close
// clears open_ and frees the slot information. Without such a call the menu stays open.
bool menu_is_open(void)
{
    if (menu.open_ && menu.closing_at >= 0.0 && menu.now - menu.closing_at >= 0.2) {
        menu.open_ = false;
        menu.closing_at = -1.0;
        slot_info_free(&menu.slot_info_);
        menu.slot_info_ = slot_info{};
        menu.slot_info_for = -1;
    }
    return menu.open_;
}

/* Grows *buf to at least n pixels; false (buffer kept) when out of memory. */
static bool grow(uint32_t** buf, size_t* cap, size_t n)
{
    if (n <= *cap && *buf) return true;
    // Allocated before the old buffer is freed, which is what lets a failure keep the old one.
    // Contents are not carried over, so callers refill the buffer.
    uint32_t* p = static_cast<uint32_t*>(std::malloc(n * sizeof(uint32_t)));
    if (!p) return false;
    std::free(*buf);
    *buf = p;
    *cap = n;
    return true;
}

// Capacities in pixels of menu.frame, menu.backdrop and menu.sharp. They can exceed the sizes in
// use after a larger picture or canvas.
static size_t frame_cap, back_cap, sharp_cap;

/* One box-average pass over 2r + 1 pixels along rows (step 1) or columns
** (step w) of a w x h picture, from src into dst, counting only pixels
** inside the picture; truncating division per channel. */
static void box_pass(const uint32_t* src, uint32_t* dst, int w, int h, int r, bool rows)
{
    int lines = rows ? h : w, len = rows ? w : h;
    size_t step = rows ? 1 : static_cast<size_t>(w);
    for (int l = 0; l < lines; l++) {
        size_t base = rows ? static_cast<size_t>(l) * w : static_cast<size_t>(l);
        uint32_t sr = 0, sg = 0, sb = 0;
        int lo = 0, hi = -1; /* pixels lo..hi are summed */
        for (int i = 0; i < len; i++) {
            // The window is cut off at the ends: with r = 2 and len = 10, pixel 0 averages pixels
            // 0..2 and pixel 5 averages 3..7.
            int want_hi = i + r < len - 1 ? i + r : len - 1, want_lo = i - r > 0 ? i - r : 0;
            // Both ends only move forward, so a pixel is added once and taken out at most once,
            // and the cost does not grow with the radius.
            while (hi < want_hi) {
                uint32_t p = src[base + static_cast<size_t>(++hi) * step];
                sr += p >> 16 & 0xFF;
                sg += p >> 8 & 0xFF;
                sb += p & 0xFF;
            }
            while (lo < want_lo) {
                uint32_t p = src[base + static_cast<size_t>(lo++) * step];
                sr -= p >> 16 & 0xFF;
                sg -= p >> 8 & 0xFF;
                sb -= p & 0xFF;
            }
            // The window contains pixel i itself, so n is at least 1.
            uint32_t n = static_cast<uint32_t>(hi - lo + 1);
            dst[base + static_cast<size_t>(i) * step] = (sr / n) << 16 | (sg / n) << 8 | sb / n;
        }
    }
}

static void blur(uint32_t* px, uint32_t* tmp, int w, int h, int r)
{
    // Three box blurs in a row come close to a Gaussian one. The column pass writes back into px,
    // so the result ends there and tmp is only scratch space.
    for (int pass = 0; pass < 3; pass++) {
        box_pass(px, tmp, w, h, r, true);
        box_pass(tmp, px, w, h, r, false);
    }
}

/* Darkens towards a cool tint, more at the edges, with a little grain. */
static void darken(uint32_t* px, int w, int h)
{
    const float tint[3] = {0.05f, 0.04f, 0.09f};
    for (int y = 0; y < h; y++) {
        // Positions are turned back into layout units, so the shading stays centred on (640, 360)
        // whatever the canvas size.
        float vy = (y - ui_oy) / ui_s;
        for (int x = 0; x < w; x++) {
            float vx = (x - ui_ox) / ui_s;
            float dx = (vx - 640.0f) / 640.0f, dy = (vy - 360.0f) / 360.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            float k = ui_clamp01((d - 0.3f) / 0.8f);
            // Brightness is full up to distance 0.3 and eases down to 0.65 from 1.1 outwards; at
            // 0.7, k is 0.5 and v is 0.825.
            float v = 1.0f - 0.35f * k * k * (3.0f - 2.0f * k);
            size_t i = static_cast<size_t>(y) * w + x;
            // Depends only on the pixel's index, so the grain is the same at each open on the same
            // canvas. One value serves all three channels, so it shifts brightness and not hue.
            float g = (hash01(static_cast<uint32_t>(i)) - 0.5f) * 2.5f / 255.0f;
            uint32_t p = px[i], out = 0;
            for (int c = 0; c < 3; c++) {
                float ch = ui_byte_unit[p >> (16 - 8 * c) & 0xFF];
                float cp = 0.36f * v * ch;
                // Moves 35% of the way to the tint: a full red channel at the centre goes from
                // 0.36 to about 0.25 before the grain.
                cp = cp + 0.35f * (v * tint[c] - cp) + g;
                out |= static_cast<uint32_t>(std::lround(ui_clamp01(cp) * 255.0f)) << (16 - 8 * c);
            }
            px[i] = out;
        }
    }
}

static uint32_t* blur_tmp;
static size_t tmp_cap;

/* The still behind the menu: the picture placed (nearest sample) and kept
** plain in `sharp`, then blurred, darkened and shadowed in `backdrop`.
** Without memory for the copies both stay missing (size 0). */
static void prepare_backdrop(int dst_x, int dst_y, int dst_w, int dst_h)
{
    size_t n = static_cast<size_t>(ui_w) * ui_h;
    // Stays 0 until both buffers are ready, so an early return leaves no stale size behind.
    menu.back_w = menu.back_h = 0;
    if (n == 0 || !grow(&menu.backdrop, &back_cap, n) || !grow(&menu.sharp, &sharp_cap, n)) return;
    // Leaves black wherever the placed picture does not reach and removes what an earlier open
    // left in the buffer.
    std::memset(menu.backdrop, 0, n * sizeof(uint32_t));
    if (menu.frame && menu.frame_w > 0 && menu.frame_h > 0 && dst_w > 0 && dst_h > 0)
        for (int j = 0; j < dst_h; j++) {
            int cy = dst_y + j;
            if (cy < 0 || cy >= ui_h) continue;
            // Rounds down: with 224 source rows shown on 448, rows 100 and 101 both take source
            // row 50. The product is made in 64 bits so that it cannot overflow an int.
            size_t fy = static_cast<size_t>(static_cast<int64_t>(menu.frame_h) * j / dst_h);
            const uint32_t* src = menu.frame + fy * menu.frame_w;
            uint32_t* out = menu.backdrop + static_cast<size_t>(cy) * ui_w;
            for (int k = 0; k < dst_w; k++) {
                int cx = dst_x + k;
                if (cx >= 0 && cx < ui_w) out[cx] = src[static_cast<int64_t>(menu.frame_w) * k / dst_w];
            }
        }
    // Must come before the blur, which works on the backdrop in place.
    std::memcpy(menu.sharp, menu.backdrop, n * sizeof(uint32_t));
    menu.back_w = ui_w;
    menu.back_h = ui_h;
    // The radius follows the canvas scale: 9 at scale 1, 13 at 1.5. When it rounds down to 0 or
    // there is no scratch memory, only the blur is skipped.
    int r = static_cast<int>(9.0f * ui_s);
    if (r > 0 && grow(&blur_tmp, &tmp_cap, n)) blur(menu.backdrop, blur_tmp, ui_w, ui_h, r);
    darken(menu.backdrop, ui_w, ui_h);
    foil_shadow_into(menu.backdrop, 66, 38, 596, 676, 20);
    foil_shadow_into(menu.backdrop, 700, 112, 548, 520, 20);
}

void menu_open(const uint32_t* pixels, int width, int height, int pitch, int dst_x, int dst_y, int dst_w,
               int dst_h, int canvas_w, int canvas_h, float mouse_scale)
{
    SV_ASSERT(main_thread_current());
    // A call while the menu is already open keeps the tab, focus and pending confirmation and only
    // refreshes the picture and scale; it also cancels a closing in progress.
    if (!menu.open_) {
        menu.tab_from = menu.tab = menu.selected = 0;
        menu.confirm_pending = false;
        menu.open_pending = true;
        menu.tab_at = -10.0;
        menu.hl_y = 202.0f;
        menu.hl_v = 0.0f;
        menu.ind_x = 127.0f;
        menu.ind_v = 0.0f;
        for (int k = 0; k < MENU_TABS; k++) menu.tab_on[k] = k == 0 ? 1.0f : 0.0f;
        menu.snap = true;
        sound(1);
    }
    menu.open_ = true;
    menu.closing_at = -1.0;
    menu.slot_info_for = -1;
    menu.mouse_scale = mouse_scale;
    // Must come before prepare_backdrop, which relies on the canvas size, scale and offsets. Sizes
    // below 1 are raised to 1.
    ui_begin(canvas_w > 0 ? canvas_w : 1, canvas_h > 0 ? canvas_h : 1);

    menu.frame_w = menu.frame_h = 0;
    // The pitch counts pixels, not bytes. Rows are stored without gaps, so frame_w later serves as
    // the pitch. When the input is unusable or memory runs out the size stays 0 and the backdrop
    // has no picture in it.
    if (pixels && width > 0 && height > 0 && pitch >= width &&
        grow(&menu.frame, &frame_cap, static_cast<size_t>(width) * height)) {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                menu.frame[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(y) * pitch + x] & 0xFFFFFF;
        menu.frame_w = width;
        menu.frame_h = height;
    }
    prepare_backdrop(dst_x, dst_y, dst_w, dst_h);
}

// Jumps to a tab and row with everything at rest: springs on their targets, speeds 0 and times in
// the past. Tab 2 puts ind_x at 127 + 180 = 307, and row 3 puts hl_y at 202 + 120 = 322. The row
// is limited to -1..last, and the tab returned is the one settings_cycle settled on. It does not
// open the menu.
int menu_select(int tab, int row)
{
    tab = settings_cycle(tab, MENU_TABS, 0);
    int last = tab_count[tab] - 1;
    menu.tab = menu.tab_from = tab;
    menu.selected = row < -1 ? -1 : (row > last ? last : row);
    menu.hl_y = 202.0f + 40.0f * (menu.selected > 0 ? menu.selected : 0);
    menu.hl_v = 0.0f;
    menu.selected_at = menu.tab_at = menu.opened_at = -10.0;
    menu.open_pending = false;
    menu.confirm_pending = false;
    menu.ind_x = 127.0f + 90.0f * tab;
    menu.ind_v = 0.0f;
    for (int k = 0; k < MENU_TABS; k++) menu.tab_on[k] = k == tab ? 1.0f : 0.0f;
    menu.snap = true;
    return tab;
}

void menu_close(void)
{
    // A second call during the closing is ignored, so neither the sound nor the 0.2 s starts over.
    if (!menu.open_ || menu.closing_at >= 0.0) return;
    sound(2);
    menu.closing_at = menu.now;
}

/* Shows a message (with the slot number where it has "%d") for 2.2 s. */
static void toast(const char* format, int slot)
{
    char text[160];
    std::snprintf(text, sizeof text, format, slot);
    // Copies a fixed number of bytes whatever the text's length, so menu.toast may be at most one
    // byte larger than text. The next line ends the string if it was cut.
    std::memcpy(menu.toast, text, sizeof menu.toast - 1);
    menu.toast[sizeof menu.toast - 1] = 0;
    menu.toast_until = menu.now + 2.2;
}

static void focus_row(int row)
{
    // Pointer motion inside the focused row ends here, so it neither repeats the sound nor drops a
    // pending confirmation. Reaching another row does both.
    if (row == menu.selected) return;
    menu.selected = row;
    menu.selected_at = menu.now;
    menu.confirm_pending = false;
    sound(0);
}

/* The focus cycles through the strip (-1) and the rows. */
static void move(int dir)
{
    focus_row(tab_screen_step(menu.selected, tab_count[menu.tab], dir));
}

static void open_tab(int k)
{
    // Callers pass the current tab plus or minus 1, so k can be one past either end and wraps
    // round.
    k = settings_cycle(k, MENU_TABS, 0);
    if (k == menu.tab) return;
    menu.tab_from = menu.tab;
    menu.tab = k;
    menu.tab_at = menu.selected_at = menu.now;
    menu.snap = true;
    // A shorter tab pulls the focus up to its last row: row 8 becomes 4 on a tab of 5 rows. The
    // tab strip, -1, stays as it is.
    if (menu.selected > tab_count[k] - 1) menu.selected = tab_count[k] - 1;
    menu.confirm_pending = false;
    sound(0);
}

// Called after the option has been changed; it records the row, direction and time of the change
// and gives the result that reports it.
static int setting_changed(int row, int dir)
{
    menu.changed_row = row;
    menu.changed_dir = dir;
    menu.changed_at = menu.now;
    sound(1);
    return MENU_CHANGED;
}

static int step(int dir)
{
    // On the tab strip, left and right switch tabs instead of changing a value.
    if (menu.selected < 0) {
        open_tab(menu.tab + dir);
        return MENU_NOTHING;
    }
    const menu_item& it = tab_items[menu.tab][menu.selected];
    switch (it.kind) {
    case ITEM_SLOT:
        // Slots are numbered from 1 but settings_cycle counts from 0, hence the shift: slot 9
        // stepped forward becomes 8, wraps to 0 and ends as slot 1.
        settings.state_slot = settings_cycle(settings.state_slot - 1, 9, dir) + 1;
        menu.changed_row = menu.selected;
        menu.changed_dir = dir;
        menu.changed_at = menu.now;
        sound(0);
        return MENU_CHANGED;
    case ITEM_SETTING:
        settings_option_change(it.value, dir);
        return setting_changed(menu.selected, dir);
    default:
        return MENU_NOTHING;
    }
}

// The first press arms the row and shows the message; the second on the same row returns the
// result. The arming is not tied to the message's 2.2 s: moving the focus or switching tabs drops
// it.
static int confirm(int row, const char* message, int result)
{
    if (menu.confirm_pending && menu.confirm_item == row) {
        menu.confirm_pending = false;
        return result;
    }
    menu.confirm_pending = true;
    menu.confirm_item = row;
    toast(message, 0);
    sound(3);
    return MENU_NOTHING;
}

static int activate(void)
{
    if (menu.selected < 0) return MENU_NOTHING;
    const menu_item& it = tab_items[menu.tab][menu.selected];
    int slot = settings.state_slot;
    if (it.kind == ITEM_SETTING) {
        // Volume is changed by left and right or on its slider, so activating the row leaves it
        // alone.
        if (it.value == OPT_VOLUME) return MENU_NOTHING;
        settings_option_change(it.value, 1);
        return setting_changed(menu.selected, 1);
    }
    if (it.kind == ITEM_SLOT && it.value == SLOT_SAVE) {
        // The still copied by menu_open goes with the state as its picture.
        bool ok = slot_save(slot, menu.frame, menu.frame_w, menu.frame_h, menu.frame_w);
        toast(ok ? "Saved to slot %d" : "Could not save slot %d", slot);
        sound(ok ? 1 : 3);
        // Marks the slot information held as out of date, because the save may have changed this
        // slot.
        menu.slot_info_for = -1;
        return MENU_NOTHING;
    }
    if (it.kind == ITEM_SLOT) {
        if (slot_load(slot)) {
            sound(1);
            return MENU_LOADED;
        }
        // A failed load keeps the menu open; only a successful one returns MENU_LOADED.
        toast("Slot %d is empty or from another version", slot);
        sound(3);
        return MENU_NOTHING;
    }
    switch (it.value) {
    case ACT_RESUME:
        return MENU_RESUME;
    case ACT_CONTROLS:
        sound(1);
        controls_open();
        return MENU_NOTHING;
    case ACT_OUTFIT:
        sound(1);
        outfit_open(outfit_page_sound);
        return MENU_NOTHING;
    case ACT_RESET:
        return confirm(menu.selected, "Press again to reset the game", MENU_RESET);
    case ACT_QUIT:
        return confirm(menu.selected, "Press again to quit", MENU_QUIT);
    default:
        return MENU_NOTHING;
    }
}

/* What the screens' shared keys and buttons do here. */
static int navigate(tab_nav nav)
{
    switch (nav) {
    case NAV_BACK:
        return MENU_RESUME;
    case NAV_DOWN:
        move(1);
        return MENU_NOTHING;
    case NAV_UP:
        move(-1);
        return MENU_NOTHING;
    case NAV_ACTIVATE:
        return activate();
    case NAV_RIGHT:
        return step(1);
    case NAV_LEFT:
        return step(-1);
    case NAV_NEXT_TAB:
        open_tab(menu.tab + 1);
        return MENU_NOTHING;
    case NAV_PREV_TAB:
        open_tab(menu.tab - 1);
        return MENU_NOTHING;
    default:
        return MENU_NOTHING;
    }
}

// Backspace and Z are this menu's additions; other keys go through the mapping shared by the
// tabbed screens.
static int key_event(SDL_Keycode key)
{
    switch (key) {
    case SDLK_BACKSPACE:
        return MENU_RESUME;
    case SDLK_z:
        return activate();
    default:
        return navigate(tab_nav_key(key));
    }
}

static int pad_event(int button)
{
    // Back and Start are taken before the shared mapping, so both leave the menu whatever that
    // mapping says.
    switch (button) {
    case SDL_CONTROLLER_BUTTON_BACK:
    case SDL_CONTROLLER_BUTTON_START:
        return MENU_RESUME;
    default:
        return navigate(tab_nav_button(button));
    }
}

/* A window position in virtual canvas units. */
static void to_canvas(int x, int y, float* vx, float* vy)
{
    *vx = (x * menu.mouse_scale - ui_ox) / ui_s;
    *vy = (y * menu.mouse_scale - ui_oy) / ui_s;
}

/* The row of the current tab drawn under the pointer, -1 none. */
static int row_at(const ui_hit& h)
{
    // The slider and value areas count as part of their row. The id is held below the tab's row
    // count because callers use it to index tab_items.
    bool row = h.kind == UI_HIT_ROW || h.kind == UI_HIT_SLIDER || h.kind == UI_HIT_VALUE;
    return row && h.id < tab_count[menu.tab] ? h.id : -1;
}

static int mouse_press(int button, float x, float y)
{
    ui_hit h = ui_hit_at(x, y);
    if (h.kind == UI_HIT_TAB) {
        open_tab(h.id);
        // Pressing a tab puts the focus on the strip, even for the current tab, where open_tab
        // returns without doing anything.
        menu.selected = -1;
        menu.selected_at = menu.now;
        menu.confirm_pending = false;
        return MENU_NOTHING;
    }
    int row = row_at(h);
    if (row < 0) return MENU_NOTHING;
    // Must come first, since step and activate work on menu.selected. Pressing another row drops a
    // pending confirmation here, so quitting takes two presses on the same row.
    focus_row(row);
    // A right press steps settings and slots backwards. On an action row step does nothing, so it
    // cannot reset or quit.
    if (button == SDL_BUTTON_RIGHT) return step(-1);
    const menu_item& it = tab_items[menu.tab][row];
    switch (it.kind) {
    case ITEM_SETTING:
        // A left press on a slider sets the value under the pointer directly; elsewhere on a
        // setting it steps forward.
        if (button == SDL_BUTTON_LEFT && h.kind == UI_HIT_SLIDER) {
            settings_set_volume_fraction(ui_hit_slider_value(h, x));
            sound(0);
            return MENU_CHANGED;
        }
        return step(1);
    case ITEM_SLOT:
        // The value area moves on to the next slot number, while the rest of the row saves or
        // loads.
        return h.kind == UI_HIT_VALUE ? step(1) : activate();
    default:
        return activate();
    }
}

int menu_event(const SDL_Event* e)
{
    // Input is dropped during the closing as well, so a key pressed again in those 0.2 s has no
    // effect.
    if (!menu.open_ || menu.closing_at >= 0.0) return MENU_NOTHING;
    // Read before the event is handled, because the event may close the page and the check after
    // it needs to know which page was up.
    bool controls_up = controls_is_open();
    if (controls_up || outfit_is_open()) {
        float x = 0.0f, y = 0.0f;
        if (e->type == SDL_MOUSEMOTION) to_canvas(e->motion.x, e->motion.y, &x, &y);
        if (e->type == SDL_MOUSEBUTTONDOWN) to_canvas(e->button.x, e->button.y, &x, &y);
        if (!controls_up) return outfit_event(e, x, y) ? MENU_CHANGED : MENU_NOTHING;
        int r = controls_event(e, x, y);
        // The page was up before this event, so finding it shut now means the event closed it.
        if (!controls_is_open()) sound(2);
        return 2 * r;
    }
    switch (e->type) {
    case SDL_KEYDOWN:
        return key_event(e->key.keysym.sym);
    case SDL_CONTROLLERBUTTONDOWN:
        return pad_event(e->cbutton.button);
    case SDL_MOUSEMOTION: {
        float x, y;
        to_canvas(e->motion.x, e->motion.y, &x, &y);
        menu.mouse_x = x;
        menu.mouse_y = y;
        menu.mouse_t = menu.now;
        ui_hit h = ui_hit_at(x, y);
        // Hovering over a tab changes nothing; it takes a press to switch.
        if (h.kind == UI_HIT_TAB) return MENU_NOTHING;
        int row = row_at(h);
        // Off the rows the last focus stays, so the keyboard carries on from there.
        if (row >= 0) focus_row(row);
        return MENU_NOTHING;
    }
    case SDL_MOUSEBUTTONDOWN: {
        float x, y;
        to_canvas(e->button.x, e->button.y, &x, &y);
        return mouse_press(e->button.button, x, y);
    }
    default:
        return MENU_NOTHING;
    }
}
