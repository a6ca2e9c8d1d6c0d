/*
** The widescreen routine overrides. The game streams only the 40 map
** columns it shows into its scroll planes; in widescreen five of its map
** routines are replaced by native ones that stream `widescreen_pad` more
** cells at each side. Each override works on the game's map layer record (A3), writes
** the plane through the VDP ports, charges one lump of cycles and returns
** as the game's RTS would. Also owns the patch parameters widescreen sets
** and the VDP's per-frame side mask.
*/
#include "widescreen.h"

#include "console_owner.h"
#include "game_ram.h"
#include "m68kcpu.h"
#include "native_mem.h"
#include "patches.h"
#include "recomp.h"
#include "rom.h"
#include "vdp.h"

int widescreen_pad;

/* Offsets of the map layer record. */
enum : uint32_t {
    L_CAM_X = 0,
    L_CAM_Y = 4,
    L_MAP_COL = 8,
    L_MAP_ROW = 10,
    L_PLANE_POS = 12,
    L_MAP_BANK = 22,
    L_MAP_ADDR = 24,
    L_NAME_TABLE = 26,
    L_STEP_X = 28,
    L_STEP_Y = 30,
    L_WIDTH = 32,
    L_HEIGHT = 34,
    L_ROW_SHIFT = 36,
    L_FLAGS = 39,
};

enum { COST_COLUMN = 2700, COST_ROW = 2200, COST_ROW_PER_PAD = 100, COST_INIT_BLANK = 14468,
       COST_INIT = 47960, COST_CLEAR = 14568, COST_RECT_NONE = 100, COST_RECT = 300,
       COST_RECT_CELL = 30, RECT_SKIP = 238 };

static inline int field_s(uint32_t layer, uint32_t off) { return (int16_t)nat_read16(layer + off); }
static inline uint32_t field_u(uint32_t layer, uint32_t off) { return nat_read16(layer + off); }
static inline void field_set(uint32_t layer, uint32_t off, uint32_t v) { nat_write16(layer + off, v); }

static int visible_rows(void)
{
    return game && game->region == 1 ? 30 : 28;
}

/* a mod m made non-negative; 0 for a map without cells. */
static int mod_pos(int a, int m)
{
    if (m <= 0) return 0;
    int r = a % m;
    return r < 0 ? r + m : r;
}

static void plane_write(uint32_t a, uint32_t v)
{
    a &= 0xFFFF;
    bus_write16(0xC00004, 0x4000 | (a & 0x3FFF));
    bus_write16(0xC00004, a >> 14);
    bus_write16(0xC00000, v & 0xFFFF);
}

uint16_t widescreen_map_cell(uint32_t layer, int x, int y)
{
    int w = field_s(layer, L_WIDTH), h = field_s(layer, L_HEIGHT);
    if (w >= 1 && w <= 40) {
        /* A narrow map repeats, but only across the game's window. */
        if ((uint32_t)(x - field_s(layer, L_MAP_COL)) > 40) return WIDE_BLANK_CELL;
        x = mod_pos(x, w);
    } else if (x < 0 || x >= w) {
        return WIDE_BLANK_CELL;
    }
    if (h <= 0) return WIDE_BLANK_CELL; /* a poked record: nothing to divide by */
    y = mod_pos(y, h);
    uint32_t shift = field_u(layer, L_ROW_SHIFT) & 31;
    uint32_t base = (field_u(layer, L_MAP_BANK) & 0xFF) << 16;
    uint32_t a = base + field_u(layer, L_MAP_ADDR) + 2u * (uint32_t)x + ((uint32_t)y << shift);
    return (uint16_t)nat_read16(a);
}

/* Map column mx into plane column pc, over the rows the picture shows. */
static void draw_column(uint32_t layer, int mx, int pc)
{
    int y0 = field_s(layer, L_MAP_ROW);
    uint32_t nt = field_u(layer, L_NAME_TABLE), p = field_u(layer, L_PLANE_POS);
    int rows = visible_rows();
    for (int i = 0; i <= rows; i++) {
        uint32_t cell = ((((p >> 7) + (uint32_t)i) * 64) & 0x7C0) | ((uint32_t)pc & 0x3F);
        plane_write(nt + cell * 2, widescreen_map_cell(layer, mx, y0 + i));
    }
}

/* The interrupt mask back at 1, as the game leaves it after its VDP access. */
static void interrupt_mask_after_vdp_access(void)
{
    m68ki_set_sr((m68ki_get_sr() & 0xF8FF) | 0x0100);
}

/* The common end of an override: ports, cycles, RTS, then the mask. */
static int32_t finish(bool ports, int cycles, bool lower_mask)
{
    if (ports) {
        m68ki_cpu.da_regs[10] = 0xC00000;
        m68ki_cpu.da_regs[12] = 0xC00004;
    }
    m68ki_remaining_cycles -= cycles;
    uint32_t sp = m68ki_cpu.da_regs[15];
    m68ki_cpu.pc = nat_read32(sp);
    m68ki_cpu.da_regs[15] = sp + 4;
    if (lower_mask) interrupt_mask_after_vdp_access();
    return (int32_t)(m68ki_cpu.pc & 0xFFFFFF);
}

static inline uint32_t layer_reg(void)
{
    return m68ki_cpu.da_regs[11];
}

int32_t widescreen_scroll_column(uint32_t pc)
{
    (void)pc;
    uint32_t layer = layer_reg();
    int w = field_s(layer, L_WIDTH), s = field_s(layer, L_STEP_X), x = field_s(layer, L_MAP_COL);
    uint32_t p = field_u(layer, L_PLANE_POS);
    int x2, mcol, pcol;
    uint32_t p2;
    if (s >= 0) {
        field_set(layer, L_STEP_X, (uint32_t)(s - 1));
        x2 = x + 1;
        if (x + 1 >= w) x2 -= w;
        p2 = (p & 0xF80) | ((p + 2) & 0x7E);
        mcol = x2 + 40 + widescreen_pad;
        pcol = (int)((p2 & 0x7E) >> 1) + 40 + widescreen_pad;
    } else {
        field_set(layer, L_STEP_X, (uint32_t)(s + 1));
        x2 = (x <= 0 ? x + w : x) - 1;
        p2 = (p & 0xF80) | ((p + 0x7E) & 0x7E);
        mcol = x2 - widescreen_pad;
        pcol = (int)((p2 & 0x7E) >> 1) - widescreen_pad;
    }
    field_set(layer, L_MAP_COL, (uint32_t)x2);
    field_set(layer, L_PLANE_POS, p2);
    draw_column(layer, mcol, pcol);
    if (w <= 40) {
        /* A narrow map's copies next to the window move too. */
        int q = (int)((p2 >> 1) & 0x3F);
        draw_column(layer, x2 - 1, q - 1);
        draw_column(layer, x2, q);
        draw_column(layer, x2 + 40, q + 40);
        draw_column(layer, x2 + 41, q + 41);
    }
    return finish(true, COST_COLUMN, false);
}

int32_t widescreen_scroll_row(uint32_t pc)
{
    (void)pc;
    uint32_t layer = layer_reg();
    int h = field_s(layer, L_HEIGHT), s = field_s(layer, L_STEP_Y), y = field_s(layer, L_MAP_ROW);
    uint32_t p = field_u(layer, L_PLANE_POS);
    int rows = visible_rows();
    int y2, map_row;
    uint32_t plane_rows, plane_row;
    if (s < 0) {
        field_set(layer, L_STEP_Y, (uint32_t)(s + 1));
        y2 = (y <= 0 ? y + h : y) - 1;
        plane_rows = (p + 0xF80) & 0xF80;
        map_row = y2;
        plane_row = plane_rows >> 7;
    } else {
        field_set(layer, L_STEP_Y, (uint32_t)(s - 1));
        y2 = y + 1;
        if (y + 1 >= h) y2 -= h;
        plane_rows = (p + 0x80) & 0xF80;
        map_row = y2 + rows;
        plane_row = (plane_rows >> 7) + (uint32_t)rows;
    }
    uint32_t p2 = (p & 0x7E) | plane_rows;
    field_set(layer, L_MAP_ROW, (uint32_t)y2);
    field_set(layer, L_PLANE_POS, p2);
    int x0 = field_s(layer, L_MAP_COL);
    int c0 = (int)((p2 & 0x7E) >> 1);
    uint32_t nt = field_u(layer, L_NAME_TABLE);
    for (int i = -widescreen_pad; i <= widescreen_pad + 40; i++) {
        uint32_t cell = ((uint32_t)(c0 + i) & 0x3F) | ((plane_row & 0x1F) << 6);
        plane_write(nt + cell * 2, widescreen_map_cell(layer, x0 + i, map_row));
    }
    return finish(true, COST_ROW + COST_ROW_PER_PAD * widescreen_pad, false);
}

/* Blank cells over the widened window of a plane at name table nt. */
static void blank_window(uint32_t nt)
{
    int rows = visible_rows();
    for (int i = 0; i <= rows; i++)
        for (int c = -widescreen_pad; c <= widescreen_pad + 40; c++)
            plane_write(nt + (((uint32_t)(2 * c)) & 0x7E) + (uint32_t)i * 128, WIDE_BLANK_CELL);
}

int32_t widescreen_init_layer(uint32_t pc)
{
    (void)pc;
    uint32_t layer = layer_reg();
    static const uint32_t cleared[7] = {14, 16, 12, 8, 10, 28, 30};
    for (uint32_t off : cleared) field_set(layer, off, 0);
    m68ki_cpu.da_regs[10] = 0xC00000;
    m68ki_cpu.da_regs[12] = 0xC00004;
    uint32_t flags = nat_read8(layer + L_FLAGS);
    uint32_t nt = field_u(layer, L_NAME_TABLE);
    if (!(flags & 1)) {
        blank_window(nt);
        return finish(true, COST_INIT_BLANK, true);
    }
    int w = field_s(layer, L_WIDTH), h = field_s(layer, L_HEIGHT);
    int x0 = mod_pos((int16_t)(field_s(layer, L_CAM_X) >> 3), w);
    int y0 = mod_pos((int16_t)(field_s(layer, L_CAM_Y) >> 3), h);
    field_set(layer, L_MAP_COL, (uint32_t)x0);
    field_set(layer, L_MAP_ROW, (uint32_t)y0);
    if (!(flags & 2) && h == 32 && (uint32_t)(uint16_t)w <= 64) {
        flags |= 2;
        nat_write8(layer + L_FLAGS, flags);
    }
    if (flags & 2) {
        for (int i = 0; i < 32; i++)
            for (int j = 0; j < 64; j++) {
                int x = w == 64 ? (x0 + j) % 64 : x0 + j;
                plane_write(nt + (uint32_t)i * 128 + (uint32_t)j * 2, widescreen_map_cell(layer, x, y0 + i));
            }
    } else {
        int rows = visible_rows();
        for (int i = 0; i <= rows; i++)
            for (int c = -widescreen_pad; c <= widescreen_pad + 40; c++) {
                uint32_t cell = ((uint32_t)c & 0x3F) | ((uint32_t)i << 6);
                plane_write(nt + cell * 2, widescreen_map_cell(layer, x0 + c, y0 + i));
            }
    }
    return finish(true, COST_INIT, true);
}

int32_t widescreen_clear_plane_at(uint32_t pc)
{
    (void)pc;
    blank_window(m68ki_cpu.da_regs[0] & 0xFFFF);
    return finish(false, COST_CLEAR, true);
}

int32_t widescreen_redraw_rect(uint32_t pc)
{
    uint32_t layer = layer_reg();
    if (nat_read8(layer + L_FLAGS) & 2) {
        /* The whole map is in the plane: the game's own tail handles it. */
        uint32_t start = game ? game->addresses[ADDR_WIDESCREEN_FIRST + 4] : pc;
        return (int32_t)((start + RECT_SKIP) & 0xFFFFFF);
    }
    const uint32_t *d = m68ki_cpu.da_regs;
    int x = (int16_t)(d[1] - (uint32_t)field_s(layer, L_MAP_COL));
    int y = (int16_t)(d[2] - (uint32_t)field_s(layer, L_MAP_ROW));
    uint32_t src = m68ki_cpu.da_regs[9];
    int cols = (int)(d[3] & 0xFFFF) + 1;
    int rows = (int)(d[4] & 0xFFFF) + 1;
    uint32_t stride = field_u(layer, L_WIDTH);
    if (x < -widescreen_pad) {
        cols += x + widescreen_pad;
        src += (uint32_t)(-widescreen_pad - x) * 2;
        x = -widescreen_pad;
    }
    if (cols > widescreen_pad - x + 42) cols = widescreen_pad - x + 42;
    if (y < 0) {
        rows += y;
        src += (uint32_t)(-y) << (field_u(layer, L_ROW_SHIFT) & 31);
        y = 0;
    }
    int limit = (game && game->region == 1 ? 32 : 30) - y;
    if (rows > limit) rows = limit;
    if (cols <= 0 || rows <= 0) return finish(false, COST_RECT_NONE, false);
    uint32_t p = field_u(layer, L_PLANE_POS), nt = field_u(layer, L_NAME_TABLE);
    uint32_t c0 = p >> 1, r0 = p >> 7;
    for (int r = 0; r < rows; r++)
        for (int k = 0; k < cols; k++) {
            uint32_t v = nat_read16(src + (uint32_t)r * stride * 2 + (uint32_t)k * 2);
            uint32_t cell = ((c0 + (uint32_t)(x + k)) & 0x3F) | (((uint32_t)(y + r) + r0) & 0x1F) << 6;
            plane_write(nt + cell * 2, v);
        }
    return finish(true, COST_RECT + COST_RECT_CELL * cols * rows, true);
}

/* True when the version knows all five map routines. */
static bool map_routines_known(void)
{
    for (int i = 0; i < 5; i++)
        if (game->addresses[ADDR_WIDESCREEN_FIRST + i] == 0) return false;
    return true;
}

void widescreen_patches(int extra)
{
    CONSOLE_OWNED();
    /* Without the game's map routines the side columns would show stale
    ** cells, so the picture keeps its own width. */
    if (game && !map_routines_known()) {
        extra = 0;
        vdp_opts.widescreen = 0;
    }
    widescreen_pad = (extra + 7) / 8;
    if (widescreen_pad > 11) widescreen_pad = 11;
    patch_cull_left = extra;
    patch_cam_margin = extra;
    patch_cull_widen = extra + (extra < 63 ? extra : 63);
    if (!game) return;
    static const native_routine overrides[5] = {widescreen_scroll_column, widescreen_scroll_row,
                                                widescreen_init_layer, widescreen_clear_plane_at,
                                                widescreen_redraw_rect};
    for (int i = 0; i < 5; i++)
        if (uint32_t a = game->addresses[ADDR_WIDESCREEN_FIRST + i]) /* 0: no routine known */
            machine_override(a, extra > 0 ? overrides[i] : nullptr);
}

void widescreen_frame(void)
{
    bool masked = (bus.ram[game_ram_at(GAME_SCREEN_FLAGS)] & 1) == 0 &&
                  (bus.ram[game_ram_at(GAME_PLAY_FLAGS)] & 1) == 0;
    vdp_opts.sides_masked = masked ? 1 : 0;
}
