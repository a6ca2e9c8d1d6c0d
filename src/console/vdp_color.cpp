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

const uint8_t LEVEL_NORMAL[8] = {0, 52, 87, 116, 144, 172, 206, 255};
const uint8_t LEVEL_SHADOW[8] = {0, 29, 52, 70, 87, 101, 116, 130};
const uint8_t LEVEL_HIGHLIGHT[8] = {130, 144, 158, 172, 187, 206, 228, 255};

int lut_tone, lut_blind;

namespace {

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
