// Particles on the test cartridge in play: the walking hero kicks up the
// ground under his feet, the spirit gives off wisps and the magic object
// embers; the scene is composed and drawn at scale 4 and written as
// fx_scene_4x.png into the test's folder for a look.
#include "fx.h"
#include "hd_compose.h"
#include "hd_post.h"
#include "hd_scale.h"
#include "machine.h"
#include "machine_test_util.h"
#include "motion.h"
#include "png.h"
#include "settings.h"
#include "bus.h"
#include "vdp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(FxCart, WalkingHeroAndSpiritsGiveTheirParticles)
{
    ASSERT_TRUE(machine_test_boot("us"));
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    vdp_opts.capture = 1;
    machine_block_hook = motion_block;
    const vdp_services hooks = vdp_hooks;
    vdp_hooks.player_entries = motion_player_entries;
    vdp_hooks.entry_owner = motion_entry_owner;
    motion_reset();
    vdp_color_refresh();
    fx = fx_state{};
    fx.rng = 12345;
    settings.footsteps = settings.elements = 1;
    std::vector<uint32_t> native(480 * 240);
    int seen[7] = {};
    for (int f = 0; f < 150; f++) {
        bus.ram[0x173D] = 1; // the game's "in play" flag, which this cartridge does not keep
        machine_run_frame(native.data(), 480);
        fx_game_frame(&hd_frame, 1, 0, 0);
        for (int i = 0; i < fx.nparts; i++)
            if (fx.parts[i].age == 0) seen[fx.parts[i].kind]++;
    }
    EXPECT_GT(seen[FX_GRASS] + seen[FX_DUST], 0) << "footsteps";
    EXPECT_GT(seen[FX_WISP], 0) << "the spirit's shadow colours";
    EXPECT_GT(seen[FX_EMBER], 0) << "the magic object's fire colours";
    EXPECT_EQ(seen[FX_LEAF] + seen[FX_DROP] + seen[FX_RING], 0);

    hd_scaler = HD_SCALER_EDGE;
    ASSERT_TRUE(hd_compose(4));
    look_params look{};
    look.in_game = 1;
    look.scale = 4;
    std::vector<uint32_t> before(hd_px, hd_px + (size_t)hd_w * hd_h);
    fx_draw(hd_px, hd_w, hd_h, &look);
    EXPECT_NE(std::vector<uint32_t>(hd_px, hd_px + (size_t)hd_w * hd_h), before);
    std::string out = std::string(::testing::TempDir()) + "fx_scene_4x.png";
    EXPECT_EQ(png_write(out.c_str(), hd_px, hd_w, hd_h, hd_w), 0);
    std::printf("scene: %s (%d particles)\n", out.c_str(), fx.nparts);

    fx_clear();
    vdp_hooks = hooks;
    machine_block_hook = nullptr;
    machine_test_restore();
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
}

} // namespace
