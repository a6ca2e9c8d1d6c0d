// settings.ini: round trip, key order, value kinds, range checks, bad lines,
// the outfit lines and the ROM-path services.
#include "outfit_settings.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tests pass the global settings record through files named here: write_file or settings_save
// fills one, settings_load reads it into the record, and read_file shows what was saved. The name
// is the caller's, so a test that uses one twice overwrites its own file, and a test that needs a
// name to be free removes it first.
std::string temp_path(const std::string &name)
{
    /* Per process: CTest runs the tests of this file side by side. */
    return std::string(::testing::TempDir()) + "sv_settings_" + std::to_string(getpid()) + "_" + name;
}

// Binary mode keeps "\r\n" and bytes that are not valid text exactly as given. The stream closes
// on return, so the text is on file before a loader opens it.
void write_file(const std::string &path, const std::string &text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Binary as well, so line ends are compared as they were written. A file that cannot be opened
// gives an empty string, which then fails the search or comparison made on it.
std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A newline at the end of the text adds no empty last entry; a blank line in the middle comes back
// as an empty string.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line))
        out.push_back(line);
    return out;
}

// A record as the program starts with, restored before every test.
const user_settings startup = settings;

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Restores the record alone. Globals beside it, such as base_dir, have to be put back by
        // the test that changes them.
        settings = startup;
    }
    // Loading does not clear the record first: apart from the key bindings and the outfit, a field
    // whose key is not in the text keeps its value. A test that loads twice assigns startup in
    // between where old values would matter.
    void load_text(const std::string &text)
    {
        std::string path = temp_path("load.ini");
        write_file(path, text);
        settings_load(path.c_str());
    }
};

// Every field, for the field-by-field comparison.
#define SV_SCALAR_FIELDS(X)                                                                          \
    X(widescreen) X(aspect_w) X(aspect_h) X(fullscreen) X(integer_scale) X(no_sprite_limit)          \
    X(internal_scale) X(smooth_motion) X(filter) X(sharpen) X(scaler) X(lighting) X(hdr_look)         \
    X(dynamic_light) X(color_tone) X(color_blind) X(elements) X(footsteps) X(water) X(combat_info)   \
    X(rumble) X(fast_speed) X(play_timer) X(dump_tiles) X(audio) X(overclock) X(window_scale)         \
    X(rewind) X(rewind_mb) X(state_slot) X(show_launcher) X(launcher_music) X(ost_mode) X(ost_track) \
    X(volume) X(cheat_health) X(cheat_spirit) X(cheat_weapons) X(cheat_attack) X(cheat_speed)         \
    X(randomizer) X(randomizer_seed) X(perf_stats) X(auto_quality) X(merged_pass) X(avx2)             \
    X(gpu_effects) X(outfit)

// Goes field by field, where a memcmp of the two records would say no more than that they differ.
void expect_same(const user_settings &a, const user_settings &b)
{
// #f puts the field's name into the failure message. long long holds the signed fields and the
// unsigned seed alike, so 4294967295 does not turn into -1. A new scalar field is compared only
// once it is in SV_SCALAR_FIELDS.
#define X(f) EXPECT_EQ((long long)a.f, (long long)b.f) << #f;
    SV_SCALAR_FIELDS(X)
#undef X
    EXPECT_STREQ(a.rom_path, b.rom_path);
    for (int v = 0; v < SETTINGS_VERSIONS; v++)
        EXPECT_STREQ(a.rom_by_version[v], b.rom_by_version[v]) << v;
    EXPECT_STREQ(a.language, b.language);
    EXPECT_STREQ(a.texture_pack, b.texture_pack);
    EXPECT_STREQ(a.cheat_codes, b.cheat_codes);
    for (int i = 0; i < SETTINGS_ACTIONS; i++) {
        EXPECT_EQ(a.keys[i], b.keys[i]) << "key " << i;
        EXPECT_EQ(a.buttons[i], b.buttons[i]) << "button " << i;
    }
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(a.outfit_colors[i], b.outfit_colors[i]) << "colour " << i;
        EXPECT_EQ(a.outfit_anims[i], b.outfit_anims[i]) << "anim " << i;
    }
}

// Every field away from its default, each to a value in its range.
void set_all_fields(void)
{
    // Indexes follow the version order us, eu, fr, de, es, jp, so 3 is de and 5 is jp. Spaces,
    // brackets and characters outside ASCII have to come through the file unchanged.
    std::snprintf(settings.rom_by_version[3], SETTINGS_PATH_SIZE, "/roms/Spiel (de) ü.md");
    std::snprintf(settings.rom_by_version[5], SETTINGS_PATH_SIZE, "/roms/日本.bin");
    // Has to equal the de entry. The language is de, and a load then takes rom_path from that
    // entry, so a different path here would not survive the round trip.
    std::snprintf(settings.rom_path, SETTINGS_PATH_SIZE, "/roms/Spiel (de) ü.md");
    std::snprintf(settings.language, sizeof settings.language, "de");
    settings.widescreen = 1;
    settings.aspect_w = 21;
    settings.aspect_h = 9;
    settings.fullscreen = 1;
    settings.integer_scale = 1;
    settings.no_sprite_limit = 1;
    settings.internal_scale = 6;
    settings.smooth_motion = 1;
    settings.filter = 2;
    settings.sharpen = 3;
    settings.scaler = 1;
    settings.lighting = 2;
    settings.hdr_look = 1;
    settings.dynamic_light = 2;
    settings.color_tone = 3;
    settings.color_blind = 2;
    settings.elements = 1;
    settings.footsteps = 1;
    settings.water = 1;
    settings.combat_info = 2;
    settings.rumble = 1;
    settings.fast_speed = 2;
    settings.play_timer = 1;
    std::snprintf(settings.texture_pack, sizeof settings.texture_pack, "HD pack");
    settings.dump_tiles = 1;
    settings.audio = 2;
    settings.overclock = 300;
    // Above the 6 that stepping reaches, but within what a load accepts.
    settings.window_scale = 7;
    settings.rewind = 0;
    settings.rewind_mb = 512;
    // The highest slot a load accepts; 10 would come back as 1.
    settings.state_slot = 9;
    settings.show_launcher = 0;
    settings.launcher_music = 0;
    settings.ost_mode = 2;
    settings.ost_track = 255;
    settings.volume = 35;
    settings.keys[0] = 26;  // W
    settings.keys[5] = 82;  // Up
    // The index is the action, in the order up, down, left, right, a, b, c, start, rewind, menu,
    // fast: 4 is a and 8 is rewind.
    settings.buttons[4] = 3;
    settings.buttons[8] = 15;
    settings.cheat_health = 1;
    settings.cheat_spirit = 1;
    settings.cheat_weapons = 1;
    settings.cheat_attack = 3;
    settings.cheat_speed = 2;
    settings.randomizer = 2;
    // The largest 32-bit value: reading it as a signed number would lose it.
    settings.randomizer_seed = 4294967295u;
    std::snprintf(settings.cheat_codes, sizeof settings.cheat_codes, "FF1234:01,FFA000:BEEF");
    settings.perf_stats = 1;
    settings.auto_quality = 1;
    settings.merged_pass = 1;
    settings.avx2 = 0;
    settings.gpu_effects = 1;
    settings.outfit = 1;
    // -1 means the item keeps its own colour. The hex digits of the others are even because a load
    // masks a colour with 0xEEE; an odd digit would come back changed and fail the round trip.
    const int colours[8] = {0x000, 0xEEE, -1, 0x24A, -1, 0x0E0, 0x800, 0x00E};
    for (int i = 0; i < 8; i++) {
        settings.outfit_colors[i] = colours[i];
        // Runs through the five animations 0 to 4 and starts over, giving 0,1,2,3,4,0,1,2.
        settings.outfit_anims[i] = i % 5;
    }
}

TEST_F(Settings, SavedRecordLoadsBackFieldByField)
{
    set_all_fields();
    // A copy is needed because the load writes into the same global that was saved.
    const user_settings saved = settings;
    std::string path = temp_path("round.ini");
    ASSERT_TRUE(settings_save(path.c_str()));
    // Back to the defaults before the load: a key that is not written, or not read, then shows as
    // a field at its default instead of passing on the old value.
    settings = startup;
    settings_load(path.c_str());
    expect_same(saved, settings);

    // And the defaults survive a round trip too.
    settings = startup;
    ASSERT_TRUE(settings_save(path.c_str()));
    // The record already holds the defaults here, so this shows that loading a file of defaults
    // changes none of them.
    settings_load(path.c_str());
    expect_same(startup, settings);
}

TEST_F(Settings, FileHasHeaderAndKeysInOrder)
{
    // A version's ROM key is written only when it has a path. With de and jp filled, rom_de and
    // rom_jp appear below, while rom_us, rom_eu, rom_fr and rom_es do not.
    set_all_fields();
    std::string path = temp_path("order.ini");
    ASSERT_TRUE(settings_save(path.c_str()));
    std::vector<std::string> lines = lines_of(read_file(path));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "# Sandveil Recomp settings");

    std::vector<std::string> keys;
    for (const std::string &l : lines)
        if (l[0] != '#')
            keys.push_back(l.substr(0, l.find('=')));
    // Compared as a whole list, so an added, lost or moved key fails. A new setting has to be put
    // here at the place where the file writes it.
    std::vector<std::string> expected = {
        "rom_path", "language", "rom_de", "rom_jp", "widescreen", "aspect", "fullscreen", "integer_scale",
        "no_sprite_limit", "internal_scale", "smooth_motion", "filter", "overclock", "window_scale", "rewind",
        "rewind_mb", "state_slot", "show_launcher", "launcher_music", "volume", "ost_mode", "sharpen", "scaler",
        "lighting", "hdr_look", "dynamic_light", "color_tone", "color_blind", "elements", "footsteps", "water",
        "combat_info", "rumble", "fast_speed", "play_timer", "perf_stats", "auto_quality", "merged_pass", "avx2",
        "gpu_effects", "texture_pack", "dump_tiles", "audio", "ost_track", "cheat_health", "cheat_spirit",
        "cheat_weapons", "cheat_attack", "cheat_speed", "randomizer", "randomizer_seed", "cheat_codes"};
    // The two bindings of an action stand together, key before pad, and the actions follow their
    // index order.
    for (const char *action : {"up", "down", "left", "right", "a", "b", "c", "start", "rewind", "menu", "fast"}) {
        expected.push_back(std::string("key_") + action);
        expected.push_back(std::string("pad_") + action);
    }
    for (const char *k : {"outfit", "outfit_colors", "outfit_anims"})
        expected.push_back(k);
    EXPECT_EQ(keys, expected);

    // Written forms of the keys whose form is not plain %d.
    std::string text = read_file(path);
    // The newline at the front ties a match to the start of a line, so a key that merely ends in
    // the same letters cannot satisfy it. The two comment lines are checked together with the key
    // that follows them, since the key list above leaves comments out.
    for (const char *line : {"\naspect=21:9\n", "\nfilter=crt\n", "\nscaler=smooth\n", "\ncolor_tone=vivid\n",
                             "\ncolor_blind=deuteranopia\n", "\nrandomizer_seed=4294967295\n",
                             "\n# Extra RAM codes held every frame: FFxxxx:VV (byte) or FFxxxx:VVVV (word), "
                             "comma-separated\ncheat_codes=FF1234:01,FFA000:BEEF\n",
                             "\n# Controls: keyboard key and controller button for each action\nkey_up=W\n"
                             "pad_up=dpup\n",
                             "\nkey_b=Up\npad_b=a\n", "\nkey_start=Return\npad_start=start\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(Settings, OutfitLinesAreExact)
{
    set_all_fields();
    std::string path = temp_path("outfit.ini");
    ASSERT_TRUE(settings_save(path.c_str()));
    std::string text = read_file(path);
    // The text built from the colours and animations of set_all_fields: three upper-case hex
    // digits per colour with leading zeros kept, so 0x0E0 is 0E0, and a dash for -1. It must be
    // the very end of the file.
    const char *tail =
        "# Ilo's outfit: trousers, sash, boots, hair, headband, armlet, skin, jewel (Genesis CRAM colours, - = his "
        "own)\n"
        "outfit=1\n"
        "outfit_colors=000,EEE,-,24A,-,0E0,800,00E\n"
        "# 0 still, 1 shimmer, 2 pulse, 3 rainbow, 4 flame\n"
        "outfit_anims=0,1,2,3,4,0,1,2\n";
    // Has to stop the test on a short file: the unsigned subtraction below would wrap to a huge
    // start position and substr would throw.
    ASSERT_GE(text.size(), std::strlen(tail));
    EXPECT_EQ(text.substr(text.size() - std::strlen(tail)), tail);
}

TEST_F(Settings, OutfitValuesAreParsedPerItem)
{
    // Items are judged one by one, so a bad item does not spoil those after it. In the first row
    // EEF is within the limit and is masked to EEE; fff is over it, and zz, the empty item and 12G
    // are no hex numbers, so these four become -1; the last item, 8, is 0x008. Items that are not
    // given stay at their defaults. An animation outside 0 to 4 becomes 0. For outfit a number
    // such as 7 counts as on, unlike the boolean keys, where 2 is off.
    struct {
        const char *key, *value;
        int colours[8];
        int anims[8];
        int outfit;
    } cases[] = {
        {"outfit_colors", "EEE,eee,EEF,fff,zz,,12G,8", {0xEEE, 0xEEE, 0xEEE, -1, -1, -1, -1, 0x008}, {0}, 0},
        {"outfit_colors", "EF0,EEF,FFF", {-1, 0xEEE, -1, -1, -1, -1, -1, -1}, {0}, 0},  // limit 0xEEF
        {"outfit_colors", "111,-", {0x000, -1, -1, -1, -1, -1, -1, -1}, {0}, 0},  // 0x111 & 0xEEE
        {"outfit_colors", "99999999999999999999999", {-1, -1, -1, -1, -1, -1, -1, -1}, {0}, 0},
        {"outfit_anims", "4,5,-1,x,3", {-1, -1, -1, -1, -1, -1, -1, -1}, {4, 0, 0, 0, 3, 0, 0, 0}, 0},
        {"outfit", "7", {-1, -1, -1, -1, -1, -1, -1, -1}, {0}, 1},
        {"outfit", "off", {-1, -1, -1, -1, -1, -1, -1, -1}, {0}, 0},
    };
    for (const auto &c : cases) {
        // Sets the colours to -1 and the animations and the outfit to 0, which the rows count on
        // for whatever their key does not touch.
        outfit_defaults();
        // The result says whether the key belongs to the outfit, not whether the value was good:
        // "off" and "zz" still give true.
        EXPECT_TRUE(outfit_ini_load(c.key, c.value));
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(settings.outfit_colors[i], c.colours[i]) << c.value << " colour " << i;
            EXPECT_EQ(settings.outfit_anims[i], c.anims[i]) << c.value << " anim " << i;
        }
        EXPECT_EQ(settings.outfit, c.outfit) << c.value;
    }
    // An empty colour value changes nothing.
    outfit_defaults();
    settings.outfit_colors[0] = 0x00E;
    EXPECT_TRUE(outfit_ini_load("outfit_colors", ""));
    EXPECT_EQ(settings.outfit_colors[0], 0x00E);
    // Key names match exactly; a longer name or a capital letter is left for someone else to
    // handle.
    EXPECT_FALSE(outfit_ini_load("outfits", "1"));
    EXPECT_FALSE(outfit_ini_load("Outfit", "1"));
}

TEST_F(Settings, BooleansAcceptOnlyOneTrueAndOn)
{
    // The match is on the exact bytes: capitals, a space before or after, or an extra byte at the
    // end make the value false. A number other than 1 is false too.
    struct {
        const char *value;
        int expected;
    } cases[] = {{"1", 1},   {"true", 1}, {"on", 1},  {"0", 0},    {"yes", 0},  {"TRUE", 0},
                 {"On", 0},  {"2", 0},    {"", 0},    {" 1", 0},   {"1 ", 0},   {"true\xff", 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(parse_bool(c.value), c.expected != 0) << '"' << c.value << '"';
        // Starts from the opposite of what is expected. A word that is not known has to store 0;
        // if the line were just skipped, the field would stay 1 and the check would fail.
        settings.rewind = !c.expected;
        load_text(std::string("rewind=") + c.value + "\n");
        EXPECT_EQ(settings.rewind, c.expected) << '"' << c.value << '"';
    }
    load_text("widescreen=on\nfullscreen=true\ninteger_scale=yes\n");
    EXPECT_EQ(settings.widescreen, 1);
    EXPECT_EQ(settings.fullscreen, 1);
    EXPECT_EQ(settings.integer_scale, 0);
}

TEST_F(Settings, LoadedValuesAreBroughtIntoRange)
{
// Lets one table name fields by their place in the record. A field used with it has to be a 32-bit
// integer, because the loop copies exactly that many bytes.
#define AT(f) offsetof(user_settings, f)
    // An out-of-range number falls back to the default, not to the nearest bound: volume=-5 gives
    // 100 and rewind_mb=2049 gives 64. The range is judged on the full number: -4294967246 cut to
    // 32 bits would be 50, but the result is 100. Text after the digits is ignored, and a value
    // with no digits counts as 0, which for volume is in range. The aspect's two halves are
    // checked apart: 0:9 resets the width alone, and 5 without a height leaves 9.
    struct {
        const char *line;
        size_t offset;
        int expected;
    } cases[] = {
        {"internal_scale=5", AT(internal_scale), 1},   {"internal_scale=6", AT(internal_scale), 6},
        {"internal_scale=0", AT(internal_scale), 1},   {"window_scale=0", AT(window_scale), 4},
        {"window_scale=10", AT(window_scale), 10},     {"window_scale=11", AT(window_scale), 4},
        {"overclock=401", AT(overclock), 100},         {"overclock=400", AT(overclock), 400},
        {"overclock=99", AT(overclock), 100},          {"volume=-5", AT(volume), 100},
        {"volume=0", AT(volume), 0},                   {"volume=101", AT(volume), 100},
        {"ost_track=-2", AT(ost_track), -1},           {"ost_track=-1", AT(ost_track), -1},
        {"ost_track=255", AT(ost_track), 255},         {"ost_track=256", AT(ost_track), -1},
        {"state_slot=10", AT(state_slot), 1},          {"state_slot=0", AT(state_slot), 1},
        {"state_slot=9", AT(state_slot), 9},           {"rewind_mb=4", AT(rewind_mb), 64},
        {"rewind_mb=8", AT(rewind_mb), 8},             {"rewind_mb=2049", AT(rewind_mb), 64},
        {"filter=7", AT(filter), 2},                   {"sharpen=-1", AT(sharpen), 0},
        {"lighting=3", AT(lighting), 0},               {"dynamic_light=3", AT(dynamic_light), 0},
        {"dynamic_light=2", AT(dynamic_light), 2},     {"cheat_attack=4", AT(cheat_attack), 0},
        {"cheat_attack=3", AT(cheat_attack), 3},       {"rumble=-1", AT(rumble), 0},
        {"audio=3", AT(audio), 0},                     {"fast_speed=2", AT(fast_speed), 2},
        {"volume=4294967396", AT(volume), 100},        {"volume=-4294967246", AT(volume), 100},
        {"overclock=99999999999999999999999", AT(overclock), 100},
        {"volume=  42 percent", AT(volume), 42},       {"volume=+7", AT(volume), 7},
        {"volume=abc", AT(volume), 0},                 {"aspect=0:9", AT(aspect_w), 16},
        {"aspect=4:3", AT(aspect_h), 3},               {"aspect=5", AT(aspect_w), 5},
        {"aspect=5", AT(aspect_h), 9},                 {"aspect=16:-1", AT(aspect_h), 9},
        {"filter=scanlines", AT(filter), 1},           {"filter=bogus", AT(filter), 2},
        {"color_tone=cool", AT(color_tone), 2},        {"color_tone=Cool", AT(color_tone), 2},
        {"color_blind=tritanopia", AT(color_blind), 3}, {"color_blind=", AT(color_blind), 2},
        {"scaler=sharp", AT(scaler), 2},               {"scaler=bogus", AT(scaler), 0},
    };
#undef AT
    for (const auto &c : cases) {
        settings = startup;
        // Non-default starting values show what an unknown word does. filter, color_tone and
        // color_blind keep what they had, so "bogus", "Cool" and an empty value leave 2; scaler
        // goes to 0 instead of keeping its 1.
        settings.filter = 2;
        settings.color_tone = 2;
        settings.color_blind = 2;
        settings.scaler = 1;
        load_text(std::string(c.line) + "\n");
        int32_t got;
        // The offset counts bytes, hence the char pointer. memcpy reads the field without casting
        // the record to another type.
        std::memcpy(&got, reinterpret_cast<const char *>(&settings) + c.offset, sizeof got);
        EXPECT_EQ(got, c.expected) << c.line;
    }
}

TEST_F(Settings, WordFieldsOutOfRangeAreResetByALoad)
{
    // Each value lies outside its word list, and none of their keys is in the file below.
    settings.filter = 9;
    settings.color_tone = -1;
    settings.color_blind = 4;
    settings.scaler = 3;
    // One unrelated line is enough: the range check after reading covers the record as a whole,
    // not just the keys that were found.
    load_text("volume=50\n");
    EXPECT_EQ(settings.filter, 0);
    EXPECT_EQ(settings.color_tone, 0);
    EXPECT_EQ(settings.color_blind, 0);
    EXPECT_EQ(settings.scaler, 0);
}

TEST_F(Settings, SeedTakesAnUnsignedPrefix)
{
    // The leading digits count and the rest is dropped. A number too large for 32 bits stops at
    // 4294967295 and does not wrap. The record is not reset between rows, so the 0 for "x"
    // replaces the large seed before it and is not a leftover.
    struct {
        const char *value;
        uint32_t expected;
    } cases[] = {{"1234xyz", 1234}, {"4294967295", 4294967295u}, {"99999999999", 4294967295u}, {"x", 0}};
    for (const auto &c : cases) {
        load_text(std::string("randomizer_seed=") + c.value + "\n");
        EXPECT_EQ(settings.randomizer_seed, c.expected) << c.value;
    }
}

TEST_F(Settings, LinesThatAreNotSettingsAreSkipped)
{
    // Ten megabytes without a line break, far longer than any buffer the reader could reasonably
    // hold.
    std::string huge(10 * 1024 * 1024, 'x');
    // Lines that must do nothing are mixed with good ones. Skipped are the # and ; comments, lines
    // without an equals sign, and keys that are not exact: a space before or after the name, a
    // capital letter, an unknown or empty name. If one of the rom_path or volume lines counted,
    // the value checked below would differ from /first.md or 100.
    std::string text =
        "rom_path=/first.md\n"
        "#rom_path=/hash.md\n"
        ";rom_path=/semicolon.md\n"
        "rom_path\n"
        "language\n"
        " volume=10\n"
        "volume =20\n"
        "Volume=30\n"
        "no_such_key=1\n"
        "=5\n"
        "key_jump=Space\n"
        "\xff\xfe=\xc3\x28\n"
        "texture_pack=\xc3\x28\xff pack\r\n"
        "state_slot=3\r\n"
        "cheat_codes=" + huge + "\n"
        "window_scale=" + huge + "\n"
        "rewind_mb=128\n"
        "fullscreen=1\n"
        "fullscreen=0\n";
    load_text(text);
    EXPECT_STREQ(settings.rom_path, "/first.md");
    EXPECT_EQ(settings.volume, 100);
    // The carriage return at the line end is dropped, while bytes that are not valid UTF-8 stay as
    // they are.
    EXPECT_STREQ(settings.texture_pack, "\xc3\x28\xff pack");
    EXPECT_EQ(settings.state_slot, 3);
    // Lines longer than the reader's buffer are skipped whole.
    EXPECT_STREQ(settings.cheat_codes, "");
    EXPECT_EQ(settings.window_scale, 4);
    // This line follows two oversized ones, so it shows that the reader finds the start of a line
    // again.
    EXPECT_EQ(settings.rewind_mb, 128);
    // The key appears twice in the text, 1 and then 0: the later line wins.
    EXPECT_EQ(settings.fullscreen, 0);
}

// A line longer than the reader's 1200-byte buffer is skipped whole: its
// tail is never read as a line of its own.
TEST_F(Settings, OverlongLinesAreSkippedWhole)
{
    // One byte of the buffer goes to the terminator. The newline does not count against the limit
    // but a carriage return does, which is why limit bytes pass with "\n" and fail with "\r\n".
    const size_t limit = SETTINGS_LINE_SIZE - 1;
    struct {
        size_t length;  // of the whole line, without its newline
        const char *ending;
        bool taken;
    } cases[] = {
        {limit - 1, "\n", true}, {limit, "\n", true},     {limit, "", true},
        {limit - 1, "\r\n", true}, {limit, "\r\n", false}, {limit + 1, "\n", false},
        {SETTINGS_LINE_SIZE * 2 - 1, "\n", false},         {10 * 1024 * 1024, "\n", false},
    };
    for (const auto &c : cases) {
        settings = startup;
        // cheat_codes=xxx...volume=7: the tail names another key.
        std::string head = "cheat_codes=", tail = "volume=7";
        // The filling is computed so that the line has exactly c.length bytes: 12 for the head, 8
        // for the tail, the rest x. If the cut-off end were read as a new line, volume would
        // become 7.
        std::string line = head + std::string(c.length - head.size() - tail.size(), 'x') + tail;
        // With no line ending, the long line is the last in the file, so nothing can follow it and
        // the rewind_mb check below is left out.
        load_text("state_slot=4\n" + line + c.ending + (std::strlen(c.ending) ? "rewind_mb=96\n" : ""));
        EXPECT_EQ(settings.volume, 100) << c.length << " bytes";
        EXPECT_EQ(settings.state_slot, 4) << c.length;
        if (std::strlen(c.ending)) {
            EXPECT_EQ(settings.rewind_mb, 96) << c.length << " bytes: the next line";
        }
        // The first byte is enough to tell taken from skipped. The full value cannot be compared,
        // since long text is cut to its field.
        EXPECT_EQ(settings.cheat_codes[0] == 'x', c.taken) << c.length;
    }
}

// A ROM path that does not fit its 1024-byte field is refused whole, never
// cut to a shorter path that may name another file.
TEST_F(Settings, OverlongRomPathsAreRefusedNeverCut)
{
    // A slash and 1022 letters make 1023 bytes, which with the terminator fill the field exactly;
    // one more letter is too many.
    std::string fits = "/" + std::string(1022, 'p'), longer = fits + "q";
    load_text("rom_path=" + fits + "\nrom_de=" + fits + "\n");
    EXPECT_EQ(std::string(settings.rom_path), fits);
    EXPECT_EQ(std::string(settings.rom_by_version[3]), fits);
    // A good line stands before each overlong one: refusing a path keeps the value that was there
    // and does not clear the field.
    load_text("rom_path=/short.md\nrom_path=" + longer + "\nrom_de=/de.md\nrom_de=" + longer + "\n");
    EXPECT_STREQ(settings.rom_path, "/short.md");
    EXPECT_STREQ(settings.rom_by_version[3], "/de.md");
    EXPECT_FALSE(settings_use_rom(longer.c_str()));
    EXPECT_STREQ(settings.rom_path, "/short.md");
}

// settings.ini behind a symbolic link: the link's target is replaced, the
// link stays, and the file keeps its mode.
TEST_F(Settings, SavingThroughALinkKeepsTheLinkAndTheMode)
{
    std::string target = temp_path("target.ini"), link = temp_path("link.ini");
    // symlink fails when the name already exists, so a link left by an earlier run has to go
    // first.
    std::remove(link.c_str());
    write_file(target, "volume=50\n");
    // Readable and writable by the owner alone, a mode that a newly created file does not normally
    // get. If the mode were not carried over to the new file, the last check would show it.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    settings.volume = 33;
    ASSERT_TRUE(settings_save(link.c_str()));
    // is_symlink looks at the link itself. Putting the new file in place under the link's own name
    // would turn it into a regular file and leave the target with its old text.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(read_file(target).find("volume=33\n"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::remove(link.c_str());
    std::remove(target.c_str());
}

// A pack name that does not fit is refused (a cut one names another pack);
// other text is cut to its field.
TEST_F(Settings, APackNameThatDoesNotFitIsRefusedOtherTextCut)
{
    // The field holds seven bytes and a terminator, and the cut counts bytes, not letters: engl is
    // four, the umlaut two, and n the seventh.
    std::string language = "engl\xc3\xa4nder";
    // 64 is the first length that does not fit, as the field holds 63 bytes and a terminator; 200
    // is well beyond it.
    for (size_t length : {64u, 200u}) {
        // Refusing a pack name clears the field, so "old" must be gone afterwards. An overlong ROM
        // path differs: there the earlier value stays.
        std::snprintf(settings.texture_pack, sizeof settings.texture_pack, "old");
        testing::internal::CaptureStderr();
        std::string text = "texture_pack=";
        text.append(length, 'p').append("\nlanguage=").append(language).append("\n");
        load_text(text);
        // The whole of stderr is compared, so cutting the language must not print a message of its
        // own.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "settings: texture_pack is longer than 63 bytes: no texture pack\n") << length;
        EXPECT_STREQ(settings.texture_pack, "") << length;
        EXPECT_EQ(std::string(settings.language), language.substr(0, 7));
    }
    load_text(std::string("texture_pack=").append(63, 'p').append("\n"));
    EXPECT_EQ(std::string(settings.texture_pack), std::string(63, 'p'));
}

// Whatever put a line break into a text value (a dropped file name, a
// dialog), the saved file holds no line of it: no value can add keys.
TEST_F(Settings, AValueWithALineBreakIsNeverWritten)
{
    std::string path = temp_path("breaks.ini");
    // Written as it stands, this would add two lines that read as settings, one of them for a key
    // that is otherwise not in the file.
    const char *planted = "cart\nshow_launcher=0\nrom_jp=/etc/passwd\nx.bin";
    std::snprintf(settings.rom_path, sizeof settings.rom_path, "%s", planted);
    // A lone carriage return counts as a line break too.
    std::snprintf(settings.rom_by_version[0], SETTINGS_PATH_SIZE, "cart\rvolume=3\r.bin");
    std::snprintf(settings.texture_pack, sizeof settings.texture_pack, "pack\nwidescreen=1");
    std::snprintf(settings.cheat_codes, sizeof settings.cheat_codes, "FF0000:01\nvolume=4");
    // These three differ from what the planted lines would set, so a single one getting through
    // changes a value after the reload.
    settings.show_launcher = 1;
    settings.volume = 80;
    settings.widescreen = 0;
    testing::internal::CaptureStderr();
    // A refused value does not fail the save: its key is left out with a message, and the rest of
    // the record is written.
    ASSERT_TRUE(settings_save(path.c_str()));
    std::string err = testing::internal::GetCapturedStderr();
    for (std::string key : {"rom_path", "rom_us", "texture_pack", "cheat_codes"})
        EXPECT_NE(err.find(std::string("settings: ").append(key).append(" holds a line break and was not saved\n")),
                  std::string::npos) << key << ": " << err;
    std::string text = read_file(path);
    // Looks for the planted lines and also for the keys of the refused values. Not even the part
    // before the break may be written, since that would be a different value.
    for (std::string line : {"show_launcher=0", "rom_jp=", "volume=3", "volume=4", "widescreen=1", "rom_path=",
                             "rom_us=", "texture_pack=", "cheat_codes="})
        EXPECT_EQ(text.find(std::string("\n").append(line)), std::string::npos) << line;
    settings = startup;
    settings_load(path.c_str());
    EXPECT_EQ(settings.show_launcher, 1);
    EXPECT_EQ(settings.volume, 80);
    EXPECT_EQ(settings.widescreen, 0);
    EXPECT_STREQ(settings.rom_by_version[5], "");
    std::remove(path.c_str());
}

TEST_F(Settings, LoadResetsBindingsAndOutfitEvenWithoutAFile)
{
    // The first four changes are to bindings and the outfit, which a load resets before it looks
    // for the file. The two after them belong to the fields that keep their value when there is
    // nothing to read.
    settings.keys[0] = 4;
    settings.buttons[2] = 3;
    settings.outfit = 1;
    settings.outfit_colors[1] = 0x222;
    settings.volume = 55;
    settings.state_slot = 40;  // no range check without a file
    settings_load(temp_path("does_not_exist.ini").c_str());
    EXPECT_EQ(settings.keys[0], startup.keys[0]);
    EXPECT_EQ(settings.buttons[2], startup.buttons[2]);
    EXPECT_EQ(settings.outfit, 0);
    EXPECT_EQ(settings.outfit_colors[1], -1);
    EXPECT_EQ(settings.volume, 55);
    EXPECT_EQ(settings.state_slot, 40);
}

TEST_F(Settings, LanguageChoosesTheRomPath)
{
    // The language's own ROM entry wins over rom_path.
    load_text("rom_path=/other.md\nlanguage=fr\nrom_fr=/roms/fr.md\n");
    EXPECT_STREQ(settings.rom_path, "/roms/fr.md");
    settings = startup;
    // No ROM is stored for fr here, so rom_path stays. This needs the reset above: a load does not
    // clear the version entries, and rom_fr from the first text would still win.
    load_text("rom_path=/other.md\nlanguage=fr\nrom_de=/roms/de.md\n");
    EXPECT_STREQ(settings.rom_path, "/other.md");
    settings = startup;
    // Version ids are matched in lower case, so FR names no version and rom_fr is not used for it.
    load_text("rom_path=/other.md\nlanguage=FR\nrom_fr=/roms/fr.md\n");
    EXPECT_STREQ(settings.rom_path, "/other.md");
}

TEST_F(Settings, DynamicLightIsSaved)
{
    settings.dynamic_light = 1;
    std::string path = temp_path("light.ini");
    ASSERT_TRUE(settings_save(path.c_str()));
    // Changed after the save, so the 1 checked below can only come from the file.
    settings.dynamic_light = 0;
    settings_load(path.c_str());
    EXPECT_EQ(settings.dynamic_light, 1);
}

TEST_F(Settings, WordFieldsOutOfRangeWriteAWordThatLoads)
{
    // Saving must not index past the word lists. Stray values are written as a word that a load
    // knows: off, original and off for the first three. For scaler it is smooth, whereas a load
    // puts an out-of-range scaler back to 0.
    settings.filter = 9;
    settings.color_tone = -3;
    settings.color_blind = 1 << 30;
    settings.scaler = 77;
    std::string path = temp_path("words.ini");
    ASSERT_TRUE(settings_save(path.c_str()));
    std::string text = read_file(path);
    for (const char *line : {"\nfilter=off\n", "\ncolor_tone=original\n", "\ncolor_blind=off\n", "\nscaler=smooth\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(Settings, SaveReplacesTheFileWholeOrNotAtAll)
{
    std::string path = temp_path("replace.ini");
    write_file(path, "old contents\n");
    settings.volume = 15;
    ASSERT_TRUE(settings_save(path.c_str()));
    EXPECT_NE(read_file(path).find("\nvolume=15\n"), std::string::npos);
    // The neighbouring .tmp file must be gone, after a successful save here and after a failed one
    // further down.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // The prefix and process id become part of the folder's name, so this folder does not exist.
    // Saving does not create it; it reports failure.
    std::string missing = temp_path("no_such_dir/settings.ini");
    EXPECT_FALSE(settings_save(missing.c_str()));
    EXPECT_FALSE(std::filesystem::exists(missing));

    // A folder in the way cannot be replaced: the save fails and leaves it.
    std::string dir = temp_path("dir_in_way.ini");
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(settings_save(dir.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_FALSE(std::filesystem::exists(dir + ".tmp"));
}

TEST_F(Settings, ExtraWidthFollowsTheAspect)
{
    // 80 is the ceiling: 2:1 reaches it, and 21:9, 32:9 and the extreme width get no more. 4:3
    // adds nothing, and the narrower 5:4 gives 0 and not a negative width. A height of 0 or a
    // negative width also gives 0. Here widescreen must be exactly 1: the value 2 adds no width,
    // although the options screen shows it as On.
    struct {
        int w, h, widescreen, expected;
    } cases[] = {{16, 9, 1, 52}, {16, 10, 1, 32}, {2, 1, 1, 80},  {21, 9, 1, 80}, {3, 2, 1, 20},
                 {4, 3, 1, 0},   {16, 9, 0, 0},   {16, 9, 2, 0},  {5, 4, 1, 0},   {32, 9, 1, 80},
                 {16, 0, 1, 0},  {-16, 9, 1, 0},  {2147483647, 1, 1, 80}};
    for (const auto &c : cases) {
        settings.aspect_w = c.w;
        settings.aspect_h = c.h;
        settings.widescreen = (uint8_t)c.widescreen;
        EXPECT_EQ(settings_extra_width(), c.expected) << c.w << ":" << c.h << " ws " << c.widescreen;
    }
}

TEST_F(Settings, VersionIndexIsExact)
{
    // The position in this list is the index into rom_by_version, so the order is part of the
    // contract.
    const char *ids[] = {"us", "eu", "fr", "de", "es", "jp"};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(version_index(ids[i]), i);
    // The whole id has to match: a capital, a shorter or longer text or a space beside it gives
    // -1, as does a null pointer.
    for (const char *bad : {"", "US", "u", "usa", " us", "jp ", "xx"})
        EXPECT_EQ(version_index(bad), -1) << bad;
    EXPECT_EQ(version_index(nullptr), -1);
}

TEST_F(Settings, BaseFolderIsCopiedOrRefusedNeverCut)
{
    EXPECT_TRUE(settings_set_base("/opt/sandveil/"));
    EXPECT_STREQ(base_dir, "/opt/sandveil/");
    // A null pointer is accepted and means an empty base folder.
    EXPECT_TRUE(settings_set_base(nullptr));
    EXPECT_STREQ(base_dir, "");
    // 1023 bytes are the longest that fit. One more is refused, and the base folder set before
    // stays in place.
    std::string fits(1023, 'b');
    EXPECT_TRUE(settings_set_base(fits.c_str()));
    EXPECT_EQ(std::string(base_dir), fits);
    std::string longer(1024, 'c');
    EXPECT_FALSE(settings_set_base(longer.c_str()));
    EXPECT_EQ(std::string(base_dir), fits);
    // base_dir is not in the record that SetUp restores, so it is emptied here for the tests that
    // follow in the same process.
    settings_set_base("");
}

// Copies of the test cartridges, one per version id, identified by SHA-1.
class RomFolder : public Settings {
protected:
    // The test's own folder, in which rom places its files and which TearDown removes.
    std::string dir;
    void SetUp() override
    {
        // This override replaces the base class's SetUp, so the record is restored only because it
        // is called here.
        Settings::SetUp();
        // The test's name is part of the folder's name, so two tests in one process do not see
        // each other's ROMs. Whatever an earlier run left under the same name is removed before
        // the folder is made.
        dir = temp_path("roms_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    static std::string cart(const std::string &id) { return std::string(SV_CART_DIR) + "/sandveil-test-" + id + ".bin"; }
    /* The cartridge of version `id` as dir/name; an empty id gives a 3 MB
    ** image that is no version. */
    std::string rom(const std::string &name, const std::string &id)
    {
        std::string path = dir + "/" + name;
        // 3145728 is 3 × 1024 × 1024 zero bytes. It is a file that opens and has a ROM's
        // extension, but its contents match no version.
        if (id.empty())
            write_file(path, std::string(3145728, '\0'));
        else
            std::filesystem::copy_file(cart(id), path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
};

TEST_F(RomFolder, UseRomTakesOnlyKnownVersions)
{
    std::string de = rom("game.md", "de"), other = rom("other.md", "");
    // Taking a ROM sets three things together: the version's entry, rom_path and the language. The
    // version comes from the contents, as game.md does not name one.
    EXPECT_TRUE(settings_use_rom(de.c_str()));
    EXPECT_STREQ(settings.rom_by_version[3], de.c_str());
    EXPECT_STREQ(settings.rom_path, de.c_str());
    EXPECT_STREQ(settings.language, "de");
    EXPECT_EQ(settings_language_count(), 1);
    EXPECT_TRUE(settings_have_rom());

    // An image of no known version and a file that does not exist are both refused, and the
    // earlier choice has to stay as it was.
    EXPECT_FALSE(settings_use_rom(other.c_str()));
    EXPECT_FALSE(settings_use_rom((dir + "/missing.md").c_str()));
    EXPECT_STREQ(settings.rom_path, de.c_str());
    EXPECT_STREQ(settings.language, "de");
}

TEST_F(RomFolder, UseRomFilesEachVersionUnderItsOwnEntry)
{
    const char *ids[] = {"us", "eu", "fr", "de", "es", "jp"};
    for (int v = 0; v < 6; v++) {
        std::string path = rom(std::string(ids[v]) + ".bin", ids[v]);
        ASSERT_TRUE(settings_use_rom(path.c_str())) << ids[v];
        EXPECT_EQ(version_index(settings.language), v);
        EXPECT_STREQ(settings.rom_by_version[v], path.c_str());
        EXPECT_STREQ(settings.rom_path, path.c_str());
        // The entries add up: taking a ROM of one version keeps those of the versions before it,
        // so the count grows by one each time.
        EXPECT_EQ(settings_language_count(), v + 1);
    }
}

TEST_F(RomFolder, FindTakesAZippedRom)
{
    std::string zip = dir + "/de.zip";
    // The script gets the cartridge as its first argument and the zip as its second, and stores
    // the cartridge as rom.bin, a name that says nothing about its version. The single quotes keep
    // paths with spaces whole in the shell.
    std::string command = std::string(SV_PYTHON) + " -c \"import sys, zipfile; "
                          "zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED).write(sys.argv[1], 'rom.bin')\" '" +
                          cart("de") + "' '" + zip + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    settings_find_roms(dir.c_str());
    // What is stored is the path of the zip, not of the file inside it.
    EXPECT_STREQ(settings.rom_by_version[3], zip.c_str());
    EXPECT_STREQ(settings.rom_path, zip.c_str());
    EXPECT_STREQ(settings.language, "de");
}

TEST_F(RomFolder, FindFilesThePickUnderTheVersionItReallyIs)
{
    // A stale file names a de ROM as the us one.
    std::string de = rom("de.md", "de");
    std::snprintf(settings.rom_by_version[0], SETTINGS_PATH_SIZE, "%s", de.c_str());
    std::string empty = dir + "/empty";
    // An empty folder to scan, so a ROM can come only from the entry already in the record.
    std::filesystem::create_directories(empty);
    settings_find_roms(empty.c_str());
    // Identified by its contents, the file lands in entry 3, and rom_path and the language follow
    // that and not the us entry it came from.
    EXPECT_STREQ(settings.rom_by_version[3], de.c_str());
    EXPECT_STREQ(settings.rom_path, de.c_str());
    EXPECT_STREQ(settings.language, "de");

    // A pick that is no version leaves rom_path and language alone.
    settings = startup;
    std::string other = rom("other.md", "");
    // Filed under eu, yet its contents are no version, so it must not be chosen.
    std::snprintf(settings.rom_by_version[1], SETTINGS_PATH_SIZE, "%s", other.c_str());
    settings_find_roms(empty.c_str());
    EXPECT_STREQ(settings.rom_path, "");
    EXPECT_STREQ(settings.language, "");
}

TEST_F(RomFolder, FindKeepsTheFirstCopyOfAVersion)
{
    // Two copies of de, of which a.md comes first by name, and a us ROM whose extension is in
    // capitals.
    std::string a = rom("a.md", "de"), b = rom("b.bin", "de"), us = rom("c.GEN", "us");
    rom("d.txt", "us");
    // One byte less than 3 MB: a cut image, which must not be taken for de.
    write_file(dir + "/short.md", read_file(cart("de")).substr(0, 3145727));
    settings_find_roms(dir.c_str());
    EXPECT_STREQ(settings.rom_by_version[3], a.c_str());
    EXPECT_STREQ(settings.rom_by_version[0], us.c_str());
    EXPECT_EQ(settings_language_count(), 2);
    // No language chosen: us comes first.
    EXPECT_STREQ(settings.rom_path, us.c_str());
    EXPECT_STREQ(settings.language, "us");

    // A later scan keeps a stored file while it opens, and re-points it once gone.
    settings_find_roms(dir.c_str());
    EXPECT_STREQ(settings.rom_by_version[3], a.c_str());
    // With the stored copy gone, the next scan has to put b.bin, the other de ROM, in its place.
    std::filesystem::remove(a);
    settings_find_roms(dir.c_str());
    EXPECT_STREQ(settings.rom_by_version[3], b.c_str());
}

TEST_F(RomFolder, FindPrefersTheChosenLanguage)
{
    std::string de = rom("de.md", "de");
    rom("us.md", "us");
    // A chosen language beats the order in which us would come first. rom_path names a file that
    // does not exist, so the scan is free to replace it.
    std::snprintf(settings.language, sizeof settings.language, "de");
    std::snprintf(settings.rom_path, sizeof settings.rom_path, "%s/gone.md", dir.c_str());
    settings_find_roms(dir.c_str());
    EXPECT_STREQ(settings.rom_path, de.c_str());
    EXPECT_STREQ(settings.language, "de");
    EXPECT_TRUE(settings_have_rom());
}

TEST_F(RomFolder, FindLeavesAWorkingRomPath)
{
    // This image is no known version, but rom_path names it and it opens. That is enough for the
    // scan to leave both rom_path and the empty language alone, even with a us ROM beside it.
    std::string keep = rom("zz.md", "");
    rom("us.md", "us");
    std::snprintf(settings.rom_path, sizeof settings.rom_path, "%s", keep.c_str());
    settings_find_roms(dir.c_str());
    EXPECT_STREQ(settings.rom_path, keep.c_str());
    EXPECT_STREQ(settings.language, "");
    // An empty rom_path counts as having no ROM, whatever the scan found in the folder.
    settings.rom_path[0] = 0;
    EXPECT_FALSE(settings_have_rom());
}

} // namespace
