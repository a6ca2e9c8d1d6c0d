// Inflate and the PNG reader against an independent encoder (Python's zlib
// at several levels and strategies, PNGs of every colour type and filter),
// our PNGs against an independent strict decoder, and mutated inputs.
#include "png.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

namespace {

// A missing file gives an empty vector, not an error.
bytes slurp(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(f), {});
}

// The file is closed when f goes out of scope, so it is complete before a reader or the Python
// script opens it. Opening also empties it, so a shorter text leaves no tail of a longer one.
void spit(const fs::path &p, const bytes &b)
{
    std::ofstream f(p, std::ios::binary);
    f.write((const char *)b.data(), (std::streamsize)b.size());
}

// Keeps a path with spaces as one shell argument; s must not contain a single quote itself.
std::string quote(const std::string &s) { return "'" + s + "'"; }

// Callers compare the result with 0 only, as the form of other values depends on the platform.
int python(const std::string &args)
{
    std::string cmd = quote(SV_PYTHON) + " " + quote(SV_PNG_FIXTURES) + " " + args;
    return std::system(cmd.c_str());
}

/* The fixtures are made once per test program run and removed at its end. */
struct fixture_dir {
    fs::path path;
    // The error_code overload reports a failed removal without throwing, which inside a destructor
    // would end the program.
    ~fixture_dir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const fs::path &fixtures()
{
    // The first call makes the folder, and later calls share it until the static is destroyed at
    // exit. The lambda returns a plain path that initialises the member directly, so no temporary
    // fixture_dir exists whose destructor would delete the folder.
    static fixture_dir dir{[] {
        /* One folder per process: CTest runs the tests side by side. */
        fs::path d = fs::path(::testing::TempDir()) / ("png_fixtures_" + std::to_string(getpid()));
        fs::create_directories(d);
        EXPECT_EQ(python("make " + quote(d.string())), 0);
        return d;
    }()};
    return dir.path;
}

std::vector<fs::path> files_with(const std::string &prefix, const std::string &ext)
{
    std::vector<fs::path> out;
    for (auto &e : fs::directory_iterator(fixtures())) {
        std::string n = e.path().filename().string();
        // rfind from position 0 can match only at the start, so this means "begins with". The png_
        // prefix thereby leaves out the ours_ files and mutant.png, which the tests write to the
        // same folder.
        if (n.rfind(prefix, 0) == 0 && e.path().extension() == ext)
            out.push_back(e.path());
    }
    // Directory order is unspecified; sorting keeps the seeded choices in the mutation test
    // repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

// The file holds width and height, then one word per pixel, all 32-bit and low byte first. It must
// have at least those 8 bytes, as they are read without a check.
std::vector<uint32_t> argb(const fs::path &p, int *w, int *h)
{
    bytes b = slurp(p);
    auto u32 = [&](size_t o) { return (uint32_t)b[o] | b[o + 1] << 8 | b[o + 2] << 16 | (uint32_t)b[o + 3] << 24; };
    *w = (int)u32(0);
    *h = (int)u32(4);
    std::vector<uint32_t> px;
    for (size_t o = 8; o + 4 <= b.size(); o += 4)
        px.push_back(u32(o));
    return px;
}

} // namespace

TEST(InflateIndependent, EveryLevelAndStrategyRoundTrips)
{
    auto streams = files_with("deflate_", ".raw");
    // A failed or partial fixture run would otherwise pass with few or no files to loop over.
    ASSERT_EQ(streams.size(), 4u * 4 * 5);
    for (auto &s : streams) {
        std::string name = s.filename().string();
        // The input's name lies between the prefix of 8 characters and the next underscore:
        // deflate_text_9_default.raw gives text, and so in_text.bin.
        std::string input = name.substr(8, name.find('_', 8) - 8);
        bytes want = slurp(fixtures() / ("in_" + input + ".bin"));
        bytes z = slurp(s);
        bytes out(want.size());
        EXPECT_TRUE(inflate_raw(z.data(), z.size(), out.data(), out.size())) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the name and not both buffers.
        EXPECT_TRUE(out == want) << name;
    }
}

TEST(PngIndependent, EveryColourTypeAndFilterDecodes)
{
    auto pngs = files_with("png_", ".png");
    ASSERT_EQ(pngs.size(), 5u * 6);
    for (auto &p : pngs) {
        int ww, wh;
        // replace_extension changes the path it is called on, so it works on a copy; p is still
        // needed below.
        std::vector<uint32_t> want = argb(fs::path(p).replace_extension(".argb"), &ww, &wh);
        int w = 0, h = 0;
        uint32_t *got = png_read(p.string().c_str(), &w, &h);
        ASSERT_TRUE(got) << p.filename();
        EXPECT_EQ(w, ww);
        EXPECT_EQ(h, wh);
        for (size_t i = 0; i < want.size(); i++)
            EXPECT_EQ(got[i], want[i]) << p.filename() << " pixel " << i;
        std::free(got);
    }
}

TEST(PngIndependent, OurFilesPassAStrictDecoder)
{
    const int w = 37, h = 9;
    std::vector<uint32_t> px(w * h);
    for (int i = 0; i < w * h; i++)
        px[i] = (uint32_t)i * 2654435761u;
    struct { const char *name; bool rgba; } cases[] = {{"ours_rgb", false}, {"ours_rgba", true}};
    for (auto &c : cases) {
        fs::path png = fixtures() / (std::string(c.name) + ".png");
        fs::path pix = fs::path(png).replace_extension(".argb");
        int r = c.rgba ? png_write_rgba(png.string().c_str(), px.data(), w, h)
                       : png_write(png.string().c_str(), px.data(), w, h, w);
        ASSERT_EQ(r, 0);
        // The same layout argb() reads. Width and height fit in the low byte because both are
        // constants below 256.
        bytes b = {w, 0, 0, 0, h, 0, 0, 0};
        for (uint32_t v : px)
            for (int s = 0; s < 32; s += 8)
                b.push_back((uint8_t)(v >> s));
        spit(pix, b);
        EXPECT_EQ(python("check " + quote(png.string()) + " " + quote(pix.string())), 0) << c.name;
    }
}

TEST(PngIndependent, MutatedInputsNeverCrash)
{
    // A fixed seed gives the same mutants on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::vector<bytes> seeds;
    for (auto &p : files_with("png_", ".png"))
        seeds.push_back(slurp(p));
    fs::path tmp = fixtures() / "mutant.png";
    int decoded = 0;
    for (int n = 0; n < 2000; n++) {
        bytes b = seeds[rng() % seeds.size()];
        switch (rng() % 3) {
        // The new length is 0 to size - 1, so the file always gets shorter and may be empty.
        case 0: b.resize(rng() % b.size()); break;                       // truncated
        case 1:
            for (int k = 1 + (int)(rng() % 4); k > 0; k--)                // flipped bytes
                b[rng() % b.size()] ^= (uint8_t)(1 + rng() % 255);
            break;
        // Offsets 8 to 24 are the length and type of IHDR, the width, the height and the bit
        // depth.
        default: b[8 + rng() % 17] = (uint8_t)rng(); break;              // header field
        }
        spit(tmp, b);
        int w, h;
        uint32_t *px = png_read(tmp.string().c_str(), &w, &h);
        if (px) {
            decoded++;
            // w and h are read only after a successful decode, since a refusal need not set them.
            EXPECT_TRUE(w >= 1 && w <= 8192 && h >= 1 && h <= 8192);
            std::free(px);
        }
    }
    /* Flips inside ancillary bytes or CRCs still decode: the reader checks no CRC. */
    EXPECT_GT(decoded, 0);

    bytes z = slurp(fixtures() / "deflate_text_9_default.raw");
    size_t want = slurp(fixtures() / "in_text.bin").size();
    bytes out(want);
    for (int n = 0; n < 2000; n++) {
        bytes m = z;
        // Odd rounds cut the stream short, even ones change a single byte.
        if (n % 2)
            m.resize(rng() % m.size());
        else
            m[rng() % m.size()] ^= (uint8_t)(1 + rng() % 255);
        // The result is ignored, since a mutant may still decode; what counts is that the call
        // returns.
        inflate_raw(m.data(), m.size(), out.data(), out.size());
        inflate_buffer buf = {nullptr, 0, 0, 1 << 20, false};  // a cap stops runaway output
        inflate_all(m.data(), m.size(), &buf);
        EXPECT_LE(buf.count, (size_t)1 << 20);
        // Freed whether or not inflate_all succeeded, as it may have allocated output before
        // failing.
        std::free(buf.bytes);
    }
}
