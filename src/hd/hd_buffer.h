/*
** The growth rule of the HD buffers: a buffer only grows, by freeing the
** old block and allocating the larger one; a failed allocation leaves it
** empty (capacity 0) and the next request tries again.
*/
#ifndef SV_HD_BUFFER_H
#define SV_HD_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>

/* Makes *buffer hold at least `words` 32-bit words; false when it cannot. */
inline bool hd_grow(uint32_t **buffer, size_t *capacity, size_t words)
{
    if (*capacity >= words && *buffer) return true;
    std::free(*buffer);
    *buffer = static_cast<uint32_t *>(std::malloc(words * sizeof(uint32_t)));
    *capacity = *buffer ? words : 0;
    return *buffer != nullptr;
}

#endif
