// I/O ports: the version register per region, register read-back, address
// decoding and the 3-button pad protocol on both pads.
#include "bus.h"
#include "io.h"
#include "rom.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Io : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(io, 0, sizeof io);
        pad_state[0] = pad_state[1] = 0;
        game = nullptr;
    }
    void TearDown() override { game = nullptr; }
};

TEST_F(Io, VersionRegisterGivesRegion)
{
    EXPECT_EQ(io_read8(0xA10001), 0xA0);  // no version yet
    const struct {
        const char *id;
        uint8_t version;
    } cases[] = {{"us", 0xA0}, {"eu", 0xE0}, {"fr", 0xE0}, {"de", 0xE0}, {"es", 0xE0}, {"jp", 0x20}};
    for (const auto &c : cases) {
        game = game_version_by_id(c.id);
        ASSERT_NE(game, nullptr) << c.id;
        EXPECT_EQ(io_read8(0xA10001), c.version) << c.id;
        EXPECT_EQ(bus_read8(0xA10001), c.version) << c.id;
        EXPECT_EQ(io_read8(0xA10021), c.version) << "only bits 0-4 decode, " << c.id;
        io_write8(0xA10001, 0x00);
        EXPECT_EQ(io_read8(0xA10001), c.version) << c.id;
    }
}

TEST_F(Io, RegistersReadBackAsWritten)
{
    const struct {
        uint32_t address;
        uint8_t value;
        int index;
    } regs[] = {{0xA10007, 0x5A, 2}, {0xA10009, 0x40, 3}, {0xA1000B, 0x7F, 4}, {0xA1000D, 0x81, 5},
                {0xA10003, 0x40, 0}, {0xA10005, 0xC0, 1}};
    for (const auto &r : regs) {
        bus_write8(r.address, r.value);
        EXPECT_EQ(io[r.index], r.value) << std::hex << r.address;
    }
    for (const auto &r : regs)
        if (r.index >= 2) {
            EXPECT_EQ(io_read8(r.address), r.value) << std::hex << r.address;
        }
    const uint32_t silent[] = {0xA10000, 0xA10002, 0xA1000F, 0xA10011, 0xA1001F};
    for (uint32_t a : silent) {
        io_write8(a, 0x55);
        EXPECT_EQ(io_read8(a), 0) << std::hex << a;
    }
    EXPECT_EQ(io[0], 0x40);  // the silent writes changed nothing
    EXPECT_EQ(io[5], 0x81);
}

TEST_F(Io, ThreeButtonPadProtocol)
{
    struct pad_case {
        uint8_t data, control;
        uint16_t buttons;
        uint8_t read;
    };
    const pad_case cases[] = {
        // select high: Up, Down, Left, Right, B, C; 0 = pressed
        {0x40, 0x40, 0, 0x7F},
        {0x40, 0x40, PAD_UP, 0x7E},
        {0x40, 0x40, PAD_DOWN | PAD_RIGHT, 0x75},
        {0x40, 0x40, PAD_B | PAD_C, 0x4F},
        {0x40, 0x40, PAD_A | PAD_START, 0x7F},
        // select low: Up, Down, 0, 0, A, Start
        {0x00, 0x40, 0, 0x33},
        {0x00, 0x40, PAD_START, 0x13},
        {0x00, 0x40, PAD_A, 0x23},
        {0x00, 0x40, PAD_UP | PAD_DOWN, 0x30},
        {0x00, 0x40, PAD_LEFT | PAD_RIGHT | PAD_B | PAD_C, 0x33},
        // bits without their control bit set read the pad, bit 6 reads 1
        {0x00, 0x00, 0, 0x73},
        {0x40, 0x00, PAD_C, 0x5F},
        // output bits read back the data register; bit 7 is always data bit 7
        {0xC0, 0x40, 0, 0xFF},
        {0x80, 0x00, PAD_START, 0xD3},
        {0x45, 0x4F, PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT, 0x75},
        {0x4A, 0x0F, PAD_B, 0x6A},
    };
    for (int pad = 0; pad < 2; pad++) {
        for (const pad_case &c : cases) {
            int other = 1 - pad;
            io[pad] = c.data, io[3 + pad] = c.control;
            io[other] = 0x40, io[3 + other] = 0x40;
            pad_state[pad] = c.buttons;
            pad_state[other] = 0xFF;  // everything held on the other pad
            uint32_t address = pad ? 0xA10005 : 0xA10003;
            EXPECT_EQ(io_read8(address), c.read)
                << "pad " << pad + 1 << " data " << std::hex << int(c.data) << " control " << int(c.control)
                << " buttons " << c.buttons;
            EXPECT_EQ(bus_read8(address), c.read);
        }
    }
}

TEST_F(Io, GameSelectsHalvesThroughTheDataRegister)
{
    pad_state[0] = PAD_START | PAD_RIGHT;
    bus_write8(0xA10009, 0x40);
    bus_write8(0xA10003, 0x40);
    EXPECT_EQ(bus_read8(0xA10003), 0x77);  // Right shows, Start does not
    bus_write8(0xA10003, 0x00);
    EXPECT_EQ(bus_read8(0xA10003), 0x13);  // Start shows, Right does not
}

} // namespace
