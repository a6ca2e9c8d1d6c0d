// SHA-1 against the FIPS 180 examples and a ROM-sized message.
#include "sha1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks the digest code in two ways: sha1_hex against published results, and the init, update and
// final calls against sha1_hex on the same data. The known messages include an empty one and one
// that needs a second block for its padding.
TEST(Sha1, KnownDigests)
{
    std::string million(1000000, 'a');
    struct { std::string msg; const char *hex; } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (auto &c : cases) {
        char hex[41];
        sha1_hex(c.msg.data(), c.msg.size(), hex);
        EXPECT_STREQ(hex, c.hex) << c.msg.size() << " bytes";
    }
}

TEST(Sha1, PiecewiseUpdatesMatchOnePass)
{
    std::vector<uint8_t> data(3145728);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (uint8_t)(i * 2654435761u >> 24);
    char one[41];
    sha1_hex(data.data(), data.size(), one);
    sha1_state s;
    sha1_init(&s);
    size_t pos = 0, step = 1;
    while (pos < data.size()) {
        size_t n = std::min(step, data.size() - pos);
        sha1_update(&s, data.data() + pos, n);
        pos += n;
        // Pieces grow as 1, 4, 13, 40, 121 and so on, so updates begin and end at varied places
        // within the 64-byte blocks and leftover bytes must carry over.
        step = step * 3 + 1;
    }
    uint8_t d[20];
    sha1_final(&s, d);
    char two[41];
    for (int i = 0; i < 20; i++)
        snprintf(two + 2 * i, 3, "%02x", d[i]);
    EXPECT_STREQ(one, two);
}
