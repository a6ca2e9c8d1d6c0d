// Cheats, RAM codes and the randomizer: code parsing and writing, the
// per-frame cheats, and the randomizer's table against a separate
// implementation of its hash.
#include "bus.h"
#include "cheats.h"
#include "patches.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Saves the whole settings block and starts each test from zeroed RAM, empty code lists and every
// cheat off, so that a test sets only what it needs and leaves nothing behind for the next one.
class Cheats : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = settings;
        std::memset(bus.ram, 0, sizeof bus.ram);
        cheats_clear_codes();
        settings.cheat_codes[0] = 0;
        settings.cheat_health = settings.cheat_spirit = settings.cheat_weapons = 0;
        settings.cheat_attack = settings.cheat_speed = settings.randomizer = 0;
        // The patch parameters and the parsed settings list are derived from the settings inside
        // cheats_frame, so one call is needed before the cleared settings take hold.
        cheats_frame();
    }
    void TearDown() override
    {
        settings = saved;
        cheats_clear_codes();
        std::memset(bus.ram, 0, sizeof bus.ram);
        // No cheats_frame follows the restored settings here, so the patch parameters are put to
        // their off values by hand; for the speed that is 100 percent, not 0.
        patch_no_damage = patch_attack = patch_random = 0;
        patch_speed = 100;
    }
    user_settings saved;
};

// Reads a big-endian word. Each byte's address is masked on its own, so 0xFF1A72 reads bytes
// 0x1A72 and 0x1A73, and a word at 0xFFFFFF takes its second byte from offset 0.
uint32_t word_at(uint32_t a) { return (uint32_t)bus.ram[a & 0xFFFF] << 8 | bus.ram[(a + 1) & 0xFFFF]; }
// The inverse of word_at; bits of v above the low 16 are dropped.
void word_set(uint32_t a, uint32_t v)
{
    bus.ram[a & 0xFFFF] = (uint8_t)(v >> 8);
    bus.ram[(a + 1) & 0xFFFF] = (uint8_t)v;
}

TEST_F(Cheats, CodeTextParses)
{
    struct code { uint16_t offset, value; uint8_t word; };
    // The number of characters after the colon picks the width: up to two make a byte, three or
    // more a word, so "E7" is a byte and "3E7" a word. Address and value both keep their low 16
    // bits, which turns 12345 into 0x2345 and -1 into 0xFFFF.
    struct { const char *text; int count; code first, last; } cases[] = {
        {"FF1A72:3E7", 1, {0x1A72, 0x03E7, 1}, {0x1A72, 0x03E7, 1}},
        {"FF1A72:E7", 1, {0x1A72, 0xE7, 0}, {0x1A72, 0xE7, 0}},
        {"FF0D81:09", 1, {0x0D81, 0x09, 0}, {0x0D81, 0x09, 0}},
        {"FF1A72:003", 1, {0x1A72, 0x3, 1}, {0x1A72, 0x3, 1}},       /* three digits: a word */
        {"FF1A72:12345", 1, {0x1A72, 0x2345, 1}, {0x1A72, 0x2345, 1}},
        {"FFFFFF:1234", 1, {0xFFFF, 0x1234, 1}, {0xFFFF, 0x1234, 1}},
        {"123456789:01", 1, {0x6789, 0x01, 0}, {0x6789, 0x01, 0}},   /* the same on every platform */
        {"FF1A72:05,FF1A74 :06", 1, {0x1A72, 5, 0}, {0x1A72, 5, 0}}, /* space before ':' ends it */
        {"1:2, 3:4 ,5:6 7:8", 4, {1, 2, 0}, {7, 8, 0}},
        {" 0x10:0x5", 1, {0x10, 5, 1}, {0x10, 5, 1}},                 /* "0x5" is three characters */
        {"10:-1", 1, {0x10, 0xFFFF, 0}, {0x10, 0xFFFF, 0}},
        {"1:2,,3:4", 1, {1, 2, 0}, {1, 2, 0}},                        /* a second comma ends it */
        {"FF1A72", 0, {}, {}},
        {"FF1A72:", 0, {}, {}},
        {"FF1A72:xyz", 0, {}, {}},
        {"", 0, {}, {}},
        {"1:2,zz", 1, {1, 2, 0}, {1, 2, 0}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        cheat_code out[CHEAT_MAX_CODES];
        int n = cheats_parse(c.text, out, CHEAT_MAX_CODES);
        ASSERT_EQ(n, c.count);
        // With no codes there is no last entry, and out[n - 1] below would read before the array.
        if (!n) continue;
        EXPECT_EQ(out[0].offset, c.first.offset);
        EXPECT_EQ(out[0].value, c.first.value);
        EXPECT_EQ(out[0].word, c.first.word);
        EXPECT_EQ(out[n - 1].offset, c.last.offset);
        EXPECT_EQ(out[n - 1].value, c.last.value);
        EXPECT_EQ(out[n - 1].word, c.last.word);
    }
}

TEST_F(Cheats, CodesWriteWordsAndBytesEveryFrame)
{
    // `bytes` is how many bytes of `want` are compared from the address upwards. The code at
    // 0xFFFFFF compares one there, as its second byte lands at the other end of RAM and is looked
    // at separately.
    struct { const char *text; uint32_t address; uint8_t want[2]; int bytes; } cases[] = {
        {"FF1A72:3E7", 0xFF1A72, {0x03, 0xE7}, 2},
        {"FF1A72:E7", 0xFF1A72, {0xE7, 0xAA}, 2},     /* the byte after stays */
        {"FFFFFF:1234", 0xFFFFFF, {0x12, 0x00}, 1},
        {"E01000:BEEF", 0xFF1000, {0xBE, 0xEF}, 2},   /* any address names work RAM */
    };
    // Pass 0 gives the code through the settings text, pass 1 through the command line list; both
    // must write the same bytes.
    for (int list = 0; list < 2; list++)
        for (auto &c : cases) {
            SCOPED_TRACE(testing::Message() << list << " " << c.text);
            // A fill other than zero shows a byte code that writes a neighbour: E7 at 0x1A72 must
            // leave AA at 0x1A73.
            std::memset(bus.ram, 0xAA, sizeof bus.ram);
            // Both lists are emptied, or a code of the case before would go on writing beside this
            // one.
            cheats_clear_codes();
            settings.cheat_codes[0] = 0;
            if (list == 0)
                std::snprintf(settings.cheat_codes, sizeof settings.cheat_codes, "%s", c.text);
            else
                EXPECT_EQ(cheats_add_codes(c.text), 1);
            for (int frame = 0; frame < 2; frame++) {
                cheats_frame();
                for (int i = 0; i < c.bytes; i++)
                    EXPECT_EQ(bus.ram[(c.address + i) & 0xFFFF], c.want[i]) << frame << " " << i;
                bus.ram[c.address & 0xFFFF] = 0x55; /* the game writes; the code wins again */
            }
            // The loop above spoils only the byte at the code's own address, so offset 0 still
            // holds what the second frame wrote.
            if (std::string(c.text) == "FFFFFF:1234") {
                EXPECT_EQ(bus.ram[0], 0x34); /* wraps to 0xFF0000 */
            }
        }
}

TEST_F(Cheats, The65thCodeIsIgnoredInBothLists)
{
    std::string text;
    // The list runs 100:1, 101:2 up to 140:41 in hex. No value has more than two digits, so each
    // code writes one byte and leaves its neighbour's alone; the 64th puts 64 at 0x13F and the
    // 65th would put 65 at 0x140.
    for (int i = 0; i < 65; i++) {
        char one[32];
        std::snprintf(one, sizeof one, "%s%X:%X", i ? "," : "", 0x100 + i, i + 1);
        text += one;
    }
    // If the text did not fit, snprintf below would cut it and the 65th code would be missing for
    // the wrong reason.
    ASSERT_LT(text.size(), sizeof settings.cheat_codes);
    EXPECT_EQ(cheats_add_codes(text.c_str()), 64);
    // A full list takes nothing more and reports 0 added.
    EXPECT_EQ(cheats_add_codes("3000:01"), 0);
    EXPECT_EQ(code_count, 64);
    cheats_frame();
    EXPECT_EQ(bus.ram[0x100 + 63], 64);
    EXPECT_EQ(bus.ram[0x100 + 64], 0);
    EXPECT_EQ(bus.ram[0x3000], 0);

    // With the command line list and RAM cleared, the second half shows the settings list's own
    // limit. user_count counts that list, code_count the command line's.
    cheats_clear_codes();
    std::memset(bus.ram, 0, sizeof bus.ram);
    std::snprintf(settings.cheat_codes, sizeof settings.cheat_codes, "%s", text.c_str());
    cheats_frame();
    EXPECT_EQ(user_count, 64);
    EXPECT_EQ(bus.ram[0x100 + 63], 64);
    EXPECT_EQ(bus.ram[0x100 + 64], 0);
}

TEST_F(Cheats, CommandLineCodesAddUpAndWriteAfterTheSettings)
{
    // Each call appends to the list and returns only what it added: 1, 2 and 0 make the 3 in
    // code_count.
    EXPECT_EQ(cheats_add_codes("1000:11"), 1);
    EXPECT_EQ(cheats_add_codes("1001:22, 1002:33"), 2);
    EXPECT_EQ(cheats_add_codes(""), 0);
    EXPECT_EQ(code_count, 3);
    // 1000:99 deliberately meets the command line's 1000:11, so that the order of writing shows.
    std::snprintf(settings.cheat_codes, sizeof settings.cheat_codes, "1000:99,1003:44");
    cheats_frame();
    EXPECT_EQ(bus.ram[0x1000], 0x11); /* the command line's is written last */
    EXPECT_EQ(bus.ram[0x1001], 0x22);
    EXPECT_EQ(bus.ram[0x1002], 0x33);
    EXPECT_EQ(bus.ram[0x1003], 0x44);
    /* A changed setting is parsed again; the old codes go. */
    cheats_clear_codes();
    std::snprintf(settings.cheat_codes, sizeof settings.cheat_codes, "1004:55");
    // The old 1003:44 would put 0x44 back on the next frame if it were still in the list.
    bus.ram[0x1003] = 0;
    cheats_frame();
    EXPECT_EQ(bus.ram[0x1003], 0);
    EXPECT_EQ(bus.ram[0x1004], 0x55);
    EXPECT_EQ(user_count, 1);
    // An emptied text counts as a change too and must leave no parsed codes.
    settings.cheat_codes[0] = 0;
    cheats_frame();
    EXPECT_EQ(user_count, 0);
}

TEST_F(Cheats, SettingsBecomePatchParameters)
{
    // The speed setting is an index: 0, 1 and 2 give 100, 150 and 200 percent, and values outside
    // that range, here 3 and -1, fall back to 100. The other three settings are passed on as they
    // are, even an attack of 3.
    struct { uint8_t health; int attack, speed, random; int want_speed; } cases[] = {
        {0, 0, 0, 0, 100}, {1, 1, 1, 1, 150}, {0, 2, 2, 2, 200}, {1, 3, 3, 0, 100}, {0, 0, -1, 0, 100},
    };
    for (auto &c : cases) {
        settings.cheat_health = c.health;
        settings.cheat_attack = c.attack;
        settings.cheat_speed = c.speed;
        settings.randomizer = c.random;
        cheats_frame();
        EXPECT_EQ(patch_no_damage, c.health);
        EXPECT_EQ(patch_attack, c.attack);
        EXPECT_EQ(patch_speed, c.want_speed) << c.speed;
        EXPECT_EQ(patch_random, c.random);
    }
}

TEST_F(Cheats, HealthAndSpiritAreToppedUpInPlay)
{
    // The value is raised to the maximum only while the word at 0xFF19E8 is 2, the cheat is on and
    // the maximum is from 1 to 999. A maximum of 1000 leaves 40 alone, and a value of 150 above a
    // maximum of 100 is not lowered.
    struct { uint16_t play, max, value; uint8_t on; uint16_t want; } cases[] = {
        {2, 100, 40, 1, 100}, {2, 999, 0, 1, 999}, {2, 1000, 40, 1, 40}, {2, 0, 0, 1, 0},
        {2, 100, 150, 1, 150}, {1, 100, 40, 1, 40}, {2, 100, 40, 0, 40},
    };
    for (int spirit = 0; spirit < 2; spirit++)
        for (auto &c : cases) {
            SCOPED_TRACE(testing::Message() << spirit << " " << c.play << " " << c.max << " " << c.value);
            // Each current value is the word right after its maximum. One cheat is on at a time,
            // so a pass for spirit cannot succeed through the health cheat.
            uint32_t max_at = spirit ? 0xFF1A74 : 0xFF1A70;
            word_set(0xFF19E8, c.play);
            word_set(max_at, c.max);
            word_set(max_at + 2, c.value);
            settings.cheat_health = spirit ? 0 : c.on;
            settings.cheat_spirit = spirit ? c.on : 0;
            cheats_frame();
            EXPECT_EQ(word_at(max_at + 2), c.want);
        }
}

TEST_F(Cheats, WeaponsKeepTheirUses)
{
    settings.cheat_weapons = 1;
    word_set(0xFF19E8, 2);
    // A slot is two bytes from 0xFF0D80 on, the weapon's id and then its uses, so slot 3 lies at
    // 0xFF0D86 and 0xFF0D87.
    auto slot = [](int k, uint8_t id, uint8_t uses) {
        bus.ram[0x0D80 + 2 * k] = id;
        bus.ram[0x0D81 + 2 * k] = uses;
    };
    auto uses = [](int k) { return bus.ram[0x0D81 + 2 * k]; };
    slot(0, 5, 5);
    slot(1, 12, 1);
    slot(2, 13, 1);  /* not a weapon id */
    slot(3, 4, 255); /* not counted */
    cheats_frame();
    EXPECT_EQ(uses(1), 2); /* never down to the last use */
    EXPECT_EQ(uses(2), 1);
    EXPECT_EQ(uses(3), 255);
    // The id is the same and the count fell from 5 to 4, which is taken as a use and undone.
    slot(0, 5, 4);
    cheats_frame();
    EXPECT_EQ(uses(0), 5); /* set back */
    slot(0, 6, 3);         /* a new weapon: taken as it is */
    cheats_frame();
    EXPECT_EQ(uses(0), 3);
    // The remembered 3 comes back, not the 2 that slot 1 was raised to: for a known weapon the
    // memory decides.
    slot(0, 6, 1);
    cheats_frame();
    EXPECT_EQ(uses(0), 3);
    /* Out of play the memory is forgotten: a drop is then accepted. */
    word_set(0xFF19E8, 0);
    cheats_frame();
    // 2 is below the remembered 3, so it stays only if the memory is gone; a 1 would be raised to
    // 2 either way and show nothing.
    slot(0, 6, 2);
    word_set(0xFF19E8, 2);
    cheats_frame();
    EXPECT_EQ(uses(0), 2);
    settings.cheat_weapons = 0;
    slot(0, 6, 1);
    cheats_frame();
    EXPECT_EQ(uses(0), 1);
}

/* The randomizer as described, written again: 64-bit sums masked. */
uint16_t reference_swap(uint16_t item, uint32_t salt, uint32_t seed, int mode, const uint8_t area[8])
{
    const int rest[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
    // Weapon ids, swapped among themselves from mode 2 on; 9 is not one of them.
    const int arms[] = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
    int id = item >> 8;
    // A set top bit or a zero high byte marks a word that is never swapped.
    if (item & 0x8000 || id == 0) return item;
    const int *group = nullptr;
    int size = 0;
    if (id >= 30 && id <= 42) {
        group = rest;
        size = 13;
    } else if (mode >= 2) {
        for (int w : arms)
            if (w == id) group = arms, size = 10;
    }
    if (!group) return item;
    // The product of two 32-bit numbers fits in 64 bits, so masking after each multiplication
    // gives the result of wrapping 32-bit arithmetic.
    const uint64_t m = 0xFFFFFFFFull;
    uint64_t h = ((uint64_t)seed * 2654435761ull) & m;
    for (int i = 0; i < 8; i++) h = ((h ^ area[i]) * 0x01000193ull) & m;
    h = ((((h ^ salt) * 0x01000193ull) & m) ^ item);
    h = (h * 0x01000193ull) & m;
    h ^= h >> 15;
    h = (h * 739982445ull) & m;
    h ^= h >> 12;
    // Only the high byte is replaced: 0x1E07 keeps its 07 and gets a high byte from 1E to 2A,
    // which may be 1E again.
    return (uint16_t)((item & 0xFF) | (group[h % (uint64_t)size] << 8));
}

TEST_F(Cheats, RandomizerCheckMatchesTheDescription)
{
    const uint8_t area[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // These eight bytes of RAM go into the hash, so they must be in place before the check runs.
    std::memcpy(bus.ram + 0x16F6, area, 8);
    std::string want;
    const uint32_t salts[3] = {0, 0x1234567, 0x2468ACE};
    for (int mode = 1; mode <= 2; mode++) {
        want += "mode " + std::to_string(mode) + ":\n";
        // The range covers ids on both sides of the two groups, so ids that must stay as they are
        // appear in the table as well.
        for (int k = 1; k <= 49; k++) {
            char line[64];
            int n = std::snprintf(line, sizeof line, "  %02X ->", k);
            for (uint32_t s : salts)
                n += std::snprintf(line + n, sizeof line - (size_t)n, " %02X",
                                   reference_swap((uint16_t)(k << 8 | 1), s, 1234, mode, area) >> 8);
            want += line;
            want += "\n";
        }
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(cheats_randomizer_check(), 0);
    std::string got = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, want);
    EXPECT_EQ(patch_random, 0);
    EXPECT_EQ(settings.randomizer_seed, 1234u);
    /* Something is actually replaced. */
    EXPECT_NE(got.find("  1E -> "), std::string::npos);
    int swapped = 0;
    // Counted on the reference, whose table has just been found equal to the printed one; an id
    // may draw itself, so not all 13 need to change.
    for (int k = 30; k <= 42; k++)
        if ((reference_swap((uint16_t)(k << 8 | 1), 0, 1234, 1, area) >> 8) != k) swapped++;
    EXPECT_GT(swapped, 5);
}

TEST_F(Cheats, RandomizerKeepsWhatItMustNotTouch)
{
    settings.randomizer_seed = 77;
    // 0x8000 | (30 << 8) carries a swappable id under the top bit, which alone must protect it.
    // 0x2B is 43, one past the last id of its group.
    struct { uint16_t item; int mode; bool same; } cases[] = {
        {0x0000, 2, true}, {0x00FF, 2, true}, {0x8000 | (30 << 8), 2, true}, {0xFFFF, 2, true},
        {0x0201, 1, true},  /* a weapon in mode 1 */
        {0x0901, 2, true},  /* 9 is no weapon */
        {0x2B01, 2, true},  /* past the restoratives */
    };
    for (auto &c : cases) {
        patch_random = c.mode;
        for (uint32_t salt : {0u, 1u, 0xDEADBEEFu})
            EXPECT_EQ(random_drop_swap(c.item, salt), c.item) << std::hex << c.item;
    }
    // Matches the RAM that SetUp cleared, where the randomizer reads its eight bytes.
    const uint8_t area[8] = {};
    for (int mode = 1; mode <= 2; mode++)
        for (uint32_t salt = 0; salt < 200; salt += 7)
            for (uint16_t item : {(uint16_t)0x1E07, (uint16_t)0x2A00, (uint16_t)0x0C33, (uint16_t)0x0580}) {
                patch_random = mode;
                uint16_t got = random_drop_swap(item, salt);
                EXPECT_EQ(got, reference_swap(item, salt, 77, mode, area));
                EXPECT_EQ(got & 0xFF, item & 0xFF);
            }
}

} // namespace
