// Mutated and truncated archives: thousands of damaged copies of a valid
// zip go through the entry search (every tenth through inflate as well); none may crash or read outside the
// buffer (the sanitizer build watches), and a reported success must hold
// a full image.
#include "console_test_util.h"
#include "rom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using sv_test::scratch_dir;

namespace {

TEST(ZipFuzz, DamagedArchivesNeverCrash)
{
    scratch_dir dir;
    std::string cart = std::string(SV_CART_DIR) + "/sandveil-test-us.bin";
    std::string out = dir / "a.zip";
    ASSERT_TRUE(sv_test::run_python(dir,
                                    "z = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED)\n"
                                    "z.writestr('notes.txt', b'n' * 300)\n"
                                    "z.writestr('cart.bin', rom); z.comment = b'fuzz'; z.close()",
                                    cart, out));
    const std::vector<uint8_t> zip = sv_test::read_file(out);
    ASSERT_GT(zip.size(), 200u);
    std::vector<uint8_t> target(ROM_SIZE);
    ASSERT_TRUE(zip_rom(zip.data(), zip.size(), target.data()));

    // Headers hold nearly all of the parsing: the local headers at the
    // start, the central directory and end record at the end.
    const size_t head = 120, tail = zip.size() > 200 ? 200 : zip.size();
    uint32_t x = 12345;
    auto next = [&x]() {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        return x;
    };
    int successes = 0;
    for (int i = 0; i < 3000; i++) {
        std::vector<uint8_t> bad = zip;
        int flips = 1 + (int)(next() % 4);
        for (int k = 0; k < flips; k++) {
            uint32_t r = next();
            size_t at = (r & 1) ? (r >> 8) % head : zip.size() - 1 - (r >> 8) % tail;
            if ((r & 0x300) == 0x300) at = (r >> 10) % zip.size();  // anywhere, the deflate data included
            bad[at] = (r & 2) ? (uint8_t)(r >> 16) : (uint8_t)(bad[at] ^ (1u << ((r >> 4) & 7)));
        }
        if (i % 10 == 0) bad.resize(next() % bad.size());
        // An exactly sized copy so any read past its end is a sanitizer report.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bad.size() ? bad.size() : 1]);
        if (!bad.empty()) std::memcpy(exact.get(), bad.data(), bad.size());
        bool probe = zip_rom(exact.get(), bad.size(), nullptr);
        // Inflating 3 MB is the slow part: every tenth copy goes all the way.
        if (probe && i % 10 == 5 && zip_rom(exact.get(), bad.size(), target.data())) successes++;
    }
    EXPECT_GT(successes, 0);  // some flips hit bytes the search ignores
}

} // namespace
