// Menu-sound recording from the test cartridge's driver: the cache layout,
// the records' length, offset and fade, what the recorder keeps, and its
// failures.
#include <gtest/gtest.h>

#include "cart_driver.h"
#include "machine_test_util.h"

#include "launcher_art.h"
#include "machine.h"
#include "menu_sounds.h"
#include "rom.h"
#include "settings.h"
#include "sound.h"
#include "sound_driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The path ends in a slash so that a test can append a file name. The destructor removes the whole
// tree, also when a failed ASSERT leaves the test early.
struct temp_dir {
    std::string dir;
    temp_dir()
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array.
        char t[] = "/tmp/sv-menu-XXXXXX";
        dir = std::string(mkdtemp(t)) + "/";
    }
    ~temp_dir() { std::filesystem::remove_all(dir); }
};

// A file that cannot be opened reads as empty, which records() then rejects at its first length
// field.
std::vector<uint8_t> read_file(const std::string &path)
{
    std::vector<uint8_t> out;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        // An int keeps EOF apart from the byte 0xFF.
        int c;
        while ((c = std::fgetc(f)) != EOF) out.push_back((uint8_t)c);
        std::fclose(f);
    }
    return out;
}

/* The records of a cache file; empty when it does not parse exactly. */
std::vector<std::vector<int16_t>> records(const std::vector<uint8_t> &file)
{
    std::vector<std::vector<int16_t>> out;
    size_t at = 0;
    for (int k = 0; k < 4; k++) {
        if (at + 4 > file.size()) return {};
        // The count is little-endian and counts stereo pairs of 4 bytes. The top byte becomes
        // unsigned before its shift, as a value of 0x80 or more would reach the sign bit of an
        // int.
        uint32_t n = file[at] | file[at + 1] << 8 | file[at + 2] << 16 | (uint32_t)file[at + 3] << 24;
        at += 4;
        // 4ull keeps the product in 64 bits: with n = 0x40000000 a 32-bit product would wrap to 0
        // and pass.
        if (at + 4ull * n > file.size()) return {};
        std::vector<int16_t> r(2 * n);
        for (uint32_t i = 0; i < 2 * n; i++) r[i] = (int16_t)(file[at + 2 * i] | file[at + 2 * i + 1] << 8);
        at += 4ull * n;
        out.push_back(r);
    }
    if (at != file.size()) return {};
    return out;
}

// The range counts stereo frames, not samples. Its end is cut to the record's length, and an empty
// range gives 0 instead of a division by zero.
double mean(const std::vector<int16_t> &r, int channel, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min(to, r.size() / 2);
    double s = 0;
    for (size_t j = from; j < to; j++) s += r[2 * j + channel];
    return to > from ? s / (double)(to - from) : 0;
}

/* A channel's mean before the tail was faded (the fade undone). */
double unfaded_mean(const std::vector<int16_t> &r, int channel)
{
    size_t n = r.size() / 2;
    double s = 0;
    for (size_t j = 0; j < n; j++) {
        double v = r[2 * j + channel];
        // With a fade of 960 frames, the last frame (n - j = 1) is multiplied by 960 and frame n -
        // 480 by 2.
        if (j + MENU_RECORD_FADE > n) v = v * (double)MENU_RECORD_FADE / (double)(n - j);
        s += v;
    }
    return s / (double)n;
}

double rms(const std::vector<int16_t> &r, size_t from, size_t to)
{
    double s = 0;
    for (size_t i = 2 * from; i < 2 * to; i++) s += (double)r[i] * r[i];
    return to > from ? std::sqrt(s / (2.0 * (double)(to - from))) : 0;
}

std::string cart_path(void)
{
    return std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
}

TEST(MenuSounds, RecordsTheFourEffectsInTheCacheLayout)
{
    temp_dir tmp;
    std::string path = tmp.dir + "menu_sounds.cache";
    std::snprintf(settings.rom_path, sizeof settings.rom_path, "%s", cart_path().c_str());
    // Cleared so that a 1 afterwards shows that the recorder loaded the ROM itself.
    rom_ok = 0;
    // A pattern that blank or cleared battery RAM cannot match; byte 97, for example, holds 679 &
    // 255 = 167.
    for (int i = 0; i < BUS_SRAM_SIZE; i++) bus.sram[i] = (uint8_t)(i * 7);
    bus.sram_dirty = 1;
    // Not the recording's rate: at 44100, 36 frames would give about 26500 pairs, below the lower
    // bound of 28500 checked further down.
    sound_out_rate = 44100;
    sound_quality = SOUND_RICH;

    ASSERT_TRUE(launcher_make_menu_sounds(path.c_str()));
    EXPECT_EQ(rom_ok, 1);
    for (int i = 0; i < BUS_SRAM_SIZE; i += 97) ASSERT_EQ(bus.sram[i], (uint8_t)(i * 7)) << "battery RAM";
    EXPECT_EQ(bus.sram_dirty, 1);
    EXPECT_EQ(sound_out_rate, 44100);
    EXPECT_EQ(sound_quality, SOUND_RICH);
    // A global shared with the tests that follow.
    sound_quality = SOUND_ORIGINAL;

    std::vector<uint8_t> file = read_file(path);
    std::vector<std::vector<int16_t>> r = records(file);
    ASSERT_EQ(r.size(), 4u) << "file of " << file.size() << " bytes does not parse";
    for (int k = 0; k < 4; k++) {
        size_t n = r[k].size() / 2;
        // 36 frames of about 801 output frames each.
        EXPECT_GT(n, 28500u) << k;
        EXPECT_LT(n, 29200u) << k;
        // Each channel's mean is removed before the fade; the fade moves it
        // a little.
        for (int c = 0; c < 2; c++) {
            EXPECT_NEAR(unfaded_mean(r[k], c), 0.0, 1.0) << k << " channel " << c;
            EXPECT_NEAR(mean(r[k], c), 0.0, 10.0) << k << " channel " << c;
        }
        // The last pair is faded to 1/960 of its level.
        EXPECT_LE(std::abs(r[k][2 * n - 2]), 35) << k;
        // The loudest sample, 32767, comes to 34.1 after division by 960.
        EXPECT_LE(std::abs(r[k][2 * n - 1]), 35) << k;
        EXPECT_GT(rms(r[k], 0, n / 4), 100) << k << " is not the effect";
        for (int j = 0; j < k; j++) EXPECT_NE(r[j], r[k]) << j << " and " << k << " are the same";
    }
    // "back" still sounds when the recording ends: its tail fades out.
    size_t n = r[2].size() / 2;
    // The last 48 frames have gains of at most 48/960 = 1/20. They are compared with the 960
    // frames just before the fade, which keep their full level.
    EXPECT_LT(rms(r[2], n - 48, n), rms(r[2], n - 1920, n - 960) / 10);
    EXPECT_GT(rms(r[2], n - 1920, n - 960), 100);
}

TEST(MenuSounds, TheRefusedEffectsOffsetIsRemoved)
{
    // The effect as the driver plays it, recorded by hand: its samples sit
    // on a constant offset.
    ASSERT_TRUE(machine_test_boot("us"));
    sound_out_rate = 48000;
    sound_quality = SOUND_ORIGINAL;
    ost_start();
    ost_command(OST_STOP);
    // These frames are run and thrown away, so the driver has handled the stop before the effect
    // is sent and raw holds nothing from before it.
    for (int i = 0; i < MENU_RECORD_PRE; i++) ost_frame(), machine_run_frame(nullptr, 0);
    ost_command(OST_FX_REFUSED);
    std::vector<int16_t> raw;
    for (int i = 0; i < MENU_RECORD_LEN; i++) {
        ost_frame();
        machine_run_frame(nullptr, 0);
        // sound_out_count counts stereo pairs, hence twice as many samples.
        raw.insert(raw.end(), sound_out, sound_out + 2 * sound_out_count);
    }
    ost_end();
    machine_test_restore();
    // Without an offset in the source, the checks for a zero mean below would prove nothing.
    EXPECT_GT(std::fabs(mean(raw, 0)), 100) << "the cartridge's effect has no offset";

    temp_dir tmp;
    std::string path = tmp.dir + "m.cache";
    std::snprintf(settings.rom_path, sizeof settings.rom_path, "%s", cart_path().c_str());
    ASSERT_TRUE(launcher_make_menu_sounds(path.c_str()));
    std::vector<std::vector<int16_t>> r = records(read_file(path));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_NEAR(unfaded_mean(r[3], 0), 0.0, 1.0);
    EXPECT_NEAR(unfaded_mean(r[3], 1), 0.0, 1.0);
    // The step where the offset ends is still there, centred.
    size_t n = r[3].size() / 2;
    // Removing the mean shifts the whole channel by one constant, so the difference between an
    // early and a later stretch survives it.
    EXPECT_GT(mean(r[3], 0, 0, n / 4) - mean(r[3], 0, n / 2, 3 * n / 4), 200);
}

TEST(MenuSounds, FinishingRemovesTheMeanFadesTheTailAndSaturates)
{
    const int n = 2000;
    std::vector<int16_t> in(2 * n), out(2 * n);
    for (int j = 0; j < n; j++) {
        // The left channel alternates between 500 and 1500, so its mean is exactly 1000 and the
        // centred samples are -500 and 500.
        in[2 * j] = (int16_t)(1000 + (j % 2 ? 500 : -500));
        in[2 * j + 1] = -32768;
    }
    in[1] = 32767;  // far above the right channel's mean: saturates
    menu_sound_finish(in.data(), n, out.data());
    EXPECT_EQ(out[0], -500);
    EXPECT_EQ(out[2], 500);
    EXPECT_EQ(out[1], 32767);
    // The one high sample lifts the mean to about -32735.2. The first output would be 65502 and is
    // held at 32767; the others come to -32.77, which the cast cuts to -32.
    double right = (-32768.0 * (n - 1) + 32767.0) / n;
    EXPECT_EQ(out[3], (int16_t)(-32768.0 - right));
    // j > n - 960 is scaled by (n - j) / 960, truncated toward zero.
    for (int j : {n - 959, n - 480, n - 1}) {
        // Worked through: j = 1041 gives 500 * 959 / 960, cut to 499; j = 1520 gives -250; j =
        // 1999 gives 0.52, cut to 0.
        double v = (in[2 * j] - 1000.0) * (n - j) / 960.0;
        EXPECT_EQ(out[2 * j], (int16_t)v) << j;
    }
    EXPECT_EQ(out[2 * (n - 960)], in[2 * (n - 960)] - 1000) << "the fade starts one frame later";
}

TEST(MenuSounds, NothingIsWrittenWithoutARomOrAPlaceForTheFile)
{
    temp_dir tmp;
    std::string path = tmp.dir + "menu_sounds.cache";
    rom_ok = 0;
    settings.rom_path[0] = 0;
    EXPECT_FALSE(launcher_make_menu_sounds(path.c_str()));
    std::snprintf(settings.rom_path, sizeof settings.rom_path, "%s", (tmp.dir + "missing.bin").c_str());
    EXPECT_FALSE(launcher_make_menu_sounds(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));

    std::snprintf(settings.rom_path, sizeof settings.rom_path, "%s", cart_path().c_str());
    // The ROM is good this time, so the failure comes from opening the output in a folder that
    // does not exist.
    std::string nowhere = tmp.dir + "no/such/folder/menu_sounds.cache";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(launcher_make_menu_sounds(nowhere.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "could not write " + nowhere + "\n");
    // An iterator equal to the end iterator means an empty folder: no partial file was left
    // behind.
    EXPECT_EQ(std::filesystem::directory_iterator(tmp.dir), std::filesystem::directory_iterator());
}

} // namespace
