/*
** The outfit editor and the push of the outfit settings into the VDP. The
** editor works on a draft of the three outfit settings; APPLY stores it
** and pushes it, everything else drops it. The hero's picture comes from
** the VDP's capture of the last frame he was seen in, or from
** player_preview.cache before any game ran.
*/
#include "outfit.h"

#include "file_io.h"
#include "settings.h"
#include "ui_kit.h"
#include "user_file.h"
#include "vdp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Lists what the editor can recolour: each row's palette indexes, its reference colour and a zone
// mask. Mask bit 0 is the top of the figure, bit 1 the middle and bit 2 the feet, so 7 covers him
// whole and 6 leaves out the top. Boots and Headband use the same indexes and are told apart by
// zone alone, as are Hair and Gold Armlet. Such pairs need equal reference colours, because
// build_tables keeps one reference sum per index and not per zone.
const outfit_part parts[8] = {
    {"Trousers", "His baggy trousers and their folds.", 2, {15, 13}, 0xEEE, 7},
    {"Sash", "The sash around his waist (his sword's grip shares it).", 2, {2, 1}, 0x00C, 7},
    {"Boots", "His boots.", 3, {7, 6, 5}, 0xEE4, 6},
    {"Hair", "His hair.", 2, {4, 3}, 0x2EE, 1},
    {"Headband", "The band across his brow.", 3, {7, 6, 5}, 0xEE4, 1},
    {"Gold Armlet", "The Gold Armlet and the gold bands on his wrists and ankles.", 2, {4, 3}, 0x2EE, 6},
    {"Skin", "His skin, from pale to deep.", 3, {10, 9, 8}, 0x68C, 7},
    {"Jewel", "The small green jewel set in his sword's guard.", 1, {12}, 0x284, 7},
};

// Red, green and blue levels from 0 to 7, in the order the left and right keys step through. No
// two rows may have equal levels: preset_of returns the first match, so stepping onto the second
// would continue from the first.
const outfit_preset presets[32] = {
    {"White", 7, 7, 7},     {"Ivory", 7, 7, 5},    {"Sand", 7, 6, 4},       {"Gold", 7, 5, 1},
    {"Amber", 7, 4, 1},     {"Orange", 7, 4, 0},   {"Rust", 5, 2, 0},       {"Crimson", 6, 0, 0},
    {"Scarlet", 7, 1, 1},   {"Rose", 7, 3, 5},     {"Pink", 7, 5, 6},       {"Magenta", 7, 0, 6},
    {"Violet", 5, 2, 7},    {"Purple", 4, 0, 5},   {"Indigo", 2, 1, 5},     {"Royal blue", 1, 2, 7},
    {"Navy", 0, 1, 4},      {"Sky", 3, 6, 7},      {"Cyan", 0, 7, 7},       {"Teal", 0, 5, 5},
    {"Jade", 2, 6, 4},      {"Emerald", 1, 6, 2},  {"Lime", 5, 7, 1},       {"Olive", 4, 5, 1},
    {"Khaki", 6, 6, 3},     {"Brown", 4, 2, 1},    {"Chocolate", 3, 1, 0},  {"Silver", 5, 5, 6},
    {"Steel", 4, 5, 6},     {"Slate", 3, 3, 4},    {"Charcoal", 2, 2, 2},   {"Onyx", 1, 1, 1},
};

// The one editor state, shared by the event handlers, the drawing code and the preview cache. The
// drafts are filled from settings on opening and reach settings only through APPLY.
outfit_editor_state outfit_ed;
/* The sound of the screen that opened the editor. */
static void (*outfit_sound)(int kind);

namespace {

// Rows 1 to 8 are the parts, so row - 1 indexes parts and the drafts. The buttons are numbered
// left to right, which change relies on when it moves between them.
enum { ROW_ON = 0, ROW_APPLY = 9, ROW_RESET = 10, ROW_CANCEL = 11 };

const char *const FACE = "Segoe UI";
const char *const FACE_SEMI = "Segoe UI Semibold";
const char *const FACE_TITLE = "Palatino Linotype";
const char *const ANIM_NAMES[5] = {"Still", "Shimmer", "Pulse", "Rainbow", "Flame"};
// Four bytes with no terminator, so it is copied and compared by length and not as a string.
const char MAGIC[4] = {'I', 'L', 'P', 'V'};

// pick and anim are looked up by zone and palette index, with -1 in pick meaning the original
// colour stays. ref is looked up by index alone.
struct outfit_tables {
    int16_t pick[3][64];
    uint8_t anim[3][64];
    uint8_t ref[64];
};

void sound(int kind)
{
    if (outfit_sound) outfit_sound(kind);
}

int preset_word(int i)
{
    // Each level takes three bits, red from bit 1, green from bit 5 and blue from bit 9. Gold, 7 5
    // 1, becomes 0x2AE.
    return presets[i].b << 9 | presets[i].g << 5 | presets[i].r << 1;
}

int preset_of(int colour)
{
    // Three kinds of result: -1 for the original colour, 0 to 31 for a preset and 32 for a mixed
    // colour that matches none.
    if (colour < 0) return -1;
    for (int i = 0; i < 32; i++)
        if (preset_word(i) == (colour & 0xEEE)) return i;
    return 32;
}

int level_sum(int c)
{
    // The sum of the three levels, 0 to 21: 0xEEE gives 21 and 0x2EE gives 7 + 7 + 1 = 15.
    return ((c >> 1) & 7) + ((c >> 5) & 7) + ((c >> 9) & 7);
}

/* The override tables of an outfit; true when any colour is set. */
bool build_tables(outfit_tables *t, bool on, const int colours[8], const int anims[8])
{
    std::memset(t->ref, 21, sizeof t->ref);
    // Filling the bytes with 0xFF makes each 16-bit entry -1, the mark for an unchanged colour.
    std::memset(t->pick, 0xFF, sizeof t->pick);
    std::memset(t->anim, 0, sizeof t->anim);
    bool any = false;
    // With the outfit off the loop does not run, so the tables stay neutral and the result is
    // false.
    for (int k = 0; on && k < 8; k++) {
        int c = colours[k];
        // A part without a colour is skipped together with its animation, which is why cycle_anim
        // gives such a part a colour.
        if (c < 0) continue;
        any = true;
        const outfit_part &p = parts[k];
        // An animation number outside 0 to 4 counts as 0, still.
        int a = anims[k] >= 0 && anims[k] <= 4 ? anims[k] : 0;
        for (int i = 0; i < p.count; i++) {
            int h = p.index[i] & 63;
            for (int z = 0; z < 3; z++)
                if (p.zones >> z & 1) {
                    t->pick[z][h] = (int16_t)(c & 0xEEE);
                    t->anim[z][h] = (uint8_t)a;
                }
            t->ref[h] = (uint8_t)level_sum(p.reference);
        }
    }
    return any;
}

bool is_part(int row)
{
    return row >= 1 && row <= 8;
}

void close_editor(void)
{
    // The draft is left as it is; the next outfit_open overwrites it from settings.
    outfit_ed.open = false;
    outfit_ed.mixing = false;
}

void move(int dir)
{
    outfit_editor_state &e = outfit_ed;
    if (e.mixing) {
        // Adding 3 keeps the remainder from going negative: from channel 0, up gives (0 - 1 + 3) %
        // 3 = 2.
        e.channel = (e.channel + dir + 3) % 3;
        sound(0);
        return;
    }
    int to = e.selected;
    // Up from the top row wraps to CANCEL and down from the last part goes to APPLY. From any
    // button, up returns to row 8 and down does nothing, so no sound is played.
    if (e.selected <= 8) {
        to = e.selected + dir;
        if (to < 0)
            to = ROW_CANCEL;
        else if (to > 8)
            to = ROW_APPLY;
    } else if (dir < 0) {
        to = 8;
    }
    if (to != e.selected) {
        e.selected = to;
        sound(0);
    }
}

void change(int dir)
{
    outfit_editor_state &e = outfit_ed;
    int row = e.selected;
    if (row == ROW_ON) {
        e.draft_on = !e.draft_on;
        sound(1);
        return;
    }
    if (row >= ROW_APPLY) {
        // Left and right move along the buttons and stop at both ends; they do not wrap.
        int to = row + dir;
        if (to < ROW_APPLY) to = ROW_APPLY;
        if (to > ROW_CANCEL) to = ROW_CANCEL;
        if (to != row) {
            e.selected = to;
            sound(0);
        }
        return;
    }
    int p = row - 1;
    if (e.mixing) {
        // A part still in its original colour is mixed starting from its reference colour, so the
        // first step is a small change.
        int c = e.draft[p] >= 0 ? e.draft[p] : parts[p].reference;
        int shift = 1 + 4 * e.channel;
        int level = ((c >> shift) & 7) + dir;
        level = level < 0 ? 0 : level > 7 ? 7 : level;
        // Only the chosen channel's three bits are replaced. The sash's 0x00C has red level 6; one
        // step up makes it 7 and the word 0x00E.
        e.draft[p] = ((c & ~(7 << shift)) | level << shift) & 0xEEE;
        e.draft_on = true;
        sound(1);
        return;
    }
    int i = preset_of(e.draft[p]);
    // A mixed colour has no place in the preset order, so left leads to the last preset and right
    // to the first: 32 - 1 = 31 and -1 + 1 = 0.
    if (i == 32) i = dir < 1 ? 32 : -1;
    i += dir;
    // The original colour at -1 and the 32 presets form one ring: left from -1 goes to 31, and
    // right from 31 goes back to -1.
    if (i < -1) i = 31;
    if (i > 31) i = -1;
    e.draft[p] = i >= 0 ? preset_word(i) : -1;
    // Picking a colour switches the outfit on so the preview shows it; returning to the original
    // leaves the switch alone.
    if (i >= 0) e.draft_on = true;
    sound(1);
}

void cycle_anim(int p)
{
    outfit_editor_state &e = outfit_ed;
    e.draft_anim[p] = (e.draft_anim[p] + 1) % 5;
    // Without a colour build_tables would ignore the animation, so the part takes its reference
    // colour. Cycling back to still keeps that colour.
    if (e.draft_anim[p] && e.draft[p] < 0) e.draft[p] = parts[p].reference;
    e.draft_on = true;
    sound(1);
}

/* True when APPLY stored the draft. */
bool activate(void)
{
    outfit_editor_state &e = outfit_ed;
    int row = e.selected;
    if (row == ROW_ON) {
        e.draft_on = !e.draft_on;
        sound(1);
    } else if (is_part(row)) {
        e.mixing = !e.mixing;
        e.channel = 0;
        sound(1);
    } else if (row == ROW_RESET) {
        // Reset clears only the draft, so the stored outfit stays until APPLY is chosen.
        for (int k = 0; k < 8; k++) {
            e.draft[k] = -1;
            e.draft_anim[k] = 0;
        }
        e.draft_on = false;
        sound(1);
    } else if (row == ROW_APPLY) {
        close_editor();
        settings.outfit = e.draft_on;
        for (int k = 0; k < 8; k++) {
            settings.outfit_colors[k] = e.draft[k];
            settings.outfit_anims[k] = e.draft_anim[k];
        }
        // Must follow the loop, since outfit_apply builds the tables from settings and not from
        // the draft.
        outfit_apply();
        sound(1);
        return true;
    } else if (row == ROW_CANCEL) {
        close_editor();
        sound(2);
    }
    return false;
}

/* The row or button under a canvas point, -1 for none. */
int row_at(float x, float y)
{
    // Rows are 44 high with no gap between them, each reaching 4 units above and below the
    // highlight outfit_render draws: y = 165 is row 0 and y = 166 is row 1. These numbers and the
    // button areas below have to move together with the drawing.
    for (int k = 0; k <= 8; k++)
        if (x >= 576 && x < 1086 && y >= 122 + 44.0f * k && y < 166 + 44.0f * k) return k;
    if (y >= 586 && y < 636) {
        if (x >= 590 && x < 740) return ROW_APPLY;
        if (x >= 754 && x < 904) return ROW_RESET;
        if (x >= 918 && x < 1068) return ROW_CANCEL;
    }
    return -1;
}

bool key_event(SDL_Keycode key)
{
    outfit_editor_state &e = outfit_ed;
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
        // The first press leaves mixing and keeps the mixed colour in the draft; the next one
        // closes the editor.
        if (e.mixing)
            e.mixing = false;
        else
            close_editor();
        sound(2);
        return false;
    case SDLK_TAB:
    case SDLK_DOWN: move(+1); return false;
    case SDLK_UP: move(-1); return false;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return activate();
    case SDLK_SPACE:
        // While mixing, Space falls through to activate and ends the mixing, as Enter does.
        if (is_part(e.selected) && !e.mixing) {
            cycle_anim(e.selected - 1);
            return false;
        }
        return activate();
    case SDLK_RIGHT: change(+1); return false;
    case SDLK_LEFT: change(-1); return false;
    default: return false;
    }
}

bool pad_event(int button)
{
    outfit_editor_state &e = outfit_ed;
    switch (button) {
    case SDL_CONTROLLER_BUTTON_B:
    // Goes through the Escape key's path, so B also leaves mixing before it closes the editor.
    case SDL_CONTROLLER_BUTTON_BACK: return key_event(SDLK_ESCAPE);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: move(+1); return false;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: move(-1); return false;
    case SDL_CONTROLLER_BUTTON_A: return activate();
    case SDL_CONTROLLER_BUTTON_X:
    case SDL_CONTROLLER_BUTTON_Y:
        if (is_part(e.selected) && !e.mixing) cycle_anim(e.selected - 1);
        return false;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: change(+1); return false;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: change(-1); return false;
    default: return false;
    }
}

bool mouse_press(int button, float x, float y)
{
    outfit_editor_state &e = outfit_ed;
    int g = row_at(x, y);
    if (button == SDL_BUTTON_RIGHT) {
        // A right click on a row steps it backwards. Anywhere else, the buttons included, it
        // closes the editor without storing.
        if (g >= 0 && g <= 8) {
            e.selected = g;
            change(-1);
        } else {
            close_editor();
            sound(2);
        }
        return false;
    }
    if (g < 0) return false;
    // Has to come before the selection changes, while the old row is still known; otherwise the
    // new row would be in mixing mode at once.
    if (g != e.selected) e.mixing = false;
    e.selected = g;
    // The strip where outfit_render writes the animation's name, so a click there changes the
    // animation and not the colour.
    if (is_part(g) && !e.mixing && x >= 780 && x < 900) {
        cycle_anim(g - 1);
        return false;
    }
    // A click on the row being mixed ends the mixing; on the switch and the buttons it acts like
    // Enter.
    if (g == ROW_ON || g >= ROW_APPLY || e.mixing) return activate();
    change(+1);
    return false;
}

ui_rgb rgb_of(uint32_t c)
{
    return ui_rgb8((int)(c >> 16 & 255), (int)(c >> 8 & 255), (int)(c & 255));
}

/* Dims every canvas pixel towards black by `alpha`. */
void dim_canvas(float alpha)
{
    // The factor is in 256ths: alpha 0.6 keeps 102, so a channel value of 200 becomes 79. The
    // dimming works on what the canvas holds, so a canvas not redrawn between frames would get
    // darker each time.
    int keep = (int)((1.0f - alpha) * 256.0f + 0.5f);
    size_t n = (size_t)ui_w * (size_t)ui_h;
    for (size_t i = 0; i < n; i++) {
        uint32_t c = ui_px[i];
        uint32_t r = ((c >> 16 & 255) * (uint32_t)keep) >> 8, g = ((c >> 8 & 255) * (uint32_t)keep) >> 8,
                 b = ((c & 255) * (uint32_t)keep) >> 8;
        ui_px[i] = r << 16 | g << 8 | b;
    }
}

void text(const char *s, const char *face, float size, int weight, float spacing, float x, float y, ui_rgb c,
          float alpha = 1.0f)
{
    ui_draw_text(s, face, size, weight, spacing, x, y, c, c, alpha);
}

const char *help_line(void)
{
    const outfit_editor_state &e = outfit_ed;
    if (e.selected == ROW_ON) return "Off shows Ilo in his own colours, whatever is picked below.";
    if (is_part(e.selected))
        return e.mixing ? "\u2191\u2193 red, green, blue    \u2190\u2192 less / more    Enter  done"
                        : parts[e.selected - 1].description;
    if (e.selected == ROW_APPLY) return "Dress him in these colours.";
    if (e.selected == ROW_RESET) return "Back to his own colours (Apply to keep it).";
    return "Leave without changing anything.";
}

} // namespace

const char *outfit_colour_name(int colour)
{
    int i = preset_of(colour);
    return i < 0 ? "Original" : i == 32 ? "Custom" : presets[i].name;
}

void outfit_apply(void)
{
    outfit_tables t;
    // The tables are built and copied even when the outfit is off, so no earlier colours stay
    // behind in the VDP's tables.
    bool any = build_tables(&t, settings.outfit, settings.outfit_colors, settings.outfit_anims);
    std::memcpy(vdp_outfit_pick, t.pick, sizeof t.pick);
    std::memcpy(vdp_outfit_anim, t.anim, sizeof t.anim);
    std::memcpy(vdp_outfit_ref, t.ref, sizeof t.ref);
    // Needs both the switch and at least one chosen colour; an outfit of original colours only
    // leaves the override off.
    vdp_opts.outfit = settings.outfit && any ? 1 : 0;
}

void outfit_preview_save(const char *dir)
{
    // With no captured picture nothing is written, so a cache file from an earlier session is
    // kept.
    if (vdp_player_w <= 0 || vdp_player_h <= 0) return;
    static uint8_t out[ILPV_SIZE];
    std::memcpy(out, MAGIC, 4);
    // Numbers are stored low byte first: width at offset 4, height at 8, then the 128 by 128
    // picture at 12 and the 64 colour words at 16396, which ends the data at 16524 bytes.
    for (int i = 0; i < 4; i++) {
        out[4 + i] = (uint8_t)((uint32_t)vdp_player_w >> (8 * i));
        out[8 + i] = (uint8_t)((uint32_t)vdp_player_h >> (8 * i));
    }
    std::memcpy(out + 12, vdp_player, 128 * 128);
    for (int i = 0; i < 64; i++) {
        out[12 + 16384 + 2 * i] = (uint8_t)vdp_player_cram[i];
        out[12 + 16384 + 2 * i + 1] = (uint8_t)(vdp_player_cram[i] >> 8);
    }
    char path[1100];
    if (user_file_path(path, sizeof path, dir, "player_preview.cache")) user_file_write_bytes(path, out, sizeof out, nullptr, 0);
}

bool outfit_preview_load(const char *dir)
{
    outfit_editor_state &e = outfit_ed;
    // Cleared first, so a failed load leaves size 0, which outfit_render takes as no picture.
    e.cache_w = e.cache_h = 0;
    char path[1100];
    std::snprintf(path, sizeof path, "%splayer_preview.cache", dir ? dir : "");
    size_t size = 0;
    uint8_t *data = file_read_all(path, ILPV_SIZE, ILPV_SIZE, &size);
    if (!data) return false;
    auto i32 = [&](int at) {
        // Shifting as unsigned keeps a high top byte from overflowing; such a value turns negative
        // and is refused by the range check.
        return (int32_t)((uint32_t)data[at] | (uint32_t)data[at + 1] << 8 | (uint32_t)data[at + 2] << 16 |
                         (uint32_t)data[at + 3] << 24);
    };
    int w = i32(4), h = i32(8);
    bool ok = !std::memcmp(data, MAGIC, 4) && w >= 1 && w <= 128 && h >= 1 && h <= 128;
    if (ok) {
        // Masked to 0 to 63 because these bytes index the 64 colours and the outfit tables.
        for (int i = 0; i < 128 * 128; i++) e.cache_img[i] = data[12 + i] & 63;
        for (int i = 0; i < 64; i++)
            e.cache_cram[i] = (uint16_t)((data[12 + 16384 + 2 * i] | data[12 + 16384 + 2 * i + 1] << 8) & 0xEEE);
        // The size is set only once the header has been accepted and the picture and colours are
        // copied.
        e.cache_w = w;
        e.cache_h = h;
    }
    std::free(data);
    return ok;
}

void outfit_open(void (*sound)(int kind))
{
    // The parameter hides the function sound inside this body, so the callback itself is stored
    // here.
    outfit_sound = sound;
    outfit_editor_state &e = outfit_ed;
    e.open = true;
    e.mixing = false;
    e.channel = 0;
    e.selected = 1;
    e.draft_on = settings.outfit;
    for (int k = 0; k < 8; k++) {
        e.draft[k] = settings.outfit_colors[k];
        e.draft_anim[k] = settings.outfit_anims[k];
    }
    // The picture is copied once on opening, so later captures do not change the preview. Without
    // a capture the cached picture is used, and a cache size of 0 makes the editor show its text
    // instead.
    if (vdp_player_w > 0 && vdp_player_h > 0) {
        for (int i = 0; i < 128 * 128; i++) e.src_img[i] = vdp_player[i] & 63;
        std::memcpy(e.src_cram, vdp_player_cram, sizeof e.src_cram);
        // Limited to 128 because the picture is stored with 128 pixels to a row.
        e.src_w = vdp_player_w > 128 ? 128 : vdp_player_w;
        e.src_h = vdp_player_h > 128 ? 128 : vdp_player_h;
    } else {
        std::memcpy(e.src_img, e.cache_img, sizeof e.src_img);
        std::memcpy(e.src_cram, e.cache_cram, sizeof e.src_cram);
        e.src_w = e.cache_w;
        e.src_h = e.cache_h;
    }
}

bool outfit_is_open(void)
{
    return outfit_ed.open;
}

bool outfit_event(const SDL_Event *event, float x, float y)
{
    outfit_editor_state &e = outfit_ed;
    if (!e.open || !event) return false;
    switch (event->type) {
    case SDL_KEYDOWN: return key_event(event->key.keysym.sym);
    case SDL_CONTROLLERBUTTONDOWN: return pad_event(event->cbutton.button);
    case SDL_MOUSEMOTION: {
        int g = row_at(x, y);
        // Hovering does not move the selection while mixing, so a nudge of the mouse cannot switch
        // to another part halfway.
        if (g >= 0 && !e.mixing && g != e.selected) {
            e.selected = g;
            sound(0);
        }
        return false;
    }
    case SDL_MOUSEBUTTONDOWN: return mouse_press(event->button.button, x, y);
    default: return false;
    }
}

void draw_ilo(float cx, float bottom, float zoom, bool on, const int colours[8], const int anims[8])
{
    const outfit_editor_state &e = outfit_ed;
    if (e.src_w <= 0 || e.src_h <= 0) return;
    outfit_tables t;
    build_tables(&t, on, colours, anims);
    int w = e.src_w > 128 ? 128 : e.src_w, h = e.src_h > 128 ? 128 : e.src_h;
    // Taken from the time and not from a draw count, so animations run at 60 steps a second
    // whatever the drawing rate.
    int frame = (int)std::floor(e.now * 60.0);
    float left = cx - (float)w * zoom / 2, top = bottom - (float)h * zoom;
    for (int i = 0; i < h; i++) {
        // Height is counted up from the feet, so the zones stay in place for pictures of different
        // heights. With h = 48, picture rows 0 to 14 are the top zone, 15 to 35 the middle and 36
        // to 47 the feet.
        int l = h - 1 - i;
        int zone = l >= 33 ? 0 : l < 12 ? 2 : 1;
        for (int j = 0; j < w; j++) {
            int c = e.src_img[i * 128 + j] & 63;
            // Index 0 is transparent and leaves the panel visible.
            if (!c) continue;
            uint16_t word = t.pick[zone][c] == -1
                                ? e.src_cram[c]
                                : vdp_outfit_color(t.pick[zone][c], t.anim[zone][c], e.src_cram[c], t.ref[c], l, frame);
            ui_fill_rect(left + (float)j * zoom, top + (float)i * zoom, zoom, zoom, rgb_of(vdp_color_rgb(word)), 1.0f);
        }
    }
}

void outfit_render(double t, float light_x, float light_y)
{
    outfit_editor_state &e = outfit_ed;
    if (!e.open) return;
    // Has to be set before draw_ilo, which reads it to pick the animation step.
    e.now = t;
    const ui_rgb ink = ui_rgb8(236, 226, 204), dim = ui_rgb8(170, 158, 136), gold = ui_rgb8(243, 210, 122);
    dim_canvas(0.6f);
    ui_panel(160, 30, 960, 660, 18, ui_rgb8(40, 34, 28), ui_rgb8(22, 19, 16), 0.97f, ui_rgb8(201, 164, 92), 0.5f);
    text("ILO'S OUTFIT", FACE_TITLE, 32, 700, 6, 196, 60, gold);

    ui_panel(196, 126, 350, 412, 14, ui_rgb8(30, 26, 22), ui_rgb8(16, 14, 12), 1.0f, ui_rgb8(201, 164, 92), 0.3f);
    // Eighteen faint rectangles shrink from 170 to 34 wide around one centre; where they overlap
    // they add up to a glow under his feet.
    for (int i = 0; i < 18; i++) {
        float w = 170.0f - 8.0f * (float)i, h = 22.0f - 1.1f * (float)i;
        ui_fill_rect(371 - w / 2, 504 - h / 2, w, h, ui_rgb8(255, 170, 80), 0.025f);
    }
    text("PREVIEW", FACE_SEMI, 11.5f, 600, 3.5f, 216, 142, dim);
    if (e.src_w > 0 && e.src_h > 0) {
        // A whole zoom from 2 to 7 keeps the pixels even: a 32 by 48 picture allows 9.06 across
        // and 6.5 down, so it is drawn at 6.
        float z = std::floor(std::fmin(290.0f / (float)e.src_w, 312.0f / (float)e.src_h));
        z = z < 2 ? 2 : z > 7 ? 7 : z;
        draw_ilo(371, 498, z, e.draft_on, e.draft, e.draft_anim);
        text("NOW", FACE_SEMI, 11.5f, 600, 3.5f, 200, 564, dim);
        float zs = std::fmin(70.0f / (float)e.src_h, 1.5f);
        // Drawn from settings and not from the draft, so the stored outfit can be compared with
        // the one being edited. The offsets put its top left corner at 266, 550.
        draw_ilo(266 + (float)e.src_w * zs / 2, 550 + (float)e.src_h * zs, zs, settings.outfit,
                 settings.outfit_colors, settings.outfit_anims);
    } else {
        const char *l1 = "Ilo appears here once he has", *l2 = "been on screen in the game.";
        text(l1, FACE, 15, 400, 0, 371 - ui_text_width(l1, FACE, 15, 400, 0) / 2, 302, dim);
        text(l2, FACE, 15, 400, 0, 371 - ui_text_width(l2, FACE, 15, 400, 0) / 2, 324, dim);
    }

    for (int k = 0; k <= 8; k++) {
        float y = 126 + 44.0f * (float)k;
        bool focus = e.selected == k;
        if (focus) {
            ui_fill_rect(576, y, 510, 36, ui_rgb8(12, 10, 8), 0.7f);
            ui_fill_rect(576, y, 3, 36, gold, 1.0f);
        }
        const char *label = k == 0 ? "Outfit colours" : parts[k - 1].name;
        text(label, FACE, 17.5f, 400, 0, 590, y + 6, ink);
        const char *value;
        if (k == 0) {
            value = e.draft_on ? "On" : "Off";
        } else {
            int c = e.draft[k - 1];
            value = outfit_colour_name(c);
            // An original colour has no word of its own, so the swatch shows the part's reference,
            // fainter.
            uint16_t sw = (uint16_t)(c >= 0 ? c : parts[k - 1].reference);
            if (!(e.mixing && focus)) {
                ui_panel(750, y + 6, 24, 24, 5, rgb_of(vdp_color_rgb(sw)), rgb_of(vdp_color_rgb(sw)), c >= 0 ? 1.0f : 0.35f,
                         ui_rgb8(0, 0, 0), 0.4f);
                if (e.draft_anim[k - 1])
                    text(ANIM_NAMES[e.draft_anim[k - 1]], FACE_SEMI, 13, 600, 0, 786, y + 10, gold);
            }
        }
        if (e.mixing && focus && k > 0) {
            int c = e.draft[k - 1] >= 0 ? e.draft[k - 1] : parts[k - 1].reference;
            const char *names[3] = {"R", "G", "B"};
            const ui_rgb lit[3] = {ui_rgb8(240, 106, 90), ui_rgb8(106, 208, 122), ui_rgb8(106, 154, 240)};
            for (int ch = 0; ch < 3; ch++) {
                float x = 796.0f + 90.0f * (float)ch;
                // Uses the same shift as change, so the lit blocks show exactly the level the
                // arrow keys alter.
                int level = (c >> (1 + 4 * ch)) & 7;
                text(names[ch], FACE_SEMI, 13, 600, 0, x, y + 10, ink);
                for (int b = 0; b < 7; b++)
                    ui_fill_rect(x + 12 + 10.0f * (float)b, y + 12, 7, 12, b < level ? lit[ch] : ui_rgb8(60, 54, 46), 1.0f);
                if (ch == e.channel) ui_fill_rect(x, y + 30, 84, 2, gold, 1.0f);
            }
            continue;
        }
        // The value is measured first so that it ends at x = 1054 whatever its length, with the
        // left arrow placed just before it.
        float vw = ui_text_width(value, FACE_SEMI, 17.5f, 600, 0);
        text(value, FACE_SEMI, 17.5f, 600, 0, 1054 - vw, y + 6, ink);
        if (focus) {
            text("\u2039", FACE, 20, 400, 0, 1054 - vw - 18, y + 4, gold);
            text("\u203A", FACE, 20, 400, 0, 1066, y + 4, gold);
        }
    }
    text(help_line(), FACE, 14, 400, 0, 590, 524, dim);
    if (is_part(e.selected) && !e.mixing)
        text("\u2190\u2192 colours    Space  animation    Enter  mix your own", FACE, 14, 400, 0, 590, 546, dim);
    // The three button rectangles repeat the areas tested in row_at, so a change here needs the
    // same change there.
    ui_button(590, 586, 150, 50, "APPLY", 15, true, e.selected == ROW_APPLY, true, light_x, light_y, (float)t);
    ui_button(754, 586, 150, 50, "RESET", 15, false, e.selected == ROW_RESET, true, light_x, light_y, (float)t);
    ui_button(918, 586, 150, 50, "CANCEL", 15, false, e.selected == ROW_CANCEL, true, light_x, light_y, (float)t);
    text("\u2191\u2193 select    \u2190\u2192 change    Space  animate    Enter  mix / choose    Esc  back", FACE, 12, 400,
         0, 196, 654, dim);
}
