// Options model: value texts, steps, switch flags and the two helpers.
#include "texpack.h"
#include "options.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Copy of the global record, taken at static initialisation before a test body can change it.
// SetUp and the loops below assign it back, so a case starts from the defaults whatever the case
// before it left in settings.
const user_settings startup = settings;

// The buffer starts with a marker that is no option's text. A call that writes nothing therefore
// comes back as "untouched" and not as an empty or stale string, which is how the bad-id test
// tells the two apart.
std::string text_of(int id)
{
    char buf[128] = "untouched";
    settings_option_text(id, buf, sizeof buf);
    return buf;
}

class Options : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = startup;
        // OPT_AVX2 adds "(not on this CPU)" to its text when this is 0. Pinning it to 1 keeps the
        // expected texts the same on every machine.
        cpu_has_avx2 = 1;
        // While this is 0, gpu_effects = 1 reads "On (from the next start)"; the plain "On" needs
        // both to be 1.
        gpu_effects_running = 0;
        // The base folder is kept outside the settings record, so the assignment above does not
        // undo the folder that the texture pack test sets.
        settings_set_base("");
    }
};

TEST_F(Options, DefaultTexts)
{
    // Indexed by option id, so the texts stand in the order of the ids. Too many texts do not
    // compile, but too few leave null pointers at the end; a new option needs its text at its own
    // place here.
    const char *expected[OPT_COUNT] = {
        "Off", "16:9", "Off", "Off", "4×", "Off", "On", "64 MB", "On", "Off", "Off", "Off", "Normal", "Normal",
        "Native", "Off", "64 MB", "Off", "Window 4×", "Off", "100%", "On", "Play all", "Off", "Edge", "Off",
        "Original", "Off", "Off", "Off", "None", "Off", "Off", "Off", "2×", "Off", "Off", "Off", "Off", "Off",
        "Off", "On", "Off", "English", "Original", "Off", "Off",
    };
    for (int id = 0; id < OPT_COUNT; id++)
        EXPECT_EQ(text_of(id), expected[id]) << "option " << id;
}

TEST_F(Options, TextsOfChangedValues)
{
    // Each setter changes just the fields named in its row, on top of the defaults. Stray values
    // are part of the contract: cheat_attack wraps over its four words, so 5 reads as word 1
    // "Double" and -1 as word 3 "One-hit kill"; scaler wraps over three, so 7 reads as word 1.
    // internal_scale does not wrap: -4 reads as "Native". A fullscreen value of 3 does not count
    // as fullscreen and shows the window scale.
    struct {
        int id;
        std::function<void()> set;
        const char *text;
    } cases[] = {
        {OPT_WIDESCREEN, [] { settings.widescreen = 2; }, "On"},
        {OPT_ASPECT, [] { settings.aspect_w = 21; settings.aspect_h = 9; }, "21:9"},
        {OPT_WINDOW_SCALE, [] { settings.window_scale = 6; }, "6×"},
        {OPT_REWIND_MB, [] { settings.rewind_mb = 512; }, "512 MB"},
        {OPT_CHEAT_ATTACK, [] { settings.cheat_attack = 3; }, "One-hit kill"},
        {OPT_CHEAT_ATTACK, [] { settings.cheat_attack = 5; }, "Double"},
        {OPT_CHEAT_ATTACK, [] { settings.cheat_attack = -1; }, "One-hit kill"},
        {OPT_CHEAT_SPEED, [] { settings.cheat_speed = 2; }, "Very fast"},
        {OPT_INTERNAL_SCALE, [] { settings.internal_scale = 6; }, "6× (4K)"},
        {OPT_INTERNAL_SCALE, [] { settings.internal_scale = 3; }, "3×"},
        {OPT_INTERNAL_SCALE, [] { settings.internal_scale = -4; }, "Native"},
        {OPT_REWIND_SIZE, [] { settings.rewind = 0; }, "Off"},
        {OPT_REWIND_SIZE, [] { settings.rewind_mb = 256; }, "256 MB"},
        {OPT_FILTER, [] { settings.filter = 3; }, "LCD"},
        {OPT_FILTER, [] { settings.filter = 1; }, "Scanlines"},
        {OPT_DISPLAY, [] { settings.fullscreen = 1; }, "Fullscreen"},
        {OPT_DISPLAY, [] { settings.fullscreen = 3; settings.window_scale = 2; }, "Window 2×"},
        {OPT_OVERCLOCK, [] { settings.overclock = 150; }, "150% CPU"},
        {OPT_OVERCLOCK, [] { settings.overclock = 100; }, "Off"},
        {OPT_VOLUME, [] { settings.volume = 90; }, "90%"},
        {OPT_OST_MODE, [] { settings.ost_mode = 1; }, "Repeat track"},
        {OPT_OST_MODE, [] { settings.ost_mode = 2; }, "Shuffle"},
        {OPT_SHARPEN, [] { settings.sharpen = 2; }, "Medium"},
        {OPT_SHARPEN, [] { settings.sharpen = 3; }, "Strong"},
        {OPT_SCALER, [] { settings.scaler = 2; }, "Sharp"},
        {OPT_SCALER, [] { settings.scaler = 7; }, "Smooth (xBR)"},
        {OPT_LIGHTING, [] { settings.lighting = 1; }, "Soft"},
        {OPT_LIGHTING, [] { settings.lighting = 2; }, "Bright"},
        {OPT_AUDIO, [] { settings.audio = 1; }, "Clean"},
        {OPT_AUDIO, [] { settings.audio = 2; }, "Rich"},
        {OPT_TEXTURE_PACK, [] { std::snprintf(settings.texture_pack, 64, "Crisp"); }, "Crisp"},
        {OPT_COMBAT_INFO, [] { settings.combat_info = 1; }, "Damage numbers"},
        {OPT_COMBAT_INFO, [] { settings.combat_info = 2; }, "Numbers and health bars"},
        {OPT_RUMBLE, [] { settings.rumble = 1; }, "Light"},
        {OPT_RUMBLE, [] { settings.rumble = 2; }, "Strong"},
        {OPT_FAST_SPEED, [] { settings.fast_speed = 2; }, "4×"},
        {OPT_RANDOMIZER, [] { settings.randomizer = 1; settings.randomizer_seed = 4321; }, "Items (seed 4321)"},
        {OPT_RANDOMIZER, [] { settings.randomizer = 2; settings.randomizer_seed = 0; }, "Items + weapons (seed 0)"},
        {OPT_HDR_LOOK, [] { settings.hdr_look = 1; }, "On"},
        {OPT_HDR_LOOK, [] { settings.hdr_look = 2; }, "Strong"},
        {OPT_AVX2, [] { settings.avx2 = 2; }, "Off"},
        {OPT_AVX2, [] { cpu_has_avx2 = 0; }, "On (not on this CPU)"},
        {OPT_GPU_EFFECTS, [] { settings.gpu_effects = 1; }, "On (from the next start)"},
        {OPT_GPU_EFFECTS, [] { settings.gpu_effects = 1; gpu_effects_running = 1; }, "On"},
        {OPT_LANGUAGE, [] { std::snprintf(settings.language, 8, "fr"); }, "Français"},
        {OPT_LANGUAGE, [] { std::snprintf(settings.language, 8, "jp"); }, "日本語"},
        {OPT_LANGUAGE, [] { std::snprintf(settings.language, 8, "eu"); }, "English (Europe)"},
        {OPT_LANGUAGE, [] { std::snprintf(settings.language, 8, "xx"); }, "English"},
        {OPT_COLOR_TONE, [] { settings.color_tone = 2; }, "Cool"},
        {OPT_COLOR_BLIND, [] { settings.color_blind = 1; }, "Red-blind (protanopia)"},
        {OPT_COLOR_BLIND, [] { settings.color_blind = 2; }, "Green-blind (deuteranopia)"},
        {OPT_COLOR_BLIND, [] { settings.color_blind = 3; }, "Blue-blind (tritanopia)"},
        {OPT_DYNAMIC_LIGHT, [] { settings.dynamic_light = 1; }, "Soft"},
        {OPT_DYNAMIC_LIGHT, [] { settings.dynamic_light = 2; }, "Strong"},
    };
    for (const auto &c : cases) {
        // GoogleTest runs SetUp once per test, not once per row. Without this call a row would
        // inherit the changes before it: avx2 = 2 would still be set when the next row expects "On
        // (not on this CPU)".
        SetUp();
        c.set();
        EXPECT_EQ(text_of(c.id), c.text) << "option " << c.id;
    }
}

TEST_F(Options, TextIsCutLikeSnprintfAndBadIdsWriteNothing)
{
    // Four bytes hold three characters and the terminator, so "Numbers and health bars" comes out
    // as "Num". The "xyz" in the buffer makes a call that writes nothing fail too.
    char buf[4] = "xyz";
    settings.combat_info = 2;
    settings_option_text(OPT_COMBAT_INFO, buf, sizeof buf);
    EXPECT_STREQ(buf, "Num");
    // -1 and 47 lie directly outside the ids 0 to 46; the larger two would index far past any
    // table.
    for (int id : {-1, 47, 1000, INT_MAX}) {
        EXPECT_EQ(text_of(id), "untouched") << id;
        const user_settings before = settings;
        settings_option_change(id, 1);
        // Compares the whole record byte by byte, so a write to whichever field shows up without
        // listing the fields.
        EXPECT_EQ(std::memcmp(&before, &settings, sizeof settings), 0) << id;
        EXPECT_FALSE(settings_option_is_switch(id)) << id;
    }
}

TEST_F(Options, SwitchFlags)
{
    // Ids as plain numbers: moving an option to another place in the id order changes what these
    // mean, and the list has to move with it.
    const int switches[] = {0, 3, 5, 6, 8, 9, 10, 11, 15, 21, 27, 28, 29, 31, 35, 38, 39, 40, 41, 42};
    for (int id = 0; id < OPT_COUNT; id++) {
        // The answer is checked for ids in the list and for those outside it, so an option wrongly
        // reported as a switch fails as well.
        bool want = std::find(std::begin(switches), std::end(switches), id) != std::end(switches);
        EXPECT_EQ(settings_option_is_switch(id), want) << "option " << id;
    }
}

TEST_F(Options, TogglesFlipTheLowestBitWhateverTheStep)
{
    // The ids of SwitchFlags plus id 2, which flips like the others but is not reported as a
    // switch.
    const int toggles[] = {0, 2, 3, 5, 6, 8, 9, 10, 11, 15, 21, 27, 28, 29, 31, 35, 38, 39, 40, 41, 42};
    for (int id : toggles) {
        // Steps 2 and 0 would leave a cycle of two words where it was, yet a toggle must flip for
        // them too. The four flips are an even number, so the option ends as it began.
        for (int step : {1, -1, 2, 0}) {
            char before[32], after[32];
            settings_option_text(id, before, sizeof before);
            settings_option_change(id, step);
            settings_option_text(id, after, sizeof after);
            EXPECT_STRNE(before, after) << "option " << id << " step " << step;
        }
    }
    // Just the lowest bit is flipped and the higher bits stay: 2 (binary 10) becomes 3 (binary
    // 11), not 0 or 1.
    settings.widescreen = 2;
    settings_option_change(OPT_WIDESCREEN, 1);
    EXPECT_EQ(settings.widescreen, 3);
}

// A sequence of steps of one option and the value text after each.
struct stepping {
    const char *what;
    // Runs once, after the reset and before the first step.
    std::function<void()> set;
    int id;
    int step;
    // One text per step, so the length of this list also decides how many steps are made.
    std::vector<const char *> texts;
};

TEST_F(Options, StepsFollowTheirLists)
{
    // Fixed lists wrap at both ends, while volume stops at 0 and 100. A value that is not in its
    // list counts as a set place: 4:3 as 16:9, so the next is 2:1; rewind size 100 as 64, so it
    // goes to 32 or 128; internal scale 5 as Native, so one back is the last, 6×. Word options
    // reduce a stray value by the number of words instead: scaler 40 over three words is 1, one
    // step on is 2 "Sharp", then 0 "Edge".
    stepping cases[] = {
        {"aspect forwards", [] {}, OPT_ASPECT, 1, {"2:1", "16:10", "16:9"}},
        {"aspect from 4:3", [] { settings.aspect_w = 4; settings.aspect_h = 3; }, OPT_ASPECT, 1, {"2:1"}},
        {"aspect backwards", [] {}, OPT_ASPECT, -1, {"16:10", "2:1", "16:9"}},
        {"window scale 6 forwards", [] { settings.window_scale = 6; }, OPT_WINDOW_SCALE, 1, {"2×", "3×"}},
        {"window scale 2 backwards", [] { settings.window_scale = 2; }, OPT_WINDOW_SCALE, -1, {"6×", "5×"}},
        {"rewind size", [] {}, OPT_REWIND_MB, 1, {"128 MB", "256 MB", "512 MB", "32 MB", "64 MB"}},
        {"rewind size 100 backwards", [] { settings.rewind_mb = 100; }, OPT_REWIND_MB, -1, {"32 MB"}},
        {"rewind off forwards", [] { settings.rewind = 0; }, OPT_REWIND_SIZE, 1, {"32 MB", "64 MB"}},
        {"rewind 512 forwards", [] { settings.rewind_mb = 512; }, OPT_REWIND_SIZE, 1, {"Off", "32 MB"}},
        {"rewind off backwards", [] { settings.rewind = 0; }, OPT_REWIND_SIZE, -1, {"512 MB", "256 MB"}},
        {"rewind 100 forwards", [] { settings.rewind_mb = 100; }, OPT_REWIND_SIZE, 1, {"128 MB"}},
        {"display from fullscreen", [] { settings.fullscreen = 1; }, OPT_DISPLAY, 1, {"Window 2×", "Window 3×"}},
        {"display from 6", [] { settings.window_scale = 6; }, OPT_DISPLAY, 1, {"Fullscreen"}},
        {"display back from fullscreen", [] { settings.fullscreen = 1; }, OPT_DISPLAY, -1, {"Window 6×"}},
        {"display from 1", [] { settings.window_scale = 1; }, OPT_DISPLAY, 1, {"Window 2×"}},
        {"display from 9", [] { settings.window_scale = 9; }, OPT_DISPLAY, 1, {"Window 5×"}},
        {"overclock", [] {}, OPT_OVERCLOCK, 1, {"150% CPU", "200% CPU", "300% CPU", "Off"}},
        {"overclock 125", [] { settings.overclock = 125; }, OPT_OVERCLOCK, 1, {"150% CPU"}},
        {"volume 95 up", [] { settings.volume = 95; }, OPT_VOLUME, 1, {"100%", "100%"}},
        {"volume 5 down", [] { settings.volume = 5; }, OPT_VOLUME, -1, {"0%", "0%"}},
        {"internal scale", [] {}, OPT_INTERNAL_SCALE, 1, {"2×", "3×", "4×", "6× (4K)", "Native"}},
        {"internal scale 5 back", [] { settings.internal_scale = 5; }, OPT_INTERNAL_SCALE, -1, {"6× (4K)"}},
        {"filter back", [] {}, OPT_FILTER, -1, {"LCD", "CRT", "Scanlines", "Off"}},
        {"fast speed", [] {}, OPT_FAST_SPEED, 1, {"3×", "4×", "2×"}},
        {"cheat attack back", [] {}, OPT_CHEAT_ATTACK, -1, {"One-hit kill", "Quadruple"}},
        {"tone by two", [] {}, OPT_COLOR_TONE, 2, {"Cool", "Original"}},
        {"scaler stray", [] { settings.scaler = 40; }, OPT_SCALER, 1, {"Sharp", "Edge"}},
        {"blind stray", [] { settings.color_blind = -6; }, OPT_COLOR_BLIND, 1, {"Blue-blind (tritanopia)"}},
    };
    for (const auto &c : cases) {
        SetUp();
        c.set();
        for (size_t i = 0; i < c.texts.size(); i++) {
            // Steps build on each other: nothing is reset inside this loop, so texts[i] is the
            // state after i + 1 changes.
            settings_option_change(c.id, c.step);
            EXPECT_EQ(text_of(c.id), c.texts[i]) << c.what << " step " << i + 1;
        }
    }
}

TEST_F(Options, RewindOffKeepsItsSize)
{
    settings.rewind_mb = 512;
    // On/off and size are two fields shown as one option. The place after 512 MB is Off, which
    // clears rewind and must leave rewind_mb at 512.
    settings_option_change(OPT_REWIND_SIZE, 1);
    EXPECT_EQ(settings.rewind, 0);
    EXPECT_EQ(settings.rewind_mb, 512);
    settings.fullscreen = 0;
    settings.window_scale = 5;
    // Two places on from window 5× is past 6× to Fullscreen. The scale stays 5 and does not take
    // the 6 that was passed.
    settings_option_change(OPT_DISPLAY, 2);
    EXPECT_EQ(settings.fullscreen, 1);
    EXPECT_EQ(settings.window_scale, 5);
}

TEST_F(Options, EveryStepLandsInRange)
{
    // Stray field values and huge steps: each option ends up with a value it
    // can show, and its text never indexes out of its table.
    const int strays[] = {INT_MIN, -7, -1, 5, 77, INT_MAX};
    // The extreme steps meet extreme field values: INT_MAX plus INT_MAX does not fit an int, and
    // signed overflow is undefined, so a plain sum of value and step is not enough.
    const int steps[] = {INT_MIN, -3, -1, 1, 2, INT_MAX};
    for (int stray : strays) {
        for (int step : steps) {
            for (int id = 0; id < OPT_COUNT; id++) {
                // Its fields are not among the strays below, and switching it on also sets a seed;
                // RandomizerSeedsWhenSwitchedOn checks it.
                if (id == OPT_RANDOMIZER)
                    continue;
                settings = startup;
                // One pointer type for the whole list, so a field of another width cannot be added
                // by mistake. The fields take the stray value together, since an option such as
                // OPT_DISPLAY reads more than one of them.
                int32_t *ints[] = {&settings.filter, &settings.sharpen, &settings.scaler, &settings.lighting,
                                   &settings.hdr_look, &settings.dynamic_light, &settings.color_tone,
                                   &settings.color_blind, &settings.combat_info, &settings.rumble,
                                   &settings.fast_speed, &settings.audio, &settings.ost_mode,
                                   &settings.cheat_attack, &settings.cheat_speed, &settings.window_scale,
                                   &settings.internal_scale, &settings.overclock, &settings.rewind_mb,
                                   &settings.volume};
                for (int32_t *p : ints)
                    *p = stray;
                // Builds the text for the stray value itself, before a step brings it into range.
                // The result is not compared; the call is here for the table lookup behind it.
                text_of(id);
                settings_option_change(id, step);
                EXPECT_FALSE(text_of(id).empty()) << id;
                if (id == OPT_VOLUME) {
                    EXPECT_GE(settings.volume, 0);
                    EXPECT_LE(settings.volume, 100);
                }
                // Stepping ends within 2 to 6, although a loaded file may hold a scale of 10.
                if (id == OPT_WINDOW_SCALE) {
                    EXPECT_GE(settings.window_scale, 2);
                    EXPECT_LE(settings.window_scale, 6);
                }
                if (id == OPT_FILTER) {
                    EXPECT_GE(settings.filter, 0);
                    EXPECT_LE(settings.filter, 3);
                }
            }
        }
    }
}

TEST_F(Options, RandomizerSeedsWhenSwitchedOn)
{
    // 7 lies outside 1000 to 9999, so a seed that is left alone when the option goes from off to
    // on fails the range check.
    settings.randomizer_seed = 7;
    settings_option_change(OPT_RANDOMIZER, 1);
    EXPECT_EQ(settings.randomizer, 1);
    uint32_t seed = settings.randomizer_seed;
    EXPECT_GE(seed, 1000u);
    EXPECT_LE(seed, 9999u);
    // Going from mode 1 to 2, and then to off, keeps the seed drawn at the first step.
    settings_option_change(OPT_RANDOMIZER, 1);
    EXPECT_EQ(settings.randomizer, 2);
    EXPECT_EQ(settings.randomizer_seed, seed);
    settings_option_change(OPT_RANDOMIZER, 1);
    EXPECT_EQ(settings.randomizer, 0);
    EXPECT_EQ(settings.randomizer_seed, seed);
    EXPECT_EQ(text_of(OPT_RANDOMIZER), "Off");
    // One back from off wraps to mode 2, which also switches the option on. Just the range is
    // checked here, not whether the seed differs from the earlier one.
    settings_option_change(OPT_RANDOMIZER, -1);
    EXPECT_EQ(settings.randomizer, 2);
    EXPECT_GE(settings.randomizer_seed, 1000u);
    EXPECT_LE(settings.randomizer_seed, 9999u);
}

TEST_F(Options, LanguageStepsThroughVersionsWithRoms)
{
    // Index 0 is us and 3 is de. A path that is not empty is enough for a version to take part in
    // the stepping; these files need not exist.
    std::snprintf(settings.rom_by_version[0], SETTINGS_PATH_SIZE, "/r/us.md");
    std::snprintf(settings.rom_by_version[3], SETTINGS_PATH_SIZE, "/r/de.md");
    std::snprintf(settings.language, 8, "de");
    // From de the step passes es and jp, which have no ROM, and wraps to us. The language and
    // rom_path have to change together.
    settings_option_change(OPT_LANGUAGE, 1);
    EXPECT_STREQ(settings.language, "us");
    EXPECT_STREQ(settings.rom_path, "/r/us.md");
    settings_option_change(OPT_LANGUAGE, 1);
    EXPECT_STREQ(settings.language, "de");
    EXPECT_STREQ(settings.rom_path, "/r/de.md");
    EXPECT_EQ(text_of(OPT_LANGUAGE), "Deutsch");
    // A language with no ROM counts as the first place.
    std::snprintf(settings.language, 8, "jp");
    settings_option_change(OPT_LANGUAGE, -1);
    EXPECT_STREQ(settings.language, "de");

    settings = startup;
    std::snprintf(settings.rom_by_version[4], SETTINGS_PATH_SIZE, "/r/es.md");
    std::snprintf(settings.language, 8, "us");
    // es has the one ROM here, but with a single ROM on file the step changes nothing: the
    // language stays us and rom_path stays empty.
    settings_option_change(OPT_LANGUAGE, 1);
    EXPECT_STREQ(settings.language, "us");
    EXPECT_STREQ(settings.rom_path, "");
}

TEST_F(Options, TexturePackCyclesThroughFolders)
{
    namespace fs = std::filesystem;
    // Ends in a slash because the folder names below are appended to it directly.
    std::string base = std::string(::testing::TempDir()) + "sv_options_base_" + std::to_string(getpid()) + "/";
    fs::remove_all(base);
    // The options model gets its folder names through this pointer. It is not part of the settings
    // record, and SetUp does not put it back.
    options_pack_list = texpack_list;
    EXPECT_EQ(text_of(OPT_TEXTURE_PACK), "None");
    settings_set_base(base.c_str());
    // The base folder does not exist yet, so None is the one place in the cycle.
    settings_option_change(OPT_TEXTURE_PACK, 1);
    EXPECT_EQ(text_of(OPT_TEXTURE_PACK), "None");

    // Beta is created before Alpha, but the cycle must run in name order. The dump folder and
    // names with a leading dot are not offered as packs.
    for (const char *d : {"texture_packs/Beta", "texture_packs/Alpha", "texture_packs/dump", "texture_packs/.hidden"})
        fs::create_directories(base + d);
    // A plain file among the folders, which must not be offered either.
    std::FILE *f = std::fopen((base + "texture_packs/file.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const char *forwards[] = {"Alpha", "Beta", "None", "Alpha"};
    for (const char *want : forwards) {
        settings_option_change(OPT_TEXTURE_PACK, 1);
        EXPECT_EQ(text_of(OPT_TEXTURE_PACK), want);
    }
    // A pack that is no longer there counts as None, the first place, so one step back wraps to
    // Beta, the last.
    std::snprintf(settings.texture_pack, 64, "Gone");
    settings_option_change(OPT_TEXTURE_PACK, -1);
    EXPECT_EQ(text_of(OPT_TEXTURE_PACK), "Beta");
    fs::remove_all(base);
}

TEST_F(Options, CycleAndVolumeFraction)
{
    // The value is first brought into 0 to count - 1, then stepped and wrapped. INT_MAX over 7
    // leaves 1, and the step INT_MAX leaves 1 too, giving 2. INT_MIN over 5 counts as 2, and one
    // back is 1. A count of zero or less gives 0, with no division by it.
    struct {
        int value, count, step, expected;
    } cycles[] = {{0, 3, -1, 2}, {5, 3, 0, 2}, {-7, 3, 0, 2}, {2, 3, 1, 0}, {INT_MAX, 7, INT_MAX, 2},
                  {INT_MIN, 5, -1, 1}, {4, 0, 1, 0}, {4, -2, 1, 0}};
    for (const auto &c : cycles)
        EXPECT_EQ(settings_cycle(c.value, c.count, c.step), c.expected) << c.value << "," << c.count << "," << c.step;

    // The fraction is limited to 0 to 1 and rounded to the nearest 5 percent: 0.52 gives 50 and
    // 0.53 gives 55. 1e30 fits no int, so the limit has to come before the conversion.
    struct {
        float f;
        int expected;
    } fractions[] = {{0.52f, 50}, {0.53f, 55}, {-1.0f, 0}, {2.0f, 100}, {0.0f, 0}, {1.0f, 100}, {1e30f, 100},
                     {-1e30f, 0}};
    for (const auto &c : fractions) {
        // 33 is no multiple of 5 and so never an expected result; a call that returns the number
        // but does not store it fails.
        settings.volume = 33;
        EXPECT_EQ(settings_set_volume_fraction(c.f), c.expected) << c.f;
        EXPECT_EQ(settings.volume, c.expected) << c.f;
    }
}

} // namespace
