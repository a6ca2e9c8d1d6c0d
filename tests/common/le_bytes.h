// Little-endian fields of a byte buffer, for tests that take saved records
// apart and patch them: the program's own helpers over a vector.
#ifndef SV_TEST_LE_BYTES_H
#define SV_TEST_LE_BYTES_H

#include "byte_order.h"

#include <cstdint>
#include <vector>

inline uint32_t le32(const std::vector<uint8_t> &b, size_t at) { return le_get32(b.data() + at); }

inline void put_le32(std::vector<uint8_t> &b, size_t at, uint32_t v) { le_put32(b.data() + at, v); }

inline void put_double(std::vector<uint8_t> &b, size_t at, double d) { le_put_double(b.data() + at, d); }

inline double get_double(const std::vector<uint8_t> &b, size_t at) { return le_get_double(b.data() + at); }

#endif
