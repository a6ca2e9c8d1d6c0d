// The option parser: each option's field and range, the ROM-path rule for
// unknown words and missing arguments, scripted presses, watches, and the
// checks that end the program at once.
#include <gtest/gtest.h>

#include "bus.h"
#include "cli.h"
#include "headless.h"
#include "instr_hook.h"
#include "machine.h"
#include "machine_test_util.h"
#include "png.h"
#include "settings.h"
#include "shell.h"
#include "vdp.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Feeds word lists to cli_parse inside the test process and reads the outcome from two places: the
// returned cli_options and the program's globals, such as settings and the press list. Globals
// outlive a parse, so clear_globals runs before a parse whose settings are checked. One table of
// options drives two tests, first with all arguments and then with the last one cut off. The
// headless tests call the hash and the dump directly, or boot a cartridge and search the run's
// captured stdout. A code of -1 means that parsing went through to the end.
struct parsed {
    cli_options o;
    int code;
};

// Puts a program name in front of the words and parses them. The words live in a static vector
// because options such as shot and rom_too_long are pointers that the tests read after this
// returns; the next call replaces the strings, so such pointers from an earlier result must not be
// read then.
parsed parse(std::vector<std::string> words)
{
    words.insert(words.begin(), "sandveil");
    std::vector<char *> argv;
    static std::vector<std::string> keep;
    keep = words;
    for (std::string &w : keep) argv.push_back(w.data());
    parsed p;
    cli_defaults(&p.o);
    p.code = cli_parse((int)argv.size(), argv.data(), &p.o);
    return p;
}

// Gives the globals a known start, so that a value seen in one table row cannot come from the row
// before. settings is zeroed, which is why an ignored word such as the cheat nonsense is expected
// to leave 0. The press list is not reset here.
void clear_globals()
{
    std::memset(&settings, 0, sizeof settings);
    machine_opts = {1, 0, 100};
    vdp_opts = vdp_options{};
    vdp_trace_lo = vdp_trace_hi = 0;
    sound_log = 0;
    fx_stress = 0;
}

typedef long long (*field_fn)(const cli_options &o);

// One row of the table: the words to parse, a reader for the value they set, and what it must
// give.
struct option_case {
    std::vector<std::string> args;
    field_fn field;
    long long expected;
    // Expected o.overrides. The rows of player settings set it; the tool requests after
    // --outfit-anims do not, even those that change settings, such as --sprite-check.
    bool overrides;
};

// Wraps an expression over o or the globals into a field_fn, evaluated after the parse. The void
// cast quiets the unused-parameter warning in rows that read only globals; the long long cast
// truncates fractions.
#define F(expr) [](const cli_options &o) -> long long { (void)o; return (long long)(expr); }

// Rows with several results pack them into one number: --randomizer -1 77 must give 2 * 1000 + 77
// = 2077, and --launcher-shot with width 1280, tab 2.9 and 0.5 seconds gives 1280 * 100 + 2 * 10 +
// 1 = 128021. Choice values wrap round: --hdr 4 becomes 1 and -1 becomes 2. Amounts are held at
// their limits instead, as --overclock 50 becomes 100 and --volume 150 becomes 100. The --poke row
// reads a constant 0, so it shows only that both words were taken.
const option_case option_cases[] = {
    {{"--widescreen", "1"}, F(settings.widescreen), 1, true},
    {{"--widescreen", "x"}, F(settings.widescreen), 0, true},
    {{"--overclock", "250"}, F(settings.overclock), 250, true},
    {{"--overclock", "50"}, F(settings.overclock), 100, true},
    {{"--overclock", "99999999999"}, F(settings.overclock), 400, true},
    {{"--sharpen", "7"}, F(settings.sharpen), 3, true},
    {{"--sharpen", "-1"}, F(settings.sharpen), 3, true},
    {{"--merged", "2"}, F(settings.merged_pass), 1, true},
    {{"--avx2", "1"}, F(settings.avx2), 1, true},
    {{"--hdr", "4"}, F(settings.hdr_look), 1, true},
    {{"--hdr", "-1"}, F(settings.hdr_look), 2, true},
    {{"--dynlight", "-4"}, F(settings.dynamic_light), 2, true},
    {{"--tone", "-1"}, F(settings.color_tone), 3, true},
    {{"--color-blind", "6"}, F(settings.color_blind), 2, true},
    {{"--lighting", "5"}, F(settings.lighting), 2, true},
    {{"--elements", "1"}, F(settings.elements), 1, true},
    {{"--footsteps", "1"}, F(settings.footsteps), 1, true},
    {{"--combat", "-2"}, F(settings.combat_info), 1, true},
    {{"--randomizer", "-1", "77"}, F(settings.randomizer * 1000 + settings.randomizer_seed), 2077, true},
    {{"--play-timer", "1"}, F(settings.play_timer), 1, true},
    {{"--water", "1"}, F(settings.water), 1, true},
    {{"--texture-pack", std::string(63, 'p')}, F(std::strlen(settings.texture_pack)), 63, true},
    {{"--texture-pack", std::string(64, 'p')}, F(std::strlen(settings.texture_pack)), 0, true},
    {{"--dump-tiles", "1"}, F(settings.dump_tiles), 1, true},
    {{"--scaler", "-1"}, F(settings.scaler), 2, true},
    {{"--audio", "4"}, F(settings.audio), 1, true},
    {{"--volume", "150"}, F(settings.volume), 100, true},
    {{"--volume", "-3"}, F(settings.volume), 0, true},
    {{"--filter", "-1"}, F(settings.filter), 3, true},
    {{"--slot", "0"}, F(settings.state_slot), 1, true},
    {{"--slot", "12"}, F(settings.state_slot), 9, true},
    {{"--cheat", "health"}, F(settings.cheat_health), 1, true},
    {{"--cheat", "spirit"}, F(settings.cheat_spirit), 1, true},
    {{"--cheat", "weapons"}, F(settings.cheat_weapons), 1, true},
    {{"--cheat", "quadruple"}, F(settings.cheat_attack), 2, true},
    {{"--cheat", "onehit"}, F(settings.cheat_attack), 3, true},
    {{"--cheat", "veryfast"}, F(settings.cheat_speed), 2, true},
    {{"--cheat", "nonsense"}, F(settings.cheat_attack + settings.cheat_speed + settings.cheat_health), 0, true},
    {{"--outfit", "00E,EEE"}, F(settings.outfit * 10000 + settings.outfit_colors[0]), 10000 + 0x00E, true},
    {{"--outfit-anims", "3,1"}, F(settings.outfit_anims[0] * 10 + settings.outfit_anims[1]), 31, true},
    {{"--headless", "600"}, F(o.headless), 600, false},
    {{"--no-launcher"}, F(o.no_launcher), 1, false},
    {{"--gpu-api", "opengl"}, F(std::string(o.gpu_api) == "opengl"), 1, false},
    {{"--interpret"}, F(machine_opts.native), 0, false},
    {{"--verify"}, F(machine_opts.verify), 1, false},
    {{"--hide-layers", "5"}, F(vdp_opts.hide_layers), 5, false},
    {{"--trace-vram", "c000", "D000"}, F(vdp_trace_lo * 0x10000ll + vdp_trace_hi), 0xC000ll * 0x10000 + 0xD000, false},
    {{"--sound-log"}, F(sound_log), 1, false},
    {{"--fx-stress"}, F(fx_stress), 1, false},
    {{"--poke", "FF1A72:03E7"}, F(0), 0, false},
    {{"--load", "4"}, F(o.load_slot), 4, false},
    {{"--save-to", "5"}, F(o.save_slot), 5, false},
    {{"--shot", "s.png"}, F(std::string(o.shot) == "s.png"), 1, false},
    {{"--wav", "a.wav"}, F(std::string(o.wav) == "a.wav"), 1, false},
    {{"--hash-log", "h"}, F(o.hash_log != nullptr), 1, false},
    {{"--dump", "d"}, F(o.dump != nullptr), 1, false},
    {{"--shots", "60", "dir"}, F(o.shots_every * (o.shots_dir != nullptr)), 60, false},
    {{"--pc-profile", "30"}, F(o.pc_profile), 30, false},
    {{"--patch-check"}, F(o.patch_check), 1, false},
    {{"--state-check", "100", "300"}, F(o.state_a * 1000 + o.state_b), 100300, false},
    {{"--rewind-check", "60"}, F(o.rewind_check), 60, false},
    {{"--rewind-check", "0"}, F(o.rewind_given * 10 + o.rewind_check), 10, false},
    {{"--switch-language", "50", "de"}, F(o.switch_frame * (std::string(o.switch_id) == "de")), 50, false},
    {{"--bench", "4"}, F(o.bench), 4, false},
    {{"--sprite-check", "30", "dir", "9"}, F(o.sprite_check * 100 + settings.internal_scale * 10 + settings.smooth_motion), 3061, false},
    {{"--sprite-check", "30", "dir", "0"}, F(settings.internal_scale), 1, false},
    {{"--motion-check"}, F(o.motion_check * 10 + settings.smooth_motion), 11, false},
    {{"--smooth-check", "dir", "3"}, F(settings.internal_scale * 10 + settings.smooth_motion), 31, false},
    {{"--hd-shot", "f.png", "-2"}, F(settings.internal_scale * 10 + settings.smooth_motion), 10, false},
    {{"--objects"}, F(o.objects), 1, false},
    {{"--outfit-check", "f.png"}, F(o.outfit_check != nullptr), 1, false},
    {{"--filter-shot", "f", "640", "480", "-1"}, F(o.filter_w * 10000ll + o.filter_h * 10 + o.filter_kind), 6400000ll + 4803, false},
    {{"--filter-shot", "f", "0", "16385", "0"}, F(o.filter_w * 100000ll + o.filter_h), 100000ll + 16384, false},
    {{"--filter-shot", "f", "4000000000", "0", "0"}, F(o.filter_w * 100000ll + o.filter_h), 16384ll * 100000 + 1, false},
    {{"--gpu-shot", "a", "b"}, F(o.gpu_shot_2 != nullptr), 1, false},
    {{"--save-preview"}, F(o.save_preview), 1, false},
    {{"--menu-shot", "m", "800", "600"}, F(o.menu_w * 1000 + o.menu_h), 800600, false},
    {{"--menu-shot", "m", "0", "99999"}, F(o.menu_w * 100000ll + o.menu_h), 100000ll + 16384, false},
    {{"--menu-shot", "m", "16384", "-5"}, F(o.menu_w * 100000ll + o.menu_h), 16384ll * 100000 + 1, false},
    {{"--controls-shot"}, F(o.controls_shot), 1, false},
    {{"--outfit-shot"}, F(o.outfit_shot), 1, false},
    {{"--menu-tab", "2", "3"}, F(o.menu_tab * 10 + o.menu_row), 23, false},
    {{"--window-test", "2.5", "w.png"}, F(o.window_test_s * 10), 25, false},
    {{"--launcher-shot", "l.png", "1280", "2.9", "0.5"}, F(o.launcher_width * 100 + o.launcher_tab * 10 + o.launcher_seconds * 2), 128021, false},
    {{"--launcher-shot", "l.png", "1280", "-2.9", "0"}, F(o.launcher_tab), -2, false},
    {{"--launcher-shot", "l.png", "1280", "1e300", "0"}, F(o.launcher_tab), INT_MAX, false},
    {{"--launcher-shot", "l.png", "1280", "-1e300", "0"}, F(o.launcher_tab), INT_MIN, false},
    {{"--launcher-shot", "l.png", "1280", "nan", "0"}, F(o.launcher_tab), 0, false},
};

TEST(CliTest, EveryOptionSetsItsFieldWithinRange)
{
    for (const option_case &c : option_cases) {
        clear_globals();
        parsed p = parse(c.args);
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(p.code, -1);
        EXPECT_EQ(c.field(p.o), c.expected);
        EXPECT_EQ(p.o.overrides, c.overrides ? 1 : 0);
        // A word the option left over would have become the ROM path, so 0 here shows that all
        // were taken.
        EXPECT_EQ(p.o.rom_from_cli, 0);
    }
}

TEST(CliTest, OptionWithMissingArgumentBecomesTheRomPath)
{
    for (const option_case &c : option_cases) {
        if (c.args.size() < 2) continue;
        clear_globals();
        // With one argument short the option does not apply, and its own name and the remaining
        // words are each read as a path, so the last of them wins: --shots 60 leaves the path 60,
        // and --headless alone leaves --headless.
        std::vector<std::string> shorter(c.args.begin(), c.args.end() - 1);
        parsed p = parse(shorter);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(p.o.rom_from_cli, 1);
        EXPECT_STREQ(settings.rom_path, shorter.back().c_str());
        EXPECT_EQ(p.o.overrides, 0);
    }
}

// Seconds that no frame count holds are refused at once with exit code 1,
// so no run waits forever; a large count that fits stays as asked. A pack
// name that does not fit is refused too (no pack), never cut.
TEST(CliTest, EndlessSecondsAndOverlongPackNamesAreRefused)
{
    // Infinities and nan, 1e999 that overflows a double, and finite values above the limit, 2e17
    // being the one closest to 1.5e17.
    for (const char *s : {"inf", "-inf", "nan", "1e308", "1e999", "2e17"}) {
        for (bool shot : {true, false}) {
            clear_globals();
            std::vector<std::string> args = shot ? std::vector<std::string>{"--launcher-shot", "l.png", "640", "0", s}
                                                 : std::vector<std::string>{"--window-test", s, "w.png"};
            testing::internal::CaptureStderr();
            parsed p = parse(args);
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(p.code, 1) << args[0] << " " << s;
            EXPECT_EQ(err, args[0] + ": the seconds must be a finite number up to 1.5e+17: " + s + "\n");
            EXPECT_EQ(shot ? p.o.launcher_shot : p.o.window_test_png, nullptr) << s;
        }
    }
    clear_globals();
    parsed p = parse({"--window-test", "1e17", "w.png", "--launcher-shot", "l.png", "640", "0", "123456789.5"});
    EXPECT_EQ(p.code, -1);
    EXPECT_EQ(p.o.window_test_s, 1e17);
    EXPECT_EQ(p.o.launcher_seconds, 123456789.5);
    clear_globals();
    testing::internal::CaptureStderr();
    // 64 bytes is one more than the longest name accepted. Unlike the refused seconds, this does
    // not end the parse: the code stays -1 and the name is empty.
    p = parse({"--texture-pack", std::string(64, 'p')});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "--texture-pack: the name is longer than 63 bytes: no texture pack\n");
    EXPECT_EQ(p.code, -1);
    EXPECT_STREQ(settings.texture_pack, "");
}

TEST(CliTest, UnknownWordsAreTheRomPathAndTheLastOneWins)
{
    clear_globals();
    // Option names are case-sensitive: --Headless is a path like first.bin, and so is the 5 after
    // it, which comes last and wins. The 7 belongs to --headless and is no path.
    parsed p = parse({"first.bin", "--Headless", "5", "--headless", "7"});
    EXPECT_STREQ(settings.rom_path, "5");
    EXPECT_EQ(p.o.headless, 7);
    EXPECT_EQ(p.o.rom_from_cli, 1);
    // A path longer than the field is kept aside for the ROM load to refuse,
    // never cut to name another file; a later path that fits replaces it.
    clear_globals();
    std::string fits(1023, 'f'), longer(1024, 'r');
    p = parse({fits, longer});
    // The long path also clears the shorter one given before it, so an earlier choice is not left
    // standing in place of the last one.
    EXPECT_STREQ(settings.rom_path, "");
    ASSERT_NE(p.o.rom_too_long, nullptr);
    EXPECT_EQ(std::string(p.o.rom_too_long), longer);
    EXPECT_EQ(p.o.rom_from_cli, 1);
    clear_globals();
    p = parse({longer, fits});
    EXPECT_EQ(std::string(settings.rom_path), fits);
    EXPECT_EQ(p.o.rom_too_long, nullptr);
}

TEST(CliTest, DefaultsOfTheToolRequests)
{
    clear_globals();
    parsed p = parse({});
    // State frames, menu tab and switch frame start at -1 rather than 0, so a given 0 stays
    // distinct from no request; headless and shot start at 0 and null.
    EXPECT_EQ(p.o.state_a, -1);
    EXPECT_EQ(p.o.state_b, -1);
    EXPECT_EQ(p.o.menu_tab, -1);
    EXPECT_EQ(p.o.switch_frame, -1);
    EXPECT_EQ(p.o.headless, 0);
    EXPECT_EQ(p.o.shot, nullptr);
}

TEST(CliTest, ScriptedPressesHoldTheirFrames)
{
    clear_globals();
    // Without a hold count a press lasts 4 frames, so 10:UA covers 10 to 13, while 20:S:2 covers
    // 20 and 21. U and A together are 0x41. The presses of both --press options count, and the
    // letter x adds no bit.
    parse({"--press", "10:UA,20:S:2", "--press", "30:DLRBCx"});
    struct { int frame; uint16_t bits; } cases[] = {
        {9, 0}, {10, 0x41}, {13, 0x41}, {14, 0}, {20, 0x80}, {21, 0x80}, {22, 0}, {30, 0x02 | 0x04 | 0x08 | 0x10 | 0x20}};
    for (auto c : cases) EXPECT_EQ(cli_pad_at(c.frame), c.bits) << c.frame;
    // A malformed item ends the list, so 9:D is lost as well. The count of 1 also shows that a new
    // parse drops the presses of the last one.
    parse({"--press", "5:U,junk,9:D"});
    EXPECT_EQ(press_count, 1);
    std::string many;
    for (int i = 0; i < 300; i++) {
        char item[16];
        std::snprintf(item, sizeof item, "%d:A,", i);
        many += item;
    }
    parse({"--press", many});
    EXPECT_EQ(press_count, CLI_PRESS_MAX);
}

TEST(CliTest, WatchKeepsLowSixteenBitsAndAtMostSixteen)
{
    clear_globals();
    parsed p = parse({"--watch", "FF1A72,FF1A70"});
    ASSERT_EQ(p.o.watch_count, 2);
    EXPECT_EQ(p.o.watch[0], 0x1A72);
    EXPECT_EQ(p.o.watch[1], 0x1A70);
    std::string list;
    for (int i = 0; i < 17; i++) {
        char item[8];
        std::snprintf(item, sizeof item, i ? ",%X" : "%X", i + 1);
        list += item;
    }
    p = parse({"--watch", list, "--watch", "5"});
    // The sixteenth address, 0x10, stays last: neither the seventeenth nor the 5 of the later
    // --watch is added or replaces it.
    EXPECT_EQ(p.o.watch_count, 16);
    EXPECT_EQ(p.o.watch[15], 0x10);
}

TEST(CliTest, ChecksEndTheParseWithTheirCode)
{
    clear_globals();
    testing::internal::CaptureStdout();
    // --png-check does its work inside the parse and gives the exit code: 1 for a file that cannot
    // be read, 0 for one that can.
    parsed p = parse({"--png-check", "/nonexistent/x.png", "--headless", "5"});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(p.code, 1);
    EXPECT_EQ(out, "png NOT read: 0x0 checksum 00000000\n");
    EXPECT_EQ(p.o.headless, 0);  // later arguments are not read

    // A 2x1 picture: checksum 31 * pixel0 + pixel1 over 0xAARRGGBB.
    char path[] = "/tmp/sv-cli-XXXXXX.png";
    // mkstemps writes the name into path in place; 4 is the length of the .png suffix to keep. The
    // descriptor is closed because png_write takes the path.
    int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    uint32_t px[2] = {0x123456, 0xABCDEF};
    ASSERT_EQ(png_write(path, px, 2, 1, 2), 0);
    testing::internal::CaptureStdout();
    p = parse({"--png-check", path});
    out = testing::internal::GetCapturedStdout();
    char want[128];
    // The pixels were given without alpha and count with FF in the top byte. In 32-bit arithmetic
    // the sum wraps to E2E02459.
    std::snprintf(want, sizeof want, "png %s: 2x1 checksum %08X\n", "read",
                  (uint32_t)(31u * 0xFF123456u + 0xFFABCDEFu));
    EXPECT_EQ(p.code, 0);
    EXPECT_EQ(out, want);
    std::remove(path);
}

TEST(HeadlessTest, HashIsFnv1aFromTheProgramsStart)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    // Zero bytes must return the start value itself, so the first row pins it; the rows for a and
    // abc then pin the xor and multiply steps.
    struct { const uint8_t *bytes; size_t n; uint64_t want; } cases[] = {
        {abc, 0, 0x14650FB0739D0383ull},
        {abc, 1, 0x44BD8AD473CD9906ull},
        {abc, 3, 0xE16801510DB89EFDull},
    };
    for (auto c : cases) EXPECT_EQ(headless_hash(c.bytes, c.n), c.want) << c.n;
}

// RAM takes 65536 bytes, VRAM the same, then come 64 colour words (128 bytes) from 131072, 40
// scroll words (80 bytes) from 131200 and 24 registers from 131280. Cells at or near both ends of
// each block are marked, so a block of the wrong size or place shows. Words are stored low byte
// first: cram[1] = 0x0ABC gives BC at 131074 and 0A at 131075.
TEST(HeadlessTest, DumpLayoutOfRamAndVdpMemories)
{
    vdp_reset();
    std::memset(bus.ram, 0, sizeof bus.ram);
    bus.ram[0] = 0x11;
    bus.ram[0xFFFF] = 0x22;
    vdp.vram[0] = 0x33;
    vdp.vram[0xFFFF] = 0x44;
    vdp.cram[1] = 0x0ABC;
    vdp.cram[63] = 0x0E02;
    vdp.vsram[0] = 0x0123;
    vdp.vsram[39] = 0x07FE;
    vdp.reg[0] = 0x14;
    vdp.reg[23] = 0x80;
    static uint8_t d[HEADLESS_DUMP_SIZE];
    headless_dump(d);
    struct { size_t offset; uint8_t want; } bytes[] = {
        {0, 0x11}, {65535, 0x22}, {65536, 0x33}, {131071, 0x44},
        {131072 + 2, 0xBC}, {131072 + 3, 0x0A}, {131072 + 126, 0x02}, {131072 + 127, 0x0E},
        {131200, 0x23}, {131201, 0x01}, {131200 + 78, 0xFE}, {131200 + 79, 0x07},
        {131280, 0x14}, {131280 + 23, 0x80},
    };
    for (auto b : bytes) EXPECT_EQ(d[b.offset], b.want) << b.offset;
    vdp_reset();
}

/* Runs the cartridge headless in this process; its stdout. */
std::string headless_output(std::vector<std::string> words)
{
    char dir[64];
    std::snprintf(dir, sizeof dir, "/tmp/sv-headless-%d-XXXXXX", (int)getpid());
    EXPECT_NE(mkdtemp(dir), nullptr);
    // The temporary directory becomes the settings base before the boot, and the base is reset
    // before the directory is deleted.
    settings_set_base((std::string(dir) + "/").c_str());
    EXPECT_TRUE(machine_test_boot("us"));
    // Done after the boot, so that the options come from the given words alone, whatever the boot
    // set.
    clear_globals();
    parsed p = parse(words);
    testing::internal::CaptureStdout();
    headless_run(&p.o);
    std::string out = testing::internal::GetCapturedStdout();
    machine_test_restore();
    settings_set_base("");
    std::filesystem::remove_all(dir);
    return out;
}

TEST(HeadlessTest, RewindBufferLineWheneverTheCheckIsAsked)
{
    // check tells whether the rewind must really happen: 5 frames back in a run of 5 is still
    // allowed, while 0, -3 and 9 give no check line.
    struct { const char *frames, *back; bool check; const char *line; } cases[] = {
        {"5", "5", true, "rewind check: 5 frames back, state identical\n"},
        {"5", "0", false, nullptr},   // nothing to step back: only the buffer line
        {"5", "-3", false, nullptr},
        {"5", "9", false, nullptr},   // more than the run: no snapshot
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.frames) + " " + c.back);
        std::string out = headless_output({"--headless", c.frames, "--rewind-check", c.back});
        // The buffer line depends on the option being given, not on its value.
        EXPECT_NE(out.find("rewind buffer: "), std::string::npos) << out;
        EXPECT_EQ(out.find("rewind check:") != std::string::npos, c.check) << out;
        if (c.line) {
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
        }
    }
    std::string out = headless_output({"--headless", "5"});
    EXPECT_EQ(out.find("rewind"), std::string::npos) << out;
}

}  // namespace
