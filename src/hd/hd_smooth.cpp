/*
** Smooth motion: the in-between pictures. Owns the per-line plane offsets
** of the last picture (`hd_between`), the cache of sprite images scaled one
** by one (keyed by the captured frame, scale, scaler and texture switch)
** and the effects clock `hd_time`. The sprite images are scaled on the job
** pool once per captured frame; every picture then only shifts the planes
** and pastes the sprites into `hd_buf.sprite_layer`, clearing only what
** the previous picture pasted there.
*/
#include "hd_smooth.h"

#include "hd_bookkeeping.h"
#include "hd_compose.h"
#include "hd_scale.h"
#include "job_pool.h"
#include "sv_util.h"
#include "vdp.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

double hd_time;
hd_between_offsets hd_between;

namespace {

constexpr uint32_t IDX = 0xF0000;

/* A sprite image padded by one transparent pixel all round is at most
** 34 x 34; scaled by 6, 204 x 204; the scalers' first stage 102 x 102. */
enum { PAD_SIDE = 34, SCALED_SIDE = 6 * PAD_SIDE, TMP_SIDE = 3 * PAD_SIDE };
constexpr size_t PAD_WORDS = PAD_SIDE * PAD_SIDE, SCALED_WORDS = SCALED_SIDE * SCALED_SIDE,
                 TMP_WORDS = TMP_SIDE * TMP_SIDE;
/* Scaled sprite words above which the sprites are scaled on the pool. */
constexpr size_t POOL_WORDS = 65536;

/* The scaled sprite images, one slot per hardware sprite, and each slot's
** own scratch so the slots can be scaled on several threads. */
struct sprite_cache {
    uint32_t *scaled, *tmp, *padded;
    int scale, made_with, made_tex; /* with hd_buf.sprites_gen, the cache key */
};
sprite_cache cache = {nullptr, nullptr, nullptr, 0, -1, -1};

/* Rectangles pasted into a sprite layer by the last picture, and the
** buffer they were pasted into: all else in that buffer is 0. */
struct paste_rect {
    int x0, y0, x1, y1;
};
struct pasted_layer {
    const uint32_t *buffer;
    size_t cap;
    int w, h;
    paste_rect rects[HD_SPRITES];
    int count;
};
pasted_layer pasted_words, pasted_texels;



float fraction(float v)
{
    if (!(v > 0)) return 0; /* NaN too */
    return v > 1 ? 1 : v;
}

/* How far into the current update the display is, 0..1. */
float clock_fraction(const motion_clock &c, float t)
{
    int period = c.period > 0 ? c.period : 1;
    return fraction((t + (float)(hd_book.frame_no - c.frame)) / (float)period);
}

/* A scroll difference as a 10-bit two's-complement value, -512..511. */
int scroll_delta(uint16_t now, uint16_t before)
{
    int d = (int)((now - before) & 0x3FF);
    return d >= 512 ? d - 1024 : d;
}

bool have_cache(void)
{
    if (cache.scaled) return true;
    cache.scaled = static_cast<uint32_t *>(std::malloc(HD_SPRITES * SCALED_WORDS * sizeof(uint32_t)));
    cache.tmp = static_cast<uint32_t *>(std::malloc(HD_SPRITES * TMP_WORDS * sizeof(uint32_t)));
    cache.padded = static_cast<uint32_t *>(std::malloc(HD_SPRITES * PAD_WORDS * sizeof(uint32_t)));
    if (cache.scaled && cache.tmp && cache.padded) return true;
    std::free(cache.scaled);
    std::free(cache.tmp);
    std::free(cache.padded);
    cache = {nullptr, nullptr, nullptr, 0, -1, -1};
    return false;
}

/* A shown record with a usable size: its width and height, else false. */
bool sprite_size(const hd_sprite_image &im, int *w, int *h)
{
    if (!im.shown || im.width <= 0 || im.height <= 0) return false;
    *w = im.width < 32 ? im.width : 32;
    *h = im.height < 32 ? im.height : 32;
    return true;
}

struct scale_work {
    int list[HD_SPRITES];
    int count;
    int scale;
    bool texels;
};

/* Pads, scales and (with texture packs) lays out the texels of sprite
** image i into its slot. */
void scale_one(int i, int s, bool texels)
{
    const hd_sprite_image &im = hd_frame.sprite[i];
    int w, h;
    if (!sprite_size(im, &w, &h)) return;
    const int pw = w + 2, ph = h + 2;
    uint32_t *pad = cache.padded + (size_t)i * PAD_WORDS;
    std::memset(pad, 0, (size_t)pw * ph * sizeof(uint32_t));
    for (int r = 0; r < h; r++) std::memcpy(pad + (size_t)(r + 1) * pw + 1, im.px[r], (size_t)w * sizeof(uint32_t));
    scale_any(pad, pw, pw, ph, s, cache.scaled + (size_t)i * SCALED_WORDS, cache.tmp + (size_t)i * TMP_WORDS);
    if (!texels) return;
    uint32_t *tex = hd_buf.sprite_tex + (size_t)i * HD_SPRITE_TEX_SIDE * HD_SPRITE_TEX_SIDE;
    const int sw = pw * s, sh = ph * s;
    for (int y = 0; y < sh; y++) {
        int r = y / s;
        for (int x = 0; x < sw; x++) {
            int c = x / s;
            bool inside = c >= 1 && c <= w && r >= 1 && r <= h;
            tex[(size_t)y * sw + x] = inside ? hd_texel_of(im.key[r - 1][c - 1], x % s, y % s, s) : 0;
        }
    }
}

/* Band callback over the list of shown sprites, one sprite a band. */
void scale_band(void *data, int first, int end)
{
    const scale_work &work = *static_cast<const scale_work *>(data);
    for (int k = first; k < end; k++) scale_one(work.list[k], work.scale, work.texels);
}

void scale_sprites(int s, bool texels)
{
    int tex = texels ? 1 : 0;
    if (hd_buf.sprites_gen == hd_serial && cache.scale == s && cache.made_with == hd_scaler && cache.made_tex == tex)
        return;
    scale_work work;
    work.count = 0;
    work.scale = s;
    work.texels = texels;
    int w, h;
    size_t words = 0; /* scaled words to make */
    for (int i = 0; i < HD_SPRITES; i++)
        if (sprite_size(hd_frame.sprite[i], &w, &h)) {
            work.list[work.count++] = i;
            words += (size_t)(w + 2) * (h + 2) * s * s;
        }
    /* A few sprites take the calling thread well under a millisecond; many
    ** large ones at a high scale take several, and go to the pool. */
    if (words <= POOL_WORDS) {
        scale_band(&work, 0, work.count);
    } else {
        /* The largest first, so that no thread is left with a big one at the end. */
        auto area = [](int i) {
            int sw = 0, sh = 0;
            sprite_size(hd_frame.sprite[i], &sw, &sh);
            return sw * sh;
        };
        std::stable_sort(work.list, work.list + work.count, [&](int a, int b) { return area(a) > area(b); });
        band_job job = {scale_band, &work, work.count, 1, {0}};
        hd_bands(&job);
    }
    hd_buf.sprites_gen = hd_serial;
    cache.scale = s;
    cache.made_with = hd_scaler;
    cache.made_tex = tex;
}

struct clear_job {
    uint32_t *buffer;
    int w;
};

void clear_rows(void *data, int first, int end)
{
    const clear_job &c = *static_cast<const clear_job *>(data);
    std::memset(c.buffer + (size_t)first * c.w, 0, (size_t)(end - first) * c.w * sizeof(uint32_t));
}

/* Makes the hd_w x hd_h layer all 0 again: only the rectangles the last
** picture pasted when it is still the same buffer at the same size, else
** every row on the pool. */
void clear_layer(uint32_t *buffer, size_t cap, pasted_layer *p)
{
    if (p->buffer == buffer && p->cap == cap && p->w == hd_w && p->h == hd_h) {
        for (int k = 0; k < p->count; k++) {
            const paste_rect &r = p->rects[k];
            for (int y = r.y0; y < r.y1; y++)
                std::memset(buffer + (size_t)y * hd_w + r.x0, 0, (size_t)(r.x1 - r.x0) * sizeof(uint32_t));
        }
    } else {
        clear_job c = {buffer, hd_w};
        hd_rows(clear_rows, &c, hd_h);
    }
    *p = {buffer, cap, hd_w, hd_h, {}, 0};
}

/* Slot order, then a stable insertion sort by order value, largest first:
** the sprite the VDP draws in front is pasted last. */
int paste_order(int list[HD_SPRITES])
{
    int n = 0, w, h;
    for (int i = 0; i < HD_SPRITES; i++)
        if (sprite_size(hd_frame.sprite[i], &w, &h)) list[n++] = i;
    for (int a = 1; a < n; a++) {
        int v = list[a], b = a;
        while (b > 0 && hd_frame.sprite[list[b - 1]].order < hd_frame.sprite[v].order) {
            list[b] = list[b - 1];
            b--;
        }
        list[b] = v;
    }
    return n;
}

void place_sprites(int s, float back, bool texels)
{
    uint32_t *layer = hd_buf.sprite_layer, *tex_layer = texels ? hd_buf.sprite_tex_layer : nullptr;
    clear_layer(layer, hd_buf.scaled_cap, &pasted_words);
    if (tex_layer) clear_layer(tex_layer, hd_buf.tex_cap, &pasted_texels);
    int list[HD_SPRITES];
    int n = paste_order(list);
    const int extra = hd_frame.extra;
    for (int k = 0; k < n; k++) {
        int i = list[k];
        const hd_sprite_image &im = hd_frame.sprite[i];
        int w = 0, h = 0;
        sprite_size(im, &w, &h);
        /* A position far off the picture pastes nothing; the clamp only
        ** keeps the arithmetic in range. */
        double x = sv_clamp(im.x, -4096, 4096) + extra - hd_book.move_x[i] * (double)back;
        double y = sv_clamp(im.y, -4096, 4096) - hd_book.move_y[i] * (double)back;
        int x0 = hd_round(x * s) - s, y0 = hd_round(y * s) - s;
        const int pw = (w + 2) * s, ph = (h + 2) * s;
        int cx0 = sv_clamp(x0, 0, hd_w), cx1 = sv_clamp(x0 + pw, 0, hd_w);
        int cy0 = sv_clamp(y0, 0, hd_h), cy1 = sv_clamp(y0 + ph, 0, hd_h);
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        const uint32_t *src = cache.scaled + (size_t)i * SCALED_WORDS;
        const uint32_t *tsrc = hd_buf.sprite_tex + (size_t)i * HD_SPRITE_TEX_SIDE * HD_SPRITE_TEX_SIDE;
        for (int py = cy0; py < cy1; py++) {
            const uint32_t *from = src + (size_t)(py - y0) * pw - x0;
            uint32_t *to = layer + (size_t)py * hd_w;
            for (int px = cx0; px < cx1; px++)
                if (from[px] & IDX) to[px] = from[px];
            if (tex_layer) {
                const uint32_t *tfrom = tsrc + (size_t)(py - y0) * pw - x0;
                uint32_t *tto = tex_layer + (size_t)py * hd_w;
                for (int px = cx0; px < cx1; px++)
                    if (from[px] & IDX) tto[px] = tfrom[px];
            }
        }
        paste_rect r = {cx0, cy0, cx1, cy1};
        pasted_words.rects[pasted_words.count++] = r;
        if (tex_layer) pasted_texels.rects[pasted_texels.count++] = r;
    }
    /* Where the compose and the water may skip the sprite layer. */
    hd_sprite_marks_clear(&hd_sprite_marks, layer, s);
    for (int k = 0; k < pasted_words.count; k++) {
        const paste_rect &r = pasted_words.rects[k];
        hd_sprite_marks_rect(&hd_sprite_marks, r.x0, r.y0, r.x1, r.y1);
    }
    hd_sprite_marks_done(&hd_sprite_marks);
}

/* Per-line offsets of both planes back toward the earlier scroll state,
** by u = 1 - tp of the latest move. */
void plane_offsets(int s, float tp)
{
    const hd_bookkeeping &k = hd_book;
    std::memset(&hd_between, 0, sizeof hd_between);
    bool possible = k.have_before && k.before.width == hd_frame.width && k.before.height == hd_frame.height;
    if (!possible) return;
    const double u = 1.0 - (double)tp;
    const int lines = sv_clamp(hd_frame.height, 0, HD_ROWS);
    const uint16_t *const hs_now[2] = {hd_frame.hscroll_a, hd_frame.hscroll_b};
    const uint16_t *const vs_now[2] = {hd_frame.vscroll_a, hd_frame.vscroll_b};
    const uint16_t *const hs_was[2] = {k.before.hscroll_a, k.before.hscroll_b};
    const uint16_t *const vs_was[2] = {k.before.vscroll_a, k.before.vscroll_b};
    for (int l = 0; l < lines; l++) {
        /* Lines in two-cell vertical scroll are shown where they stand, as
        ** are lines that were not drawn one update earlier. */
        if ((hd_frame.flags[l] & HD_LINE_VS2) || !(k.before.flags[l] & HD_LINE_DRAWN)) continue;
        for (int p = 0; p < 2; p++) {
            int dx = scroll_delta(hs_now[p][l], hs_was[p][l]);
            int dy = scroll_delta(vs_now[p][l], vs_was[p][l]);
            if (std::abs(dx) > 24 || std::abs(dy) > 24) continue; /* a jump, not a scroll */
            hd_between.ox[p][l] = hd_round(dx * u * s);
            hd_between.oy[p][l] = hd_round(-dy * u * s);
        }
    }
}

} // namespace

int hd_round(double v) { return (int)std::round(v); }

void compose_between(int s, float tp, float ts)
{
    /* Without sprite masking the sprites are pasted one by one, and the
    ** captured sprite layer is not needed. */
    const bool captured_sprites = hd_frame.masking || !have_cache();
    double t0 = sv_ms_now();
    scale_planes(s, captured_sprites);
    hd_ms[0] = sv_ms_since(t0);

    plane_offsets(s, tp);
    int mid = sv_clamp(hd_frame.height / 2, 0, HD_ROWS - 1);
    hd_cam_dx = (float)hd_between.ox[0][mid] / (float)s;
    hd_cam_dy = (float)hd_between.oy[0][mid] / (float)s;

    const uint32_t *sprites = hd_buf.scaled[2];
    if (captured_sprites) {
        /* Sprite masking in this frame: the sprites as captured. */
        sprite_back = 0;
        hd_ms[1] = hd_ms[2] = 0;
    } else {
        sprite_back = 1 - ts;
        bool texels = hd_texpack && hd_buf.tex_cap > 0 && hd_buf.sprite_tex && hd_buf.sprite_tex_layer;
        double t1 = sv_ms_now();
        scale_sprites(s, texels);
        hd_ms[1] = sv_ms_since(t1);
        double t2 = sv_ms_now();
        place_sprites(s, sprite_back, texels);
        hd_ms[2] = sv_ms_since(t2);
        sprites = hd_buf.sprite_layer;
    }

    double t3 = sv_ms_now();
    compose_rows(s, sprites, hd_between.ox[0], hd_between.oy[0], hd_between.ox[1], hd_between.oy[1]);
    hd_ms[3] = sv_ms_since(t3);
}

bool hd_compose_at(int scale, float t)
{
    scale = hd_clamp_scale(scale);
    /* The colour table is read by every band; it changes only here, before they start. */
    hd_colors_ready();
    if (!ensure(scale)) return false;
    compose_between(scale, clock_fraction(hd_book.planes, t), clock_fraction(hd_book.sprites, t));
    return true;
}

float hd_motion_t(float t) { return clock_fraction(hd_book.sprites, t); }

bool hd_compose_sprites(int scale)
{
    scale = hd_clamp_scale(scale);
    hd_colors_ready();
    if (!ensure(scale)) return false;
    compose_between(scale, 1, 1);
    return true;
}
