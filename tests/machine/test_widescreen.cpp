// The widescreen routine overrides: the parameters they set, the VRAM the
// five map routines write from the test cartridge's maps, the cycles each
// charges, their RTS-like return and the interrupt taken on it.
#include "bus.h"
#include "m68k.h"
#include "machine.h"
#include "machine_test_util.h"
#include "patches.h"
#include "recomp.h"
#include "rom.h"
#include "vdp.h"
#include "widescreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const uint32_t LAYER = 0xFF4000;
const uint32_t STACK = 0xFFFE00;
// The map cells computed below start at 0x8000 or 0x4000 and stay far from 0xEEEE, so a cell
// written over the fill shows up as a change.
const uint16_t FILL = 0xEEEE;

// Each test boots a cartridge, loads a layer record into work RAM, runs an override through call()
// and compares VRAM with the `before` copy. Registers, the stack and the charged cycles are
// checked along with it.
class Widescreen : public ::testing::Test {
protected:
    // Width 0 takes the five overrides out again and zeroes the parameters, as
    // ParametersFollowTheExtraWidth checks.
    void TearDown() override
    {
        widescreen_patches(0);
        machine_test_restore();
    }
    /* Boots, streams pad cells at extra width 52, fills VRAM with FILL. */
    void boot(const char *id = "us", int extra = 52)
    {
        ASSERT_TRUE(machine_test_boot(id));
        widescreen_patches(extra);
        for (uint32_t a = 0; a < 0x10000; a += 2) {
            vdp.vram[a] = FILL >> 8;
            vdp.vram[a + 1] = FILL & 0xFF;
        }
        // The copy is taken after the fill and before any override runs, so changed() reports what
        // the routines wrote and nothing from the boot.
        std::memcpy(before, vdp.vram, sizeof before);
        m68k_set_irq(0);
        // The mask starts at 7 with no interrupt line raised. Tests can then tell a routine that
        // lowers the mask to 1 from one that leaves it alone.
        m68k_set_reg(M68K_REG_SR, 0x2700);
    }
    uint8_t before[0x10000];
};

/* The records the cartridge lists after its first map routine. */
uint32_t fixture(int i) { return rom_long(game->addresses[ADDR_WIDESCREEN_FIRST] + 2 + 4 * (uint32_t)i); }
// The order is that of the longwords in the cartridge, which begin 2 bytes after the first map
// routine's address. RETURN_ADDRESS, number 5, is read at offset 2 + 4 * 5 = 22.
enum { WIDE_LAYER, NARROW_LAYER, WHOLE_LAYER, WIDE_MAP, NARROW_MAP, RETURN_ADDRESS };

// Stores one word, high byte first, and drops the upper half of `v`. call() relies on this when it
// passes a whole address to store its low word.
void ram_set(uint32_t a, uint32_t v)
{
    bus.ram[a & 0xFFFF] = (uint8_t)(v >> 8);
    bus.ram[(a + 1) & 0xFFFF] = (uint8_t)v;
}
uint16_t ram_get(uint32_t a) { return (uint16_t)(bus.ram[a & 0xFFFF] << 8 | bus.ram[(a + 1) & 0xFFFF]); }
uint16_t vram(uint32_t a) { return (uint16_t)(vdp.vram[a & 0xFFFF] << 8 | vdp.vram[(a + 1) & 0xFFFF]); }
uint16_t rom_word(uint32_t a) { return (uint16_t)(bus.rom[a] << 8 | bus.rom[a + 1]); }

// Copies a 40-byte record and points A3 at it (da_regs holds D0 to D7, then A0 to A7). Words the
// tests set in it: camera at 0 and 4, map column and row at 8 and 10, plane offset at 12, column
// and row steps at 28 and 30, width and height at 32 and 34. Byte 39 tells how the layer is
// mapped.
void load_layer(int which)
{
    uint32_t src = fixture(which);
    for (uint32_t i = 0; i < 40; i++) bus.ram[(LAYER + i) & 0xFFFF] = bus.rom[src + i];
    m68ki_cpu.da_regs[11] = LAYER;
}

/* The cartridge's maps, as it builds them. */
uint16_t wide_cell(int x, int y)
{
    // Columns do not wrap in the wide map: outside 0 to 71 the cell is blank. Rows do wrap, at 36.
    if (x < 0 || x >= 72) return WIDE_BLANK_CELL;
    // Adding 36 before the second modulo brings negative rows into range, so -1 becomes 35. Row
    // and column can be read back from the value: column 10 of row 5 is 0x8000 | 0x280 | 0x0A =
    // 0x828A.
    return (uint16_t)(0x8000 | (((y % 36 + 36) % 36) << 7) | x);
}
uint16_t narrow_cell(int x, int y, int map_col, int height)
{
    // The unsigned cast turns a column left of map_col into a huge number, so one comparison
    // covers both sides. The 41 columns from map_col to map_col + 40 are drawn.
    if ((unsigned)(x - map_col) > 40u) return WIDE_BLANK_CELL;
    return (uint16_t)(0x4000 | (((y % height + height) % height) << 5) | ((x % 32 + 32) % 32));
}

/* Calls the override at a slot as the game's jsr would; the cycles used. */
int call(int slot, int32_t *next = nullptr)
{
    uint32_t a = game->addresses[slot];
    // The return address lies on the stack as a jsr leaves it, so a routine that returns properly
    // ends with A7 at STACK.
    m68ki_cpu.da_regs[15] = STACK - 4;
    ram_set(STACK - 4, fixture(RETURN_ADDRESS) >> 16);
    ram_set(STACK - 2, fixture(RETURN_ADDRESS));
    m68ki_cpu.pc = a;
    native_routine r = recomp_fn[a / 2];
    EXPECT_NE(r, nullptr);
    // With the balance at zero, whatever the routine charges makes it negative, and the sign is
    // turned round on return.
    m68ki_remaining_cycles = 0;
    int32_t n = r ? r(a) : 0;
    if (next) *next = n;
    return -m68ki_remaining_cycles;
}

/* VRAM words that changed since boot, by address. */
std::vector<uint32_t> changed(const uint8_t *before)
{
    // Compares word by word, since a plane cell is two bytes. The addresses come out in rising
    // order.
    std::vector<uint32_t> out;
    for (uint32_t a = 0; a < 0x10000; a += 2)
        if (std::memcmp(before + a, vdp.vram + a, 2) != 0) out.push_back(a);
    return out;
}

// A native routine must do all that an rts does: set the PC, pop 4 bytes and return the same
// address to its caller.
void expect_rts(int32_t next)
{
    EXPECT_EQ(next, (int32_t)fixture(RETURN_ADDRESS));
    EXPECT_EQ(m68ki_cpu.pc, fixture(RETURN_ADDRESS));
    EXPECT_EQ(m68ki_cpu.da_regs[15], STACK);
}

// Widths are changed one after another on a single boot, so each call must replace what the last
// one set, and the overrides must come and go in both recomp_fn and the overridden bitmap.
TEST_F(Widescreen, ParametersFollowTheExtraWidth)
{
    // The widen values fit the smaller of 2 * extra and extra + 63: 52 gives 104, 64 gives 127.
    // The pad stops at 11, where a row of 41 + 2 * 11 = 63 cells still fits the 64-column plane;
    // 12 would need 65.
    struct { int extra, pad, widen; } cases[] = {
        {0, 0, 0}, {2, 1, 4}, {52, 7, 104}, {64, 8, 127}, {80, 10, 143}, {96, 11, 159},
    };
    ASSERT_TRUE(machine_test_boot("us"));
    for (auto &c : cases) {
        SCOPED_TRACE(c.extra);
        widescreen_patches(c.extra);
        EXPECT_EQ(widescreen_pad, c.pad);
        EXPECT_EQ(patch_cull_widen, c.widen);
        EXPECT_EQ(patch_cull_left, c.extra);
        EXPECT_EQ(patch_cam_margin, c.extra);
        // In slot order from ADDR_WIDESCREEN_FIRST. The later tests pick their routine by the same
        // offsets, 0 to 4.
        static const native_routine want[5] = {widescreen_scroll_column, widescreen_scroll_row,
                                               widescreen_init_layer, widescreen_clear_plane_at,
                                               widescreen_redraw_rect};
        for (int i = 0; i < 5; i++) {
            uint32_t a = game->addresses[ADDR_WIDESCREEN_FIRST + i];
            EXPECT_EQ(recomp_fn[a / 2], c.extra ? want[i] : nullptr);
            EXPECT_EQ(recomp_bit(recomp_overridden, a), c.extra != 0);
        }
    }
}

TEST_F(Widescreen, SidesAreMaskedWhileBothBitsAreClear)
{
    // Only bit 0 of each byte counts: 2 and 0xFE both have it clear and still mask the sides.
    struct { uint8_t a, b, masked; } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {3, 3, 0}, {2, 0xFE, 1}};
    for (auto &c : cases) {
        bus.ram[0x1765] = c.a;
        bus.ram[0x173D] = c.b;
        // Neither 0 nor 1, so the check fails if widescreen_frame leaves the option unwritten.
        vdp_opts.sides_masked = 7;
        widescreen_frame();
        EXPECT_EQ(vdp_opts.sides_masked, c.masked) << (int)c.a << " " << (int)c.b;
    }
}

// The sign of the step word picks the direction, with zero counting as down, and each call moves
// it by one: 3 becomes 2, -2 becomes -1. First case: row 5 moves to 6, the new row is 6 + 28 = 34,
// and it lands in plane row (4 + 28) & 31 = 0.
TEST_F(Widescreen, RowStepWritesTheWidenedRow)
{
    /* Layer at map (10, y), plane column 4 and row 3; R is 28 in "us" and
    ** 30 in "eu". pos_row is the plane row stored back, plane_row the one
    ** written (pos_row + R on the way down, wrapping at 32). */
    struct { const char *id; int step, y, want_y, want_step, map_row, pos_row, plane_row; } cases[] = {
        {"us", 0, 5, 6, -1, 34, 4, 0},    /* down: the row R below */
        {"us", 3, 35, 0, 2, 28, 4, 0},    /* wraps at the height */
        {"us", -1, 5, 4, 0, 4, 2, 2},     /* up: the row above */
        {"us", -2, 0, 35, -1, 35, 2, 2},
        {"eu", 0, 5, 6, -1, 36, 4, 2},    /* 6 + 30 reads map row 0 */
        {"eu", 3, 35, 0, 2, 30, 4, 2},
        {"eu", 0, 3, 4, -1, 34, 4, 2},
        {"eu", -1, 5, 4, 0, 4, 2, 2},     /* up does not depend on R */
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.step << " " << c.y);
        boot(c.id);
        load_layer(WIDE_LAYER);
        ram_set(LAYER + 8, 10);
        ram_set(LAYER + 10, (uint16_t)c.y);
        // A byte offset into the plane: 128 bytes a row and 2 a cell, so row 3, column 4 is 0x188.
        ram_set(LAYER + 12, (3 << 7) | (4 << 1));
        ram_set(LAYER + 30, (uint16_t)c.step);
        int32_t next;
        EXPECT_EQ(call(ADDR_WIDESCREEN_FIRST + 1, &next), 2200 + 100 * 7);
        expect_rts(next);
        // A2 and A4 are left holding the VDP's data and control ports.
        EXPECT_EQ(m68ki_cpu.da_regs[10], 0xC00000u);
        EXPECT_EQ(m68ki_cpu.da_regs[12], 0xC00004u);
        EXPECT_EQ(ram_get(LAYER + 10), c.want_y);
        EXPECT_EQ((int16_t)ram_get(LAYER + 30), c.want_step);
        EXPECT_EQ(ram_get(LAYER + 12), (uint16_t)(c.pos_row << 7 | 4 << 1));
        std::vector<uint32_t> got = changed(before);
        EXPECT_EQ(got.size(), 55u); /* 40 + 1 + 2 * 7 */
        for (int i = -7; i <= 47; i++) {
            // The row runs from 7 cells left of the screen to 47 right of its first cell and wraps
            // within 64 columns: i = -7 falls in plane column (4 - 7) & 63 = 61.
            uint32_t a = 0xC000 + ((((4 + i) & 63) | (c.plane_row << 6)) * 2);
            EXPECT_EQ(vram(a), wide_cell(10 + i, c.map_row)) << i;
        }
    }
}

TEST_F(Widescreen, ColumnStepWritesOneColumnOfVisibleRows)
{
    // Moving right from 10 to 11 brings in column 11 + 40 + 7 = 58, at plane column 5 + 47 = 52.
    // Moving left brings in 9 - 7 = 2. One row more than the visible 28 or 30 is written, which
    // covers a partly scrolled row.
    struct { const char *id; int step, x, want_x, map_col, plane_col, rows; } cases[] = {
        {"us", 0, 10, 11, 58, 52, 29},
        {"us", -1, 10, 9, 2, 60, 29},   /* plane column 3 - 7 wraps */
        {"us", -1, 0, 71, 64, 60, 29},  /* wraps at the width */
        {"eu", 0, 10, 11, 58, 52, 31},  /* 30 visible rows */
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.step << " " << c.x);
        boot(c.id);
        load_layer(WIDE_LAYER);
        ram_set(LAYER + 8, (uint16_t)c.x);
        ram_set(LAYER + 10, 5);
        ram_set(LAYER + 12, (3 << 7) | (4 << 1));
        ram_set(LAYER + 28, (uint16_t)c.step);
        int32_t next;
        EXPECT_EQ(call(ADDR_WIDESCREEN_FIRST, &next), 2700);
        expect_rts(next);
        EXPECT_EQ(ram_get(LAYER + 8), c.want_x);
        EXPECT_EQ((int16_t)ram_get(LAYER + 28), c.step >= 0 ? c.step - 1 : c.step + 1);
        EXPECT_EQ(changed(before).size(), (size_t)c.rows);
        for (int i = 0; i < c.rows; i++) {
            // Rows wrap at 32: in "eu" the last of 31 rows starting at plane row 3 lands in (3 +
            // 30) & 31 = 1.
            uint32_t a = 0xC000 + ((((3 + i) & 31) << 6) | (c.plane_col & 63)) * 2;
            EXPECT_EQ(vram(a), wide_cell(c.map_col, 5 + i)) << i;
        }
    }
}

// A narrow map is blank outside the 41 columns of its window, so a step changes cells at the
// window's edges too. Going from column 10 to 11, column 10 has to turn blank and column 51 has to
// appear, besides the new column 58 in the padding.
TEST_F(Widescreen, NarrowMapColumnStepDrawsFiveColumns)
{
    boot();
    load_layer(NARROW_LAYER);
    ram_set(LAYER + 8, 10);
    ram_set(LAYER + 10, 0);
    ram_set(LAYER + 12, 4 << 1);
    ram_set(LAYER + 28, 0);
    call(ADDR_WIDESCREEN_FIRST);
    /* The window now starts at map column 11, plane column 5: columns
    ** past it + 40 and left of it read blank, those inside wrap. */
    struct { int map_col, plane_col; } cols[] = {{58, 52}, {10, 4}, {11, 5}, {51, 45}, {52, 46}};
    EXPECT_EQ(changed(before).size(), 5u * 29);
    for (auto &k : cols)
        for (int i = 0; i <= 28; i++) {
            uint32_t a = 0xC000 + ((i << 6) | k.plane_col) * 2;
            EXPECT_EQ(vram(a), narrow_cell(k.map_col, i, 11, 28)) << k.map_col << " " << i;
        }
    EXPECT_EQ(vram(0xC000 + 45 * 2), 0x4000 | 19);  /* map column 51 wraps to 19 */
    EXPECT_EQ(vram(0xC000 + 52 * 2), WIDE_BLANK_CELL);
}

TEST_F(Widescreen, InitLayerFillsTheWidenedWindow)
{
    // Camera pixels become cells of 8 and wrap by the map's size: 0x123 = 291 gives 36. -8 gives
    // column -1, stored as 71, and -16 gives row -2, stored as 34. From 71 on, the cells to the
    // right are past the map and must be blank.
    struct { int cam_x, cam_y, x0, y0; } cases[] = {{0x123, 0x45, 36, 8}, {-8, -16, 71, 34}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.cam_x);
        boot();
        load_layer(WIDE_LAYER);
        ram_set(LAYER + 0, (uint16_t)c.cam_x);
        ram_set(LAYER + 4, (uint16_t)c.cam_y);
        // Filled with a nonzero pattern first, so the zeros found after the call were written by
        // the routine.
        for (uint32_t off : {12u, 14u, 16u, 28u, 30u}) ram_set(LAYER + off, 0x5555);
        int32_t next;
        EXPECT_EQ(call(ADDR_WIDESCREEN_FIRST + 2, &next), 47960);
        expect_rts(next);
        EXPECT_EQ(m68ki_cpu.int_mask, 0x100u); /* mask lowered to 1 */
        EXPECT_EQ(ram_get(LAYER + 8), c.x0);
        EXPECT_EQ(ram_get(LAYER + 10), c.y0);
        for (uint32_t off : {12u, 14u, 16u, 28u, 30u}) EXPECT_EQ(ram_get(LAYER + off), 0) << off;
        EXPECT_EQ(bus.ram[(LAYER + 39) & 0xFFFF], 1);
        EXPECT_EQ(changed(before).size(), 29u * 55);
        // ASSERT ends the test at the first wrong cell; one shifted window would otherwise report
        // up to 1595 of them.
        for (int i = 0; i <= 28; i++)
            for (int k = -7; k <= 47; k++)
                ASSERT_EQ(vram(0xC000 + (((k & 63) | (i << 6)) * 2)), wide_cell(c.x0 + k, c.y0 + i))
                    << i << " " << k;
    }
}

TEST_F(Widescreen, InitLayerPutsASmallMapWholeIntoThePlane)
{
    boot();
    load_layer(WHOLE_LAYER); /* 32 x 32 */
    EXPECT_EQ(call(ADDR_WIDESCREEN_FIRST + 2), 47960);
    // The value 3 marks a map held whole in the plane. RedrawRectOfAWholeMapContinuesInTheGame
    // sets it by hand to get the same mode.
    EXPECT_EQ(bus.ram[(LAYER + 39) & 0xFFFF], 3);
    int x0 = 10, y0 = 2;
    // All 64 x 32 plane cells are written here, not just the widened window. Plane columns 0 to 40
    // show the map, wrapping at 32 (j = 22 is map column 0 again), and 41 to 63 are blank.
    for (int i = 0; i < 32; i++)
        for (int j = 0; j < 64; j++)
            ASSERT_EQ(vram(0xC000 + i * 128 + j * 2), narrow_cell(x0 + j, y0 + i, x0, 32)) << i << " " << j;
}

TEST_F(Widescreen, BlankLayersAndClearsWriteBlankCells)
{
    struct { int slot; uint32_t table; int cycles; bool ports; } cases[] = {
        {ADDR_WIDESCREEN_FIRST + 2, 0xC000, 14468, true}, /* widescreen_init_layer without a map */
        {ADDR_WIDESCREEN_FIRST + 3, 0xE000, 14568, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.slot);
        boot();
        load_layer(WIDE_LAYER);
        // Zero in this byte means a layer without a map. Init then clears the window instead of
        // reading cells.
        bus.ram[(LAYER + 39) & 0xFFFF] = 0;
        // The second routine takes its plane address from D0. The junk in the upper half checks
        // that only the low word is used.
        m68ki_cpu.da_regs[0] = 0xABCD0000u | c.table;
        m68ki_cpu.da_regs[10] = 0x1234;
        int32_t next;
        EXPECT_EQ(call(c.slot, &next), c.cycles);
        expect_rts(next);
        // Init leaves the data port in A2, while the plain clear must hand A2 back as it got it.
        EXPECT_EQ(m68ki_cpu.da_regs[10], c.ports ? 0xC00000u : 0x1234u);
        EXPECT_EQ(m68ki_cpu.int_mask, 0x100u);
        EXPECT_EQ(changed(before).size(), 29u * 55);
        for (int i = 0; i <= 28; i++)
            for (int k = -7; k <= 47; k++)
                ASSERT_EQ(vram(c.table + i * 128 + ((2 * k) & 0x7E)), WIDE_BLANK_CELL);
    }
}

TEST_F(Widescreen, RedrawRectClipsToTheWidenedWindow)
{
    /* Layer at map (10, 5), plane column 4, row 3; source from the wide map
    ** with the map's width (72 cells) as stride. Rows stop at 30 in "us"
    ** and at 32 in "eu". */
    struct { const char *id; int x, y, cols, rows; int want_x, want_y, want_cols, want_rows, skip_cols, skip_rows; } cases[] = {
        {"us", 3, 2, 4, 3, 3, 2, 4, 3, 0, 0},
        {"us", -10, 2, 8, 3, -7, 2, 5, 3, 3, 0},     /* left part cut at -pad */
        {"us", 40, 0, 20, 2, 40, 0, 9, 2, 0, 0},     /* cut at pad + 42 */
        {"us", 3, -2, 2, 5, 3, 0, 2, 3, 0, 2},       /* rows above cut */
        {"us", 3, 26, 2, 10, 3, 26, 2, 4, 0, 0},     /* 30 rows at most */
        {"us", 3, 0, 2, 40, 3, 0, 2, 30, 0, 0},
        {"us", 3, 30, 2, 3, 0, 0, 0, 0, 0, 0},       /* below the last row */
        {"us", -20, 2, 6, 3, 0, 0, 0, 0, 0, 0},      /* all left of the window */
        {"us", 3, -10, 2, 4, 0, 0, 0, 0, 0, 0},      /* all above */
        {"eu", 3, 2, 4, 3, 3, 2, 4, 3, 0, 0},
        {"eu", 3, 26, 2, 10, 3, 26, 2, 6, 0, 0},     /* 32 rows at most */
        {"eu", 3, 0, 2, 40, 3, 0, 2, 32, 0, 0},      /* the whole plane height */
        {"eu", 3, -3, 2, 40, 3, 0, 2, 32, 0, 3},
        {"eu", 3, 30, 2, 3, 3, 30, 2, 2, 0, 0},      /* wraps past plane row 31 */
        {"eu", 3, 32, 2, 3, 0, 0, 0, 0, 0, 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.x << " " << c.y << " " << c.cols << "x" << c.rows);
        boot(c.id);
        load_layer(WIDE_LAYER);
        ram_set(LAYER + 8, 10);
        ram_set(LAYER + 10, 5);
        ram_set(LAYER + 12, (3 << 7) | (4 << 1));
        // An offset into the map that has nothing to do with the target position, so the routine
        // must copy from A1. The expected cells are therefore read from ROM and not worked out
        // with wide_cell.
        uint32_t src = fixture(WIDE_MAP) + 1000;
        // Positions go in as map coordinates, relative to the layer's column 10 and row 5, and
        // counts as one less than the size. The upper halves of D1 and D2 hold junk that the
        // routine has to ignore.
        m68ki_cpu.da_regs[1] = 0x11110000u | (uint16_t)(10 + c.x);
        m68ki_cpu.da_regs[2] = 0x22220000u | (uint16_t)(5 + c.y);
        m68ki_cpu.da_regs[3] = (uint32_t)(c.cols - 1);
        m68ki_cpu.da_regs[4] = (uint32_t)(c.rows - 1);
        m68ki_cpu.da_regs[9] = src;
        m68ki_cpu.da_regs[10] = 0x1234;
        int32_t next;
        int cycles = call(ADDR_WIDESCREEN_FIRST + 4, &next);
        expect_rts(next);
        size_t cells = (size_t)(c.want_cols * c.want_rows);
        EXPECT_EQ(changed(before).size(), cells);
        // A rectangle clipped away entirely costs a flat 100 cycles and must leave A2 and the
        // interrupt mask untouched.
        if (!cells) {
            EXPECT_EQ(cycles, 100);
            EXPECT_EQ(m68ki_cpu.da_regs[10], 0x1234u);
            EXPECT_EQ(m68ki_cpu.int_mask, 0x700u);
            continue;
        }
        // For example, 4 x 3 cells cost 300 + 30 * 12 = 660 cycles.
        EXPECT_EQ(cycles, 300 + 30 * (int)cells);
        EXPECT_EQ(m68ki_cpu.int_mask, 0x100u);
        uint32_t first = src + c.skip_cols * 2 + (c.skip_rows << 8);
        for (int r = 0; r < c.want_rows; r++)
            for (int k = 0; k < c.want_cols; k++) {
                // Both directions wrap in the plane: in "eu" window row 30 goes to plane row (3 +
                // 30) & 31 = 1.
                uint32_t a = 0xC000 + ((((4 + c.want_x + k) & 63) | (((3 + c.want_y + r) & 31) << 6)) * 2);
                EXPECT_EQ(vram(a), rom_word(first + r * 144 + k * 2)) << r << " " << k;
            }
    }
}

TEST_F(Widescreen, RedrawRectOfAWholeMapContinuesInTheGame)
{
    boot();
    load_layer(WHOLE_LAYER);
    bus.ram[(LAYER + 39) & 0xFFFF] = 3;
    int32_t next;
    // No return address is pushed and call() is not used, because this path does not return to the
    // caller. It hands over to the game's own code 238 bytes into the routine, with stack, cycles
    // and VRAM as they were.
    m68ki_cpu.da_regs[15] = STACK;
    uint32_t a = game->addresses[ADDR_WIDESCREEN_FIRST + 4];
    m68ki_remaining_cycles = 0;
    next = widescreen_redraw_rect(a);
    EXPECT_EQ(next, (int32_t)(a + 238));
    EXPECT_EQ(bus.rom[a + 238], 0x4E); /* the cartridge's tail: rts */
    EXPECT_EQ(m68ki_remaining_cycles, 0);
    EXPECT_EQ(m68ki_cpu.da_regs[15], STACK);
    EXPECT_TRUE(changed(before).empty());
}

TEST_F(Widescreen, PendingVIntIsTakenOnReturnAndBackToTheCaller)
{
    boot();
    load_layer(WIDE_LAYER);
    // Bit 5 of VDP register 1 enables the vertical interrupt. The CPU mask of 7 from boot() holds
    // it off until the routine lowers the mask to 1.
    vdp.reg[1] |= 0x20;
    vdp.vint_pending = 1;
    m68k_set_irq((unsigned)vdp_irq_level());
    uint32_t vblanks = ram_long(0xFF0004);
    // The 44 cycles on top are what a 68000 spends on taking an interrupt.
    EXPECT_EQ(call(ADDR_WIDESCREEN_FIRST + 2), 47960 + 44);
    // 0x78 is the level 6 autovector: vector 30, 4 bytes each.
    EXPECT_EQ(m68ki_cpu.pc, rom_long(0x78));   /* the level-6 handler */
    EXPECT_EQ(vdp.vint_pending, 0);
    EXPECT_EQ(m68ki_cpu.int_mask, 0x600u);
    uint32_t sp = m68ki_cpu.da_regs[15];
    // The frame is 6 bytes, the SR word and then the PC. It starts from STACK, so the routine's
    // return address was popped before the interrupt was taken, and the stacked PC is the
    // caller's.
    EXPECT_EQ(sp, STACK - 6);
    EXPECT_EQ(ram_get(sp) & 0x0700, 0x0100);   /* the stacked SR has mask 1 */
    EXPECT_EQ(ram_long(sp + 2), fixture(RETURN_ADDRESS));
    int steps = 0;
    // Steps through the handler one instruction at a time. The limit turns a handler that never
    // returns into a failed check instead of a hang.
    while (m68ki_cpu.pc != fixture(RETURN_ADDRESS) && steps < 500) {
        m68k_execute(1);
        steps++;
    }
    EXPECT_EQ(m68ki_cpu.pc, fixture(RETURN_ADDRESS));
    EXPECT_EQ(ram_long(0xFF0004), vblanks + 1);
    EXPECT_EQ(m68ki_cpu.da_regs[15], STACK);
}

// With a width or height of zero or less there is no cell to look up and no size to wrap by. Init
// and both steps must still run and write blanks.
TEST_F(Widescreen, ARecordWithoutCellsStreamsBlanks)
{
    struct { int16_t width, height; } cases[] = {{0, 36}, {72, 0}, {-3, 36}, {72, -1}};
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        boot();
        load_layer(WIDE_LAYER);
        ram_set(LAYER + 32, (uint16_t)c.width);
        ram_set(LAYER + 34, (uint16_t)c.height);
        EXPECT_EQ(widescreen_map_cell(LAYER, 5, 5), WIDE_BLANK_CELL);
        call(ADDR_WIDESCREEN_FIRST + 2);
        call(ADDR_WIDESCREEN_FIRST + 1);
        call(ADDR_WIDESCREEN_FIRST);
        std::vector<uint32_t> got = changed(before);
        // Without this the loop below would pass on an empty list, with nothing written at all.
        EXPECT_FALSE(got.empty());
        for (uint32_t a : got) ASSERT_EQ(vram(a), WIDE_BLANK_CELL) << a;
    }
}

} // namespace
