// The instruction stream read straight from the host's fetch memory against
// reading it through the callbacks: every limit across a run of instructions
// with word and long immediates, a PC-relative operand and a jump to an odd
// address, stepped one instruction at a time.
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

} // namespace
