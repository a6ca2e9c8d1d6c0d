/*
** Layer scalers on `layer_pixel` words: Scale2x/Scale3x (Edge), xBR
** (Smooth) and replication (Sharp), the dither guard they share, and the
** per-scale plans of `scale_any`. Neighbour reads are clamped to the image,
** so edge pixels repeat. Owns `hd_scaler`.
*/
#include "hd_scale.h"

#include "job_pool.h"
#include "sv_util.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int hd_scaler;

namespace {

constexpr uint32_t IDX = 0xF0000;

#if defined(__SSE2__)
inline __m128i load4(const uint32_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
/* a where the mask is set, b elsewhere. */
inline __m128i pick(__m128i m, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
#endif

/* The level part of the xBR distance by channel differences (+7 each). */
struct distance_table {
    uint8_t v[15 * 15 * 15];
};

constexpr int iabs(int v) { return v < 0 ? -v : v; }

constexpr distance_table make_distances(void)
{
    distance_table t{};
    for (int dr = -7; dr <= 7; dr++)
        for (int dg = -7; dg <= 7; dg++)
            for (int db = -7; db <= 7; db++) {
                int y = 3 * dr + 6 * dg + db;
                int c = 4 * y / 10;
                int d = iabs(y) + (iabs(4 * dr - c) + iabs(4 * db - c)) / 2;
                t.v[((dr + 7) * 15 + dg + 7) * 15 + db + 7] = (uint8_t)d;
            }
    return t;
}

constexpr distance_table distances = make_distances();

inline int dist(uint32_t p, uint32_t q)
{
    if (p == q) return 0;
    bool tp = !(p & IDX), tq = !(q & IDX);
    if (tp | tq) return tp != tq ? 48 : 0;
    int dr = (int)((p >> 1) & 7) - (int)((q >> 1) & 7);
    int dg = (int)((p >> 5) & 7) - (int)((q >> 5) & 7);
    int db = (int)((p >> 9) & 7) - (int)((q >> 9) & 7);
    return distances.v[((dr + 7) * 15 + dg + 7) * 15 + db + 7] + (int)(((p ^ q) >> 22) & 1) * 4;
}

inline bool eq(uint32_t p, uint32_t q) { return dist(p, q) < 3; }

/* v / f for 0 <= v < 65536, without a division for the factors the plans use. */
inline int over(int v, int f)
{
    switch (f) {
    case 1: return v;
    case 2: return v >> 1;
    case 3: return (int)(((unsigned)v * 43691u) >> 17);
    default: return v / f;
    }
}

/* The guard along one output row y: a mapped guard is read from its map
** row in place; any other is asked through dithered. */
struct guard_line {
    const dither_guard *g;
    int y;
    const uint8_t *row; /* the map row, or null */
    int f, last;        /* the factor, the last 1x column */
};

inline guard_line guard_line_of(const dither_guard *g, int y)
{
    guard_line l = {g, y, nullptr, 1, 0};
    if (g && g->src && g->map && g->width > 0 && g->height > 0 && y >= 0 && y < 65536) {
        l.f = g->factor > 0 ? g->factor : 1;
        l.row = g->map + (size_t)sv_clamp(over(y, l.f), 0, g->height - 1) * g->width;
        l.last = g->width - 1;
    }
    return l;
}

/* dithered(l.g, x, l.y) for 0 <= x < 65536. */
inline bool guard_holds(const guard_line &l, int x)
{
    if (l.row) {
        int sx = over(x, l.f);
        return l.row[sx < l.last ? sx : l.last];
    }
    return dithered(l.g, x, l.y);
}

#if defined(__SSE2__)
/* Output rows made in the thread's buffer and written past the caches, for
** a stage whose output is not read soon: no line of it is read from memory
** before it is written. Null when the rows (n words at out) cannot go so. */
enum { STREAM_WORDS = 8192 };
thread_local uint32_t *stream_buffer;

uint32_t *stream_rows_for(const uint32_t *out, size_t n)
{
    if (n > STREAM_WORDS || (n & 3) || ((uintptr_t)out & 15)) return nullptr;
    if (!stream_buffer) stream_buffer = static_cast<uint32_t *>(std::malloc(STREAM_WORDS * sizeof(uint32_t)));
    return stream_buffer;
}

void stream_out(uint32_t *out, const uint32_t *made, size_t n)
{
    for (size_t k = 0; k < n; k += 4)
        _mm_stream_si128(reinterpret_cast<__m128i *>(out + k), _mm_load_si128(reinterpret_cast<const __m128i *>(made + k)));
}
#endif

void copy_rows(const uint32_t *src, int stride, int w, int h, uint32_t *dst)
{
    for (int y = 0; y < h; y++) std::memcpy(dst + (size_t)y * w, src + (size_t)y * stride, (size_t)w * 4);
}

void scale2x_rows(const uint32_t *src, int stride, int w, int h, uint32_t *dst, int first, int end,
                  const dither_guard *guard, bool stream = false)
{
    const size_t ow = (size_t)w * 2;
#if defined(__SSE2__)
    uint32_t *made = stream ? stream_rows_for(dst, 2 * ow) : nullptr;
#endif
    for (int y = first; y < end; y++) {
        const uint32_t *up = src + (size_t)(y > 0 ? y - 1 : 0) * stride;
        const uint32_t *row = src + (size_t)y * stride;
        const uint32_t *dn = src + (size_t)(y < h - 1 ? y + 1 : h - 1) * stride;
        uint32_t *const out_rows = dst + (size_t)y * 2 * ow;
        uint32_t *o0 = out_rows, *o1 = o0 + ow;
#if defined(__SSE2__)
        if (made) o0 = made, o1 = made + ow;
#endif
        const guard_line gl = guard_line_of(guard, y);
        auto one = [&](int x) {
            uint32_t E = row[x], B = up[x], H = dn[x];
            uint32_t D = row[x > 0 ? x - 1 : 0], F = row[x < w - 1 ? x + 1 : w - 1];
            uint32_t *p0 = o0 + 2 * x, *p1 = o1 + 2 * x;
            if (B != H && D != F && !guard_holds(gl, x)) {
                p0[0] = B == D ? D : E;
                p0[1] = B == F ? F : E;
                p1[0] = D == H ? D : E;
                p1[1] = H == F ? F : E;
            } else {
                p0[0] = p0[1] = p1[0] = p1[1] = E;
            }
        };
        int x = 0;
#if defined(__SSE2__)
        if (w > 5) {
            /* Four pixels at a time away from the row's ends; the guard is
            ** asked only where the rule would act. */
            one(0);
            for (x = 1; x + 4 < w; x += 4) {
                __m128i E = load4(row + x), B = load4(up + x), H = load4(dn + x);
                __m128i D = load4(row + x - 1), F = load4(row + x + 1);
                __m128i act = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi32(B, H), _mm_cmpeq_epi32(D, F)),
                                               _mm_set1_epi32(-1));
                int lanes = _mm_movemask_ps(_mm_castsi128_ps(act));
                if (lanes && guard) {
                    alignas(16) int keep[4];
                    for (int k = 0; k < 4; k++) keep[k] = (lanes >> k & 1) && !guard_holds(gl, x + k) ? -1 : 0;
                    act = _mm_load_si128(reinterpret_cast<const __m128i *>(keep));
                }
                __m128i a0 = pick(_mm_and_si128(act, _mm_cmpeq_epi32(B, D)), D, E);
                __m128i a1 = pick(_mm_and_si128(act, _mm_cmpeq_epi32(B, F)), F, E);
                __m128i b0 = pick(_mm_and_si128(act, _mm_cmpeq_epi32(D, H)), D, E);
                __m128i b1 = pick(_mm_and_si128(act, _mm_cmpeq_epi32(H, F)), F, E);
                __m128i *q0 = reinterpret_cast<__m128i *>(o0 + 2 * x), *q1 = reinterpret_cast<__m128i *>(o1 + 2 * x);
                _mm_storeu_si128(q0, _mm_unpacklo_epi32(a0, a1));
                _mm_storeu_si128(q0 + 1, _mm_unpackhi_epi32(a0, a1));
                _mm_storeu_si128(q1, _mm_unpacklo_epi32(b0, b1));
                _mm_storeu_si128(q1 + 1, _mm_unpackhi_epi32(b0, b1));
            }
        }
#endif
        for (; x < w; x++) one(x);
#if defined(__SSE2__)
        if (made) stream_out(out_rows, made, 2 * ow);
#endif
    }
#if defined(__SSE2__)
    if (made) _mm_sfence();
#endif
}

void scale3x_rows(const uint32_t *src, int stride, int w, int h, uint32_t *dst, int first, int end,
                  const dither_guard *guard)
{
    const size_t ow = (size_t)w * 3;
    for (int y = first; y < end; y++) {
        const uint32_t *up = src + (size_t)(y > 0 ? y - 1 : 0) * stride;
        const uint32_t *row = src + (size_t)y * stride;
        const uint32_t *dn = src + (size_t)(y < h - 1 ? y + 1 : h - 1) * stride;
        uint32_t *o0 = dst + (size_t)y * 3 * ow, *o1 = o0 + ow, *o2 = o1 + ow;
        const guard_line gl = guard_line_of(guard, y);
        auto one = [&](int x) {
            int xl = x > 0 ? x - 1 : 0, xr = x < w - 1 ? x + 1 : w - 1;
            uint32_t E = row[x], B = up[x], H = dn[x], D = row[xl], F = row[xr];
            uint32_t *p0 = o0 + 3 * x, *p1 = o1 + 3 * x, *p2 = o2 + 3 * x;
            if (B != H && D != F && !guard_holds(gl, x)) {
                uint32_t A = up[xl], C = up[xr], G = dn[xl], I = dn[xr];
                p0[0] = D == B ? D : E;
                p0[1] = (D == B && E != C) || (B == F && E != A) ? B : E;
                p0[2] = B == F ? F : E;
                p1[0] = (D == B && E != G) || (D == H && E != A) ? D : E;
                p1[1] = E;
                p1[2] = (B == F && E != I) || (H == F && E != C) ? F : E;
                p2[0] = D == H ? D : E;
                p2[1] = (D == H && E != I) || (H == F && E != G) ? H : E;
                p2[2] = H == F ? F : E;
            } else {
                p0[0] = p0[1] = p0[2] = p1[0] = p1[1] = p1[2] = p2[0] = p2[1] = p2[2] = E;
            }
        };
        int x = 0;
#if defined(__SSE2__)
        if (w > 5) {
            /* Four pixels at a time away from the row's ends, as in 2x. */
            one(0);
            auto eqv = [](__m128i a, __m128i b) { return _mm_cmpeq_epi32(a, b); };
            auto andn = [](__m128i a, __m128i b) { return _mm_andnot_si128(b, a); }; /* a and not b */
            /* Three rows of four words, lane k of a, b and c being the
            ** three words of pixel k. */
            auto put3 = [](uint32_t *o, __m128i a, __m128i b, __m128i c) {
                __m128 ab_lo = _mm_castsi128_ps(_mm_unpacklo_epi32(a, b));
                __m128 ab_hi = _mm_castsi128_ps(_mm_unpackhi_epi32(a, b));
                __m128 bc_lo = _mm_castsi128_ps(_mm_unpacklo_epi32(b, c));
                __m128 bc_hi = _mm_castsi128_ps(_mm_unpackhi_epi32(b, c));
                __m128 ca_lo = _mm_castsi128_ps(_mm_unpacklo_epi32(c, a));
                __m128 ca_hi = _mm_castsi128_ps(_mm_unpackhi_epi32(c, a));
                float *q = reinterpret_cast<float *>(o);
                _mm_storeu_ps(q, _mm_shuffle_ps(ab_lo, ca_lo, _MM_SHUFFLE(3, 0, 1, 0)));
                _mm_storeu_ps(q + 4, _mm_shuffle_ps(bc_lo, ab_hi, _MM_SHUFFLE(1, 0, 3, 2)));
                _mm_storeu_ps(q + 8, _mm_shuffle_ps(ca_hi, bc_hi, _MM_SHUFFLE(3, 2, 3, 0)));
            };
            for (x = 1; x + 4 < w; x += 4) {
                __m128i E = load4(row + x), B = load4(up + x), H = load4(dn + x);
                __m128i D = load4(row + x - 1), F = load4(row + x + 1);
                __m128i act = _mm_andnot_si128(_mm_or_si128(eqv(B, H), eqv(D, F)), _mm_set1_epi32(-1));
                int lanes = _mm_movemask_ps(_mm_castsi128_ps(act));
                if (lanes && guard) {
                    alignas(16) int keep[4];
                    for (int k = 0; k < 4; k++) keep[k] = (lanes >> k & 1) && !guard_holds(gl, x + k) ? -1 : 0;
                    act = _mm_load_si128(reinterpret_cast<const __m128i *>(keep));
                    lanes = _mm_movemask_ps(_mm_castsi128_ps(act));
                }
                if (!lanes) {
                    put3(o0 + 3 * x, E, E, E);
                    put3(o1 + 3 * x, E, E, E);
                    put3(o2 + 3 * x, E, E, E);
                    continue;
                }
                __m128i A = load4(up + x - 1), C = load4(up + x + 1), G = load4(dn + x - 1), I = load4(dn + x + 1);
                __m128i DB = eqv(D, B), BF = eqv(B, F), DH = eqv(D, H), HF = eqv(H, F);
                __m128i nA = eqv(E, A), nC = eqv(E, C), nG = eqv(E, G), nI = eqv(E, I); /* equal: the "!=" fails */
                __m128i m00 = _mm_and_si128(act, DB), m02 = _mm_and_si128(act, BF);
                __m128i m20 = _mm_and_si128(act, DH), m22 = _mm_and_si128(act, HF);
                __m128i m01 = _mm_and_si128(act, _mm_or_si128(andn(DB, nC), andn(BF, nA)));
                __m128i m10 = _mm_and_si128(act, _mm_or_si128(andn(DB, nG), andn(DH, nA)));
                __m128i m12 = _mm_and_si128(act, _mm_or_si128(andn(BF, nI), andn(HF, nC)));
                __m128i m21 = _mm_and_si128(act, _mm_or_si128(andn(DH, nI), andn(HF, nG)));
                put3(o0 + 3 * x, pick(m00, D, E), pick(m01, B, E), pick(m02, F, E));
                put3(o1 + 3 * x, pick(m10, D, E), E, pick(m12, F, E));
                put3(o2 + 3 * x, pick(m20, D, E), pick(m21, H, E), pick(m22, F, E));
            }
        }
#endif
        for (; x < w; x++) one(x);
    }
}

void sharp_rows(const uint32_t *src, int stride, int w, int s, uint32_t *dst, int first, int end)
{
    const size_t ow = (size_t)w * s;
    for (int y = first; y < end; y++) {
        const uint32_t *row = src + (size_t)y * stride;
        uint32_t *o = dst + (size_t)y * s * ow;
        for (int x = 0; x < w; x++)
            for (int k = 0; k < s; k++) o[x * s + k] = row[x];
        for (int k = 1; k < s; k++) std::memcpy(o + k * ow, o, ow * 4);
    }
}

} // namespace

int xbr_distance(uint32_t p, uint32_t q)
{
    return dist(p, q);
}

/* The guard at 1x pixel (sx, sy), computed. */
static bool dithered_at(const dither_guard *g, int sx, int sy)
{
    int w = g->width, h = g->height;
    const uint32_t *row = g->src + (size_t)sy * g->stride;
    uint32_t E = row[sx];
    uint32_t L = row[sv_clamp(sx - 1, 0, w - 1)], R = row[sv_clamp(sx + 1, 0, w - 1)];
    if (L == R && L != E && (row[sv_clamp(sx - 2, 0, w - 1)] == E || row[sv_clamp(sx + 2, 0, w - 1)] == E))
        return true;
    const uint32_t *col = g->src + sx;
    size_t st = (size_t)g->stride;
    uint32_t U = col[sv_clamp(sy - 1, 0, h - 1) * st], D = col[sv_clamp(sy + 1, 0, h - 1) * st];
    return U == D && U != E && (col[sv_clamp(sy - 2, 0, h - 1) * st] == E || col[sv_clamp(sy + 2, 0, h - 1) * st] == E);
}

bool dithered(const dither_guard *g, int x, int y)
{
    if (!g || !g->src || g->width <= 0 || g->height <= 0) return false;
    int f = g->factor > 0 ? g->factor : 1;
    int sx = x >= 0 && x < 65536 ? over(x, f) : x / f, sy = y >= 0 && y < 65536 ? over(y, f) : y / f;
    sx = sv_clamp(sx, 0, g->width - 1);
    sy = sv_clamp(sy, 0, g->height - 1);
    if (g->map) return g->map[(size_t)sy * g->width + sx];
    return dithered_at(g, sx, sy);
}

void scale_dither_map(const dither_guard *g, uint8_t *map, int first_row, int end_row)
{
    const int w = g->width, h = g->height;
    for (int y = first_row; y < end_row; y++) {
        uint8_t *out = map + (size_t)y * w;
        int x = 0;
#if defined(__SSE2__)
        if (w > 5) {
            /* Four pixels at a time away from the row's ends, where only
            ** the rows are clamped. */
            const uint32_t *row = g->src + (size_t)y * g->stride;
            const uint32_t *u1 = g->src + (size_t)sv_clamp(y - 1, 0, h - 1) * g->stride;
            const uint32_t *d1 = g->src + (size_t)sv_clamp(y + 1, 0, h - 1) * g->stride;
            const uint32_t *u2 = g->src + (size_t)sv_clamp(y - 2, 0, h - 1) * g->stride;
            const uint32_t *d2 = g->src + (size_t)sv_clamp(y + 2, 0, h - 1) * g->stride;
            out[0] = dithered_at(g, 0, y);
            out[1] = dithered_at(g, 1, y);
            for (x = 2; x + 4 <= w - 2; x += 4) {
                __m128i E = load4(row + x);
                auto line = [&](__m128i a, __m128i b, __m128i a2, __m128i b2) {
                    __m128i same = _mm_cmpeq_epi32(a, b);
                    __m128i far = _mm_or_si128(_mm_cmpeq_epi32(a2, E), _mm_cmpeq_epi32(b2, E));
                    return _mm_and_si128(_mm_andnot_si128(_mm_cmpeq_epi32(a, E), same), far);
                };
                __m128i across = line(load4(row + x - 1), load4(row + x + 1), load4(row + x - 2), load4(row + x + 2));
                __m128i down = line(load4(u1 + x), load4(d1 + x), load4(u2 + x), load4(d2 + x));
                __m128i m = _mm_and_si128(_mm_or_si128(across, down), _mm_set1_epi32(1));
                m = _mm_packs_epi32(m, m);
                m = _mm_packus_epi16(m, m);
                uint32_t four = (uint32_t)_mm_cvtsi128_si32(m);
                std::memcpy(out + x, &four, 4);
            }
        }
#endif
        for (; x < w; x++) out[x] = dithered_at(g, x, y);
    }
}

void scale2x(const uint32_t *src, int stride, int w, int h, uint32_t *dst, const dither_guard *guard)
{
    scale2x_rows(src, stride, w, h, dst, 0, h, guard);
}

void scale3x(const uint32_t *src, int stride, int w, int h, uint32_t *dst, const dither_guard *guard)
{
    scale3x_rows(src, stride, w, h, dst, 0, h, guard);
}

void scale_sharp(const uint32_t *src, int stride, int w, int h, int s, uint32_t *dst)
{
    sharp_rows(src, stride, w, s, dst, 0, h);
}

namespace {

/* One corner of the xBR rule seen from corner (SX, SY) of E = P(0, 0)
** (P(i, j): the pixel at column x + i, row y + j, for i and j in -2..2).
** 0 keeps the corner; 1 puts *n in it; 2 also next to it. */
template <int SX, int SY, class Pixel>
inline int xbr_corner(Pixel P, int s, uint32_t *n)
{
    const uint32_t E = P(0, 0), F = P(SX, 0), H = P(0, SY);
    if (E == F && E == H) return 0;
    const uint32_t I = P(SX, SY), B = P(0, -SY), D = P(-SX, 0), C = P(SX, -SY), G = P(-SX, SY);
    const uint32_t F4 = P(2 * SX, 0), H5 = P(0, 2 * SY), I4 = P(2 * SX, SY), I5 = P(SX, 2 * SY);
    int wE = dist(E, C) + dist(E, G) + dist(I, F4) + dist(I, H5) + 4 * dist(F, H);
    int wI = dist(H, D) + dist(H, I5) + dist(F, I4) + dist(F, B) + 4 * dist(E, I);
    if (wE >= wI) return 0;
    bool change = (!eq(B, F) && !eq(D, H)) || (eq(E, I) && !eq(F, I4) && !eq(H, I5)) || eq(E, G) || eq(E, C);
    if (!change) return 0;
    *n = dist(E, F) <= dist(E, H) ? F : H;
    return s == 4 || (s >= 3 && wI >= 2 * wE) ? 2 : 1;
}

template <int S>
inline void fill_block_of(uint32_t *blk, size_t ow, uint32_t e)
{
    for (int k = 0; k < S; k++)
        for (int m = 0; m < S; m++) blk[k * ow + m] = e;
}

/* An s x s block of e, rows ow words apart. */
inline void fill_block(uint32_t *blk, size_t ow, int s, uint32_t e)
{
    switch (s) {
    case 2: fill_block_of<2>(blk, ow, e); break;
    case 3: fill_block_of<3>(blk, ow, e); break;
    case 4: fill_block_of<4>(blk, ow, e); break;
    case 5: fill_block_of<5>(blk, ow, e); break;
    default: fill_block_of<6>(blk, ow, e); break;
    }
}

template <int SX, int SY>
inline void put_corner(uint32_t *blk, size_t ow, int s, int how, uint32_t n)
{
    if (!how) return;
    int cx = SX < 0 ? 0 : s - 1, cy = SY < 0 ? 0 : s - 1;
    blk[cy * ow + cx] = n;
    if (how == 2) {
        blk[cy * ow + cx - SX] = n;
        blk[(cy - SY) * ow + cx] = n;
    }
}

#if defined(__SSE2__)
/* Four s x s blocks of the four words of e side by side (s 2, 3 or 4). */
template <int S>
inline void fill_four(uint32_t *blk, size_t ow, __m128i e)
{
    __m128i v[4];
    if (S == 2) {
        v[0] = _mm_unpacklo_epi32(e, e);
        v[1] = _mm_unpackhi_epi32(e, e);
    } else if (S == 3) {
        v[0] = _mm_shuffle_epi32(e, _MM_SHUFFLE(1, 0, 0, 0));
        v[1] = _mm_shuffle_epi32(e, _MM_SHUFFLE(2, 2, 1, 1));
        v[2] = _mm_shuffle_epi32(e, _MM_SHUFFLE(3, 3, 3, 2));
    } else {
        v[0] = _mm_shuffle_epi32(e, 0x00);
        v[1] = _mm_shuffle_epi32(e, 0x55);
        v[2] = _mm_shuffle_epi32(e, 0xAA);
        v[3] = _mm_shuffle_epi32(e, 0xFF);
    }
    for (int k = 0; k < S; k++)
        for (int m = 0; m < S; m++) _mm_storeu_si128(reinterpret_cast<__m128i *>(blk + k * ow + 4 * m), v[m]);
}

#endif

#if defined(__SSE2__)
/* The colour distances the xBR corners of one image row read, made for a
** row when a corner there is first asked: for each pair of adjacent rows
** (k, k + 1) around it, the distance across each diagonal of every square
** of four pixels, eight squares at a time in 16-bit lanes. Columns are
** padded by two clamped pixels a side (padded column x + 2 is column x). */
enum { DIAG_COLS = 4096 };
struct diagonal_rows {
    /* A row's channels, transparency (-1) and priority (4) per padded column. */
    struct fields {
        int key;
        alignas(16) int16_t r[DIAG_COLS + 16], g[DIAG_COLS + 16], b[DIAG_COLS + 16], t[DIAG_COLS + 16],
            pr[DIAG_COLS + 16];
    } f[2];
    int key[4]; /* the row k of each slot (k & 3), or none */
    /* back: dist(P(x, k), P(x + 1, k + 1)); fwd: dist(P(x + 1, k), P(x, k + 1)). */
    alignas(16) int16_t back[4][DIAG_COLS + 16], fwd[4][DIAG_COLS + 16];
};
constexpr int NO_ROW = -0x40000000;
/* Each thread's own, made on its first use and kept until exit (a pointer:
** threads with small stacks cannot hold large thread-local data). */
thread_local diagonal_rows *diagonal_rows_of_thread;

/* The padded width: two columns a side, rounded up to whole vectors. */
inline int diagonal_width(int w) { return (w + 4 + 7) & ~7; }

void row_fields(diagonal_rows::fields &f, const uint32_t *row, int w, int k)
{
    if (f.key == k) return;
    f.key = k;
    const int n = diagonal_width(w) + 8;
    auto one = [&](int i) {
        uint32_t p = row[sv_clamp(i - 2, 0, w - 1)];
        f.r[i] = (int16_t)(p >> 1 & 7);
        f.g[i] = (int16_t)(p >> 5 & 7);
        f.b[i] = (int16_t)(p >> 9 & 7);
        f.t[i] = (int16_t)(p & IDX ? 0 : -1);
        f.pr[i] = (int16_t)(p >> 20 & 4);
    };
    int i = 0;
    for (; i < 2; i++) one(i);
    const __m128i seven = _mm_set1_epi32(7), idx = _mm_set1_epi32((int)IDX), four = _mm_set1_epi32(4);
    for (; i + 8 <= w + 2; i += 8) {
        __m128i a = load4(row + i - 2), b = load4(row + i + 2);
        auto put = [&](int16_t *to, __m128i x, __m128i y) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_packs_epi32(x, y));
        };
        put(f.r, _mm_and_si128(_mm_srli_epi32(a, 1), seven), _mm_and_si128(_mm_srli_epi32(b, 1), seven));
        put(f.g, _mm_and_si128(_mm_srli_epi32(a, 5), seven), _mm_and_si128(_mm_srli_epi32(b, 5), seven));
        put(f.b, _mm_and_si128(_mm_srli_epi32(a, 9), seven), _mm_and_si128(_mm_srli_epi32(b, 9), seven));
        put(f.t, _mm_cmpeq_epi32(_mm_and_si128(a, idx), _mm_setzero_si128()),
            _mm_cmpeq_epi32(_mm_and_si128(b, idx), _mm_setzero_si128()));
        put(f.pr, _mm_and_si128(_mm_srli_epi32(a, 20), four), _mm_and_si128(_mm_srli_epi32(b, 20), four));
    }
    for (; i < n; i++) one(i);
}

/* dist of eight pairs of pixels given by their fields, as in dist(). */
inline __m128i dist8(const diagonal_rows::fields &p, int i, const diagonal_rows::fields &q, int j)
{
    auto at = [](const int16_t *v, int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(v + k)); };
    __m128i dr = _mm_sub_epi16(at(p.r, i), at(q.r, j)), dg = _mm_sub_epi16(at(p.g, i), at(q.g, j));
    __m128i db = _mm_sub_epi16(at(p.b, i), at(q.b, j));
    __m128i y = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dr, _mm_set1_epi16(3)), _mm_mullo_epi16(dg, _mm_set1_epi16(6))), db);
    __m128i zero = _mm_setzero_si128();
    auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    __m128i a = abs16(y);
    /* 4 y / 10 toward zero: |y| <= 70, so |y| 820 >> 11 is exact. */
    __m128i ca = _mm_srli_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(820)), 11);
    __m128i neg = _mm_srai_epi16(y, 15);
    __m128i c = _mm_sub_epi16(_mm_xor_si128(ca, neg), neg);
    __m128i u = abs16(_mm_sub_epi16(_mm_slli_epi16(dr, 2), c)), v = abs16(_mm_sub_epi16(_mm_slli_epi16(db, 2), c));
    __m128i d = _mm_add_epi16(_mm_add_epi16(a, _mm_srli_epi16(_mm_add_epi16(u, v), 1)),
                              _mm_xor_si128(at(p.pr, i), at(q.pr, j)));
    __m128i tp = at(p.t, i), tq = at(q.t, j);
    __m128i either = _mm_or_si128(tp, tq), across = _mm_and_si128(_mm_xor_si128(tp, tq), _mm_set1_epi16(48));
    return _mm_or_si128(_mm_and_si128(either, across), _mm_andnot_si128(either, d));
}

/* The distances of the square rows y - 2 .. y + 1 around image row y. */
void diagonals_for(const uint32_t *src, int stride, int w, int h, int y)
{
    diagonal_rows &t = *diagonal_rows_of_thread;
    const int n = diagonal_width(w);
    for (int k = y - 2; k <= y + 1; k++) {
        int slot = k & 3;
        if (t.key[slot] == k) continue;
        diagonal_rows::fields &up = t.f[k & 1], &down = t.f[(k + 1) & 1];
        row_fields(up, src + (size_t)sv_clamp(k, 0, h - 1) * stride, w, k);
        row_fields(down, src + (size_t)sv_clamp(k + 1, 0, h - 1) * stride, w, k + 1);
        for (int x = 0; x < n; x += 8) {
            _mm_store_si128(reinterpret_cast<__m128i *>(t.back[slot] + x), dist8(up, x, down, x + 1));
            _mm_store_si128(reinterpret_cast<__m128i *>(t.fwd[slot] + x), dist8(up, x + 1, down, x));
        }
        t.key[slot] = k;
    }
}

/* The thread's rows made ready for a new image; false when they cannot be had. */
bool diagonals_ready(void)
{
    diagonal_rows *&t = diagonal_rows_of_thread;
    if (!t) t = static_cast<diagonal_rows *>(std::malloc(sizeof(diagonal_rows)));
    if (!t) return false;
    for (int &k : t->key) k = NO_ROW;
    t->f[0].key = t->f[1].key = NO_ROW;
    return true;
}

/* The distance between two diagonal neighbours (x1, y1) and (x2, y2),
** relative to the pixel at padded column p of row y. */
template <int X1, int Y1, int X2, int Y2>
inline int diagonal(const diagonal_rows &t, int y, int p)
{
    static_assert((X1 - X2 == 1 || X2 - X1 == 1) && (Y1 - Y2 == 1 || Y2 - Y1 == 1), "diagonal neighbours");
    constexpr int x0 = X1 < X2 ? X1 : X2, y0 = Y1 < Y2 ? Y1 : Y2;
    constexpr bool back = (X2 - X1) * (Y2 - Y1) > 0;
    const int slot = (y + y0) & 3;
    return back ? t.back[slot][p + x0] : t.fwd[slot][p + x0];
}

/* xbr_corner from the diagonal rows (made for row y); P gives the words. */
template <int SX, int SY, class Pixel>
inline int xbr_corner_rows(Pixel P, const diagonal_rows &t, int s, int y, int p, uint32_t *n)
{
    const uint32_t E = P(0, 0), F = P(SX, 0), H = P(0, SY);
    if (E == F && E == H) return 0;
    const int dEC = diagonal<0, 0, SX, -SY>(t, y, p), dEG = diagonal<0, 0, -SX, SY>(t, y, p);
    const int dIF4 = diagonal<SX, SY, 2 * SX, 0>(t, y, p), dIH5 = diagonal<SX, SY, 0, 2 * SY>(t, y, p);
    const int dFH = diagonal<SX, 0, 0, SY>(t, y, p), dHD = diagonal<0, SY, -SX, 0>(t, y, p);
    const int dHI5 = diagonal<0, SY, SX, 2 * SY>(t, y, p), dFI4 = diagonal<SX, 0, 2 * SX, SY>(t, y, p);
    const int dFB = diagonal<SX, 0, 0, -SY>(t, y, p), dEI = diagonal<0, 0, SX, SY>(t, y, p);
    int wE = dEC + dEG + dIF4 + dIH5 + 4 * dFH;
    int wI = dHD + dHI5 + dFI4 + dFB + 4 * dEI;
    if (wE >= wI) return 0;
    bool change = (dFB >= 3 && dHD >= 3) || (dEI < 3 && dFI4 >= 3 && dHI5 >= 3) || dEG < 3 || dEC < 3;
    if (!change) return 0;
    *n = dist(E, F) <= dist(E, H) ? F : H;
    return s == 4 || (s >= 3 && wI >= 2 * wE) ? 2 : 1;
}
#endif

/* xbr_rows with the factor fixed at compile time (S), or taken from
** s_given when S is 0. */
template <int S>
void xbr_rows_of(const uint32_t *src, int stride, int w, int h, int s_given, uint32_t *dst, int first_row,
                 int end_row, const dither_guard *guard, bool stream)
{
    const int s = S ? S : s_given;
    const size_t ow = (size_t)w * s;
    /* A mapped guard is one byte; a computed one is asked only when a
    ** corner would change. */
    const bool mapped = guard && guard->map;
#if defined(__SSE2__)
    const bool by_rows = w + 4 <= DIAG_COLS && diagonals_ready();
    const diagonal_rows *rows = diagonal_rows_of_thread;
    uint32_t *made = stream ? stream_rows_for(dst, s * ow) : nullptr;
#else
    (void)stream;
#endif
    for (int y = first_row; y < end_row; y++) {
        const uint32_t *r[5];
        for (int j = 0; j < 5; j++) r[j] = src + (size_t)sv_clamp(y + j - 2, 0, h - 1) * stride;
        uint32_t *const out_rows = dst + (size_t)y * s * ow;
        uint32_t *block_row = out_rows;
#if defined(__SSE2__)
        if (made) block_row = made;
#endif
        const guard_line gl = guard_line_of(guard, y);
#if defined(__SSE2__)
        bool rows_made = false;
#endif
        /* The corners of the block at x, already filled with its word, whose
        ** surroundings are not flat. */
        auto corners = [&](int x) {
            if (mapped && guard_holds(gl, x)) return;
            uint32_t *blk = block_row + (size_t)x * s;
            uint32_t n0 = 0, n1 = 0, n2 = 0, n3 = 0;
            int h0, h1, h2, h3;
            auto four = [&](auto P) {
#if defined(__SSE2__)
                if (by_rows) {
                    if (!rows_made) diagonals_for(src, stride, w, h, y), rows_made = true;
                    h0 = xbr_corner_rows<-1, -1>(P, *rows, s, y, x + 2, &n0);
                    h1 = xbr_corner_rows<1, -1>(P, *rows, s, y, x + 2, &n1);
                    h2 = xbr_corner_rows<-1, 1>(P, *rows, s, y, x + 2, &n2);
                    h3 = xbr_corner_rows<1, 1>(P, *rows, s, y, x + 2, &n3);
                    return;
                }
#endif
                h0 = xbr_corner<-1, -1>(P, s, &n0);
                h1 = xbr_corner<1, -1>(P, s, &n1);
                h2 = xbr_corner<-1, 1>(P, s, &n2);
                h3 = xbr_corner<1, 1>(P, s, &n3);
            };
            if (x >= 2 && x < w - 2) {
                /* The 5 x 5 window around the pixel, read in place. */
                four([&](int i, int j) { return r[j + 2][x + i]; });
            } else {
                /* At the row's ends, with the columns clamped. */
                uint32_t win[5][5];
                for (int i = 0; i < 5; i++) {
                    int c = sv_clamp(x + i - 2, 0, w - 1);
                    for (int j = 0; j < 5; j++) win[j][i] = r[j][c];
                }
                four([&](int i, int j) { return win[j + 2][i + 2]; });
            }
            if (!(h0 | h1 | h2 | h3) || (!mapped && guard_holds(gl, x))) return;
            /* In this order a later corner overwrites an earlier one. */
            put_corner<-1, -1>(blk, ow, s, h0, n0);
            put_corner<1, -1>(blk, ow, s, h1, n1);
            put_corner<-1, 1>(blk, ow, s, h2, n2);
            put_corner<1, 1>(blk, ow, s, h3, n3);
        };
        auto one = [&](int x) {
            const uint32_t E = r[2][x];
            fill_block(block_row + (size_t)x * s, ow, s, E);
            /* Flat surroundings keep every corner. */
            int xl = x > 0 ? x - 1 : 0, xr = x < w - 1 ? x + 1 : w - 1;
            if (r[2][xl] == E && r[2][xr] == E && r[1][x] == E && r[3][x] == E) return;
            corners(x);
        };
        int x = 0;
#if defined(__SSE2__)
        if (S >= 2 && S <= 4 && w > 5) {
            /* Four pixels at a time away from the row's ends: their blocks
            ** filled together, the corners only where a neighbour differs. */
            one(0);
            for (x = 1; x + 4 < w; x += 4) {
                __m128i e = load4(r[2] + x);
                fill_four<S>(block_row + (size_t)x * s, ow, e);
                __m128i flat = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(load4(r[2] + x - 1), e),
                                                           _mm_cmpeq_epi32(load4(r[2] + x + 1), e)),
                                             _mm_and_si128(_mm_cmpeq_epi32(load4(r[1] + x), e),
                                                           _mm_cmpeq_epi32(load4(r[3] + x), e)));
                int rough = ~_mm_movemask_ps(_mm_castsi128_ps(flat)) & 15;
                while (rough) {
                    corners(x + __builtin_ctz((unsigned)rough));
                    rough &= rough - 1;
                }
            }
        }
#endif
        for (; x < w; x++) one(x);
#if defined(__SSE2__)
        if (made) stream_out(out_rows, made, s * ow);
#endif
    }
#if defined(__SSE2__)
    if (made) _mm_sfence();
#endif
}

} // namespace

void xbr_rows(const uint32_t *src, int stride, int w, int h, int s, uint32_t *dst, int first_row,
              int end_row, const dither_guard *guard, bool stream)
{
    /* The factors the plans use get their own loops, with the block
    ** arithmetic folded. */
    switch (s) {
    case 2: xbr_rows_of<2>(src, stride, w, h, s, dst, first_row, end_row, guard, stream); break;
    case 3: xbr_rows_of<3>(src, stride, w, h, s, dst, first_row, end_row, guard, stream); break;
    case 4: xbr_rows_of<4>(src, stride, w, h, s, dst, first_row, end_row, guard, stream); break;
    default: xbr_rows_of<0>(src, stride, w, h, s, dst, first_row, end_row, guard, stream); break;
    }
}

void scale_any(const uint32_t *src, int stride, int w, int h, int s, uint32_t *dst, uint32_t *tmp)
{
    if (w <= 0 || h <= 0) return;
    s = sv_clamp(s, 1, 6);
    if (s == 5) s = 6;
    if (s == 1) {
        copy_rows(src, stride, w, h, dst);
        return;
    }
    dither_guard first = {src, stride, w, h, 1};
    dither_guard second = {src, stride, w, h, s == 6 ? 3 : 2};
    switch (hd_scaler) {
    case HD_SCALER_SHARP:
        scale_sharp(src, stride, w, h, s, dst);
        return;
    case HD_SCALER_SMOOTH:
        if (s == 6) {
            xbr_rows(src, stride, w, h, 3, tmp, 0, h, &first);
            xbr_rows(tmp, 3 * w, 3 * w, 3 * h, 2, dst, 0, 3 * h, &second);
        } else {
            xbr_rows(src, stride, w, h, s, dst, 0, h, &first);
        }
        return;
    default:
        if (s == 2) {
            scale2x(src, stride, w, h, dst, &first);
        } else if (s == 3) {
            scale3x(src, stride, w, h, dst, &first);
        } else if (s == 4) {
            scale2x(src, stride, w, h, tmp, &first);
            scale2x(tmp, 2 * w, 2 * w, 2 * h, dst, &second);
        } else {
            scale3x(src, stride, w, h, tmp, &first);
            scale2x(tmp, 3 * w, 3 * w, 3 * h, dst, &second);
        }
        return;
    }
}

namespace {

/* The factor by which a stage of this kind enlarges. */
int stage_factor(const scale_stage &st)
{
    return st.kind == SCALE_STAGE_2X ? 2 : st.kind == SCALE_STAGE_3X ? 3 : st.s;
}

/* Rows first .. end - 1 of the stage's three layers taken one after the
** other (row r is row r mod h of layer r / h). */
void stage_rows(void *data, int first, int end)
{
    const scale_stage &st = *static_cast<const scale_stage *>(data);
    const int h = st.h;
    while (first < end) {
        int layer = first / h, y0 = first % h;
        int y1 = end - layer * h < h ? end - layer * h : h;
        scale_stage_rows(&st, layer, y0, y1);
        first = layer * h + y1;
    }
}

/* The guard's answers for the 1x layers of the frame being scaled, asked
** by every stage of its plan. */
uint8_t guard_maps[3][HD_GUARD_MAP_SIZE];

} // namespace

void scale_stage_rows(const scale_stage *stage, int layer, int y0, int y1)
{
    const scale_stage &st = *stage;
    int f = st.guard_factor > 0 ? st.guard_factor : 1;
    dither_guard g = {st.guard_src[layer], st.guard_stride, st.w / f, st.h / f, f,
                      st.guard_map ? st.guard_map[layer] : nullptr};
    const uint32_t *src = st.src[layer];
    uint32_t *dst = st.dst ? st.dst[layer] : nullptr;
    switch (st.kind) {
    case SCALE_STAGE_2X: scale2x_rows(src, st.stride, st.w, st.h, dst, y0, y1, &g, st.stream); break;
    case SCALE_STAGE_3X: scale3x_rows(src, st.stride, st.w, st.h, dst, y0, y1, &g); break;
    case SCALE_STAGE_SHARP: sharp_rows(src, st.stride, st.w, st.s, dst, y0, y1); break;
    case SCALE_STAGE_GUARD: scale_dither_map(&g, st.maps[layer], y0, y1); break;
    default: xbr_rows(src, st.stride, st.w, st.h, st.s, dst, y0, y1, &g, st.stream); break;
    }
}

int scale_stage_factor(const scale_stage *stage) { return stage_factor(*stage); }

void scale_layers(const scale_stage *stage)
{
    if (stage->w <= 0 || stage->h <= 0) return;
    band_job job;
    job.callback = stage_rows;
    job.data = const_cast<scale_stage *>(stage);
    job.rows = stage->layers * stage->h;
    job.band = 8;
    hd_bands(&job);
}

bool scale_frame_plan(const uint32_t *const src[3], int stride, int w, int h, int s, uint32_t *const dst[3],
                      uint32_t *const tmp[3], int layers, frame_plan *plan)
{
    layers = sv_clamp(layers, 1, 3);
    s = sv_clamp(s, 1, 6);
    if (s == 5) s = 6;
    if (s == 1) {
        for (int i = 0; i < layers; i++) copy_rows(src[i], stride, w, h, dst[i]);
        return false;
    }
    for (int i = 0; i < 3; i++) {
        bool used = i < layers; /* the callers' arrays hold `layers` entries */
        plan->src[i] = used ? src[i] : nullptr;
        plan->mid[i] = used ? tmp[i] : nullptr;
        plan->dst[i] = used ? dst[i] : nullptr;
        plan->maps[i] = guard_maps[i];
        plan->map_of[i] = guard_maps[i];
    }
    bool mapped = (size_t)w * (size_t)h <= HD_GUARD_MAP_SIZE && hd_scaler != HD_SCALER_SHARP;
    if (mapped) {
        scale_stage st = {SCALE_STAGE_GUARD, 1, plan->src, stride, w, h, nullptr, plan->src, stride, 1, nullptr,
                          plan->maps, layers};
        scale_layers(&st);
    }
    auto stage = [&](int kind, int factor, const uint32_t *const *from, int from_stride, int fw, int fh,
                     uint32_t *const *to, int guard) {
        return scale_stage{kind, factor, from, from_stride, fw, fh, to, plan->src, stride, guard,
                           mapped ? plan->map_of : nullptr, nullptr, layers};
    };
    if (hd_scaler == HD_SCALER_SHARP) {
        plan->last = stage(SCALE_STAGE_SHARP, s, plan->src, stride, w, h, plan->dst, 1);
    } else if (hd_scaler == HD_SCALER_SMOOTH) {
        if (s == 6) {
            scale_stage first = stage(SCALE_STAGE_XBR, 3, plan->src, stride, w, h, tmp, 1);
            scale_layers(&first);
            plan->last = stage(SCALE_STAGE_XBR, 2, plan->mid, 3 * w, 3 * w, 3 * h, plan->dst, 3);
        } else {
            plan->last = stage(SCALE_STAGE_XBR, s, plan->src, stride, w, h, plan->dst, 1);
        }
    } else if (s == 2 || s == 3) {
        plan->last = stage(s == 2 ? SCALE_STAGE_2X : SCALE_STAGE_3X, s, plan->src, stride, w, h, plan->dst, 1);
    } else {
        /* 4x: 2x twice; 6x: 3x, then 2x. */
        int f = s == 4 ? 2 : 3;
        scale_stage first = stage(f == 2 ? SCALE_STAGE_2X : SCALE_STAGE_3X, f, plan->src, stride, w, h, tmp, 1);
        scale_layers(&first);
        plan->last = stage(SCALE_STAGE_2X, 2, plan->mid, f * w, f * w, f * h, plan->dst, f);
    }
    return true;
}

void scale_frame_layers(const uint32_t *const src[3], int stride, int w, int h, int s, uint32_t *const dst[3],
                        uint32_t *const tmp[3], int layers)
{
    frame_plan plan;
    if (scale_frame_plan(src, stride, w, h, s, dst, tmp, layers, &plan)) {
        /* The layers are read by a later pass, after the caches have moved on. */
        plan.last.stream = true;
        scale_layers(&plan.last);
    }
}
