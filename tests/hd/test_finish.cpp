// The finishing pass: which picture it returns, the order of the overlay on
// each path, the particles drawn inside the merged bands, the merged pass's
// fallback without scratch, and the bit-exact agreement of merged and
// separate passes and of AVX2 and scalar loops.
#include "pictures.h"

#include <gtest/gtest.h>

namespace {

/* The combat overlay the tests connect: counts the questions and draws one
** light grey pixel. */
const uint32_t MARK = 0xC0C0C0, GREY = 0x606060;

struct overlay_probe {
    int asked = 0, drawn = 0;
    bool active = true;
    int x = 8, y = 8;
} probe;

bool probe_active(const look_params *)
{
    probe.asked++;
    return probe.active;
}

void probe_draw(uint32_t *pixels, int w, int, const look_params *)
{
    probe.drawn++;
    pixels[(size_t)probe.y * w + probe.x] = MARK;
}

void *no_memory(size_t) { return nullptr; }

class Finish : public ::testing::Test {
protected:
    void SetUp() override
    {
        hd_avx2 = 0;
        hd_merged = 0;
        hd_pool_set_size(4);
        hd_overlay_hooks = {probe_active, probe_draw};
        probe = overlay_probe();
        hd_serial++;
    }
    void TearDown() override
    {
        hd_avx2 = 0;
        hd_merged = 0;
        hd_overlay_hooks = {nullptr, nullptr};
        post_scratch_alloc = std::malloc;
    }
};

TEST_F(Finish, NothingOnReturnsTheInput)
{
    picture p = make_picture(PIC_RANDOM, 40, 10, 1);
    look_params l = look_off();
    EXPECT_EQ(hd_post(p.data(), 40, 10, p.stride, &l), p.data());
    l.in_game = 1; /* in game, but no effects and no overlay */
    probe.active = false;
    EXPECT_EQ(hd_post(p.data(), 40, 10, p.stride, &l), p.data());
    EXPECT_EQ(probe.asked, 1);
}

TEST_F(Finish, OverlayIsSharpenedOnTheSeparatePathOnly)
{
    /* grey with the marker at (8, 8): a sharpened marker darkens its
    ** neighbours, an unsharpened one leaves them as the rest */
    picture p = make_picture(PIC_FLAT, 16, 16, 1);
    for (uint32_t &v : p.px) v = GREY;
    const struct {
        const char *path;
        int hdr, lighting;
        uint8_t merged;
        bool marker_sharpened;
    } cases[] = {
        {"overlay only", 0, 0, 1, true},
        {"separate", 1, 0, 0, true},
        {"merged", 1, 0, 1, false},
        {"merged with bloom", 1, 1, 1, false},
    };
    for (auto c : cases) {
        look_params l = look_off();
        l.in_game = 1;
        l.sharpen = 2;
        l.hdr_look = c.hdr;
        l.lighting = c.lighting;
        hd_merged = c.merged;
        probe.drawn = 0;
        uint32_t *out = hd_post(p.data(), 16, 16, p.stride, &l);
        ASSERT_EQ(probe.drawn, 1) << c.path;
        EXPECT_EQ(out[8 * 16 + 8] == MARK, !c.marker_sharpened) << c.path;
        EXPECT_EQ(out[8 * 16 + 7] != out[8 * 16 + 2], c.marker_sharpened) << c.path;
        if (!c.hdr) {
            EXPECT_EQ(out[0], GREY) << c.path;
        }
    }
}

TEST_F(Finish, SpiritEffectsOrFootstepsDrawWithoutAskingTheCombatOverlay)
{
    picture p = make_picture(PIC_FLAT, 16, 16, 1);
    const struct {
        uint8_t in_game, elements, footsteps;
        bool active;
        int asked, drawn;
    } cases[] = {
        {1, 1, 0, false, 0, 1}, {1, 0, 1, false, 0, 1}, {1, 0, 0, true, 1, 1},
        {1, 0, 0, false, 1, 0}, {0, 1, 1, true, 0, 0},
    };
    /* One drop over pixel (4, 4) shows whether the particles were drawn. */
    fx_clear();
    fx_spawn(FX_DROP, 4, 4);
    const uint32_t under = p.px[4 * p.stride + 4];
    for (auto c : cases) {
        probe = overlay_probe();
        probe.active = c.active;
        look_params l = look_off();
        l.in_game = c.in_game;
        l.elements = c.elements;
        l.footsteps = c.footsteps;
        uint32_t *out = hd_post(p.data(), 16, 16, p.stride, &l);
        const int stride = out == p.data() ? p.stride : 16;
        EXPECT_EQ(probe.asked, c.asked) << (int)c.in_game << (int)c.elements << (int)c.footsteps;
        EXPECT_EQ(probe.drawn, c.drawn) << (int)c.in_game << (int)c.elements << (int)c.footsteps;
        EXPECT_EQ(out[4 * stride + 4] != under, c.drawn == 1);
    }
    fx_clear();
}

TEST_F(Finish, MergedBandsWithoutScratchFallBackToTheSeparatePasses)
{
    /* wider than any other test's picture, so every thread's scratch must grow */
    const int w = 6000, h = 40;
    picture p = make_picture(PIC_FLAT, w, h, 2);
    for (uint32_t &v : p.px) v = GREY;
    look_params l = look_off();
    l.in_game = 1;
    l.sharpen = 3;
    l.hdr_look = 2;
    l.lighting = 1;
    std::vector<uint32_t> separate = copy_picture(hd_post(p.data(), w, h, p.stride, &l), w, h, w);
    hd_merged = 1;
    post_scratch_alloc = no_memory;
    EXPECT_TRUE(same_picture(hd_post(p.data(), w, h, p.stride, &l), w, separate.data(), w, w, h));
    post_scratch_alloc = std::malloc;
    uint32_t *merged = hd_post(p.data(), w, h, p.stride, &l);
    EXPECT_EQ(merged[8 * w + 8], MARK); /* merged again: the marker is not sharpened */
    EXPECT_NE(separate[8 * w + 8], MARK);
}

/* Looks that reach the row loops: grade and bloom at both levels, with the
** three sharpening strengths. */
look_params loop_look(int i)
{
    look_params l = look_off();
    const int set[4][3] = {{2, 2, 3}, {1, 0, 1}, {0, 1, 2}, {2, 1, 2}};
    l.lighting = set[i][0];
    l.hdr_look = set[i][1];
    l.sharpen = set[i][2];
    return l;
}

TEST_F(Finish, MergedBandsDrawTheParticlesIntoTheirRowsAsAPassAfterThemWould)
{
    const int w = 301, h = 97;
    picture p = make_picture(PIC_REAL, w, h, 3);
    fx_clear();
    for (int i = 0; i < 300; i++) fx_spawn(i % 7, (float)(i * 37 % (w + 20)) - 10, (float)(i * 53 % (h + 20)) - 10);
    look_params l = loop_look(0);
    l.in_game = 1;
    hd_merged = 1;
    for (int pool : {1, 15}) {
        hd_pool_set_size(pool);
        /* The merged pass without overlay, then the particles and the marker. */
        probe.active = false;
        std::vector<uint32_t> want = copy_picture(hd_post(p.data(), w, h, p.stride, &l), w, h, w);
        fx_draw(want.data(), w, h, &l);
        probe_draw(want.data(), w, h, &l);
        probe.active = true;
        l.elements = 1;
        EXPECT_TRUE(same_picture(hd_post(p.data(), w, h, p.stride, &l), w, want.data(), w, w, h)) << pool;
        l.elements = 0;
    }
    fx_clear();
}

TEST_F(Finish, MergedEqualsSeparateAndAvx2EqualsScalar)
{
    const bool avx2 = cpu_avx2();
    struct size {
        int w, h;
    };
    std::vector<size> sizes;
    for (int w = 1; w <= 40; w++) sizes.push_back({w, w % 3 == 0 ? 1 : 37 + w % 5});
    for (int w : {1920, 2880}) {
        sizes.push_back({w, 70});
        sizes.push_back({w, 1});
    }
    for (picture_kind kind : {PIC_RANDOM, PIC_MOSAIC, PIC_FLAT, PIC_REAL, PIC_SEAMS})
        for (size s : sizes)
            for (int look = 0; look < 4; look++) {
                picture p = make_picture(kind, s.w, s.h, (uint32_t)(s.w * 31 + s.h + look));
                look_params l = loop_look(look);
                hd_serial++;
                hd_avx2 = 0;
                hd_merged = 0;
                std::vector<uint32_t> want = copy_picture(hd_post(p.data(), s.w, s.h, p.stride, &l), s.w, s.h, s.w);
                for (int variant = 1; variant < (avx2 ? 4 : 2); variant++) {
                    hd_merged = variant & 1;
                    hd_avx2 = variant >> 1;
                    uint32_t *got = hd_post(p.data(), s.w, s.h, p.stride, &l);
                    ASSERT_TRUE(same_picture(got, s.w, want.data(), s.w, s.w, s.h))
                        << "kind " << kind << " " << s.w << "x" << s.h << " look " << look << " merged "
                        << (int)hd_merged << " avx2 " << (int)hd_avx2;
                }
            }
    if (!avx2) GTEST_SKIP() << "no AVX2 on this CPU: merged against separate only";
}

TEST_F(Finish, EveryPoolSizeGivesTheSamePicture)
{
    picture p = make_picture(PIC_MOSAIC, 301, 97, 9);
    look_params l = loop_look(0);
    hd_merged = 1;
    hd_pool_set_size(1);
    std::vector<uint32_t> want = copy_picture(hd_post(p.data(), 301, 97, p.stride, &l), 301, 97, 301);
    for (int n : {2, 3, 8, 24})
        for (bool grid_again : {false, true}) {
            hd_pool_set_size(n);
            if (grid_again) hd_serial++; /* the bloom grid made on this pool */
            EXPECT_TRUE(same_picture(hd_post(p.data(), 301, 97, p.stride, &l), 301, want.data(), 301, 301, 97))
                << n << (grid_again ? " grid made again" : "");
        }
}

} // namespace
