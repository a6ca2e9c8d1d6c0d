// Automap: area identity and size from game RAM, which background pixel is
// painted, the table of 160 areas with its least-recently-used eviction,
// the Map card's drawing, and automap.bin written, read back and refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "automap.h"
#include "bus.h"
#include "ui_kit.h"
#include "vdp.h"

namespace {

// Shared state runs through these tests: they write identity and size into bus.ram and layer words
// into this frame, then call automap_frame, which finds or makes the area's entry and paints its
// map. The checks read the global automap table. As the frame, the RAM and the table outlive a
// test, the fixture clears them before each one.
hd_source_frame frame;  // 3.4 MB: not on the stack

void set_word(uint32_t address, uint16_t v)
{
    bus.ram[address & 0xFFFF] = static_cast<uint8_t>(v >> 8);
    bus.ram[(address + 1) & 0xFFFF] = static_cast<uint8_t>(v);
}

/* Puts the game in area n (the 8 identity bytes) with a map of w x h. */
void enter_area(int n, uint16_t w = 0, uint16_t h = 0)
{
    // The four bytes of n go in twice, low byte first, and the last byte is then fixed. Area 500
    // (0x1F4) gives F4 01 00 00 F4 01 00 5A.
    for (int i = 0; i < 8; i++) bus.ram[0x16F6 + i] = static_cast<uint8_t>(n >> (8 * (i & 3)));
    // Keeps area 0 from having eight zero bytes as its identity.
    bus.ram[0x16F6 + 7] = 0x5A;
    set_word(0xFF177A, w);
    set_word(0xFF177C, h);
}

/* A layer word: CRAM colour, index, palette 0, priority. */
uint32_t layer(uint16_t colour, int index, bool high)
{
    return colour | static_cast<uint32_t>(index) << 16 | (high ? 1u << 22 : 0u);
}

// Appends the value low byte first whatever the host's byte order, so 1 becomes 01 00 00 00.
void put(uint32_t le32, std::vector<uint8_t>* out)
{
    for (int i = 0; i < 4; i++) out->push_back(static_cast<uint8_t>(le32 >> (8 * i)));
}

/* A file of the given header and records (id, width, height, fill value). */
struct record {
    uint32_t id, w, h;
    uint16_t fill;
};
// The count is a parameter of its own, not rs.size(), so a test can make a header that promises
// more or fewer records than follow.
std::vector<uint8_t> file_of(const char* magic, uint32_t version, uint32_t count, const std::vector<record>& rs)
{
    std::vector<uint8_t> out(magic, magic + 4);
    put(version, &out);
    put(count, &out);
    for (const record& r : rs) {
        put(r.id, &out);
        put(r.w, &out);
        put(r.h, &out);
        // A record with a side over 640 gets its 12 header bytes but no pixels. The next record
        // then follows directly, and a loader that merely skipped the bad header would pick it up
        // and fail the count check.
        for (uint32_t i = 0; i < r.w * r.h && r.w <= 640 && r.h <= 640; i++) {
            out.push_back(static_cast<uint8_t>(r.fill));
            out.push_back(static_cast<uint8_t>(r.fill >> 8));
        }
    }
    return out;
}

struct Automap : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        automap_reset();
        std::memset(&frame, 0, sizeof frame);
        frame.width = 320;
        frame.height = 224;
        std::memset(bus.ram, 0, sizeof bus.ram);
        vdp_player_w = 0;
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char t[] = "/tmp/sv-automap-XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        // The closing slash matters: write() and the file checks append the bare file name to dir.
        dir = std::string(t) + "/";
    }
    void TearDown() override
    {
        automap_reset();
        vdp_player_w = 0;
        std::filesystem::remove_all(dir);
    }
    // cut leaves that many bytes off the end, to imitate a file whose writing was broken off.
    void write(const std::vector<uint8_t>& bytes, size_t cut = 0) const
    {
        std::ofstream f(dir + "automap.bin", std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() - cut));
    }
    /* Four frames in play, so the last one paints. */
    void play(float cam_x = 0, float cam_y = 0)
    {
        // This relies on the frame count standing at a multiple of four on entry, as it does after
        // automap_reset or an earlier play(). A lone automap_frame before it would shift which
        // call paints.
        for (int i = 0; i < 4; i++) automap_frame(&frame, 1, cam_x, cam_y);
    }
    // Needs a current area. automap.here is -1 when there is none, which would index before the
    // table.
    const automap_area& here() const { return automap.areas[automap.here]; }
};

}  // namespace

TEST_F(Automap, IdentityAndSizeComeFromRam)
{
    enter_area(3, 2240, 96);
    // The expected id is a 32-bit FNV-1a hash over the eight identity bytes, followed by width and
    // height. Each of these two goes in as a whole word in one step, not byte by byte, so the
    // order and grouping here are part of the id.
    uint32_t h = 0x811C9DC5u;
    for (int i = 0; i < 8; i++) h = (h ^ bus.ram[0x16F6 + i]) * 16777619u;
    h = (h ^ 2240) * 16777619u;
    EXPECT_EQ(automap_area_id(), (h ^ 96) * 16777619u);
    struct size_case {
        uint16_t w, h;
        uint32_t pw, ph;
    } cases[] = {{2240, 96, 640, 80}, {320, 0, 160, 56}, {65535, 65535, 640, 640}, {0, 2336, 80, 640}};
    // The map side is the RAM size plus one screen (320 or 224), divided by 4 and capped at 640.
    // So 96 gives (96 + 224) / 4 = 80, a height of 0 gives 224 / 4 = 56, and 2240 and 2336 reach
    // 640 exactly.
    for (const size_case& c : cases) {
        enter_area(1, c.w, c.h);
        uint32_t w, hh;
        automap_area_size(&w, &hh);
        EXPECT_EQ(w, c.pw) << c.w;
        EXPECT_EQ(hh, c.ph) << c.h;
    }
}

TEST_F(Automap, PaintsTheShownBackgroundEveryFourthFrame)
{
    const uint16_t red = 0x000E, green = 0x00E0, blue = 0x0E00, grey = 0x0666;
    struct pixel_case {
        uint32_t a, b;
        uint16_t shown; /* CRAM colour expected, 0 = unseen */
    } cases[] = {
        {layer(red, 1, false), layer(green, 2, false), red},    // A over B
        {layer(red, 1, false), layer(green, 2, true), green},   // B high over A low
        {layer(red, 1, true), layer(green, 2, true), red},      // A high wins
        {layer(red, 0, true), layer(blue, 3, false), blue},     // A transparent
        {layer(red, 0, true), layer(blue, 0, true), 0},         // neither: nothing
        {layer(0x0000, 5, true), 0, 0},                         // black stays unseen
        {layer(grey, 4, false), layer(green, 0, true), grey},   // B transparent
    };
    enter_area(1, 320, 224);
    for (int i = 0; i < 7; i++) {
        // One map pixel covers 4 x 4 screen pixels, and the frame is filled at offset 2 in each
        // block. Case i therefore lands in map pixel i of row 0: for i = 6, x is 26 and 26 / 4 =
        // 6.
        frame.a[2][2 + 4 * i] = cases[i].a;
        frame.b[2][2 + 4 * i] = cases[i].b;
    }
    for (int k = 0; k < 3; k++) automap_frame(&frame, 1, 0, 0);
    // The entry exists from the first frame on, before anything is painted into it.
    ASSERT_GE(automap.here, 0);
    EXPECT_EQ(here().pixels[0], 0) << "only every 4th frame paints";
    automap_frame(&frame, 1, 0, 0);
    for (int i = 0; i < 7; i++) {
        // 0 is the stored mark for unseen. Black would convert to 1, so the black case passes only
        // if painting skips it before the conversion.
        uint16_t want = cases[i].shown ? automap_rgb565(vdp_color_rgb(cases[i].shown)) : 0;
        EXPECT_EQ(here().pixels[i], want) << i;
    }
    EXPECT_EQ(automap_rgb565(0x000000), 1);  // a colour whose stored form would be 0
    // Channels are cut to 5, 6 and 5 bits: 7 >> 3, 3 >> 2 and 7 >> 3 are all 0, and the result is
    // raised to 1 so that it can't be taken for unseen.
    EXPECT_EQ(automap_rgb565(0x070307), 1);
    EXPECT_EQ(automap_rgb565(0xFFFFFF), 0xFFFF);
    // The smallest step in each channel: 8 >> 3, 4 >> 2 and 15 >> 3 are each 1, giving 0x0800 +
    // 0x0020 + 0x0001.
    EXPECT_EQ(automap_rgb565(0x08040F), 0x0821);
}

TEST_F(Automap, CameraPlacesThePaintAndOutOfPlayDoesNothing)
{
    enter_area(2, 640, 448);
    // extra is the count of added columns on each side, so the width becomes 320 + 2 * 8 = 336 and
    // column 8 of the layer is screen x 0.
    frame.extra = 8;
    frame.width = 336;
    frame.a[2][10] = layer(0x000E, 1, false);  // screen x 2 inside the left side of 8
    play(100, 40);
    // map column (10 - 8 + 100) / 4 = 25, row (2 + 40) / 4 = 10
    EXPECT_NE(here().pixels[10 * here().width + 25], 0);
    // Removes the area made above, so that a count of 0 shows the next calls added nothing.
    automap_reset();
    for (int i = 0; i < 4; i++) automap_frame(&frame, 0, 0, 0);
    EXPECT_EQ(automap.count, 0);
    // A frame without rows adds no area either, even with the game in play.
    frame.height = 0;
    for (int i = 0; i < 4; i++) automap_frame(&frame, 1, 0, 0);
    EXPECT_EQ(automap.count, 0);
}

TEST_F(Automap, The161stAreaEvictsTheOneUsedLongestAgo)
{
    for (int n = 0; n < 160; n++) {
        // With the default size of 0 x 0 the areas differ by their identity bytes alone. One frame
        // is enough to enter an area in the table, painted or not.
        enter_area(n);
        automap_frame(&frame, 1, 0, 0);
    }
    ASSERT_EQ(automap.count, 160);
    enter_area(0);
    uint32_t first = automap_area_id();
    automap_frame(&frame, 1, 0, 0);  // area 0 is used again
    enter_area(1);
    // The id is worked out from RAM without running a frame, so area 1 is not marked as used and
    // stays the oldest.
    uint32_t second = automap_area_id();
    enter_area(500);
    automap_frame(&frame, 1, 0, 0);
    EXPECT_EQ(automap.count, 160);
    // The newcomer takes over the evicted entry's slot, and the other entries keep their places.
    EXPECT_EQ(automap.areas[1].id, automap_area_id()) << "area 1 was used longest ago";
    EXPECT_EQ(automap.here, 1);
    bool kept_first = false, kept_second = false;
    for (const automap_area& a : automap.areas) {
        kept_first |= a.id == first;
        kept_second |= a.id == second;
    }
    EXPECT_TRUE(kept_first);
    EXPECT_FALSE(kept_second);
}

TEST_F(Automap, DrawsOnlyWhatWasSeenWithTheHeroMarker)
{
    ASSERT_TRUE(ui_begin(1280, 720));
    // Starts from a black canvas, so a pixel still 0 later is one the drawing left alone.
    std::memset(ui_px, 0, sizeof(uint32_t) * 1280 * 720);
    EXPECT_FALSE(automap_draw(724, 200, 480, 330, 1, 1)) << "no current area";
    enter_area(4, 320, 224);
    // The layers are still transparent here, so this makes the area current without giving it a
    // seen pixel.
    play();
    EXPECT_FALSE(automap_draw(724, 200, 480, 330, 1, 1)) << "nothing seen";
    for (int y = 2; y < 40; y += 4)
        for (int x = 2; x < 40; x += 4) frame.a[y][x] = layer(0x0EEE, 1, false);
    vdp_player_x = 10;
    vdp_player_y = 20;
    vdp_player_w = 16;
    vdp_player_h = 24;
    play();
    // The marker stands at the middle of the hero's width, 10 + 16 / 2 = 18, and 4 above the lower
    // edge, 20 + 24 - 4 = 40. Divided by 4 this is the map place (4.5, 10).
    EXPECT_FLOAT_EQ(automap.ilo_wx, 18);
    EXPECT_FLOAT_EQ(automap.ilo_wy, 40);
    ASSERT_TRUE(automap_draw(724, 200, 480, 330, 0, 1));
    // 10 x 10 seen pixels at 6 units each, centred in the box: 934..994 x 335..395
    EXPECT_NE(ui_px[340 * 1280 + 990], 0u);
    EXPECT_EQ(ui_px[340 * 1280 + 930], 0u);
    EXPECT_EQ(ui_px[340 * 1280 + 1000], 0u);
    // the hero at map (4.5, 10), just below the seen rows: (934 + 27, 335 + 60),
    // gold at 0.6 over black at t = 0, a dark rim 6 pixels out
    EXPECT_EQ(ui_px[395 * 1280 + 961], 0x997E2Cu);
    EXPECT_EQ(ui_px[395 * 1280 + 967], 0x100A06u);
    // Eight pixels from the centre is beyond the rim, which bounds the marker's size.
    EXPECT_EQ(ui_px[395 * 1280 + 969], 0u);
}

TEST_F(Automap, FileRoundTrip)
{
    enter_area(7, 320, 224);
    frame.a[6][6] = layer(0x000E, 1, false);
    play();
    // The two areas have maps of different shapes, 160 x 112 and 240 x 56, so swapped or mixed-up
    // sizes would show after loading.
    enter_area(8, 640, 0);
    frame.a[10][2] = layer(0x0E00, 1, false);
    play();
    ASSERT_EQ(automap.count, 2);
    std::vector<automap_area> before(automap.areas, automap.areas + 2);
    std::vector<std::vector<uint16_t>> pixels;
    // The copied entries hold just a pointer to their pixels, so the values are taken out here,
    // before automap_reset drops the table.
    for (const automap_area& a : before) pixels.emplace_back(a.pixels, a.pixels + a.width * a.height);
    ASSERT_TRUE(automap_save(dir.c_str()));
    // The temporary file must be gone once the save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(dir + "automap.bin.tmp"));
    automap_reset();
    automap_load(dir.c_str());
    ASSERT_EQ(automap.count, 2);
    // Loading fills the table but chooses no current area; that waits for a frame in play.
    EXPECT_EQ(automap.here, -1);
    for (int i = 0; i < 2; i++) {
        const automap_area& a = automap.areas[i];
        EXPECT_EQ(a.id, before[i].id);
        EXPECT_EQ(a.width, before[i].width);
        EXPECT_EQ(a.height, before[i].height);
        EXPECT_EQ(std::vector<uint16_t>(a.pixels, a.pixels + a.width * a.height), pixels[i]);
    }
}

TEST_F(Automap, LoaderRefusesWhatDoesNotFit)
{
    struct load_case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t cut;      /* bytes missing at the end */
        int areas;       /* areas kept */
    } cases[] = {
        {"bad magic", file_of("SVAN", 1, 1, {{5, 2, 2, 7}}), 0, 0},
        {"version 2", file_of("SVAM", 2, 1, {{5, 2, 2, 7}}), 0, 0},
        {"short header", file_of("SVAM", 1, 1, {}), 1, 0},
        {"641 x 10 stops", file_of("SVAM", 1, 3, {{5, 2, 2, 7}, {6, 641, 10, 7}, {9, 2, 2, 7}}), 0, 1},
        {"10 x 641 stops", file_of("SVAM", 1, 2, {{5, 2, 2, 7}, {6, 10, 641, 7}}), 0, 1},
        {"a side of 0 stops", file_of("SVAM", 1, 2, {{5, 2, 2, 7}, {6, 0, 3, 7}}), 0, 1},
        {"id 0 stops", file_of("SVAM", 1, 2, {{5, 2, 2, 7}, {0, 2, 2, 7}}), 0, 1},
        {"a known id of another size stops", file_of("SVAM", 1, 3, {{5, 2, 2, 7}, {5, 3, 2, 7}, {9, 2, 2, 7}}), 0, 1},
        {"a short read keeps the areas before it", file_of("SVAM", 1, 3, {{5, 2, 2, 7}, {6, 4, 4, 8}, {9, 4, 4, 9}}),
         3, 2},
        {"fewer records than the count", file_of("SVAM", 1, 9, {{5, 2, 2, 7}}), 0, 1},
        {"more records than the count", file_of("SVAM", 1, 1, {{5, 2, 2, 7}, {6, 2, 2, 7}}), 0, 1},
    };
    for (const load_case& c : cases) {
        // A load adds to what the table already holds, so it is emptied for each case to make the
        // count speak for that file alone.
        automap_reset();
        write(c.bytes, c.cut);
        automap_load(dir.c_str());
        EXPECT_EQ(automap.count, c.areas) << c.what;
        for (int i = 0; i < automap.count; i++) {
            EXPECT_NE(automap.areas[i].pixels, nullptr) << c.what;
            // Kept areas have fills 7 and 8 in file order. In the short read, the third area lacks
            // its last 3 bytes and is dropped whole, leaving these two.
            EXPECT_EQ(automap.areas[i].pixels[0], 7 + i) << c.what;
        }
    }
}

TEST_F(Automap, LoaderReadsAtMost160Areas)
{
    std::vector<record> rs;
    // Ids start at 1 because a record with id 0 makes the loader stop.
    for (uint32_t i = 0; i < 170; i++) rs.push_back({i + 1, 1, 1, static_cast<uint16_t>(i)});
    write(file_of("SVAM", 1, 170, rs));
    automap_load(dir.c_str());
    EXPECT_EQ(automap.count, 160);
    // The first 160 records are kept, in file order. The surplus ones don't evict earlier areas as
    // entering a new area in play would.
    EXPECT_EQ(automap.areas[159].id, 160u);
    // a second load of the same ids only refreshes them
    automap_load(dir.c_str());
    EXPECT_EQ(automap.count, 160);
}
