// PNG writer, raw inflate and PNG reader.
#include "png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using bytes = std::vector<uint8_t>;

std::string temp_path(const char *name)
{
    /* Per process: CTest runs the tests of this file side by side. */
    return std::string(::testing::TempDir()) + "sv_png_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened comes back empty, just like an empty file, so the callers' size
// checks are what catch a missing one.
bytes slurp(const std::string &path)
{
    bytes b;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return b;
    // An int, not a char: EOF must stay distinct from the data byte 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        b.push_back((uint8_t)c);
    std::fclose(f);
    return b;
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper; the
// calling test goes on.
void spit(const std::string &path, const bytes &b)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Only the top byte needs the cast: the others, promoted to int, cannot reach the sign bit when
// shifted.
uint32_t be32(const uint8_t *p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

void put32(bytes &b, uint32_t v)
{
    // The counter is signed so that the loop can end: 24, 16, 8, 0, then -8.
    for (int s = 24; s >= 0; s -= 8)
        b.push_back((uint8_t)(v >> s));
}

// Appends length, type, data and CRC, in the order PNG lays them out. The type must have at least
// four characters, as exactly four are copied.
void chunk(bytes &b, const char *type, const bytes &data, bool good_crc = true)
{
    put32(b, (uint32_t)data.size());
    // The CRC covers the type and the data but not the length, so those two are joined first.
    bytes td(type, type + 4);
    td.insert(td.end(), data.begin(), data.end());
    b.insert(b.end(), td.begin(), td.end());
    uint32_t crc = png_crc32(0, td.data(), td.size());
    // Flipping one bit is enough to make the CRC wrong for certain, whatever the data.
    put32(b, good_crc ? crc : crc ^ 1);
}

/* A zlib stream of one stored block (the Adler-32 left as zeros: unchecked). */
bytes stored_zlib(const bytes &raw)
{
    // Two bytes of zlib header, then 1 for a final stored block, then the length and its
    // complement, each low byte first. Two raw bytes give 02 00 FD FF. The length has 16 bits, so
    // raw may hold at most 65535 bytes.
    bytes z = {0x78, 0x01, 1, (uint8_t)raw.size(), (uint8_t)(raw.size() >> 8),
               (uint8_t)~raw.size(), (uint8_t)(~raw.size() >> 8)};
    z.insert(z.end(), raw.begin(), raw.end());
    put32(z, 0);
    return z;
}

// The test table fills this by position, so the order of the fields matters. Each row in rows
// starts with its filter type byte, and nothing here checks that rows fits w and h, which lets a
// case describe a broken picture.
struct png_desc {
    uint32_t w, h;
    uint8_t depth, ctype, interlace;
    bytes rows;                          /* filtered row data */
    std::vector<std::pair<const char *, bytes>> extra;  /* chunks before IDAT */
    // Spoils the CRCs of IHDR and IDAT only; the extra chunks and IEND keep correct ones.
    bool good_crc = true;
};

bytes make_png(const png_desc &s)
{
    bytes b = {137, 80, 78, 71, 13, 10, 26, 10};
    bytes ihdr;
    put32(ihdr, s.w);
    put32(ihdr, s.h);
    // The two fixed zeros are the compression and filter methods, for which PNG defines no other
    // value.
    ihdr.insert(ihdr.end(), {s.depth, s.ctype, 0, 0, s.interlace});
    chunk(b, "IHDR", ihdr, s.good_crc);
    // Extra chunks go in the order given; a palette has to precede the image data that uses it,
    // and tRNS has to follow PLTE.
    for (auto &e : s.extra)
        chunk(b, e.first, e.second);
    chunk(b, "IDAT", stored_zlib(s.rows), s.good_crc);
    chunk(b, "IEND", {});
    return b;
}

/* Writes Huffman codes MSB first into an LSB-first deflate bit stream. */
struct bit_writer {
    bytes out;
    // Counts the bits taken in the last byte. Starting at 8 means "full", so the first bit adds a
    // byte and out.back() is never called on an empty vector.
    int used = 8;
    // v must be 0 or 1, as a larger value would spill into the bits above.
    void bit(int v)
    {
        if (used == 8) {
            out.push_back(0);
            used = 0;
        }
        out.back() |= (uint8_t)(v << used++);
    }
    void code(uint32_t c, int len)
    {
        for (int i = len - 1; i >= 0; i--)
            bit((c >> i) & 1);
    }
    // Header fields and other plain numbers go low bit first, the reverse of code(). value(1, 2)
    // writes 1 then 0, while code(1, 2) writes 0 then 1.
    void value(uint32_t v, int len)
    {
        for (int i = 0; i < len; i++)
            bit((v >> i) & 1);
    }
};

/* Fixed-Huffman block: literal 'x', then a copy of `len` at `dist`. */
bytes fixed_copy(int len_sym, int dist_sym)
{
    // Writes the final-block bit, block type 1 (fixed codes), the literal, the copy, and the seven
    // zero bits that end a block. No extra bits are written, so only symbols without any will do:
    // lengths 257 to 264 (3 to 10 bytes) and distances 0 to 3 (1 to 4 back). Symbols 264 and 0
    // copy 10 bytes from 1 back, 11 bytes of output with the literal.
    bit_writer w;
    w.value(1, 1);
    w.value(1, 2);
    w.code(0x30 + 'x', 8);
    w.code((uint32_t)(len_sym - 256), 7);
    w.code((uint32_t)dist_sym, 5);
    w.code(0, 7);
    return w.out;
}

} // namespace

TEST(PngWrite, OnePixelStreamAndIend)
{
    std::string p = temp_path("one.png");
    uint32_t px = 0x00123456;
    ASSERT_EQ(png_write(p.c_str(), &px, 1, 1, 1), 0);
    bytes f = slurp(p);
    // The signature, IHDR (12 bytes of framing and 13 of data), the framing of IDAT, its 15 data
    // bytes, and an empty IEND.
    ASSERT_EQ(f.size(), 8u + 25 + 12 + 15 + 12);
    const uint8_t *idat = f.data() + 8 + 25;
    EXPECT_EQ(be32(idat), 15u);
    // Header 78 01, a final stored block of 4 bytes with its complement, the filter byte 0 and R,
    // G, B, then the Adler-32. Over 00 12 34 56 its low sum runs 1, 19, 71, 157 (9D) and its high
    // sum 1, 20, 91, 248 (F8), which gives 00F8009D.
    bytes want = {0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0x00,
                  0x12, 0x34, 0x56, 0x00, 0xF8, 0x00, 0x9D};
    EXPECT_EQ(bytes(idat + 8, idat + 8 + 15), want);
    // IEND has no data, so its CRC is the same in every PNG.
    bytes iend_crc(f.end() - 4, f.end());
    EXPECT_EQ(iend_crc, (bytes{0xAE, 0x42, 0x60, 0x82}));
}

// A stored block's length has 16 bits, so one byte more than 65535 needs a second block. finals
// lists the final flag expected of each block: only the last may be 1.
TEST(PngWrite, StoredBlocksSplitAt65535)
{
    struct { size_t len; std::vector<uint8_t> finals; } cases[] = {
        {65535, {1}},
        {65536, {0, 1}},
    };
    for (auto &c : cases) {
        std::string p = temp_path("raw.png");
        bytes data(c.len, 0x5A);
        ASSERT_EQ(png_write_raw(p.c_str(), data.data(), data.size(), 1, 1, 2), 0);
        bytes f = slurp(p);
        const uint8_t *z = f.data() + 8 + 25 + 8;
        // Starts past the two-byte zlib header and steps over each block's 5-byte header and data.
        // For 65536 bytes that is 2 + 5 + 65535 + 5 + 1 = 65548, and the 4 bytes of Adler-32 then
        // have to end the IDAT data exactly.
        size_t off = 2;
        for (size_t i = 0; i < c.finals.size(); i++) {
            EXPECT_EQ(z[off], c.finals[i]) << c.len;
            size_t len = z[off + 1] | z[off + 2] << 8;
            EXPECT_EQ((uint16_t)~len, (uint16_t)(z[off + 3] | z[off + 4] << 8));
            off += 5 + len;
        }
        EXPECT_EQ(off + 4, (size_t)be32(f.data() + 8 + 25)) << c.len;
    }
}

TEST(PngWrite, StrideAlphaAndRoundTrip)
{
    std::string p = temp_path("rt.png");
    // Two pixels wide with a stride of four: the last two values of each row are padding and must
    // not reach the file.
    uint32_t px[2 * 4] = {0x11223344, 0x80FFFFFF, 0xDEAD, 0xBEEF,
                          0x01020304, 0xFF000000, 0xCAFE, 0xF00D};
    ASSERT_EQ(png_write(p.c_str(), px, 2, 2, 4), 0);
    int w = 0, h = 0;
    uint32_t *got = png_read(p.c_str(), &w, &h);
    ASSERT_TRUE(got);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // png_write drops the top byte, so each pixel reads back opaque: 0x11223344 becomes
    // 0xFF223344.
    uint32_t want_rgb[4] = {0xFF223344, 0xFFFFFFFF, 0xFF020304, 0xFF000000};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(got[i], want_rgb[i]) << i;
    std::free(got);

    // png_write_rgba keeps the alpha, and also the colour beneath an alpha of zero.
    uint32_t rgba[2] = {0x40123456, 0x00FFFFFF};
    ASSERT_EQ(png_write_rgba(p.c_str(), rgba, 2, 1), 0);
    got = png_read(p.c_str(), &w, &h);
    ASSERT_TRUE(got);
    EXPECT_EQ(got[0], 0x40123456u);
    EXPECT_EQ(got[1], 0x00FFFFFFu);
    std::free(got);
}

TEST(PngWrite, UnwritableTargetFailsAndLeavesNothing)
{
    uint32_t px = 0;
    EXPECT_EQ(png_write("/nonexistent-dir/x.png", &px, 1, 1, 1), -1);
}

TEST(Inflate, RawCases)
{
    // A final stored block of 3 bytes whose complement should be FC FF. The reader is expected to
    // ignore the mismatch, so the same stream also serves for the two wrong output sizes.
    bytes stored_bad_nlen = {0x01, 0x03, 0x00, 0x12, 0x34, 'a', 'b', 'c'};
    struct {
        const char *what;
        bytes stream;
        size_t out_len;
        bool ok;
        std::string want;
    } cases[] = {
        {"stored block with a wrong NLEN", stored_bad_nlen, 3, true, "abc"},
        {"expected size one byte short", stored_bad_nlen, 2, false, ""},
        {"expected size one byte long", stored_bad_nlen, 4, false, ""},
        {"distance 1 length 10 repeats", fixed_copy(264, 0), 11, true, std::string(11, 'x')},
        {"distance before the start", fixed_copy(264, 1), 11, false, ""},
        {"reserved block type", {0x07}, 1, false, ""},
        {"empty input", {}, 1, false, ""},
    };
    for (auto &c : cases) {
        // The filler shows whether a failed call wrote anything: on failure the output must still
        // be all question marks.
        std::string out(c.out_len, '?');
        bool ok = inflate_raw(c.stream.data(), c.stream.size(), (uint8_t *)out.data(), c.out_len);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok)
            EXPECT_EQ(out, c.want) << c.what;
        else
            EXPECT_EQ(out, std::string(c.out_len, '?')) << c.what << ": output touched";
    }
}

TEST(Inflate, DynamicHuffmanBlock)
{
    /* 1,000 bytes of a skewed alphabet from a fixed LCG, compressed with a
    ** dynamic-Huffman block by a standard deflate encoder. */
    static const uint8_t stream[] = {
        0x4D, 0x53, 0x41, 0x02, 0xC3, 0x30, 0x08, 0x7A, 0xAB, 0xA0, 0xFF, 0xFF, 0xC2, 0x04,
        0xCC, 0xB6, 0x1E, 0xDA, 0x34, 0x51, 0x14, 0x30, 0xD5, 0x05, 0xA0, 0x50, 0xC5, 0x21,
        0xAB, 0x6A, 0xAA, 0xF5, 0xDA, 0x67, 0xF7, 0xB9, 0x47, 0x3A, 0x2B, 0x30, 0x27, 0x0A,
        0xDD, 0x35, 0xAA, 0x07, 0x98, 0xF1, 0x16, 0x89, 0x56, 0x50, 0x13, 0xEC, 0x64, 0xCE,
        0x4B, 0x5A, 0x00, 0x41, 0x14, 0x6B, 0x10, 0x4C, 0xC5, 0xED, 0xA9, 0x4A, 0xB9, 0x8E,
        0xD0, 0x90, 0x58, 0xBD, 0xDA, 0xA9, 0x0B, 0x40, 0x25, 0x2D, 0x74, 0xB1, 0x7B, 0x8C,
        0x1F, 0x80, 0x60, 0xD4, 0xE1, 0xBD, 0x07, 0xD3, 0xBD, 0xFB, 0x9B, 0x86, 0xBE, 0x73,
        0x21, 0x88, 0x41, 0xE1, 0x9B, 0xE9, 0x87, 0x6F, 0xA9, 0x85, 0x83, 0x37, 0x66, 0xB3,
        0x69, 0x6C, 0x55, 0x22, 0x2E, 0x5C, 0x14, 0x13, 0xE8, 0xFF, 0x1E, 0x86, 0x53, 0x25,
        0xE4, 0x48, 0x84, 0xD6, 0xE8, 0xD7, 0x1F, 0x55, 0x9D, 0x03, 0xF8, 0x45, 0x29, 0xF5,
        0x4A, 0xAF, 0x74, 0x65, 0xBA, 0x78, 0xC8, 0xC8, 0x61, 0xBB, 0x71, 0x5E, 0x22, 0xFB,
        0xD0, 0x37, 0x7E, 0xFB, 0x5C, 0x8A, 0xF6, 0x64, 0x8D, 0xD2, 0x4A, 0x9D, 0x0C, 0x4D,
        0x22, 0x52, 0xAC, 0xAC, 0xED, 0xF2, 0xE9, 0xCF, 0x46, 0xE1, 0xD6, 0xFB, 0x38, 0x25,
        0x98, 0xAE, 0xED, 0xCA, 0xF6, 0x57, 0xDB, 0x3C, 0x95, 0x60, 0x9B, 0xE5, 0xDF, 0x52,
        0x88, 0x90, 0xED, 0xF6, 0xC6, 0x88, 0xE6, 0x42, 0x6F, 0xA6, 0xF7, 0x6B, 0x3A, 0x85,
        0x65, 0x1F, 0xF8, 0xCB, 0x90, 0x8D, 0x2E, 0xB2, 0xF8, 0xFD, 0x74, 0x58, 0x45, 0x39,
        0x1E, 0x37, 0xC4, 0xF3, 0x1B, 0x31, 0x35, 0xB8, 0xE6, 0x4D, 0x36, 0x32, 0x1A, 0xF6,
        0x73, 0x59, 0xF6, 0xC9, 0x29, 0x3E, 0x67, 0xD4, 0x35, 0xA7, 0x90, 0xEB, 0xFC, 0x18,
        0xC6, 0x71, 0x97, 0x0E, 0xB0, 0x1A, 0xE7, 0xBF, 0x5F, 0x73, 0xD4, 0x27, 0x74, 0x36,
        0x72, 0x4E, 0xE5, 0xE1, 0xD5, 0x84, 0x07, 0x9D, 0x99, 0x85, 0xC8, 0x45, 0x07, 0xB5,
        0x3B, 0x85, 0x77, 0xD0, 0xFD, 0x84, 0xAF, 0x7F, 0xBF, 0xD5, 0x12, 0xBF, 0x4A, 0x2D,
        0x82, 0x28, 0x9F, 0xE4, 0x56, 0x16, 0x56, 0xAC, 0xE3, 0x7F, 0x1C, 0x50, 0x39, 0x0B,
        0x8E, 0xDC, 0xBE, 0xDC, 0x49, 0x1E, 0xA7, 0x1B, 0x5C, 0x5F, 0x89, 0x56, 0xAE, 0x3F,
        0x9E, 0x05, 0x78, 0x62, 0xF1, 0xEE, 0xB0, 0x86, 0x54, 0x32, 0xBD, 0x01, 0x8E, 0x4D,
        0x03, 0x7E, 0x00
    };
    std::string want;
    const char *alpha = "aaaaaaaabbbbccde";
    uint32_t x = 1;
    for (int i = 0; i < 1000; i++) {
        // Unsigned arithmetic wraps modulo 2^32, which leaves the 31 bits kept by the mask
        // correct.
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFF;
        // Four bits pick one of 16 letters, so a takes half the slots, b a quarter, c an eighth,
        // and d and e one each. The first step gives x = 1103527590, whose x >> 16 is 16838;
        // modulo 16 that is 6, an a.
        want.push_back(alpha[(x >> 16) % 16]);
    }
    // The block type sits in bits 1 and 2 of the first byte; 2 means dynamic codes.
    ASSERT_EQ((stream[0] >> 1) & 3, 2) << "fixture must be a dynamic block";
    std::string out(1000, '?');
    ASSERT_TRUE(inflate_raw(stream, sizeof stream, (uint8_t *)out.data(), out.size()));
    EXPECT_EQ(out, want);
    // A stream cut short must fail; the output is not looked at again.
    EXPECT_FALSE(inflate_raw(stream, sizeof stream - 20, (uint8_t *)out.data(), out.size()));
}

TEST(PngRead, AcceptsAndRejects)
{
    // Filter type 0 and one grey sample.
    bytes grey_row = {0, 0x80};
    struct {
        const char *what;
        png_desc desc;
        bool ok;
        std::vector<uint32_t> want;
    } cases[] = {
        {"grey", {1, 1, 8, 0, 0, grey_row, {}}, true, {0xFF808080}},
        {"grey and alpha", {1, 1, 8, 4, 0, {0, 0x80, 0x40}, {}}, true, {0x40808080}},
        {"wrong CRCs and Adler-32 load", {1, 1, 8, 0, 0, grey_row, {}, false}, true, {0xFF808080}},
        {"16-bit", {1, 1, 16, 0, 0, {0, 0, 0}, {}}, false, {}},
        {"interlaced", {1, 1, 8, 0, 1, grey_row, {}}, false, {}},
        {"8193 wide", {8193, 1, 8, 0, 0, bytes(8194, 0), {}}, false, {}},
        {"short image data", {2, 1, 8, 0, 0, grey_row, {}}, false, {}},
        {"filter type 7 is unfiltered", {2, 1, 8, 0, 0, {7, 0x10, 0x20}, {}}, true,
         {0xFF101010, 0xFF202020}},
        {"sub filter", {2, 1, 8, 0, 0, {1, 0x10, 0x20}, {}}, true, {0xFF101010, 0xFF303030}},
        {"palette with a short tRNS",
         {3, 1, 8, 3, 0, {0, 0, 1, 5},
          {{"PLTE", {1, 2, 3, 4, 5, 6}}, {"tRNS", {0x7F}}}},
         true, {0x7F010203, 0xFF040506, 0xFF000000}},
    };
    // The 8193-wide case carries a full row, so only its width can get it refused. The sub filter
    // adds the pixel to the left: 0x10, then 0x20 + 0x10 = 0x30. In the palette case, index 1 lies
    // past the one-byte tRNS and is opaque, and index 5 lies past the two colours and reads as
    // opaque black.
    for (auto &c : cases) {
        std::string p = temp_path("in.png");
        spit(p, make_png(c.desc));
        // Values no picture can have, so a refused file that still set the width shows up below.
        int w = -1, h = -1;
        uint32_t *px = png_read(p.c_str(), &w, &h);
        EXPECT_EQ(px != nullptr, c.ok) << c.what;
        if (px) {
            ASSERT_EQ((size_t)w * h, c.want.size()) << c.what;
            for (size_t i = 0; i < c.want.size(); i++)
                EXPECT_EQ(px[i], c.want[i]) << c.what << " pixel " << i;
        } else {
            EXPECT_EQ(w, -1) << c.what;
        }
        std::free(px);
    }
}

TEST(PngRead, StreamFarLargerThanThePictureStopsAtTheImage)
{
    /* A 1 x 1 grey PNG whose image data inflates to about 10 MB of zeros:
    ** the decode stops once the picture's two bytes are out. */
    bit_writer w;
    // Built by hand because make_png can only wrap its rows in a stored block, which cannot
    // expand.
    w.value(1, 1);
    w.value(1, 2);
    w.code(0x30, 8);  // literal 0
    // Each pass takes 13 bits and stands for 258 zeros: 40000 passes give 10,320,000 bytes from
    // about 65 KB.
    for (int i = 0; i < 40000; i++) {
        w.code(0xC5, 8);  // length 258
        w.code(0, 5);     // distance 1
    }
    w.code(0, 7);
    // No Adler-32 follows the deflate data.
    bytes z = {0x78, 0x01};
    z.insert(z.end(), w.out.begin(), w.out.end());
    bytes b = {137, 80, 78, 71, 13, 10, 26, 10};
    bytes ihdr;
    put32(ihdr, 1);
    put32(ihdr, 1);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    chunk(b, "IHDR", ihdr);
    chunk(b, "IDAT", z);
    chunk(b, "IEND", {});
    std::string p = temp_path("bomb.png");
    spit(p, b);
    int width = 0, height = 0;
    uint32_t *px = png_read(p.c_str(), &width, &height);
    ASSERT_TRUE(px);
    EXPECT_EQ(width * height, 1);
    EXPECT_EQ(px[0], 0xFF000000u);
    std::free(px);
}

TEST(PngRead, SignatureOnlyAndMissingFile)
{
    std::string p = temp_path("sig.png");
    spit(p, {137, 80, 78, 71, 13, 10, 26, 10});
    // Left unset, as neither call may succeed and nothing reads them.
    int w, h;
    EXPECT_EQ(png_read(p.c_str(), &w, &h), nullptr);
    EXPECT_EQ(png_read(temp_path("missing.png").c_str(), &w, &h), nullptr);
}
