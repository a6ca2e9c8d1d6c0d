// The product's version table: ids, languages, regions and the sound
// driver's addresses as the releases have them; no file matches a record.
#include "patches.h"
#include "recomp.h"
#include "rom.h"
#include "widescreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ProductVersions, RecordsOfTheSixReleases)
{
    const struct {
        const char *id, *language;
        int region;
    } expect[] = {{"us", "English", 0},  {"eu", "English (Europe)", 1}, {"fr", "Français", 1},
                  {"de", "Deutsch", 1},  {"es", "Español", 1},          {"jp", "日本語", 2}};
    ASSERT_EQ(game_version_count, 6);
    for (int i = 0; i < 6; i++) {
        const game_version *v = game_versions[i];
        EXPECT_STREQ(v->id, expect[i].id);
        EXPECT_STREQ(v->language, expect[i].language);
        EXPECT_EQ(v->region, expect[i].region);
        EXPECT_STREQ(v->sha1, "");
        EXPECT_EQ(v->addresses[ADDR_SOUND_FRAME], 0x060000u);
        EXPECT_EQ(v->addresses[ADDR_SOUND_COMMAND], 0x060004u);
        EXPECT_EQ(v->addresses[ADDR_SOUND_TITLE_NOTE], 0x06042Au);
        ASSERT_NE(v->recomp_tables, nullptr);
        EXPECT_EQ(v->recomp_tables[0], nullptr);
        EXPECT_EQ(game_version_by_id(v->id), v);
    }
}

TEST(ProductVersions, UnknownAddressSlotsInstallNoRoutine)
{
    /* The releases' routine addresses are not known, so their slots hold 0:
    ** nothing may be installed at address 0. */
    const game_version *before = game;
    for (int i = 0; i < game_version_count; i++) {
        game = game_versions[i];
        recomp_init();
        widescreen_patches(52);
        EXPECT_EQ(patched_fn(0), nullptr) << game->id;
        EXPECT_EQ(recomp_fn[0], nullptr) << game->id;
        EXPECT_FALSE(recomp_bit(overridden, 0)) << game->id;
        widescreen_patches(0);
    }
    game = before;
}

TEST(ProductVersions, TestCartridgeIsNoRelease)
{
    std::string cart = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    const char *message = bus_load_rom(cart.c_str());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::strncmp(message, "SHA-1 ", 6), 0) << message;
    EXPECT_EQ(game, nullptr);
}

} // namespace
