// Sprite-owner answers a test gives the VDP renderer through its hooks:
// which table entries are the hero's and which sprites have an owner.
#ifndef SV_TEST_OWNER_KNOBS_H
#define SV_TEST_OWNER_KNOBS_H

#include "vdp.h"

#include <cstring>

struct owner_knobs {
    uint8_t owned[80]; // entry_owner answers true (the hero's object)
    uint8_t hero[80];  // player_entries marks
};
inline owner_knobs owner_knob;

inline void knob_player_entries(const uint8_t *, int n, uint8_t marks[80])
{
    for (int i = 0; i < 80; i++) marks[i] = i < n ? owner_knob.hero[i] : 0;
}

inline bool knob_entry_owner(int sprite, uint32_t *address, uint16_t *id)
{
    if (sprite < 0 || sprite >= 80 || !owner_knob.owned[sprite]) return false;
    *address = 0xFF19E8;
    *id = 0;
    return true;
}

// Clears the knobs and puts them behind the renderer's owner hooks.
inline void use_owner_knobs(void)
{
    std::memset(&owner_knob, 0, sizeof owner_knob);
    vdp_hooks.player_entries = knob_player_entries;
    vdp_hooks.entry_owner = knob_entry_owner;
}

#endif
