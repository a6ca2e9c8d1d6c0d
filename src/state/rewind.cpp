/*
** The rewind ring. Owns the ring of delta entries, the head state and a
** scratch buffer whose first half takes each new state and whose second
** half takes the delta being built. Both buffers live as long as the
** process once allocated.
*/
#include "rewind.h"

#include <cstdlib>
#include <cstring>

#include "delta.h"
#include "savestate.h"
#include "sv_assert.h"

struct rewind_entry {
    uint8_t *data;
    uint32_t size;
    // The pad word stored with the state this delta leads back to, not with the newer state it was
    // made from.
    uint16_t pad;
};

// Live entries run from first, oldest to newest, for count slots, wrapping at the end of the
// array.
static rewind_entry ring[REWIND_MAX_ENTRIES];
static int first;
static int count;
static uint64_t used;
static uint64_t budget;
static uint8_t *head;
static uint64_t head_len;
static uint16_t head_pad;
static uint8_t *scratch;
// Set by a step back. The next push then replaces the head without adding an entry.
static uint8_t resumed;
static rewind_save_fn provider_save = state_save;
static rewind_load_fn provider_load = state_load;

void rewind_set_provider(rewind_save_fn save, rewind_load_fn load)
{
    provider_save = save ? save : state_save;
    provider_load = load ? load : state_load;
}

static void drop_oldest(void)
{
    SV_ASSERT(count > 0);
    rewind_entry &e = ring[first];
    used -= e.size;
    std::free(e.data);
    e = rewind_entry{};
    first = (first + 1) % REWIND_MAX_ENTRIES;
    count--;
}

static void drop_all(void)
{
    while (count > 0) drop_oldest();
    first = 0;
}

// With head_len at 0 the next push only stores a whole state, as there is nothing to take a delta
// against.
void rewind_reset(uint64_t new_budget)
{
    drop_all();
    budget = new_budget;
    head_len = 0;
    resumed = 0;
    if (!head) head = static_cast<uint8_t *>(std::malloc(REWIND_HEAD_SIZE));
    if (!scratch) scratch = static_cast<uint8_t *>(std::malloc(2 * REWIND_HEAD_SIZE));
}

void rewind_push(uint16_t pad)
{
    if (budget == 0 || !head || !scratch) return;
    // Saving into scratch keeps the head intact when the provider returns 0.
    size_t n = provider_save(scratch, REWIND_HEAD_SIZE);
    if (n == 0 || n > REWIND_HEAD_SIZE) return;

    if (n == head_len && !resumed) {
        uint8_t *delta = scratch + REWIND_HEAD_SIZE;
        size_t size = delta_encode(head, scratch, n, delta, REWIND_HEAD_SIZE);
        uint8_t *block = size ? static_cast<uint8_t *>(std::malloc(size)) : nullptr;
        if (block) {
            std::memcpy(block, delta, size);
            bool had_entries = count > 0;
            if (count == REWIND_MAX_ENTRIES) drop_oldest();
            // The delta undoes to the old head, so it takes head_pad; pad belongs to the state
            // that becomes the head below.
            ring[(first + count) % REWIND_MAX_ENTRIES] = {block, (uint32_t)size, head_pad};
            count++;
            used += size;
            // The entry just added stays even when it alone exceeds the budget. With a budget of
            // 100, sizes 60 then 70 leave 70; sizes 60 then 150 leave 150.
            if (had_entries && used > budget) {
                drop_oldest();
                while (used > budget && count > 1) drop_oldest();
            }
        }
    } else if (n != head_len) {
        // Deltas work only between states of one size, so a new size makes the old entries
        // useless.
        drop_all();
    }
    resumed = 0;
    // Must follow the encoding, which still reads the old head.
    std::memcpy(head, scratch, n);
    head_len = n;
    head_pad = pad;
}

bool rewind_step(uint16_t *pad)
{
    if (count == 0) return false;
    // With first 65535 and count 2, the newest entry is in slot 0.
    int newest = (first + count - 1) % REWIND_MAX_ENTRIES;
    rewind_entry e = ring[newest];
    /* The ring's deltas were made here against this very head. */
    bool applied = delta_apply(head, (size_t)head_len, e.data, e.size);
    SV_ASSERT(applied);
    head_pad = e.pad;
    used -= e.size;
    std::free(e.data);
    ring[newest] = rewind_entry{};
    count--;
    resumed = 1;
    *pad = e.pad;
    // The entry is used up even if the provider refuses the state.
    return provider_load(head, (size_t)head_len);
}

void rewind_restore_head(void)
{
    if (head_len > 0) provider_load(head, (size_t)head_len);
}

int rewind_frames(void)
{
    return count;
}

uint64_t rewind_bytes(void)
{
    return used;
}
