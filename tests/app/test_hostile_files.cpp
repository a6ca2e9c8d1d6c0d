// Every reader of a user file, given a FIFO or a folder where its file
// should be: each refuses it at once with its own failure (no hang, no
// huge allocation) and leaves what it fills as a missing file would. Every
// writer, given a link to a FIFO or to a device node: each writes nothing,
// says so and leaves the folder as it was.
#include <gtest/gtest.h>

#include "hostile_fs.h"

#include "bus.h"
#include "automap.h"
#include "instr_hook.h"
#include "launcher_art.h"
#include "machine_test_util.h"
#include "menu_sounds.h"
#include "outfit.h"
#include "play_stats.h"
#include "preview.h"
#include "png.h"
#include "rom.h"
#include "rom_search.h"
#include "settings.h"
#include "shell.h"
#include "slots.h"
#include "vdp.h"

#include <cstring>
#include <string>

namespace {

// Two tables of lambdas drive the two tests here. For each kind of node and each row, a test
// prepares a base folder, puts the node, or a link to it, where the file belongs, and runs the
// row's lambda through run_apart, where 0 means it came back with true. Reader rows judge the
// outcome themselves and return it. Writer rows only make the call, and the parent judges them
// from the captured stderr and from a record of the folder taken before and after. The settings
// copied here are assigned again inside each child before its row runs.
const user_settings initial_settings = settings;

// refused runs in the child after settings and slots have been pointed at base. It returns true
// only if the reader failed in its expected way and left its target alone.
struct reader_case {
    const char *name;
    const char *file;  // in the base folder, where the hostile entry goes
    bool (*refused)(const std::string &base);
};

// True when save RAM is wholly 0xFF, which is how load_sram must leave it when there is no usable
// save.
bool all_ff(void)
{
    for (uint8_t b : bus.sram)
        if (b != 0xFF) return false;
    return true;
}

const reader_case readers[] = {
    {"settings.ini", "settings.ini",
     [](const std::string &b) {
         // 42 is a marker: a load that reset the settings or parsed anything into the volume would
         // change it.
         settings.volume = 42;
         settings_load((b + "settings.ini").c_str());
         return settings.volume == 42;
     }},
    {"ROM", "game.md",
     [](const std::string &b) {
         const char *e = bus_load_rom((b + "game.md").c_str());
         // Only the first 11 characters, the length of "cannot open", are compared, so the rest of
         // the message may vary. A null e means the ROM was accepted, and it is tested first
         // because strncmp needs a string.
         return e && std::strncmp(e, "cannot open", 11) == 0;
     }},
    {"zipped ROM", "game.zip",
     [](const std::string &b) { return bus_load_rom((b + "game.zip").c_str()) != nullptr; }},
    {"ROM path check", "game.md",
     [](const std::string &b) {
         // settings_have_rom takes no path, so the one to check has to be in the settings first.
         std::snprintf(settings.rom_path, sizeof settings.rom_path, "%sgame.md", b.c_str());
         return !settings_have_rom();
     }},
    {"ROM search, raw", "game.bin",
     [](const std::string &b) {
         static char found[4][ROM_PATH_SIZE];
         return rom_files_in(b.c_str(), found, 4) == 0;
     }},
    {"ROM search, zip", "game.zip",
     [](const std::string &b) {
         static char found[4][ROM_PATH_SIZE];
         return rom_files_in(b.c_str(), found, 4) == 0;
     }},
    {"user-dirs.dirs", "user-dirs.dirs",
     [](const std::string &b) {
         char out[256];
         // Here refusal is not a false return: the call must still succeed, falling back to
         // Downloads under the given home.
         return rom_downloads_folder_for("/home/someone", (b + "user-dirs.dirs").c_str(), out, sizeof out) &&
                std::strcmp(out, "/home/someone/Downloads") == 0;
     }},
    {"slot state", "states/slot1.state", [](const std::string &) { return !slot_load(1); }},
    {"slot thumbnail", "states/slot1.thumb",
     [](const std::string &b) {
         // An empty state file is put beside the hostile thumbnail. The slot must still be
         // reported, only without pixels.
         FILE *f = std::fopen((b + "states/slot1.state").c_str(), "wb");
         if (f) std::fclose(f);
         slot_info info;
         bool ok = slot_read_info(1, &info) && !info.pixels;
         slot_info_free(&info);
         return ok;
     }},
    {"save.srm", "save.srm",
     [](const std::string &) {
         // Zeroed first so that the 0xFF bytes can only come from load_sram itself.
         std::memset(bus.sram, 0, sizeof bus.sram);
         load_sram();
         return all_ff();
     }},
    {"menu_sounds.cache", "menu_sounds.cache",
     [](const std::string &) {
         load_menu_sounds();
         return menu_pcm[0] == nullptr && menu_pcm_frames[0] == 0;
     }},
    {"coverage.bin", "coverage.bin",
     [](const std::string &b) {
         // This row passes by returning at all; a hang or a crash reaches the parent as result 2
         // or 3.
         save_coverage(b.c_str());
         return true;  // merged nothing, and came back
     }},
    {"automap.bin", "automap.bin",
     [](const std::string &b) {
         // Emptied first, so any pixels found afterwards would have come from the file.
         automap_reset();
         automap_load(b.c_str());
         for (const automap_area &a : automap.areas)
             if (a.pixels) return false;
         return true;
     }},
    {"stats.ini", "stats.ini",
     [](const std::string &b) {
         total = play_totals{};
         total.defeated = 42;
         combat_stats_load(b.c_str());
         return total.defeated == 42;
     }},
    {"preview_frame.cache", "preview_frame.cache",
     [](const std::string &b) {
         // 7 is a marker width that a failed load must not overwrite.
         hd_frame.width = 7;
         return !preview_load(b.c_str()) && hd_frame.width == 7;
     }},
    {"PNG", "picture.png",
     [](const std::string &b) {
         int w = 0, h = 0;
         uint32_t *px = png_read((b + "picture.png").c_str(), &w, &h);
         return px == nullptr && w == 0 && h == 0;
     }},
};

TEST(HostileFiles, EveryReaderRefusesFifosAndFolders)
{
    for (const char *kind : {"fifo", "folder", "device"}) {
        for (const reader_case &r : readers) {
            // Names are appended to base directly, so it has to end in a slash. The states folder
            // must exist before a node can be placed inside it.
            std::string base = hostile_folder("readers");
            ::mkdir((base + "states").c_str(), 0755);
            std::string at = base + r.file;
            if (!make_node(at, kind)) {
                // Only a device node may be impossible to make; failing to make a FIFO or a folder
                // stops the test. The break leaves the loop over readers, and as device is the
                // last kind, the others have already run.
                ASSERT_STREQ(kind, "device") << at;
                std::printf("no device node here: left out\n");
                break;
            }
            // In a child: a reader that blocks on the FIFO is killed, not waited for.
            int result = run_apart([&] {
                // Several rows ignore base, such as the slot state and save.srm ones, so their
                // paths depend on these calls coming before refused.
                settings = initial_settings;
                rom_ok = 0;
                settings_set_base(base.c_str());
                slot_init(base.c_str());
                game = game_version_by_id("us");
                return r.refused(base);
            });
            EXPECT_EQ(result, 0) << r.name << " with a " << kind << " at " << r.file
                                 << (result == 2 ? ": blocked" : result == 3 ? ": crashed" : ": not refused");
        }
    }
}

// write returns nothing, so a writer's failure has to show in its message on stderr.
struct writer_case {
    const char *file;  // in the base folder: a link to the node goes here
    void (*write)(const std::string &base);
};

const writer_case writers[] = {
    {"settings.ini", [](const std::string &b) { settings_save((b + "settings.ini").c_str()); }},
    {"automap.bin", [](const std::string &b) { automap_save(b.c_str()); }},
    {"stats.ini", [](const std::string &b) { combat_stats_save(b.c_str()); }},
    {"save.srm",
     [](const std::string &) {
         // Both are set so that save_sram really tries to write; if it skipped the save, the
         // expected message would be absent and the row would fail.
         shell_headless = 0;
         bus.sram_dirty = 1;
         save_sram();
     }},
    {"menu_sounds.cache", [](const std::string &b) { launcher_make_menu_sounds((b + "menu_sounds.cache").c_str()); }},
    {"launcher_art.cache",
     [](const std::string &b) {
         // 64 entries cover the 8 x 8 image, which is passed for both pictures.
         static uint32_t px[64];
         static uint8_t mask[64];
         art_image one = {8, 8, px, mask};
         art_cache_write((b + "launcher_art.cache").c_str(), &one, &one);
     }},
    {"coverage.bin", [](const std::string &b) { save_coverage(b.c_str()); }},
    {"states/slot1.state", [](const std::string &) { slot_save(1, nullptr, 0, 0, 0); }},
    {"preview_frame.cache",
     [](const std::string &b) {
         hd_frame.width = 8;
         hd_frame.height = 8;
         preview_save(b.c_str());
     }},
    {"player_preview.cache",
     [](const std::string &b) {
         vdp_player_w = vdp_player_h = 8;
         outfit_preview_save(b.c_str());
     }},
};

TEST(HostileFiles, EveryWriterLeavesLinkedNodesAlone)
{
    // Booted once in the parent, before the loops, so that each child starts with a running
    // machine.
    ASSERT_TRUE(machine_test_boot("us"));
    for (const char *kind : {"fifo", "device"}) {
        for (const writer_case &w : writers) {
            std::string base = hostile_folder("writers");
            ::mkdir((base + "states").c_str(), 0755);
            if (!make_node(base + "node", kind)) {
                std::printf("no %s node here: left out\n", kind);
                break;
            }
            // A relative link is resolved from the folder that holds it: states/slot1.state needs
            // ../node to reach the node in base, while settings.ini needs just node.
            std::string at = base + w.file, to = std::strchr(w.file, '/') ? "../node" : "node";
            ASSERT_EQ(::symlink(to.c_str(), at.c_str()), 0) << at;
            // A bystander file, so that the record also shows damage to something the writer was
            // never given.
            FILE *other = std::fopen((base + "other.ini").c_str(), "wb");
            ASSERT_TRUE(other);
            std::fputs("mine\n", other);
            std::fclose(other);
            // Taken once the node, the link and other.ini are all in place, so any difference
            // later, such as a leftover temporary file or a replaced link, is the writer's doing.
            const auto before = folder_record(base);
            // Capture starts before run_apart so that what the child prints is caught too.
            testing::internal::CaptureStderr();
            int result = run_apart([&] {
                settings = initial_settings;
                // Must follow the line above, which overwrites the whole of settings, path
                // included.
                std::snprintf(settings.rom_path, sizeof settings.rom_path, "%s/sandveil-test-us.bin", SV_CART_DIR);
                settings_set_base(base.c_str());
                slot_init(base.c_str());
                w.write(base);
                return true;
            }, 60);
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(result, 0) << w.file << " linked to a " << kind << (result == 2 ? ": blocked" : ": crashed");
            // The message must name the link's own path, not the node it leads to.
            EXPECT_NE(err.find("could not save " + at + ": not a regular file\n"), std::string::npos)
                << w.file << " linked to a " << kind << ": " << err;
            EXPECT_EQ(folder_record(base), before) << w.file << " linked to a " << kind;
        }
    }
    machine_test_restore();
}

} // namespace
