// Pictures of the pause menu's cards that a headless run of the test
// cartridge cannot show (a painted map, statistics, a saved slot with its
// thumbnail and date, a message), the controls screen capturing, and the
// combat overlay's numbers, bars and timer, written as PNGs for a person
// to look at (into $SV_UI_PICTURES, else the build folder). The picture
// test runs them twice and wants the same bytes.
#include <gtest/gtest.h>

#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "automap.h"
#include "bus.h"
#include "combat.h"
#include "controls.h"
#include "machine_test_util.h"
#include "menu.h"
#include "motion.h"
#include "play_stats.h"
#include "png.h"
#include "settings.h"
#include "slots.h"
#include "ui_kit.h"
#include "vdp.h"

namespace {

std::string picture_dir()
{
    const char* env = std::getenv("SV_UI_PICTURES");
    std::string dir = env && *env ? env : SV_UI_PICTURES;
    std::filesystem::create_directories(dir);
    return dir;
}

hd_source_frame frame;
uint32_t game_picture[320 * 224];

/* A made-up game picture: sand, a river and blocks of wall. */
uint32_t scene_colour(int x, int y)
{
    if ((x / 40 + y / 32) % 5 == 0) return 0x6A5A4A;
    if (std::abs((y - 110) - (x - 160) / 4) < 12) return 0x2A5AC8;
    return 0xC8A860 - static_cast<uint32_t>((x + y) % 16) * 0x010101;
}

uint16_t cram_of(uint32_t rgb)
{
    return static_cast<uint16_t>((rgb >> 21 & 7) << 1 | (rgb >> 13 & 7) << 5 | (rgb >> 5 & 7) << 9);
}

void write(const std::string& name)
{
    std::string path = picture_dir() + "/" + name + ".png";
    EXPECT_EQ(png_write(path.c_str(), ui_px, ui_w, ui_h, ui_w), 0) << path;
}

}  // namespace

TEST(Pictures, MenuCardsControlsAndCombatOverlay)
{
    ASSERT_TRUE(machine_test_boot("us"));
    const user_settings kept = settings;
    char tmpl[] = "/tmp/sv-menupix-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = std::string(tmpl) + "/";
    slot_init(dir.c_str());
    settings.state_slot = 3;
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 320; x++) game_picture[y * 320 + x] = scene_colour(x, y);

    // a map painted from the same scene over a wider area, the hero in it
    automap_reset();
    std::memset(&frame, 0, sizeof frame);
    frame.width = 320;
    frame.height = 224;
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 320; x++) frame.b[y][x] = cram_of(scene_colour(x, y)) | 1u << 16;
    std::memset(bus.ram, 0, sizeof bus.ram);
    bus.ram[0x177A] = 0x03;  // a map 960 x 448
    bus.ram[0x177B] = 0xC0;
    bus.ram[0x177C] = 0x01;
    bus.ram[0x177D] = 0xC0;
    vdp_player_x = 150;
    vdp_player_y = 90;
    vdp_player_w = 16;
    vdp_player_h = 32;
    for (int step = 0; step < 3; step++)
        for (int f = 0; f < 4; f++) automap_frame(&frame, 1, 200.0f * step, 60.0f * step);
    vdp_player_w = 0;

    // a saved slot with a fixed date
    ASSERT_TRUE(slot_save(3, game_picture, 320, 224, 320));
    struct utimbuf when = {1700000000, 1700000000};
    ASSERT_EQ(utime((dir + "states/slot3.state").c_str(), &when), 0);

    total = {12345.6, 321, 45678, 987, 54, 12, 250};
    session_s = 1834.2;
    session_defeated = 17;

    menu_sound = nullptr;
    menu.open_ = false;
    menu_open(game_picture, 320, 224, 320, 160, 0, 960, 720, 1280, 720, 1.0f);
    const struct {
        const char* name;
        int tab, row;
    } cards[] = {{"menu_map", 0, 3}, {"menu_stats", 0, 4}, {"menu_slot", 0, 1}, {"menu_cheats", 3, 3}};
    for (const auto& c : cards) {
        menu_select(c.tab, c.row);
        menu_render(2.0f);
        write(c.name);
    }
    // a message rising in, over the volume row
    menu_select(4, 1);
    std::snprintf(menu.toast, sizeof menu.toast, "Saved to slot 3");
    menu.toast_until = 2.0 + 2.0;
    menu_render(2.0f);
    write("menu_toast");
    // the controls screen waiting for a key
    menu_select(4, 3);
    controls_open();
    controls.selected = 2;
    controls.capturing = true;
    menu_render(2.0f);
    write("controls_capturing");
    controls.open_ = false;
    controls.capturing = false;
    menu.open_ = false;

    // the combat overlay at scale 2: a bar, a white and a gold number, the timer
    std::memset(&frame, 0, sizeof frame);
    frame.width = 320;
    frame.height = 224;
    motion_reset();
    motion.serial = 1;
    motion_ring& r = motion.ring[0];
    r.serial = 1;
    r.count = 2;
    r.owner_count = 2;
    std::memset(r.owner, -1, sizeof r.owner);
    for (int i = 0; i < 2; i++) {
        hd_sprite_image& s = frame.sprite[i];
        s.shown = 1;
        s.x = 90 + 120 * i;
        s.y = 100;
        s.width = 24;
        s.height = 32;
        uint32_t actor = combat_record(4 + i);
        r.owners[i] = {actor, 0, 0, 0, static_cast<int16_t>(s.x + 12 + 128), static_cast<int16_t>(s.y + 32 + 128)};
        r.owner[i] = static_cast<int8_t>(i);
    }
    settings.combat_info = 2;
    settings.play_timer = 1;
    settings.rumble = 0;
    combat = combat_state{};
    combat.jitter_seed = 1;
    combat_clear();
    const uint16_t hp[][2] = {{40, 40}, {26, 40}, {26, 0}};
    for (const auto& h : hp) {
        for (int i = 0; i < 2; i++) {
            uint32_t actor = combat_record(4 + i);
            bus.ram[actor & 0xFFFF] = 0;
            bus.ram[(actor + 1) & 0xFFFF] = 7;
            bus.ram[(actor + COMBAT_HP_OFFSET) & 0xFFFF] = static_cast<uint8_t>(h[i] >> 8);
            bus.ram[(actor + COMBAT_HP_OFFSET + 1) & 0xFFFF] = static_cast<uint8_t>(h[i]);
        }
        for (int f = 0; f < 6; f++) combat_frame(&frame, 1, 0, 0, false);
    }
    std::vector<uint32_t> px(640 * 448);
    for (int y = 0; y < 448; y++)
        for (int x = 0; x < 640; x++) px[static_cast<size_t>(y) * 640 + x] = scene_colour(x / 2, y / 2);
    look_params look{};
    look.in_game = 1;
    look.scale = 2;
    combat_draw(px.data(), 640, 448, &look);
    std::string path = picture_dir() + "/combat_overlay.png";
    EXPECT_EQ(png_write(path.c_str(), px.data(), 640, 448, 640), 0);

    settings = kept;
    total = play_totals{};
    session_s = 0;
    session_defeated = 0;
    automap_reset();
    slot_init("");
    std::filesystem::remove_all(dir);
    machine_test_restore();
}
