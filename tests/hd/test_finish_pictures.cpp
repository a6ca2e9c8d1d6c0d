// The finished picture of the test cartridge, composed at scale 4, with each
// effect on alone and all on, written as PNG files for a person to look at;
// the test checks that each was written and changed the picture.
#include "hd_compose.h"
#include "light.h"
#include "pictures.h"
#include "png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(FinishPictures, CartridgeAtScaleFourWithEachEffect)
{
    native_frame nf;
    run_cart(&nf, 120);
    const int s = 4;
    ASSERT_TRUE(hd_compose(s));
    const int w = hd_w, h = hd_h;
    ASSERT_EQ(w, nf.w * s);
    std::vector<uint32_t> big(hd_px, hd_px + (size_t)w * h);
    std::filesystem::create_directories(SV_SHOT_DIR);
    png_write((std::string(SV_SHOT_DIR) + "/cart_plain.png").c_str(), big.data(), w, h, w);

    struct effect {
        const char *name;
        void (*set)(look_params *);
    };
    static const effect effects[] = {
        {"sharpen", [](look_params *l) { l->sharpen = 3; }},
        {"bloom", [](look_params *l) { l->lighting = 2; }},
        {"hdr", [](look_params *l) { l->hdr_look = 2; }},
        {"light", [](look_params *l) { l->dynamic_light = 2; }},
        {"all", [](look_params *l) { l->sharpen = 3, l->lighting = 2, l->hdr_look = 2, l->dynamic_light = 2; }},
    };
    hd_avx2 = cpu_avx2();
    hd_merged = 1;
    for (const effect &e : effects) {
        look_params look = look_off();
        look.scale = s;
        look.in_game = 1;
        e.set(&look);
        hd_serial++;
        uint32_t *done = hd_post(big.data(), w, h, w, &look);
        std::string path = std::string(SV_SHOT_DIR) + "/cart_" + e.name + ".png";
        EXPECT_EQ(png_write(path.c_str(), done, w, h, w), 0) << path;
        EXPECT_FALSE(same_picture(done, w, big.data(), w, w, h)) << e.name;
    }
    hd_avx2 = 0;
    hd_merged = 0;
}

} // namespace
