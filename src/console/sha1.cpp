/*
** SHA-1 after FIPS 180-4: 64-byte blocks, big-endian words, standard padding.
*/
#include "sha1.h"

#include <cstdio>
#include <cstring>

// Hashes a byte stream in one pass with fixed memory. sha1_init loads the starting words,
// sha1_update compresses full blocks and keeps the remainder in block, and sha1_final pads through
// sha1_update before writing the digest; sha1_hex runs the three in that order. Between calls used
// stays below 64, which the padding arithmetic relies on.
static inline uint32_t rol(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

static void sha1_block(uint32_t h[5], const uint8_t *p)
{
    uint32_t w[80];
    for (int t = 0; t < 16; t++)
        w[t] = (uint32_t)p[4 * t] << 24 | (uint32_t)p[4 * t + 1] << 16 |
               (uint32_t)p[4 * t + 2] << 8 | p[4 * t + 3];
    for (int t = 16; t < 80; t++)
        w[t] = rol(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; t++) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t tmp = rol(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = tmp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

void sha1_init(sha1_state *s)
{
    static const uint32_t iv[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::memcpy(s->h, iv, sizeof iv);
    s->length = 0;
    s->used = 0;
}

void sha1_update(sha1_state *s, const void *data, size_t length)
{
    const uint8_t *p = (const uint8_t *)data;
    s->length += length;
    if (s->used) {
        // Tops up the partial block first: with 60 bytes waiting and 10 arriving, 4 complete it
        // and 6 are left for the code below.
        size_t take = 64 - s->used < length ? 64 - s->used : length;
        std::memcpy(s->block + s->used, p, take);
        s->used += take;
        p += take;
        length -= take;
        // Falling through here would set used to 0 and lose the waiting bytes.
        if (s->used < 64)
            return;
        sha1_block(s->h, s->block);
        s->used = 0;
    }
    for (; length >= 64; p += 64, length -= 64)
        sha1_block(s->h, p);
    std::memcpy(s->block, p, length);
    s->used = length;
}

void sha1_final(sha1_state *s, uint8_t digest[20])
{
    // Taken before padding, because sha1_update adds the pad bytes to length too.
    uint64_t bits = s->length * 8;
    uint8_t pad[72] = {0x80};
    // Makes used + n + 8 a multiple of 64: 3 waiting bytes give n = 53, 60 give n = 60. The
    // largest n is 64, at 56 waiting, which fills pad exactly.
    size_t n = (s->used < 56 ? 56 : 120) - s->used;
    for (int i = 0; i < 8; i++)
        pad[n + i] = (uint8_t)(bits >> (56 - 8 * i));
    sha1_update(s, pad, n + 8);
    for (int i = 0; i < 5; i++) {
        digest[4 * i] = (uint8_t)(s->h[i] >> 24);
        digest[4 * i + 1] = (uint8_t)(s->h[i] >> 16);
        digest[4 * i + 2] = (uint8_t)(s->h[i] >> 8);
        digest[4 * i + 3] = (uint8_t)s->h[i];
    }
}

void sha1_hex(const void *data, size_t length, char out[41])
{
    sha1_state s;
    sha1_init(&s);
    sha1_update(&s, data, length);
    uint8_t d[20];
    sha1_final(&s, d);
    // Each pair's terminating zero is overwritten by the next pair; the last stays at out[40].
    for (int i = 0; i < 20; i++)
        std::snprintf(out + 2 * i, 3, "%02x", d[i]);
}
