/*
** Sprite owners: the watch over the game's sprite routines and the ring of
** the four newest sprite lists with their owning objects. Owns `motion`.
** The watch runs after every executed block, so it first rejects an
** address through a small per-version filter before comparing it with the
** watched routines.
*/
#include "motion.h"

#include "bus.h"
#include "m68k.h"
#include "rom.h"
#include "vdp.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

motion_state motion = [] {
    motion_state m{};
    std::memset(m.build_anchor, -1, sizeof m.build_anchor);
    m.pending = -1;
    return m;
}();

namespace {

/* Held while a record is filed or cleared and while a query reads one. */
std::mutex ring_lock;

/* The watched addresses of the current version, and a filter by the low
** bits of the word address: a zero entry means the address is none of them. */
struct watch_set {
    const game_version *version;
    uint32_t frame_end;
    uint32_t d1a4[3];
    uint32_t d2d3;
    uint32_t done[6];
    uint8_t maybe[4096];
    uint16_t seen_raw; /* motion.seen_count as its RAM bytes */
};
watch_set watch;

inline uint32_t filter_of(uint32_t a) { return (a >> 1) & 4095; }
inline bool maybe_watched(uint32_t a) { return watch.maybe[filter_of(a)]; }

void watch_for(const game_version *g)
{
    uint16_t seen = watch.seen_raw;
    watch = {};
    watch.seen_raw = seen;
    watch.version = g;
    const uint32_t *a = g->addresses;
    watch.frame_end = a[MOTION_SLOT_FRAME_END];
    for (int i = 0; i < 3; i++) watch.d1a4[i] = a[MOTION_SLOT_D1A4_FIRST + i];
    watch.d2d3 = a[MOTION_SLOT_D2D3];
    for (int i = 0; i < 6; i++) watch.done[i] = a[MOTION_SLOT_DONE_FIRST + i];
    /* A slot holding 0 is unknown and watches nothing. */
    const uint32_t all[] = {watch.frame_end, watch.d1a4[0], watch.d1a4[1], watch.d1a4[2], watch.d2d3,
                            watch.done[0], watch.done[1], watch.done[2], watch.done[3], watch.done[4],
                            watch.done[5]};
    for (uint32_t x : all)
        if (x) watch.maybe[filter_of(x)] = 1;
}

inline bool is(uint32_t pc, uint32_t slot) { return slot != 0 && pc == slot; }

inline uint16_t ram16(uint32_t address)
{
    return (uint16_t)(bus.ram[address & 0xFFFF] << 8 | bus.ram[(address + 1) & 0xFFFF]);
}

inline uint16_t entry16(const uint8_t *e, int word) { return (uint16_t)(e[2 * word] << 8 | e[2 * word + 1]); }

void note_owner(uint32_t x_reg, uint32_t y_reg)
{
    motion_state &m = motion;
    if (m.build_anchor_count >= MOTION_ENTRIES) {
        m.pending = -1;
        return;
    }
    sprite_owner o{};
    o.address = m68ki_cpu.da_regs[14] & 0xFFFFFF;
    o.id = (int16_t)ram16(o.address);
    for (int i = 0; i < m.build_anchor_count; i++)
        if (m.build_anchors[i].address == o.address) o.occurrence++;
    o.anchor_x = (int16_t)x_reg;
    o.anchor_y = (int16_t)y_reg;
    m.pending = m.build_anchor_count;
    m.build_anchors[m.build_anchor_count++] = o;
}

void file_record(void)
{
    motion_state &m = motion;
    int count = m.seen_count < MOTION_ENTRIES ? m.seen_count : MOTION_ENTRIES;
    std::lock_guard<std::mutex> hold(ring_lock);
    motion_ring &r = m.ring[(unsigned)m.serial % MOTION_RING];
    r.serial = m.serial + 1;
    r.count = count;
    for (int i = 0; i < count; i++)
        for (int b = 0; b < 8; b++) r.entries[i][b] = bus.ram[(MOTION_LIST_ADDR + 8 * (uint32_t)i + b) & 0xFFFF];
    for (int i = 0; i < MOTION_ENTRIES; i++) {
        int o = i < count ? m.build_anchor[i] : -1;
        r.owner[i] = (int8_t)(o >= 0 && o < m.build_anchor_count ? o : -1);
    }
    std::memcpy(r.owners, m.build_anchors, sizeof r.owners);
    r.owner_count = m.build_anchor_count;
    m.serial++;
}

/* The newest record, or null; call with the lock held. */
const motion_ring *newest(void)
{
    if (motion.serial <= 0) return nullptr;
    const motion_ring &r = motion.ring[(unsigned)(motion.serial - 1) % MOTION_RING];
    return r.serial == motion.serial ? &r : nullptr;
}

/* Entry i's owner in the newest record; call with the lock held. */
const sprite_owner *owner_of(int i)
{
    const motion_ring *r = newest();
    if (!r || i < 0 || i >= r->count) return nullptr;
    int o = r->owner[i];
    return o >= 0 && o < r->owner_count ? &r->owners[o] : nullptr;
}

} // namespace

/* The count word as it lies in work RAM, compared without decoding. */
static inline uint16_t count_raw(void)
{
    uint16_t raw;
    std::memcpy(&raw, &bus.ram[MOTION_COUNT_ADDR & 0xFFFF], 2);
    return raw;
}

/* Everything but the common case: a watched address, a count that changed
** or another version. */
[[gnu::noinline]] static void motion_step(uint32_t pc)
{
    const game_version *g = game;
    if (!g) return;
    if (g != watch.version) watch_for(g);
    motion_state &m = motion;
    bool watched = maybe_watched(pc);

    if (watched) {
        if (is(pc, watch.d1a4[0]) || is(pc, watch.d1a4[1]) || is(pc, watch.d1a4[2]))
            note_owner(m68ki_cpu.da_regs[1], m68ki_cpu.da_regs[12]);
        else if (is(pc, watch.d2d3))
            note_owner(m68ki_cpu.da_regs[2], m68ki_cpu.da_regs[3]);
    }

    int count = ram16(MOTION_COUNT_ADDR);
    if (count != m.seen_count) {
        int from = m.seen_count;
        if (count < m.seen_count) {
            /* A new list: the frame's owners start over. */
            m.build_anchor_count = 0;
            std::memset(m.build_anchor, -1, sizeof m.build_anchor);
            m.pending = -1;
            from = 0;
        }
        int to = count < MOTION_ENTRIES ? count : MOTION_ENTRIES;
        for (int i = from; i < to; i++) m.build_anchor[i] = (int8_t)m.pending;
        if (count > m.seen_count) m.built = true;
        m.seen_count = count;
        watch.seen_raw = count_raw();
    }

    if (!watched) return;
    for (uint32_t d : watch.done)
        if (is(pc, d)) m.pending = -1;
    if (is(pc, watch.frame_end)) {
        if (m.built) file_record();
        m.built = false;
        m.build_anchor_count = 0;
        m.pending = -1;
    }
}

bool motion_watches(const game_version *g)
{
    if (!g) return false;
    const uint32_t *a = g->addresses;
    if (a[MOTION_SLOT_FRAME_END]) return true;
    for (int i = MOTION_SLOT_D1A4_FIRST; i < MOTION_SLOT_DONE_FIRST + 6; i++)
        if (a[i]) return true;
    return false;
}

bool motion_quiet(uint32_t pc)
{
    return game == watch.version && !maybe_watched(pc) && count_raw() == watch.seen_raw;
}

void motion_block(uint32_t pc)
{
    /* Runs after every executed block: most are none of the watched
    ** addresses and leave the count alone. */
    if (motion_quiet(pc)) return;
    motion_step(pc);
}

void motion_reset(void)
{
    std::lock_guard<std::mutex> hold(ring_lock);
    motion_state &m = motion;
    std::memset(m.ring, 0, sizeof m.ring);
    m.seen_count = ram16(MOTION_COUNT_ADDR);
    watch.seen_raw = count_raw();
    std::memset(m.build_anchor, -1, sizeof m.build_anchor);
    std::memset(m.build_anchors, 0, sizeof m.build_anchors);
    m.build_anchor_count = 0;
    m.built = false;
    m.pending = -1;
    m.serial = 0;
}

void motion_player_entries(const uint8_t *entries, int n, uint8_t marks[80])
{
    std::memset(marks, 0, MOTION_ENTRIES);
    if (!entries) return;
    std::lock_guard<std::mutex> hold(ring_lock);
    const motion_ring *r = newest();
    if (!r) return;
    int limit = n < r->count ? n : r->count;
    for (int i = 0; i < limit; i++) {
        const uint8_t *mine = r->entries[i], *theirs = entries + 8 * i;
        if ((entry16(mine, 0) & 0x3FF) != (entry16(theirs, 0) & 0x3FF) ||
            entry16(mine, 2) != entry16(theirs, 2) || (entry16(mine, 3) & 0x1FF) != (entry16(theirs, 3) & 0x1FF))
            continue;
        int o = r->owner[i];
        if (o >= 0 && o < r->owner_count && r->owners[o].address == MOTION_HERO_ADDR) marks[i] = 1;
    }
}

bool motion_entry_owner(int i, uint32_t *address, uint16_t *id)
{
    std::lock_guard<std::mutex> hold(ring_lock);
    const sprite_owner *o = owner_of(i);
    if (!o) return false;
    *address = o->address;
    *id = (uint16_t)o->id;
    return true;
}

bool motion_entry_anchor(int i, int *x, int *y)
{
    std::lock_guard<std::mutex> hold(ring_lock);
    const sprite_owner *o = owner_of(i);
    if (!o) return false;
    *x = o->anchor_x - 128;
    *y = o->anchor_y - 128;
    return true;
}

namespace {

bool matches(const motion_ring &r, const hd_source_frame *frame)
{
    for (int j = 0; j < HD_SPRITES; j++) {
        const hd_sprite_image &s = frame->sprite[j];
        if (!s.shown) continue;
        if (j >= r.count) return false;
        const uint8_t *e = r.entries[j];
        if ((entry16(e, 0) & 0x3FF) - 128 != s.y || (entry16(e, 3) & 0x1FF) != s.x - s.shift + 128 ||
            entry16(e, 2) != s.attr)
            return false;
    }
    return true;
}

} // namespace

int motion_sprite_moves(const hd_source_frame *frame, int move_x[80], int move_y[80], int *owned)
{
    for (int j = 0; j < MOTION_ENTRIES; j++) move_x[j] = move_y[j] = 0;
    *owned = 0;
    if (!frame) return 0;
    /* A consistent copy of the ring: the matching and the moves then need
    ** no lock. */
    motion_ring copy[MOTION_RING];
    int serial;
    {
        std::lock_guard<std::mutex> hold(ring_lock);
        std::memcpy(copy, motion.ring, sizeof copy);
        serial = motion.serial;
    }
    const motion_ring *found = nullptr;
    for (int s = serial; s > 0 && s > serial - MOTION_RING; s--) {
        const motion_ring &r = copy[(unsigned)(s - 1) % MOTION_RING];
        if (r.serial == s && matches(r, frame)) {
            found = &r;
            break;
        }
    }
    if (!found) return 0;
    const motion_ring *older = nullptr;
    if (found->serial > 1) {
        const motion_ring &r = copy[(unsigned)(found->serial - 2) % MOTION_RING];
        if (r.serial == found->serial - 1) older = &r;
    }
    for (int j = 0; j < HD_SPRITES && j < found->count; j++) {
        if (!frame->sprite[j].shown) continue;
        int o = found->owner[j];
        if (o < 0 || o >= found->owner_count) continue;
        (*owned)++;
        if (!older) continue;
        const sprite_owner &now = found->owners[o];
        for (int k = 0; k < older->owner_count; k++) {
            const sprite_owner &was = older->owners[k];
            if (was.address != now.address || was.occurrence != now.occurrence || was.id != now.id) continue;
            int dx = now.anchor_x - was.anchor_x, dy = now.anchor_y - was.anchor_y;
            if (std::abs(dx) <= 48 && std::abs(dy) <= 48) {
                move_x[j] = dx;
                move_y[j] = dy;
            }
            break;
        }
    }
    return found->serial;
}
