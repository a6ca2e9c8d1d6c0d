/*
** UI kit widgets shared by the launcher and the pause menu: slider,
** button, switch, key cap, rainbow holo bar, the seven tab icons and the
** sparkle star. Immediate mode: each call draws its widget from the
** arguments alone; callers keep whatever animates.
*/
#include <cmath>

#include "ui_internal.h"
#include "ui_kit.h"
#include "ui_math.h"

// Turns each widget call straight into canvas pixels, converting virtual units with ui_s, ui_ox
// and ui_oy. The slider and the button register their hit area first and then run their own pixel
// loops over ui_px; the other widgets are built from kit shapes, where later calls paint over
// earlier ones. ui_icon stores position and unit in icon_x, icon_y and icon_s before it draws, and
// the icon_ helpers read them, so a helper called without it draws at the last icon's place.
static const char* const UI_FACE = "Segoe UI";
static const char* const UI_FACE_SEMI = "Segoe UI Semibold";

/* The hue rule of the holo bar and the switch: base + amp * hue of phase p. */
static ui_rgb hue_of(float p, float base, float amp)
{
    // floor wraps the phase, negative ones too, so h runs over 0..6 and the colour repeats for
    // each whole step of p. With base 0.5 and amp 0.5, p = 0 gives h = 0 and (1, 0.5, 0.5); p =
    // 1/3 gives h = 2 and (0.5, 1, 0.5).
    float h = 6.0f * (p - std::floor(p));
    return ui_rgb{base + amp * ui_clamp01(std::fabs(h - 3.0f) - 1.0f), base + amp * ui_clamp01(2.0f - std::fabs(h - 2.0f)),
                  base + amp * ui_clamp01(2.0f - std::fabs(h - 4.0f))};
}

static ui_rgb mix(ui_rgb a, ui_rgb b, float t)
{
    return ui_rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void ui_slider(float x, float y, float w, float value, bool active, int id)
{
    // Registered before the clip test, so the area exists even when no pixel is drawn. The open
    // bottom keeps sliders 40 units apart from both holding their shared edge.
    if (id >= 0) ui_hit_area(UI_HIT_SLIDER, id, x - 8.0f, y - 20.0f, w + 16.0f, 40.0f, UI_OPEN_BOTTOM);
    const float s = ui_s;
    const float r = active ? 7.0f : 6.0f;
    // Widened by the knob radius, because at value 0 or 1 half of the knob lies beyond the track's
    // end.
    ui_box rows = ui_box_rows(y - r, y + r), cols = ui_box_cols(x - r, x + w + r);
    if (!ui_clip(&rows, ui_h) || !ui_clip(&cols, ui_w)) return;
    const float kx = x + ui_clamp01(value) * w;
    const ui_rgb filled = ui_rgb8(217, 181, 103), empty = ui_rgb8(42, 47, 59);
    const ui_rgb knob = active ? ui_rgb8(251, 235, 184) : ui_rgb8(230, 233, 239);
    for (int py = rows.lo; py <= rows.hi; py++) {
        float vy = (py + 0.5f - ui_oy) / s;
        uint32_t* row = ui_px + static_cast<size_t>(py) * ui_w;
        for (int px = cols.lo; px <= cols.hi; px++) {
            float vx = (px + 0.5f - ui_ox) / s;
            float cov = ui_clamp01(0.5f - ui_rrect_dist(vx, vy, x, y - 2.0f, w, 4.0f, 2.0f) * s);
            // The colour changes abruptly at the knob's centre; the knob is blended last in each
            // pixel and covers the seam, as its radius of 6 or 7 exceeds the track's half height
            // of 2.
            if (vx <= kx)
                ui_blend_at(&row[px], filled, cov * 0.95f);
            else
                ui_blend_at(&row[px], empty, cov * 0.9f);
            float dx = vx - kx, dy = vy - y;
            float kd = std::sqrt(dx * dx + dy * dy) - r;
            ui_blend_at(&row[px], knob, ui_clamp01(0.5f - kd * s));
        }
    }
}

float ui_slider_value(float x, float w, float px)
{
    return ui_clamp01((px - x) / w);
}

void ui_button(float x, float y, float w, float h, const char* label, float label_size, bool primary,
               bool focused, bool enabled, float lx, float ly, float time, int id)
{
    if (id >= 0) ui_hit_area(UI_HIT_BUTTON, id, x, y, w, h, 0);
    const float s = ui_s;
    const bool iridescent = primary && enabled;
    ui_box rows = ui_box_rows(y, y + h), cols = ui_box_cols(x, x + w);
    rows.hi -= 1;
    cols.hi -= 1;
    // No early return here, unlike the slider: the label below is drawn by its own call whatever
    // the clip of the face gives.
    if (ui_clip(&rows, ui_h) && ui_clip(&cols, ui_w)) {
        const ui_rgb rim = focused ? ui_rgb8(217, 181, 103) : ui_rgb8(74, 82, 101);
        for (int py = rows.lo; py <= rows.hi; py++) {
            float vy = (py - ui_oy) / s;
            float t = (vy - y) / h;
            uint32_t* row = ui_px + static_cast<size_t>(py) * ui_w;
            for (int px = cols.lo; px <= cols.hi; px++) {
                float vx = (px - ui_ox) / s;
                float d = ui_rrect_dist(vx, vy, x, y, w, h, 10.0f);
                float cov = ui_clamp01(0.5f - d * s);
                if (cov <= 0.0f) continue;
                ui_rgb c;
                if (!iridescent) {
                    ui_rgb body{(20.0f + 8.0f * t) / 255.0f, (24.0f + 10.0f * t) / 255.0f, (33.0f + 15.0f * t) / 255.0f};
                    // The rim is full up to 0.5 units from the edge and gone at 1.6: at |d| = 1.05
                    // the ramp is at 0.5 and k is 0.5.
                    float k = 1.0f - ui_smoothstep(ui_clamp01((std::fabs(d) - 0.5f) / 1.1f));
                    c = mix(body, rim, k);
                } else {
                    float u = (vx - x) / w;
                    ui_rgb g{(246.0f - 62.0f * t) / 255.0f, (222.0f - 88.0f * t) / 255.0f, (156.0f - 110.0f * t) / 255.0f};
                    float p = 0.8f * u + 0.4f * t + 0.6f * lx + 0.3f * ly + 0.02f * time;
                    ui_rgb hue = hue_of(p, 0.5f, 0.5f);
                    float m = 0.22f + 0.06f * std::sin(5.0f * u + 0.8f * time);
                    c = mix(g, hue, m);
                    // The sheen's centre slides with the light: lx = 0 puts it mid-face, where it
                    // adds 0.45, falling to about 0.14 a fifth of the width away. Sums above 1 are
                    // cut by the channel clamp when stored.
                    float e = u - (0.5f + 0.7f * lx);
                    float sheen = 0.45f * std::exp(-30.0f * e * e);
                    c = ui_rgb{c.r + sheen, c.g + sheen, c.b + sheen};
                    // The gold face has no rim, so focus shows as brightness instead.
                    if (!focused) c = ui_rgb{c.r * 0.86f, c.g * 0.86f, c.b * 0.86f};
                }
                ui_blend_at(&row[px], c, cov);
            }
        }
    }
    if (!label || !*label) return;
    // Past the first test primary can only mean disabled, so the grey covers every disabled
    // button, even one that has focus.
    ui_rgb lc;
    if (iridescent)
        lc = ui_rgb8(42, 27, 5);
    else if (primary || !enabled)
        lc = ui_rgb8(90, 96, 112);
    else
        lc = focused ? ui_rgb8(243, 221, 164) : ui_rgb8(201, 206, 216);
    // Measured with the same arguments as the draw below, or the centring would be for another
    // mask. Mask sizes are in pixels, hence the division by s.
    const text_mask* m = ui_text_get(label, UI_FACE_SEMI, label_size, 600, 0.3f * label_size);
    float tx = x + (w - m->width / s) / 2.0f, ty = y + (h - m->height / s) / 2.0f;
    ui_draw_text(label, UI_FACE_SEMI, label_size, 600, 0.3f * label_size, tx, ty, lc, lc, 1.0f);
}

void ui_switch(float xr, float y, float on, float time, float alpha)
{
    const float c = on;
    ui_rgb H = hue_of(0.05f * time + 0.15f, 0.55f, 0.45f);
    ui_rgb on_col = mix(H, ui_rgb8(154, 139, 192), 0.25f);
    ui_rgb track = mix(ui_rgb8(38, 42, 53), on_col, c);
    ui_capsule(xr - 30.0f, y, xr - 10.0f, y, 10.0f, 0.0f, track, alpha);
    ui_rgb line{(74.0f + 0.6f * c * 181.0f) / 255.0f, (80.0f + 0.6f * c * 175.0f) / 255.0f,
                (96.0f + 0.6f * c * 159.0f) / 255.0f};
    ui_capsule(xr - 30.0f, y, xr - 10.0f, y, 10.0f, 1.0f, line, 0.8f * alpha);
    float kx = xr - 30.0f + 20.0f * c;
    // Drawn after the track and before the knob and its shadow, so the glow brightens the track
    // but not the knob.
    if (c > 0.05f) ui_glow(kx, y, 16.0f, H, 0.18f * c * alpha);
    ui_capsule(kx, y + 1.0f, kx, y + 1.0f, 7.5f, 0.0f, ui_rgb{0.0f, 0.0f, 0.0f}, 0.35f * alpha);
    ui_rgb knob{(201.0f + c * 54.0f) / 255.0f, (198.0f + c * 57.0f) / 255.0f, (190.0f + c * 65.0f) / 255.0f};
    ui_capsule(kx, y, kx, y, 7.5f, 0.0f, knob, alpha);
}

float ui_keycap(float x, float y, const char* key, const char* caption, float alpha)
{
    float w = ui_text_width(key, UI_FACE_SEMI, 11.0f, 600, 0.0f) + 12.0f;
    ui_panel(x, y, w, 19.0f, 5.0f, ui_rgb8(43, 48, 61), ui_rgb8(25, 28, 36), alpha, ui_rgb8(80, 87, 106), 0.9f * alpha);
    ui_fill_rect(x + 3.0f, y + 17.0f, w - 6.0f, 1.2f, ui_rgb{0.0f, 0.0f, 0.0f}, 0.45f * alpha);
    /* The caption in a light grey, readable on a foil plate at its sheen's
    ** brightest. */
    const ui_rgb kc = ui_rgb8(232, 228, 218), cc = ui_rgb8(200, 192, 172);
    ui_draw_text(key, UI_FACE_SEMI, 11.0f, 600, 0.0f, x + 6.0f, y + 3.0f, kc, kc, alpha);
    ui_draw_text(caption, UI_FACE, 12.0f, 400, 0.0f, x + w + 6.0f, y + 2.5f, cc, cc, alpha);
    float cw = ui_text_width(caption, UI_FACE, 12.0f, 400, 0.0f);
    // The last 16 units are the gap to the next cap. With a key text 10 wide and a caption 40
    // wide, this returns x + 84 while ui_keycap_width gives 68.
    return x + w + 6.0f + cw + 16.0f;
}

// Repeats the fonts and paddings of ui_keycap, so a change there must be made here too, or the
// width no longer matches what is drawn.
float ui_keycap_width(const char* key, const char* caption)
{
    return ui_text_width(key, UI_FACE_SEMI, 11.0f, 600, 0.0f) + 12.0f + 6.0f + ui_text_width(caption, UI_FACE, 12.0f, 400, 0.0f);
}

/* A stroke or dot of the current icon, in icon units. */
static void icon_line(float x0, float y0, float x1, float y1, float radius, ui_rgb c, float alpha)
{
    ui_capsule(icon_x + x0 * icon_s, icon_y + y0 * icon_s, icon_x + x1 * icon_s, icon_y + y1 * icon_s, radius * icon_s,
               0.0f, c, alpha);
}

static void icon_dot(float x, float y, float radius, ui_rgb c, float alpha)
{
    icon_line(x, y, x, y, radius, c, alpha);
}

static void icon_tri(float x0, float y0, float x1, float y1, float x2, float y2, ui_rgb c, float alpha)
{
    ui_tri(icon_x + x0 * icon_s, icon_y + y0 * icon_s, icon_x + x1 * icon_s, icon_y + y1 * icon_s,
           icon_x + x2 * icon_s, icon_y + y2 * icon_s, c, alpha);
}

void icon_star(float cx, float cy, float L, float S, ui_rgb c, float alpha)
{
    // Two thin diamonds crossed at the centre, one upright and one lying, each split into two
    // triangles along its long axis.
    icon_tri(cx, cy - L, cx + S, cy, cx, cy + L, c, alpha);
    icon_tri(cx, cy - L, cx - S, cy, cx, cy + L, c, alpha);
    icon_tri(cx - L, cy, cx, cy - S, cx + L, cy, c, alpha);
    icon_tri(cx - L, cy, cx, cy + S, cx + L, cy, c, alpha);
}

/* Strokes of the line icons: x0, y0, x1, y1. */
struct icon_seg {
    float x0, y0, x1, y1;
};

static const icon_seg monitor_segs[] = {
    {-9, -7, 9, -7}, {-9, 5, 9, 5}, {-9, -7, -9, 5}, {9, -7, 9, 5}, {0, 5, 0, 8.5f}, {-4.5f, 8.8f, 4.5f, 8.8f},
};
static const icon_seg chevron_segs[] = {
    {-8, -7, -1.5f, 0}, {-1.5f, 0, -8, 7}, {0.5f, -7, 7, 0}, {7, 0, 0.5f, 7},
};

void ui_icon(int kind, float x, float y, float unit, ui_rgb c, float alpha)
{
    icon_x = x;
    icon_y = y;
    icon_s = unit;
    const float stroke = 0.85f;
    switch (kind) {
    case 0:
        for (const icon_seg& g : monitor_segs) icon_line(g.x0, g.y0, g.x1, g.y1, stroke, c, alpha);
        break;
    case 1:
        icon_star(-2.0f, 1.0f, 8.5f, 2.2f, c, alpha);
        icon_star(6.5f, -6.5f, 3.6f, 1.1f, c, alpha);
        break;
    case 2:
        ui_capsule(x - 5.5f * unit, y, x + 5.5f * unit, y, 5.8f * unit, 1.7f * unit, c, alpha);
        icon_line(-6.5f, -2.6f, -6.5f, 2.6f, stroke, c, alpha);
        icon_line(-9.1f, 0.0f, -3.9f, 0.0f, stroke, c, alpha);
        icon_dot(5.0f, -1.6f, 1.25f, c, alpha);
        icon_dot(7.8f, 1.2f, 1.25f, c, alpha);
        break;
    case 3:
        icon_dot(-6.0f, 5.5f, 3.0f, c, alpha);
        icon_dot(4.5f, 3.5f, 3.0f, c, alpha);
        icon_line(-3.1f, 5.5f, -3.1f, -7.5f, stroke, c, alpha);
        icon_line(7.4f, 3.5f, 7.4f, -9.5f, stroke, c, alpha);
        icon_line(-3.1f, -7.5f, 7.4f, -9.5f, 1.4f, c, alpha);
        break;
    case 4:
        // The second triangle is the first turned half round about the centre; they overlap
        // between y = -1.8 and 1.8, which joins the bolt.
        icon_tri(3.0f, -10.0f, -6.5f, 1.8f, 0.5f, 1.8f, c, alpha);
        icon_tri(-0.5f, -1.8f, 6.5f, -1.8f, -3.0f, 10.0f, c, alpha);
        break;
    case 5:
        for (const icon_seg& g : chevron_segs) icon_line(g.x0, g.y0, g.x1, g.y1, stroke, c, alpha);
        break;
    default:
        for (int i = -1; i <= 1; i++) icon_line(-9.0f, 6.0f * i, 9.0f, 6.0f * i, stroke, c, 0.7f * alpha);
        icon_dot(3.0f, -6.0f, 2.2f, c, alpha);
        icon_dot(-4.0f, 0.0f, 2.2f, c, alpha);
        icon_dot(1.0f, 6.0f, 2.2f, c, alpha);
        break;
    }
}

void ui_holo_bar(float x, float y, float w, float h, float time, float alpha)
{
    // There are n + 1 strips, so each step is less than 3 units: w = 10 gives n = 3 and four
    // strips 2.5 apart.
    int n = ui_trunc(w / 3.0f);
    if (n < 0) return;
    for (int i = 0; i <= n; i++) {
        float f = static_cast<float>(i) / (n + 1);
        // The extra 0.4 overlaps the next strip, so rounding to whole pixels leaves no gap between
        // them. The hue covers under 0.6 of a cycle along the bar.
        ui_fill_rect(x + w * f, y, w / (n + 1) + 0.4f, h, hue_of(f * 0.6f + 0.05f * time, 0.55f, 0.45f), alpha);
    }
}
