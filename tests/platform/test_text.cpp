// Text rasteriser: the mask's layout rules (margins, baseline, width rule,
// spacing), the limits on the input, and that the mapped faces, weights and
// fallback faces really draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "text.h"

namespace {

// Frees the mask when the scope ends, including the early return that a failed ASSERT makes.
// Copying is deleted because two owners would hold the same mask pointer and both free it.
struct owned {
    text_mask m;
    explicit owned(text_mask v) : m(v) {}
    ~owned() { text_free(&m); }
    owned(const owned&) = delete;
    owned& operator=(const owned&) = delete;
};

text_mask render(const std::string& s, const char* face = "Segoe UI", int size = 16, int weight = 400,
                 int spacing = 0)
{
    return text_render(s.c_str(), face, size, weight, spacing);
}

// An empty record has width and height 0, so the loop never runs and the null mask is not read.
long total(const text_mask& m)
{
    long t = 0;
    for (int i = 0; i < m.width * m.height; i++) t += m.mask[i];
    return t;
}

int max_cov(const text_mask& m)
{
    int v = 0;
    for (int i = 0; i < m.width * m.height; i++) v = m.mask[i] > v ? m.mask[i] : v;
    return v;
}

// Rightmost and leftmost inked columns, top and bottom inked rows; -1 if none.
struct ink_box {
    int left = -1, right = -1, top = -1, bottom = -1;
};

// Scans row by row. The top row is fixed by the first hit and the bottom is overwritten by the
// last one, while the left edge needs a true minimum, since a lower row may start further left
// than the rows above it.
ink_box ink(const text_mask& m)
{
    ink_box b;
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++)
            if (m.mask[y * m.width + x]) {
                if (b.left < 0 || x < b.left) b.left = x;
                if (x > b.right) b.right = x;
                if (b.top < 0) b.top = y;
                b.bottom = y;
            }
    return b;
}

// The sizes must be compared first, because one index then runs over both masks. Two empty records
// count as equal, so a test that means to compare pictures has to rule out empty ones separately.
bool same(const text_mask& a, const text_mask& b)
{
    if (a.width != b.width || a.height != b.height || a.baseline != b.baseline) return false;
    for (int i = 0; i < a.width * a.height; i++)
        if (a.mask[i] != b.mask[i]) return false;
    return true;
}

// The sum of advances, read back from a render with a spacing large enough
// that the advances, not the ink, set the width.
int advances(const std::string& s, int units, const char* face, int size, int weight)
{
    // Spacing is added once per character, the last one included. With three characters at size 20
    // the render is 3 * 60 pixels wider than the plain advances, and taking off that and the 4
    // margin columns leaves the sum. The caller must pass characters in units, not bytes.
    int sp = 3 * size;
    owned r(render(s, face, size, weight, sp));
    return r.m.width - 4 - units * sp;
}

// The last name stands for a face that is not installed, so each test looping over this list also
// runs the substitute face.
const char* const faces[] = {"Segoe UI", "Segoe UI Semibold", "Palatino Linotype", "No Such Face 12345"};

}  // namespace

TEST(Text, NoCharactersGiveTheEmptyRecord)
{
    std::string cjk256;
    // The length limit counts UTF-16 units, not bytes or characters: 256 of these make 512 units,
    // one more than the longest text that renders, just like the 512 letters below.
    for (int i = 0; i < 256; i++) cjk256 += "\xF0\x9F\x98\x80";  // two units each
    const std::string cases[] = {
        "",
        std::string(512, 'a'),
        std::string(600, ' '),
        cjk256,
        "ab\xC3",            // cut short
        "\xC3\x28",          // bad continuation
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // an encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xFF",
    };
    for (const std::string& s : cases) {
        text_mask m = render(s);
        EXPECT_EQ(m.width, 0) << s.size();
        EXPECT_EQ(m.height, 0) << s.size();
        EXPECT_EQ(m.baseline, 0) << s.size();
        EXPECT_EQ(m.mask, nullptr) << s.size();
    }
    text_mask m = text_render(nullptr, "Segoe UI", 16, 400, 0);
    EXPECT_EQ(m.mask, nullptr);
}

TEST(Text, LongestTextsStillRender)
{
    std::string pairs;
    // 255 pairs are 510 units, and the added letter makes 511, the largest length accepted.
    for (int i = 0; i < 255; i++) pairs += "\xF0\x9F\x98\x80";
    for (const std::string& s : {std::string(511, 'a'), pairs + "a"}) {
        owned r(render(s, "Segoe UI", 8));
        ASSERT_NE(r.m.mask, nullptr);
        EXPECT_GT(r.m.width, 511);
    }
}

TEST(Text, SpacesAreBlankAndSetTheWidthByTheirAdvances)
{
    for (const char* face : faces)
        for (int size : {9, 16, 31}) {
            // Height and baseline come from the face and size, not from the ink, so a letter gives
            // the values that a blank line must match.
            owned letter(render("H", face, size));
            owned one(render(" ", face, size));
            ASSERT_NE(one.m.mask, nullptr);
            // With no ink the width is the advance plus two margin columns on each side, so taking
            // off 4 leaves the advance of one space.
            int sp = one.m.width - 4;
            EXPECT_GT(sp, 0) << face << size;
            for (int k : {2, 5}) {
                for (int spacing : {0, 2}) {
                    owned r(render(std::string(k, ' '), face, size, 400, spacing));
                    ASSERT_NE(r.m.mask, nullptr);
                    // Each space brings its own spacing, the last one too. With an advance of 4,
                    // five spaces and spacing 2 give 5 * (4 + 2) + 4 = 34.
                    EXPECT_EQ(r.m.width, k * (sp + spacing) + 4) << face << size << k;
                    EXPECT_EQ(r.m.height, letter.m.height);
                    EXPECT_EQ(r.m.baseline, letter.m.baseline);
                    EXPECT_EQ(total(r.m), 0);
                }
            }
        }
}

TEST(Text, WidthIsTheLargerOfInkAndAdvances)
{
    const std::string texts[] = {"H", "Wolf", "f", "Tj", "\xE6\x97\xA5\xE6\x9C\xAC", "a b", "/"};
    for (const char* face : faces)
        for (const std::string& s : texts) {
            int units = 0;
            // Counts the bytes that are not UTF-8 continuation bytes, which gives characters: the
            // six bytes of the Japanese text count as 2.
            for (unsigned char c : s) units += (c & 0xC0) != 0x80;
            int size = 20;
            int sum = advances(s, units, face, size, 400);
            owned r(render(s, face, size));
            ASSERT_NE(r.m.mask, nullptr);
            ink_box b = ink(r.m);
            // Takes the last inked column, or 0 for a blank mask. The width check adds 3 to it:
            // ink ending in column 20 needs width 23, which leaves columns 21 and 22 clear.
            int m = b.right < 0 ? 0 : b.right;
            EXPECT_EQ(r.m.width, std::max(m + 3, sum + 4)) << face << " " << s;
            // This bound also backs the advances helper. Its spacing of 3 * size sets the width
            // only while the ink reaches no more than that far past the advances; beyond it, the
            // helper would measure ink instead.
            EXPECT_LE(r.m.width, sum + 3 * size + 4);
            // Two clear columns on the left for upright letters, one clear row on top.
            EXPECT_GE(b.left, s == "f" || s == "Tj" || s == "/" ? 1 : 2) << face << " " << s;
            EXPECT_GE(b.top, 1) << face << " " << s;
        }
}

TEST(Text, InkStartsTwoColumnsIn)
{
    // Lower one-eighth blocks fill their whole advance (the hinter may
    // spill half a pixel to the left), so they show where the pen starts.
    for (const char* face : faces)
        for (int k : {1, 3}) {
            std::string s;
            for (int i = 0; i < k; i++) s += "\xE2\x96\x81";
            owned r(render(s, face, 24));
            ASSERT_NE(r.m.mask, nullptr);
            ink_box b = ink(r.m);
            EXPECT_GE(b.left, 1) << face << k;
            EXPECT_LE(b.left, 2) << face << k;
            // Two clear columns must remain on the right: in a mask 28 wide the last ink is in
            // column 25.
            EXPECT_EQ(b.right, r.m.width - 3) << face << k;
            // Neighbouring blocks must join without a gap, so every column between the margins is
            // more than half covered in the bottom row. A pen position that drifted from the
            // advances would show here as a hole.
            for (int x = 2; x < r.m.width - 2; x++) EXPECT_GT(r.m.mask[b.bottom * r.m.width + x], 128) << x;
        }
}

TEST(Text, SpacingMovesEachLetterByItsCount)
{
    for (const char* face : faces)
        for (int size : {12, 20}) {
            owned a(render("HHHHH", face, size, 400, 0));
            owned b(render("HHHHH", face, size, 400, 2));
            ASSERT_NE(a.m.mask, nullptr);
            ASSERT_NE(b.m.mask, nullptr);
            // H has no overhang, so the advances set both widths.
            int sum = advances("HHHHH", 5, face, size, 400);
            EXPECT_EQ(a.m.width, sum + 4) << face << size;
            // All five letters carry the spacing of 2, the last included, so the width grows by
            // 10.
            EXPECT_EQ(b.m.width, sum + 10 + 4) << face << size;
            ink_box ia = ink(a.m), ib = ink(b.m);
            EXPECT_EQ(ib.left, ia.left);
            // Only the four spacings before the fifth letter move it, so its ink shifts by 8 while
            // the width grows by 10.
            EXPECT_EQ(ib.right, ia.right + 8) << face << size;
            // The letters move by whole columns, so their coverage values stay the same and the
            // sums agree.
            EXPECT_EQ(total(b.m), total(a.m));
            // The fifth letter alone: the last columns of ink are the same
            // picture, 8 columns further right.
            for (int y = 0; y < a.m.height; y++)
                for (int dx = 0; dx < 3; dx++)
                    EXPECT_EQ(b.m.mask[y * b.m.width + ib.right - dx], a.m.mask[y * a.m.width + ia.right - dx]);
        }
}

TEST(Text, FreeTwiceIsHarmless)
{
    // Held without an owner because the test itself frees it, twice.
    text_mask m = render("free");
    ASSERT_NE(m.mask, nullptr);
    int w = m.width, h = m.height;
    text_free(&m);
    EXPECT_EQ(m.mask, nullptr);
    // Only the pointer is cleared. Width and height stay, so a freed record must not go to total
    // or ink, which would loop over the old size and read through null.
    EXPECT_EQ(m.width, w);
    EXPECT_EQ(m.height, h);
    text_free(&m);
    EXPECT_EQ(m.mask, nullptr);
    text_mask empty = render("");
    text_free(&empty);
    text_free(nullptr);
}

TEST(Text, LettersCoverInsideTheBoxAboveTheBaseline)
{
    for (const char* face : faces) {
        owned r(render("H", face, 20));
        ASSERT_NE(r.m.mask, nullptr);
        EXPECT_EQ(max_cov(r.m), 255) << face;
        ink_box b = ink(r.m);
        // H stands on the baseline and is more than half the size tall.
        EXPECT_GE(b.bottom, r.m.baseline - 1) << face;
        EXPECT_LE(b.bottom, r.m.baseline) << face;
        int row = 0;
        // The row just above the baseline must hold strong ink and the baseline row at most faint
        // ink, which pins the baseline to the exact row.
        for (int x = 0; x < r.m.width; x++) row = std::max(row, int(r.m.mask[(r.m.baseline - 1) * r.m.width + x]));
        EXPECT_GE(row, 128) << face;
        row = 0;
        for (int x = 0; x < r.m.width; x++) row = std::max(row, int(r.m.mask[r.m.baseline * r.m.width + x]));
        EXPECT_LT(row, 128) << face;
        EXPECT_GT(b.bottom - b.top + 1, 10) << face;
        EXPECT_LT(r.m.baseline, r.m.height - 1) << face;
        owned g(render("g", face, 20));
        // The baseline row may hold faint spill even for H, so a real descender has to reach at
        // least one row further.
        EXPECT_GE(ink(g.m).bottom, g.m.baseline + 1) << face;  // descender below the baseline
    }
}

TEST(Text, SymbolsAndJapaneseComeFromFallbackFaces)
{
    // A character that no face can draw would give this same box, so a picture that differs from
    // it shows that a real glyph was found.
    owned box(render("\xCD\xB8", "Segoe UI", 24));  // unassigned: the missing-glyph box
    ASSERT_NE(box.m.mask, nullptr);
    const std::string chars[] = {"\xE2\x9C\x93", "\xE2\x86\x90", "\xE2\x86\x92", "\xE2\x86\x91",
                                 "\xE6\x97\xA5", "\xE6\x9C\xAC", "\xE8\xAA\x9E", "\xE3\x81\x82"};
    for (const std::string& c : chars) {
        owned r(render(c, "Segoe UI", 24));
        ASSERT_NE(r.m.mask, nullptr);
        // At least the ink of ten fully covered pixels, so a few faint specks do not pass.
        EXPECT_GT(total(r.m), 255 * 10) << c;
        EXPECT_FALSE(same(r.m, box.m)) << c;
    }
    owned jp(render("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "Palatino Linotype", 24));
    ASSERT_NE(jp.m.mask, nullptr);
    // Full-width characters: about one em each.
    EXPECT_GE(jp.m.width, 3 * 20 + 4);
    // Each third of the line has ink of its own.
    int third = (jp.m.width - 4) / 3;
    // The thirds start after the left margin: a mask 76 wide gives thirds of 24, covering columns
    // 2 to 25, 26 to 49 and 50 to 73.
    for (int k = 0; k < 3; k++) {
        long t = 0;
        for (int y = 0; y < jp.m.height; y++)
            for (int x = 2 + k * third; x < 2 + (k + 1) * third; x++) t += jp.m.mask[y * jp.m.width + x];
        EXPECT_GT(t, 255 * 10) << k;
    }
}

TEST(Text, WeightsAndFacesDiffer)
{
    const std::string s = "Sandveil 123";
    owned regular(render(s, "Segoe UI", 18, 400));
    owned semibold(render(s, "Segoe UI", 18, 600));
    owned bold(render(s, "Segoe UI", 18, 700));
    owned family(render(s, "Segoe UI Semibold", 18, 400));
    owned serif(render(s, "Palatino Linotype", 18, 400));
    // Semibold needs over a tenth more ink than regular. This also proves the semibold mask is not
    // empty, which the comparison with the family name below relies on, as two empty records would
    // count as equal.
    EXPECT_GT(total(semibold.m), total(regular.m) * 11 / 10);
    EXPECT_GT(total(bold.m), total(semibold.m));
    EXPECT_TRUE(same(family.m, semibold.m));
    EXPECT_FALSE(same(serif.m, regular.m));
    owned casefold(render(s, "segoe ui", 18, 400));
    EXPECT_TRUE(same(casefold.m, regular.m));
    // Weight 0 means the regular weight, 400.
    owned zero(render(s, "Segoe UI", 18, 0));
    EXPECT_TRUE(same(zero.m, regular.m));
}

TEST(Text, SizeScalesHeightAndBaseline)
{
    for (const char* face : faces) {
        int prev_h = 0, prev_b = 0;
        for (int size : {8, 13, 20, 32, 64}) {
            owned r(render("Hg", face, size));
            ASSERT_NE(r.m.mask, nullptr);
            EXPECT_GT(r.m.height, prev_h) << face << size;
            EXPECT_GT(r.m.baseline, prev_b) << face << size;
            // Two rows of the height are margin, and one of them lies above the text, so the
            // checks take off 2 from the height and 1 from the baseline. At size 20 the height
            // must lie between 22 and 42.
            EXPECT_GE(r.m.height - 2, size) << face << size;
            EXPECT_LE(r.m.height - 2, 2 * size) << face << size;
            EXPECT_GT(r.m.baseline - 1, size / 2) << face << size;
            EXPECT_LT(r.m.baseline - 1, r.m.height - 2) << face << size;
            prev_h = r.m.height;
            prev_b = r.m.baseline;
        }
    }
}

TEST(Text, OddFacesAndSizesStillBehave)
{
    owned regular(render("abc", "Segoe UI", 16));
    // A face name too long to convert is no name: the default face draws.
    owned longname(render("abc", std::string(64, 'x').c_str(), 16));
    ASSERT_NE(longname.m.mask, nullptr);
    EXPECT_GT(total(longname.m), 0);
    owned nullface(text_render("abc", nullptr, 16, 400, 0));
    EXPECT_TRUE(same(nullface.m, longname.m));
    for (int size : {0, -5, 100000}) EXPECT_EQ(render("abc", "Segoe UI", size).mask, nullptr) << size;
    // Negative spacing that eats the whole canvas gives nothing.
    EXPECT_EQ(render("abc", "Segoe UI", 16, 400, -1000).mask, nullptr);
    // Spacing of -2 pulls the last ink 4 columns left and shrinks the advances by 6, so the mask
    // gets narrower whichever of the two sets its width.
    owned tight(render("abc", "Segoe UI", 16, 400, -2));
    ASSERT_NE(tight.m.mask, nullptr);
    EXPECT_LT(tight.m.width, regular.m.width);
}

TEST(Text, RepeatedAndRestartedRendersAgree)
{
    owned a(render("Repeat \xE2\x9C\x93 \xE6\x97\xA5", "Segoe UI", 15, 600));
    owned b(render("Repeat \xE2\x9C\x93 \xE6\x97\xA5", "Segoe UI", 15, 600));
    EXPECT_TRUE(same(a.m, b.m));
    owned other(render("Repeat", "Palatino Linotype", 30));
    // More requests than the caches hold: they empty and fill again.
    for (int i = 0; i < 150; i++) {
        std::string face = "Missing Face " + std::to_string(i);
        // Every face name is new and the weights cycle from 100 to 900, so no request repeats an
        // earlier one.
        owned r(render("x", face.c_str(), 12, 100 + (i % 9) * 100));
        EXPECT_NE(r.m.mask, nullptr);
    }
    owned again(render("Repeat \xE2\x9C\x93 \xE6\x97\xA5", "Segoe UI", 15, 600));
    EXPECT_TRUE(same(a.m, again.m));
    // The mask in a belongs to the caller and is still read after the shutdown. The next render
    // starts the rasteriser again by itself, without a separate init call.
    text_shutdown();
    owned c(render("Repeat \xE2\x9C\x93 \xE6\x97\xA5", "Segoe UI", 15, 600));
    EXPECT_TRUE(same(a.m, c.m));
}
