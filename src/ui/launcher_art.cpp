/*
** Launcher art capture: loads the ROM for the launcher, then reads the
** armlet and logo from the version's SVA4 cache or runs the game headless
** to find them (every fourth frame checked against colour-count rules),
** and caches them once found.
*/
#include "launcher_art.h"

#include "bus.h"
#include "file_io.h"
#include "io.h"
#include "machine.h"
#include "rom.h"
#include "settings.h"
#include "user_file.h"
#include "vdp.h"
#include "widescreen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Checks the ROM named in the settings and supplies two cut-out pictures taken from it.
// art_prepare is the way in: it frees both images, loads the ROM and tries the cache, and
// otherwise calls capture, which runs armlet_pass and, for the "us" version, logo_pass. Each pass
// renders chosen frames into art_fb, reduces them to colour counts and hands an accepted frame to
// the matching cut function. The passes drive the one global machine, so capture puts the battery
// RAM and video options aside and restores them afterwards.
uint8_t rom_ok;
art_image armlet, logo;
long art_frames_run;

static uint32_t art_fb[ART_FB_W * ART_FB_H];

/* ROM paths whose capture found nothing in this run: not captured again. */
enum { ART_FAILED_MAX = 8 };
// Matched by the exact path text, so the same ROM under another path is tried again. Entries are
// never removed; once all 8 are used, further failures go unrecorded.
static char failed_paths[ART_FAILED_MAX][1024];
static int failed_count;

static inline int ch_r(uint32_t p) { return p >> 16 & 0xFF; }
static inline int ch_g(uint32_t p) { return p >> 8 & 0xFF; }
static inline int ch_b(uint32_t p) { return p & 0xFF; }
// All three channels must be at most 28: 0x1C1C1C is dark, 0x1D0000 is not.
static inline bool is_dark(uint32_t p) { return ch_r(p) <= 28 && ch_g(p) <= 28 && ch_b(p) <= 28; }
// Yellow and orange count as well as red: 0xC8C800 passes because green may equal red, while white
// fails because red must beat blue by more than 50.
static inline bool is_reddish(uint32_t p)
{
    return ch_r(p) > 100 && ch_r(p) >= ch_g(p) && ch_r(p) > ch_b(p) + 50;
}
// Red must trail both other channels by more than 12, so cyan passes but pure 0x0000FF does not,
// its green being 0.
static inline bool is_bluish(uint32_t p) { return ch_r(p) + 12 < ch_g(p) && ch_r(p) + 12 < ch_b(p); }
// A slight warm bias is enough, so greys, white and black fail, their red being equal to their
// blue.
static inline bool is_logo(uint32_t p) { return ch_r(p) >= ch_b(p) + 6; }

void art_free(art_image *image)
{
    std::free(image->pixels);
    std::free(image->mask);
    *image = art_image{};
}

// The size is set only after both buffers exist, so a failure leaves the image absent. The new
// buffers are not initialised.
static bool art_alloc(art_image *image, int w, int h)
{
    art_free(image);
    image->pixels = static_cast<uint32_t *>(std::malloc(sizeof(uint32_t) * w * h));
    image->mask = static_cast<uint8_t *>(std::malloc((size_t)w * h));
    if (!image->pixels || !image->mask) {
        art_free(image);
        return false;
    }
    image->width = w;
    image->height = h;
    return true;
}

bool art_cache_path(const char *base, char *out, size_t size)
{
    char name[64];
    game_file_name(name, sizeof name, "launcher_art.cache");
    return user_file_path(out, size, base, name);
}

/* ---- cache file ---- */

struct cache_reader {
    const uint8_t *p;
    size_t left;
};

// All or nothing: a block that does not fit in what is left copies nothing and leaves the cursor
// where it was.
static bool read_bytes(cache_reader *r, void *out, size_t n)
{
    if (r->left < n) return false;
    std::memcpy(out, r->p, n);
    r->p += n;
    r->left -= n;
    return true;
}

// Built byte by byte as little-endian, so the host's byte order does not matter: 40 01 00 00 gives
// 320.
static bool read_i32(cache_reader *r, int32_t *v)
{
    uint8_t b[4];
    if (!read_bytes(r, b, 4)) return false;
    *v = (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
    return true;
}

/* One image record; absent (true) for a 0 size when zero_ok. */
static bool read_image(cache_reader *r, art_image *image, bool zero_ok)
{
    int32_t w, h;
    if (!read_i32(r, &w) || !read_i32(r, &h)) return false;
    // The casts turn a negative size into a huge unsigned one, so one comparison per side rejects
    // it along with oversized values, before memory is asked for.
    if ((uint32_t)w > ART_FB_W || (uint32_t)h > ART_FB_H) return false;
    if (w == 0 || h == 0) return zero_ok;
    if (!art_alloc(image, w, h)) return false;
    size_t n = (size_t)w * h;
    for (size_t i = 0; i < n; i++) {
        uint8_t b[4];
        if (!read_bytes(r, b, 4)) return false;
        image->pixels[i] = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    }
    return read_bytes(r, image->mask, n);
}

// Reads in the order fill_cache writes. The armlet is required, the logo may be a zero-size
// record. The chain stops at the first failed step, and freeing both images then drops a half-read
// one as well as a good armlet followed by a bad logo.
bool art_cache_parse(const uint8_t *data, size_t size, art_image *arm, art_image *lg)
{
    art_free(arm);
    art_free(lg);
    cache_reader r{data, size};
    char magic[4];
    bool ok = read_bytes(&r, magic, 4) && std::memcmp(magic, "SVA4", 4) == 0 && read_image(&r, arm, false) &&
              read_image(&r, lg, true);
    if (!ok) {
        art_free(arm);
        art_free(lg);
    }
    return ok;
}

// Write errors are not reported here; they stay set on the stream, where fill_cache finds them
// with ferror.
static void put_i32(FILE *f, int32_t v)
{
    uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

// A record is width, height, 4 bytes per pixel and 1 mask byte per pixel: 10 x 5 takes 8 + 200 +
// 50 = 258 bytes. An absent image is just two zeros.
static void put_image(FILE *f, const art_image *image)
{
    bool has = image->width > 0 && image->height > 0;
    put_i32(f, has ? image->width : 0);
    put_i32(f, has ? image->height : 0);
    if (!has) return;
    size_t n = (size_t)image->width * image->height;
    for (size_t i = 0; i < n; i++) put_i32(f, (int32_t)image->pixels[i]);
    std::fwrite(image->mask, 1, n, f);
}

struct cache_pair {
    const art_image *arm, *lg;
};

static bool fill_cache(FILE *f, void *context)
{
    const cache_pair *c = static_cast<const cache_pair *>(context);
    std::fwrite("SVA4", 1, 4, f);
    put_image(f, c->arm);
    put_image(f, c->lg);
    return !std::ferror(f);
}

bool art_cache_write(const char *path, const art_image *arm, const art_image *lg)
{
    cache_pair c{arm, lg};
    return user_file_write(path, fill_cache, &c, false);
}

/* ---- picture rules ---- */

void art_armlet_counts(const uint32_t *fb, int *reddish, int *lit, bool *sides_dark)
{
    int r = 0, n = 0;
    bool sides = true;
    for (int y = 0; y < ART_FB_H; y++) {
        const uint32_t *row = fb + y * ART_FB_W;
        for (int x = 0; x < ART_FB_W; x++) {
            r += is_reddish(row[x]);
            n += !is_dark(row[x]);
        }
        // Samples one column in from each edge; a single lit pixel there on any row makes the
        // result false for the whole picture.
        sides = sides && is_dark(row[1]) && is_dark(row[318]);
    }
    *reddish = r;
    *lit = n;
    *sides_dark = sides;
}

/* Copies the rectangle x0..x1, y0..y1 of fb with the mask of `inside`. */
static bool cut(const uint32_t *fb, int x0, int y0, int x1, int y1, bool (*inside)(uint32_t), art_image *out)
{
    // Both corners are inclusive: x 10..19 is 10 wide.
    int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (!art_alloc(out, w, h)) return false;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t p = fb[(y0 + y) * ART_FB_W + x0 + x];
            // Pixels outside the mask keep their colour too, so only the mask tells them apart.
            out->pixels[y * w + x] = p & 0xFFFFFF;
            out->mask[y * w + x] = inside(p) ? 0xFF : 0;
        }
    return true;
}

/* Bounding box of the pixels of rows 0..rows-1 that pass `inside`. */
static bool bounds(const uint32_t *fb, int rows, bool (*inside)(uint32_t), int *x0, int *y0, int *x1, int *y1)
{
    *x0 = ART_FB_W, *y0 = rows, *x1 = -1, *y1 = -1;
    // The box starts inverted, so the first hit sets every side. Rows are visited in order, so the
    // latest hit is the lowest one, and x1 still at -1 means no hit.
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < ART_FB_W; x++)
            if (inside(fb[y * ART_FB_W + x])) {
                if (x < *x0) *x0 = x;
                if (x > *x1) *x1 = x;
                if (y < *y0) *y0 = y;
                *y1 = y;
            }
    return *x1 >= 0;
}

static bool not_dark(uint32_t p) { return !is_dark(p); }

bool art_cut_armlet(const uint32_t *fb, art_image *out)
{
    int x0, y0, x1, y1;
    if (!bounds(fb, ART_FB_H, not_dark, &x0, &y0, &x1, &y1)) return false;
    return cut(fb, x0, y0, x1, y1, not_dark, out);
}

void art_logo_counts(const uint32_t *fb, int *reddish, int *bluish)
{
    int r = 0, b = 0;
    for (int i = 0; i < ART_FB_W * ART_FB_H; i++) {
        // Red counts only in the rows that art_cut_logo searches; blue counts over the whole
        // picture.
        if (i < 140 * ART_FB_W) r += is_reddish(fb[i]);
        b += is_bluish(fb[i]);
    }
    *reddish = r;
    *bluish = b;
}

void art_fill_holes(art_image *image)
{
    int w = image->width, h = image->height;
    if (w <= 2 || h <= 2) return;
    uint8_t *before = static_cast<uint8_t *>(std::malloc((size_t)w * h));
    if (!before) return;
    // Neighbours are judged on this copy, so a pixel filled in this pass cannot help to fill the
    // next one and the fill does not creep along the scan.
    std::memcpy(before, image->mask, (size_t)w * h);
    for (int y = 1; y < h - 1; y++)
        for (int x = 1; x < w - 1; x++) {
            if (before[y * w + x]) continue;
            int count = 0, first = -1;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int i = (y + dy) * w + x + dx;
                    if ((dx || dy) && before[i]) {
                        count++;
                        if (first < 0) first = i;
                    }
                }
            if (count > 4) {
                image->mask[y * w + x] = 0xFF;
                // The source pixel was inside the mask before the pass, and only pixels outside it
                // are recoloured, so the copied colour is one from the picture.
                image->pixels[y * w + x] = image->pixels[first];
            }
        }
    std::free(before);
}

bool art_cut_logo(const uint32_t *fb, art_image *out)
{
    int x0, y0, x1, y1;
    if (!bounds(fb, 140, is_logo, &x0, &y0, &x1, &y1)) return false;
    if (!cut(fb, x0, y0, x1, y1, is_logo, out)) return false;
    art_fill_holes(out);
    return true;
}

bool art_armlet_accepts(int reddish, int lit, bool sides_dark, int prev)
{
    // Lit pixels must cover less than half of the 71,680. The first check cannot pass: with prev
    // at -1000 the difference is at least 5,001. After that, a count of 4,500 needs a previous one
    // in 4,461..4,539.
    return reddish >= 4001 && lit <= 35839 && sides_dark && std::abs(reddish - prev) <= 39;
}

bool art_logo_accepts(int reddish, int bluish, int prev)
{
    return reddish >= 901 && bluish >= 25001 && std::abs(reddish - prev) <= 19;
}

/* ---- capture ---- */

static void armlet_pass(void)
{
    int prev = -1000;
    for (int i = 0; i < ART_ARMLET_FRAMES; i++) {
        pad_state[0] = 0;
        // Frames 300, 304 and so on are drawn and checked; the others run with no picture buffer.
        bool check = i >= 300 && i % 4 == 0;
        machine_run_frame(check ? art_fb : nullptr, ART_FB_W);
        art_frames_run++;
        if (!check) continue;
        int r, n;
        bool sides;
        art_armlet_counts(art_fb, &r, &n, &sides);
        bool accept = art_armlet_accepts(r, n, sides, prev);
        // Updated on refused checks too, so the comparison is between pictures four frames apart.
        prev = r;
        if (accept) {
            art_cut_armlet(art_fb, &armlet);
            return;
        }
    }
}

static void logo_pass(void)
{
    int prev = -1000;
    for (int i = 0; i < ART_LOGO_FRAMES; i++) {
        // From frame 500 on, Start is held for 4 frames in each 100 (500..503, 600..603) and
        // released between, so the game gets separate presses.
        pad_state[0] = (i >= 500 && i % 100 < 4) ? PAD_START : 0;
        bool check = i >= 300 && i % 4 == 0;
        machine_run_frame(check ? art_fb : nullptr, ART_FB_W);
        art_frames_run++;
        if (!check) continue;
        int r, b;
        art_logo_counts(art_fb, &r, &b);
        bool accept = art_logo_accepts(r, b, prev);
        prev = r;
        if (accept) {
            pad_state[0] = 0;
            art_cut_logo(art_fb, &logo);
            return;
        }
    }
}

static bool failed_before(const char *path)
{
    for (int i = 0; i < failed_count; i++)
        if (std::strcmp(failed_paths[i], path) == 0) return true;
    return false;
}

static void capture(void)
{
    int width = vdp_opts.widescreen, tone = vdp_opts.color_tone, blind = vdp_opts.color_blind;
    uint8_t masked = vdp_opts.sides_masked;
    // The colour rules use fixed thresholds and a 320-pixel row, so widening and colour changes
    // are switched off before the reset.
    vdp_opts.widescreen = 0;
    vdp_opts.color_tone = 0;
    vdp_opts.color_blind = 0;
    widescreen_patches(0);
    static uint8_t sram[BUS_SRAM_SIZE];
    std::memcpy(sram, bus.sram, sizeof sram);
    // Hides the user's saved game from the run, so the opening does not depend on it.
    std::memset(bus.sram, 0xFF, sizeof bus.sram);
    machine_reset();
    armlet_pass();
    // The logo pass counts its frames from a reset, not from where the armlet pass stopped.
    machine_reset();
    bool us = game && std::strcmp(game->id, "us") == 0;
    if (us) logo_pass();
    std::memcpy(bus.sram, sram, sizeof sram);
    vdp_opts.widescreen = width;
    vdp_opts.sides_masked = masked;
    vdp_opts.color_tone = tone;
    vdp_opts.color_blind = blind;
    widescreen_patches(width);
    pad_state[0] = 0;
}

void art_prepare(void)
{
    art_free(&armlet);
    art_free(&logo);
    rom_ok = 0;
    if (!settings.rom_path[0]) return;
    // A null result means success; otherwise it is the error text.
    rom_ok = bus_load_rom(settings.rom_path) == nullptr;
    if (!rom_ok) return;
    char path[1100];
    if (!art_cache_path(base_dir, path, sizeof path)) return;
    size_t size = 0;
    uint8_t *data = file_read_all(path, 12, 64u << 20, &size);
    if (data) {
        bool ok = art_cache_parse(data, size, &armlet, &logo);
        std::free(data);
        if (ok) return;
        std::fprintf(stderr, "%s is damaged: capturing the art again\n", path);
    }
    // Comes after the cache attempt, so a path that failed earlier can still use a readable cache.
    if (failed_before(settings.rom_path)) return;
    capture();
    bool us = std::strcmp(game->id, "us") == 0;
    // Only the "us" version needs the logo as well. A partial find stays in memory until the next
    // art_prepare frees it, but it is not cached and its path is noted as failed.
    if (armlet.width > 0 && (!us || logo.width > 0)) {
        art_cache_write(path, &armlet, &logo);
    } else if (failed_count < ART_FAILED_MAX) {
        std::snprintf(failed_paths[failed_count++], sizeof failed_paths[0], "%s", settings.rom_path);
    }
}
