// Layer scalers: exact outputs of each scaler on small pictures written as
// letters, the colour distance, the dither guard and the multi-pass plans.
#include "hd_scale.h"
#include "job_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

/* Letters for layer words: '.' transparent, 'q' transparent with priority,
** 'a' red, 'p' red with priority, 'b' blue, 'd' red of level 2. */
uint32_t word_of(char c)
{
    // Bit 0x400000 is priority, the bits from 0x10000 up number the palette entry and the low bits
    // hold the colour, whose levels step by 2. Entry 0 is transparent whether or not priority is
    // set, which is why '.' and 'q' are different words that look alike.
    switch (c) {
    case 'a': return 0x010002;
    case 'p': return 0x410002;
    case 'b': return 0x02000E;
    case 'd': return 0x040004;
    case 'c': return 0x030EEE;
    case 'q': return 0x400000;
    default: return 0;
    }
}

char char_of(uint32_t w)
{
    // The inverse of word_of, by trying each letter. A word that no letter stands for becomes '?',
    // which no expected picture contains, so stray output fails with a readable message.
    for (char c : std::string(".qapbdc"))
        if (word_of(c) == w) return c;
    return '?';
}

using picture = std::vector<std::string>;

std::vector<uint32_t> words(const picture &p)
{
    // Rows are joined without padding, so the stride of the result equals the picture's width.
    std::vector<uint32_t> v;
    for (const std::string &row : p)
        for (char c : row) v.push_back(word_of(c));
    return v;
}

picture scaled(const picture &p, int scaler, int s)
{
    // The picture must have at least one row, and all its rows must be as long as the first.
    int h = (int)p.size(), w = (int)p[0].size();
    // The buffers fit the largest plan, 6x: 36 output pixels per source pixel, and 9 for the 3x
    // picture between its two passes. The 0xDEAD filling reads back as '?', so a pixel the scaler
    // skipped is noticed.
    std::vector<uint32_t> src = words(p), dst((size_t)w * h * 36, 0xDEAD), tmp((size_t)w * h * 9);
    hd_scaler = scaler;
    scale_any(src.data(), w, w, h, s, dst.data(), tmp.data());
    picture out;
    for (int y = 0; y < h * s; y++) {
        std::string row;
        for (int x = 0; x < w * s; x++) row += char_of(dst[(size_t)y * w * s + x]);
        out.push_back(row);
    }
    return out;
}

// Plain pixel repetition, which is what Sharp must produce at each scale and what the other
// scalers must leave standing on dither patterns.
picture blocks(const picture &p, int s)
{
    picture out;
    for (const std::string &row : p) {
        std::string r;
        for (char c : row) r += std::string((size_t)s, c);
        for (int k = 0; k < s; k++) out.push_back(r);
    }
    return out;
}

// Each shape isolates one case: a diagonal whose steps should be smoothed, a square corner that
// loses just its tip, and a small opaque patch with one priority pixel among transparent ones.
const picture stair = {"a...", "aa..", "aaa.", "aaaa"};
const picture notch = {"bbbbb", "bbbbb", "bbaaa", "bbaaa", "bbaaa"};
const picture neighbours = {"....", ".ap.", ".aa.", "...."};
/* The centre pixel's bottom-left corner is found with wI < 2 wE. */
const picture lone_corner = {"daa.b", "bb.bb", "adbb.", "b..d.", "da.bb"};

// The input is held by pointer, so the picture it names must outlive the table; the expected
// output is held by value.
struct table_case {
    const char *name;
    const picture *in;
    int scaler, scale;
    picture want;
};

// The table calls blocks() on the pictures above while the program starts. Objects in one source
// file are initialised in order of definition, so those pictures have to stay above it.
const table_case tables[] = {
    {"staircase Edge 2x", &stair, HD_SCALER_EDGE, 2,
     {"aa......", "aaa.....", "aaa.....", "aaaaa...", "aaaaa...", "aaaaaaa.", "aaaaaaaa", "aaaaaaaa"}},
    {"staircase Smooth 2x", &stair, HD_SCALER_SMOOTH, 2,
     {"aa......", "aaa.....", "aaa.....", "aaaaa...", "aaaaa...", "aaaaaaa.", "aaaaaaaa", "aaaaaaaa"}},
    {"staircase Sharp 2x", &stair, HD_SCALER_SHARP, 2, blocks(stair, 2)},
    {"staircase Edge 3x", &stair, HD_SCALER_EDGE, 3,
     {"aaa.........", "aaaa........", "aaaa........", "aaaaa.......", "aaaaaa......", "aaaaaaa.....",
      "aaaaaaaa....", "aaaaaaaaa...", "aaaaaaaaaaa.", "aaaaaaaaaaaa", "aaaaaaaaaaaa", "aaaaaaaaaaaa"}},
    /* Each block decides its corners alone: at 3x the two blocks of a step
    ** leave a gap between their fills. */
    {"staircase Smooth 3x", &stair, HD_SCALER_SMOOTH, 3,
     {"aaa.........", "aaaa........", "aaaaa.......", "aaaa........", "aaaaa.a.....", "aaaaaaaa....",
      "aaaaaaa.....", "aaaaaaaa.a..", "aaaaaaaaaaa.", "aaaaaaaaaaaa", "aaaaaaaaaaaa", "aaaaaaaaaaaa"}},
    {"notch Edge 3x", &notch, HD_SCALER_EDGE, 3,
     {"bbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbb",
      "bbbbbbbbbbbbbbb", "bbbbbbbbaaaaaaa", "bbbbbbbaaaaaaaa", "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa",
      "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa"}},
    {"notch Smooth 3x", &notch, HD_SCALER_SMOOTH, 3,
     {"bbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbb",
      "bbbbbbbbbbbbbbb", "bbbbbbbbaaaaaaa", "bbbbbbbaaaaaaaa", "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa",
      "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa", "bbbbbbaaaaaaaaa"}},
    {"notch Sharp 3x", &notch, HD_SCALER_SHARP, 3, blocks(notch, 3)},
    {"notch Edge 4x", &notch, HD_SCALER_EDGE, 4,
     {"bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb",
      "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb",
      "bbbbbbbbbbbaaaaaaaaa", "bbbbbbbbbaaaaaaaaaaa", "bbbbbbbbbaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa",
      "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa",
      "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa"}},
    {"notch Smooth 4x", &notch, HD_SCALER_SMOOTH, 4,
     {"bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb",
      "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbbbbbb",
      "bbbbbbbbbbaaaaaaaaaa", "bbbbbbbbbaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa",
      "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa",
      "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa", "bbbbbbbbaaaaaaaaaaaa"}},
    {"notch Sharp 4x", &notch, HD_SCALER_SHARP, 4, blocks(notch, 4)},
    /* An opaque pixel beside transparent ones, and one beside its own
    ** colour with priority: neither counts as equal. */
    {"neighbours Edge 2x", &neighbours, HD_SCALER_EDGE, 2,
     {"........", "........", "...ap...", "..aaap..", "..aaaa..", "...aa...", "........", "........"}},
    {"neighbours Smooth 2x", &neighbours, HD_SCALER_SMOOTH, 2,
     {"........", "........", "...pp...", "..aaap..", "..aaap..", "...aa...", "........", "........"}},
    {"neighbours Sharp 2x", &neighbours, HD_SCALER_SHARP, 2, blocks(neighbours, 2)},
};

TEST(Scalers, ExactOutputTables)
{
    for (const table_case &c : tables) {
        // Adds the case's name to a failure, which otherwise would not tell which row of the table
        // it belongs to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scaled(*c.in, c.scaler, c.scale), c.want);
    }
}

TEST(Scalers, SmoothFillsNextToACornerAlwaysAt4xAndOnlyOnAStrongEdgeAt3x)
{
    // The centre pixel is b, at (2, 2). Taking 48 as the distance between opaque and transparent
    // and k for that between b and d, its bottom-left corner has wE = 240 + k and wI = 336 + k. wE
    // is smaller, so the corner is cut, but wI stays below 2 * wE, so 3x changes one pixel. At 4x
    // the two pixels beside the corner are filled as well, which makes three.
    for (int s : {3, 4}) {
        picture out = scaled(lone_corner, HD_SCALER_SMOOTH, s);
        int changed = 0;
        for (int k = 0; k < s; k++)
            for (int m = 0; m < s; m++) changed += out[2 * s + k][2 * s + m] != 'b';
        EXPECT_EQ(changed, s == 3 ? 1 : 3) << s;
        // The left neighbour d and the transparent pixel below compete for the corner, and the one
        // nearer in colour to b wins.
        EXPECT_EQ(out[3 * s - 1][2 * s], 'd') << "the bottom-left corner takes its neighbour";
    }
}

TEST(Scalers, CheckerboardsAndStripesStayBlocks)
{
    /* Away from the border, where clamped neighbours end the pattern. */
    const picture boards[] = {
        {"abababab", "babababa", "abababab", "babababa", "abababab", "babababa", "abababab", "babababa"},
        {"a.a.a.a.", ".a.a.a.a", "a.a.a.a.", ".a.a.a.a", "a.a.a.a.", ".a.a.a.a", "a.a.a.a.", ".a.a.a.a"},
        {"abababab", "abababab", "abababab", "abababab", "abababab", "abababab", "abababab", "abababab"},
        {"aaaaaaaa", "bbbbbbbb", "aaaaaaaa", "bbbbbbbb", "aaaaaaaa", "bbbbbbbb", "aaaaaaaa", "bbbbbbbb"},
    };
    for (const picture &p : boards)
        for (int scaler : {HD_SCALER_EDGE, HD_SCALER_SMOOTH, HD_SCALER_SHARP})
            for (int s : {2, 3, 4, 6}) {
                picture got = scaled(p, scaler, s), want = blocks(p, s);
                // Checks the middle four of the eight source rows and columns; two pixels on each
                // side are left out.
                for (int y = 2 * s; y < 6 * s; y++)
                    EXPECT_EQ(got[y].substr(2 * s, 4 * s), want[y].substr(2 * s, 4 * s))
                        << p[0] << " scaler " << scaler << " x" << s << " row " << y;
            }
}

TEST(Scalers, ScaleOneCopiesAndFiveIsSix)
{
    for (int scaler : {0, 1, 2}) {
        EXPECT_EQ(scaled(stair, scaler, 1), stair);
        // Both outputs need room for 6x, since a request for 5 writes 36 pixels per source pixel.
        // The vectors start zeroed and are compared whole, so a plan that wrote just 25 would not
        // match.
        std::vector<uint32_t> src = words(stair), a(16 * 36), b(16 * 36), tmp(16 * 9);
        hd_scaler = scaler;
        scale_any(src.data(), 4, 4, 4, 5, a.data(), tmp.data());
        scale_any(src.data(), 4, 4, 4, 6, b.data(), tmp.data());
        EXPECT_EQ(a, b);
    }
}

TEST(Scalers, ColourDistance)
{
    // The xBR rule treats two words as equal when their distance is below 3. Priority alone costs
    // 4, so a pixel and its own colour with priority are different to the scaler, while a change
    // of palette bits costs nothing.
    struct {
        uint32_t p, q;
        int d;
    } cases[] = {
        {word_of('a'), word_of('a'), 0},
        {word_of('a'), word_of('.'), 48},
        {word_of('.'), word_of('q'), 0},      // both transparent
        {word_of('a'), word_of('p'), 4},      // priority alone
        {0x010EEE, 0x020000, 70},             // white and black: y = 70, chroma 0
        {0x010002, 0x020000, 3 + (3 + 1) / 2}, // red level 1 over black: y 3, t 1
        {0x010002, 0x120002, 0},              // palette bits do not count
    };
    for (auto &c : cases) {
        EXPECT_EQ(xbr_distance(c.p, c.q), c.d) << std::hex << c.p << " " << c.q;
        // The rule passes its pixels in whichever order suits the corner, so the distance has to
        // be symmetric.
        EXPECT_EQ(xbr_distance(c.q, c.p), c.d);
    }
}

TEST(Scalers, DitherGuard)
{
    // The pattern has to repeat at a distance of two pixels: the lone column differs from both its
    // neighbours but does not come back. One side is enough, as the second case shows: at x = 1
    // the pixel two to the left is clamped to column 0, an a, and just the one on the right
    // repeats the b.
    struct {
        picture p;
        int x, y, factor;
        bool holds;
    } cases[] = {
        {{"ababa", "babab", "ababa"}, 2, 1, 1, true},  // checkerboard
        {{"abab.", "abab.", "abab."}, 1, 1, 1, true},  // 1-pixel stripes
        {{"aabba", "aabba", "aabba"}, 2, 1, 1, false}, // 2-pixel stripes
        {{"bbabb", "bbabb", "bbabb"}, 2, 1, 1, false}, // a lone column
        {{"ab", "ba"}, 0, 0, 1, false},               // clamped: L = E
        {{"aaaaa", "bbbbb", "aaaaa", "bbbbb", "aaaaa"}, 2, 2, 1, true}, // 1-pixel rows
        {{"ababa", "babab", "ababa"}, 5, 3, 2, true},  // second pass maps back to (2, 1)
    };
    for (auto &c : cases) {
        std::vector<uint32_t> src = words(c.p);
        int w = (int)c.p[0].size(), h = (int)c.p.size();
        // The fields are the 1x pixels, their stride, width and height, and the factor by which
        // the queried coordinates are divided: (5, 3) with factor 2 asks about (2, 1).
        dither_guard g = {src.data(), w, w, h, c.factor};
        EXPECT_EQ(dithered(&g, c.x, c.y), c.holds) << c.p[0] << " at " << c.x << "," << c.y;
    }
    // A null guard means no guarding, so callers can pass it on without a check of their own.
    EXPECT_FALSE(dithered(nullptr, 0, 0));
}

// Noise with runs: two times in three a pixel repeats the one before it, so the picture has edges
// and flat stretches instead of plain static. The same seed gives the same layer on each run.
std::vector<uint32_t> random_layer(int w, int h, unsigned seed)
{
    std::mt19937 r(seed);
    std::vector<uint32_t> v((size_t)w * h);
    const uint32_t pal[] = {0, 0x010002, 0x410002, 0x02000E, 0x030EEE, 0x140004};
    // The first pixel has nothing before it and repeats its own zero, which is transparent. A row
    // may begin with the last pixel of the row above.
    for (size_t i = 0; i < v.size(); i++) v[i] = r() % 3 ? v[i ? i - 1 : 0] : pal[r() % 6];
    return v;
}

TEST(Scalers, TwoPassPlansConsultTheOneTimesLayer)
{
    const int w = 23, h = 17;
    std::vector<uint32_t> src = random_layer(w, h, 7), mid((size_t)w * h * 9), want((size_t)w * h * 36),
                          got((size_t)w * h * 36), tmp((size_t)w * h * 9);
    // All three guards look at the 1x source. In a second pass the factor brings the enlarged
    // coordinates back to it, because a dither pattern is no longer one pixel wide after the first
    // pass and would not be recognised there.
    dither_guard g1 = {src.data(), w, w, h, 1}, g2 = {src.data(), w, w, h, 2}, g3 = {src.data(), w, w, h, 3};

    hd_scaler = HD_SCALER_EDGE;
    // 4x is 2x done twice: the second pass takes the 2x picture as a source of 2 * w by 2 * h and
    // asks g2 about dithering.
    scale2x(src.data(), w, w, h, mid.data(), &g1);
    scale2x(mid.data(), 2 * w, 2 * w, 2 * h, want.data(), &g2);
    scale_any(src.data(), w, w, h, 4, got.data(), tmp.data());
    // The buffers are sized for 6x, so just the 16 pixels per source pixel that 4x writes are
    // compared.
    EXPECT_TRUE(std::equal(want.begin(), want.begin() + 16 * w * h, got.begin())) << "Edge 4x";

    // 6x does the 3x pass first and the 2x pass second; the other order would give a different
    // picture.
    scale3x(src.data(), w, w, h, mid.data(), &g1);
    scale2x(mid.data(), 3 * w, 3 * w, 3 * h, want.data(), &g3);
    scale_any(src.data(), w, w, h, 6, got.data(), tmp.data());
    EXPECT_EQ(want, got) << "Edge 6x";

    hd_scaler = HD_SCALER_SMOOTH;
    // Smooth uses the same order through xbr_rows, whose row range here spans the whole source of
    // each pass: h rows, then 3 * h.
    xbr_rows(src.data(), w, w, h, 3, mid.data(), 0, h, &g1);
    xbr_rows(mid.data(), 3 * w, 3 * w, 3 * h, 2, want.data(), 0, 3 * h, &g3);
    scale_any(src.data(), w, w, h, 6, got.data(), tmp.data());
    EXPECT_EQ(want, got) << "Smooth 6x";
}

/* The xBR rule written out plainly, pixel by pixel and corner by corner. */
std::vector<uint32_t> xbr_model(const std::vector<uint32_t> &src, int w, int h, int s, const dither_guard *g)
{
    // Coordinates outside the picture are clamped, so the border pixels repeat outwards.
    auto P = [&](int x, int y) { return src[(size_t)std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]; };
    auto d = [](uint32_t p, uint32_t q) { return xbr_distance(p, q); };
    auto eq = [&](uint32_t p, uint32_t q) { return d(p, q) < 3; };
    std::vector<uint32_t> out((size_t)w * h * s * s);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t E = P(x, y);
            auto at = [&](int i, int j) -> uint32_t & { return out[(size_t)(y * s + j) * w * s + x * s + i]; };
            // The block starts as plain repetition; the corners below just overwrite single
            // pixels, so each early continue leaves a correct block behind.
            for (int j = 0; j < s; j++)
                for (int i = 0; i < s; i++) at(i, j) = E;
            if (dithered(g, x, y)) continue;
            for (int corner = 0; corner < 4; corner++) {
                // Bit 0 of the corner picks right over left and bit 1 bottom over top. The letters
                // are named for the bottom-right corner, and sx and sy mirror them for the other
                // three.
                int sx = corner & 1 ? 1 : -1, sy = corner & 2 ? 1 : -1;
                uint32_t F = P(x + sx, y), H = P(x, y + sy), I = P(x + sx, y + sy), B = P(x, y - sy),
                         D = P(x - sx, y), C = P(x + sx, y - sy), G = P(x - sx, y + sy), F4 = P(x + 2 * sx, y),
                         H5 = P(x, y + 2 * sy), I4 = P(x + 2 * sx, y + sy), I5 = P(x + sx, y + 2 * sy);
                // If both neighbours at the corner equal the pixel, there is nothing to cut.
                if (E == F && E == H) continue;
                // wE adds up the differences along the diagonal through F and H, wI those along
                // the one through E and I. A smaller wE means the edge runs from F to H and cuts
                // this corner off; a tie leaves the block alone.
                int wE = d(E, C) + d(E, G) + d(I, F4) + d(I, H5) + 4 * d(F, H);
                int wI = d(H, D) + d(H, I5) + d(F, I4) + d(F, B) + 4 * d(E, I);
                if (wE >= wI) continue;
                // A second condition, so that not each weak diagonal is cut: the edge must end
                // here, form a clean step, or go on through G or C.
                if (!((!eq(B, F) && !eq(D, H)) || (eq(E, I) && !eq(F, I4) && !eq(H, I5)) || eq(E, G) || eq(E, C)))
                    continue;
                // The nearer of the two neighbours gives the colour, and F wins a tie. The fast
                // rows have to break the tie in the same way.
                uint32_t N = d(E, F) <= d(E, H) ? F : H;
                int cx = sx < 0 ? 0 : s - 1, cy = sy < 0 ? 0 : s - 1;
                at(cx, cy) = N;
                // At 2x just the corner pixel changes. At 3x the pixel in the middle of a side
                // belongs to two corners, so when both fill it the one handled later wins, and the
                // order of the corners is part of the rule.
                if (s == 4 || (s >= 3 && wI >= 2 * wE)) {
                    at(cx - sx, cy) = N;
                    at(cx, cy - sy) = N;
                }
            }
        }
    return out;
}

TEST(Scalers, XbrRowsFollowThePlainRule)
{
    /* Colourful images take words of every level, transparency and
    ** priority; the widest is past what the rows' distance tables hold. */
    struct {
        // The widths include 1, where all horizontal neighbours clamp to the pixel itself, and
        // sizes that do not end on a whole vector.
        int w, h;
        unsigned seed;
        bool colourful;
    } images[] = {{37, 29, 1, false}, {8, 8, 2, false}, {1, 5, 3, false}, {1500, 3, 4, false},
                  {45, 23, 5, true},  {9, 6, 6, true},   {4093, 2, 7, true}};
    for (auto &im : images) {
        std::vector<uint32_t> src = random_layer(im.w, im.h, im.seed);
        if (im.colourful) {
            // Two pixels in three get random colour levels and perhaps priority. A quarter of
            // these have entry 0 and so are transparent although colour bits are set, which a
            // scaler comparing raw words would get wrong.
            std::mt19937 r(im.seed);
            for (uint32_t &v : src)
                if (r() % 3) v = (r() & 0x400EEE) | (r() % 4 ? 0x10000u * (1 + r() % 15) : 0);
        }
        dither_guard g = {src.data(), im.w, im.w, im.h, 1};
        /* Streamed where the rows allow it (whole vectors, in its buffer). */
        for (int s : {2, 3, 4, 5, 6})
            for (const dither_guard *guard : {(const dither_guard *)nullptr, (const dither_guard *)&g})
                for (bool stream : {false, true}) {
                    // Filled with 1, a word the source does not contain, so rows left out of both
                    // ranges are noticed.
                    std::vector<uint32_t> got((size_t)im.w * im.h * s * s, 1);
                    /* In two row ranges, as the pool cuts them. */
                    xbr_rows(src.data(), im.w, im.w, im.h, s, got.data(), 0, im.h / 2, guard, stream);
                    // A range limits the rows that are written, not those that are read: the first
                    // row of this half still needs its neighbours up to two rows above the cut.
                    xbr_rows(src.data(), im.w, im.w, im.h, s, got.data(), im.h / 2, im.h, guard, stream);
                    EXPECT_TRUE(got == xbr_model(src, im.w, im.h, s, guard))
                        << im.w << "x" << im.h << " x" << s << (guard ? " guarded" : "") << (stream ? " streamed" : "");
                }
    }
}

/* Random layers with checkerboards and 1-pixel stripes among the runs,
** for the dither guard to find. */
std::vector<uint32_t> dithered_layer(int w, int h, unsigned seed)
{
    std::mt19937 r(seed);
    std::vector<uint32_t> v = random_layer(w, h, seed);
    const uint32_t pal[] = {0, 0x010002, 0x410002, 0x02000E};
    // Roughly one patch per 12 pixels: a layer of 37 x 29 gets 1073 / 12 + 1 = 90. Patches
    // overlap, and later ones overwrite earlier ones.
    for (int k = 0; k < w * h / 12 + 1; k++) {
        int x0 = (int)(r() % (unsigned)w), y0 = (int)(r() % (unsigned)h), kind = (int)(r() % 3);
        uint32_t a = pal[r() % 4], b = pal[r() % 4];
        // A patch is 7 x 5 at most and is clipped at the right and bottom edges.
        for (int y = y0; y < std::min(h, y0 + 5); y++)
            for (int x = x0; x < std::min(w, x0 + 7); x++) {
                // Kind 0 gives a checkerboard, 1 vertical stripes and 2 horizontal ones. The two
                // colours may come out the same, which leaves a flat patch.
                int phase = kind == 0 ? x + y : kind == 1 ? x : y;
                v[(size_t)y * w + x] = phase & 1 ? a : b;
            }
    }
    return v;
}

/* Scale2x and Scale3x written out plainly, pixel by pixel. */
std::vector<uint32_t> edge_model(const std::vector<uint32_t> &src, int w, int h, int s, const dither_guard *g)
{
    auto P = [&](int x, int y) { return src[(size_t)std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]; };
    std::vector<uint32_t> out((size_t)w * h * s * s);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The letters name the 3 x 3 neighbourhood row by row, with E in the centre.
            uint32_t A = P(x - 1, y - 1), B = P(x, y - 1), C = P(x + 1, y - 1), D = P(x - 1, y), E = P(x, y),
                     F = P(x + 1, y), G = P(x - 1, y + 1), H = P(x, y + 1), I = P(x + 1, y + 1);
            auto at = [&](int i, int j) -> uint32_t & { return out[(size_t)(y * s + j) * w * s + x * s + i]; };
            for (int j = 0; j < s; j++)
                for (int i = 0; i < s; i++) at(i, j) = E;
            // Words are compared whole, so a difference in priority counts as a difference. If the
            // pixels above and below match, or those left and right do, the pixel lies on a line
            // and not at a corner, and its block stays plain.
            if (B == H || D == F || dithered(g, x, y)) continue;
            if (s == 2) {
                // Each quarter takes the colour of its two adjoining neighbours when these agree
                // with each other.
                at(0, 0) = B == D ? D : E;
                at(1, 0) = B == F ? F : E;
                at(0, 1) = D == H ? D : E;
                at(1, 1) = H == F ? F : E;
                continue;
            }
            at(0, 0) = D == B ? D : E;
            at(1, 0) = (D == B && E != C) || (B == F && E != A) ? B : E;
            at(2, 0) = B == F ? F : E;
            at(0, 1) = (D == B && E != G) || (D == H && E != A) ? D : E;
            at(2, 1) = (B == F && E != I) || (H == F && E != C) ? F : E;
            at(0, 2) = D == H ? D : E;
            at(1, 2) = (D == H && E != I) || (H == F && E != G) ? H : E;
            at(2, 2) = H == F ? F : E;
        }
    return out;
}

TEST(Scalers, EdgeRowsAndGuardMapFollowThePlainRule)
{
    /* Widths around the four-at-a-time loops' ends, and a long row. */
    struct {
        int w, h;
        unsigned seed;
    } images[] = {{37, 29, 1}, {5, 5, 2}, {6, 4, 3}, {7, 6, 4}, {9, 3, 5}, {10, 7, 6}, {1, 5, 7}, {1500, 3, 8}};
    for (auto &im : images) {
        std::vector<uint32_t> src = dithered_layer(im.w, im.h, im.seed);
        // Map entries are 0 or 1, so a 7 that survives shows a pixel neither range wrote.
        std::vector<uint8_t> map((size_t)im.w * im.h, 7);
        dither_guard g = {src.data(), im.w, im.w, im.h, 1};
        /* The map in two row ranges, as the pool cuts them. */
        scale_dither_map(&g, map.data(), 0, im.h / 2);
        scale_dither_map(&g, map.data(), im.h / 2, im.h);
        int found = 0;
        for (int y = 0; y < im.h; y++)
            for (int x = 0; x < im.w; x++) {
                found += dithered(&g, x, y);
                ASSERT_EQ(map[(size_t)y * im.w + x], dithered(&g, x, y) ? 1 : 0)
                    << im.w << "x" << im.h << " at " << x << "," << y;
            }
        // Without this check, a guard and a map that both found nothing would agree and pass. Tiny
        // layers are exempt because a patch there may well not form a pattern.
        if (im.w * im.h > 100) {
            EXPECT_GT(found, 0) << im.w << "x" << im.h;
        }
        // The same guard, but with its answers taken from the finished map; pixels and sizes stay
        // set as before.
        dither_guard mapped = g;
        mapped.map = map.data();
        for (int s : {2, 3})
            for (const dither_guard *guard : {(const dither_guard *)nullptr, (const dither_guard *)&g,
                                              (const dither_guard *)&mapped}) {
                std::vector<uint32_t> got((size_t)im.w * im.h * s * s, 1);
                (s == 2 ? scale2x : scale3x)(src.data(), im.w, im.w, im.h, got.data(), guard);
                // The model gets the plain guard even for the mapped run, so the map's answers are
                // checked against the direct ones.
                EXPECT_TRUE(got == edge_model(src, im.w, im.h, s, guard ? &g : nullptr))
                    << im.w << "x" << im.h << " x" << s << (guard ? guard->map ? " mapped" : " guarded" : "");
            }
    }
}

TEST(Scalers, FrameLayersOnThePoolEqualEachLayerAlone)
{
    /* The frame's stages cut the three layers into bands and answer the
    ** guard from a map; one image through scale_any does neither. */
    const int w = 57, h = 31;
    std::vector<uint32_t> layers[3], got[3], tmp[3], want((size_t)w * h * 36), t((size_t)w * h * 9);
    for (int i = 0; i < 3; i++) {
        // Each layer has its own seed, so a layer scaled into another's buffer cannot match.
        layers[i] = random_layer(w, h, 21 + i);
        got[i].assign((size_t)w * h * 36, 0);
        tmp[i].assign((size_t)w * h * 9, 0);
    }
    const uint32_t *src[3] = {layers[0].data(), layers[1].data(), layers[2].data()};
    uint32_t *dst[3] = {got[0].data(), got[1].data(), got[2].data()};
    uint32_t *scratch[3] = {tmp[0].data(), tmp[1].data(), tmp[2].data()};
    hd_pool_set_size(15);
    for (int scaler : {HD_SCALER_EDGE, HD_SCALER_SMOOTH, HD_SCALER_SHARP})
        for (int s : {1, 2, 3, 4, 6}) {
            hd_scaler = scaler;
            scale_frame_layers(src, w, w, h, s, dst, scratch);
            for (int i = 0; i < 3; i++) {
                // The reference is built anew for each layer and scale in the same buffer; the
                // comparison covers just the s * s pixels per source pixel that were written now.
                scale_any(src[i], w, w, h, s, want.data(), t.data());
                EXPECT_TRUE(std::equal(want.begin(), want.begin() + (size_t)w * h * s * s, got[i].begin()))
                    << "scaler " << scaler << " x" << s << " layer " << i;
            }
        }
}

TEST(Scalers, PoolPassEqualsOneThread)
{
    const int w = 61, h = 45;
    std::vector<uint32_t> layers[3], one[3], many[3], tmp[3];
    for (int i = 0; i < 3; i++) {
        layers[i] = random_layer(w, h, 11 + i);
        one[i].assign((size_t)w * h * 36, 0);
        // The two sets start with different fillings, 0 and 1, so an output pixel that both runs
        // skip still counts as a difference.
        many[i].assign((size_t)w * h * 36, 1);
        tmp[i].assign((size_t)w * h * 9, 0);
    }
    const uint32_t *src[3] = {layers[0].data(), layers[1].data(), layers[2].data()};
    uint32_t *a[3] = {one[0].data(), one[1].data(), one[2].data()};
    uint32_t *b[3] = {many[0].data(), many[1].data(), many[2].data()};
    uint32_t *scratch[3] = {tmp[0].data(), tmp[1].data(), tmp[2].data()};
    for (int scaler : {HD_SCALER_EDGE, HD_SCALER_SMOOTH, HD_SCALER_SHARP})
        for (int s : {2, 3, 4, 6}) {
            hd_scaler = scaler;
            // The same call runs on a pool of 1 and then of 15. The results may not depend on
            // where the bands are cut or which of them finishes first. The scratch buffers can be
            // shared, as the first run is over before the second begins.
            hd_pool_set_size(1);
            scale_frame_layers(src, w, w, h, s, a, scratch);
            hd_pool_set_size(15);
            scale_frame_layers(src, w, w, h, s, b, scratch);
            for (int i = 0; i < 3; i++)
                EXPECT_TRUE(std::equal(one[i].begin(), one[i].begin() + (size_t)w * h * s * s, many[i].begin()))
                    << "scaler " << scaler << " x" << s;
        }
}

} // namespace
