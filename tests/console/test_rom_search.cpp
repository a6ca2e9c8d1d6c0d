// ROM search and migration: which folder entries are candidates, the
// count limit, the Downloads folder and the copy from the old layout.
#include "console_test_util.h"
#include "rom.h"
#include "rom_search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using sv_test::scratch_dir;

namespace {

// Builds small folder trees on disk and checks what the search and migration calls make of them.
// rom_files_in writes paths into fixed-size slots and returns their count,
// rom_downloads_folder_for takes the home folder and the settings file as arguments so that
// invented users can be tried, and bring_over_old_build is judged by the files present afterwards.
// Raw candidates are judged by name and size, so ROM-sized files are simply stretched to length
// and hold zeros.
void sized_file(const std::string &path, uintmax_t size)
{
    { std::ofstream(path, std::ios::binary); }
    fs::resize_file(path, size);
}

// Replaces an existing file but does not create its folder. The temporary stream closes at the end
// of the statement, so the text is on disk before the next call.
void text_file(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string text_of(const std::string &path)
{
    std::vector<uint8_t> b = sv_test::read_file(path);
    return std::string(b.begin(), b.end());
}

TEST(RomSearch, PicksCandidatesByNameAndSize)
{
    scratch_dir dir;
    sized_file(dir / "game.BIN", ROM_SIZE);
    sized_file(dir / "notes.bin", 10);
    sized_file(dir / "x.md", ROM_SIZE);
    sized_file(dir / ".md", ROM_SIZE);       // too short a name
    sized_file(dir / ".bin", ROM_SIZE);
    sized_file(dir / "a.gen", ROM_SIZE);
    sized_file(dir / "b.Gen", ROM_SIZE + 1);
    sized_file(dir / "readme.txt", ROM_SIZE);
    sized_file(dir / "rom.bin.bak", ROM_SIZE);
    // A folder with a fitting name must not be listed.
    fs::create_directory(dir / "folder.bin");
    std::string cart = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    ASSERT_TRUE(sv_test::run_python(dir, "zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED).writestr('r', rom)",
                                    cart, dir / "good.ZIP"));
    // A .zip is opened to look for a usable ROM entry: this one is flagged as encrypted and the
    // next holds only 100 bytes, so neither is listed.
    ASSERT_TRUE(sv_test::run_python(dir, "zipfile.ZipFile(out, 'w').writestr('r', rom)\nset_flag(out, 1)", cart,
                                    dir / "locked.zip"));
    ASSERT_TRUE(sv_test::run_python(dir, "zipfile.ZipFile(out, 'w').writestr('r', rom[:100])", cart,
                                    dir / "small.zip"));
    sized_file(dir / ".zip", 100);
    fs::remove(dir / "make.py");

    // The result is sorted by name, because a directory is read in no set order.
    const std::string expect[] = {"a.gen", "game.BIN", "good.ZIP", "x.md"};
    // A trailing slash must not end up doubled in the paths.
    for (const std::string &folder : {dir.path.string(), dir.path.string() + "/"}) {
        char slots[8][ROM_PATH_SIZE];
        int n = rom_files_in(folder.c_str(), slots, 8);
        ASSERT_EQ(n, 4) << folder;
        for (int i = 0; i < n; i++) EXPECT_EQ(std::string(slots[i]), dir / expect[i]);
    }
    char slots[2][ROM_PATH_SIZE];
    EXPECT_EQ(rom_files_in(dir.path.c_str(), slots, 2), 2);
    // With two slots the first two names in sorted order are kept, not the first two met on disk.
    EXPECT_EQ(std::string(slots[1]), dir / "game.BIN");
    EXPECT_EQ(rom_files_in((dir / "missing").c_str(), slots, 2), 0);
}

TEST(RomSearch, StopsAtTheMaximum)
{
    scratch_dir dir;
    // Counting from 100 gives every name three digits, so sorting by name is also sorting by
    // number and slot 31 holds rom131.
    for (int i = 0; i < 40; i++) sized_file(dir / ("rom" + std::to_string(100 + i) + ".bin"), ROM_SIZE);
    static char slots[40][ROM_PATH_SIZE];
    EXPECT_EQ(rom_files_in(dir.path.c_str(), slots, 32), 32);
    EXPECT_EQ(std::string(slots[31]), dir / "rom131.bin");
    EXPECT_EQ(rom_files_in(dir.path.c_str(), slots, 40), 40);
}

TEST(RomSearch, DownloadsFolder)
{
    scratch_dir dir;
    struct dl_case {
        const char *home;
        const char *user_dirs;  /* contents, nullptr = no file */
        size_t size;
        bool ok;
        const char *result;
    };
    // "/home/ada/Downloads" has 19 characters, so 20 bytes are enough with the terminator and 19
    // are not. "/data/dl//" fits in 9 because the slashes are trimmed before the length counts. A
    // relative entry is ignored in favour of the default, and an empty home with no settings file
    // fails.
    const dl_case cases[] = {
        {"/home/ada", nullptr, 256, true, "/home/ada/Downloads"},
        {"/home/ada", "# xdg\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n", 256, true,
         "/home/ada/Fetched"},
        {"/home/ada", "XDG_DOWNLOAD_DIR=\"/data/dl\"\n", 256, true, "/data/dl"},
        {"/home/ada", "XDG_DOWNLOAD_DIR=\"relative\"\n", 256, true, "/home/ada/Downloads"},
        {"/home/ada", "XDG_DOWNLOAD_DIR=\"$HOME/Fetched/\"\n", 256, true, "/home/ada/Fetched"},
        {"/home/ada", "XDG_DOWNLOAD_DIR=\"/data/dl//\"\n", 9, true, "/data/dl"},
        {"/home/ada", nullptr, 20, true, "/home/ada/Downloads"},
        {"/home/ada", nullptr, 19, false, ""},
        {"", nullptr, 256, false, ""},
    };
    for (const dl_case &c : cases) {
        std::string file = dir / "user-dirs.dirs";
        // Removes the file of the previous case, so that nullptr really means no file.
        fs::remove(file);
        if (c.user_dirs) text_file(file, c.user_dirs);
        char out[256] = "";
        EXPECT_EQ(rom_downloads_folder_for(c.home, file.c_str(), out, c.size), c.ok) << c.result;
        if (c.ok) {
            EXPECT_STREQ(out, c.result);
        }
    }
    char out[1024];
    // This one asks about the real user, whose folders are unknown here, so failure is allowed and
    // only an absolute path is required.
    if (downloads_folder(out, sizeof out)) {
        EXPECT_EQ(out[0], '/');
    }
}

class Migration : public ::testing::Test {
protected:
    scratch_dir dir;
    // Both end in a slash, because file names are appended to them directly.
    std::string base, old;
    void SetUp() override
    {
        base = dir.path.string() + "/";
        // The old layout kept the user's files in build/cmake below the new base.
        old = base + "build/cmake/";
        fs::create_directories(old + "states/deep");
        fs::create_directories(old + "texture_packs/hd");
        text_file(old + "settings.ini", "old settings");
        text_file(old + "save.srm", "old save");
        text_file(old + "save-eu.srm", "eu save");
        text_file(old + "states/slot1.state", "slot");
        text_file(old + "states/deep/x", "deep");
        text_file(old + "stats.ini", "stats");
        text_file(old + "automap-jp.bin", "map");
        text_file(old + "texture_packs/hd/a.png", "png");
        text_file(old + "notes.txt", "not ours");
        // Resembles a save only in how its name begins; the hidden file below contains a whole
        // save name after its dot. Neither may be copied.
        text_file(old + "savegame.txt", "not a save");
        text_file(old + ".save.srm", "hidden");
    }
};

TEST_F(Migration, CopiesTheUsersFilesWithoutOverwriting)
{
    // Already in the new place, so it must win over the old copy, while its presence does not stop
    // the other files from coming over.
    text_file(base + "save.srm", "new save");
    bring_over_old_build(base.c_str());
    const struct {
        const char *name, *text;
    } copied[] = {{"settings.ini", "old settings"}, {"save.srm", "new save"}, {"save-eu.srm", "eu save"},
                  {"states/slot1.state", "slot"},   {"states/deep/x", "deep"}, {"stats.ini", "stats"},
                  {"automap-jp.bin", "map"},        {"texture_packs/hd/a.png", "png"}};
    for (const auto &c : copied) EXPECT_EQ(text_of(base + c.name), c.text) << c.name;
    for (const char *name : {"notes.txt", "savegame.txt", ".save.srm"}) EXPECT_FALSE(fs::exists(base + name)) << name;
}

// settings.ini decides for the whole migration: one in the base means it is already in use, and
// none in the old folder means there is nothing to bring, even though saves and states lie there.
TEST_F(Migration, NothingWhenBaseHasSettingsOrOldHasNone)
{
    text_file(base + "settings.ini", "current");
    bring_over_old_build(base.c_str());
    EXPECT_FALSE(fs::exists(base + "save.srm"));
    EXPECT_EQ(text_of(base + "settings.ini"), "current");

    // Now the base is free again, so only the missing old settings can hold the copy back.
    fs::remove(base + "settings.ini");
    fs::remove(old + "settings.ini");
    bring_over_old_build(base.c_str());
    EXPECT_FALSE(fs::exists(base + "save.srm"));
    EXPECT_FALSE(fs::exists(base + "states"));
}

} // namespace
