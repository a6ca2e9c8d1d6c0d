// The music player on the test cartridge, on the main thread: the title
// run, the first song, track steps and shuffle, the launcher's requests
// and stop, song ends and the long fade, volume and the level meter.
#include <gtest/gtest.h>

#include "cart_driver.h"
#include "machine_test_util.h"

#include "io.h"
#include "m68kcpu.h"
#include "machine.h"
#include "music.h"
#include "recomp.h"
#include "rom.h"
#include "settings.h"
#include "sound.h"
#include "sound_driver.h"
#include "vdp.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

/* Requests of one round. */
music_requests ask(int request = -1, int step = 0, bool play = false, bool stop_song = false, bool stop = false)
{
    // The struct starts with stop, unlike the parameter list, and is filled by position, so a new
    // or moved field must be matched here. A request of -1 asks for no track, since 0 is a song.
    return music_requests{(uint8_t)stop, request, step, (uint8_t)play, (uint8_t)stop_song};
}

// Boots the cartridge and starts the driver for each test, with known settings: mode 0 plays the
// songs in order, 1 repeats, 2 shuffles. The driver is ended before the machine is restored.
struct PlayerTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(machine_test_boot("us"));
        ost_start();
        settings.ost_mode = 0;
        settings.volume = 100;
        settings.audio = 0;
    }
    void TearDown() override
    {
        ost_end();
        machine_test_restore();
    }
    /* Runs player frames until the song changes or `limit` frames ran;
    ** returns the frames run. */
    int play_until_change(song_state *s, int limit)
    {
        // Only the song number is compared, so a song that starts again under repeat does not end
        // the loop; it then runs to the limit.
        int from = s->song, n = 0;
        while (s->song == from && n < limit) {
            player_frame(s);
            n++;
        }
        return n;
    }
};

TEST(TitleRun, ReachesTheTitleLearnsItsSongAndPutsTheRunBack)
{
    ASSERT_TRUE(machine_test_boot("us"));
    // Both options get values other than 0 first, so the checks below can tell a restored capture
    // setting from a cleared one and see that widescreen ends at 0.
    vdp_opts.capture = 1;
    vdp_opts.widescreen = 40;
    int serial = hd_serial;
    ASSERT_TRUE(music_to_title());
    EXPECT_EQ(title_song, CART_TITLE_SONG);
    EXPECT_EQ(pad_state[0], 0);
    // An override left behind would keep catching the cartridge's sound commands after the title
    // run.
    EXPECT_FALSE(recomp_bit(recomp_overridden, game->addresses[ADDR_SOUND_COMMAND])) << "note_song left installed";
    EXPECT_EQ(vdp_opts.capture, 1) << "capture setting not put back";
    EXPECT_EQ(hd_serial, serial) << "the title run captured frames for the HD renderer";
    EXPECT_EQ(vdp_opts.widescreen, 0);
    EXPECT_EQ(bus.sram[100], 0xFF) << "battery RAM starts blank";
    // The driver's RAM word holds the song number plus one.
    EXPECT_EQ(drv_word(DRV_SONG), (uint32_t)CART_TITLE_SONG + 1) << "the title song plays";
    machine_test_restore();
}

TEST(TitleRun, AVersionWithoutAddressesInstallsAndCallsNothing)
{
    /* The bare cartridge's record holds 0 in every slot: the title run still
    ** finds the title by its RAM marks but notes no song, and the driver
    ** calls are dropped instead of jumping to 0. */
    ASSERT_TRUE(machine_test_boot("bare"));
    // A value no song has, so any song noted by the title run would show.
    title_song = -1;
    ASSERT_TRUE(music_to_title());
    EXPECT_EQ(title_song, -1);
    // The table has one slot per even address, as 68000 code is word-aligned, hence a / 2.
    for (uint32_t a = 0; a <= RECOMP_ROM_END; a += 2)
        ASSERT_EQ(recomp_fn[a / 2], nullptr) << a;
    ost_start();
    // The command is dropped when it is given, so nothing is queued, and the frame after it does
    // not start the driver.
    ost_command(0x0105);
    ost_frame();
    EXPECT_EQ(ost.queued, 0);
    EXPECT_EQ(ost.running, 0);
    machine_run_frame(nullptr, 0);
    // After a whole machine frame the CPU is still at the idle address.
    EXPECT_EQ(REG_PC, (uint32_t)OST_IDLE);
    ost_end();
    machine_test_restore();
}

TEST(TitleRun, NoteSongTakesOnlySongStartWords)
{
    ASSERT_TRUE(machine_test_boot("us"));
    // The cases share one title_song and run in order, so a word that is not taken leaves the
    // value of the case before. 0xFFFF0121 gives 0x21: the upper half of D0 plays no part.
    struct { uint32_t d0; int want; } cases[] = {{0x0107, 7}, {0x0207, 7}, {0xFFFF0121, 0x21}, {0x0021, 0x21}};
    for (auto c : cases) {
        REG_D[0] = c.d0;
        // The address returned is the same for each word, whether or not it names a song.
        EXPECT_EQ(note_song(game->addresses[ADDR_SOUND_COMMAND]), (int32_t)game->addresses[ADDR_SOUND_TITLE_NOTE]);
        EXPECT_EQ(title_song, c.want) << std::hex << c.d0;
    }
    machine_test_restore();
}

TEST(PlayerRules, FirstSong)
{
    // A track from 0 to 33 wins over the title song; -1, 34 or 40 falls back to the title, and
    // with no title either (-1) the answer is song 0.
    struct { int track, title, want; } cases[] = {
        {40, 12, 12}, {-1, 12, 12}, {5, 12, 5}, {33, 12, 33}, {34, -1, 0}, {-1, 0, 0}, {0, 12, 0},
    };
    for (auto c : cases) EXPECT_EQ(music_first_song(c.track, c.title), c.want) << c.track << " " << c.title;
}

TEST(PlayerRules, ShuffleNeverRepeatsTheSong)
{
    for (int song = 0; song < OST_SONGS; song++) {
        bool seen[OST_SONGS] = {};
        for (int i = 0; i < 300; i++) {
            // The picks are random, so the test draws 300 and asks for a minimum of variety
            // instead of fixed values.
            int p = music_shuffle_pick(song);
            ASSERT_GE(p, 0);
            ASSERT_LT(p, OST_SONGS);
            ASSERT_NE(p, song);
            seen[p] = true;
        }
        int kinds = 0;
        for (bool b : seen) kinds += b;
        EXPECT_GT(kinds, 5) << "picks from " << song << " hardly vary";
    }
}

TEST_F(PlayerTest, StepsWrapAndShuffleOnlyForward)
{
    // Steps wrap over 34 songs: 33 + 1 gives 0 and 0 - 1 gives 33. A step of 3 moves three songs
    // at once, and a step back in shuffle mode goes to the previous number, 5 to 4.
    struct { int mode, from, step, want; } cases[] = {
        {0, 33, 1, 0}, {0, 0, -1, 33}, {1, 33, 1, 0}, {2, 5, -1, 4}, {2, 0, -1, 33}, {0, 10, 3, 13},
    };
    for (auto c : cases) {
        settings.ost_mode = c.mode;
        song_state s;
        music_song_open(&s, c.from, 0.8f, true);
        bool stopping = false;
        music_requests r = ask(-1, c.step);
        // False means that the player goes on; true tells its loop to end.
        EXPECT_FALSE(music_apply(&s, &r, &stopping));
        EXPECT_EQ(s.song, c.want) << c.mode << " " << c.from << " " << c.step;
        EXPECT_EQ(s.playing, 1);
    }
    settings.ost_mode = 2;
    song_state s;
    music_song_open(&s, 7, 0.8f, true);
    bool stopping = false;
    music_requests r = ask(-1, 1);
    music_apply(&s, &r, &stopping);
    // A step forward in shuffle mode is random, so the one sure thing is that the song changes.
    EXPECT_NE(s.song, 7);
}

TEST_F(PlayerTest, RequestsToggleFadeAndStop)
{
    song_state s;
    music_song_open(&s, 4, 0.8f, false);
    bool stopping = false;
    music_requests r = ask(-1, 0, true);  // play the stopped song
    EXPECT_FALSE(music_apply(&s, &r, &stopping));
    EXPECT_EQ(s.playing, 1);
    EXPECT_EQ(s.song, 4);
    r = ask(9);  // a requested track
    music_apply(&s, &r, &stopping);
    EXPECT_EQ(s.song, 9);

    r = ask(-1, 0, false, true);  // stop the song: a short fade, the thread stays
    EXPECT_FALSE(music_apply(&s, &r, &stopping));
    EXPECT_EQ(s.fade_left, MUSIC_FADE);
    // -1 stands for silence after the fade; any other value is the song to start.
    EXPECT_EQ(s.after_fade, -1);
    EXPECT_FALSE(stopping);
    for (int i = 0; i < MUSIC_FADE; i++) player_frame(&s);
    EXPECT_EQ(s.playing, 0);
    // The gain goes back to its base once the fade is over, or the next song would start silent.
    EXPECT_FLOAT_EQ(s.gain, s.base_gain);

    // Stop while a long fade to the next song runs: its count stays, but it
    // ends in silence, and then the thread ends.
    music_song_begin(&s, 2);
    s.fade_left = 100;
    s.after_fade = 3;
    r = ask(-1, 0, false, false, true);
    EXPECT_FALSE(music_apply(&s, &r, &stopping));
    EXPECT_TRUE(stopping);
    EXPECT_EQ(s.fade_left, 100);
    EXPECT_EQ(s.after_fade, -1);
    int frames = 0;
    r = ask();
    // Requests are applied before each frame, in the player's order. The call turns true once
    // stopping is set and the song no longer plays, which takes the 100 frames left in the fade.
    while (!music_apply(&s, &r, &stopping)) {
        player_frame(&s);
        ASSERT_LT(++frames, 200);
    }
    EXPECT_EQ(frames, 100);
    EXPECT_EQ(s.playing, 0);
    // Still song 2: the stop cancelled the move to song 3.
    EXPECT_EQ(s.song, 2);

    // Not playing: a stop ends at once.
    song_state quiet;
    music_song_open(&quiet, 0, 0.8f, false);
    bool out = false;
    r = ask(-1, 0, false, false, true);
    EXPECT_TRUE(music_apply(&quiet, &r, &out));
}

TEST_F(PlayerTest, EffectsWaitingInThePlayerGoToTheDriverInOrder)
{
    // The tests run the player without its thread, so the mutex may not exist yet; one made
    // earlier is used again.
    if (!music_lock) music_lock = SDL_CreateMutex();
    ASSERT_NE(music_lock, nullptr);
    const uint16_t words[MUSIC_EFFECTS] = {598, 839, 938, 595, 839, 598, 595, 938};
    std::memcpy(player.effects, words, sizeof words);
    // The list is filled to its limit, so a slip at the last entry would show.
    player.effect_count = MUSIC_EFFECTS;
    player.track_step = 2;
    player.track_request = 5;
    player.play_toggle = player.stop_toggle = 1;
    music_requests r = music_take_requests();
    EXPECT_EQ(r.track_step, 2);
    EXPECT_EQ(r.track_request, 5);
    EXPECT_EQ(r.play_toggle + r.stop_toggle, 2);
    EXPECT_EQ(player.effect_count, 0);
    // The empty value is -1 here and 0 for the step, because 0 is a valid track.
    EXPECT_EQ(player.track_request, -1);
    EXPECT_EQ(player.track_step, 0);
    EXPECT_EQ(player.play_toggle + player.stop_toggle, 0);
    // Checked with ASSERT because the loop below reads that many queue entries.
    ASSERT_EQ(ost.queued, MUSIC_EFFECTS);
    for (int i = 0; i < MUSIC_EFFECTS; i++) EXPECT_EQ(ost.queue[i].d0, words[i]) << i;
}

TEST_F(PlayerTest, QuietSongsGiveWayAtOnceAndRepeatStartsThemAgain)
{
    // Play all: song 13 sounds, falls quiet, and 91 quiet frames after its
    // first 180 song 14 starts with no fade.
    song_state s;
    music_song_open(&s, 13, 1.0f, true);
    int n = play_until_change(&s, 1000);
    EXPECT_NEAR(n, cart_song_cycle(13), 2);
    EXPECT_EQ(s.song, 14);
    EXPECT_EQ(s.fade_left, 0);
    EXPECT_FLOAT_EQ(s.gain, 1.0f);

    // The silent song ends after its first 180 frames.
    music_song_open(&s, CART_SILENT_SONG, 1.0f, true);
    n = play_until_change(&s, 1000);
    // The quiet count takes effect on the first frame after the 180, hence 181.
    EXPECT_EQ(n, 181);
    EXPECT_EQ(s.song, CART_SILENT_SONG + 1);

    settings.ost_mode = 1;
    music_song_open(&s, 15, 1.0f, true);
    // play_until_change cannot see a repeat, as the number stays 15. Running five frames past the
    // cycle should leave the new round's frame count at a few frames.
    for (int i = 0; i < cart_song_cycle(15) + 5; i++) player_frame(&s);
    EXPECT_EQ(s.song, 15);
    EXPECT_LT(s.frames, 10) << "repeat did not start the song again";
}

TEST_F(PlayerTest, ASongStillLoudAfterThreeMinutesFadesIntoTheNext)
{
    song_state s;
    music_song_open(&s, CART_ENDLESS_SONG, 1.0f, true);
    // Past the first 180 frames, after which a silent song would have ended.
    for (int i = 0; i < 200; i++) player_frame(&s);
    EXPECT_EQ(s.song, CART_ENDLESS_SONG) << "an endless song ended";
    // Ten frames short of 10800, which is three minutes at 60 frames a second.
    s.frames = 10790;  // skip ahead
    int f = 0;
    while (s.fade_left == 0) {
        player_frame(&s);
        ASSERT_LT(++f, 20);
    }
    EXPECT_EQ(s.frames, 10800);
    EXPECT_EQ(s.fade_left, MUSIC_LONG_FADE);
    EXPECT_EQ(s.after_fade, 0) << "Play all goes on to song 0";
    float last = s.gain;
    // One frame short of the whole fade: the gain may never rise and the song must not change yet.
    for (int i = 0; i < MUSIC_LONG_FADE - 1; i++) {
        player_frame(&s);
        ASSERT_LE(s.gain, last);
        last = s.gain;
        ASSERT_EQ(s.song, CART_ENDLESS_SONG);
    }
    player_frame(&s);  // the fade ends and the next song plays this frame
    EXPECT_EQ(s.song, 0);
    EXPECT_EQ(s.fade_left, 0);
    EXPECT_FLOAT_EQ(s.gain, 1.0f);
    // The frame that ends the fade already belongs to the new song, so its count is 1 and not 0.
    EXPECT_EQ(s.frames, 1);
}

TEST(PlayerVolume, SamplesScaleByGainAndVolumeTowardZero)
{
    std::vector<int16_t> runs[2];
    struct { float gain; int volume; } cases[2] = {{1.0f, 100}, {0.8f, 50}};
    for (int k = 0; k < 2; k++) {
        // A fresh boot for each run makes the driver produce the same samples, so the two runs can
        // be compared one by one.
        ASSERT_TRUE(machine_test_boot("us"));
        ost_start();
        settings.volume = cases[k].volume;
        song_state s;
        music_song_open(&s, 0, cases[k].gain, true);
        for (int i = 0; i < 20; i++) {
            int n = player_frame(&s);
            runs[k].insert(runs[k].end(), sound_out, sound_out + 2 * n);
        }
        ost_end();
    }
    settings.volume = 100;
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // 0.8 * 50 / 100 * 256 is 102.4, cut to 102. A sample of 1000 becomes 398 and -1000 becomes
    // -398, as integer division cuts toward zero. The first run has the factor 256 and is
    // unchanged.
    int f = (int)(0.8f * 50.0f / 100.0f * 256.0f);
    size_t loud = 0;
    for (size_t i = 0; i < runs[0].size(); i++) {
        ASSERT_EQ(runs[1][i], runs[0][i] * f / 256) << i;
        // Two silent runs would match as well, so enough samples must be clearly audible.
        loud += runs[0][i] > 200;
    }
    EXPECT_GT(loud, 100u);
    machine_test_restore();
}

TEST(PlayerLevels, TwentyFourSlicesOfTheFramesMeanLevel)
{
    std::vector<int16_t> frames(2 * 48, 0);
    // 48 frames in 24 slices make two frames per slice, here -9000 and 9000. Their plain sum is 0,
    // so a level of 1 shows that magnitudes are averaged.
    for (int i = 0; i < 24; i++) frames[2 * i] = frames[2 * i + 1] = (int16_t)(i % 2 ? 9000 : -9000);
    for (int i = 24; i < 48; i++) frames[2 * i] = 4500, frames[2 * i + 1] = -4500;
    float levels[MUSIC_LEVELS];
    music_levels(frames.data(), 48, levels);
    for (int j = 0; j < 12; j++) EXPECT_FLOAT_EQ(levels[j], 1.0f) << j;
    for (int j = 12; j < 24; j++) EXPECT_FLOAT_EQ(levels[j], 0.0f) << j << ": left and right cancel";
    // 30000 is far above the 9000 that already reads 1, so the level must stop at 1. Ten frames
    // light ten bars and the other 14 stay at 0.
    for (int i = 0; i < 10; i++) frames[2 * i] = frames[2 * i + 1] = 30000;
    music_levels(frames.data(), 10, levels);  // fewer frames than bars: empty slices read 0
    int lit = 0;
    for (float v : levels) {
        EXPECT_TRUE(v == 0.0f || v == 1.0f);
        lit += v == 1.0f;
    }
    EXPECT_EQ(lit, 10);
}

} // namespace
