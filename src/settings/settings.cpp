/*
** The settings record and settings.ini. One table lists every key in the
** order the file is written, with its kind, field and the range a loaded
** value must fall in (the options' keys are their registry rows'); loading,
** range checks and saving all walk it. The
** bindings' lines belong to input.cpp and the outfit's to
** outfit_settings.cpp; this module only hands them their keys.
*/
#include "settings.h"

#include "file_io.h"

#include "option_registry.h"

#include "input.h"
#include "outfit_settings.h"
#include "rom.h"
#include "rom_search.h"
#include "user_file.h"
#include "vdp.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const int settings_scale_steps[SETTINGS_SCALE_STEPS] = {1, 2, 3, 4, 6};

/* Constant-initialised, so static initialisers elsewhere see the defaults. */
constinit user_settings settings = []() constexpr {
    user_settings s{};
    s.aspect_w = 16;
    s.aspect_h = 9;
    s.internal_scale = 1;
    s.overclock = 100;
    s.window_scale = 4;
    s.rewind = 1;
    s.rewind_mb = 64;
    s.state_slot = 1;
    s.show_launcher = 1;
    s.launcher_music = 1;
    s.ost_track = -1;
    s.volume = 100;
    s.avx2 = 1;
    for (int i = 0; i < 8; i++)
        s.outfit_colors[i] = -1;
    const int keys[SETTINGS_ACTIONS] = {82, 81, 80, 79, 29, 27, 6, 40, 42, 41, 43};
    const int buttons[SETTINGS_ACTIONS] = {11, 12, 13, 14, 2, 0, 1, 6, 9, 4, 10};
    for (int i = 0; i < SETTINGS_ACTIONS; i++) {
        s.keys[i] = keys[i];
        s.buttons[i] = buttons[i];
    }
    return s;
}();

char base_dir[SETTINGS_PATH_SIZE];

static const char *const version_ids[SETTINGS_VERSIONS] = {"us", "eu", "fr", "de", "es", "jp"};

/* The lines that are no option's: the ROM paths, the slot, the player's
** track, the randomizer's seed and the RAM codes. The options' lines come
** from the registry; both are written in `order`. */
#define F(field) offsetof(user_settings, field)
static constexpr option_ini own_keys[] = {
    {0, "rom_path", K_TEXT, F(rom_path), sizeof(user_settings::rom_path), 0, 0, 0, {}, false},
    {20, "rom_", K_ROMS, F(rom_by_version), SETTINGS_PATH_SIZE, 0, 0, 0, {}, false},
    {150, "state_slot", K_INT, F(state_slot), 0, 1, 9, 1, {}, false},
    {420, "ost_track", K_INT, F(ost_track), 0, -1, 255, -1, {}, false},
    {490, "randomizer_seed", K_U32, F(randomizer_seed), 0, 0, 0, 0, {}, false},
    {500, "cheat_codes", K_CODES, F(cheat_codes), sizeof(user_settings::cheat_codes), 0, 0, 0, {}, false},
};
#undef F

/* A line of the file; middle: a word key whose value shows the middle word
** for every value but 0 and 2 (the scaler). */
struct key_spec : option_ini {
    bool middle;
};

constexpr int count_keys()
{
    int n = (int)(sizeof own_keys / sizeof own_keys[0]);
    for (const option_row &r : option_rows) n += r.ini.kind != K_NONE;
    return n;
}

static constexpr auto sorted_keys = [] {
    struct table {
        key_spec k[count_keys()];
    } t{};
    int n = 0;
    auto add = [&](const option_ini &ini, bool middle) {
        int i = n++;
        while (i > 0 && t.k[i - 1].order > ini.order) {
            t.k[i] = t.k[i - 1];
            i--;
        }
        t.k[i] = key_spec{ini, middle};
    };
    for (const option_ini &k : own_keys) add(k, false);
    for (const option_row &r : option_rows)
        if (r.ini.kind != K_NONE) add(r.ini, r.model.middle_default);
    return t;
}();

/* The keys in file order. */
static constexpr const key_spec (&keys)[count_keys()] = sorted_keys.k;

static char *field(const key_spec &k)
{
    return reinterpret_cast<char *>(&settings) + k.offset;
}

static int32_t *int_field(const key_spec &k)
{
    return reinterpret_cast<int32_t *>(field(k));
}

/* The decimal prefix of text as a saturated 32-bit int; 0 without one.
** *end (when given) is where the number stopped. */
static int32_t parse_int(const char *text, const char **end)
{
    char *stop;
    errno = 0;
    long long v = std::strtoll(text, &stop, 10);
    if (end)
        *end = stop;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return (int32_t)v;
}

/* Unsigned decimal prefix: a negative number wraps as strtoul's does on a
** 32-bit long; more than 32 bits saturates. */
static uint32_t parse_u32(const char *text)
{
    long long v = std::strtoll(text, nullptr, 10);
    if (v > (long long)UINT32_MAX)
        return UINT32_MAX;
    return (uint32_t)v;
}

static void copy_text(char *dst, size_t size, const char *src)
{
    size_t n = std::strlen(src);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

bool parse_bool(const char *text)
{
    return text && (!std::strcmp(text, "1") || !std::strcmp(text, "true") || !std::strcmp(text, "on"));
}

int version_index(const char *id)
{
    if (!id)
        return -1;
    for (int i = 0; i < SETTINGS_VERSIONS; i++)
        if (!std::strcmp(id, version_ids[i]))
            return i;
    return -1;
}

/* A path value that fits its 1024-byte field; a longer one is refused
** whole, with a line on stderr, instead of being cut. */
static bool path_fits(const char *key, const char *value)
{
    if (std::strlen(value) < SETTINGS_PATH_SIZE)
        return true;
    std::fprintf(stderr, "settings: %s is longer than %d bytes and was skipped\n", key, SETTINGS_PATH_SIZE - 1);
    return false;
}

/* Applies one key=value line; false when no key of the table takes it. */
static bool load_key(const char *key, const char *value)
{
    for (const key_spec &k : keys) {
        switch (k.kind) {
        case K_ROMS:
            if (!std::strncmp(key, "rom_", 4)) {
                int v = version_index(key + 4);
                if (v >= 0) {
                    if (path_fits(key, value))
                        copy_text(settings.rom_by_version[v], SETTINGS_PATH_SIZE, value);
                    return true;
                }
            }
            continue;
        case K_ASPECT:
            if (!std::strcmp(key, k.key)) {
                const char *end;
                settings.aspect_w = parse_int(value, &end);
                if (*end == ':')
                    settings.aspect_h = parse_int(end + 1, nullptr);
                return true;
            }
            continue;
        default:
            break;
        }
        if (std::strcmp(key, k.key))
            continue;
        switch (k.kind) {
        case K_TEXT:
            /* A cut path would name another file, a cut pack name another pack. */
            if (k.offset == offsetof(user_settings, rom_path) && !path_fits(key, value))
                break;
            if (k.offset == offsetof(user_settings, texture_pack) && std::strlen(value) >= k.size) {
                std::fprintf(stderr, "settings: texture_pack is longer than %d bytes: no texture pack\n",
                             (int)k.size - 1);
                field(k)[0] = 0;
                break;
            }
            copy_text(field(k), k.size, value);
            break;
        case K_CODES:
            copy_text(field(k), k.size, value);
            break;
        case K_BOOL:
            *reinterpret_cast<uint8_t *>(field(k)) = parse_bool(value);
            break;
        case K_INT:
        case K_SCALE:
            *int_field(k) = parse_int(value, nullptr);
            break;
        case K_U32:
            *reinterpret_cast<uint32_t *>(field(k)) = parse_u32(value);
            break;
        case K_WORD: {
            int found = -1;
            for (int i = 0; i < k.words.n; i++)
                if (!std::strcmp(value, k.words.w[i]))
                    found = i;
            if (found >= 0)
                *int_field(k) = found;
            else if (!k.unknown_keeps)
                *int_field(k) = 0;
            break;
        }
        default:
            break;
        }
        return true;
    }
    return false;
}

static void check_ranges(void)
{
    if (settings.aspect_w < 1 || settings.aspect_h < 1) {
        settings.aspect_w = 16;
        settings.aspect_h = 9;
    }
    for (const key_spec &k : keys) {
        int32_t *v = int_field(k);
        if (k.kind == K_INT || k.kind == K_WORD) {
            if (*v < k.lo || *v > k.hi)
                *v = k.fallback;
        } else if (k.kind == K_SCALE) {
            if (*v != 1 && *v != 2 && *v != 3 && *v != 4 && *v != 6)
                *v = k.fallback;
        }
    }
}

/* True when fgets got a whole line: it ends in a newline, or the file
** ends right after it. Otherwise the rest of the line is read and dropped,
** so its tail is never taken for a line of its own. */
static bool whole_line(FILE *f, const char *line)
{
    size_t n = std::strlen(line);
    if (n < SETTINGS_LINE_SIZE - 1 || line[n - 1] == '\n')
        return true;
    int c = std::fgetc(f);
    if (c == '\n' || c == EOF)
        return true;
    while (c != '\n' && c != EOF)
        c = std::fgetc(f);
    return false;
}

void settings_load(const char *path)
{
    input_defaults();
    outfit_defaults();
    FILE *f = file_open_read(path, nullptr);
    if (!f)
        return;
    char line[SETTINGS_LINE_SIZE];
    int number = 0;
    while (std::fgets(line, sizeof line, f)) {
        number++;
        if (!whole_line(f, line)) {
            std::fprintf(stderr, "settings: line %d of %s is longer than %d bytes and was skipped\n", number,
                         path, SETTINGS_LINE_SIZE - 1);
            continue;
        }
        line[std::strcspn(line, "\r\n")] = 0;
        if (line[0] == '#' || line[0] == ';')
            continue;
        char *eq = std::strchr(line, '=');
        if (!eq)
            continue;
        *eq = 0;
        const char *key = line, *value = eq + 1;
        if (!load_key(key, value) && !input_ini_load(key, value))
            outfit_ini_load(key, value);
    }
    std::fclose(f);
    check_ranges();
    int v = version_index(settings.language);
    if (v >= 0 && settings.rom_by_version[v][0])
        copy_text(settings.rom_path, sizeof settings.rom_path, settings.rom_by_version[v]);
}

/* The word a word key writes; values outside the list write the first
** word, so a stray value cannot index past the table. */
static const char *word_of(const key_spec &k, int32_t v)
{
    if (k.middle)
        return v == 2 ? k.words.w[2] : v == 0 ? k.words.w[0] : k.words.w[1];
    return (v >= 0 && v < k.words.n) ? k.words.w[v] : k.words.w[0];
}

/* Writes key=value unless the value holds a line break, which would end
** the line early and add keys of its own: such a value is left out. */
static void write_text(FILE *f, const char *prefix, const char *key, const char *value)
{
    if (std::strpbrk(value, "\r\n")) {
        std::fprintf(stderr, "settings: %s%s holds a line break and was not saved\n", prefix, key);
        return;
    }
    std::fprintf(f, "%s%s=%s\n", prefix, key, value);
}

static void write_keys(FILE *f)
{
    std::fprintf(f, "# Sandveil Recomp settings\n");
    for (const key_spec &k : keys) {
        switch (k.kind) {
        case K_TEXT:
            write_text(f, "", k.key, field(k));
            break;
        case K_ROMS:
            for (int i = 0; i < SETTINGS_VERSIONS; i++)
                if (settings.rom_by_version[i][0])
                    write_text(f, "rom_", version_ids[i], settings.rom_by_version[i]);
            break;
        case K_BOOL:
            std::fprintf(f, "%s=%d\n", k.key, *reinterpret_cast<uint8_t *>(field(k)) ? 1 : 0);
            break;
        case K_ASPECT:
            std::fprintf(f, "aspect=%d:%d\n", settings.aspect_w, settings.aspect_h);
            break;
        case K_INT:
        case K_SCALE:
            std::fprintf(f, "%s=%d\n", k.key, *int_field(k));
            break;
        case K_U32:
            std::fprintf(f, "%s=%u\n", k.key, *reinterpret_cast<uint32_t *>(field(k)));
            break;
        case K_WORD:
            std::fprintf(f, "%s=%s\n", k.key, word_of(k, *int_field(k)));
            break;
        case K_CODES:
            std::fprintf(f, "# Extra RAM codes held every frame: FFxxxx:VV (byte) or FFxxxx:VVVV (word), "
                            "comma-separated\n");
            write_text(f, "", k.key, field(k));
            break;
        case K_NONE:
            break;
        }
    }
    input_ini_save(f);
    outfit_ini_save(f);
}

bool settings_save(const char *path)
{
    if (!path || !*path)
        return false;
    auto fill = [](FILE *f, void *) {
        write_keys(f);
        return true;
    };
    return user_file_write(path, fill, nullptr, true);
}

bool settings_set_base(const char *folder)
{
    if (!folder)
        folder = "";
    if (std::strlen(folder) >= sizeof base_dir)
        return false;
    copy_text(base_dir, sizeof base_dir, folder);
    return true;
}

static bool file_opens(const char *path)
{
    if (!path || !*path)
        return false;
    FILE *f = file_open_read(path, nullptr);
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

/* Stores a ROM path of version v as its entry and as rom_path. */
static void take_rom(int v, const char *path)
{
    char copy[SETTINGS_PATH_SIZE];
    copy_text(copy, sizeof copy, path);
    copy_text(settings.rom_by_version[v], SETTINGS_PATH_SIZE, copy);
    copy_text(settings.rom_path, sizeof settings.rom_path, copy);
    copy_text(settings.language, sizeof settings.language, version_ids[v]);
}

bool settings_use_rom(const char *path)
{
    /* A path that does not fit its field is never stored cut. */
    if (!path || std::strlen(path) >= SETTINGS_PATH_SIZE)
        return false;
    const game_version *g = bus_rom_version(path);
    int v = g ? version_index(g->id) : -1;
    if (v < 0)
        return false;
    take_rom(v, path);
    return true;
}

static char find_list[SETTINGS_FIND_MAX][SETTINGS_PATH_SIZE];

void settings_find_roms(const char *folder)
{
    int n = rom_files_in(folder, find_list, SETTINGS_FIND_MAX);
    for (int i = 0; i < n; i++) {
        char *path = find_list[i];
#ifdef _WIN32
        for (char *p = path; *p; p++)
            if (*p == '\\')
                *p = '/';
#endif
        bool known = false;
        for (int v = 0; v < SETTINGS_VERSIONS; v++)
            known = known || !std::strcmp(path, settings.rom_by_version[v]);
        if (known)
            continue;
        const game_version *g = bus_rom_version(path);
        int v = g ? version_index(g->id) : -1;
        if (v < 0)
            continue;
        if (settings.rom_by_version[v][0] && file_opens(settings.rom_by_version[v]))
            continue;
        copy_text(settings.rom_by_version[v], SETTINGS_PATH_SIZE, path);
    }
    if (file_opens(settings.rom_path))
        return;
    const char *pick = nullptr;
    int lang = version_index(settings.language);
    if (lang >= 0 && file_opens(settings.rom_by_version[lang]))
        pick = settings.rom_by_version[lang];
    for (int v = 0; !pick && v < SETTINGS_VERSIONS; v++)
        if (file_opens(settings.rom_by_version[v]))
            pick = settings.rom_by_version[v];
    if (pick)
        settings_use_rom(pick);
}

bool settings_have_rom(void)
{
    return file_opens(settings.rom_path);
}

int settings_language_count(void)
{
    /* A table may hold more than one record of an id; each counts once. */
    bool seen[SETTINGS_VERSIONS] = {};
    int n = 0;
    for (int i = 0; i < game_version_count; i++) {
        int v = version_index(game_versions[i]->id);
        if (v < 0 || seen[v])
            continue;
        seen[v] = true;
        n += settings.rom_by_version[v][0] != 0;
    }
    return n;
}

int settings_extra_width(void)
{
    if (settings.widescreen != 1 || settings.aspect_h == 0)
        return 0;
    double a = settings.aspect_w * 224.0 / settings.aspect_h / VDP_PIXEL_ASPECT + 0.5;
    if (a < 319.0)
        return 0;
    if (a >= 2147483647.0) /* beyond int: certainly wider than the cap */
        return 80;
    int w = (((int)a - 320) / 2) & ~1;
    return w > 80 ? 80 : w;
}
