// Before/after previews: the preview frame file's round trip, its rejection
// and damaged-field tables (run under AddressSanitizer in CI), the looks of
// each option, re-rendering only when something that changes the pictures
// changes, and a preview picture of a cartridge frame to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hd_compose.h"
#include "job_pool.h"
#include "machine.h"
#include "machine_test_util.h"
#include "motion.h"
#include "options.h"
#include "png.h"
#include "preview.h"
#include "settings.h"
#include "ui_kit.h"
#include "vdp.h"

namespace {

// The process id keeps test runs at the same time apart. The path ends in a slash because file
// names are appended to it directly.
std::string temp_dir(const char *name)
{
    std::string d = (std::filesystem::temp_directory_path() / ("sv-preview-" + std::string(name) + "-" +
                                                                 std::to_string(::getpid())))
                        .string();
    std::filesystem::create_directories(d);
    return d + "/";
}

// A non-empty environment variable wins over the path compiled in as the macro of the same name;
// the directory is made if it is not there yet.
std::string picture_dir()
{
    const char *env = std::getenv("SV_UI_PICTURES");
    std::string dir = env && *env ? env : SV_UI_PICTURES;
    std::filesystem::create_directories(dir);
    return dir;
}

// A small synthetic frame: 320 x 224, a gradient on plane B, one sprite.
void synthetic_frame(void)
{
    // Tests compare the whole structure with memcmp, so every field not set below must have a
    // known value.
    std::memset(&hd_frame, 0, sizeof hd_frame);
    hd_frame.width = 320;
    hd_frame.height = 224;
    for (int y = 0; y < 224; y++) {
        hd_frame.flags[y] = HD_LINE_DRAWN;
        hd_frame.backdrop[y] = 0x200;
        for (int x = 0; x < 320; x++) {
            // Runs from 1 to 15 and is never 0: x = 300, y = 196 gives 1 + (15 + 7) % 15 = 8.
            int i = 1 + (x / 20 + y / 28) % 15;
            // Colour sits in bits 1-3, 5-7 and 9-11, the index from above in bits 16-19, and bit
            // 20 is set as well. For x = 100, y = 64 this is 0x444 with index 8, so 0x00180444. No
            // bit lies outside 0x007F0EEE, the mask a loaded pixel is cut to, so the frame
            // survives a round trip unchanged.
            hd_frame.b[y][x] = (uint32_t)((x / 40) << 1 | (y / 32) << 5 | 2 << 9) | (uint32_t)i << 16 | 1u << 20;
        }
    }
    hd_frame.sprite_count = 1;
    hd_sprite_image &s = hd_frame.sprite[0];
    s.shown = 1;
    s.x = 150;
    s.y = 100;
    // A multiple of 8 and no more than 32, which loading leaves as it is; a width of 13 would come
    // back as 8.
    s.width = s.height = 16;
    for (int r = 0; r < 16; r++)
        for (int c = 0; c < 16; c++) {
            s.px[r][c] = 0x0EE | 3u << 16 | 2u << 20;
            // The sprite's pixels go into its own image and also into the full frame at rows
            // 100-115 and columns 150-165, so both agree.
            hd_frame.s[100 + r][150 + c] = s.px[r][c];
        }
    // Previews are rendered again only when this number, the option or a look changes; without the
    // step a test could be shown pictures of the frame before.
    hd_serial++;
}

// The size is taken from the position at the end of the file. A file that cannot be opened or is
// read short gives an empty vector.
std::vector<uint8_t> read_file(const std::string &path)
{
    std::vector<uint8_t> v;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return v;
    std::fseek(f, 0, SEEK_END);
    v.resize((size_t)std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(v.data(), 1, v.size(), f) != v.size()) v.clear();
    std::fclose(f);
    return v;
}

// Opening with "wb" cuts the old contents, so a shortened file keeps no tail of the longer one
// before it. ASSERT_NE needs a function returning void, and on failure it leaves this helper, not
// the calling test.
void write_file(const std::string &path, const std::vector<uint8_t> &v)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(v.data(), 1, v.size(), f);
    std::fclose(f);
}

// Settings, frame and scene are globals that the preview code reads directly. The fixture puts a
// known frame and scene in place before each test and gives the settings back afterwards, so tests
// may change them freely.
class Preview : public ::testing::Test {
protected:
    std::string dir;
    user_settings saved;
    void SetUp() override
    {
        saved = settings;
        dir = temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        synthetic_frame();
        // The focus 158, 108 is the centre of the synthetic sprite: 150 + 16 / 2 and 100 + 16 / 2.
        preview_set_world(1, 12.5f, -3.0f, 158.0f, 108.0f);
        hd_pool_set_size(2);
    }
    void TearDown() override
    {
        settings = saved;
        std::filesystem::remove_all(dir);
    }
    std::string file() const { return dir + "preview_frame.cache"; }
};

TEST_F(Preview, FileRoundTripsTheFrameAndScene)
{
    // Static because the structure takes over 3 MB, which is too much to put on the stack.
    static hd_source_frame copy;
    std::memcpy(&copy, &hd_frame, sizeof copy);
    preview_save(dir.c_str());
    std::vector<uint8_t> bytes = read_file(file());
    // 28 bytes come before the frame: 4 of magic, 4 of size and 20 of scene. The frame fills the
    // other 3425384, and that is the number the size field holds, low byte first.
    ASSERT_EQ(bytes.size(), 3425412u);
    EXPECT_EQ(std::memcmp(bytes.data(), "PRE2", 4), 0);
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, 3425384);
    EXPECT_EQ(bytes[8], 1);
    float cam_x;
    std::memcpy(&cam_x, &bytes[12], 4);
    EXPECT_EQ(cam_x, 12.5f);

    // Overwriting frame and scene makes sure that what is compared below came from the file and
    // was not simply still in memory.
    std::memset(&hd_frame, 0x5A, sizeof hd_frame);
    preview_set_world(0, 0, 0, -1, -1);
    int serial = hd_serial;
    ASSERT_TRUE(preview_load(dir.c_str()));
    // A load counts as a new frame, so cached previews are dropped.
    EXPECT_EQ(hd_serial, serial + 1);
    EXPECT_EQ(std::memcmp(&copy, &hd_frame, sizeof copy), 0) << "a frame the VDP made comes back unchanged";
    EXPECT_EQ(preview_scene()->in_game, 1);
    EXPECT_EQ(preview_scene()->cam_y, -3.0f);
    EXPECT_EQ(preview_scene()->focus_x, 158.0f);
    EXPECT_EQ(preview_scene()->focus_y, 108.0f);

    // No frame: nothing written, the old file stays.
    hd_frame.height = 0;
    // The scene now differs from the saved one, so even a write of the scene alone would change
    // the file's bytes.
    preview_set_world(0, 99, 99, -1, -1);
    preview_save(dir.c_str());
    EXPECT_EQ(read_file(file()), bytes);
}

TEST_F(Preview, BrokenFilesAreRefusedAndHideThePreviews)
{
    preview_save(dir.c_str());
    const std::vector<uint8_t> good = read_file(file());
    ASSERT_EQ(good.size(), 3425412u);
    struct broken_case {
        // Each entry damages a fresh copy of a good file in one way only, so a refusal can be put
        // down to that damage.
        const char *what;
        std::function<void(std::vector<uint8_t> &)> damage;
    } cases[] = {
        {"empty", [](std::vector<uint8_t> &v) { v.clear(); }},
        {"magic only", [](std::vector<uint8_t> &v) { v.resize(4); }},
        {"no scene", [](std::vector<uint8_t> &v) { v.resize(20); }},
        {"truncated record", [](std::vector<uint8_t> &v) { v.resize(v.size() - 1); }},
        {"half a record", [](std::vector<uint8_t> &v) { v.resize(v.size() / 2); }},
        {"a byte too many", [](std::vector<uint8_t> &v) { v.push_back(0); }},
        {"wrong magic", [](std::vector<uint8_t> &v) { v[3] = '1'; }},
        {"size field one less", [](std::vector<uint8_t> &v) { v[4]--; }},
        {"size field high byte", [](std::vector<uint8_t> &v) { v[7] = 1; }},
    };
    for (const broken_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> v = good;
        c.damage(v);
        write_file(file(), v);
        // A valid frame is in memory before each load, so the height of 0 afterwards shows that
        // the refusal itself cleared it. The serial is read after this call because
        // synthetic_frame raises it too.
        synthetic_frame();
        int serial = hd_serial;
        EXPECT_FALSE(preview_load(dir.c_str()));
        EXPECT_EQ(hd_frame.height, 0);
        EXPECT_FALSE(preview_ready());
        // The serial moves on a refusal as well, since the frame that was on show is gone.
        EXPECT_EQ(hd_serial, serial + 1);
        EXPECT_EQ(read_file(file()), v) << "the file is left as it was";
    }
    // A missing file changes nothing.
    std::filesystem::remove(file());
    // Unlike a broken file, a missing one leaves the current frame and its serial alone.
    synthetic_frame();
    int serial = hd_serial;
    EXPECT_FALSE(preview_load(dir.c_str()));
    EXPECT_EQ(hd_frame.height, 224);
    EXPECT_EQ(hd_serial, serial);
}

// Each field that sizes or indexes something, out of range in the file:
// loaded, brought into range, and drawn without reaching out of bounds.
TEST_F(Preview, DamagedFieldsAreBroughtIntoRange)
{
    preview_save(dir.c_str());
    const std::vector<uint8_t> good = read_file(file());
    // Offsets are counted from the start of the frame, which begins after the 28 bytes of header
    // and scene. memcpy writes the number whatever its alignment in the byte vector.
    auto put32 = [](std::vector<uint8_t> &v, size_t at, int32_t x) { std::memcpy(&v[28 + at], &x, 4); };
    const size_t spr = offsetof(hd_source_frame, sprite);
    struct field_case {
        const char *what;
        // Offsets with spr in front reach into the first sprite; array fields without an index hit
        // their first element.
        size_t at;
        int32_t value;
        // Checks the exact value after loading. Numbers past an end go to the nearest limit (width
        // -5 becomes 0), sizes are also rounded down (extra 41 becomes 40, sprite width 13 becomes
        // 8), and packed values lose the bits outside their mask.
        std::function<bool()> in_range;
    } cases[] = {
        {"width", offsetof(hd_source_frame, width), 100000, [] { return hd_frame.width == HD_COLS; }},
        {"negative width", offsetof(hd_source_frame, width), -5, [] { return hd_frame.width == 0; }},
        {"height", offsetof(hd_source_frame, height), 241, [] { return hd_frame.height == HD_ROWS; }},
        {"negative height", offsetof(hd_source_frame, height), INT32_MIN, [] { return hd_frame.height == 0; }},
        {"extra", offsetof(hd_source_frame, extra), 1 << 30, [] { return hd_frame.extra == 80; }},
        {"odd extra", offsetof(hd_source_frame, extra), 41, [] { return hd_frame.extra == 40; }},
        {"negative extra", offsetof(hd_source_frame, extra), -80, [] { return hd_frame.extra == 0; }},
        {"sprite count", offsetof(hd_source_frame, sprite_count), 81, [] { return hd_frame.sprite_count == 80; }},
        {"negative sprite count", offsetof(hd_source_frame, sprite_count), -1,
         [] { return hd_frame.sprite_count == 0; }},
        {"sprite x", spr + offsetof(hd_sprite_image, x), INT32_MAX, [] { return hd_frame.sprite[0].x == 463; }},
        {"sprite y", spr + offsetof(hd_sprite_image, y), INT32_MIN, [] { return hd_frame.sprite[0].y == -128; }},
        {"sprite width", spr + offsetof(hd_sprite_image, width), 4096, [] { return hd_frame.sprite[0].width == 32; }},
        {"sprite height", spr + offsetof(hd_sprite_image, height), -32,
         [] { return hd_frame.sprite[0].height == 0; }},
        {"odd sprite width", spr + offsetof(hd_sprite_image, width), 13,
         [] { return hd_frame.sprite[0].width == 8; }},
        {"sprite order", spr + offsetof(hd_sprite_image, order), 1000, [] { return hd_frame.sprite[0].order == 79; }},
        {"sprite shift", spr + offsetof(hd_sprite_image, shift), -1000,
         [] { return hd_frame.sprite[0].shift == -80; }},
        {"colour bits of a pixel", offsetof(hd_source_frame, b), -1,
         [] { return hd_frame.b[0][0] == 0x007F0EEEu; }},
        {"backdrop", offsetof(hd_source_frame, backdrop), -1, [] { return hd_frame.backdrop[0] == 0x0EEE; }},
        {"scroll", offsetof(hd_source_frame, hscroll_a), -1, [] { return hd_frame.hscroll_a[0] == 0x3FF; }},
    };
    ui_begin(320, 180);
    for (const field_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> v = good;
        put32(v, c.at, c.value);
        write_file(file(), v);
        ASSERT_TRUE(preview_load(dir.c_str()));
        EXPECT_TRUE(c.in_range());
        settings.internal_scale = 2;
        // Drawing is what would use a bad size or index. The load has raised hd_serial, so the
        // pictures are rendered from this case's frame and not taken from the last one.
        preview_draw(OPT_INTERNAL_SCALE, 0, 0, 1280, 720, 1.0f);
        preview_draw(OPT_LIGHTING, 0, 0, 1280, 720, 1.0f);
    }
    // Random bytes with a right header: a picture at worst.
    std::mt19937 rng(7);
    for (int round = 0; round < 3; round++) {
        std::vector<uint8_t> v = good;
        // The first 28 bytes stay good, so the file is accepted and the random bytes reach the
        // range checks. The fixed seed gives the same bytes in every run.
        for (size_t i = 28; i < v.size(); i++) v[i] = (uint8_t)rng();
        write_file(file(), v);
        ASSERT_TRUE(preview_load(dir.c_str()));
        EXPECT_LE(hd_frame.width, HD_COLS);
        EXPECT_LE(hd_frame.height, HD_ROWS);
        preview_draw(OPT_SCALER, 0, 0, 1280, 720, 2.0f);
    }
}

TEST_F(Preview, LooksPerOption)
{
    preview_look b, a;
    bool zoom;
    char label[64];
    // At scale 1 both sides would look the same, so the after side goes up to 3. A higher choice,
    // such as 4 below, is shown as it is.
    settings.internal_scale = 1;
    ASSERT_TRUE(looks_for(OPT_INTERNAL_SCALE, &b, &a, &zoom, label));
    EXPECT_EQ(b.internal_scale, 1);
    EXPECT_EQ(a.internal_scale, 3);
    EXPECT_TRUE(zoom);
    EXPECT_EQ(settings.internal_scale, 1) << "the label's change does not survive";
    settings.internal_scale = 4;
    ASSERT_TRUE(looks_for(OPT_INTERNAL_SCALE, &b, &a, &zoom, label));
    EXPECT_EQ(b.internal_scale, 1);
    EXPECT_EQ(a.internal_scale, 4);
    char want[64];
    settings_option_text(OPT_INTERNAL_SCALE, want, sizeof want);
    // When the chosen value is the one on show, the label is the same text the settings row has.
    EXPECT_STREQ(label, want);

    settings.internal_scale = 1;
    // The after side shows scaler 1 although 2 is set, and both sides use internal scale 3
    // although the setting is 1, so the scaler is the only one of the two that differs.
    settings.scaler = 2;
    ASSERT_TRUE(looks_for(OPT_SCALER, &b, &a, &zoom, label));
    EXPECT_EQ(b.scaler, 0);
    EXPECT_EQ(a.scaler, 1);
    EXPECT_EQ(b.internal_scale, 3);
    EXPECT_EQ(a.internal_scale, 3);
    EXPECT_EQ(settings.scaler, 2);

    // An option that is off still needs something to show: the after side takes sharpen 2 here,
    // and water 1 and color_blind 2 further down, while the settings keep their values.
    settings.sharpen = 0;
    ASSERT_TRUE(looks_for(OPT_SHARPEN, &b, &a, &zoom, label));
    EXPECT_EQ(b.sharpen, 0);
    EXPECT_EQ(a.sharpen, 2);
    settings.lighting = 1;
    ASSERT_TRUE(looks_for(OPT_LIGHTING, &b, &a, &zoom, label));
    EXPECT_EQ(a.lighting, 1);
    EXPECT_FALSE(zoom);
    settings.water = 0;
    ASSERT_TRUE(looks_for(OPT_WATER, &b, &a, &zoom, label));
    EXPECT_EQ(b.water, 0);
    EXPECT_EQ(a.water, 1);
    EXPECT_EQ(settings.water, 0);
    settings.color_blind = 0;
    ASSERT_TRUE(looks_for(OPT_COLOR_BLIND, &b, &a, &zoom, label));
    EXPECT_EQ(a.color_blind, 2);

    EXPECT_FALSE(preview_supported(OPT_TEXTURE_PACK)) << "no pack with images is active";
    EXPECT_FALSE(preview_supported(OPT_VOLUME));
    // -1 and OPT_COUNT are the first numbers outside the option range at either end.
    EXPECT_FALSE(preview_supported(-1));
    EXPECT_FALSE(preview_supported(OPT_COUNT));
    for (int o : {OPT_INTERNAL_SCALE, OPT_SHARPEN, OPT_SCALER, OPT_LIGHTING, OPT_WATER, OPT_HDR_LOOK,
                  OPT_COLOR_TONE, OPT_COLOR_BLIND, OPT_DYNAMIC_LIGHT})
        EXPECT_TRUE(preview_supported(o)) << o;
}

TEST_F(Preview, RendersOnlyWhenTheOptionALookOrTheFrameChanges)
{
    ui_begin(640, 360);
    settings.internal_scale = 2;
    settings.sharpen = 1;
    int n = preview_renders;
    // Returns how many renders one draw caused. Before and after are rendered as a pair, so the
    // answer is 2 or 0, even when only the after look has changed.
    auto draws = [&](int option) {
        int before = preview_renders;
        preview_draw(option, 718, 100, 492, 276.75f, 0.5f);
        return preview_renders - before;
    };
    EXPECT_EQ(draws(OPT_SHARPEN), 2);
    EXPECT_EQ(draws(OPT_SHARPEN), 0) << "the same option, looks and frame";
    preview_draw(OPT_SHARPEN, 0, 0, 300, 200, 3.0f);
    // Counted from the start of the test: 2 for the first draw, and nothing for the repeat or for
    // this other box and time.
    EXPECT_EQ(preview_renders - n, 2) << "another box or time only copies";
    settings.volume = settings.volume + 5;
    settings.rewind = !settings.rewind;
    EXPECT_EQ(draws(OPT_SHARPEN), 0) << "a setting outside the looks";
    settings.sharpen = 3;
    EXPECT_EQ(draws(OPT_SHARPEN), 2) << "the after look changed";
    settings.lighting = 2;
    EXPECT_EQ(draws(OPT_SHARPEN), 2) << "both looks changed";
    hd_serial++;
    EXPECT_EQ(draws(OPT_SHARPEN), 2) << "a new frame";
    EXPECT_EQ(draws(OPT_LIGHTING), 2) << "another option";
    EXPECT_EQ(draws(OPT_LIGHTING), 0);
    EXPECT_EQ(draws(OPT_VOLUME), 0) << "no preview";
    hd_frame.height = 0;
    EXPECT_EQ(draws(OPT_LIGHTING), 0) << "no frame";
    // Brings the frame back and raises hd_serial, so a render is due again.
    synthetic_frame();
    // A box without width must not render or use up the pending change; if it did, the next draw
    // would report 0 and not 2.
    preview_draw(OPT_LIGHTING, 10, 10, 0, 100, 0);
    EXPECT_EQ(draws(OPT_LIGHTING), 2);
}

TEST_F(Preview, DividerSweepsFromTheMiddle)
{
    ui_begin(1280, 720);
    // On a black canvas the bright pixel checked below can only come from the preview.
    std::memset(ui_px, 0, (size_t)ui_w * ui_h * 4);
    settings.internal_scale = 1;
    // At time 0 the divider stands in the middle, at 100 + 400 / 2 = 300. The canvas is 1280x720,
    // so virtual units and pixels are the same here.
    preview_draw(OPT_INTERNAL_SCALE, 100, 100, 400, 200, 0.0f);
    // The 2-unit line at the middle (x 300) in gold at 0.95.
    uint32_t mid = ui_px[250 * 1280 + 300];
    // Red is in bits 16-23 and green in bits 8-15; both limits leave some room below the gold for
    // blending.
    EXPECT_GT((mid >> 16) & 255, 200u);
    EXPECT_GT((mid >> 8) & 255, 170u);
}

// The settings-row preview of the internal resolution on a cartridge frame
// with the hero in it, written for a person to look at.
TEST(PreviewCart, InternalResolutionPictureOfACartridgeFrame)
{
    ASSERT_TRUE(machine_test_boot("us"));
    user_settings saved = settings;
    // The hooks must be in place before the first frame runs, since the hero's box read below is
    // found while frames are being drawn.
    machine_block_hook = motion_block;
    vdp_hooks.player_entries = motion_player_entries;
    vdp_hooks.entry_owner = motion_entry_owner;
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    // Everything else in the options was just zeroed; capture is the one switched on, for the
    // previews need a captured hd_frame.
    vdp_opts.capture = 1;
    motion_reset();
    std::vector<uint32_t> picture(480 * 240);
    // The picture itself is not looked at; the run is there to reach a frame with the hero in it,
    // which the two asserts below confirm.
    for (int f = 0; f < 240; f++) machine_run_frame(picture.data(), 480);
    ASSERT_TRUE(preview_ready());
    ASSERT_GT(vdp_player_w, 0) << "the hero was found";
    // The focus is the centre of the hero's box: its corner plus half its width and height.
    preview_set_world(1, 0, 0, (float)vdp_player_x + 0.5f * (float)vdp_player_w,
                      (float)vdp_player_y + 0.5f * (float)vdp_player_h);
    settings.internal_scale = 4;
    ASSERT_TRUE(ui_begin(1280, 720));
    for (int i = 0; i < 1280 * 720; i++) ui_px[i] = 0x202020;
    // The three draws use different times, 1, 0 and -1, so the dividers need not stand at the same
    // place in each box.
    preview_draw(OPT_INTERNAL_SCALE, 100, 60, 492, 276.75f, 1.0f);
    preview_draw(OPT_COLOR_TONE, 660, 60, 492, 276.75f, 0.0f);
    preview_draw(OPT_SCALER, 100, 380, 492, 276.75f, -1.0f);
    png_write((picture_dir() + "/preview_rows.png").c_str(), ui_px, 1280, 720, 1280);
    // This test has no fixture, so it puts the settings and the machine back itself.
    settings = saved;
    machine_test_restore();
}

} // namespace
