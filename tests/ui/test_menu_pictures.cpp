// Pictures of the pause menu's cards that a headless run of the test
// cartridge cannot show (a painted map, statistics, a saved slot with its
// thumbnail and date, a message), the controls screen capturing, and the
// combat overlay's numbers, bars and timer, written as PNGs for a person
// to look at (into $SV_UI_PICTURES, else the build folder), each probed
// for what it shows where. The picture test runs them twice and wants the
// same bytes.
#include <gtest/gtest.h>

#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "automap.h"
#include "bus.h"
#include "combat.h"
#include "controls.h"
#include "machine_test_util.h"
#include "menu.h"
#include "motion.h"
#include "picture_probe.h"
#include "play_stats.h"
#include "png.h"
#include "settings.h"
#include "slots.h"
#include "ui_kit.h"
#include "vdp.h"

namespace {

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

// What each picture shows where, in canvas pixels.
const probe map_probes[] = {
    {"painted sand", 725, 222, 200, 140, 0xCEAE73, 16, 0.09f},
    {"painted river", 740, 262, 60, 14, 0x3155CE, 16, 0.18f},
    {"map not yet seen", 1100, 180, 80, 20, 0x090A0C, 4, 0.95f},
    {"card text", 720, 528, 480, 40, 0xCEC9BE, 24, 0.018f},
};
const probe stats_probes[] = {
    {"values", 1140, 168, 70, 18, 0xF3D58E, 30, 0.06f},
    {"names", 720, 168, 100, 18, 0xCEC9BE, 24, 0.025f},
    {"card title", 720, 124, 60, 14, 0x8CFF98, 40, 0.04f},
    {"menu row", 102, 335, 40, 18, 0xDAD4C6, 24, 0.04f},
    {"menu card", 300, 560, 200, 40, 0x0D0E10, 6, 0.95f},
};
const probe slot_probes[] = {
    {"thumbnail", 780, 170, 360, 250, 0xC5A55D, 20, 0.35f},
    {"thumbnail border", 722, 170, 50, 250, 0x000000, 2, 0.95f},
    {"date", 720, 444, 190, 18, 0xCEC9BE, 24, 0.03f},
    {"slot number", 540, 255, 50, 18, 0xFFE7AE, 30, 0.06f},
};
const probe cheats_probes[] = {{"rows", 102, 215, 200, 18, 0xDAD4C6, 24, 0.02f}};
const probe capturing_probes[] = {
    {"prompt", 612, 258, 250, 18, 0xF3DDA4, 24, 0.045f},
    {"title", 326, 95, 250, 30, 0xE7C987, 30, 0.04f},
    {"column header", 612, 155, 100, 14, 0xC9A45C, 30, 0.05f},
    {"panel", 420, 295, 40, 10, 0x12151E, 4, 0.95f},
};
const probe combat_probes[] = {
    {"gold number", 428, 168, 36, 26, 0xFFD24A, 24, 0.18f},
    {"health bar", 180, 188, 40, 6, 0x65CB67, 16, 0.25f},
    {"timer", 576, 420, 50, 14, 0xE8DBBC, 30, 0.15f},
};

void check(const uint32_t* px, int w, int h, const probe* probes, size_t count, const std::string& name)
{
    for (size_t i = 0; i < count; i++)
        EXPECT_GE(probe_share(px, w, h, probes[i]), probes[i].share) << name << ": " << probes[i].what;
}

/* The canvas checked and written. */
void write(const std::string& name, const probe* probes, size_t count)
{
    check(ui_px, ui_w, ui_h, probes, count, name);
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
        const probe* probes;
        size_t count;
    } cards[] = {{"menu_map", 0, 3, map_probes, std::size(map_probes)},
                 {"menu_stats", 0, 4, stats_probes, std::size(stats_probes)},
                 {"menu_slot", 0, 1, slot_probes, std::size(slot_probes)},
                 {"menu_cheats", 3, 3, cheats_probes, std::size(cheats_probes)}};
    for (const auto& c : cards) {
        menu_select(c.tab, c.row);
        menu_render(2.0f);
        write(c.name, c.probes, c.count);
    }
    // a message rising in, over the volume row
    menu_select(4, 1);
    std::snprintf(menu.toast, sizeof menu.toast, "Saved to slot 3");
    menu.toast_until = 2.0 + 2.0;
    menu_render(2.0f);
    write("menu_toast", cheats_probes, std::size(cheats_probes));
    // the controls screen waiting for a key
    menu_select(4, 3);
    controls_open();
    controls.selected = 2;
    controls.capturing = true;
    menu_render(2.0f);
    write("controls_capturing", capturing_probes, std::size(capturing_probes));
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
    check(px.data(), 640, 448, combat_probes, std::size(combat_probes), "combat_overlay");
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
