// Save slots and thumbnails: the folders per version, the half-size
// thumbnail, listing, and damaged or foreign slot files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bus.h"
#include "m68k.h"
#include "rom.h"
#include "savestate.h"
#include "slots.h"

namespace {

// True for anything stat can reach, folders and FIFOs included, and false on every stat failure,
// not just a missing entry.
bool file_exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened gives the same empty vector as an empty file, so a comparison with
// machine() fails instead of crashing.
std::vector<uint8_t> read_file(const std::string &path)
{
    std::vector<uint8_t> out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    // An int, so that a 0xFF byte stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back((uint8_t)c);
    std::fclose(f);
    return out;
}

// Returns void because ASSERT_TRUE returns from the function it stands in; a failed open ends this
// helper but not the test that called it.
void write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // An empty vector's data() may be null, so nothing is written; opening with "wb" has already
    // left a file of length zero.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Builds a thumbnail file by hand: four magic bytes, width, height, then pixels * 4 bytes of 0x11.
// The pixel count is separate from w * h so a file can contradict its own header: (2, 2, 3) holds
// 12 pixel bytes where 16 are due.
std::vector<uint8_t> thumb_file(uint32_t w, uint32_t h, size_t pixels, const char *magic = "THMB")
{
    std::vector<uint8_t> b(magic, magic + 4);
    // Low byte first: a width of 256 becomes 0, 1, 0, 0.
    for (uint32_t v : {w, h})
        for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i)));
    b.insert(b.end(), pixels * 4, 0x11);
    return b;
}

// Gives each test a temporary folder of its own and a machine with known contents. The slot
// functions work on the globals game and bus, so tests pick a version by setting game and tell
// states apart by changing bytes of bus.ram.
struct Slots : ::testing::Test {
    std::string base;
    void SetUp() override
    {
        // A writable array, since mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/sv_slots.XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        base = std::string(tmpl) + "/";
        slot_init(base.c_str());
        game = game_version_by_id("us");
        m68k_init();
        m68k_set_cpu_type(M68K_CPU_TYPE_68000);
        m68k_pulse_reset();
        // The cast wraps, so RAM repeats 0 to 255.
        for (size_t i = 0; i < sizeof bus.ram; i++) bus.ram[i] = (uint8_t)i;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + base + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        game = nullptr;
    }
    // The current machine as state_save writes it, cut to the size it returns; slot files are
    // compared with this byte for byte.
    std::vector<uint8_t> machine() const
    {
        std::vector<uint8_t> b(STATE_BUFFER_SIZE);
        b.resize(state_save(b.data(), b.size()));
        return b;
    }
};

TEST_F(Slots, FolderPerVersion)
{
    struct folder_case { const char *id; const char *folder; };
    const folder_case cases[] = {{"us", "states"}, {"eu", "states-eu"}, {"jp", "states-jp"}};
    for (const folder_case &c : cases) {
        game = game_version_by_id(c.id);
        ASSERT_TRUE(game) << c.id;
        // No folder has been made for the version yet, so the save has to create it. The null
        // picture means no thumbnail is expected.
        ASSERT_TRUE(slot_save(2, nullptr, 0, 0, 0));
        std::string path = base + c.folder + "/slot2.state";
        EXPECT_EQ(read_file(path), machine()) << path;
        EXPECT_FALSE(file_exists(path + ".tmp"));
        EXPECT_FALSE(file_exists(base + c.folder + "/slot2.thumb"));
    }
}

TEST_F(Slots, DotsInTheBaseFolderStayPut)
{
    std::string dotted = base + "my.games/";
    ASSERT_EQ(::mkdir(dotted.c_str(), 0777), 0);
    slot_init(dotted.c_str());
    game = game_version_by_id("eu");
    ASSERT_TRUE(slot_save(1, nullptr, 0, 0, 0));
    EXPECT_TRUE(file_exists(dotted + "states-eu/slot1.state"));
}

TEST_F(Slots, SaveThenLoadRestoresAndReplaces)
{
    std::vector<uint8_t> saved = machine();
    ASSERT_TRUE(slot_save(3, nullptr, 0, 0, 0));
    // Makes the live machine differ from the slot, so the load has something to undo.
    bus.ram[5] ^= 0xFF;
    ASSERT_TRUE(slot_load(3));
    EXPECT_EQ(machine(), saved);
    bus.ram[6] ^= 0xFF;
    std::vector<uint8_t> second = machine();
    ASSERT_TRUE(slot_save(3, nullptr, 0, 0, 0));
    EXPECT_EQ(read_file(base + "states/slot3.state"), second);
}

TEST_F(Slots, EmptyForeignAndDamagedSlotsAreRefused)
{
    game = game_version_by_id("eu");
    ASSERT_TRUE(slot_save(4, nullptr, 0, 0, 0));
    game = game_version_by_id("us");
    // SetUp left 0 here and slot 4 holds that 0, so a load that took in any of the foreign RAM
    // would show.
    bus.ram[0] = 0xAB;
    std::vector<uint8_t> before = machine();
    EXPECT_FALSE(slot_load(4));  // another version's slot
    EXPECT_FALSE(slot_load(5));
    EXPECT_EQ(machine(), before);

    std::vector<uint8_t> good = machine();
    // In order: no bytes, four bytes alone, one byte short, longer than the largest state, and,
    // added below, full length with its second byte changed.
    std::vector<std::vector<uint8_t>> damaged = {
        {}, {'S', 'V', 'S', 'T'}, std::vector<uint8_t>(good.begin(), good.end() - 1),
        std::vector<uint8_t>(STATE_BUFFER_SIZE + 10, 0)};
    damaged.push_back(good);
    damaged.back()[1] = 'X';
    // So far only the "eu" folder has been saved to, so this one may need making; one that already
    // exists is fine too.
    ASSERT_EQ(::mkdir((base + "states").c_str(), 0777) == 0 || errno == EEXIST, true);
    // The damaged files come from a state with 0xAB here, so a refused load that had copied RAM
    // first would bring 0xAB back.
    bus.ram[0] = 0xCD;
    before = machine();
    for (const auto &bytes : damaged) {
        write_file(base + "states/slot6.state", bytes);
        EXPECT_FALSE(slot_load(6)) << bytes.size();
        EXPECT_EQ(machine(), before);
    }
}

TEST_F(Slots, ThumbnailIsHalfSize)
{
    struct size_case { int w, h, tw, th; };
    // Halves round down: 321x225 gives 160x112, dropping the last column and row.
    const size_case cases[] = {{320, 224, 160, 112}, {424, 224, 212, 112}, {480, 240, 240, 120},
                               {321, 225, 160, 112}};
    for (const size_case &c : cases) {
        // Wider than most of the pictures, so rows must be stepped by the stride and not by the
        // width.
        const int stride = 480;
        std::vector<uint32_t> pic((size_t)stride * c.h);
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++)
                pic[(size_t)y * stride + x] = 0xFF000000u | (uint32_t)(x & 0xFF) << 16 |
                                              (uint32_t)(y & 0xFF) << 8 | (uint32_t)((x + y) & 0xFF);
        ASSERT_TRUE(slot_save(1, pic.data(), c.w, c.h, stride));
        slot_info info;
        ASSERT_TRUE(slot_read_info(1, &info));
        ASSERT_TRUE(info.pixels) << c.w;
        EXPECT_EQ(info.width, c.tw);
        EXPECT_EQ(info.height, c.th);
        for (int y = 0; y < c.th; y += 37)
            for (int x = 0; x < c.tw; x += 29) {
                // Each thumbnail pixel averages a 2x2 block. Red depends on x alone, so two
                // columns are summed and doubled below; at x = 1 that is 2 + 3 = 5, and 5 * 2 / 4
                // = 2.
                uint32_t r = ((2 * x) & 0xFF) + ((2 * x + 1) & 0xFF), g = ((2 * y) & 0xFF) + ((2 * y + 1) & 0xFF);
                // The block's x + y values are s, s + 1 twice and s + 2, each masked before
                // summing: s = 254 gives 254 + 510 + 0 = 764, and 764 / 4 = 191.
                uint32_t b = ((2 * x + 2 * y) & 0xFF) + 2 * ((2 * x + 2 * y + 1) & 0xFF) + ((2 * x + 2 * y + 2) & 0xFF);
                uint32_t want = (r * 2 / 4) << 16 | (g * 2 / 4) << 8 | (b / 4);
                EXPECT_EQ(info.pixels[(size_t)y * c.tw + x], want) << x << "," << y;
            }
        slot_info_free(&info);
        EXPECT_EQ(info.pixels, nullptr);
        // A second free of the same info must do no harm, which the null pointer allows.
        slot_info_free(&info);
    }
}

TEST_F(Slots, ThumbnailAveragesEachColourByte)
{
    const uint32_t pic[4] = {0x00FF0000, 0x00FF0000, 0x00000000, 0x00000001};
    ASSERT_TRUE(slot_save(7, pic, 2, 2, 2));
    std::vector<uint8_t> f = read_file(base + "states/slot7.thumb");
    // Red is (255 + 255) / 4 = 127, or 0x7F, and blue 1 / 4 = 0. The pixel 0x007F0000 is stored
    // low byte first after the 12-byte header.
    EXPECT_EQ(f, std::vector<uint8_t>({'T', 'H', 'M', 'B', 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x7F, 0}));
    const uint32_t top[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    ASSERT_TRUE(slot_save(7, top, 2, 2, 2));
    slot_info info;
    ASSERT_TRUE(slot_read_info(7, &info));
    ASSERT_TRUE(info.pixels);
    // Four times 255 is 1020, and a quarter of that is 255 again: no sum may carry into the
    // neighbouring colour, and the top byte comes out 0.
    EXPECT_EQ(info.pixels[0], 0x00FFFFFFu);
    slot_info_free(&info);
}

TEST_F(Slots, InfoListsStateAndUsableThumbnail)
{
    slot_info info;
    // Stale values, which must be cleared even when the slot is empty.
    info.exists = true;
    info.width = 5;
    EXPECT_FALSE(slot_read_info(8, &info));
    EXPECT_FALSE(info.exists);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.pixels, nullptr);

    int64_t now = (int64_t)std::time(nullptr);
    const uint32_t one[1] = {0x123456};
    ASSERT_TRUE(slot_save(8, one, 1, 1, 1));  // a zero-sized thumbnail
    ASSERT_TRUE(slot_read_info(8, &info));
    EXPECT_TRUE(info.exists);
    EXPECT_NEAR((double)info.modified, (double)now, 5.0);
    EXPECT_EQ(info.pixels, nullptr);
    EXPECT_EQ(read_file(base + "states/slot8.thumb").size(), 12u);

    struct thumb_case { const char *name; std::vector<uint8_t> bytes; bool usable; };
    // 256x128 is accepted, while one more in either direction is refused. A bad thumbnail costs
    // only the picture: the slot is still reported as existing.
    const thumb_case cases[] = {
        {"good", thumb_file(256, 128, 256 * 128), true},
        {"magic", thumb_file(2, 2, 4, "THMX"), false},
        {"width 0", thumb_file(0, 2, 0), false},
        {"width 257", thumb_file(257, 1, 257), false},
        {"height 129", thumb_file(1, 129, 129), false},
        {"short", thumb_file(2, 2, 3), false},
        {"header cut", {'T', 'H', 'M', 'B', 2, 0}, false},
        {"empty", {}, false},
    };
    for (const thumb_case &c : cases) {
        write_file(base + "states/slot8.thumb", c.bytes);
        ASSERT_TRUE(slot_read_info(8, &info)) << c.name;
        EXPECT_TRUE(info.exists);
        EXPECT_EQ(info.pixels != nullptr, c.usable) << c.name;
        if (c.usable) {
            EXPECT_EQ(info.width, 256);
            EXPECT_EQ(info.height, 128);
            EXPECT_EQ(info.pixels[0], 0x11111111u);
        } else {
            EXPECT_EQ(info.width, 0) << c.name;
        }
        slot_info_free(&info);
    }
    ::unlink((base + "states/slot8.thumb").c_str());
    ASSERT_TRUE(slot_read_info(8, &info));
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.pixels, nullptr);
}

TEST_F(Slots, UnwritableFolderFailsAndKeepsNothingHalfWritten)
{
    std::string file_base = base + "blocker";
    write_file(file_base, {1});
    slot_init((file_base + "/").c_str());  // a file where the folder would be
    EXPECT_FALSE(slot_save(1, nullptr, 0, 0, 0));
    EXPECT_FALSE(slot_load(1));
    slot_info info;
    EXPECT_FALSE(slot_read_info(1, &info));
}

TEST_F(Slots, OnlySlotsOneToNineAreUsed)
{
    uint32_t px[4 * 4] = {};
    // The last value is the lowest int, written as a subtraction because 2147483648 does not fit
    // an int.
    for (int slot : {0, -1, 10, 100, -2147483647 - 1}) {
        EXPECT_FALSE(slot_save(slot, px, 4, 4, 4)) << slot;
        EXPECT_FALSE(slot_load(slot)) << slot;
        slot_info info;
        EXPECT_FALSE(slot_read_info(slot, &info)) << slot;
    }
    for (const char *name : {"slot0.state", "slot-1.state", "slot10.state", "slot0.thumb", "slot-1.thumb"})
        EXPECT_FALSE(file_exists(base + "states/" + name)) << name;
    EXPECT_TRUE(slot_save(1, px, 4, 4, 4));
    EXPECT_TRUE(slot_save(9, px, 4, 4, 4));
}

TEST_F(Slots, AThumbnailThatCannotBeWrittenIsReportedAndTheOldOneGoes)
{
    uint32_t px[8 * 8] = {};
    ASSERT_TRUE(slot_save(2, px, 8, 8, 8));
    std::string thumb = base + "states/slot2.thumb";
    ASSERT_TRUE(file_exists(thumb));
    // The thumbnail's temporary file cannot be made: a folder stands there.
    ASSERT_EQ(::mkdir((thumb + ".tmp").c_str(), 0755), 0);
    // Sets the new state apart from the first save, so the file check below proves the state was
    // replaced.
    bus.ram[0] ^= 0xFF;
    ::testing::internal::CaptureStderr();
    // The save still counts as done; the lost thumbnail shows only in the message on stderr.
    EXPECT_TRUE(slot_save(2, px, 8, 8, 8));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "could not write " + thumb + "\n");
    EXPECT_EQ(read_file(base + "states/slot2.state"), machine());
    EXPECT_FALSE(file_exists(thumb));  // no older picture beside the new state
    slot_info info;
    EXPECT_TRUE(slot_read_info(2, &info));
    EXPECT_EQ(info.pixels, nullptr);
    ::rmdir((thumb + ".tmp").c_str());

    // Saved without a picture, a slot keeps no older one either.
    ASSERT_TRUE(slot_save(2, px, 8, 8, 8));
    ASSERT_TRUE(file_exists(thumb));
    EXPECT_TRUE(slot_save(2, nullptr, 0, 0, 0));
    EXPECT_FALSE(file_exists(thumb));
}

TEST_F(Slots, FifosAndFoldersAreNoSlotFiles)
{
    uint32_t px[8 * 8] = {};
    ASSERT_TRUE(slot_save(3, px, 8, 8, 8));
    ASSERT_TRUE(slot_save(4, px, 8, 8, 8));
    std::string d = base + "states/";
    // mkfifo fails on a name already in use, so the saved files go first.
    std::remove((d + "slot3.state").c_str());
    std::remove((d + "slot4.thumb").c_str());
    ASSERT_EQ(::mkfifo((d + "slot3.state").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((d + "slot4.thumb").c_str(), 0644), 0);
    std::remove((d + "slot5.state").c_str());
    ASSERT_EQ(::mkdir((d + "slot5.state").c_str(), 0755), 0);
    std::vector<uint8_t> before = machine();
    // Reads in a child, so that a blocked open cannot hang the test.
    pid_t pid = fork();
    if (pid == 0) {
        // Opening a FIFO to read waits for a writer, and none comes. The alarm then kills the
        // child by signal, so WIFEXITED is false and the test fails instead of hanging.
        alarm(10);
        slot_info info;
        bool ok = !slot_load(3) && !slot_load(5) && slot_read_info(4, &info) && !info.pixels;
        slot_info_free(&info);
        // Leaves without running the exit handlers or flushing the stdio buffers copied from the
        // parent.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(machine(), before);
}

}  // namespace
