// Composition: the HD picture against the VDP's own picture on the test
// cartridge, pools of different sizes, the scale clamp, undrawn lines,
// masked sides, shifted planes under a fixed window and texture texels.
#include "hd_compose.h"
#include "hd_scale.h"
#include "hd_test_util.h"
#include "job_pool.h"
#include "machine.h"
#include "machine_test_util.h"
#include "motion.h"
#include "pack_files.h"
#include "vdp.h"
#include "widescreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Rows are 480 pixels apart whatever the picture's width, the same pitch run_frame passes on. The
// tests share this buffer, and each emulated frame overwrites it.
std::vector<uint32_t> native(480 * 240);

void run_frame(void) { machine_run_frame(native.data(), 480); }

TEST(Compose, ScaleOneEdgeIsTheVdpPictureEveryFrame)
{
    for (int extra : {0, 40}) {
        ASSERT_TRUE(hd_test_boot(extra));
        hd_scaler = HD_SCALER_EDGE;
        int compared = 0;
        for (int f = 0; f < 300; f++) {
            run_frame();
            ASSERT_TRUE(hd_compose(1));
            ASSERT_EQ(hd_w, hd_frame.width);
            ASSERT_EQ(hd_h, hd_frame.height);
            /* The cartridge sets 40-cell mode during its first frame, whose
            ** later lines are wider than the capture's width. */
            if (hd_frame.width != vdp_screen_width() + 2 * extra) {
                EXPECT_EQ(f, 0);
                continue;
            }
            int differ = 0;
            // Counts differing rows instead of stopping at the first. The two pictures have
            // different pitches: hd_w for the composed one and 480 for the native one.
            for (int y = 0; y < hd_h; y++)
                differ += std::memcmp(hd_px + (size_t)y * hd_w, native.data() + (size_t)y * 480,
                                      (size_t)hd_w * 4) != 0;
            EXPECT_EQ(differ, 0) << "frame " << f << " widescreen " << extra;
            compared++;
        }
        // At most the first of the 300 frames may be skipped; without this check a width mismatch
        // in every frame would pass as nothing compared.
        EXPECT_GE(compared, 299);
        hd_test_unhook();
    }
}

TEST(Compose, PoolsOfOneAndFifteenGiveTheSamePicture)
{
    ASSERT_TRUE(hd_test_boot(40));
    for (int f = 0; f < 90; f++) run_frame();
    for (int scaler : {HD_SCALER_EDGE, HD_SCALER_SMOOTH, HD_SCALER_SHARP})
        for (int scale : {1, 2, 3, 4, 6}) {
            hd_scaler = scaler;
            std::vector<uint32_t> pictures[2];
            for (int k = 0; k < 2; k++) {
                hd_pool_set_size(k ? 15 : 1);
                hd_serial++; /* scale the layers again on this pool */
                ASSERT_TRUE(hd_compose(scale));
                // The picture is copied because the next hd_compose writes over hd_px.
                pictures[k].assign(hd_px, hd_px + (size_t)hd_w * hd_h);
            }
            EXPECT_EQ(hd_w, scale * hd_frame.width);
            EXPECT_TRUE(pictures[0] == pictures[1]) << "scaler " << scaler << " scale " << scale;
        }
    // The pool size is global, so it goes back to the machine's own worker count for the tests
    // that follow.
    hd_pool_set_size(hd_pool_workers());
    hd_test_unhook();
}

/* A new frame's still picture is composed right behind the last scaling
** stage; the same frame again composes from the cached layers, which must
** hold what the plan scales on its own. */
TEST(Compose, StillPictureBehindTheScalerEqualsTheCachedLayers)
{
    ASSERT_TRUE(hd_test_boot(40));
    for (int f = 0; f < 90; f++) run_frame();
    // The order a, b, s is also the order of hd_buf.scaled, which the comparison below and the
    // window test's use of scaled[2] depend on.
    const uint32_t *const src[3] = {&hd_frame.a[0][0], &hd_frame.b[0][0], &hd_frame.s[0][0]};
    for (int pool : {1, 15})
        for (int scaler : {HD_SCALER_EDGE, HD_SCALER_SMOOTH, HD_SCALER_SHARP})
            for (int scale : {2, 3, 4, 6}) {
                hd_pool_set_size(pool);
                hd_scaler = scaler;
                // The new serial sends the first hd_compose down the path that scales and composes
                // together; the second call keeps the serial and so takes the cached layers.
                hd_serial++;
                ASSERT_TRUE(hd_compose(scale));
                std::vector<uint32_t> first(hd_px, hd_px + (size_t)hd_w * hd_h);
                ASSERT_TRUE(hd_compose(scale));
                EXPECT_TRUE(std::memcmp(first.data(), hd_px, first.size() * 4) == 0)
                    << "pool " << pool << " scaler " << scaler << " scale " << scale;
                std::vector<uint32_t> want[3], mid[3];
                uint32_t *dst[3], *tmp[3];
                for (int i = 0; i < 3; i++) {
                    // first.size() is the pixel count of the scaled picture, so every buffer here
                    // has room for the final scale.
                    want[i].assign(first.size(), 0);
                    mid[i].assign(first.size(), 0);
                    dst[i] = want[i].data();
                    tmp[i] = mid[i].data();
                }
                // Scales the same layers once more into separate buffers, as a reference that owes
                // nothing to hd_compose.
                scale_frame_layers(src, HD_COLS, hd_frame.width, hd_frame.height, scale, dst, tmp);
                for (int i = 0; i < 3; i++)
                    EXPECT_TRUE(std::memcmp(want[i].data(), hd_buf.scaled[i], first.size() * 4) == 0)
                        << "layer " << i << " pool " << pool << " scaler " << scaler << " scale " << scale;
            }
    hd_pool_set_size(hd_pool_workers());
    hd_test_unhook();
}

/* A small capture filled by hand: width x height, every line drawn. */
void small_frame(int width, int height, int extra)
{
    std::memset(&hd_frame, 0, sizeof hd_frame);
    hd_frame.width = width;
    hd_frame.height = height;
    hd_frame.extra = extra;
    for (int y = 0; y < height; y++) {
        hd_frame.flags[y] = HD_LINE_DRAWN;
        hd_frame.backdrop[y] = 0x0E00; /* blue */
    }
    // Without a new serial, hd_compose could answer from layers cached for the previous capture.
    hd_serial++;
}

// The low 16 bits hold the colour word that vdp_color_rgb converts, such as 0x000E for red; the
// number above them makes the pixel opaque. A word of 0 is transparent.
const uint32_t RED = 0x01000E, GREEN = 0x0200E0, WHITE = 0x030EEE;

TEST(Compose, ScaleIsClampedAndFiveIsSix)
{
    small_frame(16, 8, 0);
    // Anything below 1 becomes 1 and anything above 6 becomes 6. A scale of 5 is made as 6, so a
    // caller must take the size from hd_w and hd_h and not from what it asked for.
    struct {
        int asked, made;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {4, 4}, {5, 6}, {6, 6}, {8, 6}};
    for (auto &c : cases) {
        ASSERT_TRUE(hd_compose(c.asked));
        EXPECT_EQ(hd_w, 16 * c.made) << c.asked;
        EXPECT_EQ(hd_h, 8 * c.made) << c.asked;
    }
}

TEST(Compose, EmptyCaptureComposesNothing)
{
    small_frame(16, 8, 0);
    ASSERT_TRUE(hd_compose(2));
    // Both the pointer and the contents are kept, because a refused compose must neither move the
    // buffer nor draw into it.
    uint32_t *before = hd_px;
    std::vector<uint32_t> kept(hd_px, hd_px + (size_t)hd_w * hd_h);
    for (int bad : {0, -1, 481}) {
        hd_frame.width = bad;
        EXPECT_FALSE(hd_compose(2)) << bad;
    }
    // The width is made valid again so that the zero height alone causes the refusal.
    hd_frame.width = 16;
    hd_frame.height = 0;
    EXPECT_FALSE(hd_compose(2));
    EXPECT_EQ(hd_px, before);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), hd_px));
}

TEST(Compose, UndrawnLineIsBackdropAndDrawnLinesHaveMaskedSides)
{
    // The full width is 320 + 104 = 424, and at 3x each masked side covers 156 output pixels.
    const int extra = 52, width = 320 + 2 * extra, scale = 3;
    small_frame(width, 6, extra);
    hd_frame.sides_masked = 1;
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < width; x++) hd_frame.a[y][x] = RED;
    hd_frame.flags[2] = 0; /* display off on line 2: its layer rows are stale */
    ASSERT_TRUE(hd_compose(scale));
    uint32_t red = vdp_color_rgb(0x000E), blue = vdp_color_rgb(0x0E00);
    for (int y = 0; y < hd_h; y++) {
        const uint32_t *row = hd_px + (size_t)y * hd_w;
        bool drawn = y / scale != 2;
        for (int x = 0; x < hd_w; x++) {
            bool side = x < scale * extra || x >= hd_w - scale * extra;
            // The undrawn test comes first: on such a line the backdrop runs across the sides too,
            // while on drawn lines the sides are black.
            uint32_t want = !drawn ? blue : side ? 0 : red;
            ASSERT_EQ(row[x], want) << "x " << x << " y " << y;
        }
    }
}

TEST(Compose, WindowPixelsStayWhilePlaneAShifts)
{
    small_frame(32, 4, 0);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 32; x++) {
            // Bit 0x800000 marks window pixels, which must not follow plane A's shift. The rest
            // alternates by column, so a shift of a single pixel swaps red and green.
            hd_frame.a[y][x] = x < 8 ? (WHITE | 0x800000) : (x & 1 ? RED : GREEN);
            hd_frame.b[y][x] = GREEN;
        }
    hd_scaler = HD_SCALER_SHARP;
    // The steps of hd_compose are called one by one so that the test can hand compose_rows its own
    // shifts: ensure must size the buffers before scale_planes fills them. The Sharp scaler keeps
    // pixels as plain blocks, which makes the expected picture exact.
    ASSERT_TRUE(ensure(2));
    scale_planes(2);
    // Shifts are given per capture line but in output pixels.
    int dx_a[240] = {}, dy_a[240] = {}, dx_b[240] = {}, dy_b[240] = {};
    for (int l = 0; l < 4; l++) dx_a[l] = 2; /* one 1x pixel */
    compose_rows(2, hd_buf.scaled[2], dx_a, dy_a, dx_b, dy_b);
    uint32_t white = vdp_color_rgb(0x0EEE), red = vdp_color_rgb(0x000E), green = vdp_color_rgb(0x00E0);
    for (int y = 0; y < hd_h; y++)
        for (int x = 0; x < hd_w; x++) {
            int sx = x / 2;
            // The shifted plane reads one column to the right and stops at the last: x = 16 is
            // column 8 and shows column 9, red, while x = 62 is column 31 and stays on 31. Columns
            // below 8 keep the window's white.
            uint32_t want = sx < 8 ? white : ((sx + 1 < 32 ? sx + 1 : 31) & 1 ? red : green);
            ASSERT_EQ(hd_px[(size_t)y * hd_w + x], want) << x << "," << y;
        }
}

TEST(Compose, PackTexelsReplaceOrHideTheirLayer)
{
    /* One 8 x 8 tile of plane A over plane B; its pack image is opaque
    ** green on the right half and transparent on the left. */
    uint32_t image[8 * 8];
    // Alpha 0x7F counts as transparent and 0xFF as opaque. The transparent half carries red, so
    // blending it in by mistake would show.
    for (int v = 0; v < 8; v++)
        for (int u = 0; u < 8; u++) image[v * 8 + u] = u < 4 ? 0x7FFF0000u : 0xFF00FF00u;
    pack_base base("compose");
    write_pack_image(base.pack("half"), 1, image, 8);
    ASSERT_EQ(texpack_load(base.dir.c_str(), "half"), 1);
    small_frame(8, 8, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) {
            hd_frame.a[y][x] = RED;
            hd_frame.b[y][x] = WHITE;
            // The key holds the number the image was written under from bit 8 up, the row in bits
            // 3 to 5 and the column in bits 0 to 2.
            hd_frame.key_a[y][x] = 1u << 8 | (uint32_t)y << 3 | (uint32_t)x;
        }
    hd_texpack = 1;
    for (int scale : {1, 2, 3}) {
        hd_serial++;
        ASSERT_TRUE(hd_compose(scale));
        // Where the texel is transparent the expected colour is plane B's white and not plane A's
        // red: the pack image replaces the whole pixel of its layer.
        for (int y = 0; y < hd_h; y++)
            for (int x = 0; x < hd_w; x++)
                ASSERT_EQ(hd_px[(size_t)y * hd_w + x], x / scale < 4 ? vdp_color_rgb(0x0EEE) : 0x00FF00u)
                    << scale << ": " << x << "," << y;
    }
    /* A mirrored key reads the image from the other side. */
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) hd_frame.key_a[y][x] = 1u << 8 | 0x80 | (uint32_t)y << 3 | (uint32_t)(7 - x);
    hd_serial++;
    ASSERT_TRUE(hd_compose(2));
    // At x = 0 the key holds column 7, in the opaque half, so green now appears on the left; the
    // right end reads column 0 and lets plane B through.
    EXPECT_EQ(hd_px[0], 0x00FF00u);
    EXPECT_EQ(hd_px[hd_w - 1], vdp_color_rgb(0x0EEE));
    // The switch is global and would otherwise still be on for later tests.
    hd_texpack = 0;
}

TEST(Compose, ScalerChangeRescalesTheSameFrame)
{
    small_frame(8, 8, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) hd_frame.a[y][x] = x <= y ? RED : 0;
    hd_scaler = HD_SCALER_SHARP;
    ASSERT_TRUE(hd_compose(2));
    std::vector<uint32_t> sharp(hd_px, hd_px + (size_t)hd_w * hd_h);
    // The serial stays the same here, so the change of scaler alone has to throw out the cached
    // layers.
    hd_scaler = HD_SCALER_EDGE;
    ASSERT_TRUE(hd_compose(2));
    std::vector<uint32_t> edge(hd_px, hd_px + (size_t)hd_w * hd_h);
    EXPECT_NE(sharp, edge);
    EXPECT_EQ(hd_buf.scaled_with, HD_SCALER_EDGE);
}

} // namespace
