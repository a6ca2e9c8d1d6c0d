// Canvas pictures of every widget kind, the foil panels and the backdrop at
// 1280x720 and 1920x1080, written as PNGs for a person to look at (into
// $SV_UI_PICTURES, else the build folder). Each is drawn on one thread and
// again on eight after every cache was dropped: the pixels must agree, so
// the pictures do not depend on band order or on what was drawn before;
// probes find each widget in its place and colour.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "backdrop.h"
#include "job_pool.h"
#include "picture_probe.h"
#include "png.h"
#include "ui_kit.h"
#include "ui_scenes.h"

namespace {

std::vector<uint32_t> draw(void (*scene)(float), int w, int h, float t)
{
    EXPECT_TRUE(ui_begin(w, h));
    scene(t);
    return std::vector<uint32_t>(ui_px, ui_px + static_cast<size_t>(w) * h);
}

// Drops the sky, the panels and the texts by drawing at another size.
void drop_caches()
{
    scene_reset();
    ui_begin(64, 36);
    foil_backdrop(0);
}

// Where each widget stands, in virtual units, and the colour it paints
// there, at both canvas sizes.
const probe widget_probes[] = {
    {"ground", 1100, 600, 150, 100, 0x0E1016, 2, 1.0f},
    {"title", 40, 25, 95, 30, 0xE6CB86, 30, 0.08f},
    {"panel border", 100, 69, 150, 3, 0xB09457, 30, 0.1f},
    {"panel", 200, 235, 60, 15, 0x14161E, 3, 0.95f},
    {"panel without border", 380, 195, 20, 10, 0x1B202B, 3, 0.95f},
    {"slider filled", 70, 114, 40, 2, 0xD0AE64, 4, 0.95f},
    {"slider empty", 250, 114, 20, 2, 0x2A2F3B, 12, 0.95f},
    {"slider knob, active", 222, 147, 6, 6, 0xFBEBB8, 2, 0.95f},
    {"slider knob", 57, 182, 6, 6, 0xE6E9EF, 2, 0.95f},
    {"PLAY focused", 488, 78, 4, 4, 0xCDDB9E, 10, 0.95f},
    {"PLAY", 686, 112, 4, 4, 0xC6C074, 10, 0.95f},
    {"PLAY disabled", 488, 248, 4, 4, 0x1B212E, 3, 0.95f},
    {"PLAY label", 540, 85, 100, 22, 0x2A1B05, 24, 0.04f},
    {"PLAY disabled label", 540, 217, 100, 22, 0x5A6070, 24, 0.05f},
    {"QUIT focused rim", 750, 68.5f, 80, 4, 0x9A8350, 40, 0.1f},
    {"QUIT focused label", 755, 85, 80, 22, 0xF3DDA4, 24, 0.05f},
    {"QUIT label", 755, 151, 80, 22, 0xC9CED8, 24, 0.05f},
    {"QUIT disabled label", 755, 217, 80, 22, 0x5A6070, 24, 0.05f},
    {"switch on", 938, 168, 4, 4, 0xC3EC9E, 10, 0.95f},
    {"switch on, knob", 948, 168, 4, 4, 0xFFFFFF, 6, 0.95f},
    {"switch off", 938, 88, 4, 4, 0x262A35, 4, 0.95f},
    {"switch off, knob", 928, 88, 4, 4, 0xC9C6BE, 6, 0.95f},
    {"switch at half alpha", 1038, 88, 4, 4, 0x687E5A, 6, 0.95f},
    {"key cap", 40, 285, 40, 19, 0x2B303D, 14, 0.2f},
    {"key cap text", 40, 285, 40, 19, 0xE8E4DA, 40, 0.012f},
    {"key cap caption", 80, 288, 40, 14, 0x8A8476, 24, 0.03f},
    {"capsule", 80, 356, 80, 8, 0xD9B567, 3, 0.95f},
    {"capsule outline", 230, 340, 160, 60, 0x9A8BC0, 40, 0.025f},
    {"dot", 418, 363, 4, 4, 0xBCBAB3, 3, 0.95f},
    {"triangle", 515, 375, 20, 8, 0x78C8E6, 3, 0.95f},
    {"triangle at 0.7", 605, 378, 10, 6, 0xA5595B, 3, 0.95f},
    {"glow", 718, 360, 4, 4, 0xDAA85E, 6, 0.95f},
    {"glow, strong", 808, 360, 4, 4, 0xFFFFFF, 3, 0.95f},
    {"glow, blue", 898, 360, 4, 4, 0x7E8AE2, 6, 0.95f},
    {"icons", 50, 440, 400, 40, 0xE8E4DA, 24, 0.035f},
    {"icon in gold", 620, 440, 40, 40, 0xF3DDA4, 24, 0.035f},
    {"star", 620, 466, 14, 14, 0xFFA0C8, 40, 0.07f},
    {"holo bar, left", 703, 442, 4, 4, 0xFFD68C, 10, 0.95f},
    {"holo bar, right", 1213, 442, 4, 4, 0x9E8CFF, 10, 0.95f},
    {"holo bar at 0.6", 953, 478, 4, 4, 0x979F5D, 10, 0.95f},
    {"text", 40, 520, 400, 26, 0xE8E4DA, 24, 0.024f},
    {"text in gold", 40, 556, 480, 26, 0xE6CB86, 30, 0.04f},
    {"text in three faces", 40, 594, 380, 34, 0xB9B6A8, 40, 0.04f},
    {"SANDVEIL", 40, 648, 260, 40, 0xC4A066, 40, 0.07f},
    {"NATIVE PC EDITION", 400, 660, 190, 16, 0x8A8476, 24, 0.03f},
};

const probe foil_probes[] = {
    {"sky", 18, 18, 4, 4, 0x08060D, 4, 0.95f},
    {"sky, low", 38, 698, 4, 4, 0x040305, 4, 0.95f},
    {"case title", 140, 130, 290, 45, 0xFFF0B8, 40, 0.045f},
    {"art", 148, 298, 4, 4, 0x80181F, 20, 0.2f},
    {"art band", 188, 318, 4, 4, 0xEBB66C, 10, 0.3f},
    {"case metal", 190, 490, 20, 20, 0x333440, 10, 0.8f},
    {"recess", 880, 390, 40, 40, 0x141317, 8, 0.9f},
    {"switch on", 1173, 170, 4, 4, 0xC0E89C, 6, 0.95f},
    {"switch off, knob", 1163, 210, 4, 4, 0xC9C6BE, 6, 0.95f},
    {"slider", 990, 251, 20, 2, 0xCFAD63, 6, 0.95f},
    {"slider knob", 1063, 249, 6, 6, 0xFBEBB8, 3, 0.95f},
    {"language", 1115, 283, 80, 20, 0xF3DDA4, 30, 0.05f},
    {"row names", 696, 162, 110, 24, 0xE8E4DA, 30, 0.025f},
    {"PLAY", 748, 598, 4, 4, 0xCEA68E, 10, 0.95f},
    {"QUIT", 1118, 608, 4, 4, 0x191F2B, 4, 0.95f},
    {"QUIT label", 1080, 590, 90, 22, 0xC9CED8, 30, 0.045f},
    {"key caps", 692, 648, 100, 15, 0xE8E4DA, 40, 0.006f},
};

const probe backdrop_probes[] = {
    {"sky, top", 638, 18, 4, 4, 0x0E0A16, 3, 0.95f},
    {"sky, middle", 638, 358, 4, 4, 0x130D13, 3, 0.95f},
    {"sky, bottom", 638, 698, 4, 4, 0x070509, 3, 0.95f},
    {"sky, corner", 18, 18, 4, 4, 0x08060D, 3, 0.95f},
};

/* The probe on a w x h canvas: the virtual area scaled and centred as
** ui_begin places it. */
float share_near(const std::vector<uint32_t>& px, int w, int h, const probe& p)
{
    const float s = std::min(w / 1280.0f, h / 720.0f);
    return probe_share(px.data(), w, h, p, s, (w - 1280 * s) / 2, (h - 720 * s) / 2);
}

struct scene_case {
    const char* name;
    void (*scene)(float);
    const probe* probes;
    size_t probe_count;
};

}  // namespace

TEST(Pictures, EveryWidgetPanelAndBackdropAtBothSizes)
{
    const scene_case scenes[] = {{"widgets", scene_widgets, widget_probes, std::size(widget_probes)},
                                 {"foil", scene_foil, foil_probes, std::size(foil_probes)},
                                 {"backdrop", scene_backdrop, backdrop_probes, std::size(backdrop_probes)}};
    const int sizes[][2] = {{1280, 720}, {1920, 1080}};
    const std::string dir = picture_dir();
    for (const auto& sz : sizes)
        for (const scene_case& sc : scenes) {
            const int w = sz[0], h = sz[1];
            drop_caches();
            hd_pool_set_size(1);
            std::vector<uint32_t> one = draw(sc.scene, w, h, 2.0f);
            drop_caches();
            hd_pool_set_size(8);
            std::vector<uint32_t> eight = draw(sc.scene, w, h, 2.0f);
            std::string name = std::string(sc.name) + "_" + std::to_string(w) + "x" + std::to_string(h);
            EXPECT_TRUE(one == eight) << name;
            // Each widget where it belongs in its colour, and nothing wrote the top byte.
            for (size_t i = 0; i < sc.probe_count; i++) {
                const probe& p = sc.probes[i];
                EXPECT_GE(share_near(eight, w, h, p), p.share) << name << ": " << p.what;
            }
            size_t top = 0;
            for (uint32_t p : eight) top += (p >> 24) != 0;
            EXPECT_EQ(top, 0u) << name;
            std::string path = dir + "/" + name + ".png";
            EXPECT_EQ(png_write(path.c_str(), eight.data(), w, h, w), 0) << path;
        }
    hd_pool_set_size(8);
}
