/*
** Combat overlay: the enemy trackers, the damage numbers and the play
** statistics they feed, and the drawing of health bars, numbers and the
** timer with the 3x5 digit font. Owns `combat`. The numbers' sideways
** jitter comes from a seeded generator of our own (the C library's
** classic one, range 0..32767), so pictures repeat on every platform.
*/
#include "combat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "bus.h"
#include "hd_compose.h"
#include "input.h"
#include "machine.h"
#include "motion.h"
#include "play_stats.h"
#include "settings.h"
#include "vdp.h"

// Zero is a meaningful value for bar_age (hit this frame) and for sprite (the first hardware
// sprite), so both must start at -1 rather than zeroed.
combat_state combat = [] {
    combat_state c{};
    for (combat_tracker& t : c.slots) {
        t.bar_age = -1;
        t.sprite = -1;
        t.shown = 1.0f;
    }
    c.jitter_seed = 1;
    return c;
}();

const uint16_t glyphs[11] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF,
                             0x79EF, 0x7249, 0x7BEF, 0x7BCF, 0x0410};

// Joins two bytes with the high one at the lower address, so 0x01 then 0x2C reads as 300. Each
// byte's address goes through game_ram_at on its own.
static uint16_t ram_word(uint32_t address)
{
    return static_cast<uint16_t>(bus.ram[game_ram_at(address)] << 8 | bus.ram[game_ram_at(address + 1)]);
}

/* 0..32767, as the C library's generator of the standard's example. */
static int jitter_rand(void)
{
    // The unsigned product wraps, which the generator relies on. Bits 16 to 30 of the new seed are
    // the result, and one call is used up per number added.
    combat.jitter_seed = combat.jitter_seed * 1103515245u + 12345u;
    return static_cast<int>(combat.jitter_seed >> 16 & 0x7FFF);
}

/* Rumble at the strength the setting asks (1 is 55 %, 2 full, 0 none). */
static void rumble(float low, float high, int ms)
{
    if (settings.rumble <= 0) return;
    float k = settings.rumble == 1 ? 0.55f : 1.0f;
    pads_rumble(low * k, high * k, ms);
}

/* The sprites of one actor record this frame. */
struct actor_box {
    bool has;
    float left, top, right, bottom;
    int sprite;
    int anchor_x, anchor_y; /* screen position */
};

static void find_boxes(const hd_source_frame* frame, float cam_x, float cam_y, actor_box boxes[COMBAT_ACTORS])
{
    std::memset(boxes, 0, sizeof(actor_box) * COMBAT_ACTORS);
    const float extra = static_cast<float>(frame->extra);
    for (int i = 0; i < HD_SPRITES; i++) {
        const hd_sprite_image& s = frame->sprite[i];
        if (!s.shown || (s.attr & 0x8000)) continue;
        uint32_t address;
        uint16_t id;
        if (!motion_entry_owner(i, &address, &id)) continue;
        address &= 0xFFFFFF;
        // This test must come before the subtraction, which is unsigned and would wrap for lower
        // addresses.
        if (address < GAME_ACTORS) continue;
        uint32_t off = address - GAME_ACTORS;
        // Only an owner address exactly at the start of a record counts; one pointing inside a
        // record, or past the last, is ignored.
        if (off % GAME_ACTOR_SIZE != 0 || off / GAME_ACTOR_SIZE >= COMBAT_ACTORS) continue;
        actor_box& b = boxes[off / GAME_ACTOR_SIZE];
        float l = cam_x + extra + s.x, t = cam_y + s.y, r = l + s.width, bo = t + s.height;
        if (!b.has) {
            int ax, ay;
            // A box can only be opened by a sprite that has an anchor, and keeps that sprite's
            // index and anchor. Sprites of the actor met before it are left out, later ones only
            // widen the box.
            if (!motion_entry_anchor(i, &ax, &ay)) continue;
            b = actor_box{true, l, t, r, bo, i, ax, ay};
            continue;
        }
        if (l < b.left) b.left = l;
        if (t < b.top) b.top = t;
        if (r > b.right) b.right = r;
        if (bo > b.bottom) b.bottom = bo;
    }
}

static void add_number(const combat_tracker& k, int value, bool big)
{
    // When the list is full the oldest number gives way, and the shift keeps the rest in
    // oldest-first order.
    if (combat.nnumbers == COMBAT_NUMBERS) {
        std::memmove(combat.numbers, combat.numbers + 1, sizeof(combat_number) * (COMBAT_NUMBERS - 1));
        combat.nnumbers--;
    }
    combat_number& n = combat.numbers[combat.nnumbers++];
    // Centred over the box and moved by -3 to 3 pixels, so that numbers from quick hits don't all
    // stack on one spot.
    n.x = (k.left + k.right) / 2.0f + static_cast<float>(jitter_rand() % 7 - 3);
    n.y = k.top + 2.0f;
    n.value = value;
    n.age = 0;
    n.big = big;
}

/* Takes the box's size and anchor; smoothed while the enemy was seen
** lately, at once otherwise. */
static void take_box(combat_tracker& k, const actor_box& b, float cam_x, float cam_y, float extra, bool smooth)
{
    float anchor_y = cam_y + b.anchor_y;
    float h = anchor_y - b.top, w = b.right - b.left;
    // Each frame closes 6 % of the gap: a height of 40 heading for 50 becomes 40.6. Only the size
    // is smoothed; the anchor is taken as it is, so the bar moves with the enemy but doesn't jump
    // when an animation changes its outline.
    if (smooth) {
        k.height += (h - k.height) * 0.06f;
        k.width += (w - k.width) * 0.06f;
    } else {
        k.height = h;
        k.width = w;
    }
    k.sprite = b.sprite;
    k.anchor_x = cam_x + extra + b.anchor_x;
    k.bar_top = anchor_y - k.height;
}

static void follow_enemy(int n, const actor_box& b, int in_game, float cam_x, float cam_y, float extra,
                         bool counting)
{
    combat_tracker& k = combat.slots[n];
    uint32_t base = combat_record(n);
    uint16_t T = ram_word(base), H = ram_word(base + COMBAT_HP_OFFSET);
    if (b.has) {
        k.left = b.left;
        k.top = b.top;
        k.right = b.right;
        k.bottom = b.bottom;
        k.box_seen = 1;
    }
    // A new type means the record now holds another actor, so its health must not be compared with
    // the old one's. Types 0, 50 and 60 start over every frame and thus never yield a hit. After
    // combat_clear all records start over for one frame.
    bool same = combat.have_last && T == k.type && T != 0 && T != 50 && T != 60;
    if (!same) {
        k.type = T;
        k.last_hp = k.max_hp = H;
        k.bar_age = -1;
        k.shown = 1.0f;
        k.box_seen = b.has;
        k.unseen = 0;
        k.sprite = -1;
        if (b.has) take_box(k, b, cam_x, cam_y, extra, false);
        return;
    }
    k.sprite = -1;
    if (b.has) {
        // Reads unseen before it is reset below: after a gap of up to 8 frames the size glides on,
        // after a longer one it is taken at once.
        take_box(k, b, cam_x, cam_y, extra, k.unseen < 9);
        k.unseen = 0;
    } else {
        k.unseen++;
    }
    // Raised before last_hp is stored, so health divided by max_hp never exceeds 1.
    if (H > k.max_hp) k.max_hp = H;
    // Without a box since tracking started there is no place to put a number, so such a loss is
    // only absorbed into last_hp.
    if (in_game && H < k.last_hp && k.box_seen) {
        int diff = k.last_hp - H;
        // With max_hp 30, a drop from 30 to 0 is big; a drop from 12 to 0 kills too but stays
        // small.
        if (settings.combat_info != 0) add_number(k, diff, H == 0 && diff >= k.max_hp);
        if (counting) {
            total.dealt += static_cast<uint32_t>(diff);
            if (static_cast<uint32_t>(diff) > total.biggest) total.biggest = static_cast<uint32_t>(diff);
            if (H == 0) {
                total.defeated++;
                session_defeated++;
                rumble(0.45f, 0.7f, 150);
            } else {
                rumble(0.2f, 0.45f, 80);
            }
        }
        k.bar_age = 0;
    } else if (k.bar_age >= 0) {
        // At zero health the bar ages four times as fast: it is gone 38 frames after the hit
        // instead of 151.
        k.bar_age += H == 0 ? 4 : 1;
        if (k.bar_age > 150) k.bar_age = -1;
    }
    float f = k.max_hp ? static_cast<float>(H) / k.max_hp : 0.0f;
    // Rises at once but falls by 0.012 a frame, never below the true fraction; from 1.0 to 0.5
    // takes 42 frames. draw_bar shows the gap between the two as the health just lost.
    k.shown = k.shown <= f ? f : (k.shown - 0.012f > f ? k.shown - 0.012f : f);
    k.last_hp = H;
}

void combat_frame(const hd_source_frame* frame, int in_game, float cam_x, float cam_y, bool counting)
{
    if (counting) {
        double f = machine_frame_s();
        session_s += f;
        total.play_s += f;
    }
    // Runs before the enemies are followed, so a number added this frame is first drawn at age 0.
    // One at age 53 is dropped, which gives each 54 frames; packing in place keeps the order.
    int kept = 0;
    for (int i = 0; i < combat.nnumbers; i++) {
        if (combat.numbers[i].age == COMBAT_NUMBER_LIFE - 1) continue;
        combat.numbers[kept] = combat.numbers[i];
        combat.numbers[kept++].age++;
    }
    combat.nnumbers = kept;

    actor_box boxes[COMBAT_ACTORS];
    find_boxes(frame, cam_x, cam_y, boxes);
    // Followed even when not counting, so the stored health stays current and no old loss is
    // counted once counting resumes.
    for (int n = COMBAT_FIRST_ENEMY; n < COMBAT_ACTORS; n++)
        follow_enemy(n, boxes[n], in_game, cam_x, cam_y, static_cast<float>(frame->extra), counting);

    uint16_t hp = ram_word(GAME_HEALTH), spirit = ram_word(combat_record(1));
    if (counting && combat.have_last && ram_word(GAME_ACTORS) == 2) {
        if (hp < combat.ilo_hp) {
            total.taken += static_cast<uint32_t>(combat.ilo_hp - hp);
            total.hits_taken++;
            rumble(0.85f, 0.5f, 220);
        }
        // Counts only the step from 0 to another value, so a spirit that stays out is counted
        // once.
        if (spirit != 0 && combat.spirit_type == 0) {
            total.spirits++;
            rumble(0.35f, 0.15f, 300);
        }
    }
    // Stored whether or not anything was counted. have_last is set last because follow_enemy and
    // the checks above still need its old value.
    combat.ilo_hp = hp;
    combat.spirit_type = spirit;
    combat.have_last = 1;
}

bool combat_active(const look_params* look)
{
    if (!look->in_game) return false;
    if (settings.play_timer) return true;
    if (settings.combat_info == 0) return false;
    return combat.nnumbers > 0 || settings.combat_info == 2;
}

// The trackers' health and type may stay stale, since have_last = 0 makes follow_enemy reload
// them. The bars are hidden here because a picture may be drawn before the next frame.
void combat_clear(void)
{
    combat.have_last = 0;
    combat.nnumbers = 0;
    for (combat_tracker& t : combat.slots) t.bar_age = -1;
}

/* ---- drawing ---- */

static inline void blend(uint32_t* p, uint32_t c, int a)
{
    uint32_t o = *p, out = 0;
    for (int sh = 0; sh <= 16; sh += 8) {
        int v = static_cast<int>(o >> sh & 0xFF), t = static_cast<int>(c >> sh & 0xFF);
        // a runs from 0 (keep) to 256 (exactly the new colour): 100 towards 200 at 128 gives 150.
        // The top byte of the result is 0.
        out |= static_cast<uint32_t>(v + ((t - v) * a >> 8)) << sh;
    }
    *p = out;
}

/* Blends the rectangle x0..x1-1, y0..y1-1, clipped to the picture. */
static void blend_rect(uint32_t* px, int w, int h, int x0, int y0, int x1, int y1, uint32_t c, int a)
{
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > w) x1 = w;
    if (y1 > h) y1 = h;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) blend(&px[static_cast<size_t>(y) * w + x], c, a);
}

static int glyph_of(char ch)
{
    if (ch >= '0' && ch <= '9') return glyphs[ch - '0'];
    return ch == ':' ? glyphs[10] : 0;
}

/* Width of a text in the digit font at cell b. */
static int digits_width(const char* text, int b)
{
    int w = 0;
    // Every character's width includes the empty cell after it: "12" at b = 1 measures 8 although
    // its last lit column is the seventh.
    for (const char* p = text; *p; p++) w += *p == ':' ? 2 * b : 4 * b;
    return w;
}

/* Pixel positions from float values, held in a range no picture reaches. */
static int pixel_of(float v)
{
    // Only NaN differs from itself. Converting NaN or a huge float to int is undefined, and the
    // 1e8 limit leaves room to add cell offsets without overflow.
    if (!(v == v)) return 0;
    if (v > 1e8f) return 100000000;
    if (v < -1e8f) return -100000000;
    return static_cast<int>(v);
}

void draw_digits(uint32_t* pixels, int w, int h, const char* text, float fx, float fy, int b, uint32_t colour,
                 int alpha)
{
    const int x0 = pixel_of(fx), y = pixel_of(fy), outline = 3 * alpha / 4;
    const uint32_t dark = 0x140C08;
    // All outlines go down before any fill; in a single pass the outline of one digit would darken
    // the edge of the digit before it.
    for (int pass = 0; pass < 2; pass++) {
        int x = x0;
        for (const char* p = text; *p; p++) {
            int g = glyph_of(*p);
            for (int r = 0; r < 5 && g; r++) {
                int bits = g >> (12 - 3 * r) & 7;
                for (int col = 0; col < 3; col++) {
                    if (!(bits & (4 >> col))) continue;
                    if (pass == 0)
                        blend_rect(pixels, w, h, x + b * (col - 1), y + b * (r - 1), x + b * (col + 2),
                                   y + b * (r + 2), dark, outline);
                    else
                        blend_rect(pixels, w, h, x + b * col, y + b * r, x + b * (col + 1), y + b * (r + 1), colour,
                                   alpha);
                }
            }
            x += *p == ':' ? 2 * b : 4 * b;
        }
    }
}

static void draw_bar(uint32_t* px, int w, int h, const combat_tracker& k, int s, float cam_x, float cam_y)
{
    float ox, oy;
    // An enemy with no sprite this frame has no sprite offset to follow, so its bar uses the
    // camera's offset for the few frames it may still show.
    if (k.sprite >= 0) {
        hd_sprite_offset(k.sprite, &ox, &oy);
    } else {
        ox = -hd_cam_dx;
        oy = -hd_cam_dy;
    }
    float width = k.width < 16.0f ? 16.0f : (k.width > 28.0f ? 28.0f : k.width);
    // NaN passes through both comparisons above, and would give lround no defined result.
    if (!(width == width)) width = 16.0f;
    int m = static_cast<int>(std::lround(width));
    int L = pixel_of(std::floor((ox + k.anchor_x - m * 0.5f - cam_x) * s + 0.5f));
    int T = pixel_of(std::floor((oy + k.bar_top - 5.0f - cam_y) * s + 0.5f));
    // Keeps the bar and its frame, s pixels wide, inside the top edge for enemies that reach above
    // the picture.
    if (T < 2 * s) T = 2 * s;
    const int bw = m * s, bh = 2 * s;
    if (L + bw + s <= 0 || L - s >= w || T + bh + s <= 0 || T - s >= h) return;
    // Steady up to age 120, then a linear fade: 112 at age 135 and 0 at 150.
    int a = k.bar_age <= 120 ? 224 : (38400 - 256 * k.bar_age) / 30 * 7 / 8;
    // combat_draw has already checked that max_hp is above 0.
    float f = static_cast<float>(k.last_hp) / k.max_hp;
    uint32_t fill = f > 0.5f ? 0x6EDC5A : (f > 0.25f ? 0xF0C83C : 0xE6463A);
    for (int y = T - s; y < T + bh + s; y++) {
        if (y < 0 || y >= h) continue;
        for (int x = L - s; x < L + bw + s; x++) {
            if (x < 0 || x >= w) continue;
            uint32_t c = 0x140C08;
            if (y >= T && y < T + bh && x >= L && x < L + bw) {
                float p = static_cast<float>(x - L) / bw;
                // Three zones from the left: health, recent loss, empty. With bw 20, f 0.5 and
                // shown 0.75, columns 0 to 9 are filled, 10 to 14 pale and 15 to 19 dark.
                c = p < f ? fill : (p < k.shown ? 0xF4E6C8 : 0x3A2A22);
            }
            blend(&px[static_cast<size_t>(y) * w + x], c, a);
        }
    }
}

void combat_draw(uint32_t* pixels, int w, int h, const look_params* look)
{
    if (!look->in_game || !pixels || w <= 0 || h <= 0) return;
    const int s = look->scale > 1 ? look->scale : 1;
    const float cam_x = look->cam_x, cam_y = look->cam_y;
    if (settings.combat_info == 2)
        for (int n = COMBAT_FIRST_ENEMY; n < COMBAT_ACTORS; n++) {
            const combat_tracker& k = combat.slots[n];
            if (k.bar_age >= 0 && k.box_seen && k.max_hp > 0 && k.unseen <= 8) draw_bar(pixels, w, h, k, s, cam_x, cam_y);
        }
    if (settings.combat_info != 0)
        for (int i = 0; i < combat.nnumbers; i++) {
            const combat_number& n = combat.numbers[i];
            char text[16];
            std::snprintf(text, sizeof text, "%d", n.value);
            // The rise is quick at first and then levels off: about 8.8 of its 14 pixels are done
            // by age 10.
            float e = std::exp(-n.age / 10.0f);
            int cell = n.big ? 2 * s : s;
            int W = digits_width(text, cell);
            // W - cell leaves out the empty cell after the last digit, so the visible digits are
            // centred.
            float x = (n.x - cam_x - hd_cam_dx) * s - (W - cell) / 2.0f;
            float y = (n.y - 14.0f * (1.0f - e) - cam_y - hd_cam_dy) * s - 5.0f * cell;
            // Full until age 38, then 240 at 39 down to 16 at 53, the last age a number reaches.
            int alpha = n.age < 39 ? 256 : (13824 - 256 * n.age) >> 4;
            draw_digits(pixels, w, h, text, x, y, cell, n.big ? 0xFFD24A : 0xFFFFFF, alpha);
        }
    if (settings.play_timer) {
        char text[32];
        stats_time_text(session_s, text, sizeof text);
        int W = digits_width(text, s);
        // W ends with an empty cell and the digits are 5 cells high, so 7 and 13 both leave 8 * s
        // pixels between the digits and the picture's edges.
        draw_digits(pixels, w, h, text, static_cast<float>(w - W - 7 * s), static_cast<float>(h - 13 * s), s, 0xFFF1D0,
                    230);
    }
}
