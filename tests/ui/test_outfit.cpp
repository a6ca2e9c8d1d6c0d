// The outfit editor: its edits through keys, pad and mouse, the settings
// lines it leads to and their reading back, the VDP tables outfit_apply
// fills, the player_preview.cache round trip and rejection table (run under
// AddressSanitizer in CI), and pictures to look at: the editor on the
// cartridge's hero and the hero recoloured in a cartridge frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "machine.h"
#include "machine_test_util.h"
#include "motion.h"
#include "outfit.h"
#include "outfit_settings.h"
#include "png.h"
#include "settings.h"
#include "ui_kit.h"
#include "vdp.h"

namespace {

// A non-empty environment variable wins over the directory built in by the macro of the same name.
// The directory is created because the picture writer is given a path inside it.
std::string picture_dir()
{
    const char *env = std::getenv("SV_UI_PICTURES");
    std::string dir = env && *env ? env : SV_UI_PICTURES;
    std::filesystem::create_directories(dir);
    return dir;
}

// The process id keeps test runs at the same time out of each other's files. The path ends in a
// slash, and the caller removes the directory.
std::string temp_dir(const char *name)
{
    std::string d = (std::filesystem::temp_directory_path() /
                     ("sv-outfit-" + std::string(name) + "-" + std::to_string(::getpid())))
                        .string();
    std::filesystem::create_directories(d);
    return d + "/";
}

// Calls of the editor's sound callback, counted by kind; the kind is used as an index, so it must
// be 0, 1 or 2.
int sounds[3];
void count_sound(int kind) { sounds[kind]++; }

// Value initialisation zeroes the fields that are not set, so no modifier or repeat flag gets in
// by chance.
SDL_Event key(SDL_Keycode k)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    return e;
}

SDL_Event pad(int button)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = (Uint8)button;
    return e;
}

SDL_Event click(int button)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = (Uint8)button;
    return e;
}

// True if any of the presses applied the draft. The |= still sends each event after one has
// returned true, which || would not. The mouse position is given as 0, 0.
bool press(SDL_Keycode k, int times = 1)
{
    bool applied = false;
    for (int i = 0; i < times; i++) {
        SDL_Event e = key(k);
        applied |= outfit_event(&e, 0, 0);
    }
    return applied;
}

// Packs the 3-bit channels into a colour word as the VDP's CRAM holds it, blue at bit 9, green at
// 5, red at 1: 7, 7, 7 gives 0xEEE. An unknown name gives -2, because -1 already means Original
// and a misspelt name could pass for it.
int preset_word(const char *name)
{
    for (const outfit_preset &p : presets)
        if (!std::strcmp(p.name, name)) return p.b << 9 | p.g << 5 | p.r << 1;
    return -2;
}

// Each test starts from the default outfit with no captured hero. The settings are global, so they
// are saved before and put back after, then applied again to bring the VDP tables back in line
// with them.
class Outfit : public ::testing::Test {
protected:
    user_settings saved;
    void SetUp() override
    {
        saved = settings;
        outfit_defaults();
        std::memset(sounds, 0, sizeof sounds);
        vdp_player_w = vdp_player_h = 0;
    }
    void TearDown() override
    {
        settings = saved;
        outfit_apply();
    }
    // Rows 1 to 8 are the parts, stored at draft index row - 1; row 9 is APPLY, 10 RESET and 11
    // CANCEL.
    void focus(int row) { outfit_ed.selected = row; }
};

TEST_F(Outfit, EditorWritesTheSettingsLinesAndReadsThemBack)
{
    outfit_open(count_sound);
    ASSERT_TRUE(outfit_is_open());
    EXPECT_EQ(outfit_ed.selected, 1) << "Trousers first";
    // The press returns false because a changed draft is not yet an applied one.
    EXPECT_FALSE(press(SDLK_RIGHT)) << "Trousers: Original to White";
    EXPECT_EQ(outfit_ed.draft[0], 0xEEE);
    // Picking a colour also switches the outfit on in the draft.
    EXPECT_TRUE(outfit_ed.draft_on);
    press(SDLK_DOWN, 3);
    ASSERT_EQ(outfit_ed.selected, 4) << "Hair";
    // Mix A2E from the hair's reference 2EE: red stays 7, green 7 -> 1, blue 1 -> 5.
    press(SDLK_RETURN);
    ASSERT_TRUE(outfit_ed.mixing);
    // Mixing starts on red, and each Down moves to the next channel, green and then blue. The
    // result is 5 << 9 | 1 << 5 | 7 << 1 = 0xA2E.
    press(SDLK_DOWN);
    press(SDLK_LEFT, 6);
    press(SDLK_DOWN);
    press(SDLK_RIGHT, 4);
    press(SDLK_RETURN);
    EXPECT_FALSE(outfit_ed.mixing);
    EXPECT_EQ(outfit_ed.draft[3], 0xA2E);
    EXPECT_STREQ(outfit_colour_name(0xA2E), "Custom");
    // Boots shimmer: its colour becomes the reference so the animation shows.
    press(SDLK_UP);
    press(SDLK_SPACE);
    EXPECT_EQ(outfit_ed.draft[2], 0xEE4) << "the part's reference colour";
    EXPECT_EQ(outfit_ed.draft_anim[2], 1);
    // Takes the shimmer back by hand so that the Boots are saved as an unchanged part, with - and
    // 0.
    outfit_ed.draft[2] = -1;
    outfit_ed.draft_anim[2] = 0;
    EXPECT_EQ(settings.outfit, 0) << "nothing stored before APPLY";
    focus(9);
    EXPECT_TRUE(press(SDLK_RETURN));
    EXPECT_FALSE(outfit_is_open());
    EXPECT_EQ(settings.outfit, 1);

    // One byte less than the buffer is offered to the stream, so the last byte stays 0 and ends
    // the string.
    char buf[1024] = {};
    FILE *f = fmemopen(buf, sizeof buf - 1, "w");
    outfit_ini_save(f);
    // The stream is buffered: buf is complete only after the close.
    std::fclose(f);
    std::string text = buf;
    // The newline in front ties the match to the start of a line, so a longer key that ends in the
    // same text does not count.
    EXPECT_NE(text.find("\noutfit=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\noutfit_colors=EEE,-,-,A2E,-,-,-,-\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\noutfit_anims=0,0,0,0,0,0,0,0\n"), std::string::npos) << text;

    user_settings written = settings;
    // Back to the defaults, so that the values compared below can come only from the lines read.
    outfit_defaults();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        at = end + 1;
        size_t eq = line.find('=');
        if (line[0] == '#' || eq == std::string::npos) continue;
        // The loader returns true for a key it knows, so a saved line that it does not accept
        // fails here.
        EXPECT_TRUE(outfit_ini_load(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str()));
    }
    EXPECT_EQ(settings.outfit, written.outfit);
    EXPECT_EQ(std::memcmp(settings.outfit_colors, written.outfit_colors, sizeof written.outfit_colors), 0);
    EXPECT_EQ(std::memcmp(settings.outfit_anims, written.outfit_anims, sizeof written.outfit_anims), 0);
}

TEST_F(Outfit, ColourSteppingAnimationsAndButtons)
{
    outfit_open(count_sound);
    struct step_case {
        const char *what;
        int start;
        SDL_Keycode k;
        // The presets form a ring with Original between Onyx and White. A custom colour has no
        // place in it and steps as Original does: Right to White, Left to Onyx.
        int want;
    } cases[] = {
        {"Right on Original gives White", -1, SDLK_RIGHT, preset_word("White")},
        {"Left on Original gives Onyx", -1, SDLK_LEFT, preset_word("Onyx")},
        {"Right on Onyx gives Original", preset_word("Onyx"), SDLK_RIGHT, -1},
        {"Left on White gives Original", preset_word("White"), SDLK_LEFT, -1},
        {"Right on a custom colour gives White", 0x002, SDLK_RIGHT, preset_word("White")},
        {"Left on a custom colour gives Onyx", 0x002, SDLK_LEFT, preset_word("Onyx")},
        {"Right on Gold gives Amber", preset_word("Gold"), SDLK_RIGHT, preset_word("Amber")},
    };
    for (const step_case &c : cases) {
        SCOPED_TRACE(c.what);
        focus(1);
        outfit_ed.draft[0] = c.start;
        press(c.k);
        EXPECT_EQ(outfit_ed.draft[0], c.want);
    }
    // A mixed colour equal to a preset is named by it.
    focus(1);
    // Sand's red is already at its top value, so the step to the right changes nothing, and the
    // name is found again from the unchanged word.
    outfit_ed.draft[0] = preset_word("Sand");
    press(SDLK_RETURN);
    press(SDLK_RIGHT);  // red is already 7: stays
    press(SDLK_RETURN);
    EXPECT_STREQ(outfit_colour_name(outfit_ed.draft[0]), "Sand");
    EXPECT_STREQ(outfit_colour_name(-1), "Original");
    // An animation on a part without a colour gives it its reference colour.
    focus(7);
    outfit_ed.draft[6] = -1;
    outfit_ed.draft_on = false;
    // X steps the animation of the focused part. The first press also fills in the missing colour
    // and turns the draft on, as an animation needs a colour to work on.
    SDL_Event x = pad(SDL_CONTROLLER_BUTTON_X);
    outfit_event(&x, 0, 0);
    EXPECT_EQ(outfit_ed.draft_anim[6], 1);
    EXPECT_EQ(outfit_ed.draft[6], 0x68C);
    EXPECT_TRUE(outfit_ed.draft_on);
    // One press was made above; four more go through the remaining modes and back to 0, so the
    // modes are 0 to 4.
    for (int i = 0; i < 4; i++) outfit_event(&x, 0, 0);
    EXPECT_EQ(outfit_ed.draft_anim[6], 0) << "five steps come round";
    // Focus wraps above row 0 to CANCEL and below row 8 to APPLY; buttons do not wrap.
    focus(0);
    press(SDLK_UP);
    EXPECT_EQ(outfit_ed.selected, 11);
    press(SDLK_RIGHT);
    EXPECT_EQ(outfit_ed.selected, 11);
    // Five presses for two steps: the focus stops at APPLY and does not go round.
    press(SDLK_LEFT, 5);
    EXPECT_EQ(outfit_ed.selected, 9);
    press(SDLK_DOWN);
    EXPECT_EQ(outfit_ed.selected, 9);
    press(SDLK_UP);
    EXPECT_EQ(outfit_ed.selected, 8);
    press(SDLK_DOWN);
    EXPECT_EQ(outfit_ed.selected, 9);
    // RESET clears the draft only; CANCEL leaves the settings alone.
    focus(10);
    press(SDLK_RETURN);
    for (int k = 0; k < 8; k++) EXPECT_EQ(outfit_ed.draft[k], -1);
    EXPECT_FALSE(outfit_ed.draft_on);
    focus(11);
    EXPECT_FALSE(press(SDLK_RETURN));
    EXPECT_FALSE(outfit_is_open());
    // Still the defaults from SetUp: nothing done in the draft has reached the settings.
    for (int k = 0; k < 8; k++) EXPECT_EQ(settings.outfit_colors[k], -1);
    EXPECT_GT(sounds[0], 0);
    EXPECT_GT(sounds[1], 0);
    EXPECT_GT(sounds[2], 0);
    // Escape leaves mixing first, then the editor.
    outfit_open(count_sound);
    // A newly opened editor has Trousers in focus, so Return starts mixing there.
    press(SDLK_RETURN);
    press(SDLK_ESCAPE);
    EXPECT_TRUE(outfit_is_open());
    EXPECT_FALSE(outfit_ed.mixing);
    SDL_Event b = pad(SDL_CONTROLLER_BUTTON_B);
    outfit_event(&b, 0, 0);
    EXPECT_FALSE(outfit_is_open());
}

TEST_F(Outfit, MouseRowsAndButtons)
{
    outfit_open(count_sound);
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    // Rows begin at y = 122 and are 44 high, so row 3 begins at 254 and the pointer is 10 below
    // its top edge.
    outfit_event(&move, 600, 122 + 44 * 3 + 10);
    EXPECT_EQ(outfit_ed.selected, 3);
    SDL_Event left = click(SDL_BUTTON_LEFT), right = click(SDL_BUTTON_RIGHT);
    // The x position picks the column: 700 is in the colour column, 800 in the animation column.
    // The left button steps forward, the right one backward.
    outfit_event(&left, 700, 122 + 44 * 3 + 10);
    EXPECT_EQ(outfit_ed.draft[2], preset_word("White"));
    outfit_event(&left, 800, 122 + 44 * 3 + 10);
    EXPECT_EQ(outfit_ed.draft_anim[2], 1) << "the animation column";
    // The click moves the focus as well; the pointer was last on row 3.
    outfit_event(&right, 700, 122 + 44 * 2 + 10);
    EXPECT_EQ(outfit_ed.selected, 2);
    EXPECT_EQ(outfit_ed.draft[1], preset_word("Onyx"));
    // y = 130 is inside row 0, which spans 122 to 165.
    outfit_event(&left, 600, 130);
    EXPECT_EQ(outfit_ed.selected, 0);
    EXPECT_TRUE(outfit_event(&left, 600, 600)) << "APPLY";
    EXPECT_EQ(settings.outfit_colors[2], preset_word("White"));
    outfit_open(count_sound);
    outfit_event(&right, 10, 10);
    EXPECT_FALSE(outfit_is_open()) << "a right click outside closes";
}

TEST_F(Outfit, ApplyFillsTheVdpTables)
{
    settings.outfit = 1;
    // The tables are indexed by zone and then by palette index. Boots and Headband share the
    // indexes 5 to 7 and differ by zone, so each must leave the other's entries alone.
    settings.outfit_colors[2] = 0x0E0;  // Boots: zones 1, 2 of indexes 7, 6, 5
    settings.outfit_anims[2] = 4;
    settings.outfit_colors[4] = 0x00E;  // Headband: zone 0 of the same indexes
    outfit_apply();
    EXPECT_EQ(vdp_opts.outfit, 1);
    for (int i : {5, 6, 7}) {
        EXPECT_EQ(vdp_outfit_pick[0][i], 0x00E);
        EXPECT_EQ(vdp_outfit_pick[1][i], 0x0E0);
        EXPECT_EQ(vdp_outfit_pick[2][i], 0x0E0);
        EXPECT_EQ(vdp_outfit_anim[0][i], 0);
        EXPECT_EQ(vdp_outfit_anim[2][i], 4);
        // The reference is the sum of the three channel levels: EE4 has blue 7, green 7 and red 2,
        // which makes 16. EEE makes 21, the value expected at index 15.
        EXPECT_EQ(vdp_outfit_ref[i], 7 + 7 + 2) << "EE4";
    }
    // An index with no chosen colour has the pick -1, but its reference is filled in all the same.
    EXPECT_EQ(vdp_outfit_pick[0][15], -1);
    EXPECT_EQ(vdp_outfit_ref[15], 21);
    // All colours -1: the switch stays off even with the outfit on.
    outfit_defaults();
    settings.outfit = 1;
    outfit_apply();
    EXPECT_EQ(vdp_opts.outfit, 0);
    // The opposite case: a colour is stored but the switch is off, so neither the option nor the
    // pick may carry it.
    settings.outfit = 0;
    settings.outfit_colors[0] = 0xEEE;
    outfit_apply();
    EXPECT_EQ(vdp_opts.outfit, 0);
    EXPECT_EQ(vdp_outfit_pick[0][15], -1);
}

TEST_F(Outfit, PreviewFileRoundTripAndRejection)
{
    std::string dir = temp_dir("ilpv");
    std::string path = dir + "player_preview.cache";
    outfit_preview_save(dir.c_str());
    EXPECT_FALSE(std::filesystem::exists(path)) << "nothing captured, nothing written";
    vdp_player_w = 20;
    vdp_player_h = 40;
    // Both patterns stay within what the loader lets through, indexes below 64 and CRAM bits
    // within EEE. Its masking therefore changes nothing, and the copies can be compared byte for
    // byte.
    for (int i = 0; i < 128 * 128; i++) vdp_player[i] = (uint8_t)(i % 7 ? (i * 13) % 64 : 0);
    for (int i = 0; i < 64; i++) vdp_player_cram[i] = (uint16_t)((i * 37) & 0xEEE);
    outfit_preview_save(dir.c_str());
    // 12 bytes of header, 128 * 128 = 16384 of picture and 64 * 2 = 128 of CRAM. The full picture
    // area is stored even though the hero is 20 by 40.
    ASSERT_EQ(std::filesystem::file_size(path), 16524u);
    ASSERT_TRUE(outfit_preview_load(dir.c_str()));
    EXPECT_EQ(outfit_ed.cache_w, 20);
    EXPECT_EQ(outfit_ed.cache_h, 40);
    EXPECT_EQ(std::memcmp(outfit_ed.cache_img, vdp_player, sizeof vdp_player), 0);
    EXPECT_EQ(std::memcmp(outfit_ed.cache_cram, vdp_player_cram, sizeof vdp_player_cram), 0);
    // The editor shows the file copy while the VDP has no hero.
    vdp_player_w = vdp_player_h = 0;
    outfit_open(count_sound);
    EXPECT_EQ(outfit_ed.src_w, 20);
    // Closed by its flag, as no event is needed to leave the draft behind.
    outfit_ed.open = false;

    std::vector<uint8_t> good(16524);
    {
        FILE *f = std::fopen(path.c_str(), "rb");
        ASSERT_EQ(std::fread(good.data(), 1, good.size(), f), good.size());
        std::fclose(f);
    }
    // Overwrites a header field in the machine's own byte order: the width is at offset 4, the
    // height at 8. memcpy avoids any demand on alignment.
    auto put32 = [](std::vector<uint8_t> &v, int at, int32_t x) { std::memcpy(&v[(size_t)at], &x, 4); };
    struct bad_case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
    } cases[] = {
        {"empty", [](std::vector<uint8_t> &v) { v.clear(); }},
        {"header only", [](std::vector<uint8_t> &v) { v.resize(12); }},
        {"truncated", [](std::vector<uint8_t> &v) { v.pop_back(); }},
        {"a byte too many", [](std::vector<uint8_t> &v) { v.push_back(1); }},
        {"wrong magic", [](std::vector<uint8_t> &v) { v[0] = 'X'; }},
        {"width 0", [&](std::vector<uint8_t> &v) { put32(v, 4, 0); }},
        {"width 129", [&](std::vector<uint8_t> &v) { put32(v, 4, 129); }},
        {"negative width", [&](std::vector<uint8_t> &v) { put32(v, 4, -1); }},
        {"height 0", [&](std::vector<uint8_t> &v) { put32(v, 8, 0); }},
        {"height 129", [&](std::vector<uint8_t> &v) { put32(v, 8, 129); }},
        {"huge height", [&](std::vector<uint8_t> &v) { put32(v, 8, INT32_MAX); }},
    };
    for (const bad_case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a new copy, so one case's fault cannot hide the next.
        std::vector<uint8_t> v = good;
        c.damage(v);
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(v.data(), 1, v.size(), f);
        std::fclose(f);
        EXPECT_FALSE(outfit_preview_load(dir.c_str()));
        // The good file loaded above left 20 by 40, so the first case also shows that a refused
        // file clears the earlier size.
        EXPECT_EQ(outfit_ed.cache_w, 0);
        EXPECT_EQ(outfit_ed.cache_h, 0);
    }
    // Index bytes past 63 and CRAM bits outside EEE are masked.
    std::vector<uint8_t> v = good;
    // 128 by 128 is the largest size accepted, one below the refused 129, so the whole picture
    // area is in use when the editor draws it below.
    put32(v, 4, 128);
    put32(v, 8, 128);
    // The indexes become 0xFF & 63 = 63 and the CRAM words 0xFFFF & 0xEEE = 0xEEE.
    std::memset(&v[12], 0xFF, 16384 + 128);
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(v.data(), 1, v.size(), f);
    std::fclose(f);
    ASSERT_TRUE(outfit_preview_load(dir.c_str()));
    EXPECT_EQ(outfit_ed.cache_img[5000], 63);
    EXPECT_EQ(outfit_ed.cache_cram[63], 0xEEE);
    outfit_open(count_sound);
    // A quarter of the 1280 by 720 layout in each direction, so the largest picture is also drawn
    // scaled down.
    ui_begin(320, 180);
    outfit_render(0.5, 0.0f, 0.43f);
    outfit_ed.open = false;
    std::filesystem::remove(path);
    EXPECT_FALSE(outfit_preview_load(dir.c_str()));
    std::filesystem::remove_all(dir);
}

// The buttons are the kit's buttons under the host's panel light: APPLY's
// sheen lies on its left side with the light to the left, on its right
// side with the light to the right.
TEST_F(Outfit, ButtonsShineUnderTheHostsPanelLight)
{
    outfit_open(count_sound);
    focus(9); /* APPLY */
    float left[2], right[2];
    const float lights[2] = {-0.6f, 0.6f};
    for (int k = 0; k < 2; k++) {
        ASSERT_TRUE(ui_begin(1280, 720));
        std::memset(ui_px, 0, (size_t)1280 * 720 * 4);
        outfit_render(2.0, lights[k], 0.2f);
        // Copied out because the single button below is drawn into the same pixel buffer.
        std::vector<uint32_t> editor(ui_px, ui_px + (size_t)1280 * 720);
        // Cleared again so that both drawings start from the same black pixels; a blended edge
        // would differ otherwise.
        std::memset(ui_px, 0, (size_t)1280 * 720 * 4);
        ui_button(590, 586, 150, 50, "APPLY", 15, true, true, true, lights[k], 0.2f, 2.0f);
        // The button covers x 590 to 739 and y 586 to 635. The comparison stays 4 pixels inside,
        // away from the edges, where the panel behind it can show through.
        for (int y = 590; y < 632; y++)
            for (int x = 594; x < 736; x++)
                ASSERT_EQ(editor[(size_t)y * 1280 + x], ui_px[(size_t)y * 1280 + x]) << x << "," << y;
        /* Brightness of the face's top rows, above the label, by side. */
        left[k] = right[k] = 0;
        for (int y = 590; y < 596; y++)
            for (int x = 0; x < 30; x++) {
                // Two strips 30 pixels wide, both 6 pixels in from their side of the button: x 596
                // to 625 and 704 to 733.
                uint32_t l = editor[(size_t)y * 1280 + 596 + x], r = editor[(size_t)y * 1280 + 704 + x];
                left[k] += (float)((l >> 16 & 255) + (l >> 8 & 255) + (l & 255));
                right[k] += (float)((r >> 16 & 255) + (r >> 8 & 255) + (r & 255));
            }
    }
    // The lit side must be brighter by 5 percent, so rounding alone cannot pass.
    EXPECT_GT(left[0], right[0] * 1.05f);
    EXPECT_GT(right[1], left[1] * 1.05f);
    outfit_ed.open = false;
}

// The cartridge's hero, found through the sprite owners; his colours
// replaced in the frame (here through the override tables directly, as
// his palette line differs from the game's), pictured with the editor.
TEST_F(Outfit, CartridgeHeroFoundRecolouredAndEdited)
{
    ASSERT_TRUE(machine_test_boot("us"));
    // The motion hooks have to be in place before the first frame, because the hero is found
    // through the sprite owners they report.
    machine_block_hook = motion_block;
    vdp_hooks.player_entries = motion_player_entries;
    vdp_hooks.entry_owner = motion_entry_owner;
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    vdp_opts.capture = 1;
    vdp_color_refresh();
    motion_reset();
    std::vector<uint32_t> plain(480 * 240), dressed(480 * 240);
    // Frames are written 480 pixels apart per row, while the picture examined below is 320 by 224
    // at the left of that buffer.
    for (int f = 0; f < 200; f++) machine_run_frame(plain.data(), 480);
    ASSERT_GT(vdp_player_w, 0) << "the hero was found";
    ASSERT_GT(vdp_player_h, 0);
    int hx, hy, hw, hh;

    // Dress him: palette 2 colour 4 (his ball) in violet, colour 6 (his body) flame.
    std::memset(vdp_outfit_pick, 0xFF, sizeof vdp_outfit_pick);
    std::memset(vdp_outfit_anim, 0, sizeof vdp_outfit_anim);
    std::memset(vdp_outfit_ref, 0, sizeof vdp_outfit_ref);
    // Index 36 is 2 * 16 + 4 and 38 is 2 * 16 + 6. The colours are set in all three zones, so the
    // height on the body makes no difference.
    for (int z = 0; z < 3; z++) {
        vdp_outfit_pick[z][36] = (int16_t)preset_word("Violet");
        vdp_outfit_pick[z][38] = (int16_t)preset_word("Cyan");
    }
    vdp_opts.outfit = 1;
    machine_run_frame(dressed.data(), 480);
    // The capture carries the replacement in the hero's sprite records only.
    int hero_words = 0;
    // Bounded by the array size too, so a larger count cannot lead past its end.
    for (int i = 0; i < hd_frame.sprite_count && i < HD_SPRITES; i++) {
        const hd_sprite_image &r = hd_frame.sprite[i];
        if (!r.shown) continue;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                uint32_t w = r.px[y][x];
                // Bits 16 to 21 of a captured pixel hold the palette index, the low 16 bits the
                // colour word.
                if (((w >> 16) & 63) != 36) continue;
                if (r.hero) {
                    EXPECT_EQ(w & 0xFFFF, (uint32_t)preset_word("Violet"));
                    hero_words++;
                } else {
                    // Other sprites that use the same palette entry keep the colour from CRAM.
                    EXPECT_EQ(w & 0xFFFF, vdp.cram[36]);
                }
            }
    }
    EXPECT_GT(hero_words, 50);
    vdp_render_line(0, plain.data() + 239 * 480); // publishes this frame's box
    hx = vdp_player_x, hy = vdp_player_y, hw = vdp_player_w, hh = vdp_player_h;
    // The finished frame holds RGB pixels, so the presets go through the same conversion before
    // they are compared.
    const uint32_t violet = vdp_color_rgb((uint16_t)preset_word("Violet"));
    const uint32_t cyan = vdp_color_rgb((uint16_t)preset_word("Cyan"));
    int new_in = 0, new_out = 0;
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 320; x++) {
            uint32_t c = dressed[(size_t)y * 480 + x];
            if (c != violet && c != cyan) continue;
            bool inside = x >= hx && x < hx + hw && y >= hy && y < hy + hh;
            (inside ? new_in : new_out)++;
        }
    png_write((picture_dir() + "/outfit_cart_plain.png").c_str(), plain.data(), 320, 224, 480);
    png_write((picture_dir() + "/outfit_cart_dressed.png").c_str(), dressed.data(), 320, 224, 480);
    EXPECT_GT(new_in, 100) << "the hero's colours replaced";
    EXPECT_EQ(new_out, 0) << "nothing outside the hero";

    // The editor on his picture, Trousers White and Hair mixed as in the lines above.
    for (int f = 0; f < 2; f++) machine_run_frame(dressed.data(), 480);
    // Set before the editor opens, which takes its draft from the settings; the Crimson part is
    // then added to the draft alone.
    settings.outfit = 1;
    settings.outfit_colors[0] = 0xEEE;
    settings.outfit_colors[3] = 0xA2E;
    outfit_open(count_sound);
    outfit_ed.draft[5] = preset_word("Crimson");
    outfit_ed.draft_anim[5] = 3;
    focus(6);
    ASSERT_TRUE(ui_begin(1280, 720));
    // A flat backdrop, so the panel stands out in the saved picture.
    for (int i = 0; i < 1280 * 720; i++) ui_px[i] = 0x304050;
    outfit_render(1.0, 0.0f, 0.43f);
    png_write((picture_dir() + "/outfit_editor.png").c_str(), ui_px, 1280, 720, 1280);
    // Return on a part's row opens the mixer for the second picture.
    press(SDLK_RETURN);
    ui_begin(1280, 720);
    outfit_render(1.5, 0.0f, 0.43f);
    png_write((picture_dir() + "/outfit_editor_mixing.png").c_str(), ui_px, 1280, 720, 1280);
    outfit_ed.open = false;
    vdp_opts.outfit = 0;
    machine_test_restore();
}

} // namespace
