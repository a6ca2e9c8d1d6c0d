// Every glyph the menus show renders with the project's fonts in each face
// the screens use: ASCII, the accented letters of the language names,
// Japanese, and the symbols of the value texts and key hints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text.h"
#include "ui_kit.h"

namespace {

struct owned {
    text_mask m;
    explicit owned(text_mask v) : m(v) {}
    ~owned() { text_free(&m); }
    owned(const owned&) = delete;
    owned& operator=(const owned&) = delete;
};

long ink(const text_mask& m)
{
    long t = 0;
    for (int i = 0; m.mask && i < m.width * m.height; i++) t += m.mask[i];
    return t;
}

bool same(const text_mask& a, const text_mask& b)
{
    if (a.width != b.width || a.height != b.height || !a.mask || !b.mask) return false;
    for (int i = 0; i < a.width * a.height; i++)
        if (a.mask[i] != b.mask[i]) return false;
    return true;
}

struct face {
    const char* name;
    int weight;
};

const face faces[] = {{"Segoe UI", 400}, {"Segoe UI Semibold", 600}, {"Palatino Linotype", 400}, {"Palatino Linotype", 700}};

// Non-ASCII characters of the menus' texts: ✓ … · ‹ › ← → ↑ ↓ × ç ñ 日 本 語.
const char* const symbols[] = {"\xE2\x9C\x93", "\xE2\x80\xA6", "\xC2\xB7", "\xE2\x80\xB9", "\xE2\x80\xBA",
                               "\xE2\x86\x90", "\xE2\x86\x92", "\xE2\x86\x91", "\xE2\x86\x93", "\xC3\x97",
                               "\xC3\xA7",     "\xC3\xB1",     "\xE6\x97\xA5", "\xE6\x9C\xAC", "\xE8\xAA\x9E"};

}  // namespace

TEST(Glyphs, EveryMenuCharacterHasInkAndIsNoMissingGlyphBox)
{
    std::vector<std::string> chars;
    for (char c = '!'; c <= '~'; c++) chars.push_back(std::string(1, c));
    for (const char* s : symbols) chars.push_back(s);
    for (const face& f : faces)
        for (int size : {13, 26}) {
            // U+FFFF is in no font: what a missing glyph looks like here.
            owned missing(text_render("\xEF\xBF\xBF", f.name, size, f.weight, 0));
            for (const std::string& c : chars) {
                owned g(text_render(c.c_str(), f.name, size, f.weight, 0));
                ASSERT_NE(g.m.mask, nullptr) << f.name << " " << c;
                EXPECT_GT(ink(g.m), 255) << f.name << " " << f.weight << " " << size << " " << c;
                EXPECT_FALSE(same(g.m, missing.m)) << f.name << " " << size << " " << c;
            }
        }
}

TEST(Glyphs, TheMenusTextsRenderThroughTheCache)
{
    const char* const texts[] = {
        "Verified \xE2\x9C\x93",
        "Enter to choose\xE2\x80\xA6",
        "PREVIEW  \xC2\xB7  YOUR LAST GAME FRAME",
        "\xE2\x86\x91\xE2\x86\x93 select    \xE2\x86\x90\xE2\x86\x92 change    Space  animate    Enter  mix / choose    Esc  back",
        "Press a key or a controller button\xE2\x80\xA6   Esc cancels",
        "\xE2\x80\xB9",
        "\xE2\x80\xBA",
        "6\xC3\x97 (4K)",
        "Fran\xC3\xA7" "ais",
        "Espa\xC3\xB1ol",
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
    };
    ASSERT_TRUE(ui_begin(1920, 1080));
    for (const face& f : faces)
        for (const char* t : texts) {
            const text_mask* m = ui_text_get(t, f.name, 17, f.weight, 0);
            EXPECT_GT(ink(*m), 255) << f.name << " " << t;
            EXPECT_GT(ui_text_width(t, f.name, 17, f.weight, 0), 5.0f) << t;
        }
}
