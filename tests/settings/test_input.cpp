// Input bindings, the pad word and the controller set, with SDL's virtual
// joysticks standing in for game controllers (headless, dummy video).
#include "input.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copied during static initialisation, before any test changes the global settings. The key
// bindings in it must equal the defaults, because RebindSwaps compares against them.
const user_settings startup = settings;

// The bindings live in the global settings, so a change made by one test would reach the next.
// SetUp first restores the whole record and then the default bindings.
class Input : public ::testing::Test {
protected:
    // Stands in for SDL's keyboard state: one byte per scancode, nonzero while held. The fixture
    // is built anew for each test, so it starts with no key down.
    Uint8 keys[512] = {};
    void SetUp() override
    {
        settings = startup;
        input_defaults();
    }
};

TEST_F(Input, DefaultsAndTheirNames)
{
    // The row index is the action number, so the order matters. The controller names are the pad's
    // own labels, not the actions: INPUT_A is the fifth row, on key Z and pad button X, while
    // INPUT_B is on key X and pad button A.
    struct {
        int key, button;
        const char *key_name, *button_name;
    } expected[INPUT_ACTION_COUNT] = {
        {82, 11, "Up", "D-pad up"},      {81, 12, "Down", "D-pad down"}, {80, 13, "Left", "D-pad left"},
        {79, 14, "Right", "D-pad right"}, {29, 2, "Z", "X"},             {27, 0, "X", "A"},
        {6, 1, "C", "B"},                {40, 6, "Enter", "Start"},      {42, 9, "Backspace", "LB"},
        {41, 4, "Escape", "Back"},       {43, 10, "Tab", "RB"},
    };
    // One unbound key and one button number out of range, to show that input_defaults overwrites
    // whatever was there.
    settings.keys[3] = 0;
    settings.buttons[3] = 99;
    input_defaults();
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        EXPECT_EQ(settings.keys[a], expected[a].key) << a;
        EXPECT_EQ(settings.buttons[a], expected[a].button) << a;
        EXPECT_STREQ(input_key_name(a), expected[a].key_name) << a;
        EXPECT_STREQ(input_button_name(a), expected[a].button_name) << a;
    }
}

TEST_F(Input, ReadmeKeysTableShowsTheDefaults)
{
    // Rows "| Action | Keyboard | Controller |" of the README.
    static const char* const labels[INPUT_ACTION_COUNT] = {
        "Up", "Down", "Left", "Right", "A button", "B button", "C button",
        "Start", "Rewind (hold)", "Pause menu", "Fast-forward (hold)"};
    std::ifstream f(SV_README);
    ASSERT_TRUE(f) << SV_README;
    std::map<std::string, std::vector<std::string>> rows;
    std::string line;
    while (std::getline(f, line)) {
        if (line.size() < 2 || line[0] != '|') continue;
        std::vector<std::string> cells;
        // The leading bar is dropped so that the first cell is not empty. The closing bar adds no
        // cell, because getline finds nothing after it, so a row of the table splits into exactly
        // three.
        std::stringstream in(line.substr(1));
        for (std::string cell; std::getline(in, cell, '|');) {
            // A blank cell has no character other than spaces, and both searches return npos; the
            // next line must catch that before substr uses it.
            size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        // Rows of any other three-column table land here too, and a later row with the same first
        // cell replaces the earlier one. The action labels must therefore be unique among those
        // rows.
        if (cells.size() == 3) rows[cells[0]] = cells;
    }
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        auto row = rows.find(labels[a]);
        // Must stop the test here, since the next lines read through the iterator.
        ASSERT_NE(row, rows.end()) << "no README row for " << labels[a];
        EXPECT_EQ(row->second[1], input_key_name(a)) << labels[a];
        EXPECT_EQ(row->second[2], input_button_name(a)) << labels[a];
    }
}

TEST_F(Input, NamesOfUnusualBindings)
{
    // The settings can hold any integer, so the name functions have to cope with values on both
    // sides of the range. Scancode 300 is inside the range but has no name, and it reads as
    // "(none)" as well.
    struct {
        int key, button;
        const char *key_name, *button_name;
    } cases[] = {
        {0, -1, "(none)", "(none)"},        {512, 21, "(none)", "(none)"},    {-5, 5, "(none)", "Guide"},
        {SDL_SCANCODE_RETURN, 20, "Enter", "Touchpad"}, {SDL_SCANCODE_KP_ENTER, 15, "Keypad Enter", "Share"},
        {SDL_SCANCODE_SPACE, 7, "Space", "Left stick"}, {300, 16, "(none)", "Paddle 1"},
    };
    for (const auto &c : cases) {
        settings.keys[INPUT_A] = c.key;
        settings.buttons[INPUT_A] = c.button;
        EXPECT_STREQ(input_key_name(INPUT_A), c.key_name) << c.key;
        EXPECT_STREQ(input_button_name(INPUT_A), c.button_name) << c.button;
    }
}

TEST_F(Input, FileLinesAreTakenOrDeclined)
{
    // The result tells whether the line's key belongs to the bindings, not whether its value was
    // usable: "key_up" with an unknown key name is taken, yet the binding stays 82. Keys must
    // match exactly, so a capital, a trailing space or an extra letter makes the line declined.
    struct {
        const char *key, *value;
        bool taken;
        int action, key_code, button;
    } cases[] = {
        {"key_up", "W", true, INPUT_UP, 26, 11},
        {"key_up", "NoSuchKey", true, INPUT_UP, 82, 11},
        {"key_up", "", true, INPUT_UP, 82, 11},
        {"key_fast", "Left Shift", true, INPUT_FAST, 225, 10},
        {"pad_start", "", true, INPUT_START, 40, 6},
        {"pad_start", "y", true, INPUT_START, 40, 3},
        {"pad_menu", "nonsense", true, INPUT_MENU, 41, 4},
        {"pad_c", "rightshoulder", true, INPUT_C, 6, 10},
        {"key_jump", "Space", false, INPUT_UP, 82, 11},
        {"Key_up", "W", false, INPUT_UP, 82, 11},
        {"key_", "W", false, INPUT_UP, 82, 11},
        {"key_up ", "W", false, INPUT_UP, 82, 11},
        {"pad_upp", "a", false, INPUT_UP, 82, 11},
        {"outfit", "1", false, INPUT_UP, 82, 11},
    };
    for (const auto &c : cases) {
        // Without this reset the W from the first row would still be bound when the later rows
        // expect 82.
        input_defaults();
        EXPECT_EQ(input_ini_load(c.key, c.value), c.taken) << c.key << "=" << c.value;
        // Both bindings of the action are checked, so a key line that also changed the button, or
        // the reverse, would fail.
        EXPECT_EQ(settings.keys[c.action], c.key_code) << c.key << "=" << c.value;
        EXPECT_EQ(settings.buttons[c.action], c.button) << c.key << "=" << c.value;
    }
}

TEST_F(Input, SavedLinesLoadBack)
{
    settings.keys[INPUT_A] = SDL_SCANCODE_KP_5;
    settings.buttons[INPUT_B] = SDL_CONTROLLER_BUTTON_MISC1;
    settings.buttons[INPUT_MENU] = 40;  // no SDL name: an empty value
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    input_ini_save(f);
    std::rewind(f);
    std::vector<std::string> lines;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) {
        // Cuts the line at its newline; a last line without one stays whole, because strcspn then
        // returns its full length.
        buf[std::strcspn(buf, "\n")] = 0;
        lines.push_back(buf);
    }
    std::fclose(f);
    // One heading plus a key line and a pad line for each of the 11 actions.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines[0], "# Controls: keyboard key and controller button for each action");
    EXPECT_EQ(lines[9], "key_a=Keypad 5");
    EXPECT_EQ(lines[12], "pad_b=misc1");
    // The file holds SDL's own names, which can differ from the displayed ones: the same key is
    // shown as "Enter". A displayed name written here might not load back.
    EXPECT_EQ(lines[15], "key_start=Return");
    EXPECT_EQ(lines[20], "pad_menu=");

    // A copy taken before the defaults overwrite the settings; without it the loop below would
    // have nothing to compare with.
    const user_settings saved = settings;
    input_defaults();
    // Starts after the heading, which has no '=' to split at.
    for (size_t i = 1; i < lines.size(); i++) {
        size_t eq = lines[i].find('=');
        EXPECT_TRUE(input_ini_load(lines[i].substr(0, eq).c_str(), lines[i].substr(eq + 1).c_str())) << lines[i];
    }
    for (int a = 0; a < INPUT_ACTION_COUNT; a++) {
        EXPECT_EQ(settings.keys[a], saved.keys[a]) << a;
        // Button 40 had no name to write, so this one binding cannot come back and is checked on
        // its own below.
        if (a != INPUT_MENU) {
            EXPECT_EQ(settings.buttons[a], saved.buttons[a]) << a;
        }
    }
    EXPECT_EQ(settings.buttons[INPUT_MENU], 4);  // the empty name left the default
}

TEST_F(Input, RebindSwaps)
{
    // Key 27 belongs to INPUT_B, which takes over the old key of INPUT_UP, 82, in exchange.
    input_bind_key(INPUT_UP, 27);
    EXPECT_EQ(settings.keys[INPUT_UP], 27);
    EXPECT_EQ(settings.keys[INPUT_B], 82);

    input_defaults();
    // INPUT_START already holds 40, so the swap is with itself and must leave every key as it was.
    input_bind_key(INPUT_START, 40);
    for (int a = 0; a < INPUT_ACTION_COUNT; a++)
        EXPECT_EQ(settings.keys[a], startup.keys[a]);

    // INPUT_B held button 0 and INPUT_A held 2, so the two trade places.
    input_bind_button(INPUT_A, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(settings.buttons[INPUT_A], 0);
    EXPECT_EQ(settings.buttons[INPUT_B], 2);

    input_bind_key(INPUT_FAST, SDL_SCANCODE_F1);  // a key nobody holds
    EXPECT_EQ(settings.keys[INPUT_FAST], SDL_SCANCODE_F1);
    // INPUT_FAST is the last action, so this loop covers all the others.
    for (int a = 0; a < INPUT_FAST; a++)
        EXPECT_NE(settings.keys[a], SDL_SCANCODE_F1);
}

TEST_F(Input, RebindingNeverLeavesADuplicate)
{
    // The fixed seed repeats the same sequence on every run, so a failing round number can be
    // reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; round++) {
        int action = (int)(rng() % INPUT_ACTION_COUNT);
        // Keys come from just 16 scancodes, 4 to 19, for 11 actions, so many rounds ask for a key
        // that another action holds and force a swap. The buttons cover 0 to 20, the whole range
        // of SDL's controller buttons.
        input_bind_key(action, (int)(rng() % 16) + 4);
        input_bind_button(action, (int)(rng() % 21));
        // A set drops duplicates, so its size equals the number of actions only when all the
        // bindings differ. The defaults start out distinct, and each swap has to keep that.
        std::set<int> k(settings.keys, settings.keys + INPUT_ACTION_COUNT);
        std::set<int> b(settings.buttons, settings.buttons + INPUT_ACTION_COUNT);
        ASSERT_EQ(k.size(), (size_t)INPUT_ACTION_COUNT) << round;
        ASSERT_EQ(b.size(), (size_t)INPUT_ACTION_COUNT) << round;
    }
}

TEST_F(Input, PadWordFromKeys)
{
    // Directions take the low four bits and the buttons with Start the high four. Rewind, menu and
    // fast-forward are actions too but add no bit. The letter key A gives 0 because it is not
    // bound; action A sits on Z.
    struct {
        SDL_Scancode key;
        pad_bits bits;
    } cases[] = {
        {SDL_SCANCODE_UP, 0x01}, {SDL_SCANCODE_DOWN, 0x02}, {SDL_SCANCODE_LEFT, 0x04},
        {SDL_SCANCODE_RIGHT, 0x08}, {SDL_SCANCODE_Z, 0x40}, {SDL_SCANCODE_X, 0x10},
        {SDL_SCANCODE_C, 0x20}, {SDL_SCANCODE_RETURN, 0x80}, {SDL_SCANCODE_BACKSPACE, 0},
        {SDL_SCANCODE_ESCAPE, 0}, {SDL_SCANCODE_TAB, 0}, {SDL_SCANCODE_A, 0},
    };
    pad_bits all = 0;
    for (const auto &c : cases) {
        // Clears the key of the previous row, so each result comes from a single key.
        std::memset(keys, 0, sizeof keys);
        keys[c.key] = 1;
        EXPECT_EQ(input_pad_bits(keys, nullptr), c.bits) << c.key;
        all |= c.bits;
    }
    for (const auto &c : cases)
        keys[c.key] = 1;
    EXPECT_EQ(input_pad_bits(keys, nullptr), all);
    // The eight game actions together fill the byte, so no two of them share a bit.
    EXPECT_EQ(all, 0xFF);
    EXPECT_EQ(input_pad_bits(nullptr, nullptr), 0);

    // Relies on the loop above having left every listed key pressed, Backspace and Tab among them.
    EXPECT_TRUE(input_held(INPUT_REWIND, keys, nullptr));
    EXPECT_TRUE(input_held(INPUT_FAST, keys, nullptr));
    EXPECT_FALSE(input_held(INPUT_FAST, nullptr, nullptr));
}

TEST_F(Input, UnboundOrWildKeysAreNeverHeld)
{
    // With every key down, any read inside the array would report a key as held. Scancode 0 is
    // such a read and must still count as unbound, while 512, 100000 and -1 must be refused before
    // they are used as an index.
    std::memset(keys, 1, sizeof keys);
    for (int bad : {0, 512, 100000, -1}) {
        for (int a = 0; a < INPUT_ACTION_COUNT; a++)
            settings.keys[a] = bad;
        EXPECT_EQ(input_pad_bits(keys, nullptr), 0) << bad;
        for (int a = 0; a < INPUT_ACTION_COUNT; a++)
            EXPECT_FALSE(input_held(a, keys, nullptr)) << bad;
    }
    // 511 is the last valid index and must work. The other actions still hold -1 from the loop, so
    // PAD_UP appears alone.
    settings.keys[0] = 511;
    EXPECT_EQ(input_pad_bits(keys, nullptr), PAD_UP);
    // The action number is checked as well, on both sides of its range.
    EXPECT_FALSE(input_held(-1, keys, nullptr));
    EXPECT_FALSE(input_held(INPUT_ACTION_COUNT, keys, nullptr));
}

TEST_F(Input, EventsThatAreActions)
{
    SDL_Event down{}, repeat{}, up{}, pad{}, pad_up{}, motion{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    repeat = down;
    // A key held down sends repeated key-down events; counting them would trigger the menu again
    // and again.
    repeat.key.repeat = 1;
    up = down;
    up.type = SDL_KEYUP;
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_BACK;
    // No controller with this id is open, so the match depends on the button alone.
    pad.cbutton.which = 12345;  // any controller
    pad_up = pad;
    pad_up.type = SDL_CONTROLLERBUTTONUP;
    motion.type = SDL_MOUSEMOTION;
    EXPECT_TRUE(input_event_is(INPUT_MENU, &down));
    EXPECT_FALSE(input_event_is(INPUT_MENU, &repeat));
    EXPECT_FALSE(input_event_is(INPUT_MENU, &up));
    EXPECT_TRUE(input_event_is(INPUT_MENU, &pad));
    EXPECT_FALSE(input_event_is(INPUT_MENU, &pad_up));
    EXPECT_FALSE(input_event_is(INPUT_MENU, &motion));
    EXPECT_FALSE(input_event_is(INPUT_START, &down));
    EXPECT_FALSE(input_event_is(INPUT_START, &pad));
}

// Game controllers through SDL's virtual joystick driver. Every virtual
// button and axis maps to the controller button or axis of the same number.
struct rumble_seen {
    int calls;
    Uint16 low, high;
};

// SDL calls this when a virtual pad is told to rumble, passing back the userdata set in attach,
// which tells the pads apart. Returning 0 reports success.
int SDLCALL record_rumble(void *userdata, Uint16 low, Uint16 high)
{
    rumble_seen *r = static_cast<rumble_seen *>(userdata);
    r->calls++;
    r->low = low;
    r->high = high;
    return 0;
}

// SDL runs once for the whole suite, while the controller set and the virtual devices are renewed
// for each test. Tests feed hand-made events straight to pads_event rather than through SDL's
// queue.
class Pads : public Input {
protected:
    // SDL keeps pointers to these entries while the devices are attached, so TearDown must detach
    // them before the fixture is destroyed. The argument of attach is an index here and must be 0
    // to 2.
    rumble_seen rumble[3] = {};
    std::vector<int> attached;

    static void SetUpTestSuite()
    {
        // Must come before SDL_Init, since SDL reads the variable when it starts its drivers.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override
    {
        Input::SetUp();
        // The empty state: no handles, no ids, a count of 0 and an active index of -1.
        pads = pad_set{{}, {}, 0, -1};
    }
    void TearDown() override
    {
        // Closes as many controllers as count says, so a test that changes count by hand has to
        // put it back. The handles are closed before their devices are detached.
        for (int i = 0; i < pads.count; i++)
            SDL_GameControllerClose(pads.pads[i]);
        pads = pad_set{{}, {}, 0, -1};
        // The remaining devices move down after each detach, so index 0 is the right one every
        // time.
        while (SDL_NumJoysticks() > 0)
            SDL_JoystickDetachVirtual(0);
        // Attaching and detaching put events in SDL's queue; they are thrown away so that the next
        // test does not find them.
        drain();
    }

    // Attaches a virtual controller; returns its device index.
    int attach(int n)
    {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // One bit per button: with 21 buttons this sets bits 0 to 20, declaring all of them
        // present. The axis mask works the same way.
        d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        d.name = "virtual pad";
        // Several devices may share one entry, in which case their rumble calls are counted
        // together.
        d.userdata = &rumble[n];
        d.Rumble = record_rumble;
        int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }

    static void drain()
    {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }

    // The virtual setters take the joystick beneath the controller. The index is a position in the
    // pad set, not SDL's device index.
    static SDL_Joystick *joystick(int i) { return SDL_GameControllerGetJoystick(pads.pads[i]); }

    // A virtual button or axis value becomes visible only after an update, so this must run
    // between setting it and reading the pad.
    static void settle() { SDL_GameControllerUpdate(); }

    static SDL_Event axis_event(int pad, int axis, int value)
    {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        // Axis, button and removal events name the controller by its instance id, which stays the
        // same when positions in the set shift.
        e.caxis.which = pads.ids[pad];
        e.caxis.axis = (Uint8)axis;
        e.caxis.value = (Sint16)value;
        return e;
    }

    static SDL_Event removed_event(SDL_JoystickID id)
    {
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEREMOVED;
        e.cdevice.which = id;
        return e;
    }
};

TEST_F(Pads, InitOpensAttachedControllersLastOneActive)
{
    attach(0);
    attach(1);
    pads_init();
    ASSERT_EQ(pads.count, 2);
    // Each newly opened controller becomes the active one, so the last of the two wins.
    EXPECT_EQ(pads.active, 1);
    EXPECT_EQ(pads_active(), pads.pads[1]);
    EXPECT_NE(pads.ids[0], pads.ids[1]);

    // Opening an open device again changes nothing.
    open_device(0);
    EXPECT_EQ(pads.count, 2);
    EXPECT_EQ(pads.active, 1);
    // Nor does an index with no device.
    open_device(5);
    EXPECT_EQ(pads.count, 2);
}

TEST_F(Pads, DeviceAddedEventOpensAtMostEight)
{
    for (int i = 0; i < 9; i++) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEADDED;
        // For an added device SDL sends the device index, not the instance id that the other
        // controller events carry.
        e.cdevice.which = attach(0);
        pads_event(&e);
        // The eighth device (i = 7) gives a count of 8 and active index 7. The ninth is turned
        // away and changes neither.
        EXPECT_EQ(pads.count, i < 8 ? i + 1 : 8) << i;
        EXPECT_EQ(pads.active, i < 8 ? i : 7) << i;
    }
}

TEST_F(Pads, PadWordFromButtonsAndDpad)
{
    attach(0);
    pads_init();
    SDL_GameController *c = pads_active();
    ASSERT_NE(c, nullptr);
    struct {
        int button;
        pad_bits bits;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x01}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x02},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x04}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x08},
        {SDL_CONTROLLER_BUTTON_X, 0x40}, {SDL_CONTROLLER_BUTTON_A, 0x10}, {SDL_CONTROLLER_BUTTON_B, 0x20},
        {SDL_CONTROLLER_BUTTON_START, 0x80}, {SDL_CONTROLLER_BUTTON_Y, 0}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
    };
    for (const auto &t : cases) {
        SDL_JoystickSetVirtualButton(joystick(0), t.button, SDL_PRESSED);
        settle();
        EXPECT_EQ(input_pad_bits(nullptr, c), t.bits) << t.button;
        // A keyboard with nothing pressed must give the same word as no keyboard at all.
        EXPECT_EQ(input_pad_bits(keys, c), t.bits) << t.button;
        // Released again so that the next row sees just its own button.
        SDL_JoystickSetVirtualButton(joystick(0), t.button, SDL_RELEASED);
        settle();
    }
    EXPECT_EQ(input_pad_bits(nullptr, c), 0);

    // Held actions come from either source.
    SDL_JoystickSetVirtualButton(joystick(0), SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_PRESSED);
    settle();
    EXPECT_TRUE(input_held(INPUT_REWIND, keys, c));
    EXPECT_TRUE(input_held(INPUT_REWIND, nullptr, c));
    EXPECT_FALSE(input_held(INPUT_FAST, keys, c));
    // The controller has only its left shoulder button down, so fast-forward here comes from the
    // keyboard while rewind comes from the pad.
    keys[SDL_SCANCODE_TAB] = 1;
    EXPECT_TRUE(input_held(INPUT_FAST, keys, c));
    // Key and button together still give each bit once.
    keys[SDL_SCANCODE_UP] = 1;
    SDL_JoystickSetVirtualButton(joystick(0), SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
    settle();
    EXPECT_EQ(input_pad_bits(keys, c), PAD_UP);
}

TEST_F(Pads, LeftStickThresholds)
{
    attach(0);
    pads_init();
    SDL_GameController *c = pads_active();
    ASSERT_NE(c, nullptr);
    // The stick must go past 12000, so 12000 itself still counts as centred. Positive y is down,
    // as in SDL.
    struct {
        int x, y;
        pad_bits bits;
    } cases[] = {
        {-12000, 0, 0},     {-12001, 0, PAD_LEFT}, {12000, 0, 0},          {12001, 0, PAD_RIGHT},
        {0, 12001, PAD_DOWN}, {0, -12001, PAD_UP}, {0, 12000, 0},          {-32768, 32767, PAD_LEFT | PAD_DOWN},
    };
    // Each row sets both axes, so nothing is left over from the row before.
    for (const auto &t : cases) {
        SDL_JoystickSetVirtualAxis(joystick(0), SDL_CONTROLLER_AXIS_LEFTX, (Sint16)t.x);
        SDL_JoystickSetVirtualAxis(joystick(0), SDL_CONTROLLER_AXIS_LEFTY, (Sint16)t.y);
        settle();
        EXPECT_EQ(input_pad_bits(nullptr, c), t.bits) << t.x << "," << t.y;
    }
    // The stick adds to the D-pad; opposite directions can both show.
    SDL_JoystickSetVirtualButton(joystick(0), SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
    // Only y returns to the centre. The last row left x at -32768, which is where PAD_LEFT comes
    // from in the check below.
    SDL_JoystickSetVirtualAxis(joystick(0), SDL_CONTROLLER_AXIS_LEFTY, 0);
    settle();
    EXPECT_EQ(input_pad_bits(nullptr, c), PAD_LEFT | PAD_RIGHT);
}

TEST_F(Pads, ActiveControllerFollowsUse)
{
    attach(0);
    attach(1);
    pads_init();
    ASSERT_EQ(pads.count, 2);
    ASSERT_EQ(pads.active, 1);
    // An axis has to pass 16000 in either direction to make its pad active, more than the 12000
    // that gives a direction. The rows build on each other: the last shows that a stick back at
    // rest does not hand the role back.
    struct {
        int value;
        int active;
    } cases[] = {{16000, 1}, {-16000, 1}, {16001, 0}, {0, 0}};
    for (const auto &t : cases) {
        SDL_Event e = axis_event(0, SDL_CONTROLLER_AXIS_RIGHTX, t.value);
        pads_event(&e);
        EXPECT_EQ(pads.active, t.active) << t.value;
    }
    SDL_Event e = axis_event(1, SDL_CONTROLLER_AXIS_LEFTY, -16001);
    pads_event(&e);
    EXPECT_EQ(pads.active, 1);

    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.which = pads.ids[0];
    pads_event(&b);
    EXPECT_EQ(pads.active, 0);
    b.cbutton.which = pads.ids[0] + 1000;  // not an open controller
    pads_event(&b);
    EXPECT_EQ(pads.active, 0);
    // Letting go of a button does not count as use, so pad 1 stays inactive.
    b.type = SDL_CONTROLLERBUTTONUP;
    b.cbutton.which = pads.ids[1];
    pads_event(&b);
    EXPECT_EQ(pads.active, 0);
    EXPECT_EQ(pads_active(), pads.pads[0]);
}

TEST_F(Pads, RemovingControllersMovesTheActiveOne)
{
    attach(0);
    attach(1);
    attach(2);
    pads_init();
    ASSERT_EQ(pads.count, 3);
    // Saved up front because the entries move down as controllers are removed.
    SDL_JoystickID first = pads.ids[0], second = pads.ids[1], third = pads.ids[2];
    SDL_GameController *third_pad = pads.pads[2];

    // Removing one before the active one keeps the same controller active.
    SDL_Event e = removed_event(first);
    pads_event(&e);
    ASSERT_EQ(pads.count, 2);
    EXPECT_EQ(pads.ids[0], second);
    EXPECT_EQ(pads.ids[1], third);
    EXPECT_EQ(pads.active, 1);
    EXPECT_EQ(pads.pads[1], third_pad);

    // Removing the active one makes index 0 active.
    e = removed_event(third);
    pads_event(&e);
    ASSERT_EQ(pads.count, 1);
    EXPECT_EQ(pads.active, 0);
    EXPECT_EQ(pads_active(), pads.pads[0]);

    // An unknown id changes nothing; the last removal leaves none.
    e = removed_event(third);
    pads_event(&e);
    EXPECT_EQ(pads.count, 1);
    e = removed_event(second);
    pads_event(&e);
    EXPECT_EQ(pads.count, 0);
    EXPECT_EQ(pads.active, -1);
    EXPECT_EQ(pads_active(), nullptr);
}

TEST_F(Pads, ADetachedActiveControllerFallsBackToAnAttachedOne)
{
    attach(0);
    attach(1);
    pads_init();
    ASSERT_EQ(pads.active, 1);
    SDL_GameController *first = pads.pads[0];
    // No removal event reaches pads_event, so the set still lists the device. pads_active has to
    // notice by itself that the active controller is gone and choose another.
    SDL_JoystickDetachVirtual(1);
    EXPECT_EQ(pads_active(), first);
}

TEST_F(Pads, RumbleGoesToTheActiveController)
{
    attach(0);
    attach(1);
    pads_init();
    // Strengths are limited to 0 to 1, multiplied by 65535 and cut to a whole number: 0.5 gives
    // 32767.5, so 32767, and 0.25 gives 16383.
    struct {
        float low, high;
        Uint16 want_low, want_high;
    } cases[] = {{1.5f, -0.2f, 65535, 0}, {0.5f, 1.0f, 32767, 65535}, {0.0f, 0.25f, 0, 16383}};
    int calls = 0;
    for (const auto &t : cases) {
        pads_rumble(t.low, t.high, 300);
        calls++;
        EXPECT_EQ(rumble[1].calls, calls);
        EXPECT_EQ(rumble[1].low, t.want_low) << t.low;
        EXPECT_EQ(rumble[1].high, t.want_high) << t.high;
    }
    EXPECT_EQ(rumble[0].calls, 0);

    // Makes the set look empty without closing anything; both controllers are still open.
    pads.count = 0;
    pads.active = -1;
    pads_rumble(1.0f, 1.0f, 100);  // none: nothing happens
    EXPECT_EQ(rumble[0].calls, 0);
    // Puts the count back so that TearDown closes both controllers.
    pads.count = 2;
}

} // namespace
