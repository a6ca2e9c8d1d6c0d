// Pause menu: the result each event gives the main loop (resume, a changed
// setting or slot, a loaded state, the two-press reset and quit), the
// sounds it plays (the refused one for a failed save or load), the focus
// moves between the tab strip and the rows, opening, re-targeting and the
// closing fade, the pointer, and the controls screen over the menu.
#include <gtest/gtest.h>

#include <cmath>

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "controls.h"
#include "machine_test_util.h"
#include "menu.h"
#include "options.h"
#include "settings.h"
#include "slots.h"
#include "ui_kit.h"

namespace {

// Sound kinds in the order the menu played them. The tests expect 0 for a focus move or a slot
// step, 1 for an accepted action, a changed setting and a fresh opening, 2 for closing, and 3 for
// a refusal or the first press on Reset or Quit. It grows through a test, so it is cleared before
// the action under check.
std::vector<int> sounds;
void record_sound(int kind) { sounds.push_back(kind); }

uint32_t picture[320 * 224];

// A key press with the rest of the event zeroed. The menu's own keys go by sym, while a new
// binding is stored as a scancode, so a press meant for the controls screen's capture has to pass
// both.
SDL_Event key(SDL_Keycode sym, SDL_Scancode code = SDL_SCANCODE_UNKNOWN)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    return e;
}

SDL_Event pad(int button)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// SDL_Event is a union: button.button shares bytes with motion.state, so just the member that
// belongs to the type is filled. x and y are window units, which the menu multiplies by the scale
// given to menu_open.
SDL_Event pointer(Uint32 type, int x, int y, int button = SDL_BUTTON_LEFT)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = static_cast<Uint8>(button);
    }
    return e;
}

// Copied before the tests run. SetUp and TearDown put it back, so a volume, slot or key binding
// changed in one test does not reach the next.
const user_settings initial = settings;

// Opens the menu on a booted machine with a slot folder of its own. menu, controls, settings and
// the sound hook are globals, so SetUp forces each to a known state and TearDown undoes it.
struct Menu : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        ASSERT_TRUE(machine_test_boot("us"));
        settings = initial;
        reset_settings();
        // mkdtemp writes the folder's name over the X's, so this has to be a writable array.
        char t[] = "/tmp/sv-menu-XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = std::string(t) + "/";
        slot_init(dir.c_str());
        // The product wraps at 32 bits and the shift then clears the top byte, leaving a 0xRRGGBB
        // colour: pixel 0 is 0 and pixel 1 is 0x9E3779. Neighbours differ, so the backdrop test
        // notices a sample taken from the wrong place.
        for (uint32_t i = 0; i < 320 * 224; i++) picture[i] = i * 2654435761u >> 8;
        // With the menu still open or fading, menu_open would re-target it and keep its tab and
        // row, and the test would not start on "Resume".
        menu.open_ = false;
        menu.closing_at = -1;
        controls.open_ = false;
        menu_sound = record_sound;
        open();
        // Pointer events are matched against the areas of the last drawn frame, so a test can
        // hover the GAME rows straight after SetUp.
        menu_render(1.0f);
        sounds.clear();
    }
    void TearDown() override
    {
        menu_sound = nullptr;
        menu.open_ = false;
        menu.closing_at = -1;
        // The clock starts again in the next test: no pointer over the rows
        // and no change or opening stamped in its future.
        menu.mouse_x = menu.mouse_y = 0;
        menu.mouse_t = -1.0;
        menu.changed_row = -1;
        menu.changed_at = menu.tab_at = menu.selected_at = menu.opened_at = -10.0;
        controls = controls_state{};
        menu_is_open();
        slot_init("");
        settings = initial;
        std::filesystem::remove_all(dir);
        machine_test_restore();
    }
    static void reset_settings();
    // The picture is 320 x 224 with 320 pixels to a line, placed at x 160, y 0, 960 x 720 in size,
    // on a 1280 x 720 canvas: (1280 - 960) / 2 = 160 leaves equal black bars. The last argument is
    // the drawable's scale.
    void open() { menu_open(picture, 320, 224, 320, 160, 0, 960, 720, 1280, 720, 1.0f); }
    int send(const SDL_Event& e) { return menu_event(&e); }
    // The next frame, drawn a second on: the pointer meets what it shows.
    void draw() { menu_render(static_cast<float>(menu.now) + 1.0f); }
    int press(SDL_Keycode k, SDL_Scancode code = SDL_SCANCODE_UNKNOWN) { return send(key(k, code)); }
};

// The values the expectations count from: from slot 1, Left wraps to 9 and Right gives 2, and
// volume 80 leaves room for a step up. It has to follow the copy of initial, which would overwrite
// it.
void Menu::reset_settings()
{
    settings.state_slot = 1;
    settings.volume = 80;
    settings.widescreen = 0;
}

}  // namespace

TEST_F(Menu, EventResults)
{
    // Each case puts the focus at tab and row (-1 is the tab strip), sends one event, and wants
    // that result and exactly those sounds. The MENU_RESUME cases want none because the event just
    // reports the wish: the closing sound and the fade come from menu_close, so the menu stays
    // open for the next case.
    struct result_case {
        const char* what;
        int tab, row;
        SDL_Event event;
        int result;
        std::vector<int> sounds;
    } cases[] = {
        {"Enter on Resume", 0, 0, key(SDLK_RETURN), MENU_RESUME, {}},
        {"Escape", 2, 4, key(SDLK_ESCAPE), MENU_RESUME, {}},
        {"Backspace", 0, 3, key(SDLK_BACKSPACE), MENU_RESUME, {}},
        {"pad B", 1, 1, pad(SDL_CONTROLLER_BUTTON_B), MENU_RESUME, {}},
        {"pad Back", 1, 1, pad(SDL_CONTROLLER_BUTTON_BACK), MENU_RESUME, {}},
        {"pad Start", 1, 1, pad(SDL_CONTROLLER_BUTTON_START), MENU_RESUME, {}},
        {"Enter on a switch", 1, 0, key(SDLK_RETURN), MENU_CHANGED, {1}},
        {"Left on a setting", 1, 3, key(SDLK_LEFT), MENU_CHANGED, {1}},
        {"pad right on a setting", 2, 8, pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), MENU_CHANGED, {1}},
        {"Right on a slot row", 0, 1, key(SDLK_RIGHT), MENU_CHANGED, {0}},
        {"Enter on Volume", 4, 1, key(SDLK_RETURN), MENU_NOTHING, {}},
        {"Right on Volume", 4, 1, key(SDLK_RIGHT), MENU_CHANGED, {1}},
        {"Right on an action", 0, 0, key(SDLK_RIGHT), MENU_NOTHING, {}},
        {"Enter on Map", 0, 3, key(SDLK_RETURN), MENU_NOTHING, {}},
        {"Enter on Stats", 0, 4, key(SDLK_z), MENU_NOTHING, {}},
        {"Enter on the strip", 3, -1, key(SDLK_KP_ENTER), MENU_NOTHING, {}},
        {"Load of an empty slot", 0, 2, key(SDLK_SPACE), MENU_NOTHING, {3}},
        {"First press on Reset", 0, 7, key(SDLK_RETURN), MENU_NOTHING, {3}},
        {"First press on Quit", 0, 8, pad(SDL_CONTROLLER_BUTTON_A), MENU_NOTHING, {3}},
        {"Enter on Controls", 4, 3, key(SDLK_RETURN), MENU_NOTHING, {1}},
    };
    for (const result_case& c : cases) {
        settings = initial;
        reset_settings();
        // An open controls screen would take the next case's event.
        controls.open_ = false;
        menu_select(c.tab, c.row);
        sounds.clear();
        EXPECT_EQ(send(c.event), c.result) << c.what;
        EXPECT_EQ(sounds, c.sounds) << c.what;
    }
    // Holds because "Enter on Controls" is the last case; a case added after it would close the
    // screen again at the top of the loop.
    EXPECT_TRUE(controls_is_open());
}

TEST_F(Menu, ResetAndQuitNeedTwoPressesOnTheSameRow)
{
    menu_select(0, 7);
    EXPECT_EQ(press(SDLK_RETURN), MENU_NOTHING);
    EXPECT_STREQ(menu.toast, "Press again to reset the game");
    EXPECT_EQ(press(SDLK_RETURN), MENU_RESET);
    // The second press uses up the confirmation, so another reset would again take two.
    EXPECT_FALSE(menu.confirm_pending);

    EXPECT_EQ(press(SDLK_DOWN), MENU_NOTHING);
    EXPECT_EQ(press(SDLK_RETURN), MENU_NOTHING);
    EXPECT_STREQ(menu.toast, "Press again to quit");
    menu_render(500.0f);  // no time limit
    EXPECT_EQ(press(SDLK_RETURN), MENU_QUIT);

    // moving the focus away and back in between cancels: keys, a tab change
    // and back, hovering another row and back
    const int quit_y = 202 + 40 * 8 + 5;
    // The hover pair goes from y 230, in row 0 (202 to 241), to 202 + 320 + 5 = 527, five pixels
    // into row 8, which is Quit.
    const std::vector<SDL_Event> moves[] = {
        {key(SDLK_UP), key(SDLK_DOWN)},
        {key(SDLK_e), key(SDLK_q)},
        {pointer(SDL_MOUSEMOTION, 200, 230), pointer(SDL_MOUSEMOTION, 200, quit_y)},
    };
    for (const std::vector<SDL_Event>& m : moves) {
        menu_select(0, 8);
        EXPECT_EQ(press(SDLK_RETURN), MENU_NOTHING);
        for (const SDL_Event& e : m) send(e);
        // Without the focus back on Quit, the presses below would say nothing about a cancelled
        // confirmation.
        ASSERT_EQ(menu.tab, 0);
        ASSERT_EQ(menu.selected, 8);
        EXPECT_EQ(press(SDLK_RETURN), MENU_NOTHING) << m[0].type;
        EXPECT_EQ(press(SDLK_RETURN), MENU_QUIT) << m[0].type;
    }
}

TEST_F(Menu, SlotsSaveLoadAndWrap)
{
    menu_select(0, 1);
    // Slots run from 1 to 9 and wrap at both ends.
    EXPECT_EQ(press(SDLK_LEFT), MENU_CHANGED);
    EXPECT_EQ(settings.state_slot, 9);
    EXPECT_EQ(press(SDLK_RIGHT), MENU_CHANGED);
    EXPECT_EQ(settings.state_slot, 1);
    sounds.clear();
    EXPECT_EQ(press(SDLK_RETURN), MENU_NOTHING);
    EXPECT_STREQ(menu.toast, "Saved to slot 1");
    EXPECT_EQ(sounds, std::vector<int>{1});
    EXPECT_TRUE(std::filesystem::exists(dir + "states/slot1.state"));
    EXPECT_TRUE(std::filesystem::exists(dir + "states/slot1.thumb"));
    slot_info info{};
    ASSERT_TRUE(slot_read_info(1, &info));
    // The thumbnail is half the picture each way: 320 / 2 and 224 / 2.
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 112);
    // What slot_read_info filled in belongs to the caller, who has to free it.
    slot_info_free(&info);

    // the card reads the slot again after a save
    menu_render(1.5f);
    EXPECT_EQ(menu.slot_info_for, 1);
    EXPECT_TRUE(menu.slot_info_.exists);

    press(SDLK_DOWN);
    sounds.clear();
    EXPECT_EQ(press(SDLK_RETURN), MENU_LOADED);
    EXPECT_EQ(sounds, std::vector<int>{1});

    // The Load row steps the slot as the Save row does, here from 1 to the empty slot 2.
    press(SDLK_RIGHT);
    sounds.clear();
    EXPECT_EQ(press(SDLK_RETURN), MENU_NOTHING);
    EXPECT_STREQ(menu.toast, "Slot 2 is empty or from another version");
    EXPECT_EQ(sounds, std::vector<int>{3});

    // Points the slots at a folder that does not exist, so the save from row 1 fails and has to be
    // reported.
    slot_init("/nonexistent/sv/");
    press(SDLK_UP);
    sounds.clear();
    EXPECT_EQ(press(SDLK_RETURN), MENU_NOTHING);
    EXPECT_STREQ(menu.toast, "Could not save slot 2");
    EXPECT_EQ(sounds, std::vector<int>{3});
}

TEST_F(Menu, FocusMovesThroughTheStripAndTabs)
{
    // The strip sits between the last row and the first, making a ring: Up goes 0, -1, 8, and Down
    // from 8 is back at -1. On the strip, Left and Right change the tab and keep the focus there;
    // two lefts from tab 1 give 0, then 5.
    menu_select(0, 0);
    press(SDLK_UP);
    EXPECT_EQ(menu.selected, -1);
    press(SDLK_UP);
    EXPECT_EQ(menu.selected, 8);
    press(SDLK_DOWN);
    EXPECT_EQ(menu.selected, -1);
    EXPECT_EQ(press(SDLK_RIGHT), MENU_NOTHING);
    EXPECT_EQ(menu.tab, 1);
    EXPECT_EQ(menu.selected, -1);
    send(pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    send(pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    EXPECT_EQ(menu.tab, 5);

    menu_select(1, 9);
    press(SDLK_e);
    EXPECT_EQ(menu.tab, 2);
    EXPECT_EQ(menu.selected, 8) << "EFFECTS has 9 rows";
    EXPECT_EQ(menu.tab_from, 1);
    send(pad(SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
    press(SDLK_PAGEUP);
    EXPECT_EQ(menu.tab, 0);
    // Row 8 is carried along from tab to tab and cut to the last row of tab 5, which is 5.
    press(SDLK_q);
    EXPECT_EQ(menu.tab, 5);
    EXPECT_EQ(menu.selected, 5);

    // The tab wraps and the row is clamped: tab -1 is 5 and 7 is 1, while row 20 stops at 5 and -5
    // at the strip. The return value is the tab chosen.
    EXPECT_EQ(menu_select(-1, 20), 5);
    EXPECT_EQ(menu.selected, 5);
    EXPECT_EQ(menu_select(7, -5), 1);
    EXPECT_EQ(menu.selected, -1);
}

TEST_F(Menu, PointerHoversClicksTabsAndTheVolumeSlider)
{
    menu_select(0, 0);
    sounds.clear();
    send(pointer(SDL_MOUSEMOTION, 300, 202 + 40 * 3 + 5));
    EXPECT_EQ(menu.selected, 3);
    EXPECT_EQ(sounds, std::vector<int>{0});
    send(pointer(SDL_MOUSEMOTION, 300, 150));  // over the strip: the focus stays
    EXPECT_EQ(menu.selected, 3);
    EXPECT_FLOAT_EQ(menu.mouse_x, 300);

    // Tabs are 90 wide from x 82, so 82 + 360 + 10 = 452 falls in tab 4.
    EXPECT_EQ(send(pointer(SDL_MOUSEBUTTONDOWN, 82 + 90 * 4 + 10, 130)), MENU_NOTHING);
    EXPECT_EQ(menu.tab, 4);
    EXPECT_EQ(menu.selected, -1);
    // Until a frame is drawn, the pointer areas are still those of the GAME tab.
    draw();
    int y = 202 + 40 + 20;  // the Volume row
    // A left click on the slider sets the volume from its position instead of stepping: 70 pixels
    // in from 376 is half way, so 80 becomes 50.
    EXPECT_EQ(send(pointer(SDL_MOUSEBUTTONDOWN, 376 + 70, y)), MENU_CHANGED);
    EXPECT_EQ(settings.volume, 50);
    EXPECT_EQ(send(pointer(SDL_MOUSEBUTTONDOWN, 376 + 70, y, SDL_BUTTON_RIGHT)), MENU_CHANGED);
    EXPECT_EQ(settings.volume, 40) << "a right click steps down";
    EXPECT_EQ(send(pointer(SDL_MOUSEBUTTONDOWN, 200, y)), MENU_CHANGED);
    EXPECT_EQ(settings.volume, 50) << "left of the slider: one step up";

    menu_select(0, 0);
    draw();
    int slot_y = 202 + 40 + 20;
    // The value side of the row steps the slot; a click on its name, below, saves to it.
    EXPECT_EQ(send(pointer(SDL_MOUSEBUTTONDOWN, 500, slot_y)), MENU_CHANGED);
    EXPECT_EQ(settings.state_slot, 2);
    EXPECT_EQ(send(pointer(SDL_MOUSEBUTTONDOWN, 200, slot_y)), MENU_NOTHING) << "saves";
    EXPECT_STREQ(menu.toast, "Saved to slot 2");
    EXPECT_EQ(send(pointer(SDL_MOUSEBUTTONDOWN, 200, 222)), MENU_RESUME);

    // window units times the drawable's scale
    menu_open(picture, 320, 224, 320, 0, 0, 1280, 720, 1280, 720, 2.0f);
    // 407 / 2 is 203 in window units; times the scale of 2 that is 406, and (406 - 202) / 40 gives
    // row 5.
    send(pointer(SDL_MOUSEMOTION, 150, (202 + 40 * 5 + 5) / 2));
    EXPECT_EQ(menu.selected, 5);
}

// Every tab and row the menu draws (a slot's value side and the volume
// slider too), on every tab and at two canvas sizes: the pointer at the
// centre of its area, in window units, focuses that row or opens that tab.
TEST_F(Menu, TheCentreOfEveryDrawnTargetFindsIt)
{
    struct {
        int w, h;
        float scale;
    } canvases[] = {{1280, 720, 1.0f}, {1920, 1080, 1.5f}};
    for (const auto& c : canvases) {
        menu_open(picture, 320, 224, 320, 0, 0, c.w, c.h, c.w, c.h, c.scale);
        for (int tab = 0; tab < MENU_TABS; tab++) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << ", tab " << tab);
            menu_select(tab, 0);
            draw();
            // A copy, because draw() inside the loop rebuilds ui_hits while the areas are being
            // walked.
            std::vector<ui_hit> drawn(ui_hits, ui_hits + ui_hit_count);
            int rows = 0, tabs = 0;
            for (const ui_hit& h : drawn) {
                float x, y;
                ui_hit_centre(h, &x, &y);
                // ui_x and ui_y turn the area's centre into canvas pixels; dividing by the scale
                // gives the window units an event carries.
                int wx = static_cast<int>(std::lround(ui_x(x) / c.scale)),
                    wy = static_cast<int>(std::lround(ui_y(y) / c.scale));
                if (h.kind == UI_HIT_TAB) {
                    tabs++;
                    send(pointer(SDL_MOUSEBUTTONDOWN, wx, wy));
                    EXPECT_EQ(menu.tab, h.id);
                    EXPECT_EQ(menu.selected, -1);
                    // The click left another tab open, so this one is chosen and drawn again
                    // before the next area is tried.
                    menu_select(tab, 0);
                    draw();
                } else {
                    rows += h.kind == UI_HIT_ROW;
                    // Starts from a different row, so the focus has to move for the check to pass.
                    // A slot's value side and the volume slider carry their row's id but are not
                    // counted as rows.
                    menu_select(tab, h.id == 0 ? 1 : 0);
                    send(pointer(SDL_MOUSEMOTION, wx, wy));
                    EXPECT_EQ(menu.selected, h.id) << "area kind " << h.kind;
                }
            }
            // A tab or row that registered no area would otherwise go untested without a failure.
            EXPECT_EQ(tabs, MENU_TABS);
            EXPECT_EQ(rows, tab_count[tab]);
        }
    }
}

TEST_F(Menu, OpeningReTargetingAndTheClosingFade)
{
    // Away from tab 0, row 0, so a position kept on re-targeting can be told from a fresh opening.
    menu_select(3, 4);
    menu_close();
    EXPECT_EQ(sounds, std::vector<int>{2});
    EXPECT_TRUE(menu_is_open());
    EXPECT_EQ(press(SDLK_ESCAPE), MENU_NOTHING) << "events during the fade";
    EXPECT_EQ(send(pad(SDL_CONTROLLER_BUTTON_A)), MENU_NOTHING);
    menu_render(1.1f);
    EXPECT_TRUE(menu_is_open());
    // opened again during the fade: tab and row kept, the close cancelled, no sound
    sounds.clear();
    menu_open(picture, 320, 224, 320, 0, 0, 640, 360, 640, 360, 1.0f);
    EXPECT_EQ(ui_w, 640);
    EXPECT_EQ(menu.back_w, 640);
    EXPECT_EQ(menu.tab, 3);
    EXPECT_EQ(menu.selected, 4);
    EXPECT_TRUE(sounds.empty());
    // Long after the first close would have finished its fade, which shows that it was cancelled.
    menu_render(5.0f);
    EXPECT_TRUE(menu_is_open());

    menu_close();
    // The fade is still running 0.1 s after the close and has ended by 0.25 s.
    menu_render(5.1f);
    EXPECT_TRUE(menu_is_open());
    menu_render(5.25f);
    EXPECT_FALSE(menu_is_open());
    EXPECT_EQ(menu.slot_info_for, -1);
    // opened afresh: GAME, "Resume", the select sound
    sounds.clear();
    open();
    EXPECT_EQ(menu.tab, 0);
    EXPECT_EQ(menu.selected, 0);
    EXPECT_EQ(sounds, std::vector<int>{1});
}

TEST_F(Menu, BackdropIsThePicturePlacedBlurredAndDarkened)
{
    menu_open(picture, 320, 224, 320, 160, 0, 960, 720, 1280, 720, 1.0f);
    // sharp: nearest samples in the rectangle, black outside it
    EXPECT_EQ(menu.sharp[0], 0u);
    EXPECT_EQ(menu.sharp[1280 * 100 + 160 + 300], picture[224 * 100 / 720 * 320 + 320 * 300 / 960] & 0xFFFFFF);
    // the still is darker than the picture: every channel at most 0.36 of it plus tint and grain
    uint64_t sharp_sum = 0, back_sum = 0;
    for (size_t i = 0; i < 1280u * 720u; i++) {
        sharp_sum += (menu.sharp[i] >> 16 & 0xFF) + (menu.sharp[i] >> 8 & 0xFF) + (menu.sharp[i] & 0xFF);
        back_sum += (menu.backdrop[i] >> 16 & 0xFF) + (menu.backdrop[i] >> 8 & 0xFF) + (menu.backdrop[i] & 0xFF);
        ASSERT_EQ(menu.backdrop[i] >> 24, 0u);
    }
    // Half leaves room above the 0.36 for the tint and grain; the next check rules out a plain
    // black still.
    EXPECT_LT(back_sum * 2, sharp_sum);
    EXPECT_GT(back_sum, 0u);
    // a fresh open fades in from the plain picture
    menu.open_ = false;
    open();
    menu_render(10.0f);
    // SetUp's frame was at 1.0 s, yet the first frame after opening, at 10.0 s, shows the sharp
    // pixel unchanged: the fade counts from the first frame drawn.
    EXPECT_EQ(ui_px[1280 * 100 + 460], menu.sharp[1280 * 100 + 460]);
}

TEST_F(Menu, ControlsScreenTakesTheEventsWhileOpen)
{
    menu_select(4, 3);
    EXPECT_EQ(press(SDLK_RETURN), MENU_NOTHING);
    ASSERT_TRUE(controls_is_open());
    sounds.clear();
    EXPECT_EQ(press(SDLK_RETURN), MENU_NOTHING);  // captures for "Up"
    EXPECT_EQ(press(SDLK_k, SDL_SCANCODE_K), MENU_CHANGED) << "a new binding is a changed setting";
    EXPECT_EQ(settings.keys[0], SDL_SCANCODE_K);
    EXPECT_TRUE(sounds.empty());
    // With no capture waiting, Escape closes just the controls screen, so the main loop gets
    // MENU_NOTHING and the menu stays on its tab.
    EXPECT_EQ(press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), MENU_NOTHING);
    EXPECT_FALSE(controls_is_open());
    EXPECT_EQ(sounds, std::vector<int>{2});
    EXPECT_EQ(menu.tab, 4);
    EXPECT_EQ(press(SDLK_ESCAPE), MENU_RESUME) << "the menu has its keys back";
}
