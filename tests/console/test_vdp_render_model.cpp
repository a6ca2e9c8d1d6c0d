// The line renderer against a plain per-pixel model of the same rules:
// many random VRAM/CRAM/VSRAM/register/option states, with changes between
// lines, must give the same rows, status bits and capture record, byte for
// byte. The model below is deliberately the slow, obvious version.
#include "vdp.h"
#include "vram_poke.h"
#include "owner_knobs.h"
#include "pack_knobs.h"
#include "line_knobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {


namespace reference {

/* Line buffers, one byte per position: bits 0-3 index, 4-5 palette,
** 6 priority, 7 window pixel (A) or outfit mark (sprites). */
uint8_t line_a[HD_COLS], line_b[HD_COLS], line_s[HD_COLS];
// Tile keys parallel to the line buffers, written only while texpack is on. Planes overwrite every
// position, but sprites skip transparent pixels, so ref_s has to be cleared for each line.
tile_key_word ref_a[HD_COLS], ref_b[HD_COLS], ref_s[HD_COLS];
uint8_t player_entry[HD_SPRITES];

// Big-endian word. Both byte addresses wrap at 64K, so callers may pass a base that runs past the
// end of VRAM.
inline uint16_t vram16(uint32_t a)
{
    return (uint16_t)(vdp.vram[a & 0xFFFF] << 8 | vdp.vram[(a + 1) & 0xFFFF]);
}

/* The four pattern bytes of one tile row as eight nibbles, left first. */
inline uint32_t pattern_row(uint32_t tile, uint32_t row)
{
    // The highest row starts at 2047 * 32 + 28 = 65532, so the four reads end exactly at the last
    // VRAM byte.
    const uint8_t *p = vdp.vram + ((tile * 32 + row * 4) & 0xFFFF);
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

inline uint32_t nibble(uint32_t bits, uint32_t col)
{
    return (bits >> (28 - 4 * col)) & 0xF;
}

// Row and column are pattern coordinates, after flipping; the flips are kept in bits 7
// (horizontal) and 6 (vertical). Pack 0x12, name 0x0800, row 2, column 5 gives 0x1295. Pack 0
// means no key at all.
inline tile_key_word tile_key(uint16_t pack, uint16_t name, uint32_t row, uint32_t col)
{
    if (!pack) return 0;
    return (uint32_t)pack << 8 | ((name >> 11) & 1) << 7 | ((name >> 12) & 1) << 6 | row << 3 | col;
}

uint16_t hscroll(int line, int plane)
{
    int mode = vdp.reg[11] & 3;
    int entry = mode == 2 ? (line & ~7) : mode == 3 ? line : 0;
    return vram16((uint32_t)vdp.reg[13] * 0x400 + (uint32_t)entry * 4 + (uint32_t)plane * 2) & 0x3FF;
}

/* One line of plane A (0) or B (1), eight pixels per name fetch. */
void draw_plane(uint8_t *buf, int len, int extra, int line, uint32_t base, int plane)
{
    static const int widths[4] = {32, 64, 32, 128};
    static const int masks[4] = {255, 511, 255, 1023};
    int wcells = widths[vdp.reg[16] & 3];
    /* A 128-cell plane has 32 rows; its row mask must keep the tile row bits. */
    int rowmask = wcells == 128 ? 255 : masks[(vdp.reg[16] >> 4) & 3];
    int width = vdp_screen_width();
    int hs = hscroll(line, plane);
    bool cell2 = vdp.reg[11] & 4;
    int last_pair = width == 320 ? 19 : 15;
    bool tp = vdp_opts.texpack;
    tile_key_word *ref = plane ? ref_b : ref_a;
    // No 16-bit name can equal this, so the first fetch of a line always asks the pack hook.
    uint32_t prev_name = 0x10000;
    uint16_t pack = 0;
    int vs = vdp.vsram[plane];
    int x = -extra, end = len - extra;
    while (x < end) {
        // May be negative; the masks below wrap it. With x 0 and scroll 3, px is -3: the fetch
        // starts at pixel 5 of the plane's last cell and covers 3 pixels, which brings px back to
        // a cell boundary.
        int px = x - hs;
        int n = 8 - (px & 7);
        if (cell2) {
            // The side margins have no scroll entries of their own: the left one borrows the first
            // column pair and the right one the last.
            int pair = x < 0 ? 0 : x >= width ? last_pair : x >> 4;
            vs = vdp.vsram[(pair * 2 + plane) % 40];
            /* The scroll changes on 16-pixel screen columns. */
            int stop = x < 0 ? 0 : x >= width ? end : (x | 15) + 1;
            // A run must not cross a scroll change. At x 12 with horizontal scroll 4 the cell
            // offers 8 pixels, but only 4 remain before column 16.
            if (stop > x && stop - x < n) n = stop - x;
        }
        if (n > end - x) n = end - x;
        int row = (vs + line) & rowmask;
        int col = (px >> 3) & (wcells - 1);
        uint16_t name = vram16(base + (uint32_t)((row >> 3) * wcells + col) * 2);
        uint32_t trow = (uint32_t)(row & 7);
        if (name & 0x1000) trow = 7 - trow;
        uint32_t bits = pattern_row(name & 0x7FF, trow);
        uint8_t hi = (uint8_t)((name >> 15) << 6);
        uint8_t pal = (uint8_t)(((name >> 13) & 3) << 4);
        bool hflip = name & 0x800;
        // Asks again only when the name word changes, so within a run of equal names the first
        // answer is reused.
        if (tp && name != prev_name) {
            pack = vdp_hooks.pack_tile(name & 0x7FF, (name >> 13) & 3);
            prev_name = name;
        }
        uint8_t *out = buf + x + extra;
        int c0 = px & 7;
        for (int i = 0; i < n; i++) {
            uint32_t c = (uint32_t)(c0 + i);
            if (hflip) c = 7 - c;
            uint32_t idx = nibble(bits, c);
            // A transparent pixel keeps its priority bit but drops the palette, and both reach the
            // layer words.
            out[i] = idx ? (uint8_t)(hi | pal | idx) : hi;
            if (tp) ref[x + extra + i] = tile_key(pack, name, trow, c);
        }
        x += n;
    }
}

bool window_line(int line)
{
    int r18 = vdp.reg[18];
    int v = (r18 & 0x1F) * 8;
    return r18 & 0x80 ? line >= v : line < v;
}

// Overwrites plane A, transparent pixels included, so it must run after plane A is drawn. The
// window ignores both scrolls.
void draw_window(int len, int extra, int line, bool capture)
{
    int width = vdp_screen_width();
    bool h40 = width == 320;
    int lo = 0, hi = 0; /* native x range [lo, hi) that is window */
    if (window_line(line)) {
        lo = -extra;
        hi = len - extra;
    } else {
        // The split moves in 16-pixel steps and can reach 496, beyond the line; the clip below
        // then trims the range or leaves it empty. The margin on the window's side belongs to the
        // window.
        int h = (vdp.reg[17] & 0x1F) * 16;
        if (vdp.reg[17] & 0x80) {
            lo = h;
            hi = len - extra;
        } else if (h) {
            lo = -extra;
            hi = h;
        }
    }
    if (hi > len - extra) hi = len - extra;
    if (lo >= hi) return;
    // A 64-cell table takes 4096 bytes and a 32-cell one 2048, so the wider mode ignores one more
    // base bit.
    uint32_t base = (uint32_t)(vdp.reg[3] & (h40 ? 0x3C : 0x3E)) * 0x400;
    int wcells = h40 ? 64 : 32;
    uint32_t rowbase = base + (uint32_t)((line >> 3) * wcells) * 2;
    bool tp = vdp_opts.texpack;
    uint8_t mark = capture ? 0x80 : 0;
    for (int x = lo; x < hi; x++) {
        // Margins read the cells beyond the screen: x -8 wraps to the last cell of the row, and x
        // 320 reads cell 40.
        uint16_t name = vram16(rowbase + (uint32_t)((x >> 3) & (wcells - 1)) * 2);
        uint32_t trow = (uint32_t)(line & 7), c = (uint32_t)(x & 7);
        if (name & 0x1000) trow = 7 - trow;
        if (name & 0x800) c = 7 - c;
        uint32_t idx = nibble(pattern_row(name & 0x7FF, trow), c);
        uint8_t v = (uint8_t)(((name >> 15) << 6) | mark);
        if (idx) v |= (uint8_t)(((name >> 13) & 3) << 4 | idx);
        line_a[x + extra] = v;
        if (tp) ref_a[x + extra] = tile_key(vdp_hooks.pack_tile(name & 0x7FF, (name >> 13) & 3), name, trow, c);
    }
}

// Walks the link list from entry 0 in front-to-back order: the first opaque pixel at a position
// wins. Besides line_s it sets status bits 0x40 (too many sprites on the line) and 0x20 (overlap).
void draw_sprites(int len, int extra, int line, bool capture)
{
    int width = vdp_screen_width();
    bool h40 = width == 320;
    uint32_t sat = (uint32_t)(vdp.reg[5] & (h40 ? 0x7E : 0x7F)) * 512;
    int entries = h40 ? 80 : 64;
    bool nolimit = vdp_opts.no_sprite_limit;
    int limit = nolimit ? entries : (h40 ? 20 : 16);
    int budget = nolimit ? 1 << 30 : width;
    bool tp = vdp_opts.texpack;
    bool can_shift = extra && !vdp_opts.sides_masked;
    int count = 0;
    bool after_visible = false;
    int n = 0;
    // Counts visited entries rather than table positions, so a loop in the links still ends.
    for (int walk = 0; walk < entries; walk++) {
        uint32_t e = sat + (uint32_t)n * 8;
        int y = vram16(e) & 0x3FF;
        uint8_t size = vdp.vram[(e + 2) & 0xFFFF];
        int link = vdp.vram[(e + 3) & 0xFFFF] & 0x7F;
        uint16_t attr = vram16(e + 4);
        int x = vram16(e + 6) & 0x1FF;
        int hc = (size & 3) + 1, wc = ((size >> 2) & 3) + 1;
        int top = y - 128;
        if (line >= top && line < top + hc * 8) {
            if (count >= limit) {
                vdp.status |= 0x40;
                break;
            }
            // A sprite at x 0 ends the line only after one with nonzero x was met on this same
            // line; before that it is counted and handled like any other.
            if (x == 0 && after_visible) {
                if (capture) hd_frame.masking = 1;
                break;
            }
            if (x != 0) after_visible = true;
            int shift = 0;
            // Only high-priority sprites whose first tile is 0x780 or above may move out to the
            // margins.
            if (can_shift && (attr & 0x8780) == 0x8780) {
                // Screen positions left of 48 or from 272 on move by the margin; those between
                // stay. With extra 40, x 150 lands at 150 - 128 - 40 = -18.
                if (x == 0 || x < 176) shift = -extra;
                else if (x >= 400) shift = extra;
                uint32_t owner;
                uint16_t id;
                // A sprite for which the hook reports an owner stays in place. The hook is asked
                // only when a shift would apply.
                if (shift && vdp_hooks.entry_owner(n, &owner, &id)) shift = 0;
            }
            count++;
            int sx = x - 128 + shift;
            int wpx = wc * 8;
            if (capture)
                vdp_capture_sprite_open(n, walk, sx, top, wpx, hc * 8, shift, attr, player_entry[n]);
            // The budget is charged before clipping, so off-screen pixels use it up too. At width
            // 256, eight 32-pixel sprites exhaust it and a ninth is opened for capture but draws
            // nothing.
            int draw = wpx < budget ? wpx : budget;
            budget -= draw;
            uint32_t srow = (uint32_t)(line - top);
            if (attr & 0x1000) srow = (uint32_t)(hc * 8 - 1) - srow;
            uint8_t hi = (uint8_t)((attr >> 15) << 6);
            int palette = (attr >> 13) & 3;
            uint8_t pal = (uint8_t)(palette << 4);
            bool hflip = attr & 0x800;
            for (int k = 0; k < draw; k++) {
                uint32_t scol = hflip ? (uint32_t)(wpx - 1 - k) : (uint32_t)k;
                // Tiles run down each column first. In a sprite 3 cells high, column pixel 9 and
                // row 17 give tile offset 1 * 3 + 2 = 5. The mask also strips the flag bits of
                // attr.
                uint32_t tile = (attr + (scol >> 3) * (uint32_t)hc + (srow >> 3)) & 0x7FF;
                uint32_t idx = nibble(pattern_row(tile, srow & 7), scol & 7);
                if (!idx) continue;
                uint8_t v = (uint8_t)(hi | pal | idx);
                tile_key_word key = 0;
                if (tp) key = tile_key(vdp_hooks.pack_tile((int)tile, palette), attr, srow & 7, scol & 7);
                // Recorded before the clip and overlap tests, so the capture also holds pixels
                // that are off the line or hidden behind another sprite.
                if (capture) {
                    uint32_t c = vdp.cram[(v & 0x3F)];
                    layer_pixel px = c | idx << 16 | (uint32_t)palette << 20 | (uint32_t)(attr >> 15) << 22;
                    vdp_capture_sprite_pixel(n, line - top, k, px, key);
                }
                int p = sx + k + extra;
                if (p < 0 || p >= len) continue;
                // Tested after clipping, so overlaps outside the line leave the status alone,
                // while those in the margins count.
                if (line_s[p] & 0xF) {
                    vdp.status |= 0x20;
                    continue;
                }
                line_s[p] = v;
                if (tp) ref_s[p] = key;
            }
        }
        // Table size depends on the mode: a link of 70 continues the walk with 80 entries but ends
        // it with 64.
        if (link == 0 || link >= entries) break;
        n = link;
    }
}

/* The whole line, as vdp_render_line draws it. */
void render_line(int line, uint32_t *row)
{
    int extra = vdp_opts.widescreen;
    if (extra < 0) extra = 0;
    if (extra > 80) extra = 80;
    // After the clamp, extra is even and at most 80, so a line never exceeds 320 + 160 = 480
    // pixels, the row stride run_frame uses.
    extra &= ~1;
    int width = vdp_screen_width();
    int len = width + 2 * extra;
    bool capture = vdp_opts.capture && line < HD_ROWS;
    bool tp = vdp_opts.texpack;
    uint16_t backdrop = vdp.cram[vdp.reg[7] & 0x3F];

    if (line == 0) {
        bool h40 = width == 320;
        uint32_t sat = (uint32_t)(vdp.reg[5] & (h40 ? 0x7E : 0x7F)) * 512;
        std::memset(player_entry, 0, sizeof player_entry);
        int n = h40 ? 80 : 64;
        if (sat + (uint32_t)n * 8 <= 65536) vdp_hooks.player_entries(vdp.vram + sat, n, player_entry);
        if (tp) vdp_hooks.pack_frame();
        if (capture) vdp_capture_frame_start(len, extra, vdp_opts.sides_masked);
    }
    if (capture) vdp_capture_line_start(line, backdrop, hscroll(line, 0), hscroll(line, 1));

    // With the display off the whole row gets the backdrop, margins included even when masked.
    // Sprites are not walked, so no status bit changes, and the capture gets a line start without
    // a line end.
    if (!(vdp.reg[1] & 0x40)) {
        uint32_t c = rgb(backdrop, 1);
        for (int i = 0; i < len; i++) row[i] = c;
        return;
    }

    std::memset(line_s, 0, (size_t)len);
    if (tp) std::memset(ref_s, 0, (size_t)len * sizeof ref_s[0]);
    draw_plane(line_b, len, extra, line, (uint32_t)(vdp.reg[4] & 7) * 0x2000, 1);
    draw_plane(line_a, len, extra, line, (uint32_t)((vdp.reg[2] >> 3) & 7) * 0x2000, 0);
    draw_window(len, extra, line, capture);
    draw_sprites(len, extra, line, capture);
    // Hiding comes after drawing, so sprite status bits and captured sprite pixels stay as if the
    // layer were shown. Hiding plane A also removes the window, which shares its buffer.
    if (vdp_opts.hide_layers & 1) std::memset(line_a, 0, (size_t)len);
    if (vdp_opts.hide_layers & 2) std::memset(line_b, 0, (size_t)len);
    if (vdp_opts.hide_layers & 4) std::memset(line_s, 0, (size_t)len);

    /* Layer words of every byte value under this line's CRAM. */
    layer_pixel word[256];
    for (int v = 0; v < 256; v++) {
        uint32_t idx = (uint32_t)v & 15;
        // Byte 0x65 (priority, palette 2, index 5) becomes cram[0x25] | 0x650000. Index 0 gets
        // colour 0 but keeps its upper bits.
        word[v] = (idx ? vdp.cram[v & 0x3F] : 0u) | idx << 16 | (uint32_t)(v & 0x30) << 16 |
                  (uint32_t)(v & 0xC0) << 16;
    }
    static layer_pixel wa[HD_COLS], wb[HD_COLS], ws[HD_COLS];
    for (int i = 0; i < len; i++) {
        wa[i] = word[line_a[i]];
        wb[i] = word[line_b[i]];
        ws[i] = word[line_s[i] & 0x7F];
    }
    uint8_t sh = (vdp.reg[12] >> 3) & 1;
    vdp_compose_row(wa, wb, ws, backdrop, sh, row, len);
    if (capture) {
        uint8_t flags = HD_LINE_DRAWN | (sh ? HD_LINE_SH : 0) | (vdp.reg[11] & 4 ? HD_LINE_VS2 : 0);
        vdp_capture_line_end(line, flags, wa, wb, ws, ref_a, ref_b, ref_s, len);
    }
    // Blacks out the output row only; the layer words were already captured with their margins.
    if (extra && vdp_opts.sides_masked) {
        for (int i = 0; i < extra; i++) row[i] = row[len - 1 - i] = 0;
    }
}

} // namespace reference

// Xorshift generator: state 0 would yield zeros forever, so it must be seeded with a nonzero
// value.
struct rng {
    uint64_t s;
    uint32_t next(void)
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return (uint32_t)(s >> 16);
    }
    uint32_t below(uint32_t n) { return next() % n; }
    bool chance(uint32_t percent) { return below(100) < percent; }
};

/* A sprite table whose walk mostly visits on-screen sprites, with some
** broken links, zero-x maskers and HUD-shaped attributes. */
void random_sprites(rng &r)
{
    bool h40 = vdp_screen_width() == 320;
    uint32_t sat = (uint32_t)(vdp.reg[5] & (h40 ? 0x7E : 0x7F)) * 512;
    // Writes 80 entries even when the mode walks only 64; links from 64 up then end the walk
    // there.
    int n = 80;
    for (int i = 0; i < n; i++) {
        uint32_t e = sat + (uint32_t)i * 8;
        put16(e, (uint16_t)(r.chance(90) ? 128 - 32 + r.below(290) : r.next()));
        vdp.vram[(e + 2) & 0xFFFF] = (uint8_t)r.next();
        int link = r.chance(92) ? i + 1 : r.chance(50) ? 0 : (int)r.below(128);
        vdp.vram[(e + 3) & 0xFFFF] = (uint8_t)(link >= n ? 0 : link);
        uint16_t attr = (uint16_t)r.next();
        if (r.chance(20)) attr |= 0x8780;
        put16(e + 4, attr);
        // Nonzero x values mostly fall between 96 and 495, which is -32 to 367 on screen, so
        // sprites cross both edges and reach into the margins.
        int x = r.chance(8) ? 0 : r.chance(10) ? (int)r.below(512) : 128 - 32 + (int)r.below(400);
        put16(e + 6, (uint16_t)x);
    }
}

void random_registers(rng &r)
{
    static const uint8_t r12[] = {0x00, 0x81, 0x08, 0x89, 0x01, 0x80};
    static const uint8_t r16[] = {0x00, 0x01, 0x03, 0x10, 0x11, 0x30, 0x02, 0x13, 0x31, 0x33};
    for (int i = 0; i < 24; i++) vdp.reg[i] = (uint8_t)r.next();
    vdp.reg[1] = (uint8_t)((r.chance(95) ? 0x40 : 0) | (r.chance(50) ? 0x08 : 0));
    vdp.reg[11] = (uint8_t)r.below(8);
    vdp.reg[12] = r12[r.below(sizeof r12)];
    vdp.reg[16] = r16[r.below(sizeof r16)];
    // Keeps the side bit and the five position bits; zero in most states, so the planes are not
    // usually covered.
    vdp.reg[17] = (uint8_t)(r.chance(60) ? 0 : r.next() & 0x9F);
    vdp.reg[18] = (uint8_t)(r.chance(60) ? 0 : r.next() & 0x9F);
}

void random_state(rng &r)
{
    vdp_reset();
    for (uint8_t &b : vdp.vram) {
        /* Many zero nibbles, so planes show gaps and sprites collide and miss. */
        uint32_t v = r.next();
        // Each bit survives both ANDed bytes one time in four, and 30 percent of the bytes are
        // cleared outright, leaving about half of all nibbles zero.
        b = (uint8_t)(v & (v >> 8) & (r.chance(30) ? 0 : 0xFF));
    }
    for (uint16_t &c : vdp.cram) c = (uint16_t)(r.next() & 0x0EEE);
    for (uint16_t &s : vdp.vsram) s = (uint16_t)(r.next() & 0x07FF);
    random_registers(r);
    // Must follow the VRAM fill, which would overwrite the table, and the registers, which place
    // it.
    random_sprites(r);
    vdp.status = (uint16_t)(r.next() & 0x60);

    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    vdp_opts.widescreen = r.chance(50) ? 0 : (int)r.below(41) * 2;
    vdp_opts.no_sprite_limit = r.chance(25);
    vdp_opts.sides_masked = r.chance(30);
    vdp_opts.hide_layers = r.chance(20) ? (int)r.below(8) : 0;
    vdp_opts.capture = r.chance(80);
    vdp_opts.texpack = r.chance(30);
    use_line_knobs();
    use_owner_knobs();
    use_pack_knobs();
    pack_knob.image = (uint16_t)(r.chance(30) ? 0 : r.next());
    for (int i = 0; i < 80; i++) {
        owner_knob.owned[i] = r.chance(30);
        owner_knob.hero[i] = r.chance(10);
    }
}

/* Between lines the game rewrites things: the same changes for both runs. */
void change_between_lines(rng &r)
{
    if (r.chance(90)) return;
    switch (r.below(6)) {
    case 0: vdp.cram[r.below(64)] = (uint16_t)(r.next() & 0x0EEE); break;
    case 1: vdp.vsram[r.below(40)] = (uint16_t)(r.next() & 0x07FF); break;
    case 2: random_sprites(r); break;
    // Changes a single byte within the 640 bytes of an 80-entry table, so a renderer that keeps
    // sprite data across lines has to notice it.
    case 3: vdp.vram[(vdp.reg[5] & 0x7E) * 512 + r.below(640)] = (uint8_t)r.next(); break;
    case 4: vdp.reg[12] ^= 0x08; break;
    default: vdp.reg[1] ^= r.chance(50) ? 0x40 : 0; break;
    }
}

struct frame_result {
    std::vector<uint32_t> rows;
    vdp_state state;
    int serial, pack_frames;
    std::unique_ptr<hd_source_frame> capture = std::make_unique<hd_source_frame>();
};

// Both runs must draw the same random numbers in the same order, so everything that uses r sits
// outside the choice of renderer.
void run_frame(uint64_t seed, bool model, frame_result &out)
{
    rng r{seed * 0x9E3779B97F4A7C15ull + 1};
    random_state(r);
    vdp_color_refresh();
    int lines = vdp_screen_height();
    // Columns beyond the line's width keep this fill in both runs, so a write past the end shows
    // up as a mismatch.
    out.rows.assign((size_t)lines * 480, 0xDEADBEEF);
    for (int l = 0; l < lines; l++) {
        if (model)
            reference::render_line(l, out.rows.data() + (size_t)l * 480);
        else
            vdp_render_line(l, out.rows.data() + (size_t)l * 480);
        change_between_lines(r);
    }
    out.state = vdp;
    out.serial = hd_serial;
    out.pack_frames = pack_knob.frames;
    std::memcpy(out.capture.get(), &hd_frame, sizeof hd_frame);
}

TEST(VdpRenderModel, RandomFramesMatchThePlainModel)
{
    auto before = std::make_unique<hd_source_frame>();
    frame_result want, got;
    int tone = vdp_opts.color_tone, blind = vdp_opts.color_blind;
    for (uint64_t seed = 1; seed <= 150; seed++) {
        /* Alternate colour tables so graded lookups are compared too. */
        vdp_opts.color_tone = (int)(seed % 4);
        vdp_opts.color_blind = (int)(seed / 4 % 4);
        // Capture content left from earlier frames takes part in the byte comparison, so both runs
        // must start from the same hd_frame and hd_serial.
        std::memcpy(before.get(), &hd_frame, sizeof hd_frame);
        int serial = hd_serial;
        run_frame(seed, true, want);
        std::memcpy(&hd_frame, before.get(), sizeof hd_frame);
        hd_serial = serial;
        run_frame(seed, false, got);
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        ASSERT_EQ(want.rows.size(), got.rows.size());
        for (size_t i = 0; i < want.rows.size(); i++)
            ASSERT_EQ(got.rows[i], want.rows[i]) << "line " << i / 480 << " x " << i % 480;
        ASSERT_EQ(got.state.status, want.state.status);
        // Covers the whole state, so a renderer that disturbs VRAM, registers or scroll memory
        // fails even when its pixels match.
        ASSERT_EQ(std::memcmp(&got.state, &want.state, sizeof want.state), 0);
        ASSERT_EQ(got.serial, want.serial);
        ASSERT_EQ(got.pack_frames, want.pack_frames);
        const uint8_t *a = (const uint8_t *)want.capture.get(), *b = (const uint8_t *)got.capture.get();
        if (std::memcmp(a, b, sizeof(hd_source_frame)) != 0)
            for (size_t i = 0; i < sizeof(hd_source_frame); i++)
                if (a[i] != b[i]) FAIL() << "capture differs at byte " << i;
    }
    vdp_opts.color_tone = tone;
    vdp_opts.color_blind = blind;
    vdp_color_refresh();
}

} // namespace
