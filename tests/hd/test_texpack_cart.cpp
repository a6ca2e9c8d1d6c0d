// Texture packs on the test cartridge: the tiles it shows are dumped, the
// dump is loaded back as a pack of 8 x 8 pictures and as one of 16 x 16
// pictures made by nearest neighbour, and with the Sharp scaler, the
// original colour tone and no shadow/highlight the composed picture equals
// the picture without a pack at every scale.
#include "hd_compose.h"
#include "hd_scale.h"
#include "hd_test_util.h"
#include "machine.h"
#include "machine_test_util.h"
#include "motion.h"
#include "pack_files.h"
#include "png.h"
#include "texpack.h"
#include "vdp.h"
#include "widescreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint32_t> native(480 * 240);

/* The cartridge with the pack hooks on as well. */
bool boot(int extra)
{
    if (!hd_test_boot(extra))
        return false;
    vdp_opts.texpack = 1;
    vdp_hooks.pack_tile = texpack_tile;
    vdp_hooks.pack_frame = texpack_frame;
    return true;
}

/* Copies every dumped picture into pack folder `to`, enlarged `factor`
** times by repeating pixels. */
int make_pack(const std::string &dump, const std::string &to, int factor)
{
    int n = 0;
    for (const auto &e : fs::directory_iterator(dump)) {
        int w = 0, h = 0;
        uint32_t *px = png_read(e.path().c_str(), &w, &h);
        EXPECT_NE(px, nullptr) << e.path();
        if (!px) continue;
        int side = w * factor;
        std::vector<uint32_t> big((size_t)side * side);
        for (int y = 0; y < side; y++)
            for (int x = 0; x < side; x++) big[(size_t)y * side + x] = px[(y / factor) * w + x / factor];
        std::free(px);
        EXPECT_EQ(png_write_rgba((to + e.path().filename().string()).c_str(), big.data(), side, side), 0);
        n++;
    }
    return n;
}

TEST(TexpackCart, DumpedTilesLoadedBackGiveThePictureWithoutAPack)
{
    pack_base base("cart");
    const vdp_services hooks = vdp_hooks;
    hd_scaler = HD_SCALER_SHARP;
    ASSERT_TRUE(boot(0));
    texpack_dump(base.dir.c_str(), true);
    for (int f = 0; f < 40; f++) machine_run_frame(native.data(), 480);
    texpack_dump(base.dir.c_str(), false);
    int tiles = make_pack(base.dump_dir(), base.pack("rt8"), 1);
    EXPECT_GT(tiles, 8);
    EXPECT_EQ(make_pack(base.dump_dir(), base.pack("rt16"), 2), tiles);

    const struct {
        const char *pack;
        int extra;
    } runs[] = {{"rt8", 0}, {"rt16", 0}, {"rt16", 40}};
    for (const auto &[pack, extra] : runs) {
        ASSERT_TRUE(boot(extra));
        ASSERT_EQ(texpack_load(base.dir.c_str(), pack), tiles) << pack;
        for (int f = 0; f < 45; f++) {
            machine_run_frame(native.data(), 480);
            if (f != 40 && f != 44) continue;
            ASSERT_EQ(hd_frame.width, vdp_screen_width() + 2 * extra);
            for (int scale : {1, 2, 3, 4, 6}) {
                hd_texpack = 0;
                ASSERT_TRUE(hd_compose(scale));
                std::vector<uint32_t> plain(hd_px, hd_px + (size_t)hd_w * hd_h);
                hd_texpack = 1;
                ASSERT_TRUE(hd_compose(scale));
                ASSERT_GT(hd_buf.tex_cap, 0u);
                // The pack's texels decide the picture where its tiles are.
                size_t opaque = 0;
                for (int layer = 0; layer < 3; layer++)
                    for (size_t i = 0; i < plain.size(); i++) opaque += hd_buf.tex_layer[layer][i] >= 0xFF000000u;
                EXPECT_GT(opaque, plain.size() / 4) << pack << " extra " << extra << " scale " << scale;
                std::vector<uint32_t> packed(hd_px, hd_px + (size_t)hd_w * hd_h);
                ASSERT_EQ(packed, plain) << pack << " extra " << extra << " frame " << f << " scale " << scale;
            }
        }
    }
    hd_texpack = 0;
    vdp_hooks = hooks;
    hd_test_unhook();
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
}

} // namespace
