// The launcher: its art capture and SVA4 cache on the test cartridge, the
// capture's picture rules, focus and tab logic, the hit test, row values,
// switches that follow their settings, the hints' fit in their box and the
// case title's and key hints' fit in their panels (with pictures of a
// 48-character title to look at).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "file_dialog.h"
#include "file_io.h"
#include "launcher.h"
#include "launcher_art.h"
#include "options.h"
#include "png.h"
#include "rom.h"
#include "settings.h"
#include "ui_kit.h"

namespace {

std::string temp_folder()
{
    // mkdtemp writes the folder's name over the X's, so this must be a writable array. The slash
    // added below lets callers append file names directly.
    char name[] = "/tmp/sv-launcher-XXXXXX";
    return std::string(mkdtemp(name)) + "/";
}

std::vector<uint8_t> read_file(const std::string& path)
{
    size_t size = 0;
    uint8_t* data = file_read_all(path.c_str(), 0, 1u << 26, &size);
    // A file that cannot be read gives no data and so an empty vector, which the test without a
    // ROM relies on to show that no cache was written.
    std::vector<uint8_t> v(data, data + (data ? size : 0));
    std::free(data);
    return v;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_TRUE(file_replace_bytes(path.c_str(), bytes.data(), bytes.size(), nullptr, 0));
}

void use_cart(const std::string& base)
{
    // The cache is written below the settings' base, so a fresh folder keeps a test from finding
    // an earlier cache.
    settings_set_base(base.c_str());
    std::snprintf(settings.rom_path, sizeof settings.rom_path, "%s/sandveil-test-us.bin", SV_CART_DIR);
}

void put32(std::vector<uint8_t>* v, size_t at, int32_t x)
{
    // Lowest byte first, as the cache stores its numbers: 321 becomes 0x41, 0x01, 0, 0 and -1 four
    // times 0xFF. The vector must already reach at + 3.
    for (int i = 0; i < 4; i++) (*v)[at + i] = (uint8_t)(x >> (8 * i));
}

}  // namespace

TEST(LauncherArt, CapturedOnceThenReadFromTheCacheAndRecapturedWhenDamaged)
{
    std::string base = temp_folder();
    use_cart(base);
    // The counter runs on through the whole process, so the tests compare it with its value before
    // a call rather than with 0.
    long before = art_frames_run;
    art_prepare();
    ASSERT_EQ(rom_ok, 1);
    ASSERT_GT(armlet.width, 0) << "the cartridge's armlet scene was not found";
    ASSERT_GT(logo.width, 0) << "the cartridge's logo scene was not found";
    EXPECT_GT(art_frames_run, before);
    // A copy, since the next art_prepare fills the global images again.
    std::vector<uint32_t> arm(armlet.pixels, armlet.pixels + armlet.width * armlet.height);
    int aw = armlet.width, ah = armlet.height, lw = logo.width, lh = logo.height;
    std::string cache = base + "launcher_art.cache";
    std::vector<uint8_t> good = read_file(cache);
    // The layout: 4 bytes of magic, then for each picture 8 bytes of width and height and 5 bytes
    // a pixel, 4 for the colour and 1 for the mask.
    ASSERT_EQ(good.size(), 4 + 8 + (size_t)aw * ah * 5 + 8 + (size_t)lw * lh * 5);
    EXPECT_EQ(std::memcmp(good.data(), "SVA4", 4), 0);

    // The second start reads the file and runs no frame.
    before = art_frames_run;
    art_prepare();
    EXPECT_EQ(art_frames_run, before);
    ASSERT_EQ(armlet.width, aw);
    ASSERT_EQ(armlet.height, ah);
    EXPECT_EQ(std::vector<uint32_t>(armlet.pixels, armlet.pixels + aw * ah), arm);
    EXPECT_EQ(logo.width, lw);

    // Damaged files are captured over, and a good file is written back.
    struct damage {
        const char* what;
        size_t keep;       // bytes kept (0: all)
        size_t at;         // where to write `value` (SIZE_MAX: nowhere)
        int32_t value;
    };
    // 12 is the magic plus the armlet's width and height; its pixels and mask follow. The logo's
    // width is at this offset and its height 4 bytes on.
    const size_t logo_at = 12 + (size_t)aw * ah * 5;
    const damage cases[] = {
        {"truncated in the armlet", 40, SIZE_MAX, 0},
        {"truncated in the logo", good.size() - 3, SIZE_MAX, 0},
        {"wrong magic", 0, 0, 0x35415653},  // "SVA5"
        {"armlet too wide", 0, 4, 321},
        {"armlet height negative", 0, 8, -1},
        {"armlet width 0", 0, 4, 0},
        {"logo too high", 0, logo_at + 4, 225},
    };
    for (const damage& d : cases) {
        // Each case starts from the good file, so it holds one kind of damage only.
        std::vector<uint8_t> bad = good;
        if (d.keep) bad.resize(d.keep);
        if (d.at != SIZE_MAX) put32(&bad, d.at, d.value);
        write_file(cache, bad);
        before = art_frames_run;
        art_prepare();
        EXPECT_GT(art_frames_run, before) << d.what;
        EXPECT_EQ(armlet.width, aw) << d.what;
        // Byte for byte the same file: capturing the same cartridge again must give the same
        // pictures, or this fails.
        EXPECT_EQ(read_file(cache), good) << d.what;
    }
}

TEST(LauncherArt, CacheRecordsParse)
{
    art_image a{}, l{};
    // A 2 x 1 armlet and no logo.
    std::vector<uint8_t> f = {'S', 'V', 'A', '4', 2, 0, 0, 0, 1, 0, 0, 0, 0x33, 0x22, 0x11, 0, 6, 5, 4, 0, 0xFF, 0,
                              0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(art_cache_parse(f.data(), f.size(), &a, &l));
    // The record is 12 + 2 * 5 + 8 = 30 bytes. The colours come first, lowest byte first, so 33 22
    // 11 00 reads as 0x112233; the two mask bytes follow them.
    EXPECT_EQ(a.width, 2);
    EXPECT_EQ(a.pixels[0], 0x112233u);
    EXPECT_EQ(a.mask[0], 0xFF);
    EXPECT_EQ(l.width, 0);
    // A logo of width 0 but height 5 is still no logo.
    f[26] = 5;
    EXPECT_TRUE(art_cache_parse(f.data(), f.size(), &a, &l));
    EXPECT_EQ(l.width, 0);
    // Three bytes do not even hold the magic. The failed parse also empties the armlet left from
    // the calls above, so no old picture lingers.
    EXPECT_FALSE(art_cache_parse(f.data(), 3, &a, &l));
    EXPECT_EQ(a.width, 0);
    art_free(&a);
    art_free(&l);
}

TEST(LauncherArt, CachePathCarriesTheVersion)
{
    struct {
        const char* id;
        const char* want;
    } cases[] = {{"us", "/p/launcher_art.cache"}, {"eu", "/p/launcher_art-eu.cache"}, {"jp", "/p/launcher_art-jp.cache"}};
    // game is shared by the whole program and is put back after the loop. The us version has no
    // suffix in its cache name; the others carry their id.
    const game_version* saved = game;
    for (auto& c : cases) {
        game = game_version_by_id(c.id);
        ASSERT_NE(game, nullptr) << c.id;
        char out[1100];
        ASSERT_TRUE(art_cache_path("/p/", out, sizeof out));
        EXPECT_STREQ(out, c.want);
    }
    game = saved;
}

TEST(LauncherArt, AcceptanceRules)
{
    // The first number must lie less than 40 from the last: 4989 and 4911 are 39 away from 4950,
    // 4990 is 40. It must also exceed 4000, the second must stay under 35,840 and the flag must be
    // set.
    EXPECT_TRUE(art_armlet_accepts(4989, 6000, true, 4950));
    EXPECT_FALSE(art_armlet_accepts(4990, 6000, true, 4950));
    EXPECT_TRUE(art_armlet_accepts(4911, 6000, true, 4950));
    EXPECT_FALSE(art_armlet_accepts(4000, 6000, true, 4000));
    EXPECT_TRUE(art_armlet_accepts(4001, 35839, true, 4001));
    EXPECT_FALSE(art_armlet_accepts(4001, 35840, true, 4001));
    EXPECT_FALSE(art_armlet_accepts(5000, 6000, false, 5000));
    EXPECT_FALSE(art_armlet_accepts(5000, 6000, true, -1000));  // the first check never accepts
    // The logo has its own limits: the first number over 900, the second over 25,000, and less
    // than 20 between the first and the last (901 against 920 is 19).
    EXPECT_TRUE(art_logo_accepts(901, 25001, 920));
    EXPECT_FALSE(art_logo_accepts(901, 25001, 921));
    EXPECT_FALSE(art_logo_accepts(900, 30000, 900));
    EXPECT_FALSE(art_logo_accepts(1000, 25000, 1000));
}

TEST(LauncherArt, HolesTakeTheFirstInsideNeighbourInScanOrder)
{
    // 3 x 3: all inside but the centre; the centre joins with the top-left colour.
    uint32_t px[9] = {1, 2, 3, 4, 99, 6, 7, 8, 9};
    uint8_t mask[9] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // The image only points at the arrays above, so the fill shows in px and mask. It does not own
    // them and must not be passed to art_free.
    art_image img{3, 3, px, mask};
    art_fill_holes(&img);
    EXPECT_EQ(mask[4], 0xFF);
    EXPECT_EQ(px[4], 1u);
    // Only 4 of 8 inside: stays out; the first inside neighbour here is (1,0).
    uint32_t px2[9] = {1, 2, 3, 4, 99, 6, 7, 8, 9};
    uint8_t m2[9] = {0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    art_image i2{3, 3, px2, m2};
    art_fill_holes(&i2);
    EXPECT_EQ(m2[4], 0);
    m2[0] = 0;
    m2[2] = 0xFF;
    m2[8] = 0xFF;  // now 5 inside, first in scan order is (1,0) = 2
    // Six of the eight neighbours are inside by now, which is enough; four were not. The top left
    // one is still outside, so the scan goes on to (1,0) for the colour.
    art_fill_holes(&i2);
    EXPECT_EQ(m2[4], 0xFF);
    EXPECT_EQ(px2[4], 2u);
}

TEST(LauncherArt, NoRomOrABadOneCapturesNothing)
{
    std::string base = temp_folder();
    settings_set_base(base.c_str());
    // An empty path stands for "no ROM chosen", which the status line words differently from a
    // file that is not the game.
    settings.rom_path[0] = 0;
    art_prepare();
    EXPECT_EQ(rom_ok, 0);
    std::snprintf(settings.rom_path, sizeof settings.rom_path, "%snot-a-rom.bin", base.c_str());
    write_file(settings.rom_path, std::vector<uint8_t>(1000, 7));
    long before = art_frames_run;
    art_prepare();
    EXPECT_EQ(rom_ok, 0);
    EXPECT_EQ(armlet.width, 0);
    // The file is turned down before any frame runs, so neither a picture nor a cache comes of it.
    EXPECT_EQ(art_frames_run, before);
    EXPECT_TRUE(read_file(base + "launcher_art.cache").empty());
    launcher_refresh_status();
    EXPECT_STREQ(rom_status, "Not a version of the game");
    settings.rom_path[0] = 0;
    // The status text is worked out on request; clearing the path alone does not change it.
    launcher_refresh_status();
    EXPECT_STREQ(rom_status, "Not selected");
}

TEST(Launcher, FocusWrapsAndTabSwitchKeepsTheFocusOnARow)
{
    ui = launcher_ui{};
    ui.tab = 0;
    ui.focus = -1;
    // The focus runs in a ring: -1, the tab's rows, the buttons with QUIT last, then -1 again.
    move_selection(-1);
    EXPECT_EQ(ui.focus, LAUNCHER_QUIT);
    move_selection(+1);
    EXPECT_EQ(ui.focus, -1);
    move_selection(+1);
    EXPECT_EQ(ui.focus, 0);
    ui.focus = 8;
    ui.now = 3;
    launcher_switch_tab(3);
    EXPECT_EQ(ui.tab, 3);
    EXPECT_EQ(ui.tab_from, 0);
    // Tab 3 has rows 0 to 4, so a focus on row 8 is brought back to its last row. Without that the
    // focus would name a row the tab does not have.
    EXPECT_EQ(ui.focus, 4);
    EXPECT_EQ(ui.snap, 1);
    EXPECT_FLOAT_EQ(ui.tab_changed_at, 3);
    ui.focus = 4;
    move_selection(+1);
    // PLAY follows directly after a tab's last row.
    EXPECT_EQ(ui.focus, LAUNCHER_PLAY);
}

TEST(Launcher, HitTest)
{
    ASSERT_TRUE(ui_begin(1280, 720));
    ui = launcher_ui{};
    ui.tab = 3;
    // render lays out the targets that hit_test looks through, so it has to run before the first
    // question and again after the tab changes.
    render(1.0f);
    // The answers are row numbers, 100 and 101 for PLAY and QUIT, 200 to 202 for the player's
    // buttons, 300 plus the tab, and -2 for nothing. Tabs are 89 units wide from 678, so 766.9 is
    // still tab 0 and 767 is tab 1; the last of the six ends at 1212.
    struct {
        float x, y;
        int want;
    } cases[] = {
        {678, 54, 300},  {766.9f, 123, 300}, {767, 60, 301}, {1211, 60, 305}, {1212, 60, -2}, {700, 150, 0},   {1204, 189, 0},
        {700, 190, 1},   {700, 349, 4},      {700, 351, -2}, {874, 476, 200}, {944, 476, 201}, {1014, 496, 202},
        {692, 574, 100}, {1022, 628, 100},   {1046, 600, 101}, {1030, 600, -2}, {10, 10, -2},
    };
    for (auto& c : cases) EXPECT_EQ(hit_test(c.x, c.y), c.want) << c.x << "," << c.y;
    ui.tab = 0;
    render(1.0f);
    // Rows are 40 units high from 150, so row 8 spans 470 to 510 and takes in both points.
    EXPECT_EQ(hit_test(700, 500), 8);
    EXPECT_EQ(hit_test(874, 476), 8);  // the music buttons are only on MUSIC
}

// Every tab, row and button the launcher draws, on every tab and at two
// canvas sizes: the point at the centre of its area finds it again.
TEST(Launcher, TheCentreOfEveryDrawnTargetFindsIt)
{
    for (int width : {1280, 1920}) {
        ASSERT_TRUE(ui_begin(width, width * 9 / 16));
        for (int tab = 0; tab < LAUNCHER_TABS; tab++) {
            SCOPED_TRACE(testing::Message() << width << " wide, tab " << tab);
            ui = launcher_ui{};
            // tab_from equals tab, so no switch between tabs is under way and only this tab is
            // drawn.
            ui.tab = ui.tab_from = tab;
            render(2.0f);
            std::vector<ui_hit> drawn(ui_hits, ui_hits + ui_hit_count);
            // Indexed by the kind of target. A kind added after UI_HIT_VALUE needs a longer array
            // here.
            int count[UI_HIT_VALUE + 1] = {};
            for (const ui_hit& h : drawn) {
                float x, y;
                ui_hit_centre(h, &x, &y);
                // A tab's area stores the bare tab number, while hit_test adds HIT_TAB to tell
                // tabs from rows. The other kinds come back as stored.
                EXPECT_EQ(hit_test(x, y), h.kind == UI_HIT_TAB ? HIT_TAB + h.id : h.id) << x << "," << y;
                count[h.kind]++;
            }
            EXPECT_EQ(count[UI_HIT_TAB], LAUNCHER_TABS);
            EXPECT_EQ(count[UI_HIT_ROW], launcher_tab_row_count[tab]);
            EXPECT_EQ(count[UI_HIT_BUTTON], tab == LAUNCHER_MUSIC_TAB ? 5 : 2) << "PLAY, QUIT and the player's";
            EXPECT_EQ(count[UI_HIT_SLIDER], tab == LAUNCHER_MUSIC_TAB ? 1 : 0);
        }
    }
}

TEST(Launcher, RowValues)
{
    char v[96];
    const char* prompt;
    std::snprintf(rom_status, sizeof rom_status, "Verified \xE2\x9C\x93");
    row_value(&tab_rows[2][0], nullptr, v, &prompt);
    EXPECT_STREQ(v, "Verified \xE2\x9C\x93");
    EXPECT_STREQ(prompt, "Enter to choose\xE2\x80\xA6");
    row_value(&tab_rows[2][6], nullptr, v, &prompt);
    EXPECT_STREQ(v, "Keyboard & controller");
    music_player st{};
    st.thread_up = 1;
    st.playing = 1;
    st.track = 4;
    // Tracks count from 0 but are shown from 1, so track 4 reads "Track 05". The track equal to
    // title_song, 12 here, gets a name instead of a number.
    title_song = 12;
    row_value(&tab_rows[3][1], &st, v, &prompt);
    EXPECT_STREQ(v, "Track 05");
    EXPECT_STREQ(prompt, "Enter to stop");
    st.track = 12;
    st.playing = 0;
    row_value(&tab_rows[3][1], &st, v, &prompt);
    EXPECT_STREQ(v, "Title Theme");
    EXPECT_STREQ(prompt, "Enter to play");
    settings.outfit = 1;
    // -1 means a part keeps its own colour. 0 is already a real choice, so setting one part to 0
    // counts as recoloured.
    for (int& c : settings.outfit_colors) c = -1;
    row_value(&tab_rows[2][7], nullptr, v, &prompt);
    EXPECT_STREQ(v, "His own colours");
    settings.outfit_colors[0] = 0;
    row_value(&tab_rows[2][7], nullptr, v, &prompt);
    EXPECT_STREQ(v, "1 part recoloured");
    settings.outfit_colors[3] = 5;
    row_value(&tab_rows[2][7], nullptr, v, &prompt);
    EXPECT_STREQ(v, "2 parts recoloured");
    row_value(&tab_rows[0][1], nullptr, v, &prompt);
    char want[96];
    settings_option_text(OPT_ASPECT, want, sizeof want);
    EXPECT_STREQ(v, want);
    // prompt still holds the text of an earlier row, so row_value has to set it to null itself for
    // a row without one.
    EXPECT_EQ(prompt, nullptr);
}

TEST(Launcher, EnterOnTheRomRowWithoutADialogProgramSaysHowElseToGiveIt)
{
    const char* programs[2] = {file_dialog_programs[0], file_dialog_programs[1]};
    // Paths that do not exist, so no dialog can open while the tests run. The table is global, so
    // the old entries go back at the end.
    file_dialog_programs[0] = "/nonexistent/zenity";
    file_dialog_programs[1] = "/nonexistent/kdialog";
    ui = launcher_ui{};
    ui.tab = 2;
    ui.focus = 0;
    ASSERT_EQ(tab_rows[2][0].kind, ROW_ROM);
    EXPECT_STREQ(launcher_hint(), tab_rows[2][0].hint);
    ui.now = 5;
    launcher_activate(0);
    EXPECT_STREQ(launcher_hint(), launcher_no_dialog_hint);
    EXPECT_FLOAT_EQ(ui.selected_at, 5);  // the note fades in
    ui.focus = 1;
    // The note belongs to the ROM row; another row keeps its own hint while the note stands.
    EXPECT_STREQ(launcher_hint(), tab_rows[2][1].hint);
    // A file taken (here a dropped one that is no ROM) ends the note.
    std::string base = temp_folder();
    settings_set_base(base.c_str());
    settings.rom_path[0] = 0;
    write_file(base + "dropped.bin", std::vector<uint8_t>(1000, 7));
    // The path is taken although the file is no ROM. Taking it is what ends the note, whatever its
    // check says.
    take_rom((base + "dropped.bin").c_str());
    ui.focus = 0;
    EXPECT_STREQ(launcher_hint(), tab_rows[2][0].hint);
    file_dialog_programs[0] = programs[0];
    file_dialog_programs[1] = programs[1];
}

TEST(Launcher, EveryHintFitsItsBox)
{
    // The hint text starts 40 units into its 548-unit box and keeps 20 from
    // its right edge; at every canvas width the launcher uses.
    std::vector<const char*> hints = {launcher_no_dialog_hint};
    for (int t = 0; t < LAUNCHER_TABS; t++)
        for (int r = 0; r < launcher_tab_row_count[t]; r++) hints.push_back(tab_rows[t][r].hint);
    for (int width : {640, 1280, 1920})
        for (const char* hint : hints) {
            if (!hint) continue;
            // Text is measured at the canvas's scale, so each width needs its own ui_begin before
            // the lines are broken.
            ASSERT_TRUE(ui_begin(width, width * 9 / 16));
            char lines[2][128];
            int n = launcher_hint_lines(hint, LAUNCHER_HINT_TEXT, lines);
            ASSERT_GE(n, 1) << hint;
            std::string joined = lines[0];
            for (int i = 0; i < n; i++)
                EXPECT_LE(ui_text_width(lines[i], "Segoe UI", launcher_hint_size, 400, 0), LAUNCHER_HINT_TEXT)
                    << hint;
            // The break stands in place of one space. Joined again, the lines must equal the hint,
            // which shows that no word was cut or dropped.
            if (n == 2) joined += std::string(" ") + lines[1];
            EXPECT_EQ(joined, hint);
        }
}

// Dropped or chosen paths that settings.ini cannot hold as they are: each
// names a real copy of the cartridge (or its first 1,023 bytes do), yet is
// refused with a note in the hint line and changes no setting.
TEST(Launcher, PathsTheSettingsCannotHoldAreRefused)
{
    std::string base = temp_folder();
    use_cart(base);
    // A copy of the path, because settings.rom_path is emptied before the cases that copy this
    // cartridge.
    std::string cart = settings.rom_path;
    std::string deep = base;
    while (deep.size() < 1023 - 220) deep += std::string(200, 'd') + "/";
    // The folders are built from names of 200 letters, as file systems commonly limit one name to
    // 255 bytes. The loop stops between 803 and 1,003 bytes, and this last name of 11 to 211
    // letters brings the path with "/game.bin" to 1,023 exactly.
    deep += std::string(1023 - deep.size() - std::strlen("/game.bin"), 'd');
    std::filesystem::create_directories(deep);
    std::string cut = deep + "/game.bin";
    ASSERT_EQ(cut.size(), 1023u);
    const std::string control_note = "Not taken: the file's name holds a line break or control character.";
    const std::string long_note = "Not taken: the file's path is longer than 1,023 bytes.";
    struct {
        std::string path;
        const std::string& note;
    } cases[] = {
        {base + "cart\nshow_launcher=0\nrom_jp=/etc/passwd\nx.bin", control_note},
        {base + "cart\r.bin", control_note},
        {base + "tab\t.bin", control_note},
        {base + "rub\x7f.bin", control_note},
        {cut + std::string(1200 - cut.size(), 'x'), long_note},
        {cut + "x", long_note},
    };
    // A real cartridge lies where a path cut off at 1,023 bytes would point, so a path shortened
    // silently would find a file and show up as a change.
    std::filesystem::copy_file(cart, cut);
    settings.rom_path[0] = 0;
    ui.now = 10.0f;
    for (const auto& c : cases) {
        // The short paths get a real file of their own, so that only their names can be the reason
        // for refusal. The first one holds slashes, hence the folders made for it.
        if (c.path.size() < 1023) {
            std::filesystem::create_directories(std::filesystem::path(c.path).parent_path());
            std::filesystem::copy_file(cart, c.path);
        }
        const user_settings before = settings;
        std::string status = rom_status;
        take_rom(c.path.c_str());
        // The whole structure is compared, so a change to any other setting fails too, such as one
        // from a line hidden in the first path.
        EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0) << c.path.size() << " bytes";
        EXPECT_EQ(rom_status, status);
        // Fatal, because the next line makes a string comparison out of the pointer.
        ASSERT_NE(launcher_notice(), nullptr);
        EXPECT_EQ(launcher_notice(), c.note) << c.path.size() << " bytes";
    }
    // The note goes after a while, and at once when a path is taken.
    ui.now = 20.0f;
    // The notes were set at 10, so they last less than 10 seconds on this clock.
    EXPECT_EQ(launcher_notice(), nullptr);
    take_rom("\n");
    ASSERT_NE(launcher_notice(), nullptr);
    // No file is there, but settings.ini can hold the name, so the path is taken and the note
    // goes.
    take_rom((base + "missing.bin").c_str());
    EXPECT_EQ(launcher_notice(), nullptr);
    // The path taken last is still in the settings; the defaults go back before the folder is
    // deleted.
    settings = user_settings{};
    ui.now = 0;
    std::filesystem::remove_all(base);
}

TEST(Launcher, SwitchesFollowTheirSettingsWhateverTheTextAdds)
{
    uint8_t gpu = settings.gpu_effects, running = gpu_effects_running, avx2 = settings.avx2, has = cpu_has_avx2;
    // Both switches are set to on while the thing they ask for is not available. The value text
    // then says more than "On", and the switch must still follow the setting.
    settings.gpu_effects = 1;
    gpu_effects_running = 0;
    settings.avx2 = 1;
    cpu_has_avx2 = 0;
    ui = launcher_ui{};
    ui.tab = 5;
    // With snap set, animate goes straight to the end state, so a step of 0 seconds is enough to
    // read row_on.
    ui.snap = 1;
    animate(0.0f);
    for (int r = 0; r < launcher_tab_row_count[5]; r++) {
        // Rows are found by their option and not by number, so reordering the tab does not break
        // the test.
        int option = tab_rows[5][r].option;
        if (option != OPT_GPU_EFFECTS && option != OPT_AVX2) continue;
        char v[96];
        settings_option_text(option, v, sizeof v);
        EXPECT_STRNE(v, "On");
        EXPECT_EQ(ui.row_on[r], 1.0f) << v;
    }
    settings.gpu_effects = 0;
    ui.snap = 1;
    animate(0.0f);
    for (int r = 0; r < launcher_tab_row_count[5]; r++) {
        if (tab_rows[5][r].option != OPT_GPU_EFFECTS) continue;
        EXPECT_EQ(ui.row_on[r], 0.0f);
    }
    settings.gpu_effects = gpu;
    gpu_effects_running = running;
    settings.avx2 = avx2;
    cpu_has_avx2 = has;
}

TEST(Launcher, CaseTitleAndKeyHintsFitTheirPanelsAtEveryWidth)
{
    const char* long_name = "SANDVEIL: THE STORY OF VARN AND THE FOUR SPIRITS";
    ASSERT_EQ(std::strlen(long_name), 48u);
    const char* names[] = {nullptr, "SANDVEIL", "SAMPLE PROGRAM", "SANDVEIL TEST CARTRIDGE", long_name,
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUV"};
    for (int width : {640, 1280, 1920}) {
        ASSERT_TRUE(ui_begin(width, width * 9 / 16));
        for (const char* name : names) {
            launcher_title t;
            launcher_title_layout(name, &t);
            int len = name ? (int)std::strlen(name) : 0;
            // The size one line may have at most: 36 with no name, 44 up to 12 characters, and 528
            // / length from there on, so 48 characters give 11.
            float part = !name ? 36.0f : len >= 13 ? 528.0f / len : 44.0f;
            // A second line needs at least 26 characters and a space to break at. The last name is
            // also 48 long but has no space, so it must fit on one line; the long title may use up
            // to 2 * 11 = 22.
            EXPECT_EQ(t.lines, len >= 26 && std::strchr(name, ' ') ? 2 : 1) << name;
            EXPECT_LE(t.size, t.lines == 2 ? 2 * part : part) << name;
            EXPECT_GE(t.size, 8.0f) << name << " at " << width;
            for (int i = 0; i < t.lines; i++)
                EXPECT_LE(ui_text_width(t.text[i], "Palatino Linotype", t.size, 700, t.spacing), LAUNCHER_TITLE_BOX)
                    << name << " at " << width;
            if (len == 8) {
                EXPECT_EQ(t.size, 44.0f) << "a short name keeps its size";
            }
        }
        float x[LAUNCHER_KEY_HINTS];
        // Fills x with the start of each hint and returns the right end of the last, which must
        // not pass 1212, where the tabs end too.
        float end = launcher_key_hints(x);
        EXPECT_LE(end, 1212.0f) << width;
        for (int i = 1; i < LAUNCHER_KEY_HINTS; i++) EXPECT_GT(x[i] - x[i - 1], 20.0f) << width;
    }

    // The launcher with that title (no captured logo) on every tab, to look at.
    const char* env = std::getenv("SV_UI_PICTURES");
    std::string dir = env && *env ? env : SV_UI_PICTURES;
    std::filesystem::create_directories(dir);
    const game_version* was = game;
    // A local copy with the long name. game points at it until the end of the test, so it must be
    // put back before the copy goes.
    game_version long_title = *game_versions[0];
    long_title.header_name = long_name;
    game = &long_title;
    // With a captured logo the case would not show the title as text.
    art_free(&logo);
    art_free(&armlet);
    for (int width : {640, 1280, 1920}) {
        ASSERT_TRUE(ui_begin(width / 2, width * 9 / 32));  // a scale of its own: the panels are built anew
        render(1.5f);
        ASSERT_TRUE(ui_begin(width, width * 9 / 16));
        for (int tab = 0; tab < LAUNCHER_TABS; tab++) {
            ui = launcher_ui{};
            ui.tab = ui.tab_from = tab;
            ui.focus = LAUNCHER_PLAY;
            // The middle of the tab: 678 + 89 / 2 = 722.5 for tab 0, and 989.5 for tab 3.
            ui.ind_x = 89.0f * tab + 722.5f;
            ui.tab_on[tab] = 1;
            ui.snap = 1;
            ui.changed_row = -1;
            animate(0.0f);
            render(1.5f);
            std::string file = dir + "/launcher_title48_" + std::to_string(tab) + "_" + std::to_string(width) + ".png";
            EXPECT_EQ(png_write(file.c_str(), ui_px, ui_w, ui_h, ui_w), 0);
        }
    }
    game = was;
}
