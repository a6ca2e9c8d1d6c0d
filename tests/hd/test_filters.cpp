/*
 * Checks the picture filters at three levels: the overlay pixels built for scanlines, CRT and LCD,
 * the curved mesh, and whole draws through SDL's software renderer into a surface whose pixels can
 * be read back. Choices that are hard to see in the picture, such as overlay rebuilds, pre-scale
 * factor and glow size, are read from filter_last after the call. The overlay outlives a single
 * call, so rebuilds are counted as differences, and the filter code is told of a renderer's end
 * before it is destroyed.
 */
#include "filters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int channel(uint32_t px, int shift)
{
    return (int)(px >> shift & 0xFF);
}

/* Grey bytes of the first rows of a scanline overlay at vertical scale sy. */
std::vector<int> scan_rows(int h1, int scale, int rows, int mode)
{
    const uint32_t *px = filter_overlay(320, h1 * scale, 320, h1, mode);
    std::vector<int> out;
    for (int y = 0; y < rows; y++) out.push_back(channel(px[(size_t)y * 320 + 160], 8));
    return out;
}

TEST(FilterOverlay, ScanlineAndCrtRowBytes)
{
    // At scale 3 the middle row of each source line stays white and its two neighbours drop to
    // 203; at scale 4 there is no middle row, so two rows share the peak of 249.
    EXPECT_EQ(scan_rows(224, 3, 6, FILTER_SCANLINES), (std::vector<int>{203, 255, 203, 203, 255, 203}));
    EXPECT_EQ(scan_rows(224, 4, 8, FILTER_SCANLINES), (std::vector<int>{187, 249, 249, 187, 187, 249, 249, 187}));
    /* The CRT's middle column of a green stripe near the centre: the line
    ** values with the vignette next to 1. */
    const uint32_t *px = filter_overlay(321, 672, 107, 224, FILTER_CRT);
    // Rounded down to the first row of a source line, so that the three rows read belong to one
    // line. Likewise x becomes 53 * 3 + 1 = 160, the second column of its group of three.
    int mid = 336 / 3 * 3;
    int x = 160 / 3 * 3 + 1; /* a green column */
    std::vector<int> rows;
    for (int y = mid; y < mid + 3; y++) rows.push_back(channel(px[(size_t)y * 321 + x], 8));
    EXPECT_EQ(rows, (std::vector<int>{190, 255, 190}));
    EXPECT_EQ(channel(px[(size_t)(mid + 1) * 321 + x], 16), 184); /* 0.72 of white */
}

TEST(FilterOverlay, WhiteWhereTheFilterHasNoEffect)
{
    // The last case is wide enough for a grid but not tall enough, which shows that one large axis
    // does not suffice.
    struct { int w, h, w1, h1, mode; } cases[] = {
        {480, 336, 320, 224, FILTER_SCANLINES}, /* sy 1.5 */
        {320, 224, 320, 224, FILTER_SCANLINES},
        {768, 538, 320, 224, FILTER_LCD},       /* 2.4 x 2.4 */
        {1280, 538, 320, 224, FILTER_LCD},      /* 4 x 2.4 */
    };
    for (auto &c : cases) {
        const uint32_t *px = filter_overlay(c.w, c.h, c.w1, c.h1, c.mode);
        ASSERT_NE(px, nullptr);
        size_t n = (size_t)c.w * c.h, white = 0;
        for (size_t i = 0; i < n; i++) white += px[i] == 0xFFFFFF;
        EXPECT_EQ(white, n) << c.w << "x" << c.h << " mode " << c.mode;
    }
}

TEST(FilterOverlay, LcdGridAtThree)
{
    const uint32_t *px = filter_overlay(960, 672, 320, 224, FILTER_LCD);
    /* the left column and top row of each 1x pixel are grid; the rest white */
    EXPECT_EQ(px[0], 0xC7C7C7u);
    EXPECT_EQ(px[1], 0xC7C7C7u);     /* top row */
    EXPECT_EQ(px[960], 0xC7C7C7u);   /* left column */
    EXPECT_EQ(px[960 + 1], 0xFFFFFFu);
    EXPECT_EQ(px[960 * 2 + 2], 0xFFFFFFu);
    EXPECT_EQ(px[960 * 4 + 3], 0xC7C7C7u);
}

TEST(FilterOverlay, RebuiltOnlyWhenItsKeyChanges)
{
    // An overlay may be left from an earlier test, so this call sets the starting point and the
    // counts after it are relative.
    filter_overlay(640, 448, 320, 224, FILTER_SCANLINES);
    int builds = filter_last.overlay_builds;
    filter_overlay(640, 448, 320, 224, FILTER_SCANLINES);
    EXPECT_EQ(filter_last.overlay_builds, builds);
    filter_overlay(640, 448, 320, 224, FILTER_LCD);
    EXPECT_EQ(filter_last.overlay_builds, builds + 1);
    // The output size stays the same and the source width changes, so the source size has to be
    // part of the key too.
    filter_overlay(640, 448, 424, 224, FILTER_LCD);
    EXPECT_EQ(filter_last.overlay_builds, builds + 2);
}

TEST(FilterMesh, CountsAndCorners)
{
    static SDL_Vertex v[CURVED_VERTS];
    static int idx[CURVED_INDICES];
    // 41 x 31 points span 40 x 30 cells, and two triangles a cell make 1200 * 6 = 7200 indices.
    EXPECT_EQ(CURVED_VERTS, 1271);
    EXPECT_EQ(CURVED_INDICES, 7200);
    SDL_Rect dst = {10, 20, 400, 300};
    filter_curved_mesh(v, idx, 0, 0, 1, 1, &dst, 0.045f, SDL_Color{255, 255, 255, 255});
    /* corners bow inwards by the curvature of half the size */
    EXPECT_FLOAT_EQ(v[0].position.x, 10 + 400 * (1 - (1 - 0.045f)) / 2);
    EXPECT_FLOAT_EQ(v[0].position.y, 20 + 300 * (1 - (1 - 0.045f)) / 2);
    EXPECT_FLOAT_EQ(v[20].position.y, 20); /* the top edge's middle touches dst */
    EXPECT_FLOAT_EQ(v[CURVED_VERTS - 1].tex_coord.x, 1);
    EXPECT_EQ(idx[0], 0);
    EXPECT_EQ(idx[1], 1);
    EXPECT_EQ(idx[2], 41);
    EXPECT_EQ(idx[5], 41);
    EXPECT_EQ(idx[CURVED_INDICES - 2], 41 * 31 - 1);
}

/* Draws through the software renderer into a surface. */
class FilterDraw : public ::testing::Test {
protected:
    SDL_Surface *surface = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *picture = nullptr;

    void open(int w, int h, int pw, int ph, uint32_t colour)
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_NE(surface, nullptr);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, pw, ph);
        ASSERT_NE(picture, nullptr);
        std::vector<uint32_t> px((size_t)pw * ph, colour);
        SDL_UpdateTexture(picture, nullptr, px.data(), pw * 4);
    }
    // The filter code has to hear of it while the renderer still exists. Destroying the renderer
    // frees its textures, picture included, and the surface goes last because the renderer draws
    // into it.
    void TearDown() override
    {
        filter_renderer_gone(renderer);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    uint32_t at(int x, int y) { return ((uint32_t *)surface->pixels)[(size_t)y * surface->pitch / 4 + x]; }
};

TEST_F(FilterDraw, PreScaleOnlyForUnevenScales)
{
    open(960, 896, 320, 224, 0xFFFFFF);
    struct { SDL_Rect dst; int k; } cases[] = {
        {{0, 0, 960, 672}, 0}, /* 3 x 3 */
        {{0, 0, 960, 896}, 4}, /* 3 x 4 */
        {{0, 0, 300, 200}, 0}, /* smaller than the picture */
    };
    for (auto &c : cases) {
        filter_draw(renderer, picture, nullptr, &c.dst, 320, 224, FILTER_SCANLINES);
        EXPECT_EQ(filter_last.prescale, c.k) << c.dst.w << "x" << c.dst.h;
    }
}

TEST_F(FilterDraw, PreScaleSkippedPastTheLimit)
{
    open(64, 64, 4000, 10, 0xFFFFFF);
    SDL_Rect dst = {0, 0, 8001, 30}; /* k = 3 would need 12000 pixels */
    filter_draw(renderer, picture, nullptr, &dst, 4000, 10, FILTER_OFF);
    EXPECT_EQ(filter_last.prescale, 0);
}

TEST_F(FilterDraw, ScanlinesMultiplyThePicture)
{
    open(960, 672, 320, 224, 0xC8C8C8);
    SDL_Rect dst = {0, 0, 960, 672};
    filter_draw(renderer, picture, nullptr, &dst, 320, 224, FILTER_SCANLINES);
    EXPECT_NEAR(channel(at(100, 1), 8), 200, 1);
    // Rows 0 and 2 carry the overlay's 203, so 200 becomes 159; a difference of 1 is allowed for
    // rounding.
    EXPECT_NEAR(channel(at(100, 0), 8), 200 * 203 / 255, 1);
    EXPECT_NEAR(channel(at(100, 2), 16), 200 * 203 / 255, 1);
}

TEST_F(FilterDraw, CrtGlowSize)
{
    // The glow is an eighth of the target, rounded down: 15 / 8 = 1 and 640 / 8 = 80, with 480 / 8
    // = 60 for the height.
    struct { int w, gw; } cases[] = {{15, 1}, {16, 2}, {640, 80}};
    for (auto &c : cases) {
        open(c.w, 480, 320, 224, 0x808080);
        SDL_Rect dst = {0, 0, c.w, 480};
        filter_draw(renderer, picture, nullptr, &dst, 320, 224, FILTER_CRT);
        EXPECT_EQ(filter_last.glow_w, c.gw) << c.w;
        EXPECT_EQ(filter_last.glow_h, 60);
        TearDown();
        // The fixture calls TearDown again at the end, so these must be null or the last surface
        // and renderer would be freed twice.
        surface = nullptr, renderer = nullptr;
    }
}

TEST_F(FilterDraw, EmptyTargetDrawsNothing)
{
    open(64, 64, 32, 32, 0xFFFFFF);
    // Black first, so that a drawn pixel would show against it.
    SDL_FillRect(surface, nullptr, 0);
    SDL_Rect dst = {0, 0, 0, 64};
    filter_draw(renderer, picture, nullptr, &dst, 32, 32, FILTER_CRT);
    EXPECT_EQ(at(10, 10), 0u);
}

} // namespace
