// A version whose address slots all hold 0, as the releases' routine slots
// do: with widescreen, every cheat and the randomizer set, the settings
// install no native routine anywhere, the picture keeps its own width and
// the statistics that watch game routines see nothing.
#include <gtest/gtest.h>

#include "cheats.h"
#include "instr_hook.h"
#include "machine.h"
#include "machine_test_util.h"
#include "recomp.h"
#include "rom.h"
#include "settings.h"
#include "shell.h"
#include "vdp.h"

#include <cstring>

namespace {

int installed_routines(void)
{
    int n = 0;
    for (uint32_t a = 0; a <= RECOMP_ROM_END; a += 2)
        n += recomp_fn[a / 2] != nullptr || recomp_bit(recomp_overridden, a);
    return n;
}

TEST(UnknownSlots, NothingIsInstalledOrWatched)
{
    const user_settings before = settings;
    settings.widescreen = 1;
    settings.aspect_w = 16;
    settings.aspect_h = 9;
    settings.cheat_health = settings.cheat_spirit = settings.cheat_weapons = 1;
    settings.cheat_attack = 3;
    settings.cheat_speed = 2;
    settings.randomizer = 2;
    for (const char *id : {"us", "bare"}) {
        SCOPED_TRACE(id);
        bool bare = std::strcmp(id, "bare") == 0;
        ASSERT_TRUE(machine_test_boot(id));
        apply_settings();
        uint64_t wait = stat_wait_cycles, native = stat_native_cycles;
        uint32_t ticks = stat_ticks;
        for (int f = 0; f < 120; f++) {
            pad_press_pattern(f);
            cheats_frame();
            machine_run_frame(nullptr, 0);
        }
        if (bare) {
            EXPECT_EQ(installed_routines(), 0);
            EXPECT_EQ(vdp_opts.widescreen, 0);
            EXPECT_EQ(stat_wait_cycles, wait);
            EXPECT_EQ(stat_ticks, ticks);
            EXPECT_EQ(stat_native_cycles, native);
        } else {
            /* The same set-up on the full fixture record does install and watch. */
            EXPECT_EQ(recomp_fn[game->addresses[ADDR_SOUND_COMMAND] / 2], driver_cmd_hook);
            EXPECT_GT(installed_routines(), 24);
            EXPECT_EQ(vdp_opts.widescreen, 52);
            EXPECT_GT(stat_ticks, ticks);
            EXPECT_GT(stat_wait_cycles, wait);
        }
    }
    settings = before;
    apply_settings();
    machine_test_restore();
}

} // namespace
