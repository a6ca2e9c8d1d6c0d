/*
** The rewind delta coder: the difference between two states of equal size
** as records of (LEB128 skip, LEB128 length, length bytes of new ^ old).
** Applying a delta to either state gives the other.
*/
#ifndef SV_DELTA_H
#define SV_DELTA_H

#include <cstddef>
#include <cstdint>

/* Equal stretches shorter than this stay inside a run. */
constexpr size_t DELTA_MIN_GAP = 8;

/* Upper bound of a delta's size for states of n bytes. */
size_t delta_bound(size_t n);

/* Codes the change from old_state to new_state (n bytes each) into out;
** returns the delta's size, 0 when it does not fit out_capacity. */
size_t delta_encode(const uint8_t *old_state, const uint8_t *new_state, size_t n,
                    uint8_t *out, size_t out_capacity);

/* XORs the delta onto state (n bytes), never touching a byte outside it.
** True when the delta was well formed and ended exactly; a damaged delta
** is applied up to the damage and gives false. */
bool delta_apply(uint8_t *state, size_t n, const uint8_t *delta, size_t size);

#endif
