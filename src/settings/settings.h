/*
** The user's settings: the global record `settings` that every subsystem
** reads directly, its defaults, the text file settings.ini that stores it,
** and the small services around the ROM paths held in it (folder scan,
** taking a ROM, the version-id index) and the widescreen extra width.
*/
#ifndef SV_SETTINGS_H
#define SV_SETTINGS_H

#include <atomic>
#include <cstdint>

enum { SETTINGS_PATH_SIZE = 1024, SETTINGS_VERSIONS = 6, SETTINGS_ACTIONS = 11, SETTINGS_FIND_MAX = 32 };
/* settings.ini is read through a buffer of this size: a longer line is skipped. */
enum { SETTINGS_LINE_SIZE = 1200 };

/* Booleans are one byte holding 0 or 1; ints are signed 32-bit. Field
** names are the settings.ini keys, except rom_by_version ("rom_us" to
** "rom_jp"), aspect_w/aspect_h ("aspect"), keys/buttons ("key_"/"pad_"
** lines) and the outfit fields. */
struct user_settings {
    char rom_path[SETTINGS_PATH_SIZE];
    char rom_by_version[SETTINGS_VERSIONS][SETTINGS_PATH_SIZE];
    char language[8];
    uint8_t widescreen;
    int32_t aspect_w, aspect_h;
    uint8_t fullscreen;
    uint8_t integer_scale;
    uint8_t no_sprite_limit;
    int32_t internal_scale;
    uint8_t smooth_motion;
    int32_t filter;
    int32_t sharpen;
    int32_t scaler;
    int32_t lighting;
    int32_t hdr_look;
    int32_t dynamic_light;
    int32_t color_tone;
    int32_t color_blind;
    uint8_t elements;
    uint8_t footsteps;
    uint8_t water;
    int32_t combat_info;
    int32_t rumble;
    int32_t fast_speed;
    uint8_t play_timer;
    char texture_pack[64];
    uint8_t dump_tiles;
    int32_t audio;
    int32_t overclock;
    int32_t window_scale;
    uint8_t rewind;
    int32_t rewind_mb;
    int32_t state_slot;
    uint8_t show_launcher;
    uint8_t launcher_music;
    int32_t ost_mode;
    int32_t ost_track;
    int32_t volume;
    int32_t keys[SETTINGS_ACTIONS];
    int32_t buttons[SETTINGS_ACTIONS];
    uint8_t cheat_health;
    uint8_t cheat_spirit;
    uint8_t cheat_weapons;
    int32_t cheat_attack;
    int32_t cheat_speed;
    int32_t randomizer;
    uint32_t randomizer_seed;
    char cheat_codes[512];
    uint8_t perf_stats;
    uint8_t auto_quality;
    uint8_t merged_pass;
    uint8_t avx2;
    uint8_t gpu_effects;
    uint8_t outfit;
    int32_t outfit_colors[8];
    int32_t outfit_anims[8];
};

extern user_settings settings;

/* The launcher's music thread reads launcher_music, ost_track, ost_mode,
** volume and audio while the main thread may change them, so those reads
** and the option model's writes move each value whole, as relaxed atomics
** (a plain access on both sides would be a data race). */
static inline int32_t settings_shared(const int32_t &field)
{
    return std::atomic_ref<int32_t>(const_cast<int32_t &>(field)).load(std::memory_order_relaxed);
}
static inline uint8_t settings_shared(const uint8_t &field)
{
    return std::atomic_ref<uint8_t>(const_cast<uint8_t &>(field)).load(std::memory_order_relaxed);
}
static inline void settings_shared_set(int32_t &field, int32_t value)
{
    std::atomic_ref<int32_t>(field).store(value, std::memory_order_relaxed);
}
static inline void settings_shared_set(uint8_t &field, uint8_t value)
{
    std::atomic_ref<uint8_t>(field).store(value, std::memory_order_relaxed);
}
static_assert(alignof(user_settings) >= std::atomic_ref<int32_t>::required_alignment);

/* The internal scales, in order: the options step through them and the
** quality controller moves between them. */
enum { SETTINGS_SCALE_STEPS = 5 };
extern const int settings_scale_steps[SETTINGS_SCALE_STEPS];

/* The base folder for the texture-pack option; empty until settings_set_base. */
extern char base_dir[SETTINGS_PATH_SIZE];

/* Resets bindings and outfit, then reads the file at `path` into `settings`
** and brings every value into range. A file that does not open (or is no
** regular file) leaves the rest of the record as it was and checks nothing.
** A line longer than SETTINGS_LINE_SIZE - 1 bytes, and a ROM path longer
** than its field, are skipped whole with a line on stderr. */
void settings_load(const char *path);

/* Writes the whole record to `path`, replacing the old file only once the
** new one is complete. False (after one line on stderr) when it could not
** be written; the old file is then kept. A text value holding a line break
** is left out (with a line on stderr), so no value can add keys. */
bool settings_save(const char *path);

/* Copies `folder` (NULL counts as empty) into base_dir. False, leaving
** base_dir as it was, when the folder is longer than 1023 bytes. */
bool settings_set_base(const char *folder);

/* Takes the ROM at `path`: stores it as its version's ROM and as rom_path
** and sets language. False, changing nothing, when the file is not a known
** version, cannot be read or its path does not fit the field. */
bool settings_use_rom(const char *path);

/* Files the ROMs found in `folder` under their versions and picks rom_path
** when the current one does not open. */
void settings_find_roms(const char *folder);

/* rom_path is set and the file opens for reading. */
bool settings_have_rom(void);

/* "us" 0, "eu" 1, "fr" 2, "de" 3, "es" 4, "jp" 5 (exact); anything else -1. */
int version_index(const char *id);

/* True for exactly "1", "true" or "on". */
bool parse_bool(const char *text);

/* How many versions have a ROM path (0 to 6). */
int settings_language_count(void);

/* Widescreen extra width in pixels on each side of the 320-pixel picture. */
int settings_extra_width(void);

#endif
