/*
** I/O ports and pads. Owns `io` and `pad_state`. The pads speak only the
** 3-button protocol: the select line (data bit 6) picks which half of the
** buttons shows; there is no six-button cycle.
*/
#include "io.h"

#include "rom.h"

uint8_t io[6];
pad_bits pad_state[2];

namespace {

uint8_t pad_read(int port)
{
    uint8_t d = io[port], c = io[3 + port];
    uint32_t up = (uint32_t)(~pad_state[port]); /* 1 = released */
    uint8_t bits;
    if (d & 0x40)
        bits = (uint8_t)(up & 0x3F);
    else
        bits = (uint8_t)((up & 0x03) | ((up >> 2) & 0x10) | ((up >> 2) & 0x20));
    bits |= 0x40;
    bits = (uint8_t)((bits & ~c) | (d & c));
    return (uint8_t)((bits & 0x7F) | (d & 0x80));
}

} // namespace

uint8_t io_read8(uint32_t address)
{
    static const uint8_t version[3] = {0xA0, 0xE0, 0x20};
    switch (address & 0x1F) {
    case 0x01: {
        int region = game ? game->region : 0;
        return version[region >= 0 && region <= 2 ? region : 0];
    }
    case 0x03: return pad_read(0);
    case 0x05: return pad_read(1);
    case 0x07: return io[2];
    case 0x09: return io[3];
    case 0x0B: return io[4];
    case 0x0D: return io[5];
    default: return 0;
    }
}

void io_write8(uint32_t address, uint32_t value)
{
    uint8_t v = (uint8_t)value;
    switch (address & 0x1F) {
    case 0x03: io[0] = v; break;
    case 0x05: io[1] = v; break;
    case 0x07: io[2] = v; break;
    case 0x09: io[3] = v; break;
    case 0x0B: io[4] = v; break;
    case 0x0D: io[5] = v; break;
    default: break;
    }
}
