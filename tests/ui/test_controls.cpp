// Controls screen: the rows and their wrap, capturing a key or a button
// (with the swap of the binding service), what cancels a capture, the
// pointer's row hit test and how the screen closes.
#include <gtest/gtest.h>

#include <SDL.h>

#include "controls.h"
#include "input.h"
#include "settings.h"

namespace {

// The key symbol steers the screen (arrows, Return, Escape) while the scancode is what a capture
// stores, so tests that only navigate can leave the scancode unknown.
SDL_Event key(SDL_Keycode sym, SDL_Scancode code = SDL_SCANCODE_UNKNOWN, bool repeat = false)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

SDL_Event pad(int button)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

// The event holds no position: the pointer's place reaches controls_event through the x and y of
// send.
SDL_Event mouse(Uint32 type, int button = SDL_BUTTON_LEFT)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = static_cast<Uint8>(button);
    return e;
}

struct Controls : ::testing::Test {
    void SetUp() override
    {
        input_defaults();
        controls_open();
        // A fixed clock lets the tests reckon captured_until exactly: a change made at 5.0 must
        // set it to 6.0, one second on.
        controls.now = 5.0;
        controls.captured_until = 0;
    }
    // The screen closed and the bindings back, for the tests that follow.
    void TearDown() override
    {
        controls = controls_state{};
        input_defaults();
    }
    // In these tests the result is 1 when bindings were changed and 0 otherwise. The default x of
    // 0 lies left of the rows, which start at 310.
    int send(const SDL_Event& e, float x = 0, float y = 0) { return controls_event(&e, x, y); }
};

}  // namespace

TEST_F(Controls, RowsWrapBothWays)
{
    EXPECT_EQ(controls.selected, 0);
    send(key(SDLK_UP));
    EXPECT_EQ(controls.selected, CONTROLS_BACK_ROW);
    send(key(SDLK_TAB));
    EXPECT_EQ(controls.selected, 0);
    send(pad(SDL_CONTROLLER_BUTTON_DPAD_UP));
    send(pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
    send(key(SDLK_DOWN));
    EXPECT_EQ(controls.selected, 1);
}

TEST_F(Controls, CapturingBindsWithASwapAndEscapeCancels)
{
    // Both are read first because the swap overwrites both slots. Row 0, selected on opening,
    // captures for Up.
    int right_key = settings.keys[INPUT_RIGHT], up_key = settings.keys[INPUT_UP];
    EXPECT_EQ(send(key(SDLK_RETURN)), 0);
    ASSERT_TRUE(controls.capturing);
    // Same key and scancode as the press that binds below, so the repeat flag alone makes the
    // difference.
    EXPECT_EQ(send(key(SDLK_RIGHT, static_cast<SDL_Scancode>(right_key), true)), 0) << "a repeat is ignored";
    EXPECT_TRUE(controls.capturing);
    EXPECT_EQ(send(key(SDLK_RIGHT, static_cast<SDL_Scancode>(right_key))), 1);
    EXPECT_FALSE(controls.capturing);
    EXPECT_EQ(settings.keys[INPUT_UP], right_key);
    EXPECT_EQ(settings.keys[INPUT_RIGHT], up_key) << "Right takes Up's former key";
    EXPECT_DOUBLE_EQ(controls.captured_until, 6.0);

    send(key(SDLK_SPACE));
    ASSERT_TRUE(controls.capturing);
    EXPECT_EQ(send(key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)), 0);
    EXPECT_FALSE(controls.capturing);
    EXPECT_TRUE(controls_is_open()) << "Escape while capturing only cancels";
    // The swap made above still stands: Escape was not taken as the new key.
    EXPECT_EQ(settings.keys[INPUT_UP], right_key);
    send(key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(controls_is_open());
}

TEST_F(Controls, ButtonsBindAndGuideCancels)
{
    // A binding row's number is the index of its input, so the row can be selected by the input's
    // constant.
    controls.selected = INPUT_START;
    send(pad(SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(controls.capturing);
    EXPECT_EQ(send(pad(SDL_CONTROLLER_BUTTON_GUIDE)), 0);
    EXPECT_FALSE(controls.capturing);
    EXPECT_EQ(settings.buttons[INPUT_START], SDL_CONTROLLER_BUTTON_START);
    // Outside a capture A chooses the row; the next button, Y, is then the one stored.
    send(pad(SDL_CONTROLLER_BUTTON_A));
    EXPECT_EQ(send(pad(SDL_CONTROLLER_BUTTON_Y)), 1);
    EXPECT_EQ(settings.buttons[INPUT_START], SDL_CONTROLLER_BUTTON_Y);
}

TEST_F(Controls, RightClickCancelsCaptureThenCloses)
{
    send(key(SDLK_RETURN));
    ASSERT_TRUE(controls.capturing);
    send(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    EXPECT_FALSE(controls.capturing);
    EXPECT_TRUE(controls_is_open());
    send(mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    EXPECT_FALSE(controls_is_open());
}

TEST_F(Controls, PointerRowsAndTheGapBetweenThem)
{
    // Rows are 33 units high: row 0 spans 180 to 213 and row 10 ends at 543. After a gap of 14
    // units, Reset (11) and Back (12) follow from 557 to 623. A row owns its top edge but not its
    // bottom one, so 212.9 is row 0 and 213 is row 1.
    struct hit {
        float x, y;
        int row;
    } hits[] = {{310, 180, 0},   {966, 212.9f, 0}, {400, 213, 1},  {400, 542.9f, 10}, {400, 543, -1},
                {400, 556.9f, -1}, {400, 557, 11},  {400, 590, 12}, {400, 623, -1},    {309, 200, -1},
                {967, 200, -1}};
    for (const hit& h : hits) EXPECT_EQ(controls_row_at(h.x, h.y), h.row) << h.x << "," << h.y;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    send(move, 400, 550);
    EXPECT_EQ(controls.selected, 0) << "the gap selects nothing";
    send(move, 400, 600);
    EXPECT_EQ(controls.selected, CONTROLS_BACK_ROW);
}

TEST_F(Controls, ResetAnswersAtOnceAndBackCloses)
{
    // M differs from the default Z, so the reset shows in the binding.
    settings.keys[INPUT_A] = SDL_SCANCODE_M;
    EXPECT_EQ(send(mouse(SDL_MOUSEBUTTONDOWN), 400, 570), 1);
    EXPECT_EQ(controls.selected, CONTROLS_RESET_ROW);
    EXPECT_EQ(settings.keys[INPUT_A], SDL_SCANCODE_Z);
    EXPECT_DOUBLE_EQ(controls.captured_until, 6.0);
    EXPECT_TRUE(controls_is_open());
    // From Reset (row 11) one step down reaches Back (row 12). Closing changes no binding, hence
    // the 0.
    send(key(SDLK_DOWN));
    EXPECT_EQ(send(pad(SDL_CONTROLLER_BUTTON_A)), 0);
    EXPECT_FALSE(controls_is_open());
    controls_open();
    send(pad(SDL_CONTROLLER_BUTTON_BACK));
    EXPECT_FALSE(controls_is_open());
    EXPECT_EQ(send(key(SDLK_RETURN)), 0) << "a closed screen takes nothing";
}
