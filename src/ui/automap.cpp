/*
** Automap: area identity from game RAM, painting the captured background
** into quarter-scale area pictures, the Map card's drawing, and
** automap.bin. The loader trusts nothing in the file: the record count is
** held at 160, every side at 640, and a record is taken only once all its
** pixels have been read.
*/
#include "automap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bus.h"
#include "file_io.h"
#include "game_ram.h"
#include "ui_internal.h"
#include "user_file.h"
#include "vdp.h"

// Keeps one low-resolution picture per game area and moves pixels through it in both directions.
// Each played frame hashes game RAM into an area id, finds or takes that area's slot in the shared
// table `automap`, and paints a sparse sample of the captured planes there. Drawing reads only the
// slot named by `here`, so it shows nothing until a frame has set it; loading and resetting clear
// it again. Saving and loading pass the same table through a little-endian file, and loading
// merges into the areas already held instead of replacing them.
automap_state automap = {{}, 0, -1, 0, 0, -1.0f, -1.0f};

static uint32_t ram_byte(uint32_t address)
{
    return bus.ram[game_ram_at(address)];
}

static uint32_t ram_word(uint32_t address)
{
    // The byte at the lower address is the high one, the 68000's order: bytes 01 40 read as
    // 0x0140, which is 320.
    return ram_byte(address) << 8 | ram_byte(address + 1);
}

// Ids are stored in automap.bin and compared by find_area, so any change to the bytes, their order
// or the mixing orphans every saved picture.
uint32_t automap_area_id(void)
{
    const uint32_t prime = 16777619u;
    uint32_t h = 0x811C9DC5u;
    for (uint32_t a = GAME_AREA_ID; a < GAME_AREA_ID + 8; a++) h = (h ^ ram_byte(a)) * prime;
    h = (h ^ ram_word(GAME_CAMERA_LIMIT)) * prime;
    // The zero test can come before the last multiplication: the prime is odd, so modulo 2^32 only
    // 0 multiplies to 0.
    uint32_t last = h ^ ram_word(GAME_MAP_HEIGHT);
    return last == 0 ? 1 : last * prime;
}

void automap_area_size(uint32_t* width, uint32_t* height)
{
    // A limit of 0 still gives 80 x 56, so a side is never 0. A camera limit of 2240 gives exactly
    // 640; anything larger is held there and the far part of the area goes unpainted.
    uint32_t w = (ram_word(GAME_CAMERA_LIMIT) + 320) / 4, h = (ram_word(GAME_MAP_HEIGHT) + 224) / 4;
    const uint32_t most = AUTOMAP_MAX_SIDE;
    *width = w < most ? w : most;
    *height = h < most ? h : most;
}

static int find_area(uint32_t id)
{
    for (int i = 0; i < automap.count; i++)
        if (automap.areas[i].id == id) return i;
    return -1;
}

/* The slot a new area goes into: the next free one, else the one used
** longest ago (the first of equals), its picture freed. */
static int take_slot(void)
{
    // The slot counts as used from here on, so the caller has to fill in its id, size and picture.
    if (automap.count < AUTOMAP_AREAS) return automap.count++;
    int oldest = 0;
    for (int i = 1; i < AUTOMAP_AREAS; i++)
        if (automap.areas[i].last_use < automap.areas[oldest].last_use) oldest = i;
    automap_area& a = automap.areas[oldest];
    std::free(a.pixels);
    // automap_load frees the slot's picture once more before storing its own; the null makes that
    // second free do nothing.
    a.pixels = nullptr;
    a.id = 0;
    return oldest;
}

/* The background pixel that shows at one position, 0 for none: plane A
** unless it is low and plane B is high, plane B where A is transparent. */
static uint32_t shown_background(uint32_t a, uint32_t b)
{
    // Bits 16 to 19 equal to 0 mean transparent and bit 22 means high priority. With both planes
    // opaque, B wins only when A is low and B is high; equal priorities show A.
    bool a_opaque = (a >> 16 & 0xF) != 0, b_opaque = (b >> 16 & 0xF) != 0;
    bool a_high = (a >> 22 & 1) != 0, b_high = (b >> 22 & 1) != 0;
    if (a_opaque) return (!a_high && b_opaque && b_high) ? b : a;
    return b_opaque ? b : 0;
}

uint16_t automap_rgb565(uint32_t rgb)
{
    // Example: 0x00FF8040 gives 31, 32 and 8, stored as 0xFC08. Dark colours such as 0x00070307
    // also reduce to 0 and become 1, so they still count as seen.
    uint32_t c = (rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F);
    return static_cast<uint16_t>(c ? c : 1);
}

// Takes one source pixel from each 4 x 4 block, near its middle, without averaging. With cam_y
// 100, row 2 lands at 25.5 and so in picture row 25. Newer samples overwrite older ones.
static void paint(const hd_source_frame* frame, automap_area& area, float cam_x, float cam_y)
{
    int rows = frame->height < HD_ROWS ? frame->height : HD_ROWS;
    int cols = frame->width < HD_COLS ? frame->width : HD_COLS;
    for (int y = 2; y < rows; y += 4) {
        float wy = (y + cam_y) / 4.0f;
        // Tested before the cast, since converting a negative float to size_t is undefined; the
        // negated form also rejects NaN.
        if (!(wy >= 0.0f) || wy >= static_cast<float>(area.height)) continue;
        uint16_t* out = area.pixels + static_cast<size_t>(wy) * area.width;
        for (int x = 2; x < cols; x += 4) {
            // Subtracting the margin makes frame column `extra` the one at cam_x: x 18, margin 16
            // and cam_x 200 give 50.5, column 50.
            float wx = (x - frame->extra + cam_x) / 4.0f;
            if (!(wx >= 0.0f) || wx >= static_cast<float>(area.width)) continue;
            uint32_t px = shown_background(frame->a[y][x], frame->b[y][x]);
            if (!px) continue;
            uint32_t rgb = vdp_color_rgb(static_cast<uint16_t>(px));
            // A colour of 0 is skipped like a transparent pixel, so whatever was painted there
            // earlier stays.
            if (!rgb) continue;
            out[static_cast<size_t>(wx)] = automap_rgb565(rgb);
        }
    }
}

void automap_frame(const hd_source_frame* frame, int in_game, float cam_x, float cam_y)
{
    if (!in_game || !frame || frame->width <= 0 || frame->height <= 0) return;
    uint32_t id = automap_area_id(), w, h;
    automap_area_size(&w, &h);
    int i = find_area(id);
    if (i < 0) {
        i = take_slot();
        automap_area& a = automap.areas[i];
        a.id = id;
        a.width = w;
        a.height = h;
        a.last_use = ++automap.clock_;
        // Zeroed memory is required: 0 is the mark for a pixel not yet seen.
        a.pixels = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(w) * h, sizeof(uint16_t)));
        if (!a.pixels) {
            a.id = 0;
            automap.here = -1;
            return;
        }
    } else {
        automap.areas[i].last_use = ++automap.clock_;
    }
    automap.here = i;
    // With a player width of 0 the marker keeps its last position. Otherwise it sits at the middle
    // of the box, 4 pixels above its bottom edge.
    if (vdp_player_w != 0) {
        automap.ilo_wx = vdp_player_x + vdp_player_w / 2 + cam_x;
        automap.ilo_wy = vdp_player_y + vdp_player_h - 4 + cam_y;
    }
    // The marker and the current area are updated on every played frame, only the painting waits.
    // A new area can therefore be current while its picture is still empty, which automap_draw
    // answers with false.
    if ((++automap.frame_n & 3) != 0) return;
    paint(frame, automap.areas[i], cam_x, cam_y);
}

bool automap_draw(float x, float y, float w, float h, float t, float alpha)
{
    if (automap.here < 0) return false;
    const automap_area& a = automap.areas[automap.here];
    if (!a.pixels) return false;
    // The bounds start inside out, so the first seen pixel sets all four and c1 stays -1 when
    // there is none.
    int c0 = static_cast<int>(a.width), c1 = -1, r0 = static_cast<int>(a.height), r1 = -1;
    for (int r = 0; r < static_cast<int>(a.height); r++) {
        const uint16_t* row = a.pixels + static_cast<size_t>(r) * a.width;
        for (int c = 0; c < static_cast<int>(a.width); c++) {
            if (!row[c]) continue;
            if (c < c0) c0 = c;
            if (c > c1) c1 = c;
            r1 = r;
            if (r0 > r) r0 = r;
        }
    }
    if (c1 < 0) return false;
    int mw = c1 - c0 + 1, mh = r1 - r0 + 1;
    // The smaller ratio keeps the whole seen part inside the box: 80 x 56 pixels in a 400 x 400
    // box get scale 5, not 7.1.
    float s = w / mw;
    if (h / mh < s) s = h / mh;
    if (s > 6.0f) s = 6.0f;
    float left = x + (w - mw * s) / 2.0f, top = y + (h - mh * s) / 2.0f;
    float dev = s * ui_s; /* device pixels per map pixel */
    float px0 = ui_x(left), py0 = ui_y(top);
    ui_box rows = ui_box_rows(top, top + mh * s), cols = ui_box_cols(left, left + mw * s);
    if (ui_clip(&rows, ui_h) && ui_clip(&cols, ui_w))
        for (int py = rows.lo; py <= rows.hi; py++) {
            // Works backwards from the centre of each device pixel to its map pixel, which leaves
            // no gaps at fractional scales. The range checks catch rounding at the box edges.
            int r = ui_trunc((py + 0.5f - py0) / dev);
            if (r < 0 || r >= mh) continue;
            const uint16_t* row = a.pixels + static_cast<size_t>(r0 + r) * a.width + c0;
            for (int px = cols.lo; px <= cols.hi; px++) {
                int c = ui_trunc((px + 0.5f - px0) / dev);
                if (c < 0 || c >= mw || !row[c]) continue;
                uint16_t v = row[c];
                ui_rgb col{(v >> 11) / 31.0f, (v >> 5 & 0x3F) / 63.0f, (v & 0x1F) / 31.0f};
                ui_blend_px(px, py, col, alpha);
            }
        }
    if (automap.ilo_wx >= 0.0f) {
        float R = 7.0f * ui_s;
        // World position to map pixel, less the cropped corner, then scaled like the picture, so
        // the marker stays on its spot as the seen part grows.
        float cx = px0 + (automap.ilo_wx / 4.0f - c0) * dev, cy = py0 + (automap.ilo_wy / 4.0f - r0) * dev;
        ui_rgb gold = ui_rgb8(255, 210, 74), rim = ui_rgb8(20, 12, 8);
        // Swings between 0.2 and 1.0 times alpha; the dark rim does not pulse.
        float pulse = (0.6f + 0.4f * std::sin(6.0f * t)) * alpha;
        int x0 = ui_trunc(cx - R) - 1, x1 = ui_trunc(cx + R) + 1, y0 = ui_trunc(cy - R) - 1, y1 = ui_trunc(cy + R) + 1;
        for (int py = y0; py <= y1; py++)
            for (int px = x0; px <= x1; px++) {
                float dx = px + 0.5f - cx, dy = py + 0.5f - cy, d = std::sqrt(dx * dx + dy * dy);
                if (d < 0.6f * R)
                    ui_blend_px(px, py, gold, pulse);
                else if (d < R)
                    ui_blend_px(px, py, rim, 0.8f * alpha);
            }
    }
    return true;
}

static void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

static uint32_t get32(const uint8_t* p)
{
    // The casts come first because shifting a promoted byte of 0x80 or more by 24 would overflow
    // int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

static bool usable(const automap_area& a)
{
    return a.id != 0 && a.pixels && a.width >= 1 && a.width <= AUTOMAP_MAX_SIDE && a.height >= 1 &&
           a.height <= AUTOMAP_MAX_SIDE;
}

static bool write_areas(FILE* f, void*)
{
    uint8_t head[12];
    std::memcpy(head, "SVAM", 4);
    put32(head + 4, 1);
    uint32_t n = 0;
    // The count and the loop below must use the same test, or the header would announce more or
    // fewer records than follow.
    for (int i = 0; i < automap.count; i++) n += usable(automap.areas[i]);
    put32(head + 8, n);
    if (std::fwrite(head, 1, sizeof head, f) != sizeof head) return false;
    // Fits the widest row because usable() refuses widths above 640.
    uint8_t row[AUTOMAP_MAX_SIDE * 2];
    for (int i = 0; i < automap.count; i++) {
        const automap_area& a = automap.areas[i];
        if (!usable(a)) continue;
        put32(head, a.id);
        put32(head + 4, a.width);
        put32(head + 8, a.height);
        if (std::fwrite(head, 1, sizeof head, f) != sizeof head) return false;
        for (uint32_t r = 0; r < a.height; r++) {
            const uint16_t* src = a.pixels + static_cast<size_t>(r) * a.width;
            for (uint32_t c = 0; c < a.width; c++) {
                row[2 * c] = static_cast<uint8_t>(src[c]);
                row[2 * c + 1] = static_cast<uint8_t>(src[c] >> 8);
            }
            if (std::fwrite(row, 2, a.width, f) != a.width) return false;
        }
    }
    return true;
}

bool automap_save(const char* dir)
{
    char path[1200];
    return user_file_path(path, sizeof path, dir, "automap.bin") && user_file_write(path, write_areas, nullptr, false);
}

/* One record's pixels, read whole into a new picture; null on a short
** read or when memory runs out. */
static uint16_t* read_picture(FILE* f, uint32_t w, uint32_t h)
{
    size_t n = static_cast<size_t>(w) * h;
    uint16_t* px = static_cast<uint16_t*>(std::malloc(n * sizeof(uint16_t)));
    if (!px) return nullptr;
    if (std::fread(px, sizeof(uint16_t), n, f) != n) {
        std::free(px);
        return nullptr;
    }
    uint8_t* b = reinterpret_cast<uint8_t*>(px);
    // Converts in place: each word is rebuilt from its own two bytes before they are overwritten,
    // so bytes 34 12 become 0x1234 on any host.
    for (size_t i = 0; i < n; i++) px[i] = static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8);
    return px;
}

void automap_load(const char* dir)
{
    char path[1200];
    std::snprintf(path, sizeof path, "%sautomap.bin", dir ? dir : "");
    automap.here = -1;
    FILE* f = file_open_read(path, nullptr);
    if (!f) return;
    uint8_t head[12];
    if (std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(head, "SVAM", 4) == 0 &&
        get32(head + 4) == 1) {
        uint32_t n = get32(head + 8);
        if (n > AUTOMAP_AREAS) n = AUTOMAP_AREAS;
        for (uint32_t k = 0; k < n; k++) {
            if (std::fread(head, 1, sizeof head, f) != sizeof head) break;
            uint32_t id = get32(head), w = get32(head + 4), h = get32(head + 8);
            // Stops instead of skipping, because without a believable size the start of the next
            // record is unknown. The limits also cap one picture at 819200 bytes.
            if (id == 0 || w == 0 || h == 0 || w > AUTOMAP_MAX_SIDE || h > AUTOMAP_MAX_SIDE) break;
            int i = find_area(id);
            if (i >= 0 && (automap.areas[i].width != w || automap.areas[i].height != h)) break;
            // Read before a slot is taken, so a short file neither evicts an area nor damages a
            // known one.
            uint16_t* px = read_picture(f, w, h);
            if (!px) break;
            if (i < 0) i = take_slot();
            automap_area& a = automap.areas[i];
            std::free(a.pixels);
            a.id = id;
            a.width = w;
            a.height = h;
            a.pixels = px;
            // Use stamps are not saved; records get new ones in file order, so the earlier ones
            // are replaced first.
            a.last_use = ++automap.clock_;
        }
    }
    std::fclose(f);
    automap.here = -1;
}

void automap_reset(void)
{
    // Covers all slots, not just the counted ones, so no old stamp outlives the restarted use
    // counter.
    for (automap_area& a : automap.areas) {
        std::free(a.pixels);
        a = automap_area{};
    }
    automap.count = 0;
    automap.here = -1;
    automap.clock_ = 0;
    automap.frame_n = 0;
    automap.ilo_wx = automap.ilo_wy = -1.0f;
}
