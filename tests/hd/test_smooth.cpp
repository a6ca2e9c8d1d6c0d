// Smooth motion: the in-between pictures on the test cartridge against the
// picture with every sprite placed at its latest position, the plane
// offsets of hand-made scroll changes (wraps, jumps, lines not to
// interpolate), sprite masking, the sprites' paste order and their
// positions between two updates, pools of different sizes, and the still
// picture after an in-between one that scaled the planes alone.
#include "hd_bookkeeping.h"
#include "hd_compose.h"
#include "hd_scale.h"
#include "hd_test_util.h"
#include "hd_smooth.h"
#include "io.h"
#include "job_pool.h"
#include "machine.h"
#include "machine_test_util.h"
#include "motion.h"
#include "vdp.h"
#include "widescreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint32_t> native(480 * 240);

void cart_frame(void)
{
    machine_run_frame(native.data(), 480);
    hd_frame_done();
}

std::vector<uint32_t> picture(void) { return std::vector<uint32_t>(hd_px, hd_px + (size_t)hd_w * hd_h); }

TEST(Smooth, AtOrPastThePeriodTheInBetweenPictureIsTheSpritesPicture)
{
    ASSERT_TRUE(hd_test_boot(40));
    hd_scaler = HD_SCALER_EDGE;
    for (int f = 0; f < 100; f++) cart_frame();
    int moved = 0;
    for (int f = 100; f < 108; f++) {
        cart_frame();
        /* The cartridge scrolls every frame and moves its sprites every
        ** second one. */
        ASSERT_EQ(hd_book.planes.period, 1);
        ASSERT_EQ(hd_book.sprites.period, 2);
        for (int scale : {2, 3}) {
            ASSERT_TRUE(hd_compose_sprites(scale));
            std::vector<uint32_t> latest = picture();
            for (float t : {2.0f, 2.5f, 40.0f}) {
                ASSERT_TRUE(hd_compose_at(scale, t));
                EXPECT_TRUE(picture() == latest) << "frame " << f << " scale " << scale << " t " << t;
                EXPECT_EQ(sprite_back, 0.0f);
                EXPECT_EQ(hd_cam_dx, 0.0f);
            }
            ASSERT_TRUE(hd_compose_at(scale, 0));
            std::vector<uint32_t> early = picture();
            moved += early != latest;
            /* Far before the period both fractions clamp to 0. */
            ASSERT_TRUE(hd_compose_at(scale, -3));
            std::vector<uint32_t> before = picture();
            compose_between(scale, 0, 0);
            EXPECT_TRUE(picture() == before);
        }
    }
    EXPECT_EQ(moved, 16) << "every picture at t = 0 lies between two updates";
    hd_test_unhook();
}

TEST(Smooth, MotionFractionIsClamped)
{
    hd_bookkeeping_reset();
    hd_book.frame_no = 10;
    hd_book.sprites = {9, 2};
    struct {
        float t, want;
    } cases[] = {{0, 0.5f}, {0.5f, 0.75f}, {1, 1}, {5, 1}, {-3, 0}, {-0.5f, 0.25f}};
    for (auto &c : cases) EXPECT_FLOAT_EQ(hd_motion_t(c.t), c.want) << c.t;
}

/* A hand-made capture of w x h with every line drawn; plane A shows the
** column number in its red level, plane B is opaque green. */
void hand_frame(int w, int h)
{
    std::memset(&hd_frame, 0, sizeof hd_frame);
    hd_frame.width = w;
    hd_frame.height = h;
    for (int y = 0; y < h; y++) {
        hd_frame.flags[y] = HD_LINE_DRAWN;
        hd_frame.backdrop[y] = 0x0E00;
        for (int x = 0; x < w; x++) {
            hd_frame.a[y][x] = (x % 8 < 4) ? 0x01000E : 0;
            hd_frame.b[y][x] = 0x0200E0;
        }
    }
    hd_serial++;
}

struct scrolls {
    int ha, hb, va, vb;
};

void set_scrolls(const scrolls &s)
{
    for (int l = 0; l < 240; l++) {
        hd_frame.hscroll_a[l] = (uint16_t)(s.ha & 0x3FF);
        hd_frame.hscroll_b[l] = (uint16_t)(s.hb & 0x3FF);
        hd_frame.vscroll_a[l] = (uint16_t)(s.va & 0x3FF);
        hd_frame.vscroll_b[l] = (uint16_t)(s.vb & 0x3FF);
    }
}

/* Two emulated frames, the planes at `from` then at `to`. */
void two_frames(const scrolls &from, const scrolls &to, int w = 64, int h = 16)
{
    motion_reset();
    hd_bookkeeping_reset();
    hand_frame(w, h);
    set_scrolls(from);
    hd_frame_done();
    hand_frame(w, h);
    set_scrolls(to);
    hd_frame_done();
}

TEST(Smooth, PlaneOffsetsFollowTheScrollBackAndSkipJumps)
{
    hd_scaler = HD_SCALER_SHARP;
    struct {
        const char *what;
        scrolls from, to;
        int ax, ay, bx, by; /* offsets at t = 0, 1x pixels */
    } cases[] = {
        {"wrap 1023 to 2 is +3", {1023, 0, 0, 0}, {2, 0, 0, 0}, 3, 0, 0, 0},
        {"wrap 2 to 1023 is -3", {2, 0, 0, 0}, {1023, 0, 0, 0}, -3, 0, 0, 0},
        {"25 on plane B only", {5, 10, 0, 0}, {8, 35, 0, 0}, 3, 0, 0, 0},
        {"24 is still a scroll", {100, 100, 0, 0}, {76, 124, 0, 0}, -24, 0, 24, 0},
        {"vertical, drawn back down", {0, 0, 0, 0}, {0, 0, 1022, 5}, 0, 2, 0, -5},
        {"vertical jump on B", {0, 0, 0, 0}, {4, 0, 3, 30}, 4, -3, 0, 0},
        {"horizontal jump cancels vertical", {0, 0, 0, 0}, {0, 40, 0, 2}, 0, 0, 0, 0},
    };
    for (auto &c : cases)
        for (int scale : {1, 3}) {
            two_frames(c.from, c.to);
            ASSERT_TRUE(hd_compose_at(scale, 0));
            for (int l = 0; l < 16; l++) {
                ASSERT_EQ(hd_between.ox[0][l], c.ax * scale) << c.what;
                ASSERT_EQ(hd_between.oy[0][l], c.ay * scale) << c.what;
                ASSERT_EQ(hd_between.ox[1][l], c.bx * scale) << c.what;
                ASSERT_EQ(hd_between.oy[1][l], c.by * scale) << c.what;
            }
            EXPECT_FLOAT_EQ(hd_cam_dx, (float)c.ax) << c.what;
            EXPECT_FLOAT_EQ(hd_cam_dy, (float)c.ay) << c.what;
        }
    /* The picture reads plane A 3 pixels further right: its 4-on, 4-off
    ** stripes start 3 pixels earlier. */
    two_frames({1023, 0, 0, 0}, {2, 0, 0, 0});
    ASSERT_TRUE(hd_compose_at(2, 0));
    uint32_t red = vdp_color_rgb(0x000E), green = vdp_color_rgb(0x00E0);
    for (int x = 0; x < hd_w; x++) {
        int col = x / 2 + 3 < 64 ? x / 2 + 3 : 63;
        ASSERT_EQ(hd_px[x], col % 8 < 4 ? red : green) << x;
    }
}

TEST(Smooth, OffsetsRoundHalfAwayFromZero)
{
    EXPECT_EQ(hd_round(2.5), 3);
    EXPECT_EQ(hd_round(-2.5), -3);
    EXPECT_EQ(hd_round(0.49), 0);
    EXPECT_EQ(hd_round(-0.5), -1);
    struct {
        int dx, want;
    } cases[] = {{1, 1}, {-1, -1}, {3, 2}, {-3, -2}, {2, 1}};
    for (auto &c : cases) {
        two_frames({100, 0, 0, 0}, {100 + c.dx, 0, 0, 0});
        ASSERT_TRUE(hd_compose_at(1, 0.5f)); /* half way: half the move */
        EXPECT_EQ(hd_between.ox[0][0], c.want) << c.dx;
    }
}

TEST(Smooth, LinesThatCannotBeInterpolatedStand)
{
    /* Two-cell vertical scroll on line 3, line 5 not drawn before. */
    motion_reset();
    hd_bookkeeping_reset();
    hand_frame(64, 16);
    set_scrolls({0, 0, 0, 0});
    hd_frame.flags[5] = 0;
    hd_frame_done();
    hand_frame(64, 16);
    set_scrolls({4, 4, 0, 0});
    hd_frame.flags[3] |= HD_LINE_VS2;
    hd_frame_done();
    ASSERT_TRUE(hd_compose_at(1, 0));
    for (int l = 0; l < 16; l++) EXPECT_EQ(hd_between.ox[0][l], l == 3 || l == 5 ? 0 : 4) << l;

    /* A size change, and a move after a long pause: nothing to move from. */
    two_frames({0, 0, 0, 0}, {4, 4, 0, 0}, 64, 16);
    hand_frame(80, 16);
    set_scrolls({8, 8, 0, 0});
    hd_frame_done();
    ASSERT_TRUE(hd_compose_at(1, 0));
    EXPECT_EQ(hd_between.ox[0][0], 0) << "size changed";
    two_frames({0, 0, 0, 0}, {4, 4, 0, 0});
    for (int f = 0; f < 9; f++) hd_frame_done();
    set_scrolls({8, 8, 0, 0});
    hd_frame_done();
    EXPECT_FALSE(hd_book.have_before);
    ASSERT_TRUE(hd_compose_at(1, 0));
    EXPECT_EQ(hd_between.ox[0][0], 0) << "stale";
}

/* Sprite image i: an 8 x 8 block of colour word at (x, y), order value o,
** also in the captured sprite layer. */
void put_sprite(int i, int x, int y, int o, uint32_t word)
{
    hd_sprite_image &s = hd_frame.sprite[i];
    s.shown = 1;
    s.x = x;
    s.y = y;
    s.width = s.height = 8;
    s.order = o;
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++) {
            s.px[r][c] = word;
            hd_frame.s[y + r][hd_frame.extra + x + c] = word;
        }
    hd_frame.sprite_count++;
}

TEST(Smooth, SpriteMaskingDrawsTheCapturedSpritesWhileThePlanesMove)
{
    hd_scaler = HD_SCALER_SHARP;
    two_frames({0, 0, 0, 0}, {3, 3, 0, 0}, 64, 32);
    put_sprite(0, 20, 10, 0, 0x03000E | 0xEE0);
    hd_book.move_x[0] = 4;
    hd_book.sprites.frame = hd_book.frame_no; /* the sprites just moved */
    for (int masking : {0, 1}) {
        hd_frame.masking = (uint8_t)masking;
        hd_serial++;
        ASSERT_TRUE(hd_compose_at(2, 0));
        EXPECT_EQ(hd_between.ox[0][0], 6) << "the planes move either way";
        EXPECT_EQ(sprite_back, masking ? 0.0f : 1.0f);
        std::vector<uint32_t> shown = picture();
        /* The same offsets over the captured sprite layer. */
        compose_rows(2, hd_buf.scaled[2], hd_between.ox[0], hd_between.oy[0], hd_between.ox[1], hd_between.oy[1]);
        EXPECT_EQ(shown == picture(), masking == 1) << masking;
    }
    hd_frame.masking = 0;
}

/* The colour index at (x, y) of the sprite layer smooth motion built. */
uint32_t sprite_word(int x, int y) { return hd_buf.sprite_layer[(size_t)y * hd_w + x]; }

TEST(Smooth, SpritesArePastedInOrderAndEqualOrdersBySlot)
{
    hd_scaler = HD_SCALER_SHARP;
    const uint32_t A = 0x01000E, B = 0x0200E0;
    struct {
        int order_a, order_b;
        uint32_t front;
    } cases[] = {{3, 3, B}, {0, 3, A}, {3, 0, B}};
    for (auto &c : cases) {
        two_frames({0, 0, 0, 0}, {0, 0, 0, 0}, 64, 32);
        put_sprite(2, 10, 10, c.order_a, A);
        put_sprite(5, 14, 12, c.order_b, B);
        ASSERT_TRUE(hd_compose_sprites(3));
        EXPECT_EQ(sprite_word(3 * 15, 3 * 13), c.front) << c.order_a << " " << c.order_b;
        EXPECT_EQ(sprite_word(3 * 10, 3 * 10), A);
        EXPECT_EQ(sprite_word(3 * 21, 3 * 19), B);
        EXPECT_EQ(sprite_word(3 * 9, 3 * 10), 0u);
    }
}

TEST(Smooth, SpritesAreDrawnBackAlongTheirMove)
{
    hd_scaler = HD_SCALER_SHARP;
    const int extra = 8, scale = 3;
    two_frames({0, 0, 0, 0}, {0, 0, 0, 0}, 64 + 2 * extra, 40);
    hd_frame.extra = extra;
    put_sprite(7, 20, 12, 0, 0x01000E);
    hd_book.move_x[7] = 6;
    hd_book.move_y[7] = -3;
    ASSERT_TRUE(ensure(scale));
    struct {
        float ts;
        int x, y; /* top-left of the block in the HD picture */
    } cases[] = {{1, 3 * 28, 3 * 12}, {0, 3 * 22, 3 * 15}, {0.5f, 3 * 25, hd_round(13.5 * 3)}};
    for (auto &c : cases) {
        compose_between(scale, 1, c.ts);
        EXPECT_FLOAT_EQ(sprite_back, 1 - c.ts);
        float dx, dy;
        hd_sprite_offset(7, &dx, &dy);
        EXPECT_FLOAT_EQ(dx, -6 * (1 - c.ts));
        EXPECT_FLOAT_EQ(dy, 3 * (1 - c.ts));
        EXPECT_NE(sprite_word(c.x, c.y), 0u) << c.ts;
        EXPECT_EQ(sprite_word(c.x - 1, c.y), 0u) << c.ts;
        EXPECT_EQ(sprite_word(c.x, c.y - 1), 0u) << c.ts;
        EXPECT_NE(sprite_word(c.x + 23, c.y + 23), 0u) << c.ts;
        EXPECT_EQ(sprite_word(c.x + 24, c.y + 23), 0u) << c.ts;
        /* Nothing is left where the earlier pictures put it. */
        int opaque = 0;
        for (int y = 0; y < hd_h; y++)
            for (int x = 0; x < hd_w; x++) opaque += sprite_word(x, y) != 0;
        EXPECT_EQ(opaque, 24 * 24) << c.ts;
    }
}

TEST(Smooth, PoolsOfOneAndFifteenGiveTheSameInBetweenPictures)
{
    ASSERT_TRUE(hd_test_boot(40));
    hd_water = 1;
    for (int f = 0; f < 60; f++) {
        pad_state[0] = f == 5 ? PAD_C : 0; /* the lake */
        cart_frame();
    }
    pad_state[0] = 0;
    for (int scaler : {HD_SCALER_EDGE, HD_SCALER_SMOOTH})
        for (int scale : {2, 6})
            for (float t : {0.0f, 0.5f}) {
                hd_scaler = scaler;
                std::vector<uint32_t> pictures[2];
                for (int k = 0; k < 2; k++) {
                    hd_pool_set_size(k ? 15 : 1);
                    hd_serial++; /* everything scaled again on this pool */
                    ASSERT_TRUE(hd_compose_at(scale, t));
                    pictures[k] = picture();
                }
                EXPECT_TRUE(pictures[0] == pictures[1]) << scaler << " " << scale << " " << t;
            }
    hd_pool_set_size(hd_pool_workers());
    hd_test_unhook();
}

TEST(Smooth, TheStillPictureAfterAnInBetweenOneScalesTheCapturedSpritesItLeftOut)
{
    ASSERT_TRUE(hd_test_boot(40));
    for (int f = 0; f < 40; f++) cart_frame();
    for (int scaler : {HD_SCALER_EDGE, HD_SCALER_SMOOTH, HD_SCALER_SHARP})
        for (int scale : {2, 6}) {
            hd_scaler = scaler;
            hd_serial++;
            ASSERT_TRUE(hd_compose(scale)); /* all three layers at once */
            std::vector<uint32_t> want = picture();
            hd_scaler = (scaler + 1) % 3; /* another scaler's sprite layer left behind */
            hd_serial++;
            ASSERT_TRUE(hd_compose(scale));
            hd_scaler = scaler;
            hd_serial++;
            ASSERT_TRUE(hd_compose_at(scale, 0.5f)); /* the planes only */
            ASSERT_TRUE(hd_compose(scale));          /* then the captured sprites */
            EXPECT_TRUE(picture() == want) << scaler << " " << scale;
        }
    hd_test_unhook();
}

TEST(Smooth, ManySpritesAreScaledOnThePoolAsOnOneThread)
{
    two_frames({0, 0, 0, 0}, {2, 2, 0, 0}, 320, 224);
    for (int i = 0; i < 40; i++) {
        hd_sprite_image &im = hd_frame.sprite[i];
        im.shown = 1;
        im.order = 40 - i;
        im.x = (i % 8) * 38 + 4;
        im.y = (i / 8) * 40 + 8;
        im.width = im.height = 32;
        for (int r = 0; r < 32; r++)
            for (int c = 0; c < 32; c++)
                im.px[r][c] = (r * r + c + i) % 7 ? 0x010000u | (uint32_t)((r + 2 * c + i) % 8) << 1 : 0;
    }
    hd_book.sprites.frame = hd_book.frame_no;
    for (int i = 0; i < 40; i++) hd_book.move_x[i] = i % 5 - 2;
    hd_scaler = HD_SCALER_SMOOTH;
    std::vector<uint32_t> pictures[2];
    for (int k = 0; k < 2; k++) {
        hd_pool_set_size(k ? 15 : 1);
        hd_serial++;
        ASSERT_TRUE(hd_compose_at(4, 0.5f));
        EXPECT_GT(hd_ms[1], 0.0);
        pictures[k] = picture();
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
    hd_pool_set_size(hd_pool_workers());
}

/* The compose and the water skip the parts of a sprite layer that its
** marks leave empty; an unmarked copy of the same layer, read everywhere,
** gives the same picture. */
TEST(Smooth, SkippingEmptySpriteRowsChangesNothing)
{
    ASSERT_TRUE(hd_test_boot(40));
    hd_water = 1;
    hd_time = 2.25;
    for (int f = 0; f < 50; f++) {
        pad_state[0] = f == 5 ? PAD_C : 0; /* the lake */
        cart_frame();
    }
    pad_state[0] = 0;
    hd_scaler = HD_SCALER_EDGE;
    for (int scale : {3, 4})
        for (int still : {0, 1}) {
            ASSERT_TRUE(still ? hd_compose(scale) : hd_compose_at(scale, 0.5f));
            std::vector<uint32_t> skipped = picture();
            const uint32_t *layer = still ? hd_buf.scaled[2] : hd_buf.sprite_layer;
            std::vector<uint32_t> copy(layer, layer + (size_t)hd_w * hd_h);
            if (still)
                compose_rows(scale, copy.data(), nullptr, nullptr, nullptr, nullptr);
            else
                compose_rows(scale, copy.data(), hd_between.ox[0], hd_between.oy[0], hd_between.ox[1],
                             hd_between.oy[1]);
            EXPECT_TRUE(picture() == skipped) << scale << (still ? " still" : " between");
        }
    hd_time = 0;
    hd_test_unhook();
}

} // namespace
