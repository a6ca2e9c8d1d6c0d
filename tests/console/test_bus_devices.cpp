// Where the memory map sends device accesses: the VDP ports, the YM2612
// and the PSG, seen through the interim devices' call counts.
#include "bus.h"
#include "console_standins.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BusDevices, RoutesEachPort)
{
    struct route {
        char kind;    /* 'r' or 'w' */
        int size;
        uint32_t address, value;
        int standin_counts::*counter;
        int calls;
        uint32_t last_address, last_value;
    };
    const route cases[] = {
        {'r', 8, 0xC00001, 0, &standin_counts::vdp_read8, 1, 0xC00001, 0},
        {'r', 16, 0xC00004, 0, &standin_counts::vdp_read16, 1, 0xC00004, 0},
        {'r', 32, 0xC00000, 0, &standin_counts::vdp_read16, 2, 0xC00002, 0},
        {'r', 8, 0xC0001F, 0, &standin_counts::vdp_read8, 1, 0xC0001F, 0},
        {'r', 8, 0xC00020, 0, &standin_counts::vdp_read8, 0, 0, 0},
        {'w', 8, 0xC00011, 0x9F, &standin_counts::vdp_write8, 1, 0xC00011, 0x9F},
        {'w', 16, 0xC00004, 0x8144, &standin_counts::vdp_write16, 1, 0xC00004, 0x8144},
        {'w', 32, 0xC00000, 0x11223344, &standin_counts::vdp_write16, 2, 0xC00002, 0x3344},
        {'r', 8, 0xA04000, 0, &standin_counts::ym_read, 1, 0, 0},
        {'r', 8, 0xA05FFF, 0, &standin_counts::ym_read, 1, 0, 0},
        {'w', 8, 0xA04001, 0x2B, &standin_counts::ym_write, 1, 1, 0x2B},
        {'w', 8, 0xA05FFE, 0x80, &standin_counts::ym_write, 1, 2, 0x80},
        {'w', 16, 0xA04002, 0x30FF, &standin_counts::ym_write, 1, 2, 0x30},
        {'w', 8, 0xA07F11, 0x9F, &standin_counts::psg_write, 1, 0, 0x9F},
        {'w', 8, 0xA07F13, 0x9F, &standin_counts::psg_write, 0, 0, 0},
        {'w', 8, 0xA06000, 0x01, &standin_counts::ym_write, 0, 0, 0},
    };
    for (const route &c : cases) {
        std::memset(&standin_calls, 0, sizeof standin_calls);
        if (c.kind == 'r') {
            if (c.size == 8) m68k_read_memory_8(c.address);
            else if (c.size == 16) m68k_read_memory_16(c.address);
            else m68k_read_memory_32(c.address);
        } else {
            if (c.size == 8) m68k_write_memory_8(c.address, c.value);
            else if (c.size == 16) m68k_write_memory_16(c.address, c.value);
            else m68k_write_memory_32(c.address, c.value);
        }
        SCOPED_TRACE(::testing::Message() << c.kind << c.size << " " << std::hex << c.address);
        EXPECT_EQ(standin_calls.*c.counter, c.calls);
        if (c.calls) {
            EXPECT_EQ(standin_calls.last_address, c.last_address);
            EXPECT_EQ(standin_calls.last_value, c.last_value);
        }
    }
}

} // namespace
