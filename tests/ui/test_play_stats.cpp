// Play statistics: stats.ini written and read back, what the loader takes
// and refuses line by line, and the Stats card's lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "play_stats.h"

namespace {

// The totals and session counters are globals shared with the code under test, so SetUp clears
// them and gives each test its own directory; without that, one test's counts would show up in the
// next.
struct StatsFile : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char t[] = "/tmp/sv-stats-XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = std::string(t) + "/";
        total = play_totals{};
        session_s = 0;
        session_defeated = 0;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // test calls the loader.
    void write(const std::string& text) const { std::ofstream(dir + "stats.ini", std::ios::binary) << text; }
    std::string read() const
    {
        std::ifstream in(dir + "stats.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(StatsFile, SavesEightLinesAndLoadsThemBack)
{
    // 59.5 s is stored as play_seconds=60, so half a second is lost to rounding on the way out.
    // 4000000000 lies above 2147483647 and would come back wrong if either direction used a signed
    // 32-bit number.
    total = {59.5, 7, 1234, 56, 9, 3, 4000000000u};
    ASSERT_TRUE(combat_stats_save(dir.c_str()));
    EXPECT_EQ(read(),
              "# Sandveil play stats, over all sessions\nplay_seconds=60\nenemies_defeated=7\ndamage_dealt=1234\n"
              "damage_taken=56\nhits_taken=9\nspirits_called=3\nbiggest_hit=4000000000\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "stats.ini.tmp"));
    total = play_totals{};
    combat_stats_load(dir.c_str());
    EXPECT_EQ(total.play_s, 60.0);
    EXPECT_EQ(total.defeated, 7u);
    EXPECT_EQ(total.dealt, 1234u);
    EXPECT_EQ(total.taken, 56u);
    EXPECT_EQ(total.hits_taken, 9u);
    EXPECT_EQ(total.spirits, 3u);
    EXPECT_EQ(total.biggest, 4000000000u);
}

TEST_F(StatsFile, LoaderTakesDigitsOnlyAndKeepsWhatIsNotGiven)
{
    // Lines of 200 bytes, over the 127 the loader reads, are skipped whole:
    // the tail of a comment is no key, nor is the head of a long line.
    std::string after_long = "enemies_defeated=42\n#";
    // '#' and 126 x fill exactly the 127 characters of one read, so a loader that carried on from
    // there would meet enemies_defeated=4000000000 as if it began a line. The damage_dealt=8 line
    // is padded to 199 characters and a newline, and its head would pass as a key. Expected are 42
    // from the short line, 6 unchanged, and 7 from the last line.
    after_long.append(126, 'x').append("enemies_defeated=4000000000 ").append(44, 'y').append("\n");
    after_long.append("damage_dealt=8").append(185, ' ').append("\nplay_seconds=7\n");
    struct load_case {
        const char* text;
        // Parsing stops at the first character that is no digit or point, so 1e9 gives 1; the
        // result is held between 0 and 1e12.
        double play_s;
        // Counters stop at 4294967295 instead of wrapping, and a value that starts with a space or
        // a sign gives 0.
        uint32_t defeated, dealt;
    } cases[] = {
        {"play_seconds=3600.7\n", 3600.7, 5, 6},              // only play time; the counters stay
        {"enemies_defeated=-1\n", 100, 0, 6},                 // a sign is no digit: 0, not 4294967295
        {"enemies_defeated=12abc\ndamage_dealt= 9\n", 100, 12, 0},
        {"enemies_defeated=99999999999\n", 100, 4294967295u, 6},
        {"Enemies_defeated=40\n enemies_defeated=41\n", 100, 5, 6}, // case and spaces matter
        {"# enemies_defeated=1\nno equals here\n\ndamage_dealt=8\n", 100, 5, 8},
        {"damage_dealt=1\ndamage_dealt=2\n", 100, 5, 2},       // the last one counts
        {"play_seconds=-5\n", 0, 5, 6},
        {"play_seconds=nan\n", 0, 5, 6},
        {"play_seconds=1e9\n", 1, 5, 6},
        {"play_seconds=99999999999999999999999999999999999999999999999999\n", 1e12, 5, 6},
        {"damage_dealt=7", 100, 5, 7},                        // no final newline
        {after_long.c_str(), 7, 42, 6},
    };
    for (const load_case& c : cases) {
        // Each case starts from 100, 5 and 6, so one of these numbers in the table means that the
        // key was left alone.
        total = play_totals{100, 5, 6, 0, 0, 0, 0};
        write(c.text);
        combat_stats_load(dir.c_str());
        EXPECT_DOUBLE_EQ(total.play_s, c.play_s) << c.text;
        EXPECT_EQ(total.defeated, c.defeated) << c.text;
        EXPECT_EQ(total.dealt, c.dealt) << c.text;
    }
    std::filesystem::remove(dir + "stats.ini");
    total = play_totals{100, 5, 6, 0, 0, 0, 0};
    combat_stats_load(dir.c_str());
    EXPECT_EQ(total.defeated, 5u);  // a missing file changes nothing
}

TEST_F(StatsFile, AFailedWriteKeepsTheOldFile)
{
    write("damage_dealt=3\n");
    std::filesystem::create_directory(dir + "stats.ini.tmp");  // the temporary name cannot be made
    // Memory now holds 99 and the file 3, so a save that touched stats.ini in spite of the failure
    // would show.
    total.dealt = 99;
    EXPECT_FALSE(combat_stats_save(dir.c_str()));
    EXPECT_EQ(read(), "damage_dealt=3\n");
}

TEST(StatsLines, NineLinesInTheCardsOrder)
{
    // 3725.9 s is 1 h, 2 min and 5.9 s, shown as 1:02:05: the card drops the fraction where the
    // file rounds it. The values differ from each other so that two swapped lines are noticed.
    total = {3725.9, 11, 2222, 33, 4, 5, 66};
    session_s = 59.5;
    session_defeated = 2;
    char out[12][64];
    ASSERT_EQ(combat_stats_lines(out, 12), 9);
    const char* want[9] = {"This session\t0:00:59", "Enemies defeated this session\t2", "Total play time\t1:02:05",
                           "Enemies defeated\t11",  "Damage dealt\t2222",               "Biggest hit\t66",
                           "Hits taken\t4",         "Damage taken\t33",                 "Spirits called\t5"};
    for (int i = 0; i < 9; i++) EXPECT_STREQ(out[i], want[i]);
    // With room for three rows the first three lines are written and counted, and the rest is left
    // out.
    char few[3][64];
    EXPECT_EQ(combat_stats_lines(few, 3), 3);
    EXPECT_STREQ(few[2], "Total play time\t1:02:05");
    EXPECT_EQ(combat_stats_lines(few, 0), 0);
    char t[32];
    stats_time_text(-4, t, sizeof t);
    EXPECT_STREQ(t, "0:00:00");
    // 360000 s is 100 h: hours neither wrap at 24 nor stop at two digits.
    stats_time_text(360000, t, sizeof t);
    EXPECT_STREQ(t, "100:00:00");
    // There is no fixture here to clear the globals, so the test does it itself.
    total = play_totals{};
    session_s = 0;
    session_defeated = 0;
}
