/*
** Cheats, RAM codes and the randomizer. cheats_frame runs once per frame
** before the machine does: it hands the cheat settings to the game
** patches, tops up the hero while he is in play, and writes the RAM codes
** of the settings and of the command line. random_drop_swap maps an item
** to another of its group by a hash of the seed, the current area and the
** object, so the same game gives the same items on every machine.
*/
#include "cheats.h"

#include "bus.h"
#include "game_ram.h"
#include "patches.h"
#include "settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

cheat_code codes[CHEAT_MAX_CODES];
int code_count;
cheat_code user_codes[CHEAT_MAX_CODES];
int user_count;
char user_spec[CHEAT_TEXT_SIZE];
uint8_t weapon_id[8];
uint8_t weapon_uses[8];

// Ids of one group swap only among themselves. Id 9 is missing from the weapons, so
// random_drop_swap returns it unchanged, although keep_weapons tops it up. The lengths 13 and 10
// are repeated as literals in random_drop_swap and must change with the tables.
static const uint8_t restoratives[13] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
static const uint8_t weapons[10] = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12};

enum : uint32_t {
    IN_PLAY = game_ram_at(GAME_ACTORS),
    HEALTH_MAX = game_ram_at(GAME_HEALTH_MAX),
    HEALTH = game_ram_at(GAME_HEALTH),
    SPIRIT_MAX = game_ram_at(GAME_SPIRIT_MAX),
    SPIRIT = game_ram_at(GAME_SPIRIT),
    WEAPON_SLOTS = game_ram_at(GAME_WEAPON_SLOTS),
    AREA_ID = game_ram_at(GAME_AREA_ID),
};

static uint32_t ram16(uint32_t off)
{
    return (uint32_t)bus.ram[off & 0xFFFF] << 8 | bus.ram[(off + 1) & 0xFFFF];
}

static void ram16_set(uint32_t off, uint32_t v)
{
    bus.ram[off & 0xFFFF] = (uint8_t)(v >> 8);
    bus.ram[(off + 1) & 0xFFFF] = (uint8_t)v;
}

// Reads hex pairs "address:value" separated by spaces and at most one comma. The first malformed
// pair ends the parse, and the pairs before it stay. "FF1234:0063, 5678:9" gives offset 0x1234
// with the word 0x0063, then offset 0x5678 with the byte 9.
int cheats_parse(const char *text, cheat_code *out, int max)
{
    int n = 0;
    const char *p = text;
    while (n < max && *p) {
        char *end;
        /* 64 bits, so an overlong address means the same everywhere. */
        unsigned long long address = std::strtoull(p, &end, 16);
        if (*end != ':') break;
        const char *v = end + 1;
        unsigned long long value = std::strtoull(v, &end, 16);
        if (end == v) break;
        out[n].offset = (uint16_t)address;
        out[n].value = (uint16_t)value;
        // The written length picks the width, not the magnitude: "63" writes one byte, "0063" a
        // word whose high byte is 0.
        out[n].word = end - v >= 3 ? 1 : 0;
        n++;
        p = end;
        while (*p == ' ') p++;
        if (*p == ',') p++;
        while (*p == ' ') p++;
    }
    return n;
}

int cheats_add_codes(const char *text)
{
    if (!text || !*text) return 0;
    // Passing only the room left keeps the array in bounds; once it is full, nothing is added and
    // the result is 0.
    int added = cheats_parse(text, codes + code_count, CHEAT_MAX_CODES - code_count);
    code_count += added;
    return added;
}

void cheats_clear_codes(void)
{
    code_count = 0;
}

static void top_up(uint32_t max_off, uint32_t value_off)
{
    uint32_t m = ram16(max_off);
    // A maximum outside 1 to 999 is not taken as real and nothing is written. With a maximum of
    // 120, a value of 75 becomes 120, while 130 stays.
    if (m >= 1 && m <= 999 && ram16(value_off) < m) ram16_set(value_off, m);
}

// Undoes a drop in uses since the previous frame, as long as the slot holds the same id. Id 5
// going from 20 to 19 is put back to 20; id 7 arriving with 19 starts a new baseline. A count of
// 255 is left alone.
static void keep_weapons(void)
{
    for (int k = 0; k < 8; k++) {
        uint32_t id_off = WEAPON_SLOTS + 2 * (uint32_t)k;
        uint8_t id = bus.ram[id_off], uses = bus.ram[id_off + 1];
        if (id >= 2 && id <= 12 && uses != 255) {
            if (id == weapon_id[k] && uses < weapon_uses[k]) {
                uses = weapon_uses[k];
                bus.ram[id_off + 1] = uses;
            }
            // A weapon seen with a single use left is raised to 2, even on the first frame it is
            // seen.
            if (uses == 1) {
                uses = 2;
                bus.ram[id_off + 1] = uses;
            }
        }
        // Stored after the correction, so the next frame compares with the restored count.
        weapon_id[k] = id;
        weapon_uses[k] = uses;
    }
}

static void write_codes(const cheat_code *list, int n)
{
    for (int i = 0; i < n; i++) {
        const cheat_code &c = list[i];
        if (c.word) {
            bus.ram[c.offset] = (uint8_t)(c.value >> 8);
            bus.ram[(c.offset + 1) & 0xFFFF] = (uint8_t)c.value;
        } else {
            bus.ram[c.offset] = (uint8_t)c.value;
        }
    }
}

void cheats_frame(void)
{
    static const int speeds[3] = {100, 150, 200};
    // The text is parsed again only when it differs from the copy in user_spec.
    if (std::strcmp(settings.cheat_codes, user_spec) != 0) {
        std::memcpy(user_spec, settings.cheat_codes, sizeof user_spec);
        user_spec[sizeof user_spec - 1] = 0;
        user_count = 0;
        if (user_spec[0]) user_count = cheats_parse(user_spec, user_codes, CHEAT_MAX_CODES);
    }
    bool in_play = ram16(IN_PLAY) == 0x0002;

    patch_no_damage = settings.cheat_health;
    patch_attack = settings.cheat_attack;
    patch_random = settings.randomizer;
    patch_speed = settings.cheat_speed >= 0 && settings.cheat_speed <= 2 ? speeds[settings.cheat_speed] : 100;

    if (in_play && settings.cheat_health) top_up(HEALTH_MAX, HEALTH);
    if (in_play && settings.cheat_spirit) top_up(SPIRIT_MAX, SPIRIT);
    // Zeroed ids match no weapon from 2 to 12, so counts from before a break are not restored when
    // play resumes.
    if (in_play && settings.cheat_weapons)
        keep_weapons();
    else
        std::memset(weapon_id, 0, sizeof weapon_id);

    // Written last, so a code overrides a top-up of the same address, and a command-line code
    // overrides one from the settings.
    write_codes(user_codes, user_count);
    write_codes(codes, code_count);
}

static int group_index(const uint8_t *group, int n, uint32_t id)
{
    for (int i = 0; i < n; i++)
        if (group[i] == id) return i;
    return -1;
}

uint16_t random_drop_swap(uint16_t item, uint32_t salt)
{
    uint32_t id = item >> 8;
    if (item >= 0x8000 || id == 0) return item;
    const uint8_t *group;
    uint32_t size;
    if (group_index(restoratives, 13, id) >= 0) {
        group = restoratives;
        size = 13;
    } else if (patch_random >= 2 && group_index(weapons, 10, id) >= 0) {
        group = weapons;
        size = 10;
    } else {
        return item;
    }
    const uint32_t prime = 16777619u;
    uint32_t h = settings.randomizer_seed * 0x9E3779B1u;
    // The multiplications wrap at 32 bits by design; the result depends on that width.
    for (uint32_t i = 0; i < 8; i++) h = (h ^ bus.ram[AREA_ID + i]) * prime;
    h = ((h ^ salt) * prime) ^ item;
    h *= prime;
    // The low bits of a product depend only on the low bits of its factors, so the shifts fold
    // high bits down before the modulo.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The low byte is kept: 0x1E01 with a remainder of 4 becomes 0x2201. An item may also map to
    // itself.
    return (uint16_t)((item & 0x00FF) | (group[h % size] << 8));
}

int cheats_randomizer_check(void)
{
    static const uint32_t salts[3] = {0, 0x1234567, 0x2468ACE};
    // The seed stays at 1234 after the run, while patch_random is set back to 0.
    settings.randomizer_seed = 1234;
    for (int mode = 1; mode <= 2; mode++) {
        patch_random = mode;
        std::printf("mode %d:\n", mode);
        for (uint32_t k = 1; k <= 49; k++) {
            std::printf("  %02X ->", (unsigned)k);
            for (uint32_t s : salts)
                std::printf(" %02X", (unsigned)(random_drop_swap((uint16_t)(k << 8 | 1), s) >> 8));
            std::printf("\n");
        }
    }
    patch_random = 0;
    return 0;
}
