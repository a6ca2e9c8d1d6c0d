// The option registry: rows agree with themselves and with settings.ini,
// and every option a screen shows can be stepped through the text the
// file keeps.
#include "option_registry.h"
#include "options.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

TEST(OptionRegistry, RowsAreNamedKeyedAndPlacedOnce)
{
    std::set<std::string> keys;
    std::set<int> orders;
    for (const option_row &r : option_rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(std::strncmp(r.name, "OPT_", 4), 0);
        if (r.ini.kind != K_NONE) {
            EXPECT_TRUE(keys.insert(r.ini.key).second) << "key " << r.ini.key << " twice";
            EXPECT_TRUE(orders.insert(r.ini.order).second) << "file place " << r.ini.order << " twice";
        }
        // A row on a screen needs a label; the menu shows a card for it.
        for (int k = 0; k < r.places.n; k++) {
            EXPECT_NE(r.label, nullptr);
            if (r.places.at[k].screen == SCREEN_MENU && r.id != OPT_LANGUAGE) {
                EXPECT_NE(r.card, nullptr);
            }
        }
        if (r.model.is_switch) {
            EXPECT_EQ(r.model.kind, O_TOGGLE);
        }
    }
}

// A stepped value's range is the one settings.ini keeps: every value the
// model gives is written and read back as itself, and the file's range
// holds no value the model has no word for.
TEST(OptionRegistry, ModelValuesAndFileRangesAgree)
{
    for (const option_row &r : option_rows) {
        SCOPED_TRACE(r.name);
        if (r.model.kind == O_MOD && (r.ini.kind == K_INT || r.ini.kind == K_WORD)) {
            EXPECT_EQ(r.ini.offset, r.model.offset);
            EXPECT_EQ(r.ini.lo, 0);
            EXPECT_EQ(r.ini.hi, r.model.names.n - 1);
        }
        if (r.ini.kind == K_WORD) {
            EXPECT_EQ(r.ini.words.n, r.model.names.n);
        }
        if (r.model.kind == O_TOGGLE) {
            EXPECT_EQ(r.ini.kind, K_BOOL);
            EXPECT_EQ(r.ini.offset, r.model.offset);
        }
    }
}

TEST(OptionRegistry, EveryStepOfEveryOptionSurvivesTheFile)
{
    const user_settings startup = settings;
    std::string path = std::string(::testing::TempDir()) + "sv_registry_" + std::to_string(getpid()) + ".ini";
    for (const option_row &r : option_rows) {
        if (r.ini.kind == K_NONE || r.id == OPT_TEXTURE_PACK || r.id == OPT_LANGUAGE) continue;
        SCOPED_TRACE(r.name);
        settings = startup;
        for (int i = 0; i < 7; i++) {
            settings_option_change(r.id, 1);
            char before[128], after[128];
            settings_option_text(r.id, before, sizeof before);
            user_settings kept = settings;
            ASSERT_TRUE(settings_save(path.c_str()));
            settings = startup;
            settings_load(path.c_str());
            settings_option_text(r.id, after, sizeof after);
            EXPECT_STREQ(before, after) << "step " << i;
            EXPECT_EQ(std::memcmp(&kept, &settings, sizeof settings), 0) << "step " << i;
        }
    }
    std::remove(path.c_str());
    settings = startup;
}

} // namespace
