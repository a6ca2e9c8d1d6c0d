/*
 * Runs gpu_fx_finish on an OpenGL renderer and checks both the texture it returns and the pass
 * record it leaves in gpu_fx_last. The renderer comes from place(), which sets it up on first use
 * and keeps it for the whole run; NEED_GL fetches it and skips the test where it could not be
 * made. Each test then fills a picture, starts from plain_look, runs the pass and compares pixels
 * fetched by read_back. As the renderer and gpu_fx_last are shared, a test must leave the renderer
 * usable and read the record right after its own call.
 */
#include "gpu_fx.h"

#include "filters.h"
#include "hd_post.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

/* One hidden window on SDL's offscreen driver with the "opengl" renderer,
** shared by the tests (the effects are prepared once per renderer). */
struct gl_place {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    bool ok = false;
};

gl_place &place(void)
{
    // Both statics outlive the call. Because tried is set before the first step that can fail, a
    // failed setup is not repeated: later callers get the same place with ok still false and skip
    // too.
    static gl_place p;
    static bool tried;
    if (!tried) {
        tried = true;
        // Hints take effect when SDL picks a driver, so this one must come before the video
        // subsystem starts and the render hint before the renderer is created.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return p;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        p.window = SDL_CreateWindow("gpu", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        if (p.window) p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        // The && stops at a null renderer, so gpu_fx_init runs just for one that exists.
        p.ok = p.renderer && gpu_fx_init(p.renderer);
    }
    return p;
}

look_params plain_look(void)
{
    look_params look;
    std::memset(&look, 0, sizeof look);
    look.lighting = 0;
    look.scale = 1;
    look.seconds = 1;
    return look;
}

std::vector<uint32_t> read_back(SDL_Renderer *r, SDL_Texture *t, int w, int h)
{
    std::vector<uint32_t> px((size_t)w * h);
    // SDL reads pixels from the current render target, so the texture is made the target first and
    // the default target is put back afterwards.
    SDL_SetRenderTarget(r, t);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    SDL_SetRenderTarget(r, nullptr);
    // Alpha is dropped so results compare directly with 0xRRGGBB values.
    for (uint32_t &p : px) p &= 0xFFFFFF;
    return px;
}

// This has to be a macro: it declares gl in the test's own scope, and GTEST_SKIP returns from the
// function it stands in, which must be the test body.
#define NEED_GL()                                                               \
    gl_place &gl = place();                                                     \
    if (!gl.ok) GTEST_SKIP() << "no OpenGL renderer here: " << SDL_GetError()

TEST(GpuFx, PassThroughKeepsRowsAndStride)
{
    NEED_GL();
    /* sharpen 0, no light, no grade: one pass straight into the target,
    ** no middle texture; the picture comes back as it went in. */
    const int w = 7, h = 5, stride = 11;
    // The four padding columns of each row hold a colour the picture does not use, so a pass that
    // ignores the stride brings it into view.
    std::vector<uint32_t> pic((size_t)stride * h, 0xDEADBE);
    // Each pixel encodes its place: (3, 2) is 0x505A11, from 2 * 40 and 3 * 30. A flipped row or
    // swapped channels therefore cannot match.
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) pic[(size_t)y * stride + x] = (uint32_t)(y * 40) << 16 | (uint32_t)(x * 30) << 8 | 0x11;
    look_params look = plain_look();
    SDL_Texture *t = gpu_fx_finish(gl.renderer, pic.data(), w, h, stride, &look, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(gpu_fx_last.passes, 1);
    EXPECT_EQ(gpu_fx_last.glow, 0);
    EXPECT_EQ(gpu_fx_last.mid_w, 0);
    std::vector<uint32_t> out = read_back(gl.renderer, t, w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) ASSERT_EQ(out[(size_t)y * w + x], pic[(size_t)y * stride + x]) << x << "," << y;
}

TEST(GpuFx, SharpenMakesTheMiddleTexture)
{
    NEED_GL();
    const int w = 16, h = 8;
    std::vector<uint32_t> pic((size_t)w * h, 0x404040);
    for (int y = 0; y < h; y++) pic[(size_t)y * w + 8] = 0xC0C0C0;
    look_params look = plain_look();
    look.sharpen = 2;
    SDL_Texture *t = gpu_fx_finish(gl.renderer, pic.data(), w, h, w, &look, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(gpu_fx_last.passes, 2);
    EXPECT_EQ(gpu_fx_last.mid_w, w);
    std::vector<uint32_t> out = read_back(gl.renderer, t, w, h);
    /* the bright column's neighbours are pushed darker, the flat area kept */
    EXPECT_LT(out[(size_t)3 * w + 7] & 0xFF, 0x40u);
    // Column 2 lies six pixels from the bright column, out of the filter's reach.
    EXPECT_EQ(out[(size_t)3 * w + 2], 0x404040u);
    /* The middle texture stays held, but a pass without sharpening does
    ** not read it and its record says so. */
    look.sharpen = 0;
    ASSERT_NE(gpu_fx_finish(gl.renderer, pic.data(), w, h, w, &look, true), nullptr);
    EXPECT_EQ(gpu_fx_last.passes, 1);
    EXPECT_EQ(gpu_fx_last.mid_w, 0);
    EXPECT_EQ(gpu_fx_last.mid_h, 0);
}

TEST(GpuFx, SdlDrawsRightAfterAPass)
{
    NEED_GL();
    std::vector<uint32_t> pic(64 * 32, 0x102030);
    look_params look = plain_look();
    look.sharpen = 3;
    look.hdr_look = 2;
    ASSERT_NE(gpu_fx_finish(gl.renderer, pic.data(), 64, 32, 64, &look, true), nullptr);
    // Drawing through SDL right after the pass shows whether it left state behind: a changed
    // viewport, shader or blend mode would move or recolour the clear and the fill. The canvas
    // size differs from the picture's for the same reason.
    SDL_Texture *canvas = SDL_CreateTexture(gl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 40, 30);
    ASSERT_NE(canvas, nullptr);
    SDL_SetRenderTarget(gl.renderer, canvas);
    SDL_SetRenderDrawBlendMode(gl.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(gl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(gl.renderer);
    SDL_SetRenderDrawColor(gl.renderer, 255, 0, 0, 255);
    SDL_Rect r = {5, 4, 10, 6};
    SDL_RenderFillRect(gl.renderer, &r);
    SDL_SetRenderTarget(gl.renderer, nullptr);
    std::vector<uint32_t> out = read_back(gl.renderer, canvas, 40, 30);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) {
            // SDL_Rect holds a size and not an end point: {5, 4, 10, 6} covers x 5 to 14 and y 4
            // to 9.
            bool inside = x >= 5 && x < 15 && y >= 4 && y < 10;
            ASSERT_EQ(out[(size_t)y * 40 + x], inside ? 0xFF0000u : 0u) << x << "," << y;
        }
    SDL_DestroyTexture(canvas);
}

TEST(GpuFx, InitTwiceAndOtherRenderers)
{
    NEED_GL();
    // A second init of a prepared renderer must succeed without doing the work again, so the
    // counter stays put.
    int inits = gpu_fx_last.inits;
    EXPECT_TRUE(gpu_fx_init(gl.renderer));
    EXPECT_EQ(gpu_fx_last.inits, inits);
    SDL_Surface *s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer *soft = SDL_CreateSoftwareRenderer(s);
    EXPECT_FALSE(gpu_fx_init(soft));
    EXPECT_FALSE(gpu_fx_init(nullptr));
    // The software renderer draws into s, so it is destroyed before the surface is freed.
    SDL_DestroyRenderer(soft);
    SDL_FreeSurface(s);
    std::vector<uint32_t> pic(4, 0);
    look_params look = plain_look();
    EXPECT_EQ(gpu_fx_finish(gl.renderer, pic.data(), 0, 2, 2, &look, false), nullptr);
    EXPECT_EQ(gpu_fx_last.passes, 0);  // a call that did not run leaves no record of an earlier one
}

} // namespace
