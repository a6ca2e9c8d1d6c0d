// Canvas pictures of every widget kind, the foil panels and the backdrop at
// 1280x720 and 1920x1080, written as PNGs for a person to look at (into
// $SV_UI_PICTURES, else the build folder). Each is drawn on one thread and
// again on eight after every cache was dropped: the pixels must agree, so
// the pictures do not depend on band order or on what was drawn before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backdrop.h"
#include "job_pool.h"
#include "png.h"
#include "ui_kit.h"
#include "ui_scenes.h"

namespace {

std::string picture_dir()
{
    const char* env = std::getenv("SV_UI_PICTURES");
    std::string dir = env && *env ? env : SV_UI_PICTURES;
    std::filesystem::create_directories(dir);
    return dir;
}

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

struct scene_case {
    const char* name;
    void (*scene)(float);
};

}  // namespace

TEST(Pictures, EveryWidgetPanelAndBackdropAtBothSizes)
{
    const scene_case scenes[] = {{"widgets", scene_widgets}, {"foil", scene_foil}, {"backdrop", scene_backdrop}};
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
            // Something was drawn, and nothing wrote the top byte.
            size_t lit = 0, top = 0;
            for (uint32_t p : eight) {
                lit += (p & 0xFFFFFF) != 0;
                top += (p >> 24) != 0;
            }
            EXPECT_GT(lit, eight.size() / 2) << name;
            EXPECT_EQ(top, 0u) << name;
            std::string path = dir + "/" + name + ".png";
            EXPECT_EQ(png_write(path.c_str(), eight.data(), w, h, w), 0) << path;
        }
    hd_pool_set_size(8);
}
