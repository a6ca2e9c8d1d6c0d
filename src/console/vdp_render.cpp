/*
** The mode 5 line renderer: planes B and A, the window, the sprite list
** with its per-line limits, then composition of the three line buffers into
** one row of 0x00RRGGBB pixels, at the console width plus the widescreen
** border on each side. Owns the line buffers, their tile keys, the hero
** marks of the frame and the decoded sprite-list walk; fills `hd_frame`
** through vdp_capture.cpp, layer rows in place.
**
** Planes and the window are drawn a tile row at a time: the four pattern
** bytes become eight buffer bytes in one 64-bit word (leftmost pixel in the
** low byte), flips by table, so the inner loops do no per-pixel work.
*/
#include "sv_assert.h"
#include "vdp.h"
#include "vdp_outfit.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "tile rows are stored eight bytes at a time");

namespace {

/* Line buffers, one byte per position: bits 0-3 index, 4-5 palette,
** 6 priority, 7 window pixel (A) or outfit mark (sprites). Planes store
** whole tile rows, so their buffers have room for the overrun, and eight
** bytes in front for a first tile stored whole from before the line. */
typedef uint8_t line_pixel;
alignas(64) line_pixel plane_bytes[2][8 + HD_COLS + 8];
line_pixel *const line_a = plane_bytes[0] + 8, *const line_b = plane_bytes[1] + 8;
line_pixel line_s[HD_COLS];
tile_key_word ref_a[HD_COLS], ref_b[HD_COLS], ref_s[HD_COLS];
/* Some sprite byte of this line carries the outfit mark. */
bool line_marked;

/* The sprite-list walk of the last line: entry numbers in walk order with
** their top rows and heights, kept while the table bytes stay the same. */
struct walk_step {
    uint8_t n;
    uint8_t size;
    int16_t top;
};
walk_step walk_list[HD_SPRITES];
int walk_len;
bool walk_kept;
uint32_t walk_sat;
int walk_entries;
uint8_t walk_bytes[HD_SPRITES * 8];

constexpr uint64_t ONES = 0x0101010101010101ull;

/* Pattern byte to its two indices as two bytes, left pixel low. */
struct nibble_table {
    uint16_t v[256];
};

constexpr nibble_table make_nibbles(void)
{
    nibble_table t{};
    for (int v = 0; v < 256; v++) t.v[v] = (uint16_t)((v >> 4) | (v & 15) << 8);
    return t;
}

constexpr nibble_table nib = make_nibbles();

inline uint16_t vram16(uint32_t a)
{
    return (uint16_t)(vdp.vram[a & 0xFFFF] << 8 | vdp.vram[(a + 1) & 0xFFFF]);
}

/* The eight indices of one tile row in screen order, one per byte; a
** horizontal flip reverses the bytes (a select, as names flip at random). */
inline uint64_t tile_row(uint32_t tile, uint32_t row, bool hflip)
{
    const uint8_t *p = vdp.vram + ((tile * 32 + row * 4) & 0xFFFF);
    uint64_t ix = (uint64_t)nib.v[p[0]] | (uint64_t)nib.v[p[1]] << 16 | (uint64_t)nib.v[p[2]] << 32 |
                  (uint64_t)nib.v[p[3]] << 48;
    uint64_t mirrored = __builtin_bswap64(ix);
    return hflip ? mirrored : ix;
}

/* Buffer bytes of eight indices: priority on all, palette on the opaque. */
inline uint64_t tile_bytes(uint64_t ix, uint32_t hi, uint32_t pal)
{
    /* Indices are at most 15, so adding 0x7F carries into bit 7 only for non-zero ones. */
    uint64_t opaque = ((ix + 0x7F * ONES) & 0x80 * ONES) >> 7;
    return ix | opaque * pal | ONES * hi;
}

inline void store8(uint8_t *p, uint64_t v)
{
    std::memcpy(p, &v, 8);
}

inline tile_key_word tile_key(uint16_t pack, uint16_t name, uint32_t row, uint32_t col)
{
    if (!pack) return 0;
    return (uint32_t)pack << 8 | ((name >> 11) & 1) << 7 | ((name >> 12) & 1) << 6 | row << 3 | col;
}

uint16_t hscroll(int line, int plane)
{
    int mode = vdp.reg[VDP_REG_MODE3] & VDP_MODE3_HSCROLL;
    int entry = mode == 2 ? (line & ~7) : mode == 3 ? line : 0;
    return vram16((uint32_t)vdp.reg[VDP_REG_HSCROLL] * 0x400 + (uint32_t)entry * 4 + (uint32_t)plane * 2) & 0x3FF;
}

/* A hero pixel of byte v at column sx of sprite row `line`: kept in the
** frame's hero picture, and marked when the outfit replaces its colour. */
inline uint8_t hero_pixel(uint8_t v, int sx, int line, bool outfit)
{
    int col = sx - vdp_hero.x0, r = line - vdp_hero.y0;
    if (col >= 0 && col < vdp_hero.w && r >= 0 && r < vdp_hero.h && !vdp_hero.now[r * HERO_MAX + col])
        vdp_hero.now[r * HERO_MAX + col] = v & 0x3F;
    if (!outfit) return v;
    if (vdp_hero.line != line) vdp_hero_line_colors(line);
    return vdp_hero.color[v & 0x3F] != -1 ? (uint8_t)(v | 0x80) : v;
}

#if defined(__x86_64__)
/* This compiler's AVX-512 headers trip a false uninitialised-value warning. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
/* The bytes of `tiles` whole tile rows of one plane row from name column
** col on (wrapping at wcells columns), eight bytes a tile from out on:
** names by word permutes of the row, pattern rows by gathers, the nibbles
** in screen order (or mirrored) by bit-field selects. */
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void plane_row_avx512(uint8_t *out, int tiles, uint32_t rowaddr,
                                                                      int col, int wcells, uint32_t trow)
{
    /* The row's name words, byte-swapped; a row never crosses the end of VRAM. */
    const __m512i swap = _mm512_broadcast_i32x4(_mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
    const uint8_t *row = vdp.vram + (rowaddr & 0xFFFF);
    __m512i t[4];
    for (int i = 0; i < wcells / 32; i++) t[i] = _mm512_shuffle_epi8(_mm512_loadu_si512(row + 64 * i), swap);
    const __m512i lanes = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                           12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    /* Bit offsets of the eight pixels' nibbles in the pattern dword, left first, and mirrored. */
    const __m512i straight = _mm512_set1_epi64(0x181C1014080C0004ll);
    const __m512i mirrored = _mm512_set1_epi64(0x04000C0814101C18ll);
    /* Every byte gets name bits 9-16: priority at bit 6, palette at 4-5. */
    const __m512i attr_bits = _mm512_set1_epi64(0x0909090909090909ll);
    const __m512i m0f = _mm512_set1_epi8(0x0F), m40 = _mm512_set1_epi8(0x40), m70 = _mm512_set1_epi8(0x70);
    const __m512i row4 = _mm512_set1_epi32((int)(trow * 4));
    for (int k = 0; k < tiles; k += 32) {
        __m512i idx = _mm512_and_si512(_mm512_add_epi16(_mm512_set1_epi16((short)(col + k)), lanes),
                                       _mm512_set1_epi16((short)(wcells - 1)));
        __m512i words;
        if (wcells == 32)
            words = _mm512_permutexvar_epi16(idx, t[0]);
        else if (wcells == 64)
            words = _mm512_permutex2var_epi16(t[0], idx, t[1]);
        else
            words = _mm512_mask_blend_epi16(_mm512_test_epi16_mask(idx, _mm512_set1_epi16(64)),
                                            _mm512_permutex2var_epi16(t[0], idx, t[1]),
                                            _mm512_permutex2var_epi16(t[2], idx, t[3]));
        for (int q = 0; q < 2 && k + 16 * q < tiles; q++) {
            __m512i names =
                _mm512_cvtepu16_epi32(q ? _mm512_extracti64x4_epi64(words, 1) : _mm512_castsi512_si256(words));
            __mmask16 vflip = _mm512_test_epi32_mask(names, _mm512_set1_epi32(0x1000));
            __m512i rows = _mm512_mask_xor_epi32(row4, vflip, row4, _mm512_set1_epi32(28));
            __m512i paddr =
                _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(names, _mm512_set1_epi32(0x7FF)), 5), rows);
            __m512i pat = _mm512_i32gather_epi32(paddr, vdp.vram, 1);
            for (int h = 0; h < 2; h++) {
                int first = k + 16 * q + 8 * h, left = tiles - first;
                if (left <= 0) break;
                __m512i p = _mm512_cvtepu32_epi64(h ? _mm512_extracti64x4_epi64(pat, 1) : _mm512_castsi512_si256(pat));
                __m512i nm =
                    _mm512_cvtepu32_epi64(h ? _mm512_extracti64x4_epi64(names, 1) : _mm512_castsi512_si256(names));
                __mmask8 hflip = _mm512_test_epi64_mask(nm, _mm512_set1_epi64(0x800));
                __m512i ix = _mm512_multishift_epi64_epi8(_mm512_mask_blend_epi64(hflip, straight, mirrored), p);
                __m512i attr = _mm512_multishift_epi64_epi8(attr_bits, nm);
                __mmask64 opaque = _mm512_test_epi8_mask(ix, m0f);
                __m512i put =
                    _mm512_mask_blend_epi8(opaque, _mm512_and_si512(attr, m40), _mm512_and_si512(attr, m70));
                /* (ix & 0x0F) | put */
                __m512i v = _mm512_ternarylogic_epi64(ix, m0f, put, 0xEA);
                _mm512_mask_storeu_epi64(out + 8 * first, (__mmask8)(left >= 8 ? 0xFF : (1u << left) - 1), v);
            }
        }
    }
}
#pragma GCC diagnostic pop

/* plane_row_avx512 four tiles a step: names and pattern rows by plain
** loads, the nibbles and the flips by byte shuffles. */
[[gnu::target("avx2")]] void plane_row_avx2(uint8_t *out, int tiles, uint32_t rowaddr, int col, int wcells,
                                            uint32_t trow)
{
    const uint8_t *row = vdp.vram + (rowaddr & 0xFFFF);
    /* Each pattern byte twice, the tile's flag byte (byte 4) to all eight, the eight reversed. */
    const __m256i twice = _mm256_setr_epi8(0, 0, 1, 1, 2, 2, 3, 3, 8, 8, 9, 9, 10, 10, 11, 11, 0, 0, 1, 1, 2, 2, 3,
                                           3, 8, 8, 9, 9, 10, 10, 11, 11);
    const __m256i spread = _mm256_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 12, 12, 12, 12, 12, 12, 12, 12, 4, 4, 4, 4, 4, 4,
                                            4, 4, 12, 12, 12, 12, 12, 12, 12, 12);
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2,
                                             1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m256i left_nibble = _mm256_set1_epi16(0x000F), right_nibble = _mm256_set1_epi16(0x0F00);
    const __m256i m40 = _mm256_set1_epi8(0x40), m70 = _mm256_set1_epi8(0x70), zero = _mm256_setzero_si256();
    for (int k = 0; k < tiles; k += 4) {
        /* Per tile: the pattern dword, then priority and palette as a buffer
        ** byte's bits 4-6 with the horizontal flip in bit 7. */
        alignas(32) uint64_t q[4];
        for (int i = 0; i < 4; i++) {
            uint32_t c = (uint32_t)(col + k + i) & (uint32_t)(wcells - 1);
            uint32_t name = (uint32_t)row[2 * c] << 8 | row[2 * c + 1];
            uint32_t r = trow ^ ((name >> 12 & 1) * 7u);
            uint32_t pat;
            std::memcpy(&pat, vdp.vram + (name & 0x7FF) * 32 + r * 4, 4);
            q[i] = pat | (uint64_t)(((name >> 9) & 0x70) | ((name >> 4) & 0x80)) << 32;
        }
        __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i *>(q));
        __m256i w = _mm256_shuffle_epi8(v, twice);
        __m256i ix = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(w, 4), left_nibble),
                                     _mm256_and_si256(w, right_nibble));
        __m256i flags = _mm256_shuffle_epi8(v, spread);
        ix = _mm256_blendv_epi8(ix, _mm256_shuffle_epi8(ix, reverse), flags);
        __m256i clear = _mm256_cmpeq_epi8(ix, zero);
        __m256i put = _mm256_blendv_epi8(_mm256_and_si256(flags, m70), _mm256_and_si256(flags, m40), clear);
        __m256i bytes = _mm256_or_si256(ix, put);
        if (tiles - k >= 4) {
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * k), bytes);
        } else {
            alignas(32) uint8_t last[32];
            _mm256_store_si256(reinterpret_cast<__m256i *>(last), bytes);
            std::memcpy(out + 8 * k, last, (size_t)(tiles - k) * 8);
        }
    }
}
#endif

/* One line of plane A (0) or B (1), one name fetch per run of pixels that
** share a tile and a vertical scroll. Every run stores a whole tile row
** from its first pixel on; the next run overwrites what lies past its end. */
void draw_plane(uint8_t *buf, int len, int extra, int line, uint32_t base, int plane)
{
    static const int widths[4] = {32, 64, 32, 128};
    static const int masks[4] = {255, 511, 255, 1023};
    int wcells = widths[vdp.reg[VDP_REG_PLANE_SIZE] & 3];
    /* A 128-cell plane has 32 rows; its row mask must keep the tile row bits. */
    int rowmask = wcells == 128 ? 255 : masks[(vdp.reg[VDP_REG_PLANE_SIZE] >> 4) & 3];
    int width = vdp_screen_width();
    int hs = hscroll(line, plane);
    bool cell2 = vdp.reg[VDP_REG_MODE3] & VDP_MODE3_VSCROLL_2CELL;
    int last_pair = width == 320 ? 19 : 15;
    bool tp = vdp_opts.texpack;
    tile_key_word *ref = plane ? ref_b : ref_a;
    uint32_t prev_name = 0x10000;
    uint16_t pack = 0;
    int vs = vdp.vsram[plane];
    int x = -extra, end = len - extra;
    if (!cell2 && !tp) {
        /* One scroll for the whole line: the first tile is stored shifted,
        ** the rest land on eight-byte steps. */
        int row = (vs + line) & rowmask;
        uint32_t rowaddr = base + (uint32_t)((row >> 3) * wcells) * 2;
        uint32_t trow = (uint32_t)(row & 7);
        int px = x - hs;
        int c0 = px & 7, col = px >> 3;
        uint8_t *out = buf - c0;
#if defined(__x86_64__)
        int level = vdp_line_vector < vdp_line_vector_best ? vdp_line_vector : vdp_line_vector_best;
        /* The first tile whole, into the buffer's front slack. */
        if (level == VDP_VECTOR_AVX512) {
            plane_row_avx512(out, (len + c0 + 7) >> 3, rowaddr, col, wcells, trow);
            return;
        }
        if (level == VDP_VECTOR_AVX2) {
            plane_row_avx2(out, (len + c0 + 7) >> 3, rowaddr, col, wcells, trow);
            return;
        }
#endif
        for (int p = -c0; p < len; p += 8, col++, out += 8) {
            uint16_t name = vram16(rowaddr + (uint32_t)(col & (wcells - 1)) * 2);
            uint64_t ix = tile_row(name & 0x7FF, trow ^ ((name >> 12 & 1) * 7u), name & 0x800);
            uint64_t v = tile_bytes(ix, (uint32_t)(name >> 15) << 6, (uint32_t)((name >> 13) & 3) << 4);
            if (p < 0)
                store8(buf, v >> (8 * c0));
            else
                store8(out, v);
        }
        return;
    }
    while (x < end) {
        int px = x - hs;
        int n = 8 - (px & 7);
        if (cell2) {
            int pair = x < 0 ? 0 : x >= width ? last_pair : x >> 4;
            vs = vdp.vsram[(pair * 2 + plane) % 40];
            /* The scroll changes on 16-pixel screen columns. */
            int stop = x < 0 ? 0 : x >= width ? end : (x | 15) + 1;
            if (stop > x && stop - x < n) n = stop - x;
        }
        if (n > end - x) n = end - x;
        int row = (vs + line) & rowmask;
        int col = (px >> 3) & (wcells - 1);
        uint16_t name = vram16(base + (uint32_t)((row >> 3) * wcells + col) * 2);
        uint32_t trow = (uint32_t)(row & 7) ^ ((name >> 12 & 1) * 7u);
        bool hflip = name & 0x800;
        uint64_t ix = tile_row(name & 0x7FF, trow, hflip);
        int c0 = px & 7;
        store8(buf + x + extra,
               tile_bytes(ix, (uint32_t)(name >> 15) << 6, (uint32_t)((name >> 13) & 3) << 4) >> (8 * c0));
        if (tp) {
            if (name != prev_name) {
                pack = vdp_hooks.pack_tile(name & 0x7FF, (name >> 13) & 3);
                prev_name = name;
            }
            for (int i = 0; i < n; i++) {
                uint32_t c = (uint32_t)(c0 + i);
                if (hflip) c = 7 - c;
                ref[x + extra + i] = tile_key(pack, name, trow, c);
            }
        }
        x += n;
    }
}

bool window_line(int line)
{
    int r18 = vdp.reg[VDP_REG_WINDOW_Y];
    int v = (r18 & VDP_WINDOW_SPLIT) * 8;
    return r18 & VDP_WINDOW_AFTER ? line >= v : line < v;
}

void draw_window(int len, int extra, int line, bool capture)
{
    int width = vdp_screen_width();
    bool h40 = width == 320;
    int lo = 0, hi = 0; /* native x range [lo, hi) that is window */
    if (window_line(line)) {
        lo = -extra;
        hi = len - extra;
    } else {
        int h = (vdp.reg[VDP_REG_WINDOW_X] & VDP_WINDOW_SPLIT) * 16;
        if (vdp.reg[VDP_REG_WINDOW_X] & VDP_WINDOW_AFTER) {
            lo = h;
            hi = len - extra;
        } else if (h) {
            lo = -extra;
            hi = h;
        }
    }
    if (hi > len - extra) hi = len - extra;
    if (lo >= hi) return;
    uint32_t base = (uint32_t)(vdp.reg[VDP_REG_WINDOW] & (h40 ? 0x3C : 0x3E)) * 0x400;
    int wcells = h40 ? 64 : 32;
    uint32_t rowbase = base + (uint32_t)((line >> 3) * wcells) * 2;
    bool tp = vdp_opts.texpack;
    uint64_t mark = capture ? 0x80 * ONES : 0;
    for (int x = lo; x < hi;) {
        int c0 = x & 7;
        int n = 8 - c0;
        if (n > hi - x) n = hi - x;
        uint16_t name = vram16(rowbase + (uint32_t)((x >> 3) & (wcells - 1)) * 2);
        uint32_t trow = (uint32_t)(line & 7);
        if (name & 0x1000) trow = 7 - trow;
        bool hflip = name & 0x800;
        uint64_t v = tile_bytes(tile_row(name & 0x7FF, trow, hflip), (uint32_t)(name >> 15) << 6,
                                (uint32_t)((name >> 13) & 3) << 4) | mark;
        v >>= 8 * c0;
        uint8_t *out = line_a + x + extra;
        /* Plane A goes on past the window's end, so no overrun here. */
        if (n == 8)
            store8(out, v);
        else
            for (int i = 0; i < n; i++) out[i] = (uint8_t)(v >> (8 * i));
        if (tp) {
            /* One pack image per tile, as the planes ask for it. */
            uint16_t pack = vdp_hooks.pack_tile(name & 0x7FF, (name >> 13) & 3);
            for (int i = 0; i < n; i++) {
                uint32_t c = (uint32_t)(c0 + i);
                if (hflip) c = 7 - c;
                ref_a[x + extra + i] = tile_key(pack, name, trow, c);
            }
        }
        x += n;
    }
}

/* The walk along the links depends only on the entries' first four bytes;
** it is decoded again only when the table or its place changes. */
int update_walk(uint32_t sat, int entries)
{
    size_t bytes = (size_t)entries * 8;
    bool whole = sat + bytes <= sizeof vdp.vram;
    if (whole && walk_kept && walk_sat == sat && walk_entries == entries &&
        std::memcmp(walk_bytes, vdp.vram + sat, bytes) == 0)
        return walk_len;
    walk_len = 0;
    int n = 0;
    for (int walk = 0; walk < entries; walk++) {
        uint32_t e = sat + (uint32_t)n * 8;
        walk_step &w = walk_list[walk_len++];
        w.n = (uint8_t)n;
        w.size = vdp.vram[(e + 2) & 0xFFFF];
        w.top = (int16_t)((vram16(e) & 0x3FF) - 128);
        int link = vdp.vram[(e + 3) & 0xFFFF] & 0x7F;
        if (link == 0 || link >= entries) break;
        n = link;
    }
    /* A table that wraps past the end of VRAM is walked afresh every line. */
    walk_kept = whole;
    if (whole) {
        std::memcpy(walk_bytes, vdp.vram + sat, bytes);
        walk_sat = sat;
        walk_entries = entries;
    }
    return walk_len;
}

void draw_sprites(int len, int extra, int line, bool capture)
{
    int width = vdp_screen_width();
    bool h40 = width == 320;
    uint32_t sat = (uint32_t)(vdp.reg[VDP_REG_SPRITES] & (h40 ? 0x7E : 0x7F)) * 512;
    int entries = h40 ? 80 : 64;
    bool nolimit = vdp_opts.no_sprite_limit;
    int limit = nolimit ? entries : (h40 ? 20 : 16);
    int budget = nolimit ? 1 << 30 : width;
    bool tp = vdp_opts.texpack;
    bool can_shift = extra && !vdp_opts.sides_masked;
    int count = 0;
    bool after_visible = false;
    int steps = update_walk(sat, entries);
    for (int walk = 0; walk < steps; walk++) {
        const walk_step &w = walk_list[walk];
        int hc = (w.size & 3) + 1, wc = ((w.size >> 2) & 3) + 1;
        int top = w.top;
        if (line < top || line >= top + hc * 8) continue;
        int n = w.n;
        uint32_t e = sat + (uint32_t)n * 8;
        uint16_t attr = vram16(e + 4);
        int x = vram16(e + 6) & 0x1FF;
        if (count >= limit) {
            vdp.status |= 0x40;
            break;
        }
        if (x == 0 && after_visible) {
            if (capture) hd_frame.masking = 1;
            break;
        }
        if (x != 0) after_visible = true;
        int shift = 0;
        if (can_shift && (attr & 0x8780) == 0x8780) {
            if (x == 0 || x < 176) shift = -extra;
            else if (x >= 400) shift = extra;
            uint32_t owner;
            uint16_t id;
            if (shift && vdp_hooks.entry_owner(n, &owner, &id)) shift = 0;
        }
        count++;
        bool is_hero = vdp_hero.entry[n];
        bool outfit = is_hero && vdp_hero.nused;
        int sx = x - 128 + shift;
        int wpx = wc * 8;
        if (capture) vdp_capture_sprite_open(n, walk, sx, top, wpx, hc * 8, shift, attr, vdp_hero.entry[n]);
        int draw = wpx < budget ? wpx : budget;
        budget -= draw;
        uint32_t srow = (uint32_t)(line - top);
        if (attr & 0x1000) srow = (uint32_t)(hc * 8 - 1) - srow;
        uint32_t hi = (uint32_t)(attr >> 15) << 6;
        int palette = (attr >> 13) & 3;
        uint32_t pal = (uint32_t)palette << 4;
        bool hflip = attr & 0x800;
        /* Record row of this line; sprites are at most 32 × 32, so it is always inside. */
        layer_pixel *rec_px = capture ? hd_frame.sprite[n].px[line - top] : nullptr;
        tile_key_word *rec_key = capture && tp ? hd_frame.sprite[n].key[line - top] : nullptr;
        for (int k0 = 0; k0 < draw; k0 += 8) {
            uint32_t tcol = hflip ? (uint32_t)(wc - 1 - (k0 >> 3)) : (uint32_t)(k0 >> 3);
            uint32_t tile = (attr + tcol * (uint32_t)hc + (srow >> 3)) & 0x7FF;
            uint64_t ix = tile_row(tile, srow & 7, hflip);
            if (!ix) continue;
            int kn = draw - k0 < 8 ? draw - k0 : 8;
            int p0 = sx + k0 + extra;
            if (!tp && !is_hero && kn == 8 && p0 >= 0 && p0 + 8 <= len) {
                /* A whole chunk inside the row, eight bytes at once: opaque
                ** pixels land where the buffer is still clear. */
                uint64_t mine = ((ix + 0x7F * ONES) & 0x80 * ONES) >> 7;
                uint64_t v8 = ix | mine * (hi | pal);
                if (capture) {
                    for (int i = 0; i < 8; i++) {
                        uint32_t v = (uint32_t)(v8 >> (8 * i)) & 0x7F;
                        if (v & 15) rec_px[k0 + i] = vdp.cram[v & 0x3F] | v << 16;
                    }
                }
                uint64_t old;
                std::memcpy(&old, line_s + p0, 8);
                uint64_t theirs = (((old & 0x0F * ONES) + 0x7F * ONES) & 0x80 * ONES) >> 7;
                if (mine & theirs) vdp.status |= 0x20;
                uint64_t put = (mine & ~theirs) * 0xFF;
                store8(line_s + p0, (old & ~put) | (v8 & put));
                continue;
            }
            for (int i = 0; i < kn; i++) {
                uint32_t idx = (uint32_t)(ix >> (8 * i)) & 0xF;
                if (!idx) continue;
                int k = k0 + i;
                uint8_t v = (uint8_t)(hi | pal | idx);
                if (is_hero) v = hero_pixel(v, x - 128 + k, line, outfit);
                tile_key_word key = 0;
                if (tp)
                    key = tile_key(vdp_hooks.pack_tile((int)tile, palette), attr, srow & 7,
                                   hflip ? 7 - (uint32_t)i : (uint32_t)i);
                if (capture) {
                    uint16_t c = v & 0x80 ? (uint16_t)vdp_hero.color[v & 0x3F] : vdp.cram[v & 0x3F];
                    rec_px[k] = c | idx << 16 | (uint32_t)palette << 20 | (uint32_t)(attr >> 15) << 22;
                    if (tp) rec_key[k] = key;
                }
                int p = sx + k + extra;
                if (p < 0 || p >= len) continue;
                if (line_s[p] & 0xF) {
                    vdp.status |= 0x20;
                    continue;
                }
                line_s[p] = v;
                line_marked |= v >> 7;
                if (tp) ref_s[p] = key;
            }
        }
    }
}

} // namespace

void vdp_render_line(int line, uint32_t *row)
{
    SV_ASSERT(line >= 0 && line < HD_ROWS);
    int extra = vdp_opts.widescreen;
    if (extra < 0) extra = 0;
    if (extra > 80) extra = 80;
    extra &= ~1;
    int width = vdp_screen_width();
    int len = width + 2 * extra;
    bool capture = vdp_opts.capture && line < HD_ROWS;
    bool tp = vdp_opts.texpack;
    uint16_t backdrop = vdp.cram[vdp.reg[VDP_REG_BACKDROP] & 0x3F];

    if (line == 0) {
        bool h40 = width == 320;
        uint32_t sat = (uint32_t)(vdp.reg[VDP_REG_SPRITES] & (h40 ? 0x7E : 0x7F)) * 512;
        int n = h40 ? 80 : 64;
        vdp_hero_frame_start(sat + (uint32_t)n * 8 <= 65536 ? vdp.vram + sat : nullptr, n);
        if (tp) vdp_hooks.pack_frame();
        if (capture) vdp_capture_frame_start(len, extra, vdp_opts.sides_masked);
    }
    if (capture) vdp_capture_line_start(line, backdrop, hscroll(line, 0), hscroll(line, 1));

    if (!(vdp.reg[VDP_REG_MODE2] & VDP_MODE2_DISPLAY)) {
        uint32_t c = rgb(backdrop, 1);
        for (int i = 0; i < len; i++) row[i] = c;
        return;
    }

    std::memset(line_s, 0, (size_t)len);
    line_marked = false;
    if (tp) std::memset(ref_s, 0, (size_t)len * sizeof ref_s[0]);
    draw_plane(line_b, len, extra, line, (uint32_t)(vdp.reg[VDP_REG_PLANE_B] & 7) * 0x2000, 1);
    /* A line that is window all across covers plane A whole. */
    if (!window_line(line))
        draw_plane(line_a, len, extra, line, (uint32_t)((vdp.reg[VDP_REG_PLANE_A] >> 3) & 7) * 0x2000, 0);
    draw_window(len, extra, line, capture);
    draw_sprites(len, extra, line, capture);
    if (vdp_opts.hide_layers & 1) std::memset(line_a, 0, (size_t)len);
    if (vdp_opts.hide_layers & 2) std::memset(line_b, 0, (size_t)len);
    if (vdp_opts.hide_layers & 4) std::memset(line_s, 0, (size_t)len);

    uint8_t sh = (vdp.reg[VDP_REG_MODE4] & VDP_MODE4_SHADOW) ? 1 : 0;
    /* Layer words go straight into the record's rows. */
    layer_pixel *wa = capture ? hd_frame.a[line] : nullptr, *wb = capture ? hd_frame.b[line] : nullptr;
    layer_pixel *ws = capture ? hd_frame.s[line] : nullptr;
    vdp_compose_capture(line_a, line_b, line_s, vdp.cram, backdrop, sh, row, wa, wb, ws, len);
    if (line_marked) {
        /* Hero pixels whose colour the outfit replaces, composed again with it. */
        for (int i = 0; i < len; i++) {
            uint32_t sv = line_s[i];
            if (!(sv & 0x80)) continue;
            uint32_t av = line_a[i], bv = line_b[i];
            layer_pixel pa = (av & 15 ? vdp.cram[av & 0x3F] : 0u) | av << 16;
            layer_pixel pb = (bv & 15 ? vdp.cram[bv & 0x3F] : 0u) | bv << 16;
            layer_pixel ps = (uint16_t)vdp_hero.color[sv & 0x3F] | (sv & 0x7F) << 16;
            row[i] = vdp_compose(pa, pb, ps, backdrop, sh);
        }
    }
    if (capture) {
        if (line_marked)
            for (int i = 0; i < len; i++)
                if (line_s[i] & 0x80) ws[i] = (uint16_t)vdp_hero.color[line_s[i] & 0x3F] | (line_s[i] & 0x7Fu) << 16;
        uint8_t flags = HD_LINE_DRAWN | (sh ? HD_LINE_SH : 0) |
                        (vdp.reg[VDP_REG_MODE3] & VDP_MODE3_VSCROLL_2CELL ? HD_LINE_VS2 : 0);
        vdp_capture_line_end(line, flags, wa, wb, ws, ref_a, ref_b, ref_s, len);
    }
    if (extra && vdp_opts.sides_masked) {
        for (int i = 0; i < extra; i++) row[i] = row[len - 1 - i] = 0;
    }
}
