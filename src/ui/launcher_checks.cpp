/*
** The launcher's music checks. Each starts like the launcher (the ROM
** checked, the preview frame read), keeps the battery RAM aside, runs the
** title run and then drives the sound driver frame by frame, measuring
** what comes out.
*/
#include "launcher_checks.h"

#include "music.h"
#include "preview.h"
#include "sound_driver.h"

#include "bus.h"
#include "launcher_art.h"
#include "machine.h"
#include "rom.h"
#include "settings.h"
#include "sound.h"
#include "sv_util.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// Drives the sound driver without a window and prints how loud the result is. Both entry points
// call prepare, give up with 1 when rom_ok is not set, keep the battery RAM and run music_to_title
// before sending any song or effect. The sound of each frame is summed from sound_out into a
// level_sum, which is then turned into one level. put_back_sram comes after the last machine
// frame, so nothing the run wrote to battery RAM remains.
static uint8_t saved_sram[BUS_SRAM_SIZE];
static uint8_t saved_dirty;

static void keep_sram(void)
{
    std::memcpy(saved_sram, bus.sram, sizeof saved_sram);
    // Kept with the contents, so that writes made during the run do not leave the RAM marked as
    // changed.
    saved_dirty = bus.sram_dirty;
}

static void put_back_sram(void)
{
    std::memcpy(bus.sram, saved_sram, sizeof saved_sram);
    bus.sram_dirty = saved_dirty;
}

static void prepare(void)
{
    art_prepare();
    preview_load(base_dir);
}

/* Sums of samples and of their squares, and their number. */
struct level_sum {
    double sum, sum2;
    long long count;
};

/* Adds the frame in sound_out. */
static void level_add(level_sum *l)
{
    // There are two values per counted sample, and both go into the same sums.
    for (int i = 0; i < 2 * sound_out_count; i++) {
        double x = sound_out[i];
        l->sum += x;
        l->sum2 += x * x;
    }
    l->count += 2LL * sound_out_count;
}

static double level_rms(const level_sum *l)
{
    return l->count ? std::sqrt(l->sum2 / (double)l->count) : 0;
}

// Takes the mean out, so a constant offset counts as silence: samples 90 and 110 give 10 here but
// about 100.5 in level_rms.
static double level_deviation(const level_sum *l)
{
    if (!l->count) return 0;
    double mean = l->sum / (double)l->count, var = l->sum2 / (double)l->count - mean * mean;
    // Rounding can leave a tiny negative variance for constant samples, and its root would not be
    // a number.
    return std::sqrt(var > 0 ? var : 0);
}

int launcher_music_check(int seconds)
{
    prepare();
    if (!rom_ok) {
        const char *why = "no ROM path in settings";
        if (settings.rom_path[0]) {
            // art_prepare keeps only success or failure, so the load is repeated to get its error
            // text; the fallback covers a second try that succeeds.
            why = bus_load_rom(settings.rom_path);
            if (!why) why = "the ROM did not load";
        }
        std::fprintf(stderr, "could not load the ROM: %s\n", why);
        return 1;
    }
    keep_sram();
    double t0 = sv_ms_now();
    bool reached = music_to_title();
    double ms = sv_ms_since(t0);
    std::printf("title reached in %.0f ms: %s; the title theme is song %02X\n", ms, reached ? "yes" : "NO",
                (unsigned)(int)title_song);
    if (reached) {
        ost_start();
        song_state s;
        int first = title_song;
        music_song_open(&s, first > 0 ? first : 0, 1.0f, true);
        int shown = -1;
        for (int sec = 0; sec < seconds; sec++) {
            level_sum level{};
            for (int k = 0; k < 60; k++) {
                // Tested before player_frame, so a song change is printed one frame after it
                // happens. Starting from -1 makes the first song print too.
                if (s.song != shown) {
                    std::printf("  second %d: song %02X\n", sec, (unsigned)s.song);
                    shown = s.song;
                }
                player_frame(&s);
                level_add(&level);
            }
            // The level is that of this one second, not of the 30 since the last line.
            if (sec % 30 == 0) std::printf("second %4d: level %5.0f rms\n", sec, level_rms(&level));
        }
        ost_end();
    }
    put_back_sram();
    return reached ? 0 : 1;
}

/* Runs frames of driver calls, adding their sound to level when given. */
static void driver_frames(int count, level_sum *level)
{
    for (int i = 0; i < count; i++) {
        ost_frame();
        machine_run_frame(nullptr, 0);
        if (level) level_add(level);
    }
}

int launcher_ost_check(int seconds)
{
    prepare();
    if (!rom_ok) {
        std::fprintf(stderr, "could not load the ROM\n");
        return 1;
    }
    keep_sram();
    bool reached = music_to_title();
    ost_start();
    if (reached && seconds < 1) {
        for (int n = 0; n < OST_SONGS; n++) {
            ost_command(OST_STOP);
            ost_command((uint16_t)(OST_SONG + n));
            std::printf("song %02X peak %5.0f: \n", (unsigned)n, 0.0);
        }
    } else if (reached) {
        // Keeps the index inside the static array, which holds a whole song's levels because the
        // digits need the peak first.
        if (seconds > 600) seconds = 600;
        static double levels[600];
        for (int n = 0; n < OST_SONGS; n++) {
            ost_command(OST_STOP);
            ost_command((uint16_t)(OST_SONG + n));
            double peak = 0;
            for (int sec = 0; sec < seconds; sec++) {
                level_sum level{};
                driver_frames(60, &level);
                levels[sec] = level_deviation(&level);
                if (levels[sec] > peak) peak = levels[sec];
            }
            std::printf("song %02X peak %5.0f: ", (unsigned)n, peak);
            // Digits are relative to the song's own peak: 9.99 keeps the loudest second at 9, and
            // half the peak gives 4. A silent song prints dots, which also avoids dividing by
            // zero.
            for (int sec = 0; sec < seconds; sec++)
                std::putchar(peak == 0 ? '.' : '0' + (int)(levels[sec] * 9.99 / peak));
            std::putchar('\n');
        }
        for (uint16_t word : {OST_FX_MOVE, OST_FX_SELECT, OST_FX_BACK, OST_FX_REFUSED}) {
            ost_command(OST_STOP);
            // These 30 frames go unmeasured, so the end of the previous sound does not count
            // towards the next effect.
            driver_frames(30, nullptr);
            ost_command(word);
            level_sum level{};
            driver_frames(30, &level);
            std::printf("sound effect %04X: level %.0f\n", (unsigned)word, level_deviation(&level));
        }
    }
    ost_end();
    put_back_sram();
    return reached ? 0 : 1;
}
