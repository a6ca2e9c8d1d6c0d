// Shell services: menu sound files and playback scaling, battery RAM files,
// screenshots by name, the texture pack applied once, and the camera
// follower of the effects.
#include <gtest/gtest.h>

#include "bus.h"
#include "fx.h"
#include "launcher_art.h"
#include "png.h"
#include "rom.h"
#include "settings.h"
#include "shell.h"
#include "texpack.h"
#include "vdp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

/* A base folder of its own; the settings and the launcher's verified ROM
** come back as they were, so no test sees what another one set. */
struct temp_base {
    std::string dir;
    user_settings saved = settings;
    temp_base()
    {
        char t[] = "/tmp/sv-shell-XXXXXX";
        dir = std::string(mkdtemp(t)) + "/";
        settings_set_base(dir.c_str());
        rom_ok = 0;
    }
    ~temp_base()
    {
        std::filesystem::remove_all(dir);
        settings = saved;
        settings_set_base("");
        rom_ok = 0;
    }
    std::string path(const char *name) const { return dir + name; }
};

void put_u32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST(ShellTest, MenuSoundsStopAtABadRecord)
{
    temp_base base;
    settings.rom_path[0] = 0;  // no ROM: the damaged file cannot be recorded again
    std::vector<uint8_t> file;
    put_u32(file, 3);
    for (int i = 0; i < 6; i++) file.push_back((uint8_t)i), file.push_back(0x80);
    put_u32(file, 0);  // the second count is 0: only the move sound loads
    put_u32(file, 2);
    for (int i = 0; i < 8; i++) file.push_back(0);
    write_file(base.path("menu_sounds.cache"), file);
    load_menu_sounds();
    EXPECT_EQ(menu_pcm_frames[0], 3);
    ASSERT_NE(menu_pcm[0], nullptr);
    EXPECT_EQ(menu_pcm[0][1], (int16_t)0x8001);
    for (int k = 1; k < 4; k++) EXPECT_EQ(menu_pcm[k], nullptr) << k;
}

TEST(ShellTest, MissingMenuSoundsWithoutARomStayMissing)
{
    temp_base base;
    settings.rom_path[0] = 0;
    load_menu_sounds();
    EXPECT_EQ(menu_pcm[0], nullptr);
    EXPECT_FALSE(std::filesystem::exists(base.path("menu_sounds.cache")));
}

TEST(ShellTest, MissingOrDamagedMenuSoundsAreRecordedFromTheGame)
{
    temp_base base;
    std::string cart = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    ASSERT_TRUE(settings_use_rom(cart.c_str()));
    ASSERT_EQ(bus_load_rom(cart.c_str()), nullptr);
    std::string path = base.path("menu_sounds.cache");
    load_menu_sounds();
    for (int k = 0; k < 4; k++) EXPECT_GT(menu_pcm_frames[k], 20000) << k;
    ASSERT_TRUE(std::filesystem::exists(path));
    uintmax_t size = std::filesystem::file_size(path);

    // Cut short inside the last record: rejected and recorded again whole.
    std::filesystem::resize_file(path, size - 40000);
    load_menu_sounds();
    EXPECT_EQ(std::filesystem::file_size(path), size);
    for (int k = 0; k < 4; k++) EXPECT_GT(menu_pcm_frames[k], 20000) << k;
}

TEST(ShellTest, MenuSoundPlaybackResamplesScalesAndSaturates)
{
    temp_base base;
    settings.rom_path[0] = 0;  // no ROM: the one-record file stays as it is read
    std::vector<uint8_t> file;
    put_u32(file, 4800);
    for (int i = 0; i < 4800; i++) {
        int16_t l = (int16_t)(i % 2 ? 32767 : -32768), r = (int16_t)i;
        file.push_back((uint8_t)l), file.push_back((uint8_t)((uint16_t)l >> 8));
        file.push_back((uint8_t)r), file.push_back((uint8_t)((uint16_t)r >> 8));
    }
    write_file(base.path("menu_sounds.cache"), file);
    load_menu_sounds();
    std::vector<int16_t> out(2 * 6000);
    struct { int rate, volume, frames; } cases[] = {{44100, 100, 4410}, {48000, 50, 4800}, {96000, 250, 6000}};
    for (auto c : cases) {
        settings.volume = c.volume;
        int m = shell_menu_sound_render(0, c.rate, out.data(), 6000);
        EXPECT_EQ(m, c.frames) << c.rate;
        int k = c.volume * 256 / 100;
        for (int i = 0; i < m; i += 97) {
            int src = std::min((int)((int64_t)i * 48000 / c.rate), 4799);
            long long want_l = (long long)k * (src % 2 ? 32767 : -32768) / 256;
            want_l = std::max(-32768ll, std::min(32767ll, want_l));
            EXPECT_EQ(out[2 * i], want_l) << i;
            EXPECT_EQ(out[2 * i + 1], (int16_t)((long long)k * src / 256 > 32767 ? 32767 : (long long)k * src / 256)) << i;
        }
    }
    settings.volume = 100;
    EXPECT_EQ(shell_menu_sound_render(4, 48000, out.data(), 6000), 0);
}

TEST(ShellTest, BatteryRamFilesAreReplacedWholeAndOnlyWhenDirty)
{
    temp_base base;
    shell_headless = 0;
    std::vector<uint8_t> part(100, 0x12);
    write_file(base.path("save.srm"), part);
    load_sram();
    EXPECT_EQ(bus.sram[99], 0x12);
    EXPECT_EQ(bus.sram[100], 0xFF);
    bus.sram[5] = 0x77;
    bus.sram_dirty = 0;
    save_sram();
    EXPECT_EQ(std::filesystem::file_size(base.path("save.srm")), 100u);  // not dirty: untouched
    bus.sram_dirty = 1;
    shell_headless = 1;
    save_sram();
    EXPECT_EQ(bus.sram_dirty, 1);  // a headless run keeps off the file
    EXPECT_EQ(std::filesystem::file_size(base.path("save.srm")), 100u);
    shell_headless = 0;
    save_sram();
    EXPECT_EQ(bus.sram_dirty, 0);
    EXPECT_EQ(std::filesystem::file_size(base.path("save.srm")), (uintmax_t)BUS_SRAM_SIZE);
    EXPECT_FALSE(std::filesystem::exists(base.path("save.srm.tmp")));
    load_sram();
    EXPECT_EQ(bus.sram[5], 0x77);
    // A folder that cannot be written keeps the flag and the old file.
    settings_set_base("/nonexistent-dir/");
    bus.sram_dirty = 1;
    save_sram();
    EXPECT_EQ(bus.sram_dirty, 1);
    bus.sram_dirty = 0;
}

// The main loop's battery-RAM write: a save.srm that cannot be written is
// reported once (stderr and the alert), not once a frame, and tried again at
// most once a second while the battery RAM stays dirty.
TEST(ShellTest, FailingBatteryRamWritesAreReportedOnceAndPaced)
{
    temp_base base;
    std::vector<std::string> alerts;
    static std::vector<std::string> *seen;
    seen = &alerts;
    void (*was)(const char *) = shell_alert;
    shell_alert = [](const char *text) { seen->push_back(text); };
    shell_headless = 0;
    shell_sram_pace = sram_pacing{};
    // A folder stands where the temporary file would go.
    std::filesystem::create_directory(base.path("save.srm.tmp"));
    bus.sram_dirty = 1;
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 60; frame++)  // one second of steps
        shell_save_sram_paced(frame / 60.0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "could not write " + base.path("save.srm") + "\n");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "could not write " + base.path("save.srm"));
    EXPECT_EQ(bus.sram_dirty, 1);
    // Writable again: no new try before a second has passed since the last.
    std::filesystem::remove(base.path("save.srm.tmp"));
    shell_save_sram_paced(0.99);
    EXPECT_FALSE(std::filesystem::exists(base.path("save.srm")));
    ::testing::internal::CaptureStderr();
    shell_save_sram_paced(1.0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::filesystem::exists(base.path("save.srm")));
    EXPECT_EQ(bus.sram_dirty, 0);
    // A new failure after a success is reported again.
    std::filesystem::create_directory(base.path("save.srm.tmp"));
    bus.sram_dirty = 1;
    ::testing::internal::CaptureStderr();
    shell_save_sram_paced(1.5);
    shell_save_sram_paced(3.0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "could not write " + base.path("save.srm") + "\n");
    EXPECT_EQ(alerts.size(), 2u);
    bus.sram_dirty = 0;
    shell_sram_pace = sram_pacing{};
    shell_alert = was;
}

TEST(ShellTest, ShotFormatFollowsTheExactEnding)
{
    temp_base base;
    vdp_reset();
    vdp_opts.widescreen = 0;
    struct { const char *name; bool png; } cases[] = {
        {"a.png", true}, {"a.PNG", false}, {".png", false}, {"a.bmp", false}};
    // Names as given, relative to the folder: ".png" alone is too short.
    std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(base.dir);
    for (auto c : cases) {
        std::string path = c.name;
        ASSERT_EQ(save_shot(path.c_str()), 0) << c.name;
        FILE *f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        unsigned char head[2] = {};
        ASSERT_EQ(std::fread(head, 1, 2, f), 2u);
        std::fclose(f);
        EXPECT_EQ(head[0] == 0x89 && head[1] == 'P', c.png) << c.name;
        EXPECT_EQ(head[0] == 'B' && head[1] == 'M', !c.png) << c.name;
    }
    std::filesystem::current_path(was);
    // A file that cannot be written is a failure in either format.
    EXPECT_NE(save_shot("/nonexistent-dir/a.png"), 0);
    EXPECT_NE(save_shot("/nonexistent-dir/a.bmp"), 0);
}

TEST(ShellTest, TexturePackIsLoadedOncePerName)
{
    temp_base base;
    std::string pack = base.path("texture_packs/first/");
    std::filesystem::create_directories(pack);
    std::vector<uint32_t> image(64, 0xFF102030u);
    std::string file = pack + "00000000000000aa.png";
    ASSERT_EQ(png_write_rgba(file.c_str(), image.data(), 8, 8), 0);
    std::strcpy(settings.texture_pack, "first");
    settings.dump_tiles = 0;
    apply_settings();
    EXPECT_EQ(texpack_count(), 1);
    EXPECT_EQ(hd_texpack, 1);
    EXPECT_EQ(vdp_opts.texpack, 1);
    // The same name again is not reloaded: the pack stays as it was loaded.
    std::filesystem::remove(file);
    apply_settings();
    EXPECT_EQ(texpack_count(), 1);
    // A new name loads (nothing here), and so does the first one again.
    std::strcpy(settings.texture_pack, "second");
    apply_settings();
    EXPECT_EQ(texpack_count(), 0);
    EXPECT_EQ(hd_texpack, 0);
    EXPECT_EQ(vdp_opts.texpack, 0);
    std::strcpy(settings.texture_pack, "first");
    apply_settings();
    EXPECT_EQ(texpack_count(), 0);
    EXPECT_EQ(vdp_opts.capture, 1);
    settings.texture_pack[0] = 0;
    apply_settings();
}

void set_camera_words(int x, int y)
{
    bus.ram[0x1716] = (uint8_t)(x >> 8), bus.ram[0x1717] = (uint8_t)x;
    bus.ram[0x171A] = (uint8_t)(y >> 8), bus.ram[0x171B] = (uint8_t)y;
}

TEST(ShellTest, CameraFollowerSlidesWithScrollAndJumpsOnCuts)
{
    shell_fx_camera = effects_camera{};
    vdp_opts.sides_masked = 0;
    bus.ram[0x173D] = 1;
    hd_frame.height = 224;
    int m = 112;
    // In play every frame fills the particles to the limit.
    fx_clear();
    fx_stress = 1;
    settings.footsteps = settings.elements = 0;
    struct { int hscroll, vscroll, cam_x, cam_y; float want_x, want_y; } steps[] = {
        {0, 0, 100, 50, 100, 50},     // not valid yet: snaps to the game's camera
        {-4, 2, 100, 50, 104, 52},    // slides with the scroll, ahead of the camera words
        {-8, 2, 108, 52, 108, 52},
        {-40, 2, 140, 52, 140, 52},   // a cut of more than 24 pixels jumps
        {-42, 0, 140, 52, 142, 50},   // scroll 2 right, 2 down... y follows vscroll
    };
    for (auto s : steps) {
        hd_frame.hscroll_a[m] = (uint16_t)s.hscroll;
        hd_frame.vscroll_a[m] = (uint16_t)s.vscroll;
        set_camera_words(s.cam_x, s.cam_y);
        fx_after_frame(false);
        EXPECT_FLOAT_EQ(fx.last_cam_x, s.want_x) << s.hscroll;
        EXPECT_FLOAT_EQ(fx.last_cam_y, s.want_y) << s.hscroll;
        EXPECT_EQ(fx.nparts, FX_MAX_PARTS) << s.hscroll;
    }
    // Out of play the game's camera words are passed on.
    bus.ram[0x173D] = 0;
    set_camera_words(7, 9);
    fx_after_frame(false);
    EXPECT_FLOAT_EQ(fx.last_cam_x, 7);
    EXPECT_EQ(fx.nparts, 0); // the jump drops them, and none are made out of play
    fx_stress = 0;
    EXPECT_EQ(shell_fx_camera.valid, 0);
    look_params look;
    finishing(&look, 0, 1.5f);
    EXPECT_EQ(look.scale, 1);
    EXPECT_FLOAT_EQ(look.cam_x, 7);
    EXPECT_EQ(look.in_game, 0);
}

}  // namespace
