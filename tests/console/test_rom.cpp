// ROM loading: the four messages, raw and zipped images (archives made by
// Python's zipfile), the zip entry rules, identification of every test
// cartridge, per-version file names and the header name.
#include "bus.h"
#include "console_test_util.h"
#include "rom.h"
#include "sha1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

using sv_test::scratch_dir;

namespace {

// Writes image files into a scratch folder, feeds them to the readers at several depths, and
// compares bytes, hashes and messages. rom_file_read fills a caller's buffer and a hex digest,
// zip_load and zip_rom are the two steps for an archive, and bus_load_rom goes on to change the
// globals bus.rom and game. Those globals outlive a test, so a test that sets game clears it on
// its last line, which a failed ASSERT skips.
const std::string msg_size = "wrong file size: this is not Sandveil or The Story of Varn";
// The one text expected for each failing zip case, from a file that is no archive to an entry with
// damaged data.
const std::string msg_zip = "no Sandveil or Story of Varn ROM in that .zip";

std::string cart_path(const std::string &id) { return std::string(SV_CART_DIR) + "/sandveil-test-" + id + ".bin"; }

std::string hex_of(const std::vector<uint8_t> &bytes)
{
    // 40 hex digits and the terminator.
    char hex[41];
    sha1_hex(bytes.data(), bytes.size(), hex);
    return hex;
}

TEST(RomRead, RawFileMessages)
{
    scratch_dir dir;
    struct raw_case {
        const char *name;
        size_t size;   /* bytes of the file; SIZE_MAX = not created */
        const char *message;  /* nullptr: read succeeds */
    };
    // The sizes sit one byte either side of ROM_SIZE, because only the exact length is accepted.
    // "exact.zipx" must be read raw: the name has to end in .zip, not merely contain it.
    const raw_case cases[] = {
        {"missing.bin", SIZE_MAX, "cannot open "},
        {"short.bin", ROM_SIZE - 1, msg_size.c_str()},
        {"long.bin", ROM_SIZE + 1, msg_size.c_str()},
        {"empty.md", 0, msg_size.c_str()},
        {"exact.bin", ROM_SIZE, nullptr},
        {"exact.zipx", ROM_SIZE, nullptr},
    };
    std::vector<uint8_t> target(ROM_SIZE);
    for (const raw_case &c : cases) {
        std::string path = dir / c.name;
        // SIZE_MAX is only a marker, so it is turned into 0 here; asking noise for that many bytes
        // could not succeed.
        std::vector<uint8_t> data = sv_test::noise(c.size == SIZE_MAX ? 0 : c.size, 7);
        if (c.size != SIZE_MAX) sv_test::write_file(path, data);
        char hex[41] = "";
        const char *message = nullptr;
        bool ok = rom_file_read(path.c_str(), target.data(), hex, &message);
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        if (!c.message) {
            EXPECT_EQ(target, data) << c.name;
            EXPECT_EQ(hex, hex_of(data)) << c.name;
        } else if (std::string(c.message) == "cannot open ") {
            // This message ends with the path, known only at run time, so the table holds just its
            // start as a marker.
            EXPECT_EQ(std::string(message), "cannot open " + path);
        } else {
            EXPECT_EQ(std::string(message), c.message) << c.name;
        }
    }
}

// A refused load must leave the console as it was: the hash is checked before the image or the
// version is replaced.
TEST(RomRead, UnknownImageNamesItsHashAndKeepsTheGame)
{
    scratch_dir dir;
    std::vector<uint8_t> data = sv_test::noise(ROM_SIZE, 11);
    sv_test::write_file(dir / "other.bin", data);
    // A known cartridge goes in first, so that there is a state to keep.
    ASSERT_EQ(bus_load_rom(cart_path("de").c_str()), nullptr);
    const game_version *before = game;
    uint8_t rom0 = bus.rom[0x1C8];

    const char *message = bus_load_rom((dir / "other.bin").c_str());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message), "SHA-1 " + hex_of(data) + " is not a version of the game");
    EXPECT_EQ(game, before);
    EXPECT_EQ(bus.rom[0x1C8], rom0);
    EXPECT_EQ(bus_rom_version((dir / "other.bin").c_str()), nullptr);

    // A file that cannot be opened is the other way to fail, and it must keep the game too.
    message = bus_load_rom((dir / "absent.bin").c_str());
    EXPECT_EQ(std::string(message), "cannot open " + (dir / "absent.bin"));
    EXPECT_EQ(game, before);
    game = nullptr;
}

// Each case is a Python body that writes `out` from `rom` (the image) and
// says whether our reader must find `rom` in it.
struct zip_case {
    // Also the test's name once its punctuation is replaced, and compared with "corrupt deflate"
    // in the test body, so renaming a case can change what is checked.
    const char *label;
    const char *name;
    // Runs with rom (the image's bytes), out (the archive's path) and the helpers set_flag and
    // central already defined by run_python.
    const char *python;
    bool found;
};

// An end record is 22 bytes and its comment at most 65,535, so it can start no more than 65,557
// bytes before the end of the file; the extra '!' makes that 65,558 and the record must not be
// found. In "encrypted first" the flagged entry differs from rom in its first byte, so choosing it
// would show in the comparison. In "truncated data" the 100 bytes cut out in front of the central
// directory leave the recorded offsets pointing past it.
const zip_case zip_cases[] = {
    {"stored", "a.zip", "zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED).writestr('rom.bin', rom)", true},
    {"deflate level 1", "a.zip", "z = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=1)\n"
                                 "z.writestr('rom.bin', rom); z.close()", true},
    {"deflate level 6", "a.zip", "z = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED)\n"
                                 "z.writestr('rom.bin', rom); z.close()", true},
    {"deflate level 9", "a.zip", "z = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=9)\n"
                                 "z.writestr('rom.bin', rom); z.close()", true},
    {"upper-case extension", "A.ZIP", "zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED).writestr('x', rom)", true},
    {"other entries first", "a.zip", "z = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED)\n"
                                     "z.writestr('readme.txt', b'hello' * 100)\n"
                                     "z.writestr('short.bin', rom[:-1])\n"
                                     "z.writestr('long.bin', rom + b'x')\n"
                                     "z.writestr('rom.bin', rom); z.close()", true},
    {"65,535-byte comment", "a.zip", "z = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED)\n"
                                     "z.writestr('rom.bin', rom); z.comment = b'c' * 65535; z.close()", true},
    {"end record too far back", "a.zip", "z = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED)\n"
                                         "z.writestr('rom.bin', rom); z.comment = b'c' * 65535; z.close()\n"
                                         "open(out, 'ab').write(b'!')", false},
    {"encrypted first, plain second", "a.zip",
     "z = zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED)\n"
     "z.writestr('secret.bin', bytes([rom[0] ^ 1]) + rom[1:]); z.writestr('rom.bin', rom); z.close()\n"
     "set_flag(out, 1)", true},
    {"only entry encrypted", "a.zip", "zipfile.ZipFile(out, 'w', zipfile.ZIP_STORED).writestr('rom.bin', rom)\n"
                                      "set_flag(out, 1)", false},
    {"bzip2 entry skipped", "a.zip", "z = zipfile.ZipFile(out, 'w')\n"
                                     "z.writestr('b.bin', bytes(len(rom)), zipfile.ZIP_BZIP2)\n"
                                     "z.writestr('rom.bin', rom, zipfile.ZIP_DEFLATED); z.close()", true},
    {"only bzip2", "a.zip", "zipfile.ZipFile(out, 'w', zipfile.ZIP_BZIP2).writestr('rom.bin', rom)", false},
    {"lzma entry skipped", "a.zip", "z = zipfile.ZipFile(out, 'w')\n"
                                    "z.writestr('l.bin', rom, zipfile.ZIP_LZMA)\n"
                                    "z.writestr('rom.bin', rom, zipfile.ZIP_STORED); z.close()", true},
    {"no entries", "a.zip", "zipfile.ZipFile(out, 'w').close()", false},
    {"only a short entry", "a.zip", "zipfile.ZipFile(out, 'w').writestr('rom.bin', rom[:-1])", false},
    {"truncated data", "a.zip", "zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED).writestr('rom.bin', rom)\n"
                                "b = open(out, 'rb').read(); c = central(b)\n"
                                "open(out, 'wb').write(b[:c - 100] + b[c:])", false},
    {"corrupt deflate", "a.zip", "zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED).writestr('rom.bin', rom)\n"
                                 "b = bytearray(open(out, 'rb').read()); n, x = struct.unpack('<HH', b[26:30])\n"
                                 "b[30 + n + x] |= 6\n"
                                 "open(out, 'wb').write(b)", false},
    {"not a zip", "a.zip", "open(out, 'wb').write(b'just some text, not an archive at all')", false},
    {"too short", "a.zip", "open(out, 'wb').write(b'PK\\x05\\x06')", false},
};

class ZipRead : public ::testing::TestWithParam<zip_case> {};

// Runs each archive through zip_load and zip_rom by hand, then through rom_file_read, and expects
// both ways to agree with the table.
TEST_P(ZipRead, FindsThePlainRomEntry)
{
    const zip_case &c = GetParam();
    scratch_dir dir;
    // Noise for stored blocks, the cartridge for long matches.
    for (const std::string &image : {std::string("noise"), std::string("cart")}) {
        std::string rom_path = image == "cart" ? cart_path("us") : dir / "noise.bin";
        if (image == "noise") sv_test::write_file(rom_path, sv_test::noise(ROM_SIZE, 3));
        std::vector<uint8_t> rom = sv_test::read_file(rom_path);
        std::string out = dir / c.name;
        // Both images use the same archive path, so going on after a failed script could test the
        // archive of the previous round.
        ASSERT_TRUE(sv_test::run_python(dir, c.python, rom_path, out)) << c.label;

        size_t size = 0;
        uint8_t *bytes = zip_load(out.c_str(), &size);
        // The size is reported even when the file is refused: "too short" gives 4 with a null
        // pointer.
        EXPECT_EQ(size, std::filesystem::file_size(out));
        // The filler is not zero, so bytes that were never written do not pass for empty ROM data.
        std::vector<uint8_t> target(ROM_SIZE, 0xEE);
        // A null target asks only whether a fitting entry exists; the next call also unpacks it.
        bool probe = bytes && zip_rom(bytes, size, nullptr);
        bool got = bytes && zip_rom(bytes, size, target.data());
        // zip_load hands over a malloc block that the caller frees. free accepts the null of a
        // refused file.
        std::free(bytes);
        // That case sets both block type bits of the first deflate byte (|= 6), which gives the
        // reserved type 3. The directory still lists a fitting entry and only inflating meets the
        // damage, so the answer without a target is left open.
        if (std::string(c.label) != "corrupt deflate") {
            EXPECT_EQ(probe, c.found) << c.label;
        }
        EXPECT_EQ(got, c.found) << c.label << " " << image;
        if (c.found) {
            EXPECT_TRUE(target == rom) << c.label << " " << image;
        }

        char hex[41] = "";
        const char *message = nullptr;
        // The name decides that this is an archive, "A.ZIP" included, and the digest must be that
        // of the unpacked image, not of the .zip file.
        bool ok = rom_file_read(out.c_str(), target.data(), hex, &message);
        EXPECT_EQ(ok, c.found) << c.label;
        if (ok) {
            EXPECT_EQ(hex, hex_of(rom));
        }
        else EXPECT_EQ(std::string(message), msg_zip) << c.label;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipRead, ::testing::ValuesIn(zip_cases),
                         [](const ::testing::TestParamInfo<zip_case> &i) {
                             // gtest allows only letters, digits and underscores here, so
                             // "65,535-byte comment" becomes "65_535_byte_comment". Names must
                             // stay unique: two labels that differ only in punctuation would
                             // collide.
                             std::string s = i.param.label;
                             for (char &ch : s)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return s;
                         });

TEST(RomRead, ZipLoadLimits)
{
    scratch_dir dir;
    struct limit_case {
        size_t size;
        bool loaded;
    };
    // 22 bytes is an end record alone, the smallest possible archive; 16777216 is 16 MiB, the
    // largest file accepted. Both limits are inclusive.
    const limit_case cases[] = {{21, false}, {22, true}, {16777216, true}, {16777217, false}};
    for (const limit_case &c : cases) {
        std::string path = dir / "x.zip";
        std::filesystem::remove(path);
        { std::ofstream(path, std::ios::binary); }
        // The file is grown with zero bytes, which are no archive at all: zip_load judges the size
        // and leaves the contents to zip_rom.
        std::filesystem::resize_file(path, c.size);
        size_t size = 0;
        uint8_t *bytes = zip_load(path.c_str(), &size);
        EXPECT_EQ(bytes != nullptr, c.loaded) << c.size;
        EXPECT_EQ(size, c.size);
        std::free(bytes);
    }
    // Starts at 99 to prove that a missing file sets the size to 0 instead of leaving it alone.
    size_t size = 99;
    EXPECT_EQ(zip_load((dir / "none.zip").c_str(), &size), nullptr);
    EXPECT_EQ(size, 0u);
}

// A path that is nothing but ".zip" has no name before the extension, so it counts as a raw image.
TEST(RomRead, FourCharacterZipPathIsRaw)
{
    scratch_dir dir;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // The path must be exactly four characters long, which rules out a folder in front of it; the
    // test moves into the scratch folder instead.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    std::vector<uint8_t> data = sv_test::noise(ROM_SIZE, 5);
    sv_test::write_file(".zip", data);
    std::vector<uint8_t> target(ROM_SIZE);
    char hex[41];
    const char *message = nullptr;
    bool ok = rom_file_read(".zip", target.data(), hex, &message);
    // The working directory belongs to the whole process, so it is put back before the results are
    // checked.
    EXPECT_EQ(chdir(old), 0);
    EXPECT_TRUE(ok) << (message ? message : "");
    EXPECT_TRUE(target == data);
}

TEST(RomLoad, IdentifiesEachTestCartridgeRawAndZipped)
{
    scratch_dir dir;
    const struct {
        const char *id;
        int region;
    } ids[] = {{"us", 0}, {"eu", 1}, {"fr", 1}, {"de", 1}, {"es", 1}, {"jp", 2}};
    std::vector<std::string> seen;
    for (const auto &v : ids) {
        std::string raw = cart_path(v.id);
        std::string zipped = dir / (std::string(v.id) + ".zip");
        ASSERT_TRUE(sv_test::run_python(
            dir, "zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED).writestr('cart.bin', rom)", raw, zipped));
        std::vector<uint8_t> image = sv_test::read_file(raw);
        // The memcmp below reads ROM_SIZE bytes from this vector, so a shorter file has to stop
        // the test here.
        ASSERT_EQ(image.size(), (size_t)ROM_SIZE);
        seen.push_back(hex_of(image));
        for (const std::string &path : {raw, zipped}) {
            // Without this the zipped round could pass on the image and version left by the raw
            // one.
            std::memset(bus.rom, 0, ROM_SIZE);
            game = nullptr;
            const char *message = bus_load_rom(path.c_str());
            ASSERT_EQ(message, nullptr) << path << ": " << message;
            ASSERT_NE(game, nullptr);
            EXPECT_STREQ(game->id, v.id);
            EXPECT_EQ(game->region, v.region);
            // Compares addresses: a version is one shared record, so code may compare game by
            // pointer.
            EXPECT_EQ(game, game_version_by_id(v.id));
            EXPECT_TRUE(std::memcmp(bus.rom, image.data(), ROM_SIZE) == 0) << path;
            EXPECT_EQ(bus_rom_version(path.c_str()), game);
            // The console sees the image through the map.
            EXPECT_EQ(bus_read16(0x100), 0x5345u);  // "SE" of the header
        }
    }
    std::sort(seen.begin(), seen.end());
    // unique only finds equal neighbours, hence the sort; it returns the end when no digest occurs
    // twice.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "each image needs its own SHA-1";
    game = nullptr;
}

TEST(RomTable, LookupById)
{
    const char *ids[] = {"us", "eu", "fr", "de", "es", "jp"};
    for (const char *id : ids) {
        const game_version *v = game_version_by_id(id);
        ASSERT_NE(v, nullptr) << id;
        EXPECT_STREQ(v->id, id);
    }
    // The id must match whole and in lower case: neither the prefix "u" nor the longer "usa" finds
    // "us".
    for (const char *id : {"", "US", "u", "usa", "xx"}) EXPECT_EQ(game_version_by_id(id), nullptr) << id;
    EXPECT_EQ(game_version_by_id(nullptr), nullptr);
    // The order of the table is fixed as well, since it can be read by index.
    for (int i = 0; i < 6; i++) EXPECT_STREQ(game_versions[i]->id, ids[i]);
}

TEST(RomTable, FileNamePerVersion)
{
    struct name_case {
        const char *id;  /* nullptr: no version */
        const char *name, *result;
    };
    // The id goes in front of the last dot of the file name, and at the end if there is none. Dots
    // in folders do not count ("/home/a.b/states"), while a leading dot does (".hidden" gives
    // "-jp.hidden"). The "us" version and no version leave the name alone.
    const name_case cases[] = {
        {nullptr, "save.srm", "save.srm"}, {"us", "save.srm", "save.srm"},
        {"eu", "save.srm", "save-eu.srm"}, {"jp", "automap.bin", "automap-jp.bin"},
        {"de", "stats.ini", "stats-de.ini"}, {"fr", "noext", "noext-fr"},
        {"es", "a.b.c", "a.b-es.c"}, {"us", "a.b.c", "a.b.c"}, {"jp", ".hidden", "-jp.hidden"},
        {"eu", "/home/a.b/states", "/home/a.b/states-eu"}, {"de", "x.d/save.srm", "x.d/save-de.srm"},
        {"us", "x.d/states", "x.d/states"},
    };
    for (const name_case &c : cases) {
        game = c.id ? game_version_by_id(c.id) : nullptr;
        char out[64];
        int n = game_file_name(out, sizeof out, c.name);
        EXPECT_STREQ(out, c.result) << (c.id ? c.id : "none") << " " << c.name;
        EXPECT_EQ(n, (int)std::strlen(c.result));
    }
    game = game_version_by_id("eu");
    char small[6];
    // Works like snprintf: the result is the full length, "save-eu.srm" being 11, while the buffer
    // gets the five characters that fit and a terminator.
    EXPECT_EQ(game_file_name(small, sizeof small, "save.srm"), 11);
    EXPECT_STREQ(small, "save-");
    game = nullptr;
}

TEST(RomTable, HeaderNameFromTheTableElseTheLoadedRom)
{
    game = nullptr;
    EXPECT_EQ(game_header_name(), nullptr);
    ASSERT_EQ(bus_load_rom(cart_path("us").c_str()), nullptr);
    // The same pointer is expected, not just equal text: the table's string is handed out
    // directly.
    EXPECT_EQ(game_header_name(), game->header_name);
    /* The bare image's record has no header name: the ROM's own is read. */
    ASSERT_EQ(bus_load_rom(cart_path("bare").c_str()), nullptr);
    ASSERT_STREQ(game->header_name, "");
    EXPECT_STREQ(game_header_name(), "SANDVEIL TEST CARTRIDGE");

    struct name_case {
        std::string field; /* the 48 bytes at 0x150, space-padded */
        const char *name;
    };
    // Trailing spaces are dropped, leading and inner ones kept, and each byte outside printable
    // ASCII becomes one space, so the two bytes C3 A9 leave two. The CUT case needs its explicit
    // length because a plain literal would end at the first zero; its twelfth byte is the
    // literal's own terminator, which turns into a trailing space and goes. An empty field falls
    // back to "SANDVEIL".
    const name_case cases[] = {
        {std::string(48, 'N'), "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
        {"  TWO  WORDS", "  TWO  WORDS"},
        {std::string("CUT\0\0AT\x01NUL", 12), "CUT  AT NUL"},
        {"HIGH\xC3\xA9" "BYTES", "HIGH  BYTES"},
        {"", "SANDVEIL"},
    };
    uint8_t saved[48];
    std::memcpy(saved, bus.rom + 0x150, 48);
    for (const name_case &c : cases) {
        // Pads to the full 48 bytes. A field longer than that would make the subtraction wrap
        // round.
        std::string field = c.field + std::string(48 - c.field.size(), ' ');
        std::memcpy(bus.rom + 0x150, field.data(), 48);
        EXPECT_STREQ(game_header_name(), c.name) << c.name;
    }
    // bus.rom is global, so the cartridge's own header goes back for whatever runs next.
    std::memcpy(bus.rom + 0x150, saved, 48);
    game = nullptr;
}

} // namespace
