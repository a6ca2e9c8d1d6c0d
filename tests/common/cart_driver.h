// What the test cartridge's sound driver (tests/cart/sound.s) keeps in work
// RAM and the command words it knows besides the game's, and a boot of the
// cartridge ready for driver calls.
#ifndef SV_CART_DRIVER_H
#define SV_CART_DRIVER_H

#include "bus.h"

#include <cstdint>
#include <vector>

enum : uint32_t {
    DRV_SONG = 0xE000,     // song + 1, 0 none
    DRV_FX_T = 0xE004,     // effect frames left
    DRV_CMDS = 0xE00A,     // command entry calls
    DRV_FRAMES = 0xE00C,   // per-frame entry calls
    DRV_CMD_D0 = 0xE00E,   // long: D0 at the last command call
    DRV_FRAME_D0 = 0xE012, // long: D0 at the last per-frame call
    DRV_LOG_N = 0xE016,    // command words logged
    DRV_LOG = 0xE018,      // 32 words, a ring
};
enum : uint16_t { CMD_LONG = 0x7F00, CMD_HANG = 0x7F01 };
enum { CART_TITLE_SONG = 12, CART_ENDLESS_SONG = 33, CART_SILENT_SONG = 31 };

inline uint32_t drv_word(uint32_t offset)
{
    return (uint32_t)bus.ram[offset & 0xFFFF] << 8 | bus.ram[(offset + 1) & 0xFFFF];
}

inline uint32_t drv_long(uint32_t offset)
{
    return drv_word(offset) << 16 | drv_word(offset + 2);
}

// The command words the driver logged, oldest first (at most 32).
inline std::vector<uint16_t> drv_log(void)
{
    std::vector<uint16_t> out;
    uint32_t n = drv_word(DRV_LOG_N);
    for (uint32_t i = n > 32 ? n - 32 : 0; i < n; i++) out.push_back((uint16_t)drv_word(DRV_LOG + 2 * (i & 31)));
    return out;
}

// Frames from the start of song n to the next song under the player's end
// rule, as the cartridge's song lengths are chosen.
inline int cart_song_cycle(int n)
{
    return n == CART_TITLE_SONG ? 270 : 60 * (4 + n % 3);
}

#endif
