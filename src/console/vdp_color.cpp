/*
** Colour pipeline: picks the visible layer of a screen position by
** priority, applies shadow/highlight, and converts 9-bit CRAM colours to
** 0x00RRGGBB through `rgb_lut`, which carries the colour tone and the
** colour-blind correction. Owns `rgb_lut`, `lut_tone` and `lut_blind`.
** The table is rebuilt only by vdp_color_refresh, so band workers and the
** line renderer only ever read it; callers that must leave it alone build
** tables of their own with vdp_color_build.
*/
#include "vdp.h"

#include "console_owner.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

const uint8_t LEVEL_NORMAL[8] = {0, 52, 87, 116, 144, 172, 206, 255};
const uint8_t LEVEL_SHADOW[8] = {0, 29, 52, 70, 87, 101, 116, 130};
const uint8_t LEVEL_HIGHLIGHT[8] = {130, 144, 158, 172, 187, 206, 228, 255};

int lut_tone, lut_blind;

namespace {

/* Counts rebuilds of rgb_lut, so tables made from it know when they are stale. */
int lut_serial;

const uint8_t *const levels[3] = {LEVEL_SHADOW, LEVEL_NORMAL, LEVEL_HIGHLIGHT};

uint32_t plain(const uint8_t *l, int c)
{
    return (uint32_t)l[c & 7] << 16 | (uint32_t)l[(c >> 3) & 7] << 8 | l[(c >> 6) & 7];
}

const struct {
    double gains[4][3];
    double sim[4][3][3];
} grade = {
    {{1, 1, 1}, {1.0, 0.95, 0.82}, {0.86, 0.95, 1.0}, {1, 1, 1}},
    {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216},
         {-0.003882, -0.048116, 1.051998}},
        {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413},
         {-0.011820, 0.042940, 0.968881}},
        {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602},
         {0.004733, 0.691367, 0.303900}},
    },
};

double to_linear(double x)
{
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

uint32_t to_byte(double x)
{
    x = x < 0 ? 0 : x > 1 ? 1 : x;
    x = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    return (uint32_t)(x * 255 + 0.5);
}

uint32_t graded(const uint8_t *level, int c, int tone, int blind)
{
    double v[3];
    for (int i = 0; i < 3; i++)
        v[i] = to_linear(level[(c >> (3 * i)) & 7] / 255.0) * grade.gains[tone][i];
    if (tone == 3) {
        double w = 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2];
        for (double &x : v) x = (x - w) * 1.15 + w;
    }
    if (blind > 0) {
        const double(*m)[3] = grade.sim[blind];
        double e[3];
        for (int i = 0; i < 3; i++)
            e[i] = (v[i] - (m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2])) * 0.65;
        if (blind < 3) {
            v[1] += e[1] + 0.7 * e[0];
            v[2] += e[2] + 0.7 * e[0];
        } else {
            v[0] += e[0] + 0.7 * e[2];
            v[1] += e[1] + 0.7 * e[2];
        }
    }
    return to_byte(v[0]) << 16 | to_byte(v[1]) << 8 | to_byte(v[2]);
}

inline int color_index(uint32_t c)
{
    return (int)(((c >> 9) & 7) << 6 | ((c >> 5) & 7) << 3 | ((c >> 1) & 7));
}

constexpr uint32_t IDX = 0xF0000, HI = 0x400000;

/* Which word shows, by presence and priority bits: 0 backdrop, 1 A, 2 B,
** 3 sprite. Index bits: 0 A present, 1 A high, 2 B present, 3 B high,
** 4 sprite present, 5 sprite high. */
struct pick_table {
    uint8_t v[64];
};

constexpr pick_table make_pick(void)
{
    pick_table t{};
    for (int k = 0; k < 64; k++) {
        bool sa = k & 1, ha = k & 2, sb = k & 4, hb = k & 8, ss = k & 16, hs = k & 32;
        t.v[k] = ss && hs ? 3 : sa && ha ? 1 : sb && hb ? 2 : ss ? 3 : sa ? 1 : sb ? 2 : 0;
    }
    return t;
}

constexpr pick_table pick = make_pick();

inline uint32_t layer_bits(uint32_t w)
{
    return (uint32_t)((w & IDX) != 0) | (w & HI) >> 21;
}

inline uint32_t compose_one(const uint32_t lut[3][512], uint32_t a, uint32_t b, uint32_t s, uint32_t backdrop,
                            uint8_t sh)
{
    uint32_t key = layer_bits(a) | layer_bits(b) << 2 | layer_bits(s) << 4;
    const uint32_t words[4] = {backdrop, a, b, s};
    uint32_t w = words[pick.v[key]];
    if (!sh) return lut[1][color_index(w)];
    int v = ((a | b) & HI) ? 1 : 0;
    if (pick.v[key] != 3) return lut[v][color_index(w)];
    uint32_t pi = (s >> 16) & 0x3F;
    if (pi < 0x3E) return lut[(s & HI) ? 1 : v][color_index(s)];
    /* Palette 3 colours 14 and 15 are operators: they light or darken what is under them. */
    uint32_t p = words[pick.v[key & 15]];
    return lut[pi == 0x3E ? v + 1 : 0][color_index(p)];
}

} // namespace

uint32_t rgb_lut[3][512] = {};

namespace {
/* The plain table is there before the first refresh. */
const bool lut_ready = [] {
    for (int l = 0; l < 3; l++)
        for (int c = 0; c < 512; c++) rgb_lut[l][c] = plain(levels[l], c);
    return true;
}();
} // namespace

void vdp_color_build(uint32_t table[3][512], int tone, int blind)
{
    tone &= 3;
    blind &= 3;
    for (int l = 0; l < 3; l++)
        for (int c = 0; c < 512; c++)
            table[l][c] = tone == 0 && blind == 0 ? plain(levels[l], c) : graded(levels[l], c, tone, blind);
}

void vdp_color_refresh(void)
{
    CONSOLE_OWNED();
    int tone = vdp_opts.color_tone & 3, blind = vdp_opts.color_blind & 3;
    if (tone == lut_tone && blind == lut_blind && lut_ready) return;
    vdp_color_build(rgb_lut, tone, blind);
    lut_serial++;
    lut_tone = tone;
    lut_blind = blind;
}

uint32_t rgb(uint16_t color, int level)
{
    return rgb_lut[level][color_index(color)];
}

uint32_t vdp_color_rgb(uint16_t color)
{
    return rgb(color, 1);
}

uint32_t vdp_color_raw(uint16_t color)
{
    return plain(LEVEL_NORMAL, color_index(color));
}

uint32_t vdp_color_rgb_in(const uint32_t table[3][512], uint16_t color)
{
    return table[1][color_index(color)];
}

uint32_t vdp_compose(uint32_t a, uint32_t b, uint32_t s, uint16_t backdrop, uint8_t sh)
{
    return compose_one(rgb_lut, a, b, s, backdrop, sh);
}

uint32_t vdp_compose_in(const uint32_t table[3][512], uint32_t a, uint32_t b, uint32_t s, uint16_t backdrop,
                        uint8_t sh)
{
    return compose_one(table, a, b, s, backdrop, sh);
}

void vdp_compose_row(const uint32_t *a, const uint32_t *b, const uint32_t *s, uint16_t backdrop,
                     uint8_t sh, uint32_t *out, int n)
{
    for (int i = 0; i < n; i++) out[i] = compose_one(rgb_lut, a[i], b[i], s[i], backdrop, sh);
}

namespace {

/* Presence and priority of a line-buffer byte, as layer_bits of its word. */
struct byte_tables {
    uint8_t bits[256];
    uint8_t shift[64]; /* where the shown byte sits in a | b << 8 | s << 16; 24 reads 0 */
};

constexpr byte_tables make_byte_tables(void)
{
    byte_tables t{};
    for (int v = 0; v < 256; v++) t.bits[v] = (uint8_t)((v & 15 ? 1 : 0) | (v & 0x40 ? 2 : 0));
    const uint8_t at[4] = {24, 0, 8, 16};
    for (int k = 0; k < 64; k++) t.shift[k] = at[pick.v[k]];
    return t;
}

constexpr byte_tables bytes = make_byte_tables();

} // namespace

void vdp_compose_line(const uint8_t *a, const uint8_t *b, const uint8_t *s, const uint16_t cram[64],
                      uint16_t backdrop, uint8_t sh, uint32_t *out, int n)
{
    /* Colours by palette byte; index 0 of every palette line stands for the
    ** backdrop, as no layer shows a transparent pixel. */
    uint32_t col[3][64];
    int lo = sh ? 0 : 1, hi = sh ? 2 : 1;
    for (int l = lo; l <= hi; l++)
        for (int i = 0; i < 64; i++) col[l][i] = rgb_lut[l][color_index(i & 15 ? cram[i] : backdrop)];
    if (!sh) {
        /* The shown byte by the same order as the pick table, lowest first
        ** so the later choices win; straight-line, so it runs many bytes at a time. */
        uint8_t shown[HD_COLS];
        if (n > HD_COLS) n = HD_COLS;
        for (int i = 0; i < n; i++) {
            uint8_t av = a[i], bv = b[i], sv = s[i];
            /* 0xFF where opaque, and where opaque with priority. */
            uint8_t oa = (uint8_t)-(uint8_t)((av & 15) != 0), ob = (uint8_t)-(uint8_t)((bv & 15) != 0),
                    os = (uint8_t)-(uint8_t)((sv & 15) != 0);
            uint8_t ha = oa & (uint8_t)-(uint8_t)(av >> 6 & 1), hb = ob & (uint8_t)-(uint8_t)(bv >> 6 & 1),
                    hs = os & (uint8_t)-(uint8_t)(sv >> 6 & 1);
            uint8_t r = bv & ob;
            r = (uint8_t)((r & ~oa) | (av & oa));
            r = (uint8_t)((r & ~os) | (sv & os));
            r = (uint8_t)((r & ~hb) | (bv & hb));
            r = (uint8_t)((r & ~ha) | (av & ha));
            r = (uint8_t)((r & ~hs) | (sv & hs));
            shown[i] = r & 0x3F;
        }
        const uint32_t *c = col[1];
        for (int i = 0; i < n; i++) out[i] = c[shown[i]];
        return;
    }
    for (int i = 0; i < n; i++) {
        uint32_t w = a[i] | (uint32_t)b[i] << 8 | (uint32_t)s[i] << 16;
        uint32_t k = bytes.bits[a[i]] | bytes.bits[b[i]] << 2 | bytes.bits[s[i]] << 4;
        int v = (a[i] | b[i]) & 0x40 ? 1 : 0;
        if (pick.v[k] != 3) {
            out[i] = col[v][(w >> bytes.shift[k]) & 0x3F];
            continue;
        }
        uint32_t pi = s[i] & 0x3Fu;
        if (pi < 0x3E) {
            out[i] = col[s[i] & 0x40 ? 1 : v][pi];
            continue;
        }
        /* Palette 3 colours 14 and 15 are operators on what lies under them. */
        out[i] = col[pi == 0x3E ? v + 1 : 0][(w >> bytes.shift[k & 15]) & 0x3F];
    }
}

#if defined(__x86_64__)
const int vdp_line_vector_best = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                         __builtin_cpu_supports("avx512vbmi")
                                     ? VDP_VECTOR_AVX512
                                 : __builtin_cpu_supports("avx2") ? VDP_VECTOR_AVX2
                                                                  : VDP_VECTOR_NONE;
#else
const int vdp_line_vector_best = VDP_VECTOR_NONE;
#endif
int vdp_line_vector = VDP_VECTOR_AVX512;

namespace {

/* Byte tables of one CRAM, backdrop and rgb_lut, 64 entries each, for the
** vector compose: the screen colour's bytes 0-2 by level, and the layer
** word's colour bytes 0-1 (0 for index 0). Kept while those stay the same. */
struct line_tables {
    alignas(64) uint8_t rgb[3][3][64];
    alignas(64) uint8_t word[2][64];
    uint16_t cram[64];
    uint16_t backdrop;
    int serial = -1;
    uint8_t levels; /* bit l: level l filled */
};

line_tables tables;

const line_tables &tables_for(const uint16_t cram[64], uint16_t backdrop, bool sh)
{
    line_tables &t = tables;
    if (t.serial != lut_serial || t.backdrop != backdrop || std::memcmp(t.cram, cram, sizeof t.cram) != 0) {
        std::memcpy(t.cram, cram, sizeof t.cram);
        t.backdrop = backdrop;
        t.serial = lut_serial;
        t.levels = 0;
        for (int i = 0; i < 64; i++) {
            uint16_t w = i & 15 ? cram[i] : 0;
            t.word[0][i] = (uint8_t)w;
            t.word[1][i] = (uint8_t)(w >> 8);
        }
    }
    uint8_t want = sh ? 7 : 2;
    for (int l = 0; l < 3; l++) {
        if (!(want & ~t.levels & (1 << l))) continue;
        for (int i = 0; i < 64; i++) {
            uint32_t c = rgb_lut[l][color_index(i & 15 ? cram[i] : backdrop)];
            for (int k = 0; k < 3; k++) t.rgb[l][k][i] = (uint8_t)(c >> (8 * k));
        }
        t.levels |= (uint8_t)(1 << l);
    }
    return t;
}

#if defined(__x86_64__)
/* This compiler's AVX-512 headers trip a false uninitialised-value warning. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
/* Byte i of the line, taken to the place where the byte-to-dword unpacks
** of each 16-byte lane put it back in screen order. */
struct unpack_order {
    uint8_t v[64];
};

constexpr unpack_order make_order(void)
{
    unpack_order o{};
    for (int j = 0; j < 4; j++)
        for (int m = 0; m < 4; m++)
            for (int t = 0; t < 4; t++) o.v[16 * j + 4 * m + t] = (uint8_t)(16 * m + 4 * j + t);
    return o;
}

alignas(64) constexpr unpack_order order = make_order();

/* Bytes 0-3 of 64 dwords from four byte vectors in unpack order; only the
** first `left` dwords are stored. */
[[gnu::target("avx512f,avx512bw")]] inline void store_dwords(uint32_t *out, __m512i p0, __m512i p1, __m512i p2,
                                                              __m512i p3, int left)
{
    __m512i t0 = _mm512_unpacklo_epi8(p0, p1), t1 = _mm512_unpackhi_epi8(p0, p1);
    __m512i u0 = _mm512_unpacklo_epi8(p2, p3), u1 = _mm512_unpackhi_epi8(p2, p3);
    __m512i d[4] = {_mm512_unpacklo_epi16(t0, u0), _mm512_unpackhi_epi16(t0, u0), _mm512_unpacklo_epi16(t1, u1),
                    _mm512_unpackhi_epi16(t1, u1)};
    for (int m = 0; m < 4; m++) {
        int k = left - 16 * m;
        if (k >= 16)
            _mm512_storeu_si512(out + 16 * m, d[m]);
        else if (k > 0)
            _mm512_mask_storeu_epi32(out + 16 * m, (__mmask16)((1u << k) - 1), d[m]);
    }
}

/* The compose and layer words 64 positions a step: the shown byte and its
** level picked with byte masks in the pick table's order, colours by
** 64-entry byte permutes. */
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void compose_avx512(const line_tables &t, const uint8_t *a,
                                                                    const uint8_t *b, const uint8_t *s, uint8_t sh,
                                                                    uint32_t *out, uint32_t *wa, uint32_t *wb,
                                                                    uint32_t *ws, int n)
{
    const __m512i perm = _mm512_load_si512(order.v);
    const __m512i m0f = _mm512_set1_epi8(0x0F), m40 = _mm512_set1_epi8(0x40), m3f = _mm512_set1_epi8(0x3F);
    const __m512i m3e = _mm512_set1_epi8(0x3E), m7f = _mm512_set1_epi8(0x7F), zero = _mm512_setzero_si512();
    __m512i c[3][3], w0 = _mm512_load_si512(t.word[0]), w1 = _mm512_load_si512(t.word[1]);
    for (int l = 0; l < 3; l++)
        for (int k = 0; k < 3; k++) c[l][k] = _mm512_load_si512(t.rgb[l][k]);
    for (int i = 0; i < n; i += 64) {
        int left = n - i;
        __mmask64 in = left >= 64 ? ~0ull : (1ull << left) - 1;
        __m512i A = _mm512_permutexvar_epi8(perm, _mm512_maskz_loadu_epi8(in, a + i));
        __m512i B = _mm512_permutexvar_epi8(perm, _mm512_maskz_loadu_epi8(in, b + i));
        __m512i S = _mm512_permutexvar_epi8(perm, _mm512_maskz_loadu_epi8(in, s + i));
        __mmask64 oa = _mm512_test_epi8_mask(A, m0f), ob = _mm512_test_epi8_mask(B, m0f);
        __mmask64 os = _mm512_test_epi8_mask(S, m0f);
        __mmask64 ha = _mm512_mask_test_epi8_mask(oa, A, m40), hb = _mm512_mask_test_epi8_mask(ob, B, m40);
        __mmask64 hs = _mm512_mask_test_epi8_mask(os, S, m40);
        /* Planes alone, then the sprite over them unless a plane's priority wins. */
        __m512i ab = _mm512_maskz_mov_epi8(ob, B);
        ab = _mm512_mask_mov_epi8(ab, oa, A);
        ab = _mm512_mask_mov_epi8(ab, hb, B);
        ab = _mm512_mask_mov_epi8(ab, ha, A);
        __mmask64 spr = os & (hs | ~(ha | hb));
        __m512i x[3];
        if (!sh) {
            __m512i idx = _mm512_mask_mov_epi8(ab, spr, S);
            for (int k = 0; k < 3; k++) x[k] = _mm512_permutexvar_epi8(idx, c[1][k]);
        } else {
            /* Level 1 where either plane byte has priority, else 0; a shown
            ** sprite of priority is normal; palette 3 colours 14 and 15 light
            ** or darken the planes' pick. */
            __mmask64 v = _mm512_test_epi8_mask(_mm512_or_si512(A, B), m40);
            __m512i s6 = _mm512_and_si512(S, m3f);
            __mmask64 light = spr & _mm512_cmpeq_epi8_mask(s6, m3e), dark = spr & _mm512_cmpeq_epi8_mask(s6, m3f);
            __mmask64 op = light | dark, own = spr & ~op;
            __mmask64 l2 = light & v;
            __mmask64 l1 = (~spr & v) | (own & (v | _mm512_test_epi8_mask(S, m40))) | (light & ~v);
            __m512i idx = _mm512_mask_mov_epi8(ab, own, S);
            for (int k = 0; k < 3; k++) {
                x[k] = _mm512_permutexvar_epi8(idx, c[0][k]);
                x[k] = _mm512_mask_permutexvar_epi8(x[k], l1, idx, c[1][k]);
                x[k] = _mm512_mask_permutexvar_epi8(x[k], l2, idx, c[2][k]);
            }
        }
        store_dwords(out + i, x[0], x[1], x[2], zero, left);
        if (!wa) continue;
        store_dwords(wa + i, _mm512_permutexvar_epi8(A, w0), _mm512_permutexvar_epi8(A, w1), A, zero, left);
        store_dwords(wb + i, _mm512_permutexvar_epi8(B, w0), _mm512_permutexvar_epi8(B, w1), B, zero, left);
        store_dwords(ws + i, _mm512_permutexvar_epi8(S, w0), _mm512_permutexvar_epi8(S, w1),
                     _mm512_and_si512(S, m7f), zero, left);
    }
}

#pragma GCC diagnostic pop

/* One of 64 bytes by the low six bits of each byte: a 16-entry shuffle
** in each quarter of the table, picked by bits 4 and 5. */
struct index6 {
    __m256i low, bit4, bit5;
};

[[gnu::target("avx2")]] inline index6 index_of(__m256i v)
{
    /* blendv reads bit 7 of each byte: bits 4 and 5 shifted up to it. */
    return {_mm256_and_si256(v, _mm256_set1_epi8(0x0F)), _mm256_slli_epi16(v, 3), _mm256_slli_epi16(v, 2)};
}

[[gnu::target("avx2")]] inline __m256i lookup64(const index6 &i, const __m256i q[4])
{
    __m256i r01 = _mm256_blendv_epi8(_mm256_shuffle_epi8(q[0], i.low), _mm256_shuffle_epi8(q[1], i.low), i.bit4);
    __m256i r23 = _mm256_blendv_epi8(_mm256_shuffle_epi8(q[2], i.low), _mm256_shuffle_epi8(q[3], i.low), i.bit4);
    return _mm256_blendv_epi8(r01, r23, i.bit5);
}

[[gnu::target("avx2")]] inline void load_quarters(const uint8_t *table, __m256i q[4])
{
    for (int k = 0; k < 4; k++)
        q[k] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(table + 16 * k)));
}

/* Bytes 0-3 of 32 dwords from four byte vectors whose dwords are in
** unpack order (see compose_avx2). */
[[gnu::target("avx2")]] inline void store_dwords_avx2(uint32_t *out, __m256i p0, __m256i p1, __m256i p2, __m256i p3)
{
    __m256i t0 = _mm256_unpacklo_epi8(p0, p1), t1 = _mm256_unpackhi_epi8(p0, p1);
    __m256i u0 = _mm256_unpacklo_epi8(p2, p3), u1 = _mm256_unpackhi_epi8(p2, p3);
    __m256i *o = reinterpret_cast<__m256i *>(out);
    _mm256_storeu_si256(o, _mm256_unpacklo_epi16(t0, u0));
    _mm256_storeu_si256(o + 1, _mm256_unpackhi_epi16(t0, u0));
    _mm256_storeu_si256(o + 2, _mm256_unpacklo_epi16(t1, u1));
    _mm256_storeu_si256(o + 3, _mm256_unpackhi_epi16(t1, u1));
}

/* The compose and layer words 32 positions a step, as compose_avx512 with
** byte masks and four-way shuffles; a last part step goes through copies. */
[[gnu::target("avx2")]] void compose_avx2(const line_tables &t, const uint8_t *a, const uint8_t *b, const uint8_t *s,
                                          uint8_t sh, uint32_t *out, uint32_t *wa, uint32_t *wb, uint32_t *ws, int n)
{
    /* Dword i of the input to where the in-lane unpacks put it back in screen order. */
    const __m256i perm = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i m0f = _mm256_set1_epi8(0x0F), m40 = _mm256_set1_epi8(0x40), m3f = _mm256_set1_epi8(0x3F);
    const __m256i m3e = _mm256_set1_epi8(0x3E), m7f = _mm256_set1_epi8(0x7F), zero = _mm256_setzero_si256();
    __m256i c[3][3][4], w[2][4];
    for (int l = 0; l < 3; l++)
        for (int k = 0; k < 3; k++) load_quarters(t.rgb[l][k], c[l][k]);
    load_quarters(t.word[0], w[0]);
    load_quarters(t.word[1], w[1]);
    for (int i = 0; i < n; i += 32) {
        int left = n - i;
        alignas(32) uint8_t la[32], lb[32], ls[32];
        alignas(32) uint32_t lo[4][32];
        const uint8_t *pa = a + i, *pb = b + i, *ps = s + i;
        uint32_t *po[4] = {out + i, wa ? wa + i : nullptr, wb ? wb + i : nullptr, ws ? ws + i : nullptr};
        if (left < 32) {
            std::memset(la, 0, sizeof la);
            std::memset(lb, 0, sizeof lb);
            std::memset(ls, 0, sizeof ls);
            std::memcpy(la, pa, (size_t)left);
            std::memcpy(lb, pb, (size_t)left);
            std::memcpy(ls, ps, (size_t)left);
            pa = la, pb = lb, ps = ls;
            for (int k = 0; k < 4; k++) po[k] = lo[k];
        }
        __m256i A = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(pa)), perm);
        __m256i B = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(pb)), perm);
        __m256i S = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(ps)), perm);
        /* 0xFF where transparent, and where the priority bit is set. */
        __m256i ta = _mm256_cmpeq_epi8(_mm256_and_si256(A, m0f), zero);
        __m256i tb = _mm256_cmpeq_epi8(_mm256_and_si256(B, m0f), zero);
        __m256i ts = _mm256_cmpeq_epi8(_mm256_and_si256(S, m0f), zero);
        __m256i ha = _mm256_andnot_si256(ta, _mm256_cmpeq_epi8(_mm256_and_si256(A, m40), m40));
        __m256i hb = _mm256_andnot_si256(tb, _mm256_cmpeq_epi8(_mm256_and_si256(B, m40), m40));
        __m256i hs = _mm256_andnot_si256(ts, _mm256_cmpeq_epi8(_mm256_and_si256(S, m40), m40));
        __m256i ab = _mm256_andnot_si256(tb, B);
        ab = _mm256_blendv_epi8(A, ab, ta);
        ab = _mm256_blendv_epi8(ab, B, hb);
        ab = _mm256_blendv_epi8(ab, A, ha);
        __m256i planes_high = _mm256_or_si256(ha, hb);
        __m256i spr = _mm256_andnot_si256(ts, _mm256_or_si256(hs, _mm256_xor_si256(planes_high, _mm256_set1_epi8(-1))));
        __m256i x[3];
        if (!sh) {
            index6 idx = index_of(_mm256_blendv_epi8(ab, S, spr));
            for (int k = 0; k < 3; k++) x[k] = lookup64(idx, c[1][k]);
        } else {
            __m256i v = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_or_si256(A, B), m40), m40);
            __m256i s6 = _mm256_and_si256(S, m3f);
            __m256i light = _mm256_and_si256(spr, _mm256_cmpeq_epi8(s6, m3e));
            __m256i dark = _mm256_and_si256(spr, _mm256_cmpeq_epi8(s6, m3f));
            __m256i own = _mm256_andnot_si256(_mm256_or_si256(light, dark), spr);
            __m256i sprite_high = _mm256_cmpeq_epi8(_mm256_and_si256(S, m40), m40);
            __m256i l2 = _mm256_and_si256(light, v);
            __m256i l1 = _mm256_or_si256(_mm256_andnot_si256(spr, v),
                                         _mm256_or_si256(_mm256_and_si256(own, _mm256_or_si256(v, sprite_high)),
                                                         _mm256_andnot_si256(v, light)));
            index6 idx = index_of(_mm256_blendv_epi8(ab, S, own));
            for (int k = 0; k < 3; k++) {
                x[k] = lookup64(idx, c[0][k]);
                x[k] = _mm256_blendv_epi8(x[k], lookup64(idx, c[1][k]), l1);
                x[k] = _mm256_blendv_epi8(x[k], lookup64(idx, c[2][k]), l2);
            }
        }
        store_dwords_avx2(po[0], x[0], x[1], x[2], zero);
        if (wa) {
            index6 ia = index_of(A), ib = index_of(B), is = index_of(S);
            store_dwords_avx2(po[1], lookup64(ia, w[0]), lookup64(ia, w[1]), A, zero);
            store_dwords_avx2(po[2], lookup64(ib, w[0]), lookup64(ib, w[1]), B, zero);
            store_dwords_avx2(po[3], lookup64(is, w[0]), lookup64(is, w[1]), _mm256_and_si256(S, m7f), zero);
        }
        if (left < 32) {
            std::memcpy(out + i, lo[0], (size_t)left * 4);
            if (wa) {
                std::memcpy(wa + i, lo[1], (size_t)left * 4);
                std::memcpy(wb + i, lo[2], (size_t)left * 4);
                std::memcpy(ws + i, lo[3], (size_t)left * 4);
            }
        }
    }
}
#endif

} // namespace

void vdp_compose_capture(const uint8_t *a, const uint8_t *b, const uint8_t *s, const uint16_t cram[64],
                         uint16_t backdrop, uint8_t sh, uint32_t *out, uint32_t *wa, uint32_t *wb, uint32_t *ws,
                         int n)
{
    if (n > HD_COLS) n = HD_COLS;
#if defined(__x86_64__)
    int level = vdp_line_vector < vdp_line_vector_best ? vdp_line_vector : vdp_line_vector_best;
    if (level == VDP_VECTOR_AVX512) {
        compose_avx512(tables_for(cram, backdrop, sh), a, b, s, sh, out, wa, wb, ws, n);
        return;
    }
    if (level == VDP_VECTOR_AVX2) {
        compose_avx2(tables_for(cram, backdrop, sh), a, b, s, sh, out, wa, wb, ws, n);
        return;
    }
#endif
    vdp_compose_line(a, b, s, cram, backdrop, sh, out, n);
    if (!wa) return;
    /* A word is the byte itself from bit 16 up under the colour, which is 0 when transparent. */
    uint32_t color[64];
    for (int v = 0; v < 64; v++) color[v] = v & 15 ? cram[v] : 0u;
    for (int i = 0; i < n; i++) {
        uint32_t av = a[i], bv = b[i], sv = s[i] & 0x7Fu;
        wa[i] = color[av & 0x3F] | av << 16;
        wb[i] = color[bv & 0x3F] | bv << 16;
        ws[i] = color[sv & 0x3F] | sv << 16;
    }
}
