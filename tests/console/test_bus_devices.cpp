// Where the memory map sends device accesses to the YM2612 and the PSG,
// seen in the chips' own state.
#include "bus.h"
#include "sound_probe.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BusDevices, RoutesEachPort)
{
    enum target { NONE, FM_LATCH, FM_REG, PSG, READ };
    struct route {
        char kind;    /* 'r' or 'w' */
        int size;
        uint32_t address, value;
        target to;
        uint32_t expect;  /* latch, register, PSG byte or value read */
    };
    const route cases[] = {
        {'r', 8, 0xA04000, 0, READ, 3},
        {'r', 8, 0xA05FFF, 0, READ, 3},
        {'w', 8, 0xA04001, 0x2B, FM_REG, 0x030},
        {'w', 8, 0xA05FFE, 0x80, FM_LATCH, 0x180},
        {'w', 16, 0xA04002, 0x30FF, FM_LATCH, 0x130},
        {'w', 8, 0xA07F11, 0x90, PSG, 0x90},
        {'w', 8, 0xA07F13, 0x90, NONE, 0},
        {'w', 8, 0xA06000, 0x01, NONE, 0},
        /* the PSG behind the VDP's port 4: odd bytes and words only */
        {'w', 8, 0xC00011, 0x90, PSG, 0x90},
        {'w', 8, 0xC00010, 0x90, NONE, 0},
        {'w', 16, 0xC00014, 0x12B0, PSG, 0xB0},
    };
    sound_probe probe;
    for (const route &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << c.size << " " << std::hex << c.address);
        probe.arm();
        if (c.to == FM_REG) ym_write(0, (uint8_t)c.expect);  // the register to write
        if (c.kind == 'r') {
            uint32_t v = c.size == 8 ? m68k_read_memory_8(c.address) : m68k_read_memory_16(c.address);
            EXPECT_EQ(v, c.expect);
            EXPECT_TRUE(probe.untouched());
            continue;
        }
        if (c.size == 8) m68k_write_memory_8(c.address, c.value);
        else if (c.size == 16) m68k_write_memory_16(c.address, c.value);
        else m68k_write_memory_32(c.address, c.value);
        switch (c.to) {
        case NONE: EXPECT_TRUE(probe.untouched()); break;
        case FM_LATCH:
            EXPECT_EQ(sound_fm_chip()->addr, c.expect);
            EXPECT_TRUE(probe.psg_same());
            break;
        case FM_REG:
            EXPECT_EQ(sound_fm_chip()->regs[c.expect], c.value);
            EXPECT_TRUE(probe.psg_same());
            break;
        case PSG: EXPECT_TRUE(probe.psg_got((uint8_t)c.expect)); break;
        case READ: break;
        }
    }
}

} // namespace
