// Line renderer, colour pipeline and capture record: scenes are built
// straight into VRAM, CRAM, VSRAM and the registers, lines are rendered and
// compared with exact 0x00RRGGBB rows. Every rendered line is also checked
// against its capture: the captured layers put through vdp_compose must
// give the row pixel for pixel.
#include "vdp.h"
#include "vram_poke.h"
#include "knob_reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// The tables must not overlap. The sprite list ends before 0xAC00, 240 lines of scroll entries end
// at 0xAFC0, and a 64 x 32 window table of 0x1000 bytes fills the space right up to plane A.
enum { PLANE_A = 0xC000, PLANE_B = 0xE000, WINDOW = 0xB000, SPRITES = 0xA800, HSCROLL = 0xAC00 };

/* Colour of CRAM entry i: distinct on every channel combination used. */
uint16_t test_color(int i)
{
    // The low three bits of i fix red and green and the next three fix blue, so all 64 entries
    // differ. Entry 0 is (1, 2, 0), not black, which lets a backdrop pixel be told from a masked
    // one.
    int r = (i * 3 + 1) & 7, g = (i * 5 + 2) & 7, b = (i >> 3) & 7;
    return (uint16_t)(r << 1 | g << 5 | b << 9);
}

uint32_t plain(uint16_t c)
{
    // Red sits in bits 1-3, green in 5-7 and blue in 9-11 of a CRAM word. The expected colour
    // comes straight from the level table, not from the lookup table the tests check.
    return (uint32_t)LEVEL_NORMAL[(c >> 1) & 7] << 16 | (uint32_t)LEVEL_NORMAL[(c >> 5) & 7] << 8 |
           LEVEL_NORMAL[(c >> 9) & 7];
}

uint32_t shadow(uint16_t c)
{
    return (uint32_t)LEVEL_SHADOW[(c >> 1) & 7] << 16 | (uint32_t)LEVEL_SHADOW[(c >> 5) & 7] << 8 |
           LEVEL_SHADOW[(c >> 9) & 7];
}

uint32_t highlight(uint16_t c)
{
    return (uint32_t)LEVEL_HIGHLIGHT[(c >> 1) & 7] << 16 |
           (uint32_t)LEVEL_HIGHLIGHT[(c >> 5) & 7] << 8 | LEVEL_HIGHLIGHT[(c >> 9) & 7];
}

/* Palette p, index i as the screen shows it at normal level. */
uint32_t pen(int p, int i) { return plain(test_color(p * 16 + i)); }

/* Tiles 1-15 solid in their own index; 16: column c has index c + 1;
** 17: row r has index r + 1. */
void make_tiles(void)
{
    // A byte holds two pixels, left one in the high nibble, so t * 0x11 gives both the same index:
    // tile 3 is filled with 0x33.
    for (int t = 1; t < 16; t++)
        for (int b = 0; b < 32; b++) vdp.vram[t * 32 + b] = (uint8_t)(t * 0x11);
    for (int r = 0; r < 8; r++) {
        for (int c = 0; c < 4; c++) {
            // Byte c covers columns 2c and 2c + 1: c = 0 gives 0x12 and c = 3 gives 0x78.
            vdp.vram[16 * 32 + r * 4 + c] = (uint8_t)((2 * c + 1) << 4 | (2 * c + 2));
            vdp.vram[17 * 32 + r * 4 + c] = (uint8_t)((r + 1) * 0x11);
        }
    }
}

void fill_names(uint32_t base, int cells, uint16_t word)
{
    // Cells follow each other with no gap between rows, so the count has to be plane width times
    // height for the size in register 16.
    for (int i = 0; i < cells; i++) put16(base + (uint32_t)i * 2, word);
}

void set_sprite(int n, int x, int y, int size, int link, uint16_t attr)
{
    put_sprite(SPRITES, n, x, y, size, link, attr);
}

class VdpRender : public ::testing::Test {
protected:
    std::vector<uint32_t> row = std::vector<uint32_t>(480);

    // Tests call this again for each table row, so it must rebuild the whole scene. The reset
    // comes first because everything after it is poked over the reset state; changes to options or
    // registers belong after the call.
    void SetUp() override
    {
        vdp_reset_with_knobs();
        for (int i = 0; i < 64; i++) vdp.cram[i] = test_color(i);
        make_tiles();
        // Display on, with the memory enable bits left out. The table registers hold only the top
        // address bits, hence the shifts, and the tables must lie on matching boundaries.
        vdp.reg[1] = 0x40;
        vdp.reg[2] = PLANE_A >> 10;
        vdp.reg[3] = WINDOW >> 10;
        vdp.reg[4] = PLANE_B >> 13;
        vdp.reg[5] = SPRITES >> 9;
        vdp.reg[7] = 0x00;
        // 0x81 selects 320 pixels without shadow/highlight; register 16 makes the planes 64 x 32
        // cells.
        vdp.reg[12] = 0x81;
        vdp.reg[13] = HSCROLL >> 10;
        vdp.reg[16] = 0x01;
        /* One off-screen sprite ends the list. */
        set_sprite(0, -100, -100, 0, 0, 0);
    }

    int len() const { return vdp_screen_width() + 2 * vdp_opts.widescreen; }

    /* Renders line 0 (starting the frame) up to `line` and checks the capture. */
    void render(int line)
    {
        std::vector<uint32_t> scratch(480);
        for (int l = 0; l < line; l++) vdp_render_line(l, scratch.data());
        vdp_render_line(line, row.data());
        check_capture(line);
    }

    void check_capture(int line)
    {
        ASSERT_EQ(hd_frame.width, len());
        ASSERT_EQ(hd_frame.height, line + 1);
        // A line with the display off has no captured layers to compose.
        if (!(hd_frame.flags[line] & HD_LINE_DRAWN)) return;
        int e = vdp_opts.widescreen, n = len();
        bool masked = e && vdp_opts.sides_masked;
        for (int x = 0; x < n; x++) {
            // Masked side columns are black in the row whatever the layers hold there, so they are
            // compared with 0 and not with the composed colour.
            if (masked && (x < e || x >= n - e)) {
                EXPECT_EQ(row[x], 0u) << x;
                continue;
            }
            uint32_t c = vdp_compose(hd_frame.a[line][x], hd_frame.b[line][x], hd_frame.s[line][x],
                                     (uint16_t)hd_frame.backdrop[line],
                                     hd_frame.flags[line] & HD_LINE_SH ? 1 : 0);
            ASSERT_EQ(c, row[x]) << "capture disagrees at " << x;
        }
    }

    // want receives x on the native screen: 0 is its left edge and the left border is negative.
    // With a border of 24, row[0] is checked against want(-24).
    void expect_row(const std::function<uint32_t(int)> &want, const char *what)
    {
        int e = vdp_opts.widescreen;
        for (int i = 0; i < len(); i++) ASSERT_EQ(row[i], want(i - e)) << what << " x=" << i - e;
    }
};

TEST_F(VdpRender, PlaneWidthsAndHorizontalScrollModes)
{
    struct mode_case {
        int reg16, reg11, line;
        int hs_full, hs_cell, hs_line; /* table entries 0, line & ~7, line */
        int want_hs, wcells;
    } cases[] = {
        {0x00, 0x00, 5, 3, 0, 0, 3, 32},     {0x01, 0x00, 5, 3, 0, 0, 3, 64},
        {0x03, 0x00, 5, 300, 0, 0, 300, 128}, {0x01, 0x01, 13, 7, 9, 11, 7, 64},
        {0x01, 0x02, 13, 7, 9, 11, 9, 64},    {0x01, 0x03, 13, 7, 9, 11, 11, 64},
        {0x02, 0x00, 5, 1023, 0, 0, 1023, 32},
    };
    for (const mode_case &c : cases) {
        SetUp();
        vdp.reg[16] = (uint8_t)c.reg16;
        vdp.reg[11] = (uint8_t)c.reg11;
        /* Plane B: column n shows solid tile 1 + n % 15 in palette 1. */
        for (int r = 0; r < 32; r++)
            for (int n = 0; n < c.wcells; n++)
                put16(PLANE_B + (uint32_t)(r * c.wcells + n) * 2, (uint16_t)(0x2000 | (1 + n % 15)));
        // Each table entry is two words, plane A first, so plane B's scroll is at offset 2.
        put16(HSCROLL + 2, (uint16_t)c.hs_full);
        put16(HSCROLL + (c.line & ~7) * 4 + 2, (uint16_t)c.hs_cell);
        put16(HSCROLL + c.line * 4 + 2, (uint16_t)c.hs_line);
        if ((c.line & ~7) == 0) put16(HSCROLL + 2, (uint16_t)c.hs_full);
        render(c.line);
        SCOPED_TRACE(::testing::Message() << "reg16 " << c.reg16 << " reg11 " << c.reg11);
        // Scrolling right by hs shows the plane from column -hs. With hs 3 and 32 cells, x 0 gives
        // -3 >> 3 = -1, which wraps to column 31 and so tile 1 + 31 % 15 = 2.
        expect_row([&](int x) { return pen(1, 1 + (((x - c.want_hs) >> 3) & (c.wcells - 1)) % 15); },
                   "plane B");
        EXPECT_EQ(hd_frame.hscroll_b[c.line], c.want_hs & 0x3FF);
    }
}

TEST_F(VdpRender, VerticalScrollAndRowMasks)
{
    struct vs_case {
        int reg16, vs, line, want_index;
    } cases[] = {
        {0x01, 5, 2, 8},          /* row 7 of tile 17 */
        {0x01, 250, 10, 5},       /* 260 & 255 = 4 */
        {0x11, 250, 10, 5},       /* 64 rows: 260 is row 32 of the plane, tile row 4 */
        {0x03, 0, 3, 4},          /* 128 cells wide: tile rows still count */
        {0x03, 0, 9, 2},
        {0x03, 250, 10, 5},
        {0x31, 1000, 30, 7},      /* 128 rows: 1030 & 1023 = 6 */
    };
    for (const vs_case &c : cases) {
        SetUp();
        vdp.reg[16] = (uint8_t)c.reg16;
        // Tile 17 has one index per row, so the colour tells which tile row was read. 128 * 32
        // words fill everything from plane B's base to the end of VRAM, enough for each size tried
        // here.
        fill_names(PLANE_B, 128 * 32, 17);
        // Entry 1 is plane B's full-screen scroll; entry 0 belongs to plane A.
        vdp.vsram[1] = (uint16_t)c.vs;
        render(c.line);
        SCOPED_TRACE(::testing::Message() << "reg16 " << c.reg16 << " vs " << c.vs);
        expect_row([&](int) { return pen(0, c.want_index); }, "vscroll");
        EXPECT_EQ(hd_frame.vscroll_b[c.line], c.vs & 0x3FF);
    }
    /* A 64-row plane: rows 32-63 are read, not wrapped onto 0-31. */
    SetUp();
    vdp.reg[16] = 0x11;
    for (int r = 0; r < 64; r++) fill_names(PLANE_B + (uint32_t)r * 128, 64, (uint16_t)(r < 32 ? 1 : 2));
    // 256 is the first line of row 32. A wrap at 256 lines would land on row 0 and show tile 1.
    vdp.vsram[1] = 256;
    render(0);
    expect_row([](int) { return pen(0, 2); }, "row 32");
}

TEST_F(VdpRender, TwoCellVerticalScrollIncludingBorders)
{
    vdp_opts.widescreen = 24;
    // Bit 2 of register 11 gives every 16-pixel pair of cells its own scroll. Plane A uses the
    // even entries, so pair p reads vsram[p * 2].
    vdp.reg[11] = 0x04;
    fill_names(PLANE_A, 64 * 32, 17);
    for (int p = 0; p < 20; p++) vdp.vsram[p * 2] = (uint16_t)(p % 8);
    render(0);
    expect_row(
        [](int x) {
            // The borders have no entries of their own and repeat the nearest pair, 0 on the left
            // and 19 on the right. Inside, x 35 is pair 2, scrolled by 2 lines, and shows index 3.
            int pair = x < 0 ? 0 : x >= 320 ? 19 : x >> 4;
            return pen(0, 1 + pair % 8);
        },
        "two-cell");
    EXPECT_EQ(hd_frame.flags[0], HD_LINE_DRAWN | HD_LINE_VS2);
}

TEST_F(VdpRender, WindowAtEachEdge)
{
    struct win_case {
        int r17, r18, line, extra;
        int lo, hi; /* native x range of the window, [lo, hi) */
    } cases[] = {
        {0x00, 0x00, 0, 0, 0, 0},        {0x02, 0x00, 0, 0, 0, 32},
        {0x82, 0x00, 0, 0, 32, 320},     {0x00, 0x02, 15, 0, 0, 320},
        {0x00, 0x02, 16, 0, 0, 0},       {0x00, 0x82, 16, 0, 0, 320},
        {0x00, 0x82, 15, 0, 0, 0},       {0x80, 0x00, 0, 16, 0, 336},
        {0x02, 0x00, 0, 16, -16, 32},    {0x00, 0x00, 0, 16, 0, 0},
        {0x00, 0x1F, 100, 16, -16, 336},
    };
    for (const win_case &c : cases) {
        SetUp();
        vdp_opts.widescreen = c.extra;
        vdp.reg[17] = (uint8_t)c.r17;
        vdp.reg[18] = (uint8_t)c.r18;
        fill_names(PLANE_A, 64 * 32, 2);
        fill_names(WINDOW, 64 * 32, 0x2000 | 16);
        render(c.line);
        SCOPED_TRACE(::testing::Message() << "r17 " << c.r17 << " r18 " << c.r18 << " extra " << c.extra);
        expect_row([&](int x) { return x >= c.lo && x < c.hi ? pen(1, (x & 7) + 1) : pen(0, 2); },
                   "window");
        for (int x = -c.extra; x < 320 + c.extra; x++) {
            bool win = x >= c.lo && x < c.hi;
            // Bit 23 of a captured plane A pixel marks the window. It has to match the window
            // range in the borders as well.
            ASSERT_EQ((hd_frame.a[c.line][x + c.extra] >> 23) & 1, win ? 1u : 0u) << x;
        }
    }
}

TEST_F(VdpRender, TransparentWindowPixelsKeepPriorityAndMark)
{
    vdp.reg[18] = 0x1F; /* window above line 248: every line */
    put16(WINDOW, 0x8000); /* tile 0, transparent, priority */
    put16(WINDOW + 2, 0x0000);
    render(0);
    // Bit 23 is the window mark and bit 22 the priority. Both are kept although the pixel is
    // transparent and holds no colour; the next cell has no priority and keeps bit 23 alone.
    EXPECT_EQ(hd_frame.a[0][0], 0x00C00000u);
    EXPECT_EQ(hd_frame.a[0][8], 0x00800000u);
    EXPECT_EQ(row[0], plain(test_color(0)));
}

TEST_F(VdpRender, SpritePriorityAgainstPlanes)
{
    // In both words bit 15 is priority, bits 13-14 the palette and the low bits the tile, so
    // 0xA003 is a high-priority tile 3 in palette 1.
    struct prio_case {
        uint16_t plane_a, sprite_attr;
        uint32_t want;
    } cases[] = {
        {0x0002, 0x2003, pen(1, 3)}, /* low sprite over low plane */
        {0x8002, 0x2003, pen(0, 2)}, /* high plane over low sprite */
        {0x8002, 0xA003, pen(1, 3)}, /* high sprite over high plane */
        {0x0000, 0x2000, pen(0, 2)}, /* transparent sprite: plane B shows */
    };
    for (const prio_case &c : cases) {
        SetUp();
        fill_names(PLANE_A, 64 * 32, c.plane_a);
        fill_names(PLANE_B, 64 * 32, 0x0002);
        set_sprite(0, 40, 0, 0, 0, c.sprite_attr);
        render(0);
        EXPECT_EQ(row[40], c.want) << std::hex << c.plane_a << " " << c.sprite_attr;
        EXPECT_EQ(row[39], pen(0, 2));
    }
}

TEST_F(VdpRender, LinksOrderAndCollision)
{
    /* 0 -> 2 -> 1; entry 3 is not on the list. */
    set_sprite(0, 10, 0, 0x04, 2, 0x2001);  /* 16 x 8 */
    // Sprite 0 covers x 10-25, so sprite 2 at 18-25 is hidden completely and sprite 1 at 22-29
    // shows only its last four pixels.
    set_sprite(2, 18, 0, 0x00, 1, 0x4002);
    set_sprite(1, 22, 0, 0x00, 0, 0x6003);
    set_sprite(3, 100, 0, 0x00, 0, 0x6004);
    render(0);
    for (int x = 10; x < 18; x++) EXPECT_EQ(row[x], pen(1, 1)) << x;
    for (int x = 18; x < 26; x++) EXPECT_EQ(row[x], pen(1, 2)) << x;
    for (int x = 26; x < 30; x++) EXPECT_EQ(row[x], pen(3, 3)) << x;
    EXPECT_EQ(row[100], plain(test_color(0)));
    // Overlapping opaque sprite pixels set the collision bit 0x20, even where the later sprite is
    // hidden. Bit 0x40, overflow, stays clear.
    EXPECT_EQ(vdp.status & 0x60, 0x20);
    EXPECT_EQ(hd_frame.sprite_count, 3);
    // Records are indexed by sprite table entry, while order gives the place on the link chain.
    EXPECT_EQ(hd_frame.sprite[2].order, 1);
    EXPECT_EQ(hd_frame.sprite[1].order, 2);
    EXPECT_EQ(hd_frame.sprite[3].shown, 0);
    /* The covered pixels stay in the later sprite's own record. */
    EXPECT_EQ((hd_frame.sprite[2].px[0][0] >> 16) & 0xF, 2u);
}

TEST_F(VdpRender, SpritesPerLineLimit)
{
    // The limit is 16 sprites a line at 256 pixels and 20 at 320. Reaching it exactly is no
    // overflow; one more sets bit 0x40. With the limit lifted, all are drawn and the bit stays
    // clear.
    struct limit_case {
        uint8_t reg12, no_limit;
        int sprites, drawn;
        uint16_t overflow;
    } cases[] = {
        {0x00, 0, 17, 16, 0x40}, {0x00, 0, 16, 16, 0}, {0x81, 0, 21, 20, 0x40},
        {0x00, 1, 40, 40, 0},    {0x81, 1, 79, 79, 0},
    };
    for (const limit_case &c : cases) {
        SetUp();
        vdp.reg[12] = c.reg12;
        if (c.reg12 == 0) vdp.reg[5] = SPRITES >> 9;
        vdp_opts.no_sprite_limit = c.no_limit;
        // Sprites stand side by side until x wraps at 248, after 31 of them. In the limited cases
        // sprite n is therefore alone at x n * 8, and the first dropped one leaves backdrop there.
        for (int n = 0; n < c.sprites; n++)
            set_sprite(n, n * 8 % 248, 0, 0, n + 1 < c.sprites ? n + 1 : 0, 0x2001);
        render(0);
        int drawn = 0;
        for (const hd_sprite_image &r : hd_frame.sprite) drawn += r.shown;
        if (c.drawn < c.sprites) {
            EXPECT_EQ(row[c.drawn * 8], plain(test_color(0)));
        }
        SCOPED_TRACE(::testing::Message() << "reg12 " << (int)c.reg12 << " sprites " << c.sprites);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(vdp.status & 0x40, c.overflow);
    }
}

TEST_F(VdpRender, PixelBudget)
{
    vdp.reg[12] = 0x00; /* 256 wide: 256 sprite pixels a line */
    // Each sprite is 32 pixels wide, so eight use up all 256. Nine sprites are still below the
    // limit of 16, which is why no overflow is reported.
    for (int n = 0; n < 9; n++) set_sprite(n, n * 20, 0, 0x0C, n + 1 < 9 ? n + 1 : 0, 0x2001);
    render(0);
    /* Sprite 7 (x 140) is the last one drawn in full; the ninth draws nothing. */
    EXPECT_EQ(row[140 + 31], pen(1, 4));
    EXPECT_EQ(row[160 + 31], plain(test_color(0)));
    EXPECT_EQ(vdp.status & 0x60, 0x20); /* overlaps collide; no overflow */
    // The ninth was still reached on the list and counts as shown, but with no pixels left its
    // record stays empty.
    EXPECT_EQ(hd_frame.sprite[8].shown, 1);
    EXPECT_EQ(hd_frame.sprite[8].px[0][0], 0u);

    /* A sprite that does not fit is cut at the budget. */
    SetUp();
    vdp.reg[12] = 0x00;
    for (int n = 0; n < 8; n++) set_sprite(n, 0, 0, n < 7 ? 0x0C : 0x04, n + 1, 0x2001);
    set_sprite(8, 200, 0, 0x0C, 9, 0x4001); /* 7 × 32 + 16 = 240: 16 left */
    set_sprite(9, 100, 0, 0x0C, 0, 0x4001);
    render(0);
    EXPECT_EQ(row[200 + 15], pen(2, 2));
    EXPECT_EQ(row[200 + 16], plain(test_color(0)));
    EXPECT_EQ(row[100], plain(test_color(0)));
}

TEST_F(VdpRender, ZeroXMasking)
{
    struct mask_case {
        int first_x;
        bool later_drawn, masking;
    } cases[] = {{0, true, false}, {30, false, true}};
    // A sprite with x field 0 hides those after it only if an earlier sprite on the line had a
    // nonzero x. With sprite 0 at field 0 too, nothing is masked; with sprite 0 at x 30, sprite 2
    // disappears.
    for (const mask_case &c : cases) {
        SetUp();
        set_sprite(0, c.first_x ? c.first_x : -128, 0, 0, 1, 0x2001);
        set_sprite(1, -128, 0, 0, 2, 0x2002); /* x field 0 */
        set_sprite(2, 60, 0, 0, 0, 0x2003);
        render(0);
        EXPECT_EQ(row[60] == pen(1, 3), c.later_drawn) << c.first_x;
        EXPECT_EQ(hd_frame.masking, c.masking ? 1 : 0);
    }
}

TEST_F(VdpRender, ShadowHighlight)
{
    // Pixels start in shadow, and a high-priority plane cell lifts them to normal, even a
    // transparent one. In palette 3, index 15 lowers what lies beneath one step and index 14
    // raises it one, with shadow as the floor. Other sprites are normal only with high priority.
    struct sh_case {
        uint16_t plane_a, plane_b, attr;
        int x;
        uint32_t want;
    } cases[] = {
        {0x0000, 0x0002, 0, 0, shadow(test_color(2))},         /* low plane: shadow */
        {0x8000, 0x0002, 0, 0, plain(test_color(2))},          /* a high plane lifts it */
        {0x0000, 0x0000, 0, 0, shadow(test_color(0))},         /* backdrop too */
        {0x0000, 0x0002, 0x6000 | 15, 40, shadow(test_color(2))},
        {0x8002, 0x0000, 0xE000 | 14, 40, highlight(test_color(2))},
        {0x0002, 0x0000, 0x6000 | 14, 40, plain(test_color(2))}, /* shadow + 1 */
        {0x0000, 0x0002, 0x2003, 40, shadow(test_color(16 + 3))},
        {0x0000, 0x0002, 0xA003, 40, plain(test_color(16 + 3))},
    };
    for (const sh_case &c : cases) {
        SetUp();
        // 0x89 is the usual 320-pixel setting plus bit 3, which turns shadow/highlight on.
        vdp.reg[12] = 0x89;
        fill_names(PLANE_A, 64 * 32, c.plane_a);
        fill_names(PLANE_B, 64 * 32, c.plane_b);
        set_sprite(0, 40, 0, 0, 0, c.attr);
        render(0);
        EXPECT_EQ(row[c.x], c.want) << std::hex << c.plane_a << " " << c.plane_b << " " << c.attr;
    }
    /* Without shadow/highlight the operator colours are ordinary. */
    SetUp();
    fill_names(PLANE_B, 64 * 32, 0x0002);
    set_sprite(0, 40, 0, 0, 0, 0x6000 | 15);
    render(0);
    EXPECT_EQ(row[40], pen(3, 15));
}

TEST_F(VdpRender, DisplayOffIsBackdropEverywhere)
{
    vdp_opts.widescreen = 32;
    vdp_opts.sides_masked = 1;
    vdp.reg[1] = 0x00;
    // 0x25 is palette 2, index 5. With the display off this colour also fills the borders, even
    // though the sides are set to be masked.
    vdp.reg[7] = 0x25;
    fill_names(PLANE_A, 64 * 32, 2);
    set_sprite(0, 0, 0, 0, 0, 0x2001);
    render(0);
    expect_row([](int) { return plain(test_color(0x25)); }, "display off");
    EXPECT_EQ(hd_frame.flags[0], 0);
    // The sprites are not evaluated at all, so neither collision nor overflow is recorded.
    EXPECT_EQ(vdp.status, 0);
}

TEST_F(VdpRender, WidescreenBordersAndHudShift)
{
    // A high-priority sprite with tile 0x781 moves outwards by the border width: x 2 goes to -38
    // and x 292 to 332, while x 172 near the middle stays. Owned sprites, low-priority ones and
    // masked sides leave it where it was.
    struct ws_case {
        int x;
        uint16_t attr;
        uint8_t owned, masked;
        int want_x;
    } cases[] = {
        {130 - 128, 0x8781, 0, 0, 130 - 128 - 40}, {300 - 128, 0x8781, 0, 0, 300 - 128},
        {420 - 128, 0x8781, 0, 0, 420 - 128 + 40}, {130 - 128, 0x8781, 1, 0, 130 - 128},
        {130 - 128, 0x0781, 0, 0, 130 - 128},      {130 - 128, 0x8781, 0, 1, 130 - 128},
    };
    for (const ws_case &c : cases) {
        SetUp();
        vdp_opts.widescreen = 40;
        vdp_opts.sides_masked = c.masked;
        owner_knob.owned[0] = c.owned;
        fill_names(PLANE_B, 64 * 32, 0x0000 | 16);
        /* Tile 0x781 solid index 1 so the HUD tile bits can be set. */
        for (int b = 0; b < 32; b++) vdp.vram[0x781 * 32 + b] = 0x11;
        set_sprite(0, c.x, 0, 0, 0, c.attr);
        render(0);
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " owned " << (int)c.owned << " masked " << (int)c.masked);
        expect_row(
            [&](int x) {
                if (c.masked && (x < 0 || x >= 320)) return 0u;
                if (x >= c.want_x && x < c.want_x + 8) return pen(c.attr >> 13 & 3, 1);
                // x % 8 is negative in the left border, so 8 is added before taking the remainder
                // again: x -1 gives column 7 and index 8.
                return pen(0, (((x % 8) + 8) % 8) + 1);
            },
            "widescreen");
        // The capture holds the moved position together with the distance, so x - shift gives back
        // the game's own x.
        EXPECT_EQ(hd_frame.sprite[0].shift, c.want_x - c.x);
        EXPECT_EQ(hd_frame.sprite[0].x, c.want_x);
    }
}

TEST_F(VdpRender, LayerHiding)
{
    fill_names(PLANE_A, 64 * 32, 2);
    fill_names(PLANE_B, 64 * 32, 3);
    set_sprite(0, 0, 0, 0, 0, 0x2001);
    // Bit 0 hides plane A and bit 2 the sprites. The layer beneath then shows through, down to the
    // backdrop when all three bits are set.
    const struct { int mask; uint32_t at0, at20; } cases[] = {
        {0, pen(1, 1), pen(0, 2)}, {1, pen(1, 1), pen(0, 3)}, {4, pen(0, 2), pen(0, 2)},
        {7, plain(test_color(0)), plain(test_color(0))},
    };
    for (auto &c : cases) {
        vdp_opts.hide_layers = c.mask;
        render(0);
        EXPECT_EQ(row[0], c.at0) << c.mask;
        EXPECT_EQ(row[20], c.at20) << c.mask;
    }
}

TEST(VdpColor, LevelsTonesAndColourBlindModes)
{
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    // rgb reads a precomputed table, so every change of the colour options needs a refresh before
    // it has an effect.
    vdp_color_refresh();
    EXPECT_EQ(rgb(0x0EEE, 1), 0xFFFFFFu);
    // The second argument is the level: 0 shadow, 1 normal, 2 highlight. White in shadow and black
    // in highlight meet at the same grey.
    EXPECT_EQ(rgb(0x0EEE, 0), 0x828282u);
    EXPECT_EQ(rgb(0x0EEE, 2), 0xFFFFFFu);
    EXPECT_EQ(rgb(0x0000, 2), 0x828282u);
    // 0x06A4 has red 2, green 5 and blue 3, which become 0x57, 0xAC and 0x74.
    EXPECT_EQ(vdp_color_rgb(0x06A4), 0x57AC74u);
    uint32_t plain_table[3][512];
    std::memcpy(plain_table, rgb_lut, sizeof plain_table);
    struct grade_case {
        int tone, blind;
        uint32_t white, red, mixed; /* 0x0EEE, 0x000E, 0x06A4 */
    } cases[] = {
        {1, 0, 0xFFF9EA, 0xFF0000, 0x57A86A}, {2, 0, 0xEFF9FF, 0xEF0000, 0x51A874},
        {3, 0, 0xFFFFFF, 0xFF0000, 0x46AE6D}, {0, 1, 0xFFFFFF, 0xFF97A7, 0x579636},
        {0, 2, 0xFFFFFF, 0xFF5B94, 0x57A240}, {0, 3, 0xFFFFFF, 0xEB3E00, 0x3C9F74},
        {1, 2, 0xFFF9E9, 0xFF5B94, 0x579E2C},
    };
    for (const grade_case &c : cases) {
        vdp_opts.color_tone = c.tone;
        vdp_opts.color_blind = c.blind;
        vdp_color_refresh();
        SCOPED_TRACE(::testing::Message() << "tone " << c.tone << " blind " << c.blind);
        EXPECT_EQ(rgb(0x0EEE, 1), c.white);
        EXPECT_EQ(rgb(0x000E, 1), c.red);
        EXPECT_EQ(rgb(0x06A4, 1), c.mixed);
        EXPECT_EQ(vdp_color_raw(0x06A4), 0x57AC74u); /* never graded */
    }
    vdp_opts.color_tone = 0;
    vdp_opts.color_blind = 0;
    vdp_color_refresh();
    // Each refresh must start from the ungraded levels. Grading the table in place would pile up
    // the changes, and the first table could not come back exactly.
    EXPECT_EQ(std::memcmp(plain_table, rgb_lut, sizeof plain_table), 0);
}

TEST_F(VdpRender, FrameCaptureRecord)
{
    fill_names(PLANE_B, 64 * 32, 0x0005);
    /* 16 wide, flipped: column 0 of the record is what the screen shows at x. */
    set_sprite(0, 50, 3, 0x04, 1, 0x2800 | 16);
    set_sprite(1, -20, 0, 0x0C, 0, 0x4001); /* partly off the left edge */
    std::vector<uint32_t> fb(480 * 240);
    int serial = hd_serial;
    for (int l = 0; l < 224; l++) {
        vdp_render_line(l, fb.data() + l * 480);
        // check_capture compares with row, so the line just drawn into the frame buffer is copied
        // there first.
        row.assign(fb.begin() + l * 480, fb.begin() + l * 480 + 480);
        check_capture(l);
    }
    EXPECT_EQ(hd_serial, serial + 1);
    EXPECT_EQ(hd_frame.height, 224);
    EXPECT_EQ(hd_frame.width, 320);
    for (int l = 0; l < 224; l++) ASSERT_EQ(hd_frame.flags[l], HD_LINE_DRAWN) << l;
    const hd_sprite_image &f = hd_frame.sprite[0];
    EXPECT_EQ(f.width, 16);
    EXPECT_EQ(f.height, 8);
    EXPECT_EQ(f.x, 50);
    EXPECT_EQ(f.y, 3);
    for (int k = 0; k < 16; k++) {
        uint32_t shown = fb[3 * 480 + 50 + k];
        EXPECT_EQ(plain((uint16_t)f.px[0][k]), shown) << k;
        // A horizontal flip also swaps the order of the two tiles. Tile 17 comes first, whose top
        // row is index 1 throughout, then tile 16 backwards: column 8 shows index 8 and column 15
        // index 1.
        EXPECT_EQ((f.px[0][k] >> 16) & 0xF, k < 8 ? 1u : (uint32_t)(16 - k)) << k;
    }
    const hd_sprite_image &g = hd_frame.sprite[1];
    // The record keeps all 32 columns, including the 20 that lie left of the screen.
    for (int k = 0; k < 32; k++) EXPECT_EQ((g.px[5][k] >> 16) & 0xF, (uint32_t)(1 + k / 8)) << k;
    int shown = 0;
    for (const hd_sprite_image &r : hd_frame.sprite) shown += r.shown;
    EXPECT_EQ(hd_frame.sprite_count, shown);
    EXPECT_EQ(shown, 2);
}

TEST_F(VdpRender, TextureKeys)
{
    vdp_opts.texpack = 1;
    pack_knob.image = 0x1234;
    fill_names(PLANE_B, 64 * 32, 0x1800 | 16); /* both flips */
    set_sprite(0, 8, 0, 0, 0, 0x2000 | 17);
    render(2);
    // Three lines were rendered but they belong to one frame, so the pack is told of a new frame
    // only once.
    EXPECT_EQ(pack_knob.frames, 1);
    /* plane B at x 0: column 7, row 7 - 2 after flipping */
    EXPECT_EQ(hd_frame.key_b[2][0], 0x123400u | 0xC0 | 5 << 3 | 7);
    EXPECT_EQ(hd_frame.key_s[2][9], 0x123400u | 2 << 3 | 1);
}

} // namespace
