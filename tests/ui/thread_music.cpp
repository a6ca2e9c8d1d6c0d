// The music thread playing the test cartridge's songs while the launcher's
// side queues sounds, steps tracks, toggles and changes the settings the
// thread reads. tools/test.sh runs these under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include "cart_driver.h"
#include "machine_test_util.h"

#include "io.h"
#include "launcher_art.h"
#include "music.h"
#include "options.h"
#include "settings.h"
#include "sound_driver.h"
#include "vdp.h"

#include <SDL.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

struct MusicThread : ::testing::Test {
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_TRUE(machine_test_boot("us"));
        rom_ok = 1;
        settings.launcher_music = 1;
        settings.ost_track = -1;
        settings.ost_mode = 0;
        settings.volume = 100;
        settings.audio = 0;
        for (int i = 0; i < BUS_SRAM_SIZE; i++) bus.sram[i] = (uint8_t)(i * 13 + 1);
        bus.sram_dirty = 1;
        vdp_opts.capture = 1;
        pad_state[0] = PAD_A;
    }
    void TearDown() override
    {
        music_stop();
        machine_test_restore();
    }
    /* The launcher's view of the player. */
    music_player status(void)
    {
        music_player s{};
        EXPECT_TRUE(music_status(&s));
        return s;
    }
    /* Waits until the thread has played `frames` frames of its current
    ** song; false when it never gets there. */
    bool wait_until_playing(int frames)
    {
        for (int i = 0; i < 120000; i++) {
            music_player s = status();
            if (s.thread_up && s.frames >= frames) return true;
            SDL_Delay(1);
        }
        return false;
    }
    /* What music_stop must have put back. */
    void expect_console_given_back(void)
    {
        EXPECT_EQ(music_thread, nullptr);
        EXPECT_EQ(music_dev, 0u);
        for (int i = 0; i < BUS_SRAM_SIZE; i += 31) ASSERT_EQ(bus.sram[i], (uint8_t)(i * 13 + 1)) << i;
        EXPECT_EQ(bus.sram_dirty, 1);
        EXPECT_EQ(vdp_opts.capture, 1);
        EXPECT_EQ(vdp_opts.widescreen, settings_extra_width());
        EXPECT_EQ(pad_state[0], 0);
    }
};

TEST_F(MusicThread, SoundsQueuedDuringTheTitleRunPlayInOrderAndTheNinthIsDropped)
{
    music_start();
    ASSERT_NE(music_thread, nullptr) << SDL_GetError();
    const uint16_t words[9] = {598, 839, 938, 595, 938, 839, 598, 595, 839};
    for (uint16_t w : words) music_queue_sound(w);
    music_player now = status();
    if (!now.thread_up) {
        SDL_LockMutex(music_lock);
        EXPECT_EQ(player.effect_count, MUSIC_EFFECTS);
        SDL_UnlockMutex(music_lock);
    }
    ASSERT_TRUE(wait_until_playing(5));
    EXPECT_EQ(status().track, CART_TITLE_SONG);
    EXPECT_EQ(status().playing, 1);
    music_stop();
    expect_console_given_back();
    // The title sequence's song, the thread's start of the title song, the
    // eight sounds, and the stop at the end of the last fade.
    std::vector<uint16_t> want = {0x010C, 0, 0x010C};
    want.insert(want.end(), words, words + 8);
    want.push_back(0);
    EXPECT_EQ(drv_log(), want);
}

TEST_F(MusicThread, PlaysWhileTheMainThreadChangesTheSettings)
{
    settings.ost_track = 20;
    music_start();
    ASSERT_NE(music_thread, nullptr) << SDL_GetError();
    ASSERT_TRUE(wait_until_playing(1));
    std::set<int> tracks;
    int rounds = 0;
    for (; rounds < 400 || tracks.size() < 3; rounds++) {
        ASSERT_LT(rounds, 60000) << "the thread stopped answering";
        settings_option_change(OPT_VOLUME, rounds % 2 ? 1 : -1);
        settings_set_volume_fraction((float)(rounds % 7) / 6.0f);
        settings_option_change(OPT_AUDIO, 1);
        settings_option_change(OPT_LAUNCHER_MUSIC, 1);
        if (rounds % 3 == 0) settings_option_change(OPT_OST_MODE, 1);
        settings_shared_set(settings.ost_track, rounds % 34);
        if (rounds % 40 == 0) music_track_step(rounds % 80 ? -1 : 1);
        if (rounds % 90 == 45) music_toggle(false, true);
        if (rounds % 90 == 60) music_toggle(true, false);
        if (rounds % 25 == 0) music_queue_sound(OST_FX_MOVE);
        music_player s = status();
        EXPECT_EQ(s.thread_up, 1);
        tracks.insert(s.track);
        for (float v : s.levels) {
            ASSERT_GE(v, 0.0f);
            ASSERT_LE(v, 1.0f);
        }
        SDL_Delay(1);
    }
    music_stop();
    expect_console_given_back();
    EXPECT_GE(tracks.size(), 3u);
}

} // namespace
