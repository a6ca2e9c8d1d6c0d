/*
** The option parser. Every option is a row of one table: its name, how many
** arguments it takes, whether it overrides a setting, and the function that
** applies it. Numbers from the command line are read into 64 bits and then
** clamped or reduced to the setting's range, so no value can index a table
** out of range. Also the checks that run the moment they are parsed.
*/
#include "cli.h"

#include "cheats.h"
#include "file_io.h"
#include "input.h"
#include "instr_hook.h"
#include "launcher_checks.h"
#include "machine.h"
#include "outfit_settings.h"
#include "png.h"
#include "settings.h"
#include "shell.h"
#include "slots.h"
#include "vdp.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// add_presses fills this table and cli_pad_at reads it. Only the first press_count entries count;
// cli_defaults resets the count alone, which is enough to forget the old entries.
press_event presses[CLI_PRESS_MAX];
int press_count;

static int64_t clamp64(int64_t v, int64_t lo, int64_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// strtoll itself stops at the 64-bit limits, so even a number of thirty digits arrives here in
// range and the clamp brings it to INT_MAX or INT_MIN. Text without leading digits reads as 0.
int cli_number(const char *text)
{
    return (int)clamp64(std::strtoll(text, nullptr, 10), INT_MIN, INT_MAX);
}

// The C++ remainder takes the sign of n, so a negative one is lifted by m: -1 with m = 3 gives -1,
// then 2. m must be above 0; the result is then 0 to m - 1 and can index a table of m entries.
int cli_mod(int n, int m)
{
    int r = n % m;
    return r < 0 ? r + m : r;
}

// Text that is no number reads as 0 and is then raised to lo, so "--overclock abc" gives 100, as
// does "--overclock 50".
static int clamped(const char *text, int lo, int hi)
{
    return (int)clamp64(std::strtoll(text, nullptr, 10), lo, hi);
}

/* A decimal fraction cut toward zero into int range; NaN counts as 0. The
** clamp comes before the conversion, which is undefined out of range. */
static int truncated(const char *text)
{
    double d = std::strtod(text, nullptr);
    if (!(d == d)) return 0;
    return d <= (double)INT_MIN ? INT_MIN : d >= (double)INT_MAX ? INT_MAX : (int)d;
}

/* The seconds of --window-test and --launcher-shot: a finite number whose
** frames at 60 a second a 64-bit count holds, so every run ends. Anything
** else is refused with a line on stderr (the program then exits 1). */
static bool seconds_arg(const char *option, const char *text, double *out)
{
    double s = std::strtod(text, nullptr);
    if (!std::isfinite(s) || s > CLI_SECONDS_MAX) {
        std::fprintf(stderr, "%s: the seconds must be a finite number up to %g: %s\n", option, CLI_SECONDS_MAX, text);
        // *out keeps its old value here; the option's row turns the false into exit code 1, which
        // ends the parsing.
        return false;
    }
    *out = s;
    return true;
}

// Every number except 0 switches the setting on. A word such as "on" or "yes" has no digits, reads
// as 0 and so switches it off.
static uint8_t flag(const char *text) { return cli_number(text) != 0; }

// Base 16 takes the digits with or without a leading 0x.
static uint32_t hex(const char *text) { return (uint32_t)std::strtoul(text, nullptr, 16); }

// snprintf cuts to size - 1 characters and always ends the text, so callers that must not use a
// cut name check the length first.
static void copy_text(char *out, size_t size, const char *text)
{
    std::snprintf(out, size, "%s", text);
}

/* F:LETTERS[:COUNT],... into the press table. */
static void add_presses(const char *text)
{
    // For example "120:RA:10,300:S" makes two entries: Right and A (0x08 | 0x40 = 0x48) from frame
    // 120 for 10 frames, then Start (0x80) from frame 300 for the default 4.
    const char *p = text;
    while (*p) {
        char *end;
        long first = std::strtol(p, &end, 10);
        // Without a colon after the frame number the rest of the text is given up, but the entries
        // already stored stay.
        if (*end != ':') return;
        p = end + 1;
        uint16_t bits = 0;
        static const char letters[] = "UDLRABCS";
        // Runs parallel to letters, one mask for each letter. A, B and C are 0x40, 0x10 and 0x20,
        // so a mask cannot be worked out by shifting by the letter's position.
        static const uint16_t masks[] = {0x01, 0x02, 0x04, 0x08, 0x40, 0x10, 0x20, 0x80};
        // Letters outside the list are passed over without ending the entry.
        for (; *p && *p != ':' && *p != ','; p++)
            if (const char *l = std::strchr(letters, *p); l && *l) bits |= masks[l - letters];
        // Stands when the entry has no count of its own.
        long frames = 4;
        if (*p == ':') {
            frames = std::strtol(p + 1, &end, 10);
            // Whatever follows the count up to the next comma is skipped, so stray text there does
            // not cost the later entries.
            p = end;
            while (*p && *p != ',') p++;
        }
        // Once the table is full, further entries are still parsed but dropped. The clamps are
        // needed where long is wider than int.
        if (press_count < CLI_PRESS_MAX)
            presses[press_count++] = {(int)clamp64(first, INT_MIN, INT_MAX),
                                      (int)clamp64(frames, INT_MIN, INT_MAX), bits};
        if (*p != ',') return;
        p++;
    }
}

// Reads hexadecimal addresses separated by commas and keeps the low 16 bits of each, so FFFF1234
// and 1234 watch the same address. Addresses past CLI_WATCH_MAX are read and dropped.
static void add_watches(cli_options *o, const char *text)
{
    const char *p = text;
    for (;;) {
        char *end;
        unsigned long v = std::strtoul(p, &end, 16);
        // No digits were read: the text is empty, ends in a comma or holds something that is not
        // hexadecimal. Without this stop an empty entry would be stored as address 0.
        if (end == p) return;
        if (o->watch_count < CLI_WATCH_MAX) o->watch[o->watch_count++] = (uint16_t)v;
        if (*end != ',') return;
        p = end + 1;
    }
}

// Presses that overlap are combined, so two entries can hold different buttons over the same
// frames. An entry {120, 4} covers frames 120 to 123, and one with 0 or fewer frames never
// matches. The end is added in 64 bits because first and frames may each be as large as INT_MAX.
uint16_t cli_pad_at(int f)
{
    uint16_t bits = 0;
    for (int i = 0; i < press_count; i++)
        if (presses[i].first <= f && (int64_t)f < (int64_t)presses[i].first + presses[i].frames)
            bits |= presses[i].bits;
    return bits;
}

static int png_check(const char *file)
{
    int w = 0, h = 0;
    uint32_t *px = png_read(file, &w, &h);
    uint32_t sum = 0;
    if (px) {
        // The sum wraps at 32 bits and depends on the order of the pixels, so two swapped pixels
        // normally change it, which a plain sum would miss.
        for (size_t i = 0; i < (size_t)w * (size_t)h; i++) sum = 31 * sum + px[i];
        std::free(px);
    }
    std::printf("png %s: %dx%d checksum %08X\n", px ? "read" : "NOT read", w, h, sum);
    return px ? 0 : 1;
}

// Changes four bindings, saves them, goes back to the defaults and loads the file again, so the
// printed list shows what survived the trip through the file and not what was still in memory.
static int input_check(const char *file)
{
    // Indexed by action number, so the order must follow the input actions. An action added
    // without a label would leave a null pointer for the printf below.
    static const char *const labels[INPUT_ACTION_COUNT] = {
        "Up", "Down", "Left", "Right", "A button", "B button", "C button",
        "Start", "Rewind (hold)", "Pause menu", "Fast-forward (hold)"};
    // J is asked for twice in a row, for A and then for B, so the printed list also shows how the
    // bindings settle a key claimed by two actions.
    input_bind_key(INPUT_A, SDL_SCANCODE_J);
    input_bind_key(INPUT_B, SDL_SCANCODE_J);
    input_bind_button(INPUT_START, SDL_CONTROLLER_BUTTON_Y);
    input_bind_button(INPUT_REWIND, SDL_CONTROLLER_BUTTON_START);
    if (!settings_save(file)) {
        std::fprintf(stderr, "input check: could not write %s\n", file);
        return 1;
    }
    // Without this reset the bindings made above would still be in place, and a load that did
    // nothing would look like a success.
    input_defaults();
    // Opened only to prove that the file can be read, since no result of settings_load is looked
    // at below.
    FILE *f = file_open_read(file, nullptr);
    if (!f) {
        std::fprintf(stderr, "input check: could not read %s\n", file);
        return 1;
    }
    std::fclose(f);
    settings_load(file);
    for (int a = 0; a < INPUT_ACTION_COUNT; a++)
        std::printf("  %-14s keyboard %-12s controller %s\n", labels[a], input_key_name(a),
                    input_button_name(a));
    return 0;
}

static void set_cheat(const char *name)
{
    // what picks the setting and value its level. The three attack cheats share one setting, as do
    // the two speeds, so the last one given wins, while cheats of different kinds add up over
    // several --cheat options. A name not listed changes nothing.
    static const struct { const char *name; int what, value; } cheats[] = {
        {"health", 0, 1}, {"spirit", 1, 1}, {"weapons", 2, 1}, {"double", 3, 1},
        {"quadruple", 3, 2}, {"onehit", 3, 3}, {"fast", 4, 1}, {"veryfast", 4, 2}};
    for (const auto &c : cheats) {
        if (std::strcmp(name, c.name) != 0) continue;
        switch (c.what) {
        case 0: settings.cheat_health = 1; break;
        case 1: settings.cheat_spirit = 1; break;
        case 2: settings.cheat_weapons = 1; break;
        case 3: settings.cheat_attack = c.value; break;
        default: settings.cheat_speed = c.value; break;
        }
    }
}

/* The folder as given, with a separator added when it has none. A folder
** too long for the slot paths is refused with a line on stderr, never cut:
** the slots then stay unusable for the run. */
static void states_base(const char *dir)
{
    static char base[SETTINGS_PATH_SIZE];
    size_t n = std::strlen(dir);
    // Both kinds of slash count as a separator, so a Windows path that ends in a backslash gets no
    // second one.
    bool sep = n > 0 && (dir[n - 1] == '/' || dir[n - 1] == '\\');
    // An empty folder stays empty: a separator added to it would name the root of the file system.
    int k = std::snprintf(base, sizeof base, "%s%s", dir, sep || n == 0 ? "" : "/");
    // snprintf returns the length the whole text needs, so a value of sizeof base or more means
    // that base holds a cut path. That is tested first, so slot_init never sees one.
    if (k < 0 || (size_t)k >= sizeof base || !slot_init(base)) {
        slot_init(nullptr);
        std::fprintf(stderr, "--states-base: the folder's path is too long: %s\n", dir);
    }
}

/* A pack name that does not fit is refused, never cut to another pack's
** name: the run then has no pack. */
static void texture_pack(const char *name)
{
    // Strictly less, which leaves room for the terminating zero.
    if (std::strlen(name) < sizeof settings.texture_pack) {
        copy_text(settings.texture_pack, sizeof settings.texture_pack, name);
        return;
    }
    settings.texture_pack[0] = 0;
    std::fprintf(stderr, "--texture-pack: the name is longer than %d bytes: no texture pack\n",
                 (int)sizeof settings.texture_pack - 1);
}

// a points at the option's first argument inside argv. The result is GO_ON to carry on parsing, or
// the exit code of the program.
typedef int (*option_fn)(cli_options *o, char **a);

// args is how many argv entries after the name belong to the option, and apply may read no more
// than that. A row with overrides set marks the whole run as having settings from the command
// line.
struct option_row {
    const char *name;
    int args;
    uint8_t overrides;
    option_fn apply;
};

// Lies outside the exit codes 0 and 1. A check that returned -1 would be taken for an ordinary
// option, and the parsing would go on.
enum { GO_ON = -1 };

// SET adds the return of GO_ON itself; a RUN body must return on every path. The lambdas capture
// nothing, so they convert to plain function pointers. Statements in a body are separated by
// semicolons, since a comma outside parentheses would split the macro's argument.
#define SET(body) [](cli_options *o, char **a) -> int { (void)o; (void)a; body; return GO_ON; }
#define RUN(body) [](cli_options *o, char **a) -> int { (void)o; (void)a; body; }

// Choices wrap and amounts clamp: "--hdr 5" gives 5 mod 3 = 2, while "--volume 250" gives 100.
// Texts put into o are pointers into argv, not copies, so argv must outlive o. Some tool rows also
// change settings, such as internal_scale, but do not set the overrides mark. A check that ends
// the program runs as soon as it is reached, so it sees only the options to its left.
static const option_row option_table[] = {
    /* setting overrides for this run */
    {"--widescreen", 1, 1, SET(settings.widescreen = flag(a[0]))},
    {"--overclock", 1, 1, SET(settings.overclock = clamped(a[0], 100, 400))},
    {"--sharpen", 1, 1, SET(settings.sharpen = cli_number(a[0]) & 3)},
    {"--merged", 1, 1, SET(settings.merged_pass = flag(a[0]))},
    {"--avx2", 1, 1, SET(settings.avx2 = flag(a[0]))},
    {"--hdr", 1, 1, SET(settings.hdr_look = cli_mod(cli_number(a[0]), 3))},
    {"--dynlight", 1, 1, SET(settings.dynamic_light = cli_mod(cli_number(a[0]), 3))},
    {"--tone", 1, 1, SET(settings.color_tone = cli_mod(cli_number(a[0]), 4))},
    {"--color-blind", 1, 1, SET(settings.color_blind = cli_mod(cli_number(a[0]), 4))},
    {"--lighting", 1, 1, SET(settings.lighting = cli_mod(cli_number(a[0]), 3))},
    {"--elements", 1, 1, SET(settings.elements = flag(a[0]))},
    {"--footsteps", 1, 1, SET(settings.footsteps = flag(a[0]))},
    {"--combat", 1, 1, SET(settings.combat_info = cli_mod(cli_number(a[0]), 3))},
    {"--randomizer", 2, 1, SET(settings.randomizer = cli_mod(cli_number(a[0]), 3);
                               settings.randomizer_seed = (uint32_t)std::strtoll(a[1], nullptr, 10))},
    {"--play-timer", 1, 1, SET(settings.play_timer = flag(a[0]))},
    {"--water", 1, 1, SET(settings.water = flag(a[0]))},
    {"--texture-pack", 1, 1, SET(texture_pack(a[0]))},
    {"--dump-tiles", 1, 1, SET(settings.dump_tiles = flag(a[0]))},
    {"--scaler", 1, 1, SET(settings.scaler = cli_mod(cli_number(a[0]), 3))},
    {"--audio", 1, 1, SET(settings.audio = cli_mod(cli_number(a[0]), 3))},
    {"--volume", 1, 1, SET(settings.volume = clamped(a[0], 0, 100))},
    {"--filter", 1, 1, SET(settings.filter = cli_mod(cli_number(a[0]), 4))},
    {"--slot", 1, 1, SET(settings.state_slot = clamped(a[0], 1, 9))},
    {"--cheat", 1, 1, SET(set_cheat(a[0]))},
    {"--outfit", 1, 1, SET(outfit_ini_load("outfit_colors", a[0]); settings.outfit = 1)},
    {"--outfit-anims", 1, 1, SET(outfit_ini_load("outfit_anims", a[0]))},
    /* run set-up */
    {"--headless", 1, 0, SET(o->headless = cli_number(a[0]))},
    {"--no-launcher", 0, 0, SET(o->no_launcher = 1)},
    {"--gpu-api", 1, 0, SET(o->gpu_api = a[0])},
    {"--interpret", 0, 0, SET(machine_opts.native = 0)},
    {"--verify", 0, 0, SET(machine_opts.verify = 1)},
    {"--hide-layers", 1, 0, SET(vdp_opts.hide_layers = cli_number(a[0]) & 7)},
    {"--trace-vram", 2, 0, SET(vdp_trace_lo = hex(a[0]); vdp_trace_hi = hex(a[1]))},
    {"--sound-log", 0, 0, SET(sound_log = 1)},
    {"--fx-stress", 0, 0, SET(fx_stress = 1)},
    {"--poke", 1, 0, SET(cheats_add_codes(a[0]))},
    {"--states-base", 1, 0, SET(states_base(a[0]))},
    {"--load", 1, 0, SET(o->load_slot = cli_number(a[0]))},
    {"--save-to", 1, 0, SET(o->save_slot = cli_number(a[0]))},
    {"--press", 1, 0, SET(add_presses(a[0]))},
    {"--watch", 1, 0, SET(add_watches(o, a[0]))},
    /* tool requests */
    {"--shot", 1, 0, SET(o->shot = a[0])},
    {"--wav", 1, 0, SET(o->wav = a[0])},
    {"--hash-log", 1, 0, SET(o->hash_log = a[0])},
    {"--dump", 1, 0, SET(o->dump = a[0])},
    {"--shots", 2, 0, SET(o->shots_every = cli_number(a[0]); o->shots_dir = a[1])},
    {"--pc-profile", 1, 0, SET(o->pc_profile = cli_number(a[0]))},
    {"--patch-check", 0, 0, SET(o->patch_check = 1)},
    {"--state-check", 2, 0, SET(o->state_a = cli_number(a[0]); o->state_b = cli_number(a[1]))},
    {"--rewind-check", 1, 0, SET(o->rewind_check = cli_number(a[0]); o->rewind_given = 1)},
    {"--switch-language", 2, 0, SET(o->switch_frame = cli_number(a[0]); o->switch_id = a[1])},
    {"--bench", 1, 0, SET(o->bench = cli_number(a[0]))},
    {"--sprite-check", 3, 0, SET(o->sprite_check = cli_number(a[0]); o->sprite_dir = a[1];
                                 settings.internal_scale = clamped(a[2], 1, 6); settings.smooth_motion = 1)},
    {"--motion-check", 0, 0, SET(o->motion_check = 1; settings.smooth_motion = 1)},
    {"--smooth-check", 2, 0, SET(o->smooth_dir = a[0]; settings.internal_scale = clamped(a[1], 1, 6);
                                 settings.smooth_motion = 1)},
    {"--hd-shot", 2, 0, SET(o->hd_shot = a[0]; settings.internal_scale = clamped(a[1], 1, 6))},
    {"--objects", 0, 0, SET(o->objects = 1)},
    {"--outfit-check", 1, 0, SET(o->outfit_check = a[0])},
    {"--filter-shot", 4, 0, SET(o->filter_shot = a[0]; o->filter_w = clamped(a[1], 1, CLI_PICTURE_MAX);
                                o->filter_h = clamped(a[2], 1, CLI_PICTURE_MAX); o->filter_kind = cli_mod(cli_number(a[3]), 4))},
    {"--gpu-shot", 2, 0, SET(o->gpu_shot_1 = a[0]; o->gpu_shot_2 = a[1])},
    {"--save-preview", 0, 0, SET(o->save_preview = 1)},
    {"--menu-shot", 3, 0, SET(o->menu_shot = a[0]; o->menu_w = clamped(a[1], 1, CLI_PICTURE_MAX);
                              o->menu_h = clamped(a[2], 1, CLI_PICTURE_MAX))},
    {"--controls-shot", 0, 0, SET(o->controls_shot = 1)},
    {"--outfit-shot", 0, 0, SET(o->outfit_shot = 1)},
    {"--menu-tab", 2, 0, SET(o->menu_tab = cli_number(a[0]); o->menu_row = cli_number(a[1]))},
    {"--window-test", 2, 0, RUN(if (!seconds_arg("--window-test", a[0], &o->window_test_s)) return 1;
                                o->window_test_png = a[1]; return GO_ON)},
    {"--launcher-shot", 4, 0, RUN(if (!seconds_arg("--launcher-shot", a[3], &o->launcher_seconds)) return 1;
                                  o->launcher_shot = a[0]; o->launcher_width = clamped(a[1], 0, 8192);
                                  o->launcher_tab = truncated(a[2]); return GO_ON)},
    /* checks that end the program */
    {"--launcher-music-check", 1, 0, RUN(apply_settings(); return launcher_music_check(cli_number(a[0])))},
    {"--ost-check", 1, 0, RUN(apply_settings(); return launcher_ost_check(cli_number(a[0])))},
    {"--png-check", 1, 0, RUN(return png_check(a[0]))},
    {"--randomizer-check", 0, 0, RUN(return cheats_randomizer_check())},
    {"--input-check", 1, 0, RUN(return input_check(a[0]))},
};

void cli_defaults(cli_options *o)
{
    *o = cli_options{};
    // These start at -1 because 0 is a number the command line can give, and the default has to
    // differ from it.
    o->state_a = o->state_b = -1;
    o->menu_tab = -1;
    o->switch_frame = -1;
    // The press table lies outside o, so the assignment above does not clear it.
    press_count = 0;
}

// Call cli_defaults on o first: this only changes what the arguments name. Returns GO_ON when the
// program should carry on, otherwise the code to exit with.
int cli_parse(int argc, char **argv, cli_options *o)
{
    for (int i = 1; i < argc; i++) {
        const option_row *row = nullptr;
        for (const option_row &r : option_table)
            if (std::strcmp(argv[i], r.name) == 0) row = &r;
        // An argument that matches no row is taken as the ROM path, and so is an option with too
        // few arguments left: "--volume" as the last word has i + 1 equal to argc. The test also
        // guarantees that apply finds all its arguments in argv.
        if (!row || i + row->args >= argc) {
            /* A path that does not fit is kept aside, never cut: the ROM load
            ** refuses it with its message. */
            bool fits = std::strlen(argv[i]) < sizeof settings.rom_path;
            copy_text(settings.rom_path, sizeof settings.rom_path, fits ? argv[i] : "");
            // Set anew for each path, so when several are given the last one decides, and a path
            // that fits clears the mark of an earlier one that did not.
            o->rom_too_long = fits ? nullptr : argv[i];
            o->rom_from_cli = 1;
            continue;
        }
        if (row->overrides) o->overrides = 1;
        int code = row->apply(o, argv + i + 1);
        if (code != GO_ON) return code;
        // Steps over the arguments, and the loop adds one for the name: "--randomizer 1 77" at i =
        // 3 uses entries 4 and 5 and goes on at 6.
        i += row->args;
    }
    return GO_ON;
}
