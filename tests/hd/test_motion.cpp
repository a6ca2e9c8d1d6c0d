// Sprite owners: the watch driven block by block on a version of our own
// (objects drawn twice, jumps, empty frames, restarted lists, hero marks,
// the owner limit), on the test cartridge's own sprite building, and the
// ring read from another thread while frames are filed.
#include "hd_bookkeeping.h"
#include "machine.h"
#include "machine_test_util.h"
#include "m68k.h"
#include "motion.h"
#include "bus.h"
#include "rom.h"
#include "vdp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

enum : uint32_t { FRAME_END = 0x1000, DRAW_D1 = 0x2000, DRAW_D2 = 0x2006, DONE = 0x3000, OTHER = 0x0500 };

game_version watched_version(void)
{
    game_version v{};
    v.id = "us";
    v.addresses[MOTION_SLOT_FRAME_END] = FRAME_END;
    for (int i = 0; i < 3; i++) v.addresses[MOTION_SLOT_D1A4_FIRST + i] = DRAW_D1 + 2 * (uint32_t)i;
    v.addresses[MOTION_SLOT_D2D3] = DRAW_D2;
    for (int i = 0; i < 6; i++) v.addresses[MOTION_SLOT_DONE_FIRST + i] = DONE + 2 * (uint32_t)i;
    return v;
}

void put16(uint32_t address, uint16_t v)
{
    bus.ram[address & 0xFFFF] = (uint8_t)(v >> 8);
    bus.ram[(address + 1) & 0xFFFF] = (uint8_t)v;
}

uint16_t count(void) { return (uint16_t)(bus.ram[0x188A] << 8 | bus.ram[0x188B]); }

/* A sprite-list entry as the game writes it. */
struct piece {
    uint16_t y, size_link, attr, x;
};

class Motion : public ::testing::Test {
protected:
    game_version version = watched_version();
    const game_version *saved = nullptr;

    void SetUp() override
    {
        saved = game;
        game = &version;
        std::memset(bus.ram, 0, sizeof bus.ram);
        std::memset(m68ki_cpu.da_regs, 0, sizeof m68ki_cpu.da_regs);
        motion_reset();
        std::memset(&hd_frame, 0, sizeof hd_frame);
    }
    void TearDown() override
    {
        game = saved;
        motion_reset();
    }

    void new_list(void)
    {
        put16(MOTION_COUNT_ADDR, 0);
        motion_block(OTHER);
    }
    /* An object at address draws pieces around its anchor (x, y). */
    void draw(uint32_t object, int x, int y, std::vector<piece> pieces, bool d2d3 = false)
    {
        m68ki_cpu.da_regs[14] = object;
        if (d2d3) {
            m68ki_cpu.da_regs[2] = (uint32_t)x;
            m68ki_cpu.da_regs[3] = (uint32_t)y;
        } else {
            m68ki_cpu.da_regs[1] = 0xABCD0000u | (uint16_t)x; /* only the low word counts */
            m68ki_cpu.da_regs[12] = (uint32_t)y;
        }
        motion_block(d2d3 ? DRAW_D2 : DRAW_D1 + 2);
        for (const piece &p : pieces) {
            uint32_t e = MOTION_LIST_ADDR + 8u * count();
            put16(e, p.y);
            put16(e + 2, p.size_link);
            put16(e + 4, p.attr);
            put16(e + 6, p.x);
            put16(MOTION_COUNT_ADDR, (uint16_t)(count() + 1));
            motion_block(OTHER);
        }
        motion_block(DONE + 4);
    }
    void end_frame(void) { motion_block(FRAME_END); }

    /* The capture showing the newest record's entries as sprite images. */
    void capture_newest(void)
    {
        const motion_ring &r = motion.ring[(unsigned)(motion.serial - 1) % MOTION_RING];
        for (int j = 0; j < HD_SPRITES; j++) hd_frame.sprite[j].shown = 0;
        for (int j = 0; j < r.count; j++) {
            hd_sprite_image &s = hd_frame.sprite[j];
            const uint8_t *e = r.entries[j];
            s.shown = 1;
            s.y = ((e[0] << 8 | e[1]) & 0x3FF) - 128;
            s.attr = (uint16_t)(e[4] << 8 | e[5]);
            s.x = ((e[6] << 8 | e[7]) & 0x1FF) - 128;
            s.shift = 0;
        }
    }
};

piece at(int x, int y, uint16_t attr = 0x2001) { return {(uint16_t)y, 0x0500, attr, (uint16_t)x}; }

TEST_F(Motion, ObjectDrawnTwiceIsMatchedByOccurrence)
{
    const uint32_t enemy = 0xFF2000;
    put16(enemy, 0x0042);
    for (int f = 0; f < 2; f++) {
        new_list();
        draw(0xFF19E8, 200 + f, 180, {at(200 + f, 180)});
        draw(enemy, 300 + 2 * f, 150, {at(300 + 2 * f, 150), at(308 + 2 * f, 150)});
        draw(enemy, 360 - f, 150, {at(360 - f, 150)});
        end_frame();
    }
    ASSERT_EQ(motion.serial, 2);
    const motion_ring &r = motion.ring[1];
    ASSERT_EQ(r.count, 4);
    ASSERT_EQ(r.owner_count, 3);
    EXPECT_EQ(r.owners[1].occurrence, 0);
    EXPECT_EQ(r.owners[2].occurrence, 1);
    EXPECT_EQ(r.owners[1].id, 0x42);
    EXPECT_EQ(r.owners[1].anchor_x, 302);

    capture_newest();
    int mx[80], my[80], owned;
    EXPECT_EQ(motion_sprite_moves(&hd_frame, mx, my, &owned), 2);
    EXPECT_EQ(owned, 4);
    EXPECT_EQ(mx[0], 1);
    EXPECT_EQ(mx[1], 2);
    EXPECT_EQ(mx[2], 2);
    EXPECT_EQ(mx[3], -1);

    uint32_t address;
    uint16_t id;
    ASSERT_TRUE(motion_entry_owner(3, &address, &id));
    EXPECT_EQ(address, enemy);
    EXPECT_EQ(id, 0x42);
    int x, y;
    ASSERT_TRUE(motion_entry_anchor(0, &x, &y));
    EXPECT_EQ(x, 201 - 128);
    EXPECT_EQ(y, 180 - 128);
    EXPECT_FALSE(motion_entry_owner(4, &address, &id));
    EXPECT_FALSE(motion_entry_owner(-1, &address, &id));
}

TEST_F(Motion, JumpsOfMoreThan48PixelsAreNoMove)
{
    struct {
        int dx, dy, want_x, want_y;
    } cases[] = {{48, 0, 48, 0}, {49, 0, 0, 0}, {-48, 48, -48, 48}, {0, -49, 0, 0}, {3, 60, 0, 0}};
    for (auto &c : cases) {
        motion_reset();
        for (int f = 0; f < 2; f++) {
            new_list();
            draw(0xFF2954, 200 + f * c.dx, 150 + f * c.dy, {at(200 + f * c.dx, 150 + f * c.dy)}, true);
            end_frame();
        }
        capture_newest();
        int mx[80], my[80], owned;
        EXPECT_EQ(motion_sprite_moves(&hd_frame, mx, my, &owned), 2);
        EXPECT_EQ(owned, 1);
        EXPECT_EQ(mx[0], c.want_x) << c.dx << "," << c.dy;
        EXPECT_EQ(my[0], c.want_y) << c.dx << "," << c.dy;
    }
}

TEST_F(Motion, FrameWithoutNewEntriesFilesNothing)
{
    new_list();
    draw(0xFF19E8, 200, 180, {at(200, 180)});
    end_frame();
    ASSERT_EQ(motion.serial, 1);
    /* The game keeps its list: the count does not change. */
    motion_block(DRAW_D1);
    motion_block(DONE);
    end_frame();
    EXPECT_EQ(motion.serial, 1);
    /* An empty list is no record either. */
    new_list();
    end_frame();
    EXPECT_EQ(motion.serial, 1);
    EXPECT_EQ(motion.ring[1].serial, 0);
}

TEST_F(Motion, ListRestartedMidFrameStartsTheOwnersOver)
{
    new_list();
    draw(0xFF2000, 100, 100, {at(100, 100), at(110, 100)});
    draw(0xFF2954, 150, 100, {at(150, 100)});
    /* The game starts its list again. */
    new_list();
    draw(0xFF1AA4, 220, 90, {at(220, 90)});
    put16(MOTION_COUNT_ADDR, (uint16_t)(count() + 1)); /* an entry drawn outside any object */
    motion_block(OTHER);
    end_frame();
    const motion_ring &r = motion.ring[0];
    ASSERT_EQ(r.serial, 1);
    EXPECT_EQ(r.count, 2);
    ASSERT_EQ(r.owner_count, 1);
    EXPECT_EQ(r.owners[0].address, 0xFF1AA4u);
    EXPECT_EQ(r.owners[0].occurrence, 0);
    EXPECT_EQ(r.owner[0], 0);
    EXPECT_EQ(r.owner[1], -1);
}

TEST_F(Motion, HeroMarksCompareYAttributeAndXOnly)
{
    new_list();
    draw(MOTION_HERO_ADDR, 200, 180, {at(200, 180, 0x4003), at(204, 196, 0x4001)});
    draw(0xFF2000, 300, 150, {at(300, 150, 0x6003)});
    end_frame();
    /* The VDP's table: the size/link byte and the high bits differ. */
    uint8_t table[80 * 8] = {};
    const piece shown[] = {{0xFC00 | 180, 0x0F07, 0x4003, 0xFE00 | 200},
                           {196, 0x0000, 0x4002, 204},
                           {150, 0x0500, 0x6003, 300}};
    for (int i = 0; i < 3; i++) {
        uint8_t *e = table + 8 * i;
        const uint16_t w[4] = {shown[i].y, shown[i].size_link, shown[i].attr, shown[i].x};
        for (int k = 0; k < 4; k++) e[2 * k] = (uint8_t)(w[k] >> 8), e[2 * k + 1] = (uint8_t)w[k];
    }
    uint8_t marks[80];
    std::memset(marks, 7, sizeof marks);
    motion_player_entries(table, 80, marks);
    EXPECT_EQ(marks[0], 1);
    EXPECT_EQ(marks[1], 0) << "other attribute";
    EXPECT_EQ(marks[2], 0) << "not the hero";
    for (int i = 3; i < 80; i++) EXPECT_EQ(marks[i], 0);
    motion_player_entries(table, 0, marks);
    EXPECT_EQ(marks[0], 0);
}

TEST_F(Motion, OwnersPastTheEightiethAreNotRecorded)
{
    new_list();
    for (int i = 0; i < 82; i++) draw(0xFF2000 + 4 * (uint32_t)i, 100, 100, {at(100, 100)});
    end_frame();
    const motion_ring &r = motion.ring[0];
    EXPECT_EQ(r.count, 80);
    EXPECT_EQ(r.owner_count, 80);
    EXPECT_EQ(r.owner[79], 79);
    EXPECT_EQ(count(), 82);
}

TEST_F(Motion, ResetForgetsTheRing)
{
    new_list();
    draw(MOTION_HERO_ADDR, 200, 180, {at(200, 180)});
    end_frame();
    uint32_t address;
    uint16_t id;
    ASSERT_TRUE(motion_entry_owner(0, &address, &id));
    motion_reset();
    EXPECT_EQ(motion.serial, 0);
    EXPECT_FALSE(motion_entry_owner(0, &address, &id));
    capture_newest();
    int mx[80], my[80], owned;
    EXPECT_EQ(motion_sprite_moves(&hd_frame, mx, my, &owned), 0);
    /* The count seen is the game's: the next shrink starts a list. */
    EXPECT_EQ(motion.seen_count, 1);
}

/* Frames filed on one thread while another reads the ring: every read
** sees whole records, so all owners of a frame show one and the same move. */
TEST_F(Motion, ReadsFromAnotherThreadSeeWholeRecords)
{
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    /* The writer goes on until the reader has checked some records, so the
    ** test never depends on the threads' timing. */
    std::thread writer([&] {
        for (int f = 0; f < 2000 || (seen < 20 && f < 2000000); f++) {
            new_list();
            for (int o = 0; o < 12; o++) {
                int x = 100 + (f * 3) % 40 + o;
                draw(0xFF2000 + 8 * (uint32_t)o, x, 100, {at(150 + o, 100)});
            }
            end_frame();
        }
        done = true;
    });
    /* Every record has the same 12 entries, so every record matches. */
    for (int j = 0; j < 12; j++) {
        hd_sprite_image &s = hd_frame.sprite[j];
        s.shown = 1;
        s.x = 150 + j - 128;
        s.y = 100 - 128;
        s.attr = 0x2001;
    }
    int checked = 0;
    while (!done) {
        int mx[80], my[80], owned;
        int serial = motion_sprite_moves(&hd_frame, mx, my, &owned);
        if (serial < 2) continue;
        for (int j = 1; j < 12; j++) ASSERT_EQ(mx[j], mx[0]) << "torn record at serial " << serial;
        uint32_t address;
        uint16_t id;
        if (motion_entry_owner(5, &address, &id)) {
            ASSERT_EQ(address, 0xFF2000u + 40);
        }
        checked++;
        seen = checked;
    }
    writer.join();
    EXPECT_GT(checked, 0);
}

/* The cartridge builds its sprites through the watched routines every
** second frame: each sprite knows its object, and the frame bookkeeping
** measures the update period. */
TEST(MotionCart, SpritesBuiltByTheCartridgeKnowTheirObjects)
{
    ASSERT_TRUE(machine_test_boot("us"));
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    vdp_opts.capture = 1;
    machine_block_hook = motion_block;
    vdp_hooks.player_entries = motion_player_entries;
    vdp_hooks.entry_owner = motion_entry_owner;
    motion_reset();
    hd_bookkeeping_reset();
    std::vector<uint32_t> picture(480 * 240);
    int jumps = 0, hero_moves = 0;
    for (int f = 0; f < 200; f++) {
        machine_run_frame(picture.data(), 480);
        int serial = hd_frame_done();
        if (f < 10) continue;
        ASSERT_GT(serial, 0) << f;
        ASSERT_EQ(hd_frame.sprite_count, 6);
        EXPECT_EQ(hd_owned, 6);
        const uint32_t want[6] = {0xFF19E8, 0xFF19E8, 0xFF1AA4, 0xFF2000, 0xFF2000, 0xFF2954};
        for (int i = 0; i < 6; i++) {
            uint32_t address;
            uint16_t id;
            ASSERT_TRUE(motion_entry_owner(i, &address, &id)) << f << " sprite " << i;
            EXPECT_EQ(address, want[i]);
            EXPECT_EQ(hd_frame.sprite[i].hero, i < 2) << f << " sprite " << i;
        }
        if (hd_book.sprites.frame == hd_book.frame_no) {
            /* A new update: the hero walked one pixel, the enemy back one;
            ** the jumper moved two, except when it jumped. */
            EXPECT_EQ(hd_book.move_x[0], 1) << f;
            hero_moves++;
            if (hd_book.move_x[5] == 0) {
                jumps++;
            } else {
                EXPECT_EQ(hd_book.move_x[5], 2) << f;
            }
        }
    }
    EXPECT_EQ(hd_book.sprites.period, 2);
    EXPECT_GT(hero_moves, 80);
    EXPECT_GE(jumps, 5);
    machine_block_hook = nullptr;
    machine_test_restore();
}

} // namespace
