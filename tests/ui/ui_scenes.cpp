// Scenes of the picture test (see ui_scenes.h).
#include "ui_scenes.h"

#include <cmath>
#include <cstdlib>

#include "backdrop.h"
#include "ui_kit.h"

// Draws fixed scenes whose look depends on the time t: a sheet of the kit's widgets, a
// launcher-like page on two foil panels, and the backdrop alone. The two panels are kept here
// between frames and are rebuilt when foil_begin asks for it, so a frame normally only lights and
// draws them. scene_reset drops them, which makes the next scene_foil a first frame again.
// ui_begin has to set up the canvas before any scene is drawn. The picture on the case panel comes
// from scene_art, so no image file is needed.
static foil_surf case_surf, tablet_surf;

// Makes a shaded red ring with a gold band in it. The caller owns both buffers and gives them back
// with scene_art_free. If either allocation fails, the result has null buffers and size 0.
art_image scene_art(int width, int height)
{
    art_image a{width, height, nullptr, nullptr};
    // Zeroed memory matters: the loop skips pixels outside the ring, which must stay black with
    // mask 0.
    a.pixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(width) * height, sizeof(uint32_t)));
    a.mask = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width) * height, 1));
    if (!a.pixels || !a.mask) {
        scene_art_free(&a);
        return a;
    }
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Maps pixel centres to -1..1 along each side, so a picture that isn't square gets an
            // oval ring. At width 160, x = 0 gives -0.99375.
            float u = (x + 0.5f) / width * 2.0f - 1.0f, v = (y + 0.5f) / height * 2.0f - 1.0f;
            float r = std::sqrt(u * u + v * v);
            if (r > 0.95f || r < 0.45f) continue;
            size_t k = static_cast<size_t>(y) * width + x;
            a.mask[k] = 255;
            bool band = std::fabs(r - 0.7f) < 0.06f;
            // Light falls from the top left. Inside the ring it stays between about 0.33 and 0.87,
            // so the products below fit in a byte: at u = v = -0.5 it is 0.8, and red is 160.
            float light = 0.6f + 0.4f * (-u - v) / 2.0f;
            int R = band ? 230 : static_cast<int>(200 * light), G = band ? 190 : static_cast<int>(40 * light),
                B = band ? 70 : static_cast<int>(36 * light);
            a.pixels[k] = static_cast<uint32_t>(R) << 16 | static_cast<uint32_t>(G) << 8 | static_cast<uint32_t>(B);
        }
    return a;
}

void scene_art_free(art_image* art)
{
    std::free(art->pixels);
    std::free(art->mask);
    // Nulled so that a second call is harmless, since free does nothing with a null pointer.
    art->pixels = nullptr;
    art->mask = nullptr;
    art->width = art->height = 0;
}

// The picture held inside build_panels is not released here; it stays for the next build.
void scene_reset()
{
    foil_free(&case_surf);
    foil_free(&tablet_surf);
}

static const ui_rgb ink = ui_rgb8(232, 228, 218), gold = ui_rgb8(243, 221, 164), grey = ui_rgb8(138, 132, 118);

static void label(const char* text, float x, float y)
{
    ui_draw_text(text, "Segoe UI", 13, 400, 0, x, y, grey, grey, 1);
}

void scene_widgets(float t)
{
    // An opaque ground comes first, because ui_begin keeps the old pixels when the size is
    // unchanged.
    ui_fill_rect(0, 0, 1280, 720, ui_rgb8(14, 16, 22), 1);
    ui_draw_text("UI kit", "Palatino Linotype", 30, 700, 2, 40, 18, gold, ui_rgb8(217, 181, 103), 1);

    // Panels, with and without the border line, and sliders on them.
    ui_panel(40, 70, 270, 190, 14, ui_rgb8(34, 38, 50), ui_rgb8(18, 20, 28), 1, ui_rgb8(217, 181, 103), 0.8f);
    ui_panel(330, 70, 120, 190, 24, ui_rgb8(60, 70, 96), ui_rgb8(20, 24, 32), 0.7f, ui_rgb{0, 0, 0}, 0);
    label("panel + sliders", 52, 76);
    ui_slider(60, 115, 220, 0.3f, false);
    ui_slider(60, 150, 220, 0.75f, true);
    // This slider and the next have values outside 0..1, to show the knob held at either end.
    ui_slider(60, 185, 220, -0.5f, false);
    ui_slider(60, 220, 220, 1.5f, true);

    // Buttons: primary focused, primary, primary disabled; secondary alike.
    label("buttons", 480, 52);
    ui_button(480, 70, 220, 54, "PLAY", 20, true, true, true, 0.3f, 0.4f, t);
    ui_button(480, 136, 220, 54, "PLAY", 20, true, false, true, -0.4f, 0.1f, t);
    ui_button(480, 202, 220, 54, "PLAY", 20, true, false, false, 0, 0, t);
    ui_button(720, 70, 150, 54, "QUIT", 20, false, true, true, 0, 0, t);
    ui_button(720, 136, 150, 54, "QUIT", 20, false, false, true, 0, 0, t);
    ui_button(720, 202, 150, 54, "QUIT", 20, false, false, false, 0, 0, t);

    // Switches at on amounts 0, 0.5 and 1.
    label("switches", 900, 52);
    for (int i = 0; i < 3; i++) ui_switch(960, 90 + 40 * i, 0.5f * i, t, 1);
    ui_switch(1060, 90, 1, t, 0.5f);

    // Key caps as the launcher's hints.
    float kx = 40;
    static const char* const keys[][2] = {{"\xE2\x86\x91\xE2\x86\x93", "select"}, {"\xE2\x86\x90\xE2\x86\x92", "change"},
                                          {"Q  E", "tabs"}, {"[  ]", "track"}, {"M", "music"}, {"Esc", "quit"}};
    // Each call returns where the next cap starts, so the row spaces itself by the widths of its
    // texts.
    for (auto& k : keys) kx = ui_keycap(kx, 285, k[0], k[1], 1);

    // Capsules (filled, outline, dot), triangles of both windings, glows.
    label("capsules, triangles, glows", 40, 322);
    ui_capsule(50, 360, 200, 360, 10, 0, ui_rgb8(217, 181, 103), 1);
    ui_capsule(240, 350, 380, 385, 12, 2, ui_rgb8(154, 139, 192), 1);
    ui_capsule(420, 365, 420, 365, 9, 0, ink, 0.8f);
    ui_tri(470, 390, 530, 335, 560, 392, ui_rgb8(120, 200, 230), 1);
    ui_tri(580, 335, 640, 390, 600, 392, ui_rgb8(230, 120, 120), 0.7f);
    ui_glow(720, 362, 36, ui_rgb8(255, 190, 90), 0.8f);
    ui_glow(810, 362, 36, ui_rgb8(255, 190, 90), 4.0f);
    scene_glow(900, 362, 36, ui_rgb{0.55f, 0.6f, 1.0f}, 0.8f);

    // The seven tab icons and the sliders icon for a kind past the end.
    label("icons 0..7, star", 40, 410);
    for (int i = 0; i < 8; i++) ui_icon(i, 70 + 70 * i, 460, 1.6f, ink, 1);
    ui_icon(1, 640, 460, 1.6f, gold, 1);
    icon_star(-8, 8, 4, 1.2f, ui_rgb8(255, 160, 200), 1);

    label("holo bar", 700, 410);
    ui_holo_bar(700, 440, 520, 8, t, 1);
    ui_holo_bar(700, 470, 260, 20, t + 10, 0.6f);

    // Texts with the glyphs the menus use, in the three faces.
    ui_draw_text("Verified \xE2\x9C\x93   Enter to choose\xE2\x80\xA6   \xE2\x80\xB9 English (Europe) \xE2\x80\xBA", "Segoe UI",
                 17, 400, 0, 40, 520, ink, ink, 1);
    ui_draw_text("PREVIEW  \xC2\xB7  YOUR LAST GAME FRAME   \xE2\x86\x91\xE2\x86\x93\xE2\x86\x90\xE2\x86\x92  6\xC3\x97 (4K)",
                 "Segoe UI Semibold", 17, 600, 0.5f, 40, 556, gold, ui_rgb8(217, 181, 103), 1);
    // The literal is split after \xA7 because a hex escape takes in all hex digits that follow,
    // and the "a" of "ais" would become part of it.
    ui_draw_text("Fran\xC3\xA7" "ais  Espa\xC3\xB1ol  Deutsch  \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "Palatino Linotype", 24,
                 400, 0, 40, 594, ink, grey, 1);
    ui_draw_text("SANDVEIL", "Palatino Linotype", 36, 700, 8, 40, 640, gold, ui_rgb8(150, 100, 40), 1);
    ui_draw_text("NATIVE PC EDITION", "Segoe UI Semibold", 13, 600, 4, 400, 660, grey, grey, 1);
}

static void build_panels()
{
    // Made on the first call and kept for the rest of the run, so rebuilding the panels doesn't
    // compute it again.
    static art_image art = scene_art(160, 110);
    // The panel is composed only when foil_begin returns true, and foil_finish closes that work.
    // Texts are centred on x = 84 + 408 / 2 = 288.
    if (foil_begin(&case_surf, 84, 40, 408, 620, 16, ui_rgb{0.84f, 0.86f, 1.0f})) {
        foil_frame(&case_surf, 12, 10);
        foil_text(&case_surf, "SANDVEIL", "Palatino Linotype", 44, 700, 6, 288, 150, -0.9f, FOIL_GOLD);
        // The result is a y, from which the first rule is placed 30 units lower, so the rule
        // follows the picture's height.
        float below = foil_art(&case_surf, &art, 288, 216, 300, FOIL_PICTURE, 0.6f, 0.5f);
        foil_rule(&case_surf, 154, 422, below + 30, 3);
        foil_rule(&case_surf, 250, 300, 590, 3);
        foil_text(&case_surf, "NATIVE PC EDITION", "Segoe UI Semibold", 13, 600, 4, 288, 620, 0.6f, FOIL_PLATE);
        foil_finish(&case_surf);
    }
    // The tablet's centre is 652 + 588 / 2 = 946, where its title goes.
    if (foil_begin(&tablet_surf, 652, 28, 588, 664, 18, ui_rgb{0.86f, 0.88f, 1.0f})) {
        foil_frame(&tablet_surf, 12, 10);
        foil_rule(&tablet_surf, 680, 1212, 134, 3);
        foil_recess(&tablet_surf, 672, 146, 548, 414, 8, 0.35f);
        foil_text(&tablet_surf, "SETTINGS", "Palatino Linotype", 22, 700, 4, 946, 100, 0.7f, FOIL_METAL);
        foil_ring(&tablet_surf, 1180, 100, 18, 4);
        foil_finish(&tablet_surf);
    }
}

// The order is the layering: backdrop, shadows, panels, mist, then widgets, which therefore stay
// clear of the mist.
void scene_foil(float t)
{
    if (foil_backdrop(t)) {
        // Shadows are added only when foil_backdrop returns true. Their boxes and radii repeat
        // those in build_panels and must change with them.
        foil_shadow(84, 40, 408, 620, 16);
        foil_shadow(652, 28, 588, 664, 18);
    }
    build_panels();
    float lx, ly;
    // One light position serves both panels and the two buttons, so their shine agrees.
    foil_light(t, 0, 0, -1, &lx, &ly);
    foil_draw(&case_surf, lx, ly, t);
    foil_draw(&tablet_surf, lx, ly, t);
    foil_atmosphere(t, 0.55f);

    // The kit's widgets on the tablet, where the launcher puts them.
    static const char* const rows[] = {"Widescreen", "Smooth motion", "Volume", "Language"};
    for (int i = 0; i < 4; i++) {
        // Rows are 40 apart, at 160, 200, 240 and 280. The controls below use fixed numbers to
        // match, the switches and the slider 12 under their row's y, so a new spacing has to be
        // carried over to them.
        float y = 160 + 40 * i;
        ui_draw_text(rows[i], "Segoe UI", 17, 400, 0, 696, y, ink, ink, 1);
    }
    ui_switch(1196, 172, 1, t, 1);
    ui_switch(1196, 212, 0, t, 1);
    ui_slider(946, 252, 150, 0.8f, true);
    const char* lang = "\xE2\x80\xB9 English \xE2\x80\xBA";
    // Subtracting the text's width makes it end at 1196, in line with the switches and the right
    // side of QUIT at 1046 + 150.
    ui_draw_text(lang, "Segoe UI Semibold", 17, 600, 0, 1196 - ui_text_width(lang, "Segoe UI Semibold", 17, 600, 0), 280,
                 gold, gold, 1);
    ui_button(692, 574, 330, 54, "PLAY", 20, true, true, true, lx, ly, t);
    ui_button(1046, 574, 150, 54, "QUIT", 20, false, false, true, lx, ly, t);
    float kx = 692;
    kx = ui_keycap(kx, 646, "\xE2\x86\x91\xE2\x86\x93", "select", 1);
    kx = ui_keycap(kx, 646, "\xE2\x86\x90\xE2\x86\x92", "change", 1);
    ui_keycap(kx, 646, "Esc", "quit", 1);
}

// The result of foil_backdrop is ignored, as there are no panels here to cast shadows.
void scene_backdrop(float t)
{
    foil_backdrop(t);
    foil_atmosphere(t, 0.55f);
}
