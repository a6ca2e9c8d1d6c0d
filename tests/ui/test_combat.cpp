// Combat overlay on scripted game RAM: which health changes make numbers
// (gold and twice the size for a one-hit kill), the limit of 32 numbers,
// healing, the record types that are never enemies, the statistics and
// the hero's hits, clearing after a state load, and the drawing of
// numbers, bars and the timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bus.h"
#include "combat.h"
#include "hd_compose.h"
#include "motion.h"
#include "play_stats.h"
#include "settings.h"
#include "vdp.h"

namespace {

// A test scripts health in bus.ram and sprites in this frame and motion.ring[0]; combat_frame
// compares the RAM with what it kept from the previous frame and updates combat, total and the
// session counters, and combat_draw paints from those. All of it is global, hence the long SetUp.
hd_source_frame frame;  // 3.4 MB: not on the stack
// The settings as they were before the tests ran; SetUp starts from them and TearDown puts them
// back.
const user_settings initial = settings;

void set_word(uint32_t address, uint16_t v)
{
    bus.ram[address & 0xFFFF] = static_cast<uint8_t>(v >> 8);
    bus.ram[(address + 1) & 0xFFFF] = static_cast<uint8_t>(v);
}


void enemy(int n, uint16_t type, uint16_t hp)
{
    set_word(combat_record(n), type);
    set_word(combat_record(n) + COMBAT_HP_OFFSET, hp);
}

/* Sprite i, 16 x 24 at screen (x, y), built by actor record n with its
** anchor at the sprite's bottom middle. */
void sprite_of(int i, int n, int x, int y)
{
    hd_sprite_image& s = frame.sprite[i];
    s.shown = 1;
    s.x = x;
    s.y = y;
    s.width = 16;
    s.height = 24;
    s.attr = 0;
    motion_ring& r = motion.ring[0];
    // Anchors are stored with the 128 offset of the console's sprite coordinates: a sprite at
    // (100, 80) gets (236, 232).
    r.owners[r.owner_count] = {combat_record(n), 0, 0, 0, static_cast<int16_t>(x + 8 + 128), static_cast<int16_t>(y + 24 + 128)};
    // Links the sprite to the entry just added. Calling this again for the same sprite appends
    // another entry and points the sprite at it; the older entry stays but no longer belongs to
    // that sprite.
    r.owner[i] = static_cast<int8_t>(r.owner_count++);
    if (r.count <= i) r.count = i + 1;
}

struct Combat : ::testing::Test {
    void SetUp() override
    {
        settings = initial;
        settings.combat_info = 2;
        settings.rumble = 0;
        settings.play_timer = 0;
        std::memset(bus.ram, 0, sizeof bus.ram);
        std::memset(&frame, 0, sizeof frame);
        frame.width = 320;
        frame.height = 224;
        motion_reset();
        motion.serial = 1;
        motion.ring[0].serial = 1;
        // -1 means that no actor owns the sprite. This has to follow motion_reset and come before
        // sprite_of, which fills in sprite 0.
        std::memset(motion.ring[0].owner, -1, sizeof motion.ring[0].owner);
        combat = combat_state{};
        // A fixed seed makes the sideways jitter of the numbers repeatable.
        combat.jitter_seed = 1;
        // Needed even after the fresh state: it sets the bar ages to -1, no bar, where 0 would
        // mean one that has just appeared.
        combat_clear();
        total = play_totals{};
        session_s = 0;
        session_defeated = 0;
        hd_cam_dx = hd_cam_dy = 0;
        // The default enemy, record 4, has the box 100..116 x 80..104, whose middle is x = 108.
        sprite_of(0, 4, 100, 80);
    }
    void TearDown() override { settings = initial; }
    void step(int in_game = 1, bool counting = true) { combat_frame(&frame, in_game, 0, 0, counting); }
    /* Enemy 4 of the given type goes through these health values, one a frame. */
    void script(uint16_t type, const std::vector<uint16_t>& hps, int in_game = 1)
    {
        // The state carries over between calls, so a later script() continues from the last health
        // given, unless the type changes or combat_clear ran.
        for (uint16_t hp : hps) {
            enemy(4, type, hp);
            step(in_game);
        }
    }
};

look_params in_game_look(int scale = 1)
{
    look_params l{};
    l.in_game = 1;
    l.scale = scale;
    return l;
}

}  // namespace

TEST_F(Combat, HealthChangesAndTheNumbersTheyMake)
{
    struct ram_case {
        const char* what;
        uint16_t type;
        // A number comes from a drop between two frames, so the first value sets the baseline. In
        // {20, 30, 0} the highest health rises to 30 with the healing, and the drop of 30 then
        // counts as a kill from full.
        std::vector<uint16_t> hps;
        int in_game;
        std::vector<int> values;
        std::vector<int> big;
    } cases[] = {
        {"a one-hit kill is big", 7, {30, 0}, 1, {30}, {1}},
        {"a kill in two hits is not", 7, {30, 10, 0}, 1, {20, 10}, {0, 0}},
        {"healing gives no number", 7, {20, 30, 25}, 1, {5}, {0}},
        {"a kill after healing from full", 7, {20, 30, 0}, 1, {30}, {1}},
        {"type 50 is never tracked", 50, {30, 20, 0}, 1, {}, {}},
        {"type 60 is never tracked", 60, {30, 20, 0}, 1, {}, {}},
        {"type 0 is no enemy", 0, {30, 20}, 1, {}, {}},
        {"out of play", 7, {30, 20}, 0, {}, {}},
        {"the first frame only takes values", 7, {30}, 1, {}, {}},
    };
    for (const ram_case& c : cases) {
        // Called by hand, since the framework runs it once per test and each case needs untracked
        // enemies.
        SetUp();
        script(c.type, c.hps, c.in_game);
        ASSERT_EQ(combat.nnumbers, static_cast<int>(c.values.size())) << c.what;
        for (size_t i = 0; i < c.values.size(); i++) {
            EXPECT_EQ(combat.numbers[i].value, c.values[i]) << c.what;
            EXPECT_EQ(combat.numbers[i].big, c.big[i]) << c.what;
            EXPECT_NEAR(combat.numbers[i].x, 108.0f, 3.0f) << c.what << ": box middle, jitter -3..3";
            // 82 is the box top plus 2. It also holds for the first number of the two-hit kill,
            // already one frame old, so this field keeps the starting height and is not moved as
            // the number ages.
            EXPECT_FLOAT_EQ(combat.numbers[i].y, 82.0f) << c.what;
        }
    }
}

TEST_F(Combat, AnEnemyWithoutSpritesAndANewTypeMakeNoNumber)
{
    std::memset(motion.ring[0].owner, -1, sizeof motion.ring[0].owner);
    script(7, {30, 20});
    EXPECT_EQ(combat.nnumbers, 0) << "no box was ever seen";
    sprite_of(0, 4, 100, 80);
    script(8, {20, 10});  // a new type restarts the tracker: its first frame counts nothing
    EXPECT_EQ(combat.nnumbers, 1);
    // This is the proof of the restart: a tracker kept from type 7 would still hold 30, while the
    // number count would be 1 either way.
    EXPECT_EQ(combat.slots[4].max_hp, 20);
}

TEST_F(Combat, AtMost32NumbersAndEachLives54Frames)
{
    std::vector<uint16_t> hps;
    // 34 values make 33 drops of 1, one more than the table holds. The first hit would be 32
    // frames old at the end, so the second, aged 31, is now the oldest.
    for (int hp = 100; hp >= 67; hp--) hps.push_back(static_cast<uint16_t>(hp));  // 33 hits
    script(7, hps);
    ASSERT_EQ(combat.nnumbers, COMBAT_NUMBERS);
    EXPECT_EQ(combat.numbers[0].age, 31) << "the oldest was dropped";
    EXPECT_EQ(combat.numbers[31].age, 0);
    for (int f = 0; f < 22; f++) step();
    EXPECT_EQ(combat.numbers[0].age, 53);
    // The oldest reaches 54 and is removed, and its neighbour moves up from 52 to 53, which is why
    // the age read at index 0 stays the same.
    step();
    EXPECT_EQ(combat.numbers[0].age, 53) << "the one of age 53 went";
    // The newest number was made at age 0 and has had 23 steps by now. Thirty more bring it to 53,
    // alone in the table, and the next step removes it.
    for (int f = 0; f < 30; f++) step();
    EXPECT_EQ(combat.nnumbers, 1);
    step();
    EXPECT_EQ(combat.nnumbers, 0);
}

TEST_F(Combat, StatisticsAndTheHerosHits)
{
    set_word(GAME_ACTORS, 2);
    // The hero's health must stand before the first frame, so that the later fall from 100 to 90
    // is seen as one hit of 10.
    set_word(GAME_HEALTH, 100);
    script(7, {30, 12, 12});
    set_word(GAME_HEALTH, 90);
    set_word(combat_record(1), 5);
    script(7, {0});
    // The drops are 30 to 12 and 12 to 0: 18 + 12 = 30 in total, with 18 the biggest. The repeated
    // 12 adds nothing.
    EXPECT_EQ(total.dealt, 30u);
    EXPECT_EQ(total.biggest, 18u);
    EXPECT_EQ(total.defeated, 1u);
    EXPECT_EQ(session_defeated, 1u);
    EXPECT_EQ(total.taken, 10u);
    EXPECT_EQ(total.hits_taken, 1u);
    EXPECT_EQ(total.spirits, 1u);
    // Three frames and then one, each worth the length of a console frame at about 59.92 frames a
    // second.
    EXPECT_NEAR(session_s, 4 * 0.016688154612681867, 1e-12);
    EXPECT_DOUBLE_EQ(total.play_s, session_s);

    // frames that do not count add nothing, but numbers still rise
    script(9, {40});
    set_word(GAME_HEALTH, 50);
    enemy(4, 9, 10);
    step(1, false);
    EXPECT_EQ(total.dealt, 30u);
    EXPECT_EQ(total.taken, 10u);
    EXPECT_EQ(combat.numbers[combat.nnumbers - 1].value, 30);
    // Five, not six: the frame that set up type 9 counted, the one with counting off did not.
    EXPECT_NEAR(session_s, 5 * 0.016688154612681867, 1e-12);

    // numbers off: the hit still counts
    settings.combat_info = 0;
    int before = combat.nnumbers;
    script(9, {5});
    EXPECT_EQ(combat.nnumbers, before) << "no new number";
    // The uncounted frame still updated the remembered health to 10, so this hit is 10 - 5 = 5.
    // Measured from 40 it would have added 35.
    EXPECT_EQ(total.dealt, 35u);
}

TEST_F(Combat, ClearingForgetsTheLastFrame)
{
    script(7, {30, 20});
    ASSERT_EQ(combat.nnumbers, 1);
    ASSERT_EQ(combat.slots[4].bar_age, 0);
    combat_clear();
    EXPECT_EQ(combat.nnumbers, 0);
    EXPECT_EQ(combat.slots[4].bar_age, -1);
    // The fall from 20 to 10 lies across the clearing and is not a hit, as the two values may
    // belong to different saved moments.
    script(7, {10});
    EXPECT_EQ(combat.nnumbers, 0) << "the first frame after a load only takes values";
    script(7, {5});
    EXPECT_EQ(combat.nnumbers, 1);
}

TEST_F(Combat, ActiveOnlyInTheGame)
{
    struct active_case {
        // Out of the game nothing is active. In it, the timer or mode 2 is enough alone, mode 1
        // needs a live number, and mode 0 ignores numbers left over from before.
        int combat_info;
        uint8_t timer;
        bool numbers, in_game, want;
    } cases[] = {
        {2, 1, false, false, false}, {0, 1, false, true, true}, {0, 0, true, true, false},
        {1, 0, false, true, false},  {1, 0, true, true, true},  {2, 0, false, true, true},
    };
    for (const active_case& c : cases) {
        settings.combat_info = c.combat_info;
        settings.play_timer = c.timer;
        combat.nnumbers = c.numbers ? 1 : 0;
        look_params l = in_game_look();
        l.in_game = c.in_game;
        EXPECT_EQ(combat_active(&l), c.want) << c.combat_info << " " << int(c.timer) << " " << c.numbers;
    }
}

TEST_F(Combat, DrawsAGoldDoubleNumberForAOneHitKill)
{
    // Mode 1 draws numbers without bars, so counting pixels of an exact colour counts glyph cells
    // and nothing else.
    settings.combat_info = 1;
    std::vector<uint32_t> one(320 * 224, 0), big(320 * 224, 0);
    script(7, {30, 29});
    look_params l = in_game_look();
    combat_draw(one.data(), 320, 224, &l);
    // Also forgets the health of 29, so the next script takes 30 as its baseline and the kill
    // starts from full health.
    combat_clear();
    combat.nnumbers = 0;
    script(7, {30, 0});
    combat_draw(big.data(), 320, 224, &l);
    auto count = [](const std::vector<uint32_t>& px, uint32_t c) {
        size_t n = 0;
        for (uint32_t p : px) n += p == c;
        return n;
    };
    // "1" has 8 lit cells of 1 pixel; "30" has 11 + 12 cells of 2 x 2
    EXPECT_EQ(count(one, 0xFFFFFF), 8u);
    EXPECT_EQ(count(big, 0xFFD24A), 23u * 4u);
    EXPECT_EQ(count(big, 0xFFFFFF), 0u);
    // nothing out of the game
    std::vector<uint32_t> none(320 * 224, 0);
    // The number is still live here; the flag alone must keep the picture empty.
    l.in_game = 0;
    combat_draw(none.data(), 320, 224, &l);
    EXPECT_EQ(count(none, 0), none.size());
}

TEST_F(Combat, ABarAtTheTopIsDrawnFromRow2s)
{
    // Moves the enemy's sprite to the top edge by giving sprite 0 a new owner entry with the same
    // record.
    sprite_of(0, 4, 100, 0);  // the anchor 24 below the top: the bar would start above the picture
    script(7, {40, 30});
    combat.nnumbers = 0;  // the bar alone
    const int s = 3, w = 960, h = 672;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    look_params l = in_game_look(s);
    combat_draw(px.data(), w, h, &l);
    // Looks for the topmost lit row near the bar, which starts at x = 300. Clearing the numbers
    // above keeps their glyphs out of this search.
    int first = -1;
    for (int y = 0; y < h && first < 0; y++)
        for (int x = 0; x < w; x++)
            if (px[static_cast<size_t>(y) * w + x] != 0 && x > 250 && x < 400) {
                first = y;
                break;
            }
    EXPECT_EQ(first, s) << "border from row s, the bar from row 2s";
    // the bar: 16 units of 3 pixels from L = (108 - 8) * 3; green for 30 of 40, at opacity 224
    uint32_t green = px[static_cast<size_t>(2 * s) * w + 300 + 1];
    // Each channel is scaled by 224 / 256 over black and rounded down: 110 gives 96, 220 gives 192
    // and 90 gives 78, so the pixel is 0x60C04E.
    EXPECT_EQ(green, (0x6E * 224 >> 8) << 16 | (0xDC * 224 >> 8) << 8 | (0x5A * 224 >> 8));
}

TEST_F(Combat, TheTimerReadsHoursMinutesSeconds)
{
    char t[32];
    // 3600 + 2 * 60 + 5.9 seconds: the fraction is cut off, not rounded up to 6.
    stats_time_text(3725.9, t, sizeof t);
    EXPECT_STREQ(t, "1:02:05");
    settings.play_timer = 1;
    session_s = 3725.9;
    std::vector<uint32_t> px(320 * 224, 0);
    look_params l = in_game_look();
    combat_draw(px.data(), 320, 224, &l);
    // "1:02:05": five digits and two colons, 24 cells wide, ending 7 pixels from the right
    int lit_x0 = 320, lit_x1 = -1, lit_y0 = 224;
    for (int y = 0; y < 224; y++)
        for (int x = 0; x < 320; x++)
            if ((px[static_cast<size_t>(y) * 320 + x] >> 16) > 128) {  // the glyphs, not their outline
                lit_x0 = std::min(lit_x0, x);
                lit_x1 = std::max(lit_x1, x);
                lit_y0 = std::min(lit_y0, y);
            }
    EXPECT_EQ(lit_x0, 320 - 24 - 7);
    // The text covers columns 289 to 312, but the last one is the blank gap after the final digit,
    // so the last lit column is 311.
    EXPECT_EQ(lit_x1, 320 - 7 - 2);
    EXPECT_EQ(lit_y0, 224 - 13);
}
