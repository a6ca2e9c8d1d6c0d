// Little-endian fields of a byte buffer, for tests that take saved records
// apart and patch them.
#ifndef SV_TEST_LE_BYTES_H
#define SV_TEST_LE_BYTES_H

#include <cstdint>
#include <cstring>
#include <vector>

inline uint32_t le32(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

inline void put_le32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

inline void put_double(std::vector<uint8_t> &b, size_t at, double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; i++) b[at + i] = (uint8_t)(u >> (8 * i));
}

inline double get_double(const std::vector<uint8_t> &b, size_t at)
{
    uint64_t u = 0;
    for (int i = 0; i < 8; i++) u |= (uint64_t)b[at + i] << (8 * i);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

#endif
