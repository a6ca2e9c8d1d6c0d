// Dynamic light: when it applies, the worked source and spirit values (the
// spirit weight's fault mended: dim grey and black give no light), scenes
// that stay as they are, pixels that are never darkened, the light around
// a warm source, the factors' reuse within one emulated frame, the same
// factors on every pool size, and the merged finishing pass that lights its
// rows as it reads them giving the separate passes' picture, with the AVX2
// multiply as with the scalar one.
#include "light.h"
#include "motion.h"
#include "pictures.h"

#include <gtest/gtest.h>

namespace {

const uint16_t ORANGE = 0x008E;   /* red 7, green 4: (255, 144, 0) */
const uint16_t NIGHT = 0x0200;    /* dark blue */
const uint16_t WHITE = 0x0EEE;
const uint16_t SPIRIT = 0x0E2E;   /* bright, saturated magenta */

uint32_t plane_word(uint16_t color, int index = 1) { return color | (uint32_t)index << 16; }

/* An owner record for every sprite, none owned yet. */
void no_owners(void)
{
    motion_reset();
    motion.serial = 1;
    motion_ring &r = motion.ring[0];
    r.serial = 1;
    r.count = 80;
    std::memset(r.owner, -1, sizeof r.owner);
}

/* The game object at `address` built sprite i (0 = no owner). */
void give_owner(int i, uint32_t address)
{
    motion_ring &r = motion.ring[0];
    if (!address) {
        r.owner[i] = -1;
        return;
    }
    r.owners[r.owner_count] = {address, 0, 0, 0, 0, 0};
    r.owner[i] = (int8_t)r.owner_count++;
}

/* A frame of fw x fh whose plane B is `scene` everywhere. */
void scene_frame(int fw, int fh, uint16_t scene)
{
    std::memset(&hd_frame, 0, sizeof hd_frame);
    hd_frame.width = fw;
    hd_frame.height = fh;
    for (int y = 0; y < fh; y++)
        for (int x = 0; x < fw; x++) hd_frame.b[y][x] = plane_word(scene);
    no_owners();
    hd_serial++;
}

/* Opens sprite i as a w x h block of one colour at (x, y). */
void sprite_block(int i, int x, int y, int w, int h, uint16_t color, uint32_t owner)
{
    hd_sprite_image &s = hd_frame.sprite[i];
    s.shown = 1;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) s.px[r][c] = plane_word(color);
    give_owner(i, owner);
    hd_serial++;
}

look_params light_look(int level, int scale)
{
    look_params l = look_off();
    l.in_game = 1;
    l.dynamic_light = level;
    l.scale = scale;
    return l;
}

/* The lit picture of a flat grey picture at that scale. */
std::vector<uint32_t> lit_grey(int level, int scale, uint32_t grey = 0x808080)
{
    const int w = hd_frame.width * scale, h = hd_frame.height * scale;
    picture p = make_picture(PIC_FLAT, w, h, 1);
    for (uint32_t &v : p.px) v = grey;
    look_params l = light_look(level, scale);
    uint32_t *out = light_apply(p.data(), w, h, p.stride, &l);
    return out ? copy_picture(out, w, h, w) : std::vector<uint32_t>();
}

class Light : public ::testing::Test {
protected:
    void SetUp() override
    {
        hd_pool_set_size(4);
        scene_frame(64, 48, NIGHT);
    }
    void TearDown() override
    {
        std::memset(&hd_frame, 0, sizeof hd_frame);
        motion_reset();
        hd_serial++;
    }
};

TEST_F(Light, AppliesOnlyInGameAtExactlyTheFramesScale)
{
    picture p = make_picture(PIC_RANDOM, 128, 96, 1);
    const struct {
        int level, scale, w, h;
        uint8_t in_game;
        bool applies;
    } cases[] = {
        {2, 2, 128, 96, 1, true}, {1, 2, 128, 96, 1, true}, {0, 2, 128, 96, 1, false},
        {2, 2, 128, 96, 0, false}, {2, 2, 127, 96, 1, false}, {2, 2, 128, 95, 1, false},
        {2, 3, 128, 96, 1, false}, {2, 0, 64, 48, 1, true}, /* scale 0 counts as 1 */
    };
    for (auto c : cases) {
        look_params l = light_look(c.level, c.scale);
        l.in_game = c.in_game;
        EXPECT_EQ(light_apply(p.data(), c.w, c.h, p.stride, &l) != nullptr, c.applies)
            << c.level << " " << c.scale << " " << c.w << "x" << c.h << " " << (int)c.in_game;
    }
    hd_frame.width = 0;
    look_params l = light_look(2, 2);
    EXPECT_EQ(light_apply(p.data(), 0, 96, p.stride, &l), nullptr);
}

TEST_F(Light, WarmPixelsAreSourcesOfTheirStrength)
{
    const struct {
        float r, g, b, strength;
    } cases[] = {
        {1.0f, 160 / 255.0f, 0.0f, 0.7f},  /* pure orange */
        {1.0f, 0.92f, 0.45f, 0.7f},        /* at the warm limits */
        {0.86f, 0.5f, 0.1f, 0.35f},
        {0.72f, 0.5f, 0.0f, 0.0f},         /* a source of no strength */
        {1.0f, 1.0f, 1.0f, -1.0f},         /* white: too much green */
        {1.0f, 0.2f, 0.0f, -1.0f},         /* red: too little green */
        {1.0f, 0.6f, 0.5f, -1.0f},         /* too much blue */
        {0.7f, 0.4f, 0.0f, -1.0f},         /* too dim */
    };
    for (auto c : cases) {
        float got = light_source(c.r, c.g, c.b);
        if (c.strength < 0)
            EXPECT_LT(got, 0.0f) << c.r << " " << c.g << " " << c.b;
        else
            EXPECT_NEAR(got, c.strength, 1e-5f) << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(Light, SpiritWeightNeedsBrightAndSaturatedColour)
{
    const struct {
        float r, g, b, weight;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f},  /* black: was 0/0 */
        {0.3f, 0.3f, 0.3f, 0.0f},  /* dim grey: two negative factors made 0.43 */
        {0.4f, 0.0f, 0.0f, 0.0f},  /* dark red */
        {1.0f, 1.0f, 1.0f, 0.0f},  /* white: no saturation */
        {1.0f, 0.0f, 0.2f, 1.0f},  /* clamped at 1 */
        {0.8f, 0.4f, 0.4f, 0.25f / 0.45f * (0.15f / 0.45f)},
    };
    for (auto c : cases) EXPECT_NEAR(light_elemental_weight(c.r, c.g, c.b), c.weight, 1e-5f) << c.r << c.g << c.b;
}

TEST_F(Light, ABrightSceneWithoutSourcesStaysAsItIs)
{
    scene_frame(64, 48, WHITE);
    picture p = make_picture(PIC_RANDOM, 192, 144, 2);
    look_params l = light_look(2, 3);
    uint32_t *out = light_apply(p.data(), 192, 144, p.stride, &l);
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < 144; y++)
        for (int x = 0; x < 192; x++) ASSERT_EQ(out[y * 192 + x], p.at(x, y) & 0xFFFFFF) << x << "," << y;
}

TEST_F(Light, WindowHudAndUnownedSpritesAreNeverDarkened)
{
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 8; x++) hd_frame.a[y][x] = 0x00800000; /* transparent window pixels */
    sprite_block(0, 30, 10, 8, 8, WHITE, 0);               /* no owner */
    sprite_block(1, 40, 30, 8, 8, WHITE, 0xFF1A00);        /* owned, priority set below */
    hd_frame.sprite[1].attr = 0x8000;
    sprite_block(2, 50, 10, 8, 8, WHITE, 0xFF19E8);        /* the hero: lit like the scenery */
    for (int level : {1, 2}) {
        std::vector<uint32_t> out = lit_grey(level, 2);
        ASSERT_FALSE(out.empty());
        auto at = [&](int fx, int fy) { return out[(size_t)(fy * 2) * 128 + fx * 2] & 255; };
        const struct {
            const char *what;
            int x, y;
            bool kept;
        } cases[] = {
            {"window", 3, 20, true},  {"free sprite", 33, 13, true}, {"priority sprite", 43, 33, true},
            {"hero", 53, 13, false},  {"scenery", 20, 40, false},
        };
        for (auto c : cases) {
            if (c.kept)
                EXPECT_GE(at(c.x, c.y), 0x80u) << c.what << " level " << level;
            else
                EXPECT_LT(at(c.x, c.y), 0x80u) << c.what << " level " << level;
        }
    }
}

TEST_F(Light, AWarmSourceLightsItsSurroundings)
{
    for (int y = 20; y < 24; y++)
        for (int x = 30; x < 34; x++) hd_frame.b[y][x] = plane_word(ORANGE);
    std::vector<uint32_t> out = lit_grey(2, 1);
    ASSERT_FALSE(out.empty());
    auto at = [&](int x, int y, int shift) { return out[(size_t)y * 64 + x] >> shift & 255; };
    EXPECT_GE(at(31, 21, 16), 0x80u);           /* the source itself is kept */
    EXPECT_GT(at(38, 21, 16), at(60, 45, 16));  /* near it brighter than far away */
    EXPECT_GT(at(38, 21, 16), at(38, 21, 0));   /* and warmer: red over blue */
    EXPECT_LT(at(60, 45, 16), 0x80u);           /* the night far away is darkened */
}

TEST_F(Light, SpiritSpritesLightButTheirBlackAndGreyPixelsDoNot)
{
    std::vector<uint32_t> night = lit_grey(2, 1);
    /* a spirit (owner in the spirit records) of black and dim grey only */
    sprite_block(3, 20, 16, 16, 16, 0x0000, 0xFF1AA4);
    for (int r = 0; r < 16; r += 2)
        for (int c = 0; c < 16; c++) hd_frame.sprite[3].px[r][c] = plane_word(0x0444);
    EXPECT_EQ(lit_grey(2, 1), night);
    /* the same spirit glowing */
    sprite_block(3, 20, 16, 16, 16, SPIRIT, 0xFF1AA4);
    std::vector<uint32_t> glowing = lit_grey(2, 1);
    EXPECT_GE(glowing[24 * 64 + 28] & 255, 0x80u);
    EXPECT_GT(glowing[24 * 64 + 40] & 255, night[24 * 64 + 40] & 255);
}

TEST_F(Light, TheFinishingPassShowsTheLightPictureItself)
{
    picture p = make_picture(PIC_RANDOM, 128, 96, 3);
    look_params l = light_look(2, 2);
    uint32_t *shown = hd_post(p.data(), 128, 96, p.stride, &l);
    EXPECT_NE(shown, p.data());
    EXPECT_EQ(shown, light_apply(p.data(), 128, 96, p.stride, &l)); /* no copy */
    l.in_game = 0;
    EXPECT_EQ(hd_post(p.data(), 128, 96, p.stride, &l), p.data());
}

TEST_F(Light, PicturesOfOneFrameReuseItsFactorsAtAnyScale)
{
    std::vector<uint32_t> two = lit_grey(2, 2);
    /* the frame's contents change without a new frame serial */
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) hd_frame.b[y][x] = plane_word(WHITE);
    std::vector<uint32_t> three = lit_grey(2, 3);
    ASSERT_EQ(three.size(), (size_t)192 * 144);
    EXPECT_EQ(three[0], two[0]);
    EXPECT_LT(three[0] & 255, 0x80u);
    hd_serial++;
    EXPECT_EQ(lit_grey(2, 3)[0], 0x808080u);
}

/* A mixed night scene of odd size: warm sources, bright and dark scenery,
** window pixels and a glowing spirit. */
void mixed_scene(void)
{
    scene_frame(61, 45, NIGHT);
    std::mt19937 rng(7);
    static const uint16_t colours[5] = {NIGHT, ORANGE, WHITE, 0x0444, 0x00AE};
    for (int y = 0; y < 45; y++)
        for (int x = 0; x < 61; x++) {
            hd_frame.b[y][x] = plane_word(colours[rng() % 5 * (rng() % 4 == 0)]);
            if (x < 3) hd_frame.a[y][x] = 0x00800000;
        }
    sprite_block(3, 20, 16, 16, 16, SPIRIT, 0xFF1AA4);
    sprite_block(4, 50, 30, 8, 8, WHITE, 0);
}

TEST_F(Light, EveryPoolSizeMakesTheSameFactors)
{
    mixed_scene();
    picture p = make_picture(PIC_RANDOM, 122, 90, 4);
    look_params l = light_look(2, 2);
    hd_pool_set_size(1);
    uint32_t *one = light_apply(p.data(), 122, 90, p.stride, &l);
    ASSERT_NE(one, nullptr);
    std::vector<uint32_t> want = copy_picture(one, 122, 90, 122);
    for (int n : {15, 3}) {
        hd_pool_set_size(n);
        hd_serial++; /* the factors made again */
        uint32_t *got = light_apply(p.data(), 122, 90, p.stride, &l);
        ASSERT_NE(got, nullptr);
        EXPECT_TRUE(same_picture(got, 122, want.data(), 122, 122, 90)) << n << " threads";
    }
}

TEST_F(Light, TheMergedPassLightsItsRowsAsTheSeparatePassesDo)
{
    mixed_scene();
    const bool avx2 = cpu_avx2();
    const int w = 183, h = 135;
    for (picture_kind kind : {PIC_MOSAIC, PIC_SEAMS})
        for (int level : {1, 2})
            for (int bloom : {0, 2}) {
                picture p = make_picture(kind, w, h, 5);
                look_params l = light_look(level, 3);
                l.lighting = bloom;
                l.hdr_look = 2 - bloom / 2;
                l.sharpen = 3;
                hd_merged = 0;
                hd_avx2 = 0;
                hd_serial++;
                std::vector<uint32_t> want = copy_picture(hd_post(p.data(), w, h, p.stride, &l), w, h, w);
                for (int variant = 1; variant < (avx2 ? 4 : 2); variant++) {
                    hd_merged = variant & 1;
                    hd_avx2 = variant >> 1;
                    for (int pool : {1, 15}) {
                        hd_pool_set_size(pool);
                        hd_serial++; /* the bloom grid sampled again, through the light when merged */
                        EXPECT_TRUE(same_picture(hd_post(p.data(), w, h, p.stride, &l), w, want.data(), w, w, h))
                            << "kind " << kind << " level " << level << " bloom " << bloom << " variant "
                            << variant << " pool " << pool;
                    }
                }
            }
    hd_merged = 0;
    hd_avx2 = 0;
}

} // namespace
