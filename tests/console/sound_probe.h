// Sees whether a memory-map access reached the YM2612 or the PSG, and
// with what, by comparing the chips with a copy taken before it.
#ifndef SV_SOUND_PROBE_H
#define SV_SOUND_PROBE_H

#include "sound.h"

#include <cstring>

struct sound_probe {
    ym2612_chip fm;
    psg_state p;

    // Chips at power-on with both timer flags up, so a status read shows.
    void arm()
    {
        sound_reset();
        sound_fm_chip()->status = 3;
        std::memcpy(&fm, sound_fm_chip(), sizeof fm);
        std::memcpy(&p, &psg, sizeof p);
    }
    bool fm_same() const { return std::memcmp(&fm, sound_fm_chip(), sizeof fm) == 0; }
    bool psg_same() const { return std::memcmp(&p, &psg, sizeof p) == 0; }
    bool untouched() const { return fm_same() && psg_same(); }
    // The PSG got exactly the byte v since `arm`, and the FM chip nothing.
    bool psg_got(uint8_t v)
    {
        psg_state after;
        std::memcpy(&after, &psg, sizeof after);
        std::memcpy(&psg, &p, sizeof psg);
        psg_write(v);
        bool same = std::memcmp(&after, &psg, sizeof after) == 0;
        std::memcpy(&psg, &after, sizeof psg);
        return same && fm_same();
    }
};

#endif
