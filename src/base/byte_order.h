/*
** Little-endian fields of byte buffers: the program's own files and save
** state records store every number this way, whatever the host.
*/
#ifndef SV_BYTE_ORDER_H
#define SV_BYTE_ORDER_H

#include <cstdint>
#include <cstring>

/* The low 16, 32 or 64 bits of v at p, lowest byte first. */
inline void le_put16(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
inline void le_put32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
inline void le_put64(uint8_t *p, uint64_t v)
{
    for (int i = 0; i < 8; i++) p[i] = (uint8_t)(v >> (8 * i));
}

/* The 16-, 32- or 64-bit number stored lowest byte first at p. */
inline uint32_t le_get16(const uint8_t *p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8; }
inline uint32_t le_get32(const uint8_t *p) { return le_get16(p) | le_get16(p + 2) << 16; }
inline uint64_t le_get64(const uint8_t *p) { return (uint64_t)le_get32(p) | (uint64_t)le_get32(p + 4) << 32; }

/* A double as the 64 bits of its IEEE 754 encoding, and back. */
inline void le_put_double(uint8_t *p, double d)
{
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    le_put64(p, u);
}
inline double le_get_double(const uint8_t *p)
{
    uint64_t u = le_get64(p);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

#endif
