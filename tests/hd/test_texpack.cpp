// Texture packs: the tile key, the dump (new files only, one per key and
// run), which files and folders a pack takes, the image and memory caps,
// names that are not listed packs, and damaged packs.
#include "hostile_fs.h"
#include "pack_files.h"
#include "vram_poke.h"
#include "png.h"
#include "texpack.h"
#include "vdp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::set<std::string> files_in(const std::string &dir)
{
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

std::vector<uint8_t> read_bytes(const std::string &path)
{
    std::vector<uint8_t> b;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) b.push_back((uint8_t)c);
        std::fclose(f);
    }
    return b;
}

void write_bytes(const std::string &path, const std::vector<uint8_t> &b)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

/* The first key of k's half of 0..65535: each half links to one file. */
uint64_t first_of_half(uint64_t k) { return k & 0x8000; }

std::vector<uint32_t> solid(int w, int h, uint32_t c) { return std::vector<uint32_t>((size_t)w * h, c); }

TEST(Texpack, ZeroTileKeyAndItsDumpName)
{
    vdp_reset();
    EXPECT_EQ(texpack_key(0, 0), 0xEEBE4E4E51C6C683ull);
    // Tile and palette numbers are masked.
    EXPECT_EQ(texpack_key(0x800, 4), 0xEEBE4E4E51C6C683ull);
    pack_base base("zero");
    texpack_dump(base.dir.c_str(), true);
    EXPECT_TRUE(texpack_active());
    EXPECT_EQ(texpack_tile(0, 0), 0);
    EXPECT_EQ(files_in(base.dump_dir()), std::set<std::string>{"eebe4e4e51c6c683.png"});
    int w = 0, h = 0;
    uint32_t *px = png_read((base.dump_dir() + "eebe4e4e51c6c683.png").c_str(), &w, &h);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    EXPECT_TRUE(std::all_of(px, px + 64, [](uint32_t p) { return p == 0; })); // index 0: transparent
    std::free(px);
    texpack_dump(base.dir.c_str(), false);
    EXPECT_FALSE(texpack_active());
    // Another folder holds none of the first one's files: the tile goes there too.
    pack_base other("zero-again");
    texpack_dump(other.dir.c_str(), true);
    EXPECT_EQ(texpack_tile(0, 0), 0);
    EXPECT_EQ(files_in(other.dump_dir()), std::set<std::string>{"eebe4e4e51c6c683.png"});
}

// A plane row drawn by the VDP: the same tile plain, flipped both ways, in
// a palette of other colours and in a palette of the same colours.
TEST(Texpack, DumpWritesOneFilePerPatternAndColours)
{
    enum { PLANE_A = 0xC000, PLANE_B = 0xE000, SPRITES = 0xA800, HSCROLL = 0xAC00 };
    vdp_reset();
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    vdp_opts.capture = 1;
    vdp_opts.texpack = 1;
    const vdp_services hooks = vdp_hooks;
    vdp_hooks.pack_tile = texpack_tile;
    vdp_hooks.pack_frame = texpack_frame;
    vdp_color_refresh();
    for (int i = 0; i < 16; i++) {
        uint16_t c = (uint16_t)((i * 2 + 3) << 1 & 0x0EEE);
        vdp.cram[i] = vdp.cram[32 + i] = (uint16_t)(c | 0x0200); // palette 2 equals palette 0
        vdp.cram[16 + i] = (uint16_t)(c | 0x0C00);
    }
    for (int b = 0; b < 32; b++) vdp.vram[32 + b] = (uint8_t)(0x12 + b); // tile 1: not symmetric
    vdp.reg[1] = 0x40;
    vdp.reg[2] = PLANE_A >> 10;
    vdp.reg[4] = PLANE_B >> 13;
    vdp.reg[5] = SPRITES >> 9;
    vdp.reg[12] = 0x81;
    vdp.reg[13] = HSCROLL >> 10;
    vdp.reg[16] = 0x01;
    put16(SPRITES, 28); // one sprite far above the screen ends the list
    const uint16_t names[] = {0x0001, 0x0801, 0x1001, 0x1801, 0x2001, 0x4001};
    for (int c = 0; c < 64; c++) put16(PLANE_B + (uint32_t)c * 2, names[c % 6]);

    pack_base base("dump");
    texpack_dump(base.dir.c_str(), true);
    std::vector<uint32_t> row(480);
    for (int frame = 0; frame < 2; frame++)
        for (int line = 0; line < 8; line++) vdp_render_line(line, row.data());
    // Plane A's empty tile 0 in palette 0, tile 1 in palettes 0 (= 2) and 1.
    std::set<std::string> want = {key_name(texpack_key(0, 0)), key_name(texpack_key(1, 0)),
                                  key_name(texpack_key(1, 1))};
    EXPECT_EQ(texpack_key(1, 0), texpack_key(1, 2));
    EXPECT_NE(texpack_key(1, 0), texpack_key(1, 1));
    EXPECT_EQ(files_in(base.dump_dir()), want);

    // The picture: index 0 transparent, every other pixel its raw colour.
    int w = 0, h = 0;
    uint32_t *px = png_read((base.dump_dir() + key_name(texpack_key(1, 1))).c_str(), &w, &h);
    ASSERT_NE(px, nullptr);
    for (int i = 0; i < 64; i++) {
        int index = (vdp.vram[32 + i / 2] >> (i & 1 ? 0 : 4)) & 15;
        uint32_t expect = index ? 0xFF000000u | vdp_color_raw(vdp.cram[16 + index]) : 0;
        EXPECT_EQ(px[i], expect) << i;
    }
    std::free(px);

    // Later colours give a new key and file; a removed file is not written
    // again in the same run.
    fs::remove(base.dump_dir() + key_name(texpack_key(1, 1)));
    vdp.cram[17] ^= 0x0002;
    for (int line = 0; line < 8; line++) vdp_render_line(line, row.data());
    auto now = files_in(base.dump_dir());
    EXPECT_EQ(now.size(), 3u);
    EXPECT_EQ(now.count(key_name(texpack_key(1, 1))), 1u);
    vdp_hooks = hooks;
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
}

TEST(Texpack, DumpNeverWritesOverAFileOrThroughALink)
{
    vdp_reset();
    for (int i = 0; i < 16; i++) vdp.cram[48 + i] = (uint16_t)(0x0222 + 2 * i);
    for (int t : {4, 5, 6})
        for (int b = 0; b < 32; b++) vdp.vram[t * 32 + b] = (uint8_t)(t * 0x31 + b);
    pack_base base("links");
    texpack_dump(base.dir.c_str(), true);
    std::string kept = base.dump_dir() + key_name(texpack_key(4, 3));
    std::string linked = base.dump_dir() + key_name(texpack_key(5, 3));
    std::string target = base.dir + "target.txt";
    write_bytes(kept, {'k', 'e', 'e', 'p'});
    write_bytes(target, {'t'});
    fs::create_symlink(target, linked);
    std::string dangling = base.dump_dir() + key_name(texpack_key(6, 3));
    std::string nowhere = base.dir + "nowhere.png";
    fs::create_symlink(nowhere, dangling);
    for (int t : {4, 5, 6}) texpack_tile(t, 3);
    EXPECT_EQ(read_bytes(kept), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(read_bytes(target), (std::vector<uint8_t>{'t'}));
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST(Texpack, FileNamesAndPictureSizesThatCount)
{
    pack_base base("names");
    std::string p = base.pack("p");
    auto image = solid(16, 16, 0xFF112233u);
    write_pack_image(p, 0xAB, image.data(), 16);
    struct {
        const char *name;
        int w, h;
    } files[] = {
        {"00000000000000CD.png", 8, 8},     // upper-case digits: key 0xCD
        {"00000000000000EE.PNG", 8, 8},     // extension in upper case: ignored
        {"0000000000000g01.png", 8, 8},     // not hex
        {"000000000000001.png", 8, 8},      // 19 characters
        {"00000000000000001.png", 8, 8},    // 21 characters
        {"0000000000000012.png", 12, 12},
        {"0000000000000013.png", 136, 136},
        {"0000000000000014.png", 16, 8},
        {"0000000000000015.png", 128, 128}, // the largest side
    };
    for (const auto &f : files) {
        auto px = solid(f.w, f.h, 0xFF445566u);
        ASSERT_EQ(png_write_rgba((p + f.name).c_str(), px.data(), f.w, f.h), 0) << f.name;
    }
    ASSERT_EQ(texpack_load(base.dir.c_str(), "p"), 3);
    EXPECT_EQ(texpack_count(), 3);
    EXPECT_TRUE(texpack_active());
    int side = -1;
    EXPECT_EQ(texpack_texels(0, &side), nullptr);
    EXPECT_EQ(texpack_texels(4, &side), nullptr);
    EXPECT_EQ(side, -1);
    // In byte order: ...0015, ...00CD, ...00ab.
    EXPECT_NE(texpack_texels(1, &side), nullptr);
    EXPECT_EQ(side, 128);
    const uint32_t *cd = texpack_texels(2, &side);
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(side, 8);
    EXPECT_EQ(cd[0], 0xFF445566u);
    const uint32_t *ab = texpack_texels(3 + 65536, &side); // taken modulo 65536
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(side, 16);
    EXPECT_EQ(ab[255], 0xFF112233u);

    // An empty name unloads.
    EXPECT_EQ(texpack_load(base.dir.c_str(), ""), 0);
    EXPECT_EQ(texpack_count(), 0);
    EXPECT_FALSE(texpack_active());
    EXPECT_EQ(texpack_texels(1, &side), nullptr);
}

TEST(Texpack, TileQuestionFindsThePackImageOncePerFrame)
{
    vdp_reset();
    for (int b = 0; b < 32; b++) vdp.vram[9 * 32 + b] = (uint8_t)(b * 7);
    for (int i = 0; i < 16; i++) vdp.cram[16 + i] = (uint16_t)(i * 0x0042 & 0x0EEE);
    uint64_t key = texpack_key(9, 1);
    pack_base base("find");
    std::string p = base.pack("p");
    auto a = solid(8, 8, 0xFF0000FFu), b = solid(8, 8, 0xFF00FF00u);
    write_pack_image(p, key, a.data(), 8);
    // The same key in upper case sorts first; the lower-case file replaces it
    // in the map, and both count.
    char upper[24];
    std::snprintf(upper, sizeof upper, "%016llX.png", (unsigned long long)key);
    ASSERT_NE(key_name(key), upper);
    ASSERT_EQ(png_write_rgba((p + upper).c_str(), b.data(), 8, 8), 0);
    ASSERT_EQ(texpack_load(base.dir.c_str(), "p"), 2);
    texpack_frame();
    EXPECT_EQ(texpack_tile(9, 1), 2);
    EXPECT_EQ(texpack_tile(9 + 0x800, 5), 2);
    EXPECT_EQ(texpack_tile(9, 0), 0);
    // A colour change inside the frame shows from the next frame on.
    vdp.cram[17] ^= 0x0002;
    EXPECT_EQ(texpack_tile(9, 1), 2);
    texpack_frame();
    EXPECT_EQ(texpack_tile(9, 1), 0);
}

TEST(Texpack, ListingAndNamesThatAreNotPacks)
{
    pack_base base("list");
    std::string root = base.dir + "texture_packs/";
    std::string long63(63, 'x'), long64(64, 'y');
    for (const std::string &d : {std::string("beta"), std::string("Alpha"), std::string("alpha"),
                                 std::string("dump"), std::string(".hidden"), std::string("Dump"), long63,
                                 long64})
        fs::create_directories(root + d);
    write_bytes(root + "file", {1});
    fs::create_directories(base.dir + "outside");
    fs::create_directory_symlink(base.dir + "outside", root + "linked");

    char names[8][TEXPACK_NAME_SIZE];
    int n = texpack_list(base.dir.c_str(), names, 8);
    std::vector<std::string> got(names, names + n);
    std::vector<std::string> want = {"Alpha", "Dump", "alpha", "beta", "linked", long63};
    EXPECT_EQ(got, want);
    EXPECT_EQ(texpack_list(base.dir.c_str(), names, 2), 2);
    EXPECT_STREQ(names[1], "Dump");
    EXPECT_EQ(texpack_list((base.dir + "missing/").c_str(), names, 8), 0);

    // Only listed names load: one image in each folder a name could reach.
    auto px = solid(8, 8, 0xFF808080u);
    for (const std::string &d : {root + "dump/", root + ".hidden/", root + long64 + "/", base.dir + "outside/",
                                 base.dir, root, root + "beta/"})
        write_pack_image(d, 0x42, px.data(), 8);
    EXPECT_EQ(texpack_load(base.dir.c_str(), "beta"), 1);
    std::string outside = base.dir + "outside";
    const char *refused[] = {"dump", ".hidden", "..", ".", "../texture_packs/beta", "beta/", "beta/..", "/",
                             "file", "missing", long64.c_str(), outside.c_str()};
    for (const char *name : refused) {
        EXPECT_EQ(texpack_load(base.dir.c_str(), name), 0) << name;
        EXPECT_EQ(texpack_count(), 0) << name;
    }
    // A linked folder is a listed pack like any other.
    EXPECT_EQ(texpack_load(base.dir.c_str(), "linked"), 1);
    EXPECT_EQ(texpack_load(base.dir.c_str(), nullptr), 0);
}

// 65536 names of two pictures (hard links): the first 65535 load.
// A run killed while it writes a dump file (here at its first byte and at
// its 100th) leaves no part of a picture under the key's name, so the next
// run writes it whole; the killed run's temporary file goes then too.
TEST(Texpack, ADumpKilledMidWriteIsWrittenWholeByTheNextRun)
{
    for (rlim_t at : {(rlim_t)0, (rlim_t)100}) {
        pack_base base("killed");
        vdp_reset();
        vdp.vram[32] = (uint8_t)(0x11 + at); // a tile of its own for each round
        std::string key = key_name(texpack_key(1, 0)), name = base.dump_dir() + key;
        int r = run_apart([&] {
            texpack_dump(base.dir.c_str(), true);
            kill_at_file_size(at);
            texpack_tile(1, 0);
            return true;
        });
        ASSERT_EQ(r, 3) << "not killed at " << at;
        EXPECT_FALSE(fs::exists(name)) << "killed at " << at << ": " << fs::file_size(name) << " bytes";
        texpack_dump(base.dir.c_str(), true);
        texpack_tile(1, 0);
        EXPECT_EQ(files_in(base.dump_dir()), std::set<std::string>{key}) << at;
        int w = 0, h = 0;
        uint32_t *px = png_read(name.c_str(), &w, &h);
        EXPECT_TRUE(px && w == 8 && h == 8) << at;
        std::free(px);
    }
}

TEST(Texpack, AtMost65535Images)
{
    pack_base base("cap");
    std::string p = base.pack("many");
    auto px = solid(8, 8, 0xFF010203u);
    for (uint64_t k = 0; k < 65536; k++) {
        std::string name = p + key_name(k), first = p + key_name(first_of_half(k));
        if (k == first_of_half(k))
            ASSERT_EQ(png_write_rgba(name.c_str(), px.data(), 8, 8), 0);
        else
            ASSERT_EQ(::link(first.c_str(), name.c_str()), 0) << k;
    }
    ASSERT_EQ(texpack_load(base.dir.c_str(), "many"), 65535);
    int side = 0;
    EXPECT_NE(texpack_texels(65535, &side), nullptr);
    EXPECT_EQ(texpack_texels(65536, &side), nullptr); // 0 modulo 65536
}

TEST(Texpack, PackOverTheMemoryCapLoadsWhatFitsAndSaysSoOnce)
{
    pack_base base("memory");
    std::string p = base.pack("big");
    auto big = solid(16, 16, 0xFF0000FFu), small = solid(8, 8, 0xFFFF0000u);
    for (uint64_t k = 1; k <= 6; k++) write_pack_image(p, k, big.data(), 16);
    write_pack_image(p, 7, small.data(), 8);
    size_t was = texpack_memory_cap;
    texpack_memory_cap = 4 * 1024 + 256; // four 16 x 16 images and one 8 x 8
    ::testing::internal::CaptureStderr();
    int n = texpack_load(base.dir.c_str(), "big");
    std::string err = ::testing::internal::GetCapturedStderr();
    texpack_memory_cap = was;
    EXPECT_EQ(n, 5);
    EXPECT_EQ(err, "texture pack big: 2 images left out, over the 1 MB memory limit\n");
    int side = 0;
    ASSERT_NE(texpack_texels(5, &side), nullptr);
    EXPECT_EQ(side, 8);
}

/* PNG bytes with IHDR of the given size and an IDAT holding nothing. */
std::vector<uint8_t> png_claiming(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> b = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back((uint8_t)(v >> s));
    for (uint8_t v : {8, 6, 0, 0, 0, 0, 0, 0, 0}) b.push_back(v); // depth, type, ..., CRC
    const uint8_t idat[] = {0, 0, 0, 2, 'I', 'D', 'A', 'T', 0x78, 0x01, 0, 0, 0, 0};
    b.insert(b.end(), idat, idat + sizeof idat);
    return b;
}

// Over the memory limit the header's size decides: pictures that do not
// fit are left out without being decoded (these could not be decoded).
TEST(Texpack, OverTheMemoryLimitNothingMoreIsDecoded)
{
    pack_base base("lean");
    std::string p = base.pack("lean");
    auto small = solid(8, 8, 0xFF00FF00u);
    write_pack_image(p, 1, small.data(), 8);
    for (uint64_t k = 2; k <= 4; k++) write_bytes(p + key_name(k), png_claiming(128, 128));
    size_t was = texpack_memory_cap;
    texpack_memory_cap = 8 * 8 * 4;
    ::testing::internal::CaptureStderr();
    int n = texpack_load(base.dir.c_str(), "lean");
    std::string err = ::testing::internal::GetCapturedStderr();
    texpack_memory_cap = was;
    EXPECT_EQ(n, 1);
    EXPECT_EQ(err, "texture pack lean: 3 images left out, over the 1 MB memory limit\n");
}

// Truncated, oversized, mutated, non-PNG and unreadable files beside good
// ones: the good ones load, the rest is skipped. Run under the sanitizers.
TEST(Texpack, DamagedPackLoadsTheGoodImages)
{
    pack_base base("damaged");
    std::string p = base.pack("broken");
    std::vector<uint32_t> good(16 * 16);
    for (size_t i = 0; i < good.size(); i++) good[i] = 0xFF000000u | (uint32_t)(i * 0x10305);
    for (uint64_t k = 0x100; k < 0x104; k++) write_pack_image(p, k, good.data(), 16);
    std::vector<uint8_t> sample = read_bytes(p + key_name(0x100));
    ASSERT_GT(sample.size(), 60u);

    uint64_t key = 0x1000;
    auto put = [&](const std::vector<uint8_t> &b) { write_bytes(p + key_name(key++), b); };
    for (size_t cut = 0; cut < sample.size(); cut += 7) put({sample.begin(), sample.begin() + (long)cut});
    put(png_claiming(100000, 100000));
    put(png_claiming(128, 128));    // a legal side, but no picture data
    put(png_claiming(0x80000000u, 0x80000000u));
    put({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    put({});
    // A file whose first header is legal and a second one is huge.
    std::vector<uint8_t> twice = sample;
    std::vector<uint8_t> huge = png_claiming(8192, 8192);
    twice.insert(twice.begin() + 33, huge.begin() + 8, huge.begin() + 33);
    put(twice);
    // Mutations of the good file, from a fixed sequence.
    uint32_t s = 2463534242u;
    auto next = [&] { return s ^= s << 13, s ^= s >> 17, s ^= s << 5; };
    for (int m = 0; m < 200; m++) {
        std::vector<uint8_t> b = sample;
        for (int flips = 1 + (int)(next() % 4); flips > 0; flips--) b[next() % b.size()] ^= (uint8_t)(1 + next() % 255);
        put(b);
    }
    // Names that cannot be read as files.
    fs::create_directories(p + key_name(key++));
    ASSERT_EQ(::mkfifo((p + key_name(key++)).c_str(), 0644), 0);
    fs::create_symlink(base.dir + "missing.png", p + key_name(key++));
    fs::create_symlink("/dev/zero", p + key_name(key++));
    std::string locked = p + key_name(key++);
    write_bytes(locked, sample);
    ::chmod(locked.c_str(), 0);
    bool root = ::geteuid() == 0; // root reads it anyway

    int n = texpack_load(base.dir.c_str(), "broken");
    // Mutations that leave a legal picture (a changed CRC or pixel) load too.
    EXPECT_GE(n, 4 + (root ? 1 : 0));
    EXPECT_LE(n, (int)(key - 0x1000) + 4);
    int side = 0;
    for (int i = 1; i <= 4; i++) {
        const uint32_t *px = texpack_texels(i, &side);
        ASSERT_NE(px, nullptr);
        ASSERT_EQ(side, 16);
        EXPECT_TRUE(std::equal(good.begin(), good.end(), px)) << i;
    }
    for (int i = 5; i <= n; i++) {
        ASSERT_NE(texpack_texels(i, &side), nullptr);
        EXPECT_TRUE(side % 8 == 0 && side >= 8 && side <= 128) << side;
    }
}

} // namespace
