/*
** SHA-1 (FIPS 180-4), for identifying ROM images.
*/
#ifndef SV_SHA1_H
#define SV_SHA1_H

#include <cstddef>
#include <cstdint>

struct sha1_state {
    uint32_t h[5];
    uint64_t length;     /* bytes hashed so far */
    uint8_t block[64];
    size_t used;         /* bytes waiting in block */
};

void sha1_init(sha1_state *s);
void sha1_update(sha1_state *s, const void *data, size_t length);
/* Finishes the hash into 20 bytes of digest. */
void sha1_final(sha1_state *s, uint8_t digest[20]);
/* The SHA-1 of data as 40 lower-case hex digits and a terminating zero. */
void sha1_hex(const void *data, size_t length, char out[41]);

#endif
