/*
** Display filters; see filters.h. The overlays are computed on the CPU
** (one powf a row) and uploaded once per output size; a steady frame costs
** texture copies only, plus two mesh draws and a downscale for the CRT.
*/
#include "filters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

filter_report filter_last;

static SDL_Texture *sharp_tex;
static SDL_Renderer *sharp_ren;
static int sharp_w, sharp_h;

// The CPU overlay and the texture made from it are keyed separately. When only the renderer
// changes, the pixels are reused and just the upload is repeated.
static uint32_t *overlay_px;
static int ov_w, ov_h, ov_sw, ov_sh, ov_mode = -1;
static SDL_Texture *overlay_tex;
static SDL_Renderer *overlay_ren;
static int overlay_tex_w, overlay_tex_h, overlay_tex_sw, overlay_tex_sh, overlay_tex_mode = -1;

static SDL_Texture *glow_tex;
static SDL_Renderer *glow_ren;
static int glow_w, glow_h;

/* Aperture weights (red, green, blue) of the three phosphor columns. */
static const float stripe[3][3] = {{1, 0.72f, 0.72f}, {0.72f, 1, 0.72f}, {0.72f, 0.72f, 1}};

static uint32_t to_byte(float v)
{
    // Written as a negated test so that a NaN gives 0 too, instead of reaching the cast.
    if (!(v > 0)) return 0;
    return (uint32_t)(std::fmin(1.0f, v) * 255 + 0.5f);
}

static uint32_t grey(float v)
{
    uint32_t b = to_byte(v);
    return b << 16 | b << 8 | b;
}

static float fract(float v)
{
    return v - std::floor(v);
}

// The returned pixels stay owned by this cache. A later call with any other size or mode frees
// them, so callers must not free or keep the pointer.
const uint32_t *filter_overlay(int w, int h, int w1, int h1, int mode)
{
    if (overlay_px && w == ov_w && h == ov_h && w1 == ov_sw && h1 == ov_sh && mode == ov_mode)
        return overlay_px;
    std::free(overlay_px);
    overlay_px = nullptr;
    ov_mode = -1;
    if (w <= 0 || h <= 0 || w1 <= 0 || h1 <= 0) return nullptr;
    // The casts widen before multiplying, so a large output cannot overflow int.
    overlay_px = (uint32_t *)std::malloc((size_t)w * (size_t)h * sizeof *overlay_px);
    if (!overlay_px) return nullptr;
    ov_w = w, ov_h = h, ov_sw = w1, ov_sh = h1, ov_mode = mode;
    filter_last.overlay_builds++;

    float sy = (float)h / (float)h1, sx = (float)w / (float)w1;
    // Scanlines fade in with the vertical scale: none up to 1.5 output rows per source row, full
    // strength from 3. At 2 rows, mode 1 gets a third of 0.5, about 0.17.
    float strength = std::fmin(1.0f, std::fmax(0.0f, (sy - 1.5f) / 1.5f)) * (mode == FILTER_CRT ? 0.62f : 0.5f);
    // Below 2.5 output pixels per cell the LCD overlay is all white, which leaves the picture
    // unchanged when multiplied.
    bool grid = sx >= 2.5f && sy >= 2.5f;
    for (int y = 0; y < h; y++) {
        uint32_t *row = overlay_px + (size_t)y * (size_t)w;
        // Position of this row's centre within its source row. At sy = 4 the four rows give 0.125,
        // 0.375, 0.625 and 0.875; at strength 0.5 their brightness is about 0.73, 0.98, 0.98 and
        // 0.73.
        float f = fract((y + 0.5f) / sy);
        float line = 1 - strength * std::pow(2 * std::fabs(f - 0.5f), 2.2f);
        if (mode == FILTER_LCD) {
            // Row centres lie 1 / sy apart, so a threshold of 0.9 / sy marks at most one output
            // row per cell, even at fractional scales. Columns use the same test with sx.
            bool edge_row = f < 0.9f / sy;
            for (int x = 0; x < w; x++)
                row[x] = grid && (edge_row || fract((x + 0.5f) / sx) < 0.9f / sx) ? grey(0.78f) : 0xFFFFFF;
        } else if (mode == FILTER_CRT) {
            float ny = 2 * (y + 0.5f) / (float)h - 1;
            for (int x = 0; x < w; x++) {
                float nx = 2 * (x + 0.5f) / (float)w - 1;
                float r2 = nx * nx + ny * ny;
                // Darkening grows with the fourth power of the distance from the centre: about
                // 0.78 at the middle of an edge and 0.12 in the extreme corners.
                float lv = line * (1 - 0.22f * r2 * r2);
                const float *s = stripe[x % 3];
                row[x] = to_byte(s[0] * lv) << 16 | to_byte(s[1] * lv) << 8 | to_byte(s[2] * lv);
            }
        } else {
            uint32_t g = grey(line);
            for (int x = 0; x < w; x++) row[x] = g;
        }
    }
    return overlay_px;
}

void filter_curved_mesh(SDL_Vertex *verts, int *indices, float left, float top, float right, float bottom,
                        const SDL_Rect *dst, float c, SDL_Color colour)
{
    for (int i = 0; i < CURVED_ROWS; i++)
        for (int j = 0; j < CURVED_COLS; j++) {
            float gx = (float)j / (CURVED_COLS - 1) * 2 - 1, gy = (float)i / (CURVED_ROWS - 1) * 2 - 1;
            SDL_Vertex &v = verts[i * CURVED_COLS + j];
            // Each axis shrinks with the square of the other, so the middle lines span dst fully
            // and the corners pull in. With c = 0.045 and a width of 800, corners move 18 pixels
            // inwards. Texture coordinates stay evenly spaced, which is what bends the image.
            v.position.x = dst->x + dst->w * ((1 - c * gy * gy) * gx + 1) / 2;
            v.position.y = dst->y + dst->h * ((1 - c * gx * gx) * gy + 1) / 2;
            v.tex_coord.x = left + (right - left) * j / (CURVED_COLS - 1);
            v.tex_coord.y = top + (bottom - top) * i / (CURVED_ROWS - 1);
            v.color = colour;
        }
    int *o = indices;
    for (int i = 0; i < CURVED_ROWS - 1; i++)
        for (int j = 0; j < CURVED_COLS - 1; j++) {
            // l is the quad's top left vertex. The last quad has l = 1228 and reaches vertex 1270,
            // the final one of the 1271.
            int l = j + CURVED_COLS * i;
            *o++ = l, *o++ = l + 1, *o++ = l + CURVED_COLS;
            *o++ = l + 1, *o++ = l + CURVED_COLS + 1, *o++ = l + CURVED_COLS;
        }
}

void draw_curved(SDL_Renderer *renderer, SDL_Texture *texture, float left, float top, float right, float bottom,
                 const SDL_Rect *dst, float curvature, SDL_Color colour)
{
    // Shared by all calls and refilled each time. SDL copies the geometry when queuing it, so
    // successive calls in one frame do not disturb each other.
    static SDL_Vertex verts[CURVED_VERTS];
    static int indices[CURVED_INDICES];
    filter_curved_mesh(verts, indices, left, top, right, bottom, dst, curvature, colour);
    SDL_RenderGeometry(renderer, texture, verts, CURVED_VERTS, indices, CURVED_INDICES);
}

void filter_renderer_gone(SDL_Renderer *renderer)
{
    // The pointers are only forgotten, because SDL destroys a renderer's textures with it.
    // Clearing the renderer also stops a new one at the same address from matching the old cache.
    if (sharp_ren == renderer) sharp_tex = nullptr, sharp_ren = nullptr;
    if (overlay_ren == renderer) overlay_tex = nullptr, overlay_ren = nullptr;
    if (glow_ren == renderer) glow_tex = nullptr, glow_ren = nullptr;
}

/* A render target of w x h with linear scaling, kept in *tex for ren. */
static bool keep_target(SDL_Renderer *renderer, SDL_Texture **tex, SDL_Renderer **ren, int *tw, int *th, int w,
                        int h)
{
    if (*tex && *ren == renderer && *tw == w && *th == h) return true;
    if (*tex && *ren == renderer) SDL_DestroyTexture(*tex);
    *tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, w, h);
    *ren = *tex ? renderer : nullptr;
    // On failure both *tex and *ren are null, so the next call tries again.
    if (!*tex) return false;
    *tw = w, *th = h;
    SDL_SetTextureScaleMode(*tex, SDL_ScaleModeLinear);
    return true;
}

/* Copies src of picture into the pre-scale target k times larger with
** nearest sampling; false when no target could be had. */
static bool prescale(SDL_Renderer *renderer, SDL_Texture *picture, const SDL_Rect *src, int k)
{
    if (!keep_target(renderer, &sharp_tex, &sharp_ren, &sharp_w, &sharp_h, src->w * k, src->h * k)) return false;
    SDL_ScaleMode was = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(picture, &was);
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    // Without blending, the copy replaces whatever the reused target still held.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    // The caller may itself be drawing into a texture, so its target is saved and put back.
    SDL_Texture *target = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, sharp_tex);
    SDL_RenderCopy(renderer, picture, src, nullptr);
    SDL_SetRenderTarget(renderer, target);
    SDL_SetTextureScaleMode(picture, was);
    return true;
}

static int ceil_div(int a, int b)
{
    return (a + b - 1) / b;
}

void filter_draw(SDL_Renderer *renderer, SDL_Texture *picture, const SDL_Rect *src_in, const SDL_Rect *dst,
                 int w1, int h1, int mode)
{
    // Cleared before the early returns, so a call that draws nothing leaves no stale report.
    // overlay_builds is cumulative and is not reset.
    filter_last.prescale = 0;
    filter_last.glow_w = filter_last.glow_h = 0;
    if (!dst || dst->w <= 0 || dst->h <= 0) return;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(picture, nullptr, nullptr, &tw, &th) != 0 || tw <= 0 || th <= 0) return;
    SDL_Rect src = src_in ? *src_in : SDL_Rect{0, 0, tw, th};
    if (src.w <= 0 || src.h <= 0) return;
    SDL_Texture *source = picture;

    // The factor rounds up, so the later linear step only shrinks. A 320 x 224 source shown at
    // 1000 x 700 gives k = 4, a 1280 x 896 intermediate.
    int k = std::max(ceil_div(dst->w, src.w), ceil_div(dst->h, src.h));
    // Both axes must share one whole factor: 960 x 672 from 320 x 224 is 3 on each and skips the
    // pre-scale, while 960 x 448 is 3 by 2 and does not.
    bool integer = dst->w % src.w == 0 && dst->h % src.h == 0 && dst->w / src.w == dst->h / src.h;
    // Past 8192 on either side, or when the target cannot be made, drawing goes on straight from
    // the picture.
    if (k > 1 && !integer && (long long)src.w * k <= 8192 && (long long)src.h * k <= 8192 &&
        prescale(renderer, picture, &src, k)) {
        // source, src, tw and th must change together, since the CRT texture coordinates below are
        // src divided by tw and th.
        source = sharp_tex;
        src = SDL_Rect{0, 0, sharp_w, sharp_h};
        tw = sharp_w, th = sharp_h;
        filter_last.prescale = k;
    }

    if (mode < FILTER_SCANLINES || mode > FILTER_LCD) {
        SDL_RenderCopy(renderer, source, &src, dst);
        return;
    }
    const SDL_Color white = {255, 255, 255, 255};
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    if (mode == FILTER_CRT)
        draw_curved(renderer, source, (float)src.x / tw, (float)src.y / th, (float)(src.x + src.w) / tw,
                    (float)(src.y + src.h) / th, dst, 0.045f, white);
    else
        SDL_RenderCopy(renderer, source, &src, dst);

    if (!(overlay_tex && overlay_ren == renderer && overlay_tex_w == dst->w && overlay_tex_h == dst->h &&
          overlay_tex_sw == w1 && overlay_tex_sh == h1 && overlay_tex_mode == mode)) {
        // This may return cached pixels, in which case only the texture is rebuilt.
        const uint32_t *px = filter_overlay(dst->w, dst->h, w1, h1, mode);
        if (overlay_tex && overlay_ren == renderer) SDL_DestroyTexture(overlay_tex);
        overlay_tex = nullptr, overlay_ren = nullptr;
        // The picture is already drawn, so failing here costs just the overlay. With overlay_tex
        // null, the next frame tries again.
        if (!px) return;
        overlay_tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, dst->w, dst->h);
        if (!overlay_tex) return;
        overlay_ren = renderer;
        SDL_UpdateTexture(overlay_tex, nullptr, px, 4 * dst->w);
        SDL_SetTextureBlendMode(overlay_tex, SDL_BLENDMODE_MOD);
        overlay_tex_w = dst->w, overlay_tex_h = dst->h, overlay_tex_sw = w1, overlay_tex_sh = h1;
        overlay_tex_mode = mode;
    }
    if (mode != FILTER_CRT) {
        SDL_RenderCopy(renderer, overlay_tex, nullptr, dst);
        return;
    }
    // The same curvature as the picture's mesh keeps scanlines and stripes bowed along with it.
    draw_curved(renderer, overlay_tex, 0, 0, 1, 1, dst, 0.045f, white);

    // An eighth of the output, at least 1 pixel. Stretching this small copy back with linear
    // filtering is what blurs it.
    int gw = dst->w > 15 ? dst->w / 8 : 1, gh = dst->h > 15 ? dst->h / 8 : 1;
    if (!keep_target(renderer, &glow_tex, &glow_ren, &glow_w, &glow_h, gw, gh)) return;
    filter_last.glow_w = gw, filter_last.glow_h = gh;
    SDL_Texture *target = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, glow_tex);
    SDL_RenderCopy(renderer, source, &src, nullptr);
    SDL_SetRenderTarget(renderer, target);
    SDL_SetTextureBlendMode(glow_tex, SDL_BLENDMODE_ADD);
    // The vertex colour scales the glow to 60/255, about 24 percent, before it is added. Coming
    // after the overlay, it also lifts the dark lines.
    draw_curved(renderer, glow_tex, 0, 0, 1, 1, dst, 0.045f, SDL_Color{0x3C, 0x3C, 0x3C, 0xFF});
}
