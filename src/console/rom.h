/*
** Game versions and ROM loading: reads a raw or zipped 3 MB cartridge
** image, identifies it by SHA-1 against the version table and places it in
** the console. Failures are static message texts, never crashes.
*/
#ifndef SV_ROM_H
#define SV_ROM_H

#include <cstddef>
#include <cstdint>

enum { ROM_SIZE = 3145728, GAME_ADDRESS_COUNT = 54 };

/* A native routine gets its 68000 address and returns the next PC, or a
** negative value to stop running native code in this slice. */
typedef int32_t (*native_routine)(uint32_t address);

struct native_entry {
    uint32_t address;
    native_routine routine;   /* null ends a table */
};

/* One constant record per version of the game. */
struct game_version {
    const char *id;           /* "us", "eu", "fr", "de", "es", "jp" */
    const char *title;
    const char *language;     /* display name of the version's language */
    const char *sha1;         /* 40 lower-case hex digits; empty matches nothing */
    const char *header_name;  /* as the ROM header spells it; empty: unknown */
    int region;               /* 0 USA, 1 Europe (PAL), 2 Japan */
    const native_entry *const *recomp_tables; /* list ended by a null table */
    uint32_t addresses[GAME_ADDRESS_COUNT];
};

/* Slots of game_version::addresses that more than one module names. */
enum {
    ADDR_SPRITES_DONE = 0,
    ADDR_FRAME_DONE = 1,
    ADDR_IDLE_FIRST = 2,      /* 2-9 */
    ADDR_FRAME_CODE_START = 10,
    ADDR_WIDESCREEN_FIRST = 12, /* 12-16 */
    ADDR_OWNER_FIRST = 17,    /* 17-26 */
    ADDR_SOUND_FRAME = 27,
    ADDR_SOUND_COMMAND = 28,
    ADDR_SOUND_TITLE_NOTE = 29,
    ADDR_CULL_FIRST = 30,     /* 30-39 */
    ADDR_CAMERA_FIRST = 40,   /* 40-42 */
    ADDR_HERO_DAMAGE = 43,
    ADDR_ENEMY_DAMAGE_FIRST = 44, /* 44-47 */
    ADDR_SPEED_FIRST = 48,    /* 48-51 */
    ADDR_DROP_ITEM = 52,
    ADDR_PLACED_ITEM = 53,
};

/* The version table: the product's six releases (us, eu, fr, de, es, jp),
** or in test programs the fixture cartridges. Linked from one of the two
** table libraries. */
extern const game_version *const game_versions[];
extern const int game_version_count;

/* The current version; null until a ROM has been loaded. */
extern const game_version *game;
/* Every ROM is read here before it is identified. */
extern uint8_t rom_buf[ROM_SIZE];

/* Reads, identifies and installs the ROM at path. NULL on success (bus ROM
** and `game` replaced); else the message, with bus and `game` unchanged. */
const char *bus_load_rom(const char *path);

/* Reads path into rom_buf and returns its version, or NULL with *message
** set. */
const game_version *read_rom(const char *path, const char **message);

/* The version of a ROM file, or NULL; touches only rom_buf. */
const game_version *bus_rom_version(const char *path);

/* Reads a raw or zipped ROM into target (ROM_SIZE bytes) and its SHA-1
** into hex. False with *message set on failure. */
bool rom_file_read(const char *path, uint8_t *target, char hex[41], const char **message);

/* The whole zip file in a new malloc'd buffer (the caller frees it), or
** NULL when it cannot be read or is shorter than 22 bytes or longer than
** 16 MB. *size is the file's size either way (0 when it cannot be opened). */
uint8_t *zip_load(const char *path, size_t *size);

/* Finds the first plain 3 MB stored or deflated entry and extracts it into
** target; with a null target only reports whether one is there. */
bool zip_rom(const uint8_t *zip, size_t size, uint8_t *target);

/* The record with that id, or NULL. */
const game_version *game_version_by_id(const char *id);

/* The current version's name as its ROM header spells it: the table's,
** else the loaded ROM's own overseas name (48 bytes at 0x150, bytes that
** are not printable ASCII read as spaces, trailing spaces cut), else
** "SANDVEIL" when that is blank. Null without a version. The text lives
** in a static buffer until the next call. */
const char *game_header_name(void);

/* The current version's form of a file name ("save-eu.srm"); unchanged for
** `us` or no version. Cut to size; returns the full formatted length. */
int game_file_name(char *out, size_t size, const char *name);

#endif
