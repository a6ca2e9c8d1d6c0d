/*
** Composition of the HD picture from the VDP's layered capture. Owns the
** picture (`hd_px`, `hd_w`, `hd_h`), the work buffers and their caches
** (`hd_buf`), the sub-frame globals that smooth motion sets and the
** `hd_water` and `hd_texpack` switches and the colour table choice
** `hd_colors`. Buffers grow on demand (free, then
** allocate the larger size) and live until exit; a failed allocation
** composes nothing.
*/
#include "hd_compose.h"

#include "hd_bookkeeping.h"
#include "hd_scale.h"
#include "hd_water.h"
#include "job_pool.h"
#include "main_thread.h"
#include "sv_assert.h"
#include "sv_util.h"
#include "texpack.h"
#include "vdp.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint32_t *hd_px;
int hd_w, hd_h;
float hd_cam_dx, hd_cam_dy;
float sprite_back;
double hd_ms[5];
uint8_t hd_water, hd_texpack;
const uint32_t (*hd_colors)[512];
sprite_marks hd_sprite_marks;
hd_buffers hd_buf = {{}, {}, nullptr, 0, 0, 0, -1, false, 0, {}, nullptr, nullptr, 0, 0, 0, 0};

namespace {

constexpr uint32_t IDX = 0xF0000, HI = 0x400000, WINDOW = 0x800000;

/* The table of the picture being made; set before its bands start. */
const uint32_t (*colors)[512] = rgb_lut;



void free_main(void)
{
    for (int i = 0; i < 3; i++) {
        std::free(hd_buf.scaled[i]);
        std::free(hd_buf.temp[i]);
        hd_buf.scaled[i] = hd_buf.temp[i] = nullptr;
    }
    std::free(hd_buf.sprite_layer);
    std::free(hd_px);
    hd_buf.sprite_layer = nullptr;
    hd_px = nullptr;
    hd_buf.scaled_cap = 0;
}

void free_tex(void)
{
    for (uint32_t *&t : hd_buf.tex_layer) {
        std::free(t);
        t = nullptr;
    }
    std::free(hd_buf.sprite_tex_layer);
    hd_buf.sprite_tex_layer = nullptr;
    hd_buf.tex_cap = 0;
}

uint32_t *words(size_t n) { return static_cast<uint32_t *>(std::malloc(n * sizeof(uint32_t))); }

/* The texel word of a tile key at sub-position (ox, oy) of its 1x pixel. */
uint32_t texel_of(tile_key_word key, int ox, int oy, int s)
{
    if (key == 0) return 0;
    int side = 0;
    const uint32_t *img = texpack_texels((int)(key >> 8), &side);
    if (!img || side <= 0) return 0;
    if (key & 0x80) ox = s - 1 - ox;
    if (key & 0x40) oy = s - 1 - oy;
    int u = ox + s * (int)(key & 7), v = oy + s * (int)((key >> 3) & 7);
    uint32_t t = img[(size_t)(v * side / (8 * s)) * side + (size_t)(u * side / (8 * s))];
    return t & 0x80000000u ? t | 0xFF000000u : 1;
}

void tex_rows(void *, int first_row, int end_row)
{
    const int s = hd_buf.tex_scale, w = hd_w;
    const tile_key_word(*keys[3])[HD_COLS] = {hd_frame.key_a, hd_frame.key_b, hd_frame.key_s};
    for (int y = first_row; y < end_row; y++) {
        int l = y / s, oy = y % s;
        for (int layer = 0; layer < 3; layer++) {
            uint32_t *out = hd_buf.tex_layer[layer] + (size_t)y * w;
            const tile_key_word *k = keys[layer][l];
            for (int x = 0; x < w; x++) out[x] = texel_of(k[x / s], x % s, oy, s);
        }
    }
}

/* A layer word as its texel leaves it: transparent under a transparent
** texel, opaque (index 1) under an opaque one. */
inline uint32_t with_texel(uint32_t word, uint32_t texel)
{
    if (texel == 1) return word & ~IDX;
    if (texel >= 0xFF000000u && !(word & IDX)) return word | 0x10000;
    return word;
}

/* 0 none, 1 A, 2 B, 3 sprite: the VDP's order of the three words. */
inline int winner(uint32_t a, uint32_t b, uint32_t s)
{
    bool pa = a & IDX, pb = b & IDX, ps = s & IDX;
    if (ps && (s & HI)) return 3;
    if (pa && (a & HI)) return 1;
    if (pb && (b & HI)) return 2;
    return ps ? 3 : pa ? 1 : pb ? 2 : 0;
}

/* One composed row with plane A read at column x + dxa of row sa and plane
** B at x + dxb of sb (clamped to the row), plane A's window pixels from
** ra unshifted; without WINDOW the row has none, without SPRITES the
** sprite row is empty. Runs of equal inputs share one colour. */
template <bool WINDOW_PIXELS, bool SPRITES>
void shifted_row(const uint32_t *ra, const uint32_t *sa, const uint32_t *sb, const uint32_t *rs, int dxa, int dxb,
                 int w, uint16_t backdrop, uint8_t sh, uint32_t *out)
{
    uint32_t pa = ~0u, pb = ~0u, ps = ~0u, c = 0;
    auto one = [&](int x, int xa, int xb) {
        uint32_t a = sa[xa];
        if (WINDOW_PIXELS && (ra[x] & WINDOW)) a = ra[x];
        uint32_t b = sb[xb], sp = SPRITES ? rs[x] : 0;
        if (a != pa || b != pb || sp != ps) {
            c = vdp_compose_in(colors, a, b, sp, backdrop, sh);
            pa = a, pb = b, ps = sp;
        }
        out[x] = c;
    };
    /* Columns whose shifted reads stay inside the row need no clamp. */
    int lo = sv_clamp(std::max(-dxa, -dxb), 0, w), hi = sv_clamp(std::min(w - dxa, w - dxb), lo, w);
    for (int x = 0; x < lo; x++) one(x, sv_clamp(x + dxa, 0, w - 1), sv_clamp(x + dxb, 0, w - 1));
    int x = lo;
#if defined(__SSE2__)
    /* Four columns at a time while the inputs stay those of the column
    ** before: the run's colour again. */
    const __m128i window = _mm_set1_epi32((int)WINDOW);
    for (; x + 4 <= hi; x += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sa + x + dxa));
        if (WINDOW_PIXELS) {
            __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i *>(ra + x));
            __m128i in = _mm_cmpeq_epi32(_mm_and_si128(r, window), window);
            a = _mm_or_si128(_mm_and_si128(in, r), _mm_andnot_si128(in, a));
        }
        __m128i same = _mm_and_si128(
            _mm_cmpeq_epi32(a, _mm_set1_epi32((int)pa)),
            _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(sb + x + dxb)), _mm_set1_epi32((int)pb)));
        if (SPRITES)
            same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(rs + x)),
                                                       _mm_set1_epi32((int)ps)));
        else if (ps != 0)
            same = _mm_setzero_si128();
        if (_mm_movemask_ps(_mm_castsi128_ps(same)) == 15) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_set1_epi32((int)c));
            continue;
        }
        for (int k = x; k < x + 4; k++) one(k, k + dxa, k + dxb);
    }
#endif
    for (; x < hi; x++) one(x, x + dxa, x + dxb);
    for (int x = hi; x < w; x++) one(x, sv_clamp(x + dxa, 0, w - 1), sv_clamp(x + dxb, 0, w - 1));
}

/* 1x lines near which plane A has window pixels, per captured frame. */
struct window_lines {
    int serial;
    uint8_t near[HD_ROWS];
};
window_lines windows = {-1, {}};

const uint8_t *window_near(void)
{
    if (windows.serial == hd_serial) return windows.near;
    const int w = hd_frame.width, h = hd_frame.height;
    uint8_t has[HD_ROWS] = {};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (hd_frame.a[y][x] & WINDOW) {
                has[y] = 1;
                break;
            }
    /* The scalers take words from the lines next to a line. */
    for (int y = 0; y < HD_ROWS; y++) {
        bool any = false;
        for (int k = y - 2; k <= y + 2; k++) any |= k >= 0 && k < h && has[k];
        windows.near[y] = any;
    }
    windows.serial = hd_serial;
    return windows.near;
}

/* The marks of the scaled captured sprite layer: 1x pixels within 2 of a
** captured sprite pixel (the scalers take words from neighbours, at most
** one 1x pixel away per stage). */
void mark_captured_sprites(int scale)
{
    sprite_marks &m = hd_sprite_marks;
    if (m.layer == hd_buf.scaled[2] && m.serial == hd_serial && m.scale == scale && m.w == hd_frame.width &&
        m.h == hd_frame.height)
        return;
    hd_sprite_marks_clear(&m, hd_buf.scaled[2], scale);
    const int w = m.w, h = m.h;
    static uint8_t across[240 * 480];
    for (int y = 0; y < h; y++) {
        uint8_t *row = across + (size_t)y * w;
        std::memset(row, 0, (size_t)w);
        for (int x = 0; x < w; x++)
            if (hd_frame.s[y][x] & IDX)
                for (int k = std::max(0, x - 2); k <= std::min(w - 1, x + 2); k++) row[k] = 1;
    }
    for (int y = 0; y < h; y++)
        for (int k = std::max(0, y - 2); k <= std::min(h - 1, y + 2); k++) {
            const uint8_t *from = across + (size_t)k * w;
            uint8_t *to = m.blocks + (size_t)y * w;
            for (int x = 0; x < w; x++) to[x] |= from[x];
        }
    hd_sprite_marks_done(&m);
    m.serial = hd_serial;
}

} // namespace

void hd_sprite_marks_clear(sprite_marks *m, const uint32_t *layer, int scale)
{
    m->layer = layer;
    m->serial = -1;
    m->scale = scale;
    m->w = sv_clamp(hd_frame.width, 0, HD_COLS);
    m->h = sv_clamp(hd_frame.height, 0, HD_ROWS);
    std::memset(m->blocks, 0, (size_t)m->w * m->h);
}

void hd_sprite_marks_rect(sprite_marks *m, int x0, int y0, int x1, int y1)
{
    const int s = m->scale;
    int bx0 = sv_clamp(x0 / s, 0, m->w), bx1 = sv_clamp((x1 + s - 1) / s, 0, m->w);
    int by0 = sv_clamp(y0 / s, 0, m->h), by1 = sv_clamp((y1 + s - 1) / s, 0, m->h);
    for (int y = by0; y < by1; y++) std::memset(m->blocks + (size_t)y * m->w + bx0, 1, (size_t)std::max(0, bx1 - bx0));
}

void hd_sprite_marks_done(sprite_marks *m)
{
    const int s = m->scale;
    m->sum[0] = 0;
    for (int l = 0; l < m->h; l++) {
        const uint8_t *row = m->blocks + (size_t)l * m->w;
        bool any = std::memchr(row, 1, (size_t)m->w) != nullptr;
        for (int k = 0; k < s; k++) m->sum[l * s + k + 1] = m->sum[l * s + k] + any;
    }
}

uint32_t hd_texel_of(uint32_t key, int ox, int oy, int s) { return texel_of(key, ox, oy, s); }

int hd_clamp_scale(int scale)
{
    scale = sv_clamp(scale, 1, 6);
    return scale == 5 ? 6 : scale;
}

bool ensure(int scale)
{
    int w = hd_frame.width, h = hd_frame.height;
    if (w <= 0 || h <= 0 || w > HD_COLS || h > HD_ROWS) return false;
    scale = hd_clamp_scale(scale);
    size_t need = (size_t)scale * scale * (size_t)w * (size_t)h;
    if (need > hd_buf.scaled_cap) {
        free_main();
        bool ok = true;
        for (int i = 0; i < 3; i++) {
            hd_buf.scaled[i] = words(need);
            hd_buf.temp[i] = words(need);
            ok = ok && hd_buf.scaled[i] && hd_buf.temp[i];
        }
        hd_buf.sprite_layer = words(need);
        hd_px = words(need);
        hd_buf.scaled_gen = hd_buf.sprites_gen = 0;
        hd_buf.scaled_scale = 0;
        hd_buf.scaled_with = -1;
        hd_buf.sprites_left_out = false;
        hd_buf.tex_gen = hd_buf.tex_gen_scale = 0;
        if (!ok || !hd_buf.sprite_layer || !hd_px) {
            free_main();
            hd_w = hd_h = 0;
            return false;
        }
        hd_buf.scaled_cap = need;
    }
    hd_w = scale * w;
    hd_h = scale * h;
    return true;
}

void make_tex_layers(int scale)
{
    if (!hd_texpack) return;
    if (hd_buf.tex_cap > 0 && hd_buf.tex_gen == hd_serial && hd_buf.tex_gen_scale == scale) return;
    size_t need = (size_t)hd_w * (size_t)hd_h;
    if (need > hd_buf.tex_cap || !hd_buf.sprite_tex) {
        free_tex();
        bool ok = true;
        for (uint32_t *&t : hd_buf.tex_layer) ok = (t = words(need)) && ok;
        ok = (hd_buf.sprite_tex_layer = words(need)) && ok;
        if (!hd_buf.sprite_tex)
            hd_buf.sprite_tex = words((size_t)HD_SPRITES * HD_SPRITE_TEX_SIDE * HD_SPRITE_TEX_SIDE);
        if (!ok || !hd_buf.sprite_tex) {
            free_tex();
            return;
        }
        hd_buf.tex_cap = need;
    }
    hd_buf.tex_scale = scale;
    hd_rows(tex_rows, nullptr, hd_h);
    hd_buf.tex_gen = hd_serial;
    hd_buf.tex_gen_scale = scale;
}

/* The captured sprite layer of a plane cache that left it out. */
static void scale_captured_sprites(void)
{
    if (!hd_buf.sprites_left_out) return;
    const uint32_t *const src[1] = {&hd_frame.s[0][0]};
    scale_frame_layers(src, HD_COLS, hd_frame.width, hd_frame.height, hd_buf.scaled_scale, hd_buf.scaled + 2,
                       hd_buf.temp + 2, 1);
    hd_buf.sprites_left_out = false;
}

void scale_planes(int scale, bool sprites)
{
    if (hd_buf.scaled_gen == hd_serial && hd_buf.scaled_scale == scale && hd_buf.scaled_with == hd_scaler) {
        if (sprites) scale_captured_sprites();
        make_tex_layers(scale);
        return;
    }
    const uint32_t *const src[3] = {&hd_frame.a[0][0], &hd_frame.b[0][0], &hd_frame.s[0][0]};
    scale_frame_layers(src, HD_COLS, hd_frame.width, hd_frame.height, scale, hd_buf.scaled, hd_buf.temp,
                       sprites ? 3 : 2);
    hd_buf.scaled_gen = hd_serial;
    hd_buf.scaled_scale = scale;
    hd_buf.scaled_with = hd_scaler;
    hd_buf.sprites_left_out = !sprites;
    make_tex_layers(scale);
}

void compose_part(void *data, int first_row, int end_row)
{
    const compose_record &r = *static_cast<const compose_record *>(data);
    const int s = r.scale, w = hd_w, h = hd_h;
    const bool shifted = r.dx_a && r.dy_a && r.dx_b && r.dy_b;
    const bool tex = hd_texpack && hd_buf.tex_cap > 0;
    const uint32_t *la = hd_buf.scaled[0], *lb = hd_buf.scaled[1];
    int extra = sv_clamp(hd_frame.extra, 0, 80);
    int side = sv_clamp(s * extra, 0, w / 2);
    for (int y = first_row; y < end_row; y++) {
        int l = y / s;
        uint8_t flags = hd_frame.flags[l];
        uint16_t backdrop = (uint16_t)hd_frame.backdrop[l];
        uint32_t *out = hd_px + (size_t)y * w;
        if (!(flags & HD_LINE_DRAWN)) {
            /* An undrawn line is the backdrop across, sides included, as
            ** in the VDP's own picture. */
            uint32_t c = vdp_compose_in(colors, 0, 0, 0, backdrop, 0);
            for (int x = 0; x < w; x++) out[x] = c;
            continue;
        }
        uint8_t sh = flags & HD_LINE_SH ? 1 : 0;
        size_t row = (size_t)y * w;
        const uint32_t *ra = la + row, *rb = lb + row, *rs = r.sprites + row;
        /* Shifted planes: their own rows, and columns offset per pixel. */
        int dxa = 0, dxb = 0;
        const uint32_t *sa = ra, *sb = rb;
        if (shifted) {
            sa = la + (size_t)sv_clamp(y + r.dy_a[l], 0, h - 1) * w;
            sb = lb + (size_t)sv_clamp(y + r.dy_b[l], 0, h - 1) * w;
            dxa = r.dx_a[l];
            dxb = r.dx_b[l];
        }
        if (tex) {
            const uint32_t *ta_layer = hd_buf.tex_layer[0], *tb_layer = hd_buf.tex_layer[1];
            const uint32_t *ts = (r.sprite_texels ? r.sprite_texels : hd_buf.tex_layer[2]) + row;
            size_t oa = (size_t)(sa - la), ob = (size_t)(sb - lb);
            for (int x = 0; x < w; x++) {
                int xa = shifted ? sv_clamp(x + dxa, 0, w - 1) : x, xb = shifted ? sv_clamp(x + dxb, 0, w - 1) : x;
                uint32_t a = sa[xa], ta = ta_layer[oa + xa];
                if (shifted && (ra[x] & WINDOW)) a = ra[x], ta = ta_layer[row + x];
                uint32_t b = sb[xb], tb = tb_layer[ob + xb];
                uint32_t sp = rs[x], tsp = ts[x];
                a = with_texel(a, ta);
                b = with_texel(b, tb);
                sp = with_texel(sp, tsp);
                const uint32_t texels[4] = {0, ta, tb, tsp};
                uint32_t t = texels[winner(a, b, sp)];
                out[x] = t >= 0xFF000000u ? t & 0xFFFFFF : vdp_compose_in(colors, a, b, sp, backdrop, sh);
            }
        } else {
            /* Rows without sprite words or window pixels read less. */
            bool sprites = !r.marks || sprite_rows_any(r.marks, y, y + 1);
            bool window = shifted && (!r.window_near || r.window_near[l]);
            if (window)
                sprites ? shifted_row<true, true>(ra, sa, sb, rs, dxa, dxb, w, backdrop, sh, out)
                        : shifted_row<true, false>(ra, sa, sb, rs, dxa, dxb, w, backdrop, sh, out);
            else
                sprites ? shifted_row<false, true>(ra, sa, sb, rs, dxa, dxb, w, backdrop, sh, out)
                        : shifted_row<false, false>(ra, sa, sb, rs, dxa, dxb, w, backdrop, sh, out);
        }
        if (r.water) water_row(r, y, out);
        if (hd_frame.sides_masked && side > 0) {
            std::memset(out, 0, (size_t)side * 4);
            std::memset(out + w - side, 0, (size_t)side * 4);
        }
    }
}

void compose_rows(int scale, const uint32_t *sprites, const int *dx_a, const int *dy_a, const int *dx_b,
                  const int *dy_b)
{
    bool all = dx_a && dy_a && dx_b && dy_b;
    if (sprites == hd_buf.scaled[2]) {
        scale_captured_sprites(); /* when the planes were scaled without it */
        mark_captured_sprites(scale);
    }
    const sprite_marks *marks = hd_sprite_marks.layer == sprites && hd_sprite_marks.scale == scale &&
                                        hd_sprite_marks.w * scale == hd_w && hd_sprite_marks.h * scale == hd_h
                                    ? &hd_sprite_marks
                                    : nullptr;
    compose_record r = {scale,
                        sprites,
                        sprites == hd_buf.sprite_layer ? hd_buf.sprite_tex_layer : nullptr,
                        all ? dx_a : nullptr,
                        all ? dy_a : nullptr,
                        all ? dx_b : nullptr,
                        all ? dy_b : nullptr,
                        false,
                        marks,
                        all ? window_near() : nullptr};
    double t0 = sv_ms_now();
    r.water = hd_water && water_prepare(scale, sprites, marks);
    hd_ms[4] = sv_ms_since(t0);
    hd_rows(compose_part, &r, hd_h);
}

namespace {

/* A still picture composed band by band right behind the last scaling
** stage, so the rows are read while they are still in the thread's cache. */
struct scale_and_compose {
    const scale_stage *last;
    int factor;
    compose_record record;
};

void scale_and_compose_band(void *data, int first, int end)
{
    const scale_and_compose &j = *static_cast<const scale_and_compose *>(data);
    for (int layer = 0; layer < 3; layer++) scale_stage_rows(j.last, layer, first, end);
    compose_part(const_cast<compose_record *>(&j.record), first * j.factor, end * j.factor);
}

/* Scales the three layers and composes the still picture in one banded
** run; false (nothing done) when the plane cache holds this frame or the
** picture needs more than its own rows of each layer (water, texels). */
bool scale_and_compose_still(int scale)
{
    bool cached = hd_buf.scaled_gen == hd_serial && hd_buf.scaled_scale == scale && hd_buf.scaled_with == hd_scaler;
    if (cached || hd_water || hd_texpack) return false;
    const uint32_t *const src[3] = {&hd_frame.a[0][0], &hd_frame.b[0][0], &hd_frame.s[0][0]};
    frame_plan plan;
    double t0 = sv_ms_now();
    bool staged = scale_frame_plan(src, HD_COLS, hd_frame.width, hd_frame.height, scale, hd_buf.scaled, hd_buf.temp,
                                   3, &plan);
    hd_buf.scaled_gen = hd_serial;
    hd_buf.scaled_scale = scale;
    hd_buf.scaled_with = hd_scaler;
    hd_buf.sprites_left_out = false;
    hd_ms[0] = sv_ms_since(t0);
    double t1 = sv_ms_now();
    if (!staged) {
        compose_rows(scale, hd_buf.scaled[2], nullptr, nullptr, nullptr, nullptr);
    } else {
        mark_captured_sprites(scale);
        scale_and_compose j = {&plan.last, scale_stage_factor(&plan.last),
                               {scale, hd_buf.scaled[2], nullptr, nullptr, nullptr, nullptr, nullptr, false,
                                &hd_sprite_marks, nullptr}};
        band_job job;
        job.callback = scale_and_compose_band;
        job.data = &j;
        job.rows = plan.last.h;
        job.band = 4;
        hd_bands(&job);
    }
    hd_ms[3] = sv_ms_since(t1);
    return true;
}

} // namespace

void hd_colors_ready(void)
{
    if (!hd_colors) vdp_color_refresh();
    colors = hd_colors ? hd_colors : rgb_lut;
}

uint32_t hd_color_rgb(uint16_t color)
{
    return vdp_color_rgb_in(colors, color);
}

/* The capture's sprite records hold what the VDP can produce (a preview
** file's record is brought there when it is read): the sizes the sprite
** layer indexes by. The picture's own size is checked as it is composed. */
[[maybe_unused]] static bool sprites_in_range(const hd_source_frame &f)
{
    if (f.sprite_count < 0 || f.sprite_count > HD_SPRITES) return false;
    for (const hd_sprite_image &s : f.sprite)
        if (s.width < 0 || s.width > 32 || s.height < 0 || s.height > 32 || s.order < 0 || s.order >= HD_SPRITES)
            return false;
    return true;
}

bool hd_compose(int scale)
{
    SV_ASSERT(main_thread_current());
    scale = hd_clamp_scale(scale);
    /* The colour table is read by every band; it changes only here, before they start. */
    hd_colors_ready();
    if (!ensure(scale)) return false;
    SV_ASSERT(sprites_in_range(hd_frame));
    sprite_back = hd_cam_dx = hd_cam_dy = 0;
    hd_ms[1] = hd_ms[2] = hd_ms[4] = 0;
    if (scale_and_compose_still(scale)) return true;
    double t0 = sv_ms_now();
    scale_planes(scale);
    hd_ms[0] = sv_ms_since(t0);
    double t1 = sv_ms_now();
    compose_rows(scale, hd_buf.scaled[2], nullptr, nullptr, nullptr, nullptr);
    hd_ms[3] = sv_ms_since(t1);
    return true;
}

void hd_sprite_offset(int i, float *dx, float *dy)
{
    if (i < 0 || i >= HD_SPRITES) {
        *dx = *dy = 0;
        return;
    }
    *dx = sprite_back * (float)-hd_book.move_x[i];
    *dy = sprite_back * (float)-hd_book.move_y[i];
}
