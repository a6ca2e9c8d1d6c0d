// The window run's main loop driven by scripted SDL events on the dummy
// video and audio drivers: slot hotkeys and their titles, widescreen and
// fullscreen, rewind and fast-forward steps, the pacing schedule, battery
// RAM after a step, the pause menu, and what quitting writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bus.h"
#include "input.h"
#include "machine.h"
#include "menu.h"
#include "present.h"
#include "rewind.h"
#include "rom.h"
#include "settings.h"
#include "shell.h"
#include "slots.h"
#include "sound.h"
#include "vdp.h"
#include "window_run.h"
#include "filters.h"
#include "gpu_fx.h"
#include "light.h"
#include "ui_kit.h"
#include "launcher.h"

namespace {

// Taken before the tests run; SetUp copies it back, so each test starts from the same settings
// whatever an earlier one changed.
const user_settings initial_settings = settings;
// Indexed by scancode, nonzero while that key counts as held. Tests write to it directly and SetUp
// clears it. Static storage keeps the pointer handed out by scripted_keys valid for the whole run.
Uint8 held[SDL_NUM_SCANCODES];

// Has the signature of SDL_GetKeyboardState, so window_keys can point at either one.
const Uint8 *scripted_keys(int *count)
{
    if (count)
        *count = SDL_NUM_SCANCODES;
    return held;
}

// A file that cannot be opened reads as an empty string; the quit test relies on this to show that
// no settings were written.
std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own folder, a booted cartridge and an open window. The window arguments
// point into settings_file, so that string must not change or go away while the window is open;
// TearDown closes the window before the members are destroyed.
struct WindowTest : ::testing::Test {
    std::string dir, settings_file;
    window_run_args args{};

    void SetUp() override
    {
        // SDL reads the driver names when it starts, so both must be set before SDL_Init below.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        settings = initial_settings;
        input_defaults();
        std::memset(held, 0, sizeof held);
        window_keys = scripted_keys;
        speed = speed_stats{};
        char tmpl[] = "/tmp/sv_window_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        settings_file = dir + "settings.ini";
        // The base folder has to be set before base_dir is handed to slot_init, or slot files
        // would not land in this test's folder.
        settings_set_base(dir.c_str());
        slot_init(base_dir);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        ASSERT_EQ(bus_load_rom(SV_CART_DIR "/sandveil-test-us.bin"), nullptr);
        // Fixed values that the frame counts in the tests build on: the ring is on, and fast_speed
        // 0 means two frames a pass.
        settings.rewind = 1;
        settings.rewind_mb = 16;
        settings.fast_speed = 0;
        apply_settings();
        machine_reset();
        // Megabytes to bytes, 16 * 1048576 = 16777216; the cast comes first so that the product is
        // formed in 64 bits.
        rewind_reset((uint64_t)settings.rewind_mb * 1048576);
        args.settings_path = settings_file.c_str();
        ASSERT_TRUE(window_open(&args));
    }

    void TearDown() override
    {
        // A test that called window_close itself leaves no window here, and it must not be closed
        // twice.
        if (window.window)
            window_close();
        menu.open_ = false; /* a menu left open would take the next test's events */
        menu.closing_at = -1;
        window_keys = SDL_GetKeyboardState;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /* One pass with the game step due. */
    bool step()
    {
        // Moving the due time to now lets the pass play at once instead of waiting for the
        // schedule. Tests of the schedule itself call window_step directly, since this would
        // overwrite their due time.
        window.next_due = SDL_GetPerformanceCounter();
        return window_step();
    }

    // Only queues a key-down event, which the next pass handles. It leaves the held array alone,
    // so actions read from key state, such as rewind and fast-forward, are not triggered by it.
    void press(SDL_Keycode key, bool repeat = false)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    std::string title() const { return SDL_GetWindowTitle(window.window); }
};

TEST_F(WindowTest, SlotKeysWrapOneToNine)
{
    // Slots run from 1 to 9: F6 from 1 wraps to 9 and F7 from 9 wraps to 1. Key repeats count
    // here, so holding the key keeps moving, unlike F2 and F4.
    struct slot_case {
        int start;
        SDL_Keycode key;
        bool repeat;
        int want;
    } cases[] = {
        {1, SDLK_F6, false, 9}, {9, SDLK_F7, false, 1}, {5, SDLK_F6, true, 4},
        {5, SDLK_F7, true, 6},  {2, SDLK_F6, false, 1},
    };
    for (const slot_case &c : cases) {
        settings.state_slot = c.start;
        press(c.key, c.repeat);
        ASSERT_TRUE(step());
        EXPECT_EQ(settings.state_slot, c.want);
        EXPECT_EQ(title(), "Sandveil - Slot " + std::to_string(c.want));
    }
    /* the status text lasts two seconds */
    EXPECT_GT(window.status_until, SDL_GetPerformanceCounter() + window.freq);
    // Expires the status text by hand instead of waiting; the next pass must then restore the
    // plain title.
    window.status_until = 0;
    ASSERT_TRUE(step());
    EXPECT_EQ(title(), "Sandveil");
}

TEST_F(WindowTest, SaveAndLoadSlotsWithTheirTitles)
{
    settings.state_slot = 3;
    press(SDLK_F2);
    ASSERT_TRUE(step());
    EXPECT_EQ(title(), "Sandveil - Saved to slot 3");
    slot_info info{};
    EXPECT_TRUE(slot_read_info(3, &info));
    slot_info_free(&info);
    // The pass that saved also played its frame afterwards, so this clock is one frame past the
    // saved state.
    uint64_t one_frame_after = machine_cpu_clock;

    // Plays on so that the clock differs from the one noted; otherwise a load that did nothing
    // could pass.
    for (int i = 0; i < 5; i++)
        ASSERT_TRUE(step());
    ASSERT_NE(machine_cpu_clock, one_frame_after);
    press(SDLK_F4);
    ASSERT_TRUE(step());
    EXPECT_EQ(title(), "Sandveil - Loaded slot 3");
    /* loaded before the step's frame: the same frame as after the save */
    EXPECT_EQ(machine_cpu_clock, one_frame_after);

    settings.state_slot = 5;
    press(SDLK_F4);
    ASSERT_TRUE(step());
    EXPECT_EQ(title(), "Sandveil - Slot 5 is empty or from another version");

    /* held F2 and F4 act once: repeats are ignored */
    settings.state_slot = 4;
    press(SDLK_F2, true);
    press(SDLK_F4, true);
    ASSERT_TRUE(step());
    EXPECT_FALSE(slot_read_info(4, &info));
    slot_info_free(&info);
    // The earlier message is still within its two seconds, so an unchanged title shows that
    // neither repeat set a new one.
    EXPECT_EQ(title(), "Sandveil - Slot 5 is empty or from another version");
}

TEST_F(WindowTest, WidescreenAndFullscreenKeys)
{
    settings.widescreen = 0;
    apply_settings();
    ASSERT_EQ(vdp_opts.widescreen, 0);
    press(SDLK_F5);
    ASSERT_TRUE(step());
    EXPECT_EQ(settings.widescreen, 1);
    EXPECT_EQ(vdp_opts.widescreen, settings_extra_width());
    EXPECT_GT(vdp_opts.widescreen, 0);
    // A repeat toggles widescreen too, so this second F5 turns it off again.
    press(SDLK_F5, true);
    ASSERT_TRUE(step());
    EXPECT_EQ(settings.widescreen, 0);
    EXPECT_EQ(vdp_opts.widescreen, 0);

    settings.fullscreen = 0;
    press(SDLK_F11);
    ASSERT_TRUE(step());
    EXPECT_EQ(settings.fullscreen, 1);
    press(SDLK_F11);
    ASSERT_TRUE(step());
    EXPECT_EQ(settings.fullscreen, 0);
}

TEST_F(WindowTest, RewindHeldStepsBackSilently)
{
    for (int i = 0; i < 6; i++)
        ASSERT_TRUE(step());
    /* the ring holds the newest state whole and each older frame */
    int frames = rewind_frames();
    ASSERT_EQ(frames, 5);
    int played = speed.game_frames;

    // Rewind follows the key state, not key-down events, so the key is held in the array and stays
    // down across passes.
    held[settings.keys[INPUT_REWIND]] = 1;
    for (int i = 1; i <= 2; i++) {
        ASSERT_TRUE(step());
        // Each pass takes one frame off the ring: 5, then 4, then 3.
        EXPECT_EQ(rewind_frames(), frames - i);
        EXPECT_EQ(sound_out_count, 0);
        // rfind with position 0 tests only the beginning, because the text after the bracket
        // varies.
        EXPECT_EQ(title().rfind("Sandveil - Rewinding (", 0), 0u) << title();
    }
    EXPECT_EQ(speed.game_frames, played);

    /* with rewind off the action plays the game */
    settings.rewind = 0;
    ASSERT_TRUE(step());
    EXPECT_EQ(speed.game_frames, played + 1);
    EXPECT_EQ(title(), "Sandveil");
}

TEST_F(WindowTest, FastForwardRunsFastSpeedPlusTwoFrames)
{
    // The first state stored after a reset does not count as a ring frame (six steps gave five in
    // the rewind test). Without this step the first case would see the ring grow by 1 instead of
    // 2.
    ASSERT_TRUE(step());
    held[settings.keys[INPUT_FAST]] = 1;
    for (int fast = 0; fast <= 2; fast++) {
        settings.fast_speed = fast;
        int before = speed.game_frames;
        int ring = rewind_frames();
        ASSERT_TRUE(step());
        EXPECT_EQ(speed.game_frames - before, fast + 2);
        // Every frame played in a fast pass is also recorded, so rewinding can go back through
        // each of them.
        EXPECT_EQ(rewind_frames() - ring, fast + 2);
        EXPECT_EQ(title(), "Sandveil - Fast-forward " + std::to_string(fast + 2) + "\u00d7");
    }
    held[settings.keys[INPUT_FAST]] = 0;
    int before = speed.game_frames;
    ASSERT_TRUE(step());
    EXPECT_EQ(speed.game_frames - before, 1);
    EXPECT_EQ(title(), "Sandveil");
}

TEST_F(WindowTest, ScheduleCatchesUpAtMostAQuarterSecond)
{
    ASSERT_TRUE(step());
    struct pace_case {
        double behind_s;
        bool restarts;
    } cases[] = {{0.1, false}, {0.2, false}, {0.3, true}, {2.0, true}};
    // A small delay keeps the old schedule: the due time advances one period from where it was, so
    // following passes catch up. Beyond a quarter second the backlog is dropped and the schedule
    // restarts from the present.
    for (const pace_case &c : cases) {
        uint64_t now = SDL_GetPerformanceCounter();
        uint64_t due = now - (uint64_t)(c.behind_s * (double)window.freq);
        window.next_due = due;
        ASSERT_TRUE(window_step());
        // The pass reads the clock itself somewhere between now and after, so a restarted due time
        // can only be checked against these two bounds.
        uint64_t after = SDL_GetPerformanceCounter();
        if (c.restarts) {
            EXPECT_GE(window.next_due, now + window.period);
            EXPECT_LE(window.next_due, after + window.period);
        } else {
            EXPECT_EQ(window.next_due, due + window.period);
        }
    }
    /* not due yet: no step, the schedule stays */
    int frames = speed.game_frames;
    uint64_t later = SDL_GetPerformanceCounter() + 10 * window.freq;
    window.next_due = later;
    ASSERT_TRUE(window_step());
    EXPECT_EQ(window.next_due, later);
    EXPECT_EQ(speed.game_frames, frames);
}

TEST_F(WindowTest, DirtyBatteryRamIsWrittenAfterAStep)
{
    // A uniform fill makes misplaced bytes show: 100 and the last byte carry marks, while 101 must
    // keep the fill.
    std::memset(bus.sram, 0x11, sizeof bus.sram);
    /* byte 0 is the cartridge's own frame count */
    bus.sram[100] = 0x5A;
    bus.sram[BUS_SRAM_SIZE - 1] = 0xA5;
    bus.sram_dirty = 1;
    ASSERT_TRUE(step());
    std::string saved = read_text(dir + "save.srm");
    ASSERT_EQ(saved.size(), (size_t)BUS_SRAM_SIZE);
    EXPECT_EQ((uint8_t)saved[100], 0x5A);
    EXPECT_EQ((uint8_t)saved[101], 0x11);
    EXPECT_EQ((uint8_t)saved[BUS_SRAM_SIZE - 1], 0xA5);
    EXPECT_EQ(bus.sram_dirty, 0);
}

TEST_F(WindowTest, EscapePausesAndTheGameWaits)
{
    ASSERT_TRUE(step());
    int frames = speed.game_frames;
    press(SDLK_ESCAPE);
    ASSERT_TRUE(step());
    EXPECT_TRUE(menu_is_open());
    EXPECT_EQ(title(), "Sandveil - Paused");
    /* F-keys go to the menu */
    int slot = settings.state_slot;
    // Reaching the slot hotkeys, this would change the slot number.
    press(SDLK_F7);
    ASSERT_TRUE(step());
    EXPECT_EQ(settings.state_slot, slot);
    EXPECT_EQ(speed.game_frames, frames);
    /* Escape closes it: the game waits through the 0.2 s fade, then plays */
    press(SDLK_ESCAPE);
    ASSERT_TRUE(step());
    EXPECT_EQ(speed.game_frames, frames);
    // At least 2 ms a pass for up to 2000 passes allows 4 s or more for the fade, yet a menu that
    // never closes fails the test instead of hanging it.
    for (int i = 0; i < 2000 && menu_is_open(); i++) {
        SDL_Delay(2);
        ASSERT_TRUE(step());
    }
    EXPECT_FALSE(menu_is_open());
    // The pass in which the menu finishes closing plays no frame either; the next one is the first
    // to play.
    EXPECT_EQ(speed.game_frames, frames);
    ASSERT_TRUE(step());
    EXPECT_EQ(speed.game_frames, frames + 1);
    EXPECT_EQ(title(), "Sandveil");
}

TEST_F(WindowTest, QuitFinishesThePassThenWritesSettings)
{
    // The first round ends with the window closed, so the second starts SDL and opens a window
    // again. The flag is set on the window's own arguments after opening, as args keeps its
    // default.
    for (bool overrides : {false, true}) {
        if (!window.window) {
            ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO), 0);
            ASSERT_TRUE(window_open(&args));
        }
        // Removes what the previous round wrote, so the text read below can only come from this
        // close.
        std::filesystem::remove(settings_file);
        window.args.overrides = overrides;
        settings.state_slot = 7;
        int frames = speed.game_frames;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        EXPECT_FALSE(step());
        EXPECT_EQ(speed.game_frames, frames + 1);
        EXPECT_FALSE(window_step());
        EXPECT_EQ(window_close(), 0);
        std::string text = read_text(settings_file);
        if (overrides) {
            EXPECT_TRUE(text.empty());
        } else {
            EXPECT_NE(text.find("state_slot=7"), std::string::npos);
        }
    }
}

// The caches written as the window closes: each that cannot be written
// prints its one line.
TEST_F(WindowTest, EveryCacheThatCannotBeWrittenSaysSoOnce)
{
    ASSERT_TRUE(step());
    const char *caches[] = {"preview_frame.cache", "player_preview.cache", "coverage.bin"};
    // A folder in place of each temporary file makes that write fail, even when the tests run with
    // full rights.
    for (const char *name : caches) std::filesystem::create_directory(dir + name + ".tmp");
    hd_frame.width = hd_frame.height = 8;
    vdp_player_w = vdp_player_h = 8;
    testing::internal::CaptureStderr();
    EXPECT_EQ(window_close(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    for (const char *name : caches) {
        std::string line = "could not write " + dir + name + "\n";
        // If the line is missing, at + 1 wraps round to 0 and the second search finds nothing
        // either, so only the first check fails.
        size_t at = err.find(line);
        EXPECT_NE(at, std::string::npos) << name << ": " << err;
        EXPECT_EQ(err.find(line, at + 1), std::string::npos) << name << " twice: " << err;
    }
}

TEST_F(WindowTest, WindowTestNamesTheChosenScaleAndEndsTheRun)
{
    ASSERT_TRUE(step());
    const std::string png = dir + "w.png";
    settings.internal_scale = 3;
    settings.auto_quality = 0;
    // So short that it has already run out when the pass checks it, which ends the run after a
    // single pass.
    window.args.test_seconds = 1e-9;
    window.args.test_png = png.c_str();
    /* the frame after a mode change: drawn natively, still named at 3x */
    hd_frame.height = vdp_screen_height() + 16;
    // Due 1000 seconds ahead, so the pass draws without playing a frame that would replace the
    // height set above.
    window.next_due = SDL_GetPerformanceCounter() + 1000 * window.freq;
    testing::internal::CaptureStdout();
    bool more = window_step();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(more);
    // The scale really drawn is 1, while the printed line must still name the chosen 3x.
    EXPECT_EQ(speed.scale, 1);
    char want[160];
    std::snprintf(want, sizeof want, "internal 3x (auto quality off), %dx%d window\n", window.out_w, window.out_h);
    EXPECT_EQ(out.rfind("window test: renderer ", 0), 0u) << out;
    EXPECT_NE(out.find(want), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST(WindowVolume, ScalesTowardZeroAndClamps)
{
    // The factor is k = volume * 256 / 100, rounded down, and each sample becomes sample * k /
    // 256. For 99, k is 253 and -3 * 253 / 256 = -2.96 gives -2, where a plain right shift would
    // give -3. Volume 250 acts as 100: 3 stays 3, whereas menu sounds are amplified above 100.
    struct volume_case {
        int volume;
        int16_t want[4];
    } cases[] = {
        {100, {32767, -32768, 3, -3}},
        {250, {32767, -32768, 3, -3}},
        /* silence of the full length */
        {0, {0, 0, 0, 0}},
        {-5, {0, 0, 0, 0}},
        /* k = 128: halves, toward zero */
        {50, {16383, -16384, 1, -1}},
        /* k = 253 */
        {99, {32383, -32384, 2, -2}},
    };
    for (const volume_case &c : cases) {
        // The fifth sample lies past the count passed in and guards against writing too far.
        int16_t samples[5] = {32767, -32768, 3, -3, 1234};
        window_volume(samples, 4, c.volume);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(samples[i], c.want[i]) << "volume " << c.volume << " sample " << i;
        EXPECT_EQ(samples[4], 1234); /* only count samples */
    }
}

} // namespace
