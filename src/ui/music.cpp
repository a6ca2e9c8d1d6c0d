/*
** The launcher's music thread and player. The thread owns the emulated
** console from music_start to music_stop: it runs the title run, then
** drives the sound driver one emulated frame at a time, paced by its own
** audio device's queue (at most 100 ms ahead). A song ends when it has
** been quiet for 91 frames after its first 180; songs that never fall
** quiet fade out after three minutes. The launcher's side only takes the
** lock for a few loads and stores of `player`; it lends the console to the
** thread, so the owner checks at the console's entry points hold it to
** that.
*/
#include "music.h"

#include "sound_driver.h"

#include "bus.h"
#include "console_owner.h"
#include "io.h"
#include "launcher_art.h"
#include "machine.h"
#include "options.h"
#include "recomp.h"
#include "rom.h"
#include "settings.h"
#include "sound.h"
#include "sv_util.h"
#include "vdp.h"
#include "widescreen.h"

#include <cmath>
#include <cstring>

// Holds the state the launcher and the thread share. music_start fills player and saves the
// battery RAM before the thread exists, so those writes need no lock. Once it runs, requests and
// status pass through player under music_lock, and music_stop puts the saved values back only
// after the join. music_thread stays set even after the thread's body has returned, until
// music_stop clears it, and music_lock is created once and kept for later starts.
music_player player;
SDL_mutex *music_lock;
SDL_Thread *music_thread;
SDL_AudioDeviceID music_dev;
uint8_t music_sram[16384];
uint8_t music_sram_dirty;
uint32_t music_fb[MUSIC_FB_W * MUSIC_FB_H];
// Atomic because note_song stores it on the music thread while the launcher may read it without
// taking music_lock.
std::atomic<int32_t> title_song{-1};

// music_start and music_stop copy sizeof music_sram bytes from and to bus.sram, so the two sizes
// must match.
static_assert(sizeof music_sram == BUS_SRAM_SIZE);

/* The HD capture setting while the thread runs with it off. */
static uint8_t capture_before;

enum { TITLE_FRAMES = 3000, TITLE_CHECKS_FROM = 300, TITLE_START_FROM = 500 };

/* ---- title run ---- */

int32_t note_song(uint32_t pc)
{
    (void)pc;
    // A command word of 0x0105 has high byte 1 and stores song 5. A later song-start word replaces
    // it, so the last one sent during the run is what remains.
    uint32_t d0 = ost_entry_d0();
    if (((d0 >> 8) & 0xFF) == 1) title_song = (int32_t)(d0 & 0xFF);
    return game ? (int32_t)game->addresses[ADDR_SOUND_TITLE_NOTE] : -1;
}

bool music_to_title(void)
{
    if (!game) return false;
    // Capture is put back before returning, whether or not the title was reached. The battery RAM
    // and the widescreen width are not, so a caller has to save the RAM first and restore both
    // itself where it needs them.
    uint8_t capture = vdp_opts.capture;
    vdp_opts.capture = 0;
    vdp_opts.widescreen = 0;
    widescreen_patches(0);
    std::memset(bus.sram, 0xFF, sizeof bus.sram);
    machine_reset();
    /* The song is noted only where both ends of the command path are known. */
    uint32_t entry = game->addresses[ADDR_SOUND_COMMAND];
    // The override is taken off again after the loop, so songs the player starts later do not
    // change title_song.
    bool noting = entry != 0 && game->addresses[ADDR_SOUND_TITLE_NOTE] != 0;
    if (noting) machine_override(entry, note_song);
    int counter = -1;
    bool reached = false;
    for (int i = 0; i < TITLE_FRAMES && !reached; i++) {
        // Start is down for frames 500 to 503, up until 599, down again from 600 and so on; the
        // gaps turn it into separate presses.
        pad_state[0] = (i >= TITLE_START_FROM && i % 100 < 4) ? PAD_START : 0;
        bool check = i >= TITLE_CHECKS_FROM && i % 4 == 0;
        machine_run_frame(check ? music_fb : nullptr, MUSIC_FB_W);
        if (!check) continue;
        if (bus.ram[0x00FF] == 2 && bus.ram[0x189B] == 8) {
            // The test comes before the increment, so the title must be seen on six checks in a
            // row: the first five bring counter to 5 and the sixth finds it above 4. One failed
            // check starts the count again.
            if (counter > 4) reached = true;
            counter = (counter > 0 ? counter : 0) + 1;
        } else {
            counter = 0;
        }
    }
    pad_state[0] = 0;
    if (noting) machine_override(entry, nullptr);
    vdp_opts.capture = capture;
    return reached;
}

/* ---- songs ---- */

static double clampf(double v, double lo, double hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

void music_song_begin(song_state *s, int song)
{
    // base_gain must already be set by music_song_open. after_fade keeps its old value, which is
    // read only while a fade runs, and fade sets it each time.
    s->song = song;
    s->playing = 1;
    s->frames = 0;
    s->peak = 0;
    s->quiet_frames = 0;
    s->fade_left = 0;
    s->gain = s->base_gain;
    ost_command(OST_STOP);
    ost_command((uint16_t)(OST_SONG + song));
}

void music_song_open(song_state *s, int song, float gain, bool playing)
{
    *s = song_state{};
    // The song is remembered even when it does not start, so that a later play toggle in
    // music_apply knows what to begin.
    s->song = song;
    s->gain = s->base_gain = gain;
    s->after_fade = -1;
    s->playing = playing ? 1 : 0;
    ost_command(OST_STOP);
    if (playing) ost_command((uint16_t)(OST_SONG + song));
}

int music_first_song(int ost_track, int title)
{
    if (ost_track >= 0 && ost_track < OST_SONGS) return ost_track;
    return title > 0 ? title : 0;
}

int music_shuffle_pick(int song)
{
    uint32_t x = sv_hash32((uint32_t)SDL_GetPerformanceCounter());
    // r has 33 values, 0 to 32, and those from song upwards move up by one: with song 5, a 4 stays
    // 4, a 5 becomes 6 and a 32 becomes 33.
    int r = (int)(x % (OST_SONGS - 1));
    return r >= song ? r + 1 : r;
}

/* A fade of n frames towards after; a fade already running keeps its count. */
static void fade(song_state *s, int n, int after)
{
    if (s->fade_left == 0) s->fade_left = n;
    s->after_fade = after;
}

int player_frame(song_state *s)
{
    if (s->fade_left > 0) {
        // Taking gain / fade_left each frame gives a straight line down: 0.8 with 4 frames left
        // goes to 0.6, 0.4, 0.2 and 0.
        s->gain -= s->gain / (float)s->fade_left;
        s->fade_left--;
        if (s->fade_left == 0) {
            s->gain = 0;
            if (s->after_fade >= 0) {
                music_song_begin(s, s->after_fade);
            } else {
                ost_command(OST_STOP);
                s->playing = 0;
                // Menu effects still sound while no song plays, so the gain returns to its base
                // level instead of staying at 0.
                s->gain = s->base_gain;
            }
        }
    }
    float v = (s->playing || s->fade_left > 0) ? s->gain : s->base_gain;

    ost_frame();
    // Read again each frame, so a changed audio setting takes effect on the next one.
    sound_quality = settings_shared(settings.audio);
    machine_run_frame(nullptr, MUSIC_FB_W);

    int n = sound_out_count;
    double r = 0;
    if (n > 0) {
        double sum = 0, sum2 = 0;
        for (int i = 0; i < 2 * n; i++) {
            double x = sound_out[i];
            sum += x;
            sum2 += x * x;
        }
        // The level is the deviation from the mean, so a constant offset does not count as sound.
        // It is measured before the volume is applied, which keeps song-end detection independent
        // of the volume setting and of fades.
        double mean = sum / (2.0 * n);
        double var = sum2 / (2.0 * n) - mean * mean;
        r = std::sqrt(var > 0 ? var : 0);
        // Gain 0.8 at volume 50 gives f = 102, so a sample of 10000 becomes 3984.
        int f = (int)(v * (float)settings_shared(settings.volume) / 100.0f * 256.0f);
        /* f is at most 256 (gain at most 1, volume at most 100). */
        for (int i = 0; i < 2 * n; i++) sound_out[i] = (int16_t)(sound_out[i] * f / 256);
    }

    if (s->playing && s->fade_left == 0) {
        int f0 = s->frames++;
        if (r > s->peak) s->peak = r;
        // The threshold is 3 percent of the song's peak but at least 120: a peak of 10000 gives
        // 300, and peaks below 4000 use the floor.
        double quiet = 0.03 * s->peak > 120 ? 0.03 * s->peak : 120;
        s->quiet_frames = r < quiet ? s->quiet_frames + 1 : 0;
        bool ended = s->quiet_frames > 90 && f0 >= 180;
        int mode = settings_shared(settings.ost_mode);
        if (mode == 1) {
            if (ended) music_song_begin(s, s->song);
        } else if (ended || f0 >= 10799) {
            // Reached only with no fade running, so the next song is chosen once. An ended song is
            // already quiet and switches at once; one cut off by its length fades first.
            int next = mode == 2 ? music_shuffle_pick(s->song) : settings_cycle(s->song, OST_SONGS, 1);
            if (ended)
                music_song_begin(s, next);
            else
                fade(s, MUSIC_LONG_FADE, next);
        }
    }
    return n;
}

void music_levels(const int16_t *frames, int n, float *levels)
{
    for (int j = 0; j < MUSIC_LEVELS; j++) {
        // Each band ends where the next begins, so no frame is skipped or counted twice: with n =
        // 800 the first is 0 to 32 and the second starts at 33. With n below 24 some bands are
        // empty and read 0.
        int a = n * j / MUSIC_LEVELS, b = n * (j + 1) / MUSIC_LEVELS;
        if (b <= a) {
            levels[j] = 0;
            continue;
        }
        double sum = 0;
        for (int i = a; i < b; i++) {
            double m = (frames[2 * i] + frames[2 * i + 1]) / 2.0;
            sum += m * m;
        }
        levels[j] = (float)clampf(std::sqrt(sum / (b - a)) / 9000.0, 0, 1);
    }
}

/* ---- thread ---- */

music_requests music_take_requests(void)
{
    SDL_LockMutex(music_lock);
    // Copying and clearing under one lock means a request is neither lost nor applied twice. stop
    // is copied but not cleared.
    music_requests r{player.stop, player.track_request, player.track_step, player.play_toggle,
                     player.stop_toggle};
    for (int i = 0; i < player.effect_count && i < MUSIC_EFFECTS; i++) ost_command(player.effects[i]);
    player.effect_count = 0;
    player.track_request = -1;
    player.track_step = 0;
    player.play_toggle = 0;
    player.stop_toggle = 0;
    SDL_UnlockMutex(music_lock);
    return r;
}

bool music_apply(song_state *s, const music_requests *r, bool *stopping)
{
    // Once stopping, further requests are ignored and the thread ends when the fade has run out.
    if (*stopping) return s->fade_left == 0;
    if (r->stop) {
        *stopping = true;
        if (!s->playing) return s->fade_left == 0;
        fade(s, MUSIC_FADE, -1);
        return false;
    }
    int target = r->track_request;
    // A step overrides a requested track. Shuffle applies to forward steps only; a backward step
    // follows the track order.
    if (r->track_step != 0) {
        if (r->track_step > 0 && settings_shared(settings.ost_mode) == 2)
            target = music_shuffle_pick(s->song);
        else
            target = settings_cycle(s->song, OST_SONGS, r->track_step);
    }
    if (target >= 0 && target < OST_SONGS)
        music_song_begin(s, target);
    else if (r->play_toggle && !s->playing)
        music_song_begin(s, s->song);
    if (r->stop_toggle && s->playing) fade(s, MUSIC_FADE, -1);
    return false;
}

void music_publish(const song_state *s, const float *levels)
{
    SDL_LockMutex(music_lock);
    player.thread_up = 1;
    player.track = s->song;
    player.frames = s->frames;
    if (s->playing) {
        // A fade into another song still counts as playing, while a fade to silence does not.
        player.playing = s->fade_left == 0 || s->after_fade >= 0;
        for (int j = 0; j < MUSIC_LEVELS; j++) {
            float decayed = player.levels[j] * 0.82f;
            float v = levels[j];
            // The meter rises at once and falls by 18 percent a frame, 1.0 to 0.82 to 0.67. A NaN
            // level counts as a fall, so it never enters player.
            player.levels[j] = std::isnan(v) || v < decayed ? decayed : v;
        }
    } else {
        player.playing = 0;
        for (int j = 0; j < MUSIC_LEVELS; j++) player.levels[j] *= 0.8f;
    }
    SDL_UnlockMutex(music_lock);
}

int music_run(void *unused)
{
    (void)unused;
    console_take();
    if (!music_to_title()) return 0;
    ost_start();
    song_state s;
    int first = music_first_song(settings_shared(settings.ost_track), title_song);
    music_song_open(&s, first, 0.8f, settings_shared(settings.launcher_music) != 0);
    // Bytes for a tenth of a second at 4 bytes a stereo frame: 19200 at 48000 Hz.
    Uint32 budget = (Uint32)(sound_out_rate > 0 ? sound_out_rate : 0) * 4 / 10;
    bool stopping = false;
    float levels[MUSIC_LEVELS];
    for (;;) {
        // Requests are taken before the queue is checked, so they are handled even while the
        // device has enough audio.
        music_requests r = music_take_requests();
        if (music_apply(&s, &r, &stopping)) break;
        if (SDL_GetQueuedAudioSize(music_dev) > budget) {
            SDL_Delay(2);
            continue;
        }
        int n = player_frame(&s);
        if (n > 0) SDL_QueueAudio(music_dev, sound_out, (Uint32)n * 4);
        music_levels(sound_out, n, levels);
        music_publish(&s, levels);
    }
    ost_end();
    return 0;
}

void music_start(void)
{
    if (music_thread || !rom_ok || !game) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 1024;
    music_dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (music_dev == 0) return;
    sound_out_rate = have.freq;
    if (!music_lock) music_lock = SDL_CreateMutex();
    if (!music_lock) {
        SDL_CloseAudioDevice(music_dev);
        music_dev = 0;
        return;
    }
    player = music_player{};
    // Zero is a valid song, so the cleared block needs -1 here to mean no request.
    player.track_request = -1;
    std::memcpy(music_sram, bus.sram, sizeof music_sram);
    music_sram_dirty = bus.sram_dirty;
    capture_before = vdp_opts.capture;
    vdp_opts.capture = 0;
    SDL_PauseAudioDevice(music_dev, 0);
    // The console is lent before the thread exists because music_run takes it first thing; if
    // creation fails it is reclaimed below.
    console_lend();
    music_thread = SDL_CreateThread(music_run, "music", nullptr);
    if (!music_thread) {
        console_reclaim();
        SDL_CloseAudioDevice(music_dev);
        music_dev = 0;
        vdp_opts.capture = capture_before;
    }
}

void music_stop(void)
{
    if (!music_thread) return;
    SDL_LockMutex(music_lock);
    player.stop = 1;
    SDL_UnlockMutex(music_lock);
    // The join must come before the console is reclaimed and its state restored, since until then
    // the thread may still be running frames.
    SDL_WaitThread(music_thread, nullptr);
    music_thread = nullptr;
    console_reclaim();
    // Closing the device drops whatever is still queued, so the end of the fade gets a moment to
    // play.
    SDL_Delay(60);
    SDL_CloseAudioDevice(music_dev);
    music_dev = 0;
    std::memcpy(bus.sram, music_sram, sizeof music_sram);
    bus.sram_dirty = music_sram_dirty;
    vdp_opts.capture = capture_before;
    vdp_opts.widescreen = settings_extra_width();
    widescreen_patches(vdp_opts.widescreen);
    pad_state[0] = 0;
}

/* ---- launcher side ---- */

void music_queue_sound(uint16_t word)
{
    if (!music_thread) return;
    SDL_LockMutex(music_lock);
    if (player.effect_count < MUSIC_EFFECTS) player.effects[player.effect_count++] = word;
    SDL_UnlockMutex(music_lock);
}

void music_track_step(int dir)
{
    if (!music_thread) return;
    SDL_LockMutex(music_lock);
    // Steps add up until the thread takes them: two forward presses become one move by 2, and
    // opposite ones cancel out.
    player.track_step += dir;
    SDL_UnlockMutex(music_lock);
}

void music_toggle(bool play, bool stop)
{
    if (!music_thread) return;
    SDL_LockMutex(music_lock);
    player.play_toggle |= play ? 1 : 0;
    player.stop_toggle |= stop ? 1 : 0;
    SDL_UnlockMutex(music_lock);
}

bool music_status(music_player *out)
{
    if (!music_thread) return false;
    SDL_LockMutex(music_lock);
    out->thread_up = player.thread_up;
    out->playing = player.playing;
    out->track = player.track;
    out->frames = player.frames;
    std::memcpy(out->levels, player.levels, sizeof out->levels);
    SDL_UnlockMutex(music_lock);
    return true;
}

void launcher_outfit_sound(int kind)
{
    music_queue_sound(kind == 0 ? OST_FX_MOVE : kind == 1 ? OST_FX_SELECT : OST_FX_BACK);
}
