// Hero outfit recolouring: the colour formulas by worked examples, and the
// line renderer's hero box, zones, marks and the hero picture it keeps.
#include "vdp.h"
#include "vram_poke.h"
#include "owner_knobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

enum { SPRITES = 0xA800, HERO_TILE = 20 };

uint16_t cram_of(int r, int g, int b) { return (uint16_t)(r << 1 | g << 5 | b << 9); }

uint32_t plain(uint16_t c)
{
    return (uint32_t)LEVEL_NORMAL[(c >> 1) & 7] << 16 | (uint32_t)LEVEL_NORMAL[(c >> 5) & 7] << 8 |
           LEVEL_NORMAL[(c >> 9) & 7];
}

void set_sprite(int n, int x, int y, int size, int link, uint16_t attr)
{
    put_sprite(SPRITES, n, x, y, size, link, attr);
}

TEST(OutfitColor, WorkedExamples)
{
    struct color_case {
        const char *what;
        int color, anim;
        uint16_t game;
        int ref, line, frame;
        uint16_t want;
    } cases[] = {
        {"still (7,0,0), ref 12 over a sum of 6", cram_of(7, 0, 0), 0, cram_of(2, 2, 2), 12, 0, 0, cram_of(4, 0, 0)},
        {"no reference: unchanged", cram_of(7, 3, 1), 0, cram_of(1, 1, 1), 0, 0, 0, cram_of(7, 3, 1)},
        {"shading never passes 7", cram_of(7, 7, 7), 0, cram_of(7, 7, 7), 3, 0, 0, cram_of(7, 7, 7)},
        // Band at frame 145 centres on d = 145 mod 120 - 20 = 5 and reaches 5 either side.
        {"band centre", cram_of(0, 0, 0), 1, 0, 0, 5, 145, cram_of(3, 3, 3)},
        {"band edge below", cram_of(0, 0, 0), 1, 0, 0, 0, 145, cram_of(1, 1, 1)},
        {"band edge above", cram_of(0, 0, 0), 1, 0, 0, 10, 145, cram_of(1, 1, 1)},
        {"past the band below", cram_of(0, 0, 0), 1, 0, 0, -1, 145, cram_of(0, 0, 0)},
        {"past the band above", cram_of(0, 0, 0), 1, 0, 0, 11, 145, cram_of(0, 0, 0)},
        {"band clamps at 7", cram_of(6, 6, 6), 1, 0, 0, 5, 145, cram_of(7, 7, 7)},
        // Pulse: frame 24 reads wave[4] = 6: (7 * 6 + 4) >> 3 = 5.
        {"pulse", cram_of(7, 7, 7), 2, 0, 0, 0, 24, cram_of(5, 5, 5)},
        // Wheel: hue index (10 / 5 + 9 / 3) mod 12 = 5, (0,7,3), m = 7.
        {"wheel", cram_of(7, 1, 0), 3, 0, 0, 9, 10, cram_of(0, 7, 3)},
        // Wheel below the box (negative d) keeps a valid hue: (0 + -1) mod 12 = 11, (7,0,3), m = 3.
        {"wheel below the box", cram_of(1, 1, 1), 3, 0, 0, -3, 0, cram_of(3, 0, 1)},
        // Fire at d 0, f 0: h = 0, index (0 + 0) >> 1 = 0, (5,0,0): (c + 15 + 2) >> 2.
        {"fire", cram_of(4, 0, 0), 4, 0, 0, 0, 0, cram_of(5, 0, 0)},
    };
    for (const color_case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vdp_outfit_color(c.color, c.anim, c.game, c.ref, c.line, c.frame), c.want);
    }
    EXPECT_EQ(vdp_outfit_shade(cram_of(7, 0, 0), cram_of(2, 2, 2), 12), cram_of(4, 0, 0));
    EXPECT_EQ(vdp_outfit_shade(0xFFFF, 0, 0), 0x0EEE);
    // Every animation over a long stretch of lines and frames stays a CRAM word.
    for (int anim = 0; anim < 5; anim++)
        for (int d = -300; d < 300; d += 7)
            for (int f = 0; f < 2000; f += 13)
                ASSERT_EQ(vdp_outfit_color(0xEEE, anim, 0x2A4, 9, d, f) & ~0x0EEE, 0) << anim << " " << d << " " << f;
}

class Outfit : public ::testing::Test {
protected:
    std::vector<uint32_t> row = std::vector<uint32_t>(480);
    std::vector<uint32_t> rows = std::vector<uint32_t>(240 * 480);

    void SetUp() override
    {
        vdp_reset();
        std::memset(&vdp_opts, 0, sizeof vdp_opts);
        use_owner_knobs();
        vdp_opts.capture = 1;
        vdp_color_refresh();
        for (int i = 0; i < 64; i++) vdp.cram[i] = cram_of(i & 7, (i >> 3) & 7, 1);
        // Tiles HERO_TILE.. are solid index 5; tiles 1-4 solid index 6.
        for (int t = 0; t < 64; t++)
            for (int b = 0; b < 32; b++) vdp.vram[(HERO_TILE + t) * 32 + b] = 0x55;
        for (int b = 0; b < 4 * 32; b++) vdp.vram[32 + b] = 0x66;
        vdp.reg[1] = 0x40;
        vdp.reg[2] = 0xC000 >> 10;
        vdp.reg[4] = 0xE000 >> 13;
        vdp.reg[5] = SPRITES >> 9;
        vdp.reg[12] = 0x81;
        vdp.reg[13] = 0xAC00 >> 10;
        std::memset(vdp_outfit_pick, 0xFF, sizeof vdp_outfit_pick);
        std::memset(vdp_outfit_anim, 0, sizeof vdp_outfit_anim);
        std::memset(vdp_outfit_ref, 0, sizeof vdp_outfit_ref);
        set_sprite(0, -100, -100, 0, 0, 0);
    }

    // Renders a whole frame of 224 lines.
    void frame(void)
    {
        for (int l = 0; l < 224; l++) vdp_render_line(l, &rows[(size_t)l * 480]);
    }

    uint32_t at(int x, int y) const { return rows[(size_t)y * 480 + (size_t)x]; }
};

// The hero: two 32 x 32 sprites (palette 1, index 5: CRAM 21) stacked at
// x 40, y 10 and 42, so his box is 32 wide, 64 high, bottom 74.
void two_piece_hero(void)
{
    set_sprite(0, 40, 10, 0x0F, 1, 0x2000 | HERO_TILE);
    set_sprite(1, 40, 42, 0x0F, 2, 0x2000 | HERO_TILE);
    // A stranger in the same colour at x 100, never recoloured.
    set_sprite(2, 100, 30, 0x0F, 0, 0x2000 | HERO_TILE);
    owner_knob.hero[0] = owner_knob.hero[1] = 1;
}

TEST_F(Outfit, ZonesSplitTheHeroByHeightAboveHisBottom)
{
    two_piece_hero();
    const uint16_t pick[3] = {cram_of(7, 0, 0), cram_of(0, 7, 0), cram_of(0, 0, 7)};
    for (int z = 0; z < 3; z++) vdp_outfit_pick[z][21] = (int16_t)pick[z];
    vdp_opts.outfit = 1;
    frame();
    // d = 74 - line - 1: zone 0 while d > 32 (lines up to 40), zone 1 for
    // d 12..32 (lines 41..61), zone 2 for the last 12 lines (62..73).
    struct zone_case {
        int line, zone;
    } cases[] = {{10, 0}, {40, 0}, {41, 1}, {61, 1}, {62, 2}, {73, 2}};
    for (const zone_case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(at(50, c.line), plain(pick[c.zone]));
        EXPECT_EQ(hd_frame.s[c.line][50] & 0xFFFF, pick[c.zone]);
        EXPECT_EQ(hd_frame.sprite[c.line < 42 ? 0 : 1].px[c.line - (c.line < 42 ? 10 : 42)][10] & 0xFFFF,
                  pick[c.zone]);
        if (c.line >= 30 && c.line < 62) {
            EXPECT_EQ(at(110, c.line), plain(vdp.cram[21])) << "the stranger keeps his colour";
        }
    }
    // Captured layers still compose to the row, marks included.
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(vdp_compose(hd_frame.a[y][x], hd_frame.b[y][x], hd_frame.s[y][x],
                                  (uint16_t)hd_frame.backdrop[y], 0),
                      at(x, y))
                << x << "," << y;
    // Off: the game's colours everywhere.
    vdp_opts.outfit = 0;
    frame();
    EXPECT_EQ(at(50, 20), plain(vdp.cram[21]));
}

TEST_F(Outfit, HeroPictureLagsOneFrameAndSurvivesHisAbsence)
{
    two_piece_hero();
    EXPECT_EQ(vdp_player_w, 0);
    frame();
    EXPECT_EQ(vdp_player_w, 0) << "published at the next frame's start";
    vdp_render_line(0, row.data());
    EXPECT_EQ(vdp_player_w, 32);
    EXPECT_EQ(vdp_player_h, 64);
    EXPECT_EQ(vdp_player_x, 40);
    EXPECT_EQ(vdp_player_y, 10);
    EXPECT_EQ(vdp_player[0], 21);
    EXPECT_EQ(vdp_player[63 * 128 + 31], 21);
    EXPECT_EQ(vdp_player[32], 0);
    EXPECT_EQ(vdp_player_cram[21], vdp.cram[21]);
    // He leaves the screen: the picture and its size stay.
    frame();
    owner_knob.hero[0] = owner_knob.hero[1] = 0;
    vdp.cram[21] = 0;
    frame();
    frame();
    EXPECT_EQ(vdp_player_w, 32);
    EXPECT_EQ(vdp_player_h, 64);
    EXPECT_EQ(vdp_player[0], 21);
    EXPECT_NE(vdp_player_cram[21], 0);
    vdp_reset();
    EXPECT_EQ(vdp_player_w, 0);
    EXPECT_EQ(vdp_player_h, 0);
}

TEST_F(Outfit, RunsWithoutCaptureLeaveTheGamesHeroAndColours)
{
    two_piece_hero();
    frame();
    vdp_render_line(0, row.data());
    ASSERT_EQ(vdp_player_w, 32);
    // The launcher's own emulation: capture off, another hero, outfit set.
    vdp_opts.capture = 0;
    vdp_opts.outfit = 1;
    vdp_outfit_pick[0][21] = vdp_outfit_pick[1][21] = vdp_outfit_pick[2][21] = 0x00E;
    set_sprite(0, 10, 10, 0x05, 0, 0x2000 | HERO_TILE);
    owner_knob.hero[1] = 0;
    frame();
    frame();
    EXPECT_EQ(vdp_player_w, 32);
    EXPECT_EQ(vdp_player_h, 64);
    EXPECT_EQ(at(12, 12), plain(vdp.cram[21]));
}

TEST_F(Outfit, HeroWiderThan128KeepsHisLeft128Columns)
{
    // Pieces at x 0, 32, ... 128: 160 wide. Each its own tile so columns differ.
    for (int k = 0; k < 5; k++) {
        set_sprite(k, k * 32, 20, 0x0C, k < 4 ? k + 1 : 0, (uint16_t)(0x2000 | (HERO_TILE + 8 * k)));
        owner_knob.hero[k] = 1;
    }
    // Piece 4 shows index 7 instead.
    for (int b = 0; b < 4 * 32; b++) vdp.vram[(HERO_TILE + 32) * 32 + b] = 0x77;
    frame();
    vdp_render_line(0, row.data());
    EXPECT_EQ(vdp_player_w, 128);
    EXPECT_EQ(vdp_player_h, 8);
    for (int x = 0; x < 128; x++) ASSERT_EQ(vdp_player[3 * 128 + x], 21) << x;
    EXPECT_EQ(at(140, 23), plain(vdp.cram[23])) << "the part past 128 is still drawn";
}

TEST_F(Outfit, EarlierSpritesWinTheHeroPicture)
{
    set_sprite(0, 40, 10, 0x05, 1, 0x2000 | HERO_TILE); // 16 x 16, index 5
    set_sprite(1, 48, 10, 0x05, 0, 0x4001);              // tile 1, palette 2: index 6
    owner_knob.hero[0] = owner_knob.hero[1] = 1;
    frame();
    vdp_render_line(0, row.data());
    EXPECT_EQ(vdp_player_w, 24);
    EXPECT_EQ(vdp_player[8], 21);
    EXPECT_EQ(vdp_player[20], 32 + 6);
}

} // namespace
