/*
** XOR/RLE deltas between two states of one size. A record skips equal
** bytes, then carries new ^ old for a run that ends at the first stretch
** of DELTA_MIN_GAP equal bytes. Equal states give the single record
** {n, 0}; a run reaching the last byte ends the delta.
*/
#include "delta.h"

#include <cstring>

static size_t leb_size(size_t v)
{
    size_t k = 1;
    while (v >= 0x80) { v >>= 7; k++; }
    return k;
}

static uint8_t *leb_put(uint8_t *p, size_t v)
{
    while (v >= 0x80) { *p++ = (uint8_t)(v | 0x80); v >>= 7; }
    *p++ = (uint8_t)v;
    return p;
}

/* Reads one value; false when the bytes run out or it passes 64 bits. */
static bool leb_get(const uint8_t *&p, const uint8_t *end, uint64_t &v)
{
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (p == end) return false;
        uint8_t b = *p++;
        v |= (uint64_t)(b & 0x7F) << shift;
        if (!(b & 0x80)) return shift < 63 || (b & 0x7F) <= 1;
    }
    return false;
}

size_t delta_bound(size_t n)
{
    /* One run of everything, or runs of one byte each 9 bytes apart. */
    return n + 2 * leb_size(n) + 2 * (n / (DELTA_MIN_GAP + 1) + 1);
}

/* First position >= from where a and b differ, n when none. */
static size_t first_difference(const uint8_t *a, const uint8_t *b, size_t from, size_t n)
{
    size_t i = from;
    while (i + 32 <= n && std::memcmp(a + i, b + i, 32) == 0) i += 32;
    while (i + 8 <= n) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) break;
        i += 8;
    }
    while (i < n && a[i] == b[i]) i++;
    return i;
}

/* End of the run starting at a difference e: the first p > e that begins
** DELTA_MIN_GAP equal bytes, n when there is none. */
static size_t run_end(const uint8_t *a, const uint8_t *b, size_t e, size_t n)
{
    size_t equal = 0;
    for (size_t i = e + 1; i < n; i++) {
        if (a[i] == b[i]) {
            if (++equal == DELTA_MIN_GAP) return i + 1 - DELTA_MIN_GAP;
        } else {
            equal = 0;
        }
    }
    return n;
}

size_t delta_encode(const uint8_t *old_state, const uint8_t *new_state, size_t n,
                    uint8_t *out, size_t out_capacity)
{
    uint8_t *p = out, *end = out + out_capacity;
    size_t d = 0;
    do {
        size_t e = first_difference(old_state, new_state, d, n);
        size_t stop = e < n ? run_end(old_state, new_state, e, n) : n;
        size_t len = stop - e;
        if ((size_t)(end - p) < leb_size(e - d) + leb_size(len) + len) return 0;
        p = leb_put(p, e - d);
        p = leb_put(p, len);
        for (size_t i = e; i < stop; i++) *p++ = new_state[i] ^ old_state[i];
        d = stop;
    } while (d < n);
    return (size_t)(p - out);
}

bool delta_apply(uint8_t *state, size_t n, const uint8_t *delta, size_t size)
{
    const uint8_t *p = delta, *end = delta + size;
    uint64_t pos = 0;
    while (p < end) {
        uint64_t skip, len;
        if (!leb_get(p, end, skip) || !leb_get(p, end, len)) return false;
        if (skip > n - pos) return false;
        pos += skip;
        uint64_t room = n - pos, have = (uint64_t)(end - p);
        uint64_t k = len < room ? len : room;
        if (k > have) k = have;
        for (uint64_t i = 0; i < k; i++) state[pos + i] ^= p[i];
        p += k;
        pos += k;
        if (k < len) return false;
    }
    return true;
}
