/*
** The rewind ring: the newest machine state held whole (the head), each
** older frame as the delta to the state after it, in a ring of at most
** REWIND_MAX_ENTRIES entries within a byte budget. The newest entry is
** never evicted.
*/
#ifndef SV_REWIND_H
#define SV_REWIND_H

#include <cstddef>
#include <cstdint>

constexpr int REWIND_MAX_ENTRIES = 65536;
constexpr size_t REWIND_HEAD_SIZE = 524288;

/* Where states come from and go to; state_save and state_load unless a
** host (a test, a headless tool) installs its own. Null restores those. */
typedef size_t (*rewind_save_fn)(uint8_t *buffer, size_t capacity);
typedef bool (*rewind_load_fn)(const uint8_t *data, size_t size);
void rewind_set_provider(rewind_save_fn save, rewind_load_fn load);

/* Empties the ring and sets the budget in bytes; 0 turns rewind off. */
void rewind_reset(uint64_t budget);
/* Records the state before the frame about to run; pad is its pad word. */
void rewind_push(uint16_t pad);
/* Steps back one frame and stores that entry's pad word; true when the
** earlier state was loaded. False on an empty ring, nothing changed. */
bool rewind_step(uint16_t *pad);
/* Loads the head state again, when there is one. */
void rewind_restore_head(void);
/* Frames held, and bytes their deltas take. */
int rewind_frames(void);
uint64_t rewind_bytes(void);

#endif
