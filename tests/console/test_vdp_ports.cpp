// VDP ports: commands, data access, DMA, status, H/V counter and interrupt
// levels, all driven through vdp_write16 / vdp_read16 as the 68000 would.
#include "bus.h"
#include "vdp.h"
#include "line_knobs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

enum { CTRL = 0xC00004, DATA = 0xC00000, HV = 0xC00008 };

// A control word with top bits 10 writes register r, so reg(15, 2) sends 0x8F02. v must fit in
// eight bits or it spills into the register number, and no half-sent command may be pending or the
// word is taken as its second half.
void reg(int r, int v) { vdp_write16(CTRL, 0x8000 | r << 8 | v); }

/* Two-word command: code CD0-CD5 at address a. */
void command(int code, uint32_t a)
{
    // The first word carries CD0-CD1 and address bits 0-13, the second CD2-CD5 in bits 4-7 and
    // address bits 14-15 in bits 0-1. command(0x21, 0x0100) sends 0x4100, then 0x0080. A code
    // whose low two bits are 2 cannot be sent this way, because its first word would be a register
    // write.
    vdp_write16(CTRL, (code & 3) << 14 | (a & 0x3FFF));
    vdp_write16(CTRL, (code & 0x3C) << 2 | (a >> 14));
}

// Reads the array directly, high byte first, so checking a word does not advance the VDP address
// as a data port read would.
uint16_t vram16(uint32_t a) { return (uint16_t)(vdp.vram[a] << 8 | vdp.vram[a + 1]); }

void set_dma_source(uint32_t byte_address)
{
    // The registers hold a word address: 0xFF0000 becomes 0x7F8000, split as 0x00, 0x80, 0x7F. The
    // 0x7F mask keeps bit 7 of register 23 clear, which selects a memory transfer instead of a
    // fill (0x80) or a copy (0xC0).
    reg(21, (byte_address >> 1) & 0xFF);
    reg(22, (byte_address >> 9) & 0xFF);
    reg(23, (byte_address >> 17) & 0x7F);
}

void set_dma_length(int n)
{
    reg(19, n & 0xFF);
    reg(20, (n >> 8) & 0xFF);
}

// The two steps are plain function pointers, so their lambdas cannot capture; run hands its
// results to check through the globals vdp and bus. The name becomes part of the test name and
// must be unique and made of letters and digits.
struct PortCase {
    const char *name;
    void (*run)(void);
    void (*check)(void);
};

class VdpPorts : public ::testing::TestWithParam<PortCase> {
protected:
    // Clears RAM but not bus.rom, so a case that writes ROM has to zero those bytes again itself.
    // The word increment of 2 goes in after the reset, which would otherwise wipe it.
    void SetUp() override
    {
        vdp_reset();
        use_line_knobs();
        std::memset(bus.ram, 0, sizeof bus.ram);
        reg(15, 2);
    }
};

TEST_P(VdpPorts, Case)
{
    GetParam().run();
    GetParam().check();
}

const PortCase port_cases[] = {
    {"RegisterWriteKeepsAddressClearsCode",
     [] { command(1, 0x1234); reg(11, 0x07); },
     [] {
         EXPECT_EQ(vdp.reg[11], 0x07);
         // A register write drops the code that command(1, ...) had set, yet the address keeps its
         // value.
         EXPECT_EQ(vdp.code, 0);
         EXPECT_EQ(vdp.address, 0x1234);
     }},
    {"RegistersAbove23Ignored",
     [] { reg(24, 0x55); reg(31, 0x66); },
     [] {
         for (int r = 0; r < 24; r++) EXPECT_EQ(vdp.reg[r], r == 15 ? 2 : 0) << r;
     }},
    {"VramWordAndIncrement",
     [] { command(1, 0x1234); vdp_write16(DATA, 0xABCD); vdp_write16(DATA, 0x1122); },
     [] {
         EXPECT_EQ(vram16(0x1234), 0xABCD);
         EXPECT_EQ(vram16(0x1236), 0x1122);
         EXPECT_EQ(vdp.address, 0x1238);
     }},
    {"VramOddAddressSwapsBytes",
     [] { command(1, 0x1235); vdp_write16(DATA, 0xABCD); },
     [] { EXPECT_EQ(vram16(0x1234), 0xCDAB); }},
    {"AddressBits14And15FromSecondWord",
     [] { command(1, 0xC002); vdp_write16(DATA, 0x7788); },
     [] { EXPECT_EQ(vram16(0xC002), 0x7788); EXPECT_EQ(vram16(0x0002), 0); }},
    {"RegisterWordWhileFirstPendingIsSecondWord",
     [] {
         vdp_write16(CTRL, 0x4010); /* VRAM write at 0x0010, second word pending */
         vdp_write16(CTRL, 0x8F02); /* taken as the second word: address bits 14-15 = 2 */
         vdp_write16(DATA, 0x5A5A);
     },
     [] {
         EXPECT_EQ(vram16(0x8010), 0x5A5A);
         // The word looks like a write to register 15, but it was used up as a second word, so the
         // 2 here is still SetUp's. Its bits 4-7 are 0, so the code stays 1, a VRAM write, at
         // 0x8000 + 0x0010.
         EXPECT_EQ(vdp.reg[15], 2);
     }},
    {"CramMaskedAndReadBack",
     [] {
         command(3, 0x0006);
         vdp_write16(DATA, 0xFFFF);
         // CRAM reads have their own code, 8, so the address must be set again. Byte address 6 is
         // entry 3, and the single read that follows moves it to 8.
         command(8, 0x0006);
     },
     [] {
         EXPECT_EQ(vdp.cram[3], 0x0EEE);
         EXPECT_EQ(vdp_read16(DATA), 0x0EEE);
         EXPECT_EQ(vdp.address, 0x0008);
     }},
    {"VsramMaskedEntry40Ignored",
     [] {
         command(5, 0x0002);
         vdp_write16(DATA, 0xFFFF);
         // VSRAM is addressed in bytes as well: 80 is entry 40, the first one past the 40 real
         // entries.
         command(5, 80);
         vdp_write16(DATA, 0x0123);
         command(4, 80);
     },
     [] {
         EXPECT_EQ(vdp.vsram[1], 0x07FF);
         EXPECT_EQ(vdp_read16(DATA), 0); /* entries 40-63 read 0 */
     }},
    {"VramReadAtEvenAddress",
     [] { vdp.vram[0x20] = 0x12; vdp.vram[0x21] = 0x34; command(0, 0x21); },
     [] { EXPECT_EQ(vdp_read16(DATA), 0x1234); EXPECT_EQ(vdp.address, 0x23); }},
    {"UnknownCodeWritesNothing",
     [] { command(7, 0x0000); vdp_write16(DATA, 0xFFFF); },
     [] {
         EXPECT_EQ(vram16(0), 0);
         EXPECT_EQ(vdp.cram[0], 0);
         // The write stores nothing but still advances the address by the increment.
         EXPECT_EQ(vdp.address, 2);
     }},
    {"DmaToVram",
     [] {
         for (int i = 0; i < 8; i++) bus.ram[i] = (uint8_t)(0x10 + i);
         // Bit 4 of register 1 enables DMA. The second word of a command with CD5 set starts the
         // transfer at once, so enable bit, length and source must all be in place before
         // command().
         reg(1, 0x54);
         set_dma_length(4);
         set_dma_source(0xFF0000);
         command(0x21, 0x0100);
     },
     [] {
         for (int i = 0; i < 8; i++) EXPECT_EQ(vdp.vram[0x100 + i], 0x10 + i) << i;
         EXPECT_EQ(vdp.address, 0x108);
         EXPECT_EQ(vdp.reg[19], 0);
         EXPECT_EQ(vdp.reg[20], 0);
         // The registers count on with the transfer: the length ends at 0 and the source at word
         // address 0x7F8000 + 4 = 0x7F8004.
         EXPECT_EQ(vdp.reg[21], 0x04);
         EXPECT_EQ(vdp.reg[22], 0x80);
         EXPECT_EQ(vdp.reg[23], 0x7F);
     }},
    {"DmaToCramAndVsramMasks",
     [] {
         for (int i = 0; i < 8; i++) bus.ram[i] = 0xFF;
         reg(1, 0x54);
         set_dma_length(2);
         set_dma_source(0xFF0000);
         command(0x23, 0x0004);
         // The first transfer ran the length down to 0 and moved the source, so both are loaded
         // again. Without this the second one would move 65536 words.
         set_dma_length(2);
         set_dma_source(0xFF0000);
         command(0x25, 0x004E); /* entries 39 and 40: the second is dropped */
     },
     [] {
         EXPECT_EQ(vdp.cram[2], 0x0EEE);
         EXPECT_EQ(vdp.cram[3], 0x0EEE);
         EXPECT_EQ(vdp.cram[4], 0);
         EXPECT_EQ(vdp.vsram[39], 0x07FF);
     }},
    {"DmaSourceWrapsInside128K",
     [] {
         bus.rom[0x1FFFC] = 0xA1; bus.rom[0x1FFFD] = 0xA2;
         bus.rom[0x1FFFE] = 0xB1; bus.rom[0x1FFFF] = 0xB2;
         bus.rom[0x00000] = 0xC1; bus.rom[0x00001] = 0xC2;
         bus.rom[0x20000] = 0xEE; /* next block: must not be read */
         reg(1, 0x54);
         set_dma_length(3);
         set_dma_source(0x1FFFC);
         command(0x21, 0x0000);
     },
     [] {
         EXPECT_EQ(vram16(0), 0xA1A2);
         EXPECT_EQ(vram16(2), 0xB1B2);
         EXPECT_EQ(vram16(4), 0xC1C2);
         // The source starts at word address 0xFFFE and three steps make 0x10001. Only the low 16
         // bits count, giving 0x0001, and register 23 never takes the carry.
         EXPECT_EQ(vdp.reg[21], 0x01);
         EXPECT_EQ(vdp.reg[22], 0x00);
         EXPECT_EQ(vdp.reg[23], 0x00);
         bus.rom[0x1FFFC] = bus.rom[0x1FFFD] = bus.rom[0x1FFFE] = bus.rom[0x1FFFF] = 0;
         bus.rom[0] = bus.rom[1] = bus.rom[0x20000] = 0;
     }},
    {"DmaLengthZeroMoves65536Words",
     [] {
         // Adding i >> 16 makes the two 64 KB halves differ by one in every byte. i * 7 alone
         // repeats every 256 bytes, and the check could not tell which half was left in VRAM.
         for (int i = 0; i < 0x20000; i++) bus.rom[i] = (uint8_t)(i * 7 + (i >> 16));
         reg(1, 0x54);
         set_dma_length(0);
         set_dma_source(0x000000);
         command(0x21, 0x0000);
     },
     [] {
         /* 128 KB through a 64 KB VRAM: the second half is what stays. */
         bool same = true;
         for (int i = 0; i < 0x10000; i++) same &= vdp.vram[i] == (uint8_t)((i + 0x10000) * 7 + 1);
         EXPECT_TRUE(same);
         EXPECT_EQ(vdp.address, 0);
         EXPECT_EQ(vdp.reg[21], 0);
         EXPECT_EQ(vdp.reg[22], 0);
         EXPECT_EQ(vdp.reg[23], 0);
         std::memset(bus.rom, 0, 0x20000);
     }},
    {"DmaNeedsEnableBit",
     [] {
         bus.ram[0] = 0x99;
         reg(1, 0x44);
         set_dma_length(1);
         set_dma_source(0xFF0000);
         command(0x21, 0x0000);
         // With bit 4 of register 1 clear the command moves nothing, but code 0x21 still acts as a
         // plain VRAM write for the data port. The length staying at 1 shows that no transfer ran.
         vdp_write16(DATA, 0x1234);
     },
     [] { EXPECT_EQ(vram16(0), 0x1234); EXPECT_EQ(vdp.reg[19], 1); }},
    {"FillLength3",
     [] {
         reg(1, 0x54);
         reg(15, 1);
         set_dma_length(3);
         // 0x80 selects a fill. The command then only arms it, and the next data port write
         // supplies the value and sets it going.
         reg(23, 0x80);
         command(0x21, 0x1000);
         vdp_write16(DATA, 0xAB12);
     },
     [] {
         EXPECT_EQ(vdp.vram[0x1000], 0xAB);
         // The data write first stores the whole word at 0x1000 and steps to 0x1001. The three
         // fill bytes then repeat its high byte at the address with the low bit flipped: 0x1000,
         // 0x1003, 0x1002. That is why 0x12 survives here and the address ends at 0x1004.
         EXPECT_EQ(vdp.vram[0x1001], 0x12);
         EXPECT_EQ(vdp.vram[0x1002], 0xAB);
         EXPECT_EQ(vdp.vram[0x1003], 0xAB);
         EXPECT_EQ(vdp.vram[0x1004], 0x00);
         EXPECT_EQ(vdp.address, 0x1004);
         EXPECT_EQ(vdp.fill_pending, 0);
         EXPECT_EQ(vdp.reg[19], 0);
         EXPECT_EQ(vdp.reg[23], 0x80);
     }},
    {"FillCram",
     [] {
         reg(1, 0x54);
         set_dma_length(2);
         reg(23, 0x80);
         command(0x23, 0x0010);
         vdp_write16(DATA, 0xFFFF);
     },
     [] {
         // Address 0x10 is entry 8. The data write itself sets one entry and the length of 2 adds
         // two more, so entries 8-10 change and the address moves by 6.
         for (int i = 8; i < 11; i++) EXPECT_EQ(vdp.cram[i], 0x0EEE) << i;
         EXPECT_EQ(vdp.cram[11], 0);
         EXPECT_EQ(vdp.address, 0x0016);
     }},
    {"CopyStoredOrderAndRegisters",
     [] {
         for (int i = 0; i < 16; i++) vdp.vram[0x2000 + i] = (uint8_t)(0x40 + i);
         reg(1, 0x54);
         reg(15, 1);
         set_dma_length(16);
         // For a copy the source is a VRAM byte address, not a word address: 0x20 and 0x00 mean
         // 0x2000. The length counts bytes too.
         reg(21, 0x00);
         reg(22, 0x20);
         reg(23, 0xC0);
         command(0x20, 0x3000);
     },
     [] {
         for (int i = 0; i < 16; i++) EXPECT_EQ(vdp.vram[0x3000 + i], 0x40 + i) << i;
         EXPECT_EQ(vdp.address, 0x3010);
         EXPECT_EQ(vdp.reg[21], 0x10);
         EXPECT_EQ(vdp.reg[22], 0x20);
         EXPECT_EQ(vdp.reg[19], 0);
     }},
    {"StatusBits",
     [] {},
     [] {
         // Base value 0x3600. Bit 7 shows a pending vertical interrupt, bit 3 vertical blanking or
         // display off, and bit 2 horizontal blanking from cycle 404 on. The kept bits 5 and 6 are
         // added as they stand.
         struct { uint8_t r1; int line; int cycles; uint8_t vint; uint16_t kept, want; } rows[] = {
             {0x40, 0, 0, 0, 0, 0x3600},
             {0x40, 0, 0, 1, 0, 0x3680},
             {0x00, 0, 0, 0, 0, 0x3608},
             {0x40, 224, 0, 0, 0, 0x3608},
             {0x48, 224, 0, 0, 0, 0x3600}, /* 240-line mode */
             {0x40, 10, 404, 0, 0, 0x3604},
             {0x40, 10, 403, 0, 0x60, 0x3660},
         };
         for (auto &r : rows) {
             vdp.reg[1] = r.r1;
             vdp.line = r.line;
             vdp.vint_pending = r.vint;
             vdp.status = r.kept;
             line_knob.cycles_in_line = r.cycles;
             EXPECT_EQ(vdp_read16(CTRL), r.want) << r.line << " " << r.cycles;
         }
     }},
    {"StatusShowsKeptBitsOnce",
     [] { vdp.reg[1] = 0x40; vdp.status = 0x60; },
     [] {
         EXPECT_EQ(vdp_read16(CTRL) & 0x60, 0x60);
         EXPECT_EQ(vdp_read16(CTRL) & 0x60, 0);
     }},
    {"StatusReadEndsHalfCommand",
     [] {
         vdp_write16(CTRL, 0x4000);
         // The read cancels the pending first word, so 0x8F04 is a register write again instead of
         // a second half.
         vdp_read16(CTRL);
         vdp_write16(CTRL, 0x8F04);
     },
     [] { EXPECT_EQ(vdp.reg[15], 4); EXPECT_EQ(vdp.second_pending, 0); }},
    {"HvCounter",
     [] {},
     [] {
         struct { int line, cycles; uint16_t want; } rows[] = {
             {0, 0, 0x0000}, {100, 244, 0x6469}, {234, 0, 0xEA00},
             {235, 0, 0xE500}, {261, 487, 0xFFD1}, {300, 0, 0x2600},
         };
         for (auto &r : rows) {
             vdp.line = r.line;
             line_knob.cycles_in_line = r.cycles;
             EXPECT_EQ(vdp_read16(HV), r.want) << r.line;
             EXPECT_EQ(vdp_read16(HV + 2), r.want) << r.line;
         }
     }},
    {"InterruptLevels",
     [] {},
     [] {
         // Vertical needs bit 5 of register 1 and gives level 6; horizontal needs bit 4 of
         // register 0 and gives 4. With both pending and enabled the higher level wins.
         struct { uint8_t r0, r1, vint, hint; int want; } rows[] = {
             {0x00, 0x00, 1, 1, 0}, {0x10, 0x20, 1, 1, 6}, {0x10, 0x00, 1, 1, 4},
             {0x00, 0x20, 0, 1, 0}, {0x10, 0x20, 0, 1, 4}, {0x10, 0x20, 0, 0, 0},
         };
         for (auto &r : rows) {
             vdp.reg[0] = r.r0;
             vdp.reg[1] = r.r1;
             vdp.vint_pending = r.vint;
             vdp.hint_pending = r.hint;
             EXPECT_EQ(vdp_irq_level(), r.want);
         }
     }},
    {"BytePortsAndUnusedPorts",
     [] {
         vdp_write8(CTRL + 1, 0x8F); /* word 0x8F8F: register 15 = 0x8F */
         vdp.vram[0] = 0x12;
         vdp.vram[1] = 0x34;
     },
     [] {
         EXPECT_EQ(vdp.reg[15], 0x8F);
         // Each byte read fetches a whole word and steps the address. With an increment of 0 both
         // reads see the word at address 0.
         vdp.reg[15] = 0;
         command(0, 0);
         EXPECT_EQ(vdp_read8(DATA), 0x12);
         EXPECT_EQ(vdp_read8(DATA + 1), 0x34);
         EXPECT_EQ(vdp_read16(0xC00018), 0xFFFF);
         EXPECT_EQ(vdp_read16(0xC0001C), 0xFFFF);
         EXPECT_EQ(vdp_screen_width(), 256);
         vdp.reg[12] = 0x01;
         EXPECT_EQ(vdp_screen_width(), 320);
         vdp.reg[12] = 0x80;
         EXPECT_EQ(vdp_screen_width(), 320);
     }},
    {"ThroughTheMemoryMap",
     [] {
         bus_write16(0xC00004, 0x8F02);
         bus_write16(0xC00004, 0x4000 | 0x0200);
         bus_write16(0xC00004, 0x0000);
         // The long write reaches the data port as two words, high half first, and the increment
         // of 2 puts them side by side.
         m68k_write_memory_32(0xC00000, 0x11223344);
     },
     [] {
         EXPECT_EQ(vram16(0x200), 0x1122);
         EXPECT_EQ(vram16(0x202), 0x3344);
         EXPECT_EQ(bus_read16(0xC00004) & 0xFF00, 0x3600);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table, VdpPorts, ::testing::ValuesIn(port_cases),
                         [](const auto &info) { return std::string(info.param.name); });

/* The block path of the copy must give the byte loop's result. */
TEST(VdpCopy, MatchesByteLoopAtEveryOverlap)
{
    // Each gap is shorter than the 200 bytes copied, so source and destination overlap every time,
    // in both directions and on either side of 32.
    const int gaps[] = {-40, -31, -1, 1, 16, 31, 32, 33, 100};
    for (int gap : gaps) {
        vdp_reset();
        for (int i = 0; i < 0x10000; i++) vdp.vram[i] = (uint8_t)(i * 13 + 5);
        std::vector<uint8_t> want(vdp.vram, vdp.vram + 0x10000);
        uint32_t src = 0x4000, dst = (uint32_t)(0x4000 + gap), n = 200;
        // Going upwards one byte at a time matters: at gap 1 each byte read was just written, so
        // the byte at 0x4000 spreads over the whole range.
        for (uint32_t i = 0; i < n; i++) want[(dst + i) & 0xFFFF] = want[(src + i) & 0xFFFF];
        vdp.reg[1] = 0x54;
        vdp.reg[15] = 1;
        vdp.reg[19] = (uint8_t)n;
        vdp.reg[21] = 0x00;
        vdp.reg[22] = 0x40;
        vdp.reg[23] = 0xC0;
        command(0x20, dst);
        EXPECT_EQ(std::memcmp(want.data(), vdp.vram, 0x10000), 0) << gap;
        EXPECT_EQ(vdp.address, (dst + n) & 0xFFFF) << gap;
    }
}

TEST(VdpTrace, PrintsWritesInsideTheWindow)
{
    vdp_reset();
    vdp.reg[15] = 2;
    vdp_trace_lo = 0x1000;
    vdp_trace_hi = 0x1100;
    ::testing::internal::CaptureStderr();
    command(1, 0x0FFE); /* reach 0x1000 does not pass lo */
    vdp_write16(DATA, 1);
    command(1, 0x1002);
    vdp_write16(DATA, 1);
    command(1, 0x1100);
    vdp_write16(DATA, 1);
    std::string out = ::testing::internal::GetCapturedStderr();
    // The window is global and would keep later tests printing; equal bounds leave it empty.
    vdp_trace_lo = vdp_trace_hi = 0;
    EXPECT_EQ(out, "cpu dst=1002 len=1 inc=2 src=000000 pc=000000\n");
}

TEST(VdpState, PackLayoutAndRoundTrip)
{
    vdp_reset();
    // Each field gets a value that shows a lost part: the line needs more than eight bits, the
    // counter is negative, and the address has two different bytes.
    for (int i = 0; i < 0x10000; i++) vdp.vram[i] = (uint8_t)(i ^ (i >> 8));
    for (int i = 0; i < 64; i++) vdp.cram[i] = (uint16_t)((i * 0x123) & 0x0EEE);
    for (int i = 0; i < 40; i++) vdp.vsram[i] = (uint16_t)((i * 0x51) & 0x07FF);
    for (int i = 0; i < 24; i++) vdp.reg[i] = (uint8_t)(i * 9);
    vdp.address = 0xBEEF;
    vdp.code = 0x21;
    vdp.second_pending = 1;
    vdp.fill_pending = 1;
    vdp.status = 0x60;
    vdp.line = 261;
    vdp.hint_counter = -3;
    vdp.vint_pending = 1;
    vdp.hint_pending = 1;
    vdp_state saved = vdp;
    static uint8_t buf[VDP_STATE_SIZE];
    vdp_state_pack(buf);
    // Words are stored low byte first. CRAM takes 128 bytes from 65536, VSRAM 80 from 65664, the
    // registers 24 from 65744, and the address follows at 65768.
    EXPECT_EQ(buf[65536 + 2], saved.cram[1] & 0xFF);
    EXPECT_EQ(buf[65536 + 3], saved.cram[1] >> 8);
    EXPECT_EQ(buf[65664 + 2], saved.vsram[1] & 0xFF);
    EXPECT_EQ(buf[65744 + 23], saved.reg[23]);
    EXPECT_EQ(buf[65768], 0xEF);
    EXPECT_EQ(buf[65769], 0xBE);
    EXPECT_EQ(buf[65770], 0x21);
    for (int i = 65790; i < 65800; i++) EXPECT_EQ(buf[i], 0) << i;
    // Resetting in between means that a field which is not unpacked shows up as a difference from
    // the saved copy.
    vdp_reset();
    vdp_state_unpack(buf);
    EXPECT_EQ(std::memcmp(&saved, &vdp, sizeof vdp), 0);
}

} // namespace
