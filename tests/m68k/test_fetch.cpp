// The instruction stream read straight from the host's fetch memory, and
// data read and written straight in its RAM window, against going through
// the callbacks: every fetch limit across a run of instructions with word
// and long immediates, a PC-relative operand and a jump to an odd address;
// bytes, words and longs at both ends of the window, odd, wrapping its mask
// and straddling its start; stepped one instruction at a time.
#include "cpu_test.h"

#include <gtest/gtest.h>

namespace {

using namespace cpu_test;

const std::vector<uint16_t> program = {
    0x203C, 0x1234, 0x5678,  // 1000 MOVE.L  #$12345678,D0
    0x0640, 0x0101,          // 1006 ADDI.W  #$0101,D0
    0x323C, 0xABCD,          // 100A MOVE.W  #$ABCD,D1
    0xD280,                  // 100E ADD.L   D0,D1
    0x0C81, 0x1234, 0x0246,  // 1010 CMPI.L  #$12340246,D1
    0x41FA, 0xFFEA,          // 1016 LEA     (-22,PC),A0
    0x4EF9, 0x0000, 0x1021,  // 101A JMP     $1021
    0x4E71, 0x0681, 0x0001,  // 1020 NOP; ADDI.L #$1xxxx,D1 read from odd addresses
    0x0002, 0x4E71, 0x60DA,  // 1026 ...; BRA.S back to 1004
};

struct step_state {
    uint32_t regs[18];
    int32_t used;
    bool operator==(const step_state &) const = default;
};

std::vector<step_state> run(uint32_t limit)
{
    start_core(program, 0x2700);
    m68k_fetch_limit = limit;
    std::vector<step_state> out;
    for (int i = 0; i < 40; i++) {
        step_state s{};
        s.used = step();
        for (int r = 0; r < 16; r++) s.regs[r] = reg(r);
        s.regs[16] = reg(M68K_REG_PC);
        s.regs[17] = reg(M68K_REG_SR);
        out.push_back(s);
    }
    m68k_fetch_limit = 0;
    return out;
}

TEST(CoreFetch, DirectStreamMatchesTheCallbacksAtEveryLimit)
{
    const std::vector<step_state> through = run(0);
    EXPECT_EQ(through[1].regs[0], 0x12345779u);
    for (uint32_t limit = CODE; limit <= CODE + 0x30; limit++) {
        SCOPED_TRACE(hex(limit));
        EXPECT_TRUE(run(limit) == through);
    }
    EXPECT_TRUE(run(1u << 24) == through);
}

const std::vector<uint16_t> ram_program = {
    0x207C, 0x00FF, 0xFFFC,  // MOVEA.L #$FFFFFC,A0
    0x2010,                  // MOVE.L  (A0),D0
    0x20BC, 0x1122, 0x3344,  // MOVE.L  #$11223344,(A0)
    0x207C, 0x00FF, 0xFFFE,  // MOVEA.L #$FFFFFE,A0: a long wraps the mask
    0x2210,                  // MOVE.L  (A0),D1
    0x3410,                  // MOVE.W  (A0),D2
    0x2080,                  // MOVE.L  D0,(A0)
    0x207C, 0x00FE, 0xFFFE,  // MOVEA.L #$FEFFFE,A0: a long straddles the start
    0x2610,                  // MOVE.L  (A0),D3
    0x2081,                  // MOVE.L  D1,(A0)
    0x207C, 0x00FF, 0x0001,  // MOVEA.L #$FF0001,A0: odd
    0x1810,                  // MOVE.B  (A0),D4
    0x3A10,                  // MOVE.W  (A0),D5
    0x2C10,                  // MOVE.L  (A0),D6
    0x1080,                  // MOVE.B  D0,(A0)
    0x3080,                  // MOVE.W  D0,(A0)
    0x227C, 0x00FF, 0x0008,  // MOVEA.L #$FF0008,A1
    0x2300,                  // MOVE.L  D0,-(A1): low word first
    0x227C, 0x00FF, 0x0002,  // MOVEA.L #$FF0002,A1
    0x2303,                  // MOVE.L  D3,-(A1) across the start
    0x4E71,                  // NOP
};

struct ram_state {
    uint32_t regs[17];
    int32_t used;
    uint8_t low[32], high[16], zero[8];
    bool operator==(const ram_state &) const = default;
};

std::vector<ram_state> run_ram(bool window)
{
    start_core(ram_program, 0x2700);
    for (uint32_t i = 0; i < 32; i++) flat_poke8(0xFEFFF0 + i, 0x40 + i);
    for (uint32_t i = 0; i < 16; i++) flat_poke8(0xFFFFF0 + i, 0x80 + i);
    for (uint32_t i = 0; i < 8; i++) flat_poke8(i, 0xC0 + i);
    if (window) {
        m68k_ram_base = flat_mem + 0xFF0000;
        m68k_ram_start = 0xFF0000, m68k_ram_span = 0x10000, m68k_ram_mask = 0xFFFF;
    }
    std::vector<ram_state> out;
    for (int i = 0; i < 23; i++) {
        ram_state s{};
        s.used = step();
        for (int r = 0; r < 16; r++) s.regs[r] = reg(r);
        s.regs[16] = reg(M68K_REG_PC);
        for (uint32_t k = 0; k < 32; k++) s.low[k] = (uint8_t)flat_peek8(0xFEFFF0 + k);
        for (uint32_t k = 0; k < 16; k++) s.high[k] = (uint8_t)flat_peek8(0xFFFFF0 + k);
        for (uint32_t k = 0; k < 8; k++) s.zero[k] = (uint8_t)flat_peek8(k);
        out.push_back(s);
    }
    m68k_ram_start = m68k_ram_span = m68k_ram_mask = 0;
    m68k_ram_base = flat_mem;
    return out;
}

TEST(CoreFetch, RamWindowMatchesTheCallbacksAtItsEdges)
{
    const std::vector<ram_state> through = run_ram(false), direct = run_ram(true);
    ASSERT_EQ(through.size(), direct.size());
    EXPECT_EQ(through[1].regs[0], 0x8C8D8E8Fu);
    for (size_t i = 0; i < through.size(); i++) {
        SCOPED_TRACE(::testing::Message() << "step " << i);
        EXPECT_TRUE(through[i] == direct[i]);
    }
}

} // namespace
