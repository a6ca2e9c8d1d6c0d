/*
** Menu-sound recording. The recording runs inside the cache file's
** replacement, so the effects go to a temporary file one by one through a
** single work buffer and only a complete file takes the old one's place.
*/
#include "menu_sounds.h"

#include "music.h"
#include "sound_driver.h"

#include "bus.h"
#include "file_io.h"
#include "launcher_art.h"
#include "machine.h"
#include "rom.h"
#include "settings.h"
#include "sound.h"
#include "user_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const uint16_t menu_sound_words[4] = {OST_FX_MOVE, OST_FX_SELECT, OST_FX_BACK, OST_FX_REFUSED};

/* The work buffer, reused for each effect, and its finished copy as bytes. */
static int16_t pcm[MENU_RECORD_FRAMES * 2];
static int16_t finished[MENU_RECORD_FRAMES * 2];
static uint8_t bytes[MENU_RECORD_FRAMES * 4];

void menu_sound_finish(const int16_t *in, int n, int16_t *out)
{
    if (n <= 0) return;
    double mean[2] = {0, 0};
    for (int j = 0; j < n; j++)
        for (int c = 0; c < 2; c++) mean[c] += in[2 * j + c];
    for (int c = 0; c < 2; c++) mean[c] /= n;
    for (int j = 0; j < n; j++)
        for (int c = 0; c < 2; c++) {
            double v = in[2 * j + c] - mean[c];
            if (j > n - MENU_RECORD_FADE) v = v * (n - j) / (double)MENU_RECORD_FADE;
            out[2 * j + c] = v < -32768.0 ? (int16_t)-32768 : (int16_t)(v < 32767.0 ? v : 32767.0);
        }
}

static void run_frames(int count, int *n)
{
    for (int i = 0; i < count; i++) {
        ost_frame();
        machine_run_frame(nullptr, 0);
        if (!n) continue;
        if (*n + sound_out_count > MENU_RECORD_FRAMES) continue;
        std::memcpy(pcm + 2 * *n, sound_out, (size_t)sound_out_count * 4);
        *n += sound_out_count;
    }
}

/* Records the four effects into the open temporary file. */
static bool record(FILE *f, void *)
{
    ost_start();
    bool ok = true;
    for (int k = 0; k < 4 && ok; k++) {
        ost_command(OST_STOP);
        run_frames(MENU_RECORD_PRE, nullptr);
        ost_command(menu_sound_words[k]);
        int n = 0;
        run_frames(MENU_RECORD_LEN, &n);
        if (n == 0) {
            /* Nothing came out: silence of the recording's length, since the
            ** loader refuses an empty record and would record again. */
            n = (int)(MENU_RECORD_LEN * 48000 * machine_frame_s() + 0.5);
            std::memset(finished, 0, (size_t)n * 4);
        } else {
            menu_sound_finish(pcm, n, finished);
        }
        uint8_t count[4] = {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24)};
        for (int i = 0; i < 2 * n; i++) {
            bytes[2 * i] = (uint8_t)((uint16_t)finished[i] & 0xFF);
            bytes[2 * i + 1] = (uint8_t)((uint16_t)finished[i] >> 8);
        }
        ok = std::fwrite(count, 1, 4, f) == 4 && std::fwrite(bytes, 4, (size_t)n, f) == (size_t)n;
    }
    ost_end();
    return ok;
}

bool launcher_make_menu_sounds(const char *path)
{
    if (!rom_ok) {
        if (!settings.rom_path[0] || bus_load_rom(settings.rom_path) != nullptr) return false;
        rom_ok = 1;
    }
    int32_t rate = sound_out_rate, quality = sound_quality;
    sound_out_rate = 48000;
    sound_quality = SOUND_ORIGINAL;
    /* The title run fills battery RAM; the user's must not reach save.srm. */
    static uint8_t sram[BUS_SRAM_SIZE];
    std::memcpy(sram, bus.sram, sizeof sram);
    uint8_t dirty = bus.sram_dirty;
    bool ok = music_to_title();
    if (ok && !user_file_write(path, record, nullptr, false)) ok = false;
    std::memcpy(bus.sram, sram, sizeof sram);
    bus.sram_dirty = dirty;
    sound_out_rate = rate;
    sound_quality = quality;
    return ok;
}
