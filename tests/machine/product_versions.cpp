// The product's version table: the six releases in their fixed order with
// their SHA-1s and regions, the sound driver's addresses, the header name
// taken from the ROM, and no routine installed for the slots it leaves 0.
#include "bus.h"
#include "patches.h"
#include "recomp.h"
#include "rom.h"
#include "sha1.h"
#include "vdp.h"
#include "widescreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Walks the global version table and drives the code that depends on the current version: routine
// installation, the header name and ROM loading. The tests work on shared globals such as game and
// bus.rom, so those that switch them save the old value and put it back for whatever runs next in
// the process.
TEST(ProductVersions, RecordsOfTheSixReleases)
{
    const struct {
        const char *id, *language;
        int region;
    } expect[] = {{"us", "English", 0},  {"eu", "English (Europe)", 1}, {"fr", "Français", 1},
                  {"de", "Deutsch", 1},  {"es", "Español", 1},          {"jp", "日本語", 2}};
    // Fatal, because the loop below indexes both tables up to 5.
    ASSERT_EQ(game_version_count, 6);
    std::set<std::string> hashes;
    for (int i = 0; i < 6; i++) {
        const game_version *v = game_versions[i];
        SCOPED_TRACE(expect[i].id);
        EXPECT_STREQ(v->id, expect[i].id);
        EXPECT_STREQ(v->language, expect[i].language);
        EXPECT_EQ(v->region, expect[i].region);
        ASSERT_EQ(std::strlen(v->sha1), 40u);
        // Together with the length check this proves the whole string is lowercase hex; strspn
        // alone would accept a longer string with other characters after the first 40.
        EXPECT_EQ(std::strspn(v->sha1, "0123456789abcdef"), 40u) << v->sha1;
        // The set drops duplicates, so two releases sharing a hash would leave fewer than six
        // entries.
        hashes.insert(v->sha1);
        EXPECT_EQ(v->addresses[ADDR_SOUND_FRAME], 0x060000u);
        EXPECT_EQ(v->addresses[ADDR_SOUND_COMMAND], 0x060004u);
        EXPECT_EQ(v->addresses[ADDR_SOUND_TITLE_NOTE], 0x06042Au);
        ASSERT_NE(v->recomp_tables, nullptr);
        EXPECT_EQ(v->recomp_tables[0], nullptr);
        EXPECT_EQ(game_version_by_id(v->id), v);
    }
    EXPECT_EQ(hashes.size(), 6u) << "each release needs its own SHA-1";
}

TEST(ProductVersions, UnknownAddressSlotsInstallNoRoutine)
{
    /* Only the sound driver's slots are known: nothing may be installed at
    ** address 0, and widescreen stays off without the map routines. */
    const game_version *before = game;
    for (int i = 0; i < game_version_count; i++) {
        game = game_versions[i];
        SCOPED_TRACE(game->id);
        recomp_init();
        // Set to a nonzero value first, so that the 0 expected below shows that widescreen_patches
        // cleared it.
        vdp_opts.widescreen = 52;
        widescreen_patches(52);
        EXPECT_EQ(vdp_opts.widescreen, 0);
        EXPECT_EQ(widescreen_pad, 0);
        EXPECT_EQ(patch_cull_left, 0);
        EXPECT_EQ(patched_fn(0), nullptr);
        EXPECT_FALSE(machine_override(0, sprite_cull));
        // Slots are indexed by half the address, since 68000 instructions lie on even addresses;
        // the end address itself is included.
        for (uint32_t a = 0; a <= RECOMP_ROM_END; a += 2)
            if (recomp_fn[a / 2] || recomp_bit(recomp_overridden, a)) {
                // One report per version is enough, and as it is not fatal the remaining versions
                // and the restoring of game still run.
                ADD_FAILURE() << "routine at " << a;
                break;
            }
    }
    game = before;
}

TEST(ProductVersions, HeaderNameComesFromTheLoadedRom)
{
    const game_version *before = game;
    std::vector<uint8_t> saved(bus.rom + 0x150, bus.rom + 0x180);
    // The 17-character title is followed by 31 spaces, so the comparison below also requires the
    // padding to be trimmed.
    std::memset(bus.rom + 0x150, ' ', 48);
    std::memcpy(bus.rom + 0x150, "THE STORY OF VARN", 17);
    for (int i = 0; i < game_version_count; i++) {
        game = game_versions[i];
        EXPECT_STREQ(game_header_name(), "THE STORY OF VARN") << game->id;
    }
    std::memcpy(bus.rom + 0x150, saved.data(), saved.size());
    game = before;
}

TEST(ProductVersions, OtherImagesAreRefusedWithTheirSha1)
{
    std::string cart = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    std::vector<uint8_t> image(ROM_SIZE);
    FILE *f = std::fopen(cart.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The hash covers ROM_SIZE bytes, so a short read would make the expected message meaningless.
    ASSERT_EQ(std::fread(image.data(), 1, ROM_SIZE, f), (size_t)ROM_SIZE);
    std::fclose(f);
    char hex[41];
    sha1_hex(image.data(), ROM_SIZE, hex);

    const game_version *before = game;
    const char *message = bus_load_rom(cart.c_str());
    // Fatal, because building a std::string from a null pointer is undefined.
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message), "SHA-1 " + std::string(hex) + " is not a version of the game");
    // A refused image must leave the current version as it was.
    EXPECT_EQ(game, before);
    EXPECT_EQ(bus_rom_version(cart.c_str()), nullptr);
}

} // namespace
