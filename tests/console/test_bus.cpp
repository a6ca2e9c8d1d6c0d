// Memory map: every region through byte, word and long accesses, the
// mirrors, the battery RAM window, the Z80 lines and unmapped space.
#include "bus.h"
#include "rom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks the memory map with tables of accesses run through the CPU's own read and write
// functions. The fixture plants recognisable bytes at the edges of ROM, work RAM, battery RAM and
// Z80 RAM, and the expected values in the tables are built from those bytes, so a changed seed
// means changed tables. Everything lives in the global bus, which is why the write test sets it up
// afresh for each row, while the Z80 status test lets its steps build on each other.
struct access {
    uint32_t address;
    int size;     /* 8, 16, 32 */
    uint32_t value;
};

// A size other than 8 or 16 is taken as a long access.
uint32_t cpu_read(uint32_t a, int size)
{
    return size == 8 ? m68k_read_memory_8(a) : size == 16 ? m68k_read_memory_16(a) : m68k_read_memory_32(a);
}

void cpu_write(uint32_t a, int size, uint32_t v)
{
    if (size == 8) m68k_write_memory_8(a, v);
    else if (size == 16) m68k_write_memory_16(a, v);
    else m68k_write_memory_32(a, v);
}

class Bus : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bus is global, so clearing it keeps one test's writes, mapping and flags out of the
        // next.
        std::memset(&bus, 0, sizeof bus);
        game = nullptr;
        const uint8_t rom_start[] = {0x12, 0x34, 0x56, 0x78};
        std::memcpy(bus.rom, rom_start, 4);
        // The last two bytes below 0x300000 are marked, so a read there can be told from the 0xFF
        // expected just above.
        bus.rom[0x2FFFFE] = 0xAB, bus.rom[0x2FFFFF] = 0xCD;
        // These ROM bytes lie under and just past the battery RAM window, so a read shows whether
        // ROM or battery RAM answered.
        bus.rom[0x200000] = 0x11, bus.rom[0x200001] = 0x22, bus.rom[0x208000] = 0x33;
        bus.ram[0] = 0x9A, bus.ram[1] = 0xBC, bus.ram[0xFFFE] = 0xDE, bus.ram[0xFFFF] = 0xF0;
        bus.sram[0] = 0x5A, bus.sram[1] = 0x6B, bus.sram[0x3FFF] = 0x7C;
        bus.zram[0x10] = 0x42, bus.zram[0x11] = 0x43, bus.zram[0x1FFF] = 0x77;
        // 1 means the Z80 is held in reset. The register works the other way round: writing a set
        // bit to 0xA11200 clears this field.
        bus.z80_reset = 1;
    }
};

TEST_F(Bus, ReadsEachRegion)
{
    // Odd word addresses round down, and addresses are cut to 24 bits. A long read is two word
    // reads: at 0xFFFFFE it takes 0xDEF0 from the end of RAM, then 0x1234 from ROM address 0. A
    // word read of Z80 RAM repeats its even byte, so the long at 0xA00010 gives 0x4242, then
    // 0x0000 from the unseeded byte 0x12.
    const access cases[] = {
        {0x000000, 8, 0x12}, {0x000000, 16, 0x1234}, {0x000001, 16, 0x1234}, {0x000000, 32, 0x12345678},
        {0x2FFFFF, 8, 0xCD}, {0x2FFFFE, 16, 0xABCD},
        {0x200000, 8, 0x11}, {0x200001, 8, 0x22}, {0x200000, 16, 0x1122},     // window not mapped
        {0x300000, 8, 0xFF}, {0x3FFFFE, 16, 0xFFFF}, {0x400000, 8, 0xFF}, {0x800000, 16, 0xFFFF},
        {0xFF0000, 8, 0x9A}, {0xE00000, 8, 0x9A}, {0xEF0001, 8, 0xBC}, {0xFFFFFE, 16, 0xDEF0},
        {0xFFFFFC, 32, 0x0000DEF0}, {0x01FF0000, 8, 0x9A}, {0xFFFFFFFE, 16, 0xDEF0},
        {0xFFFFFE, 32, 0xDEF01234},                                            // wraps to 0
        {0xA00010, 8, 0x42}, {0xA00011, 8, 0x43}, {0xA02010, 8, 0x42}, {0xA03FFF, 8, 0x77},
        {0xA00010, 16, 0x4242}, {0xA00011, 16, 0x4242}, {0xA00010, 32, 0x42420000},
        {0xA06000, 8, 0xFF}, {0xA0FFFF, 8, 0xFF}, {0xA06000, 16, 0xFFFF},
        {0xA10000, 16, 0x00A0}, {0xA10020, 8, 0xFF},
        {0xA11101, 8, 0x00}, {0xA11200, 8, 0xFF}, {0xA130F1, 8, 0xFF}, {0xA14000, 16, 0xFFFF},
        {0xC00020, 8, 0xFF}, {0xB00000, 16, 0xFFFF}, {0xD00000, 8, 0xFF},
    };
    for (const access &c : cases) {
        EXPECT_EQ(cpu_read(c.address, c.size), c.value) << std::hex << c.address << " size " << std::dec << c.size;
        if (c.size == 8) {
            // The direct bus functions must agree with the CPU's entry points on the same address.
            EXPECT_EQ(bus_read8(c.address), c.value) << std::hex << c.address;
        }
        if (c.size == 16) {
            EXPECT_EQ(bus_read16(c.address), c.value) << std::hex << c.address;
            EXPECT_EQ(m68k_read_disassembler_16(c.address), c.value) << std::hex << c.address;
        }
    }
}

TEST_F(Bus, MappedBatteryRamWindow)
{
    bus.sram_mapped = 1;
    // Battery RAM answers on odd addresses only, at index (address - 0x200000) / 2: 0x200003 reads
    // sram[1] and 0x207FFF reads sram[0x3FFF]. Even bytes read 0xFF, and from 0x208000 ROM shows
    // again.
    const access cases[] = {
        {0x200000, 8, 0xFF}, {0x200001, 8, 0x5A}, {0x200003, 8, 0x6B}, {0x207FFF, 8, 0x7C},
        {0x200000, 16, 0xFF5A}, {0x200000, 32, 0xFF5AFF6B},
        {0x208000, 8, 0x33}, {0x1FFFFF, 8, 0x00}, {0x000000, 16, 0x1234},
    };
    for (const access &c : cases)
        EXPECT_EQ(cpu_read(c.address, c.size), c.value) << std::hex << c.address << " size " << std::dec << c.size;
}

TEST_F(Bus, Writes)
{
    struct flags {
        uint8_t busreq, reset, mapped, dirty;
    };
    struct write_case {
        uint8_t mapped_before;
        access write;
        std::vector<access> reads;  /* what must read back afterwards */
        // Checked even when reads is empty, as in most of the control register rows.
        flags after;
    };
    // ROM ignores writes. A word written to mapped battery RAM keeps only its low byte, and a byte
    // at an even address there changes nothing and leaves dirty at 0. Z80 RAM keeps a word's high
    // byte: 0xABCD stores 0xAB. The Z80 lines take bit 8 of a word or bit 0 of a byte, so the word
    // 0x0001 at 0xA11100 requests nothing.
    const write_case cases[] = {
        {0, {0xFF0001, 8, 0x55}, {{0xFF0000, 16, 0x9A55}}, {0, 1, 0, 0}},
        {0, {0xE00002, 16, 0xBEEF}, {{0xFF0002, 16, 0xBEEF}, {0xFF0000, 16, 0x9ABC}}, {0, 1, 0, 0}},
        {0, {0xFF0005, 16, 0x1234}, {{0xFF0004, 16, 0x1234}}, {0, 1, 0, 0}},
        {0, {0xFF0008, 32, 0x01020304}, {{0xFF0008, 32, 0x01020304}}, {0, 1, 0, 0}},
        {0, {0x000000, 8, 0x00}, {{0x000000, 32, 0x12345678}}, {0, 1, 0, 0}},
        {0, {0x000000, 32, 0}, {{0x000000, 32, 0x12345678}}, {0, 1, 0, 0}},
        {0, {0x200001, 8, 0x99}, {{0x200000, 16, 0x1122}}, {0, 1, 0, 0}},
        {1, {0x200001, 8, 0x99}, {{0x200000, 16, 0xFF99}}, {0, 1, 1, 1}},
        {1, {0x200002, 8, 0x99}, {{0x200002, 16, 0xFF6B}}, {0, 1, 1, 0}},
        {1, {0x200000, 16, 0x1234}, {{0x200000, 16, 0xFF34}}, {0, 1, 1, 1}},
        {0, {0xA00010, 8, 0x99}, {{0xA00010, 8, 0x99}, {0xA00011, 8, 0x43}}, {0, 1, 0, 0}},
        {0, {0xA02011, 8, 0x98}, {{0xA00011, 8, 0x98}}, {0, 1, 0, 0}},
        {0, {0xA00010, 16, 0xABCD}, {{0xA00010, 8, 0xAB}, {0xA00011, 8, 0x43}}, {0, 1, 0, 0}},
        {0, {0xA11100, 16, 0x0100}, {}, {1, 1, 0, 0}},
        {0, {0xA11100, 8, 0x01}, {}, {1, 1, 0, 0}},
        {0, {0xA11100, 16, 0x0001}, {}, {0, 1, 0, 0}},
        {0, {0xA11200, 16, 0x0100}, {}, {0, 0, 0, 0}},
        {0, {0xA11200, 8, 0xFE}, {}, {0, 1, 0, 0}},
        {0, {0xA11100, 32, 0x01000100}, {}, {1, 1, 0, 0}},
        {0, {0xA130F1, 8, 0x01}, {{0x200001, 8, 0x5A}}, {0, 1, 1, 0}},
        {0, {0xA130F0, 16, 0x0001}, {}, {0, 1, 1, 0}},
        {1, {0xA130F1, 8, 0x02}, {{0x200001, 8, 0x22}}, {0, 1, 0, 0}},
        {0, {0xA10009, 8, 0x40}, {{0xA10009, 8, 0x40}}, {0, 1, 0, 0}},
    };
    for (const write_case &c : cases) {
        SetUp();
        // This has to follow SetUp, which clears the mapping.
        bus.sram_mapped = c.mapped_before;
        cpu_write(c.write.address, c.write.size, c.write.value);
        SCOPED_TRACE(::testing::Message() << "write " << std::hex << c.write.address << " = " << c.write.value);
        for (const access &r : c.reads) EXPECT_EQ(cpu_read(r.address, r.size), r.value) << std::hex << r.address;
        EXPECT_EQ(bus.z80_busreq, c.after.busreq);
        EXPECT_EQ(bus.z80_reset, c.after.reset);
        EXPECT_EQ(bus.sram_mapped, c.after.mapped);
        EXPECT_EQ(bus.sram_dirty, c.after.dirty);
    }
}

TEST_F(Bus, Z80BusStatusFollowsRequestAndReset)
{
    struct step {
        // Address 0 means no write, so the first step checks the state straight after set-up.
        uint32_t address, value;
        uint32_t status;
    };
    // After reset the Z80 is held in reset; only a granted bus reads 0.
    const step steps[] = {
        {0, 0, 0x01}, {0xA11100, 1, 0x01}, {0xA11200, 1, 0x00}, {0xA11100, 0, 0x01}, {0xA11100, 1, 0x00},
        {0xA11200, 0, 0x01},
    };
    for (const step &s : steps) {
        if (s.address) bus_write8(s.address, s.value);
        EXPECT_EQ(bus_read8(0xA11100), s.status) << std::hex << s.address << "=" << s.value;
        // A word read carries the status in its high byte, with the low byte 0.
        EXPECT_EQ(bus_read16(0xA11100), s.status << 8);
    }
}

} // namespace
