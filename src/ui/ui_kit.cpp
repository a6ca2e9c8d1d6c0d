/*
** UI kit core: the canvas and its scale, the pixel writing rule, the
** rounded-box distance, the anti-aliased shapes and glows, the text cache
** over text_render, and the spring. The widgets built from these are in
** ui_widgets.cpp.
*/
#include "ui_kit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "main_thread.h"
#include "sv_assert.h"
#include "ui_internal.h"
#include "ui_math.h"

// Draws shapes, glows and text into one shared canvas, addressed in a virtual 1280 x 720 space.
// ui_begin comes first: it sizes the canvas and sets the scale and offsets that the drawing calls
// read. Shapes turn virtual bounds into a clipped pixel range, work out each pixel's coverage and
// blend by it, while the glows add light to what is there. Text is blended from cached masks
// rendered at the current scale. Hit areas gather in a list that is searched from the newest back.
int ui_w, ui_h;
// Owned here and replaced by ui_begin: ui_w * ui_h words, row by row, with red in bits 16-23,
// green in 8-15 and blue in 0-7. Null while the canvas is empty.
uint32_t* ui_px;
float ui_s = 1.0f;
float ui_ox, ui_oy;
// Slots 0..text_count-1 hold live masks that the cache must free; the rest are unused.
int text_count;
ui_text_entry text_cache[UI_TEXT_SLOTS];
float icon_x, icon_y, icon_s;

static void text_cache_flush()
{
    for (int i = 0; i < text_count; i++) text_free(&text_cache[i].mask);
    text_count = 0;
}

bool ui_begin(int width, int height)
{
    SV_ASSERT(main_thread_current());
    float s = width / 1280.0f;
    float sy = height / 720.0f;
    // The smaller scale wins so the whole virtual area fits: 1920 x 1200 gives 1.5 and 1.67, so
    // 1.5 is used.
    if (std::isnan(s) || sy < s) s = sy;
    // Compared before ui_s is overwritten below; masks rendered for the old scale would otherwise
    // keep filling slots.
    if (s != ui_s) text_cache_flush();
    bool ok = true;
    // A call with unchanged size keeps the canvas and its pixels. A null canvas is tried again
    // each time, so a failed allocation can recover on a later call.
    if (width != ui_w || height != ui_h || !ui_px) {
        std::free(ui_px);
        ui_px = nullptr;
        size_t n = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
        if (n) ui_px = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
        if (!ui_px) {
            // Zero dimensions make the clipping in the drawing calls reject every pixel, so the
            // null canvas is not touched. Only a failed allocation returns false; a request for an
            // empty canvas succeeds.
            width = height = 0;
            ok = n == 0;
        }
    }
    ui_w = width;
    ui_h = height;
    ui_s = s;
    // Centres the virtual area in the spare space: at 1920 x 1200 and scale 1.5, ui_ox is 0 and
    // ui_oy is (1200 - 1080) / 2 = 60.
    ui_ox = (width - 1280.0f * s) / 2.0f;
    ui_oy = (height - 720.0f * s) / 2.0f;
    return ok;
}

float ui_x(float v)
{
    return v * ui_s + ui_ox;
}

float ui_y(float v)
{
    return v * ui_s + ui_oy;
}

void ui_blend_px(int x, int y, ui_rgb c, float alpha)
{
    if (x < 0 || y < 0 || x >= ui_w || y >= ui_h) return;
    ui_blend_at(&ui_px[static_cast<size_t>(y) * ui_w + x], c, alpha);
}

void ui_fill_rect(float x, float y, float w, float h, ui_rgb c, float alpha)
{
    // The end row and column are exclusive here, unlike in ui_box, so two rectangles meeting at an
    // edge do not blend the same pixels twice. Edges fall on whole pixels, without anti-aliasing.
    int y0 = ui_trunc(y * ui_s + ui_oy), y1 = ui_trunc((y + h) * ui_s + ui_oy);
    int x0 = ui_trunc(x * ui_s + ui_ox), x1 = ui_trunc((x + w) * ui_s + ui_ox);
    if (y0 < 0) y0 = 0;
    if (x0 < 0) x0 = 0;
    if (y1 > ui_h) y1 = ui_h;
    if (x1 > ui_w) x1 = ui_w;
    for (int py = y0; py < y1; py++) {
        uint32_t* row = ui_px + static_cast<size_t>(py) * ui_w;
        for (int px = x0; px < x1; px++) ui_blend_at(&row[px], c, alpha);
    }
}

// Signed distance to the rounded outline, negative inside. For a 100 x 40 box at the origin with r
// 10, the centre gives qx -40 and qy -10, so -10 - 10 = -20; the point (110, 20) gives qx 20, so
// 20 - 10 = 10.
float ui_rrect_dist(float px, float py, float x, float y, float w, float h, float r)
{
    float qx = std::fabs(px - (x + w / 2.0f)) - w / 2.0f + r;
    float qy = std::fabs(py - (y + h / 2.0f)) - h / 2.0f + r;
    float ox = qx > 0.0f ? qx : 0.0f, oy = qy > 0.0f ? qy : 0.0f;
    float in = qx > qy ? qx : qy;
    if (in > 0.0f) in = 0.0f;
    return in + std::sqrt(ox * ox + oy * oy) - r;
}

ui_box ui_box_rows(float y0, float y1)
{
    ui_box b;
    b.lo = ui_trunc(y0 * ui_s + ui_oy);
    b.hi = ui_trunc(y1 * ui_s + ui_oy);
    return b;
}

ui_box ui_box_cols(float x0, float x1)
{
    ui_box b;
    b.lo = ui_trunc(x0 * ui_s + ui_ox);
    b.hi = ui_trunc(x1 * ui_s + ui_ox);
    return b;
}

/* Clips an inclusive pixel range to 0..limit-1; false when nothing is left. */
bool ui_clip(ui_box* b, int limit)
{
    // A limit of 0 sets hi to -1 while lo is at least 0, so an empty canvas reports nothing left.
    if (b->lo < 0) b->lo = 0;
    if (b->hi > limit - 1) b->hi = limit - 1;
    return b->lo <= b->hi;
}

void ui_panel(float x, float y, float w, float h, float radius, ui_rgb top, ui_rgb bottom, float alpha,
              ui_rgb border, float border_alpha)
{
    const float s = ui_s;
    ui_box rows = ui_box_rows(y, y + h), cols = ui_box_cols(x, x + w);
    rows.lo -= 1;
    cols.lo -= 1;
    if (!ui_clip(&rows, ui_h) || !ui_clip(&cols, ui_w)) return;
    for (int py = rows.lo; py <= rows.hi; py++) {
        // Pixel centres are mapped back to virtual units, where the box and radius are given.
        float vy = (py + 0.5f - ui_oy) / s;
        // The gradient runs over the panel's full height, not the clipped part, so a panel partly
        // off the canvas keeps its colours in place. Zero height uses the top colour.
        float t = h != 0.0f ? ui_clamp01((vy - y) / h) : 0.0f;
        ui_rgb fill{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
        uint32_t* row = ui_px + static_cast<size_t>(py) * ui_w;
        for (int px = cols.lo; px <= cols.hi; px++) {
            float vx = (px + 0.5f - ui_ox) / s;
            // Scaled to pixels so the edge softens over one pixel at any scale: d = 0 gives
            // coverage 0.5, d = -0.5 or less gives 1.
            float d = ui_rrect_dist(vx, vy, x, y, w, h, radius) * s;
            float cov = ui_clamp01(0.5f - d);
            if (cov <= 0.0f) continue;
            ui_blend_at(&row[px], fill, cov * alpha);
            if (border_alpha > 0.0f) {
                // The border peaks half a virtual unit inside the edge and fades out 0.9 units
                // either side; at scale 2 that is d = -1, reaching zero at -2.8. Its strength is
                // border_alpha alone, not multiplied by alpha.
                float k = ui_clamp01(1.0f - std::fabs(0.5f * s + d) / (0.9f * s));
                ui_blend_at(&row[px], border, k * border_alpha);
            }
        }
    }
}

/* Distance from p to the segment a-b (a point when a == b). */
static float seg_dist(float px, float py, float ax, float ay, float bx, float by)
{
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // Clamping t keeps the nearest point on the segment, which gives the capsule its round ends.
    float t = len2 > 0.0f ? ui_clamp01(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
    float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

void ui_capsule(float x0, float y0, float x1, float y1, float radius, float outline, ui_rgb c, float alpha)
{
    const float s = ui_s;
    float grow = radius + (outline > 0.0f ? outline : 0.0f) + 1.0f;
    ui_box rows = ui_box_rows(std::fmin(y0, y1) - grow, std::fmax(y0, y1) + grow);
    ui_box cols = ui_box_cols(std::fmin(x0, x1) - grow, std::fmax(x0, x1) + grow);
    if (!ui_clip(&rows, ui_h) || !ui_clip(&cols, ui_w)) return;
    for (int py = rows.lo; py <= rows.hi; py++) {
        float vy = (py + 0.5f - ui_oy) / s;
        uint32_t* row = ui_px + static_cast<size_t>(py) * ui_w;
        for (int px = cols.lo; px <= cols.hi; px++) {
            float vx = (px + 0.5f - ui_ox) / s;
            float d = seg_dist(vx, vy, x0, y0, x1, y1) - radius;
            // Turns the solid shape into a ring centred on its edge: radius 10 with outline 2
            // covers distances 9 to 11 from the segment. An outline of 0 or less stays filled.
            if (outline > 0.0f) d = std::fabs(d) - outline / 2.0f;
            float cov = ui_clamp01(0.5f - d * s);
            if (cov > 0.0f) ui_blend_at(&row[px], c, cov * alpha);
        }
    }
}

void ui_tri(float x0, float y0, float x1, float y1, float x2, float y2, ui_rgb c, float alpha)
{
    const float s = ui_s;
    ui_box rows = ui_box_rows(std::fmin(y0, std::fmin(y1, y2)), std::fmax(y0, std::fmax(y1, y2)));
    ui_box cols = ui_box_cols(std::fmin(x0, std::fmin(x1, x2)), std::fmax(x0, std::fmax(x1, x2)));
    rows.lo -= 1;
    rows.hi += 1;
    cols.lo -= 1;
    cols.hi += 1;
    if (!ui_clip(&rows, ui_h) || !ui_clip(&cols, ui_w)) return;
    // Four sample points per pixel give coverage in quarters, so three points inside draw at 0.75
    // of alpha.
    static const float offs[2] = {0.25f, 0.75f};
    for (int py = rows.lo; py <= rows.hi; py++) {
        uint32_t* row = ui_px + static_cast<size_t>(py) * ui_w;
        for (int px = cols.lo; px <= cols.hi; px++) {
            int inside = 0;
            for (float oy : offs)
                for (float ox : offs) {
                    float vx = (px + ox - ui_ox) / s, vy = (py + oy - ui_oy) / s;
                    float e0 = (x1 - x0) * (vy - y0) - (y1 - y0) * (vx - x0);
                    float e1 = (x2 - x1) * (vy - y1) - (y2 - y1) * (vx - x1);
                    float e2 = (x0 - x2) * (vy - y2) - (y0 - y2) * (vx - x2);
                    // Each value's sign tells which side of an edge the point is on. Accepting all
                    // positive or all negative lets the corners come in either order.
                    if ((e0 >= 0.0f && e1 >= 0.0f && e2 >= 0.0f) || (e0 <= 0.0f && e1 <= 0.0f && e2 <= 0.0f)) inside++;
                }
            if (inside) ui_blend_at(&row[px], c, inside / 4.0f * alpha);
        }
    }
}

/* Adds `add` (0..255, may be fractional) to a channel, capped at 255. */
static inline uint32_t add_chan(uint32_t old, int add)
{
    int v = static_cast<int>(old) + (add > 0 ? add : 0);
    return static_cast<uint32_t>(v > 255 ? 255 : v);
}

void ui_glow(float x, float y, float radius, ui_rgb c, float strength)
{
    // Written as a negated test so that NaN also returns here; the radius test below works the
    // same way.
    if (!(strength > 0.0f)) return;
    const float rs = radius * ui_s;
    if (!(rs > 0.0f)) return;
    int R = ui_trunc(rs);
    // The centre snaps to a whole pixel, and each channel's addition is cut to a whole number.
    // scene_glow keeps both fractional, for smoother movement and gradients.
    int cx = ui_trunc(x * ui_s + ui_ox), cy = ui_trunc(y * ui_s + ui_oy);
    float inv = 1.0f / (rs * rs);
    for (int dy = -(R + 1); dy <= R + 1; dy++) {
        int py = cy + dy;
        if (py < 0 || py >= ui_h) continue;
        uint32_t* row = ui_px + static_cast<size_t>(py) * ui_w;
        for (int dx = -(R + 1); dx <= R + 1; dx++) {
            int px = cx + dx;
            if (px < 0 || px >= ui_w) continue;
            float q = static_cast<float>(dx * dx + dy * dy) * inv;
            if (q >= 1.0f) continue;
            // Falls from full strength at the centre to zero at the radius: halfway out q is 0.25,
            // leaving 0.75 cubed, about 0.42. q comes from squared distances, so no square root is
            // needed.
            float f = (1.0f - q) * (1.0f - q) * (1.0f - q) * strength * 255.0f;
            uint32_t p = row[px];
            uint32_t r = add_chan(p >> 16 & 0xFF, static_cast<int>(c.r * f));
            uint32_t g = add_chan(p >> 8 & 0xFF, static_cast<int>(c.g * f));
            uint32_t b = add_chan(p & 0xFF, static_cast<int>(c.b * f));
            row[px] = r << 16 | g << 8 | b;
        }
    }
}

// Additive glow with the same cubed falloff as ui_glow, but measured from pixel centres to the
// unrounded centre.
void scene_glow(float x, float y, float r, ui_rgb c, float strength)
{
    if (!(strength > 0.0f)) return;
    const float rs = r * ui_s;
    if (!(rs > 0.0f)) return;
    float cx = ui_x(x), cy = ui_y(y);
    ui_box rows{ui_trunc(std::floor(cy - rs)), ui_trunc(std::ceil(cy + rs))};
    ui_box cols{ui_trunc(std::floor(cx - rs)), ui_trunc(std::ceil(cx + rs))};
    if (!ui_clip(&rows, ui_h) || !ui_clip(&cols, ui_w)) return;
    const float inv = 1.0f / (rs * rs);
    // Negative colour channels count as zero, so a glow cannot darken the canvas.
    const float cr = c.r > 0.0f ? c.r : 0.0f, cg = c.g > 0.0f ? c.g : 0.0f, cb = c.b > 0.0f ? c.b : 0.0f;
    for (int py = rows.lo; py <= rows.hi; py++) {
        float dy = py + 0.5f - cy;
        uint32_t* row = ui_px + static_cast<size_t>(py) * ui_w;
        for (int px = cols.lo; px <= cols.hi; px++) {
            float dx = px + 0.5f - cx;
            float d2 = (dx * dx + dy * dy) * inv;
            if (d2 >= 1.0f) continue;
            float k = (1.0f - d2) * (1.0f - d2) * (1.0f - d2) * strength;
            uint32_t p = row[px];
            float pr = ui_byte_unit[p >> 16 & 0xFF] + k * cr;
            float pg = ui_byte_unit[p >> 8 & 0xFF] + k * cg;
            float pb = ui_byte_unit[p & 0xFF] + k * cb;
            row[px] = ui_pack(pr, pg, pb);
        }
    }
}

/* FNV-1a of the whole key. */
static uint64_t key_hash(const char* text, const char* face, int size, int weight, int spacing)
{
    uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](const char* s) {
        for (; *s; s++) h = (h ^ static_cast<unsigned char>(*s)) * 0x100000001B3ull;
        // The 0xFF marks the end of each part, so text "ab" with face "c" hashes different bytes
        // from "a" with "bc".
        h = (h ^ 0xFF) * 0x100000001B3ull;
    };
    mix(text);
    mix(face);
    char nums[48];
    std::snprintf(nums, sizeof nums, "%d|%d|%d", size, weight, spacing);
    mix(nums);
    return h;
}

const text_mask* ui_text_get(const char* text, const char* face, float size, int weight, float spacing)
{
    if (!text) text = "";
    if (!face) face = "";
    // Sizes are rounded to whole pixels before the lookup, so requests that round alike share a
    // mask: 14 at scale 1.5 is 21 pixels.
    int psize = ui_trunc(size * ui_s + 0.5f);
    int pspacing = ui_trunc(spacing * ui_s + 0.5f);
    char key[UI_TEXT_KEY];
    // A long text is cut to fit the key. The hash covers the full text, which tells apart long
    // texts whose cut keys match.
    std::snprintf(key, sizeof key, "%s|%s|%d|%d|%d", text, face, psize, weight, pspacing);
    uint64_t h = key_hash(text, face, psize, weight, pspacing);
    for (int i = 0; i < text_count; i++)
        if (text_cache[i].hash == h && std::strcmp(text_cache[i].key, key) == 0) return &text_cache[i].mask;
    // A full cache is emptied at once rather than slot by slot. Masks belong to the cache, and a
    // pointer from an earlier call must not be used after a flush, so take what is needed before
    // asking for more text.
    if (text_count == UI_TEXT_SLOTS) text_cache_flush();
    ui_text_entry& e = text_cache[text_count++];
    std::memcpy(e.key, key, sizeof key);
    e.hash = h;
    e.mask = text_render(text, face, psize, weight, pspacing);
    return &e.mask;
}

float ui_text_width(const char* text, const char* face, float size, int weight, float spacing)
{
    const text_mask* m = ui_text_get(text, face, size, weight, spacing);
    // The mask is measured in pixels, so dividing by the scale returns virtual units for layout.
    return ui_s > 0.0f ? m->width / ui_s : 0.0f;
}

const text_mask* ui_draw_text(const char* text, const char* face, float size, int weight, float spacing, float x,
                              float y, ui_rgb top, ui_rgb bottom, float alpha)
{
    const text_mask* m = ui_text_get(text, face, size, weight, spacing);
    // A mask with nothing to draw is still returned, so the caller can read its size.
    if (!m->mask || m->width <= 0 || m->height <= 0) return m;
    int x0 = ui_trunc(x * ui_s + ui_ox), y0 = ui_trunc(y * ui_s + ui_oy);
    for (int i = 0; i < m->height; i++) {
        int py = y0 + i;
        if (py < 0 || py >= ui_h) continue;
        // Dividing by height - 1 gives the first row exactly the top colour and the last the
        // bottom one; a single row takes the top colour.
        float t = m->height < 2 ? 0.0f : static_cast<float>(i) / (m->height - 1);
        ui_rgb c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
        const uint8_t* src = m->mask + static_cast<size_t>(i) * m->width;
        uint32_t* row = ui_px + static_cast<size_t>(py) * ui_w;
        for (int j = 0; j < m->width; j++) {
            int px = x0 + j;
            if (src[j] == 0 || px < 0 || px >= ui_w) continue;
            ui_blend_at(&row[px], c, src[j] / 255.0f * alpha);
        }
    }
    return m;
}

// Moves value towards target in steps of at most 1/240 s and returns how many were taken: 1/60 s
// takes 4. Elapsed time of zero or less changes nothing.
int ui_spring(float* value, float* velocity, float target, float elapsed, float stiffness)
{
    const double step = 1.0 / 240.0;
    // A float elapsed time is exact to about a microsecond: less left over
    // than that is rounding, not another step (0.1 s is 24 steps).
    const double slack = 1e-6;
    // Twice the root of the stiffness is critical damping: a spring starting at rest settles
    // without swinging past its target.
    float k = stiffness, damp = 2.0f * std::sqrt(stiffness > 0.0f ? stiffness : 0.0f);
    double remaining = elapsed;
    int steps = 0;
    while (remaining > slack) {
        float h = static_cast<float>(remaining < step ? remaining : step);
        *velocity += ((target - *value) * k - damp * *velocity) * h;
        *value += *velocity * h;
        remaining -= step;
        steps++;
    }
    return steps;
}

ui_hit ui_hits[UI_HITS];
int ui_hit_count;

void ui_hits_clear(void)
{
    ui_hit_count = 0;
}

void ui_hit_area(int kind, int id, float x, float y, float w, float h, int open)
{
    // Areas beyond the table's capacity are dropped, and those already recorded stay.
    if (ui_hit_count >= UI_HITS) return;
    ui_hits[ui_hit_count++] = ui_hit{kind, id, x, y, x + w, y + h, open};
}

static bool inside(float v, float lo, float hi, bool open_lo, bool open_hi)
{
    // An open side leaves out its own boundary, so of two areas sharing an edge one can give up
    // the points on it.
    return (open_lo ? v > lo : v >= lo) && (open_hi ? v < hi : v <= hi);
}

ui_hit ui_hit_at(float x, float y)
{
    // Searched from the last added, so an area recorded later wins where two overlap. Record
    // covering areas after what they cover.
    for (int i = ui_hit_count - 1; i >= 0; i--) {
        const ui_hit& h = ui_hits[i];
        if (inside(x, h.x0, h.x1, h.open & UI_OPEN_LEFT, h.open & UI_OPEN_RIGHT) &&
            inside(y, h.y0, h.y1, h.open & UI_OPEN_TOP, h.open & UI_OPEN_BOTTOM))
            return h;
    }
    return ui_hit{UI_HIT_NONE, -1, 0, 0, 0, 0, 0};
}

float ui_hit_slider_value(const ui_hit& h, float px)
{
    // The track is inset 8 units at each end: an area from 100 to 316 has a track starting at 108
    // and 200 long.
    return ui_slider_value(h.x0 + 8.0f, h.x1 - h.x0 - 16.0f, px);
}

void ui_hit_centre(const ui_hit& h, float* x, float* y)
{
    *x = (h.x0 + h.x1) / 2;
    *y = (h.y0 + h.y1) / 2;
}
