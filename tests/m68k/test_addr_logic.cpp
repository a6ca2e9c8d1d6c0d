/*
** Address, register and logical instructions of the 68000 core: results,
** kept register bits, the flags each one sets or leaves, extension-word and
** bus order of memory forms (read-modify-write at one address, CLR without a
** read, LINK's push before its displacement), A7 byte stepping, the CCR and
** SR forms with privilege and interrupt checks, and the base cycles charged.
*/
#include "cpu_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cpu_test;

const uint32_t ILLEGAL_HANDLER = 0x2000;
const uint32_t PRIV_HANDLER = 0x2400;
const uint32_t LEVEL4_HANDLER = 0x2800;

void start(const std::vector<uint16_t> &code, uint32_t sr = 0x2700)
{
    // Vector 4 is the illegal instruction, 8 the privilege violation and 28 the level 4 autovector
    // (24 + 4). Each has a handler address of its own, so the PC after a step tells which
    // exception was taken.
    start_core(code, sr, {{4, ILLEGAL_HANDLER}, {8, PRIV_HANDLER}, {28, LEVEL4_HANDLER}});
}

// Lies above the five CCR bits, so it cannot be mistaken for a real flag value.
const uint32_t KEEP = 0x100;  // expected CCR: unchanged

// Flags before the instruction: all clear, then all set. X always survives;
// the others are either all rewritten or (KEEP) all left.
const uint32_t PRESETS[] = {0, X | N | Z | V | C};

uint32_t expected_ccr(uint32_t flags, uint32_t before)
{
    // With all flags set before (0x1F) and Z expected, the result is 0x10 | 0x04 = 0x14; with all
    // clear it is 0x04. KEEP gives back 0x1F or 0 unchanged.
    return flags == KEEP ? before : (before & X) | flags;
}

// ---- register forms ----

struct reg_case {
    const char *what;
    std::vector<uint16_t> code;
    // `out` names only the registers worth checking, including sources that must stay as they
    // were; a register not listed is not compared.
    regs in, out;
    // Either the complete new N, Z, V and C or KEEP. A flag that is missing here is expected to be
    // cleared, not ignored.
    uint32_t flags;
    int cycles;
};

// Runs each row with both flag presets, because one alone would miss errors: a flag the
// instruction fails to clear shows only when it was set before, and one it fails to set only when
// it was clear. Operands carry marked upper bits so that a byte or word operation touching too
// much of the register is noticed.
TEST(AddrLogic, RegisterForms)
{
    // In the indexed LEA rows the displacement byte 0x80 counts as -128. D1 = 0x0001FFFE used as a
    // word index is -2, giving 0x5000 - 0x80 - 2 = 0x4F7E; used as a long it gives 0x24F7E.
    // PC-relative forms count from the extension word, not from the opcode, so d16(PC) with 0x0100
    // gives 0x1002 + 0x100 = 0x1102.
    const reg_case cases[] = {
        {"AND.B D1,D0", {0xC001}, {{D0, 0x123456F0}, {D1, 0x0F}}, {{D0, 0x12345600}, {D1, 0x0F}}, Z, 4},
        {"AND.L D1,D0", {0xC081}, {{D0, 0xF0F0F0F0}, {D1, 0x8F0F0FFF}}, {{D0, 0x800000F0}}, N, 6},
        {"AND.W #imm,D0", {0xC07C, 0x8001}, {{D0, 0xFFFF0003}}, {{D0, 0xFFFF0001}}, 0, 10},
        {"AND.B #imm,D0 uses the low byte", {0xC03C, 0xFF80}, {{D0, 0x000000FF}}, {{D0, 0x00000080}}, N, 10},
        {"AND.L #imm,D0", {0xC0BC, 0x0000, 0x0000}, {{D0, 0xFFFFFFFF}}, {{D0, 0}}, Z, 16},
        {"OR.W #0x8000,D2", {0x847C, 0x8000}, {{D2, 0xFFFF0001}}, {{D2, 0xFFFF8001}}, N, 10},
        {"OR.B #imm,D2", {0x843C, 0x0000}, {{D2, 0x00000000}}, {{D2, 0}}, Z, 10},
        {"OR.L D1,D0 of zeros", {0x8081}, {{D0, 0}, {D1, 0}}, {{D0, 0}}, Z, 6},
        {"OR.B D3,D4", {0x8803}, {{D4, 0xAABBCC01}, {D3, 0xFF00007E}}, {{D4, 0xAABBCC7F}}, 0, 4},
        {"OR.L #imm,D0", {0x80BC, 0x8000, 0x0000}, {{D0, 1}}, {{D0, 0x80000001}}, N, 16},
        {"EOR.L D0,D1", {0xB181}, {{D0, 0xFFFFFFFF}, {D1, 0x7FFFFFFF}}, {{D1, 0x80000000}, {D0, 0xFFFFFFFF}}, N, 8},
        {"EOR.W D0,D1", {0xB141}, {{D0, 0x0000FFFF}, {D1, 0x1234FFFF}}, {{D1, 0x12340000}}, Z, 4},
        {"EOR.B D0,D0", {0xB100}, {{D0, 0x876543A5}}, {{D0, 0x87654300}}, Z, 4},
        {"NOT.B D0", {0x4600}, {{D0, 0x123456FF}}, {{D0, 0x12345600}}, Z, 4},
        {"NOT.W D5", {0x4645}, {{D5, 0xFFFF0F0F}}, {{D5, 0xFFFFF0F0}}, N, 4},
        {"NOT.L D0", {0x4680}, {{D0, 0x7FFFFFFF}}, {{D0, 0x80000000}}, N, 6},
        {"ORI.B #0x00FF,D0", {0x0000, 0x00FF}, {{D0, 0xABCDEF00}}, {{D0, 0xABCDEFFF}}, N, 8},
        {"ORI.B #0x12FF,D0 (same)", {0x0000, 0x12FF}, {{D0, 0xABCDEF00}}, {{D0, 0xABCDEFFF}}, N, 8},
        {"ORI.L #1,D0", {0x0080, 0x0000, 0x0001}, {{D0, 0x80000000}}, {{D0, 0x80000001}}, N, 16},
        {"ANDI.B #0x0F,D7", {0x0207, 0x000F}, {{D7, 0xFFFFFFF0}}, {{D7, 0xFFFFFF00}}, Z, 8},
        {"ANDI.L #0xFFFF,D0", {0x0280, 0x0000, 0xFFFF}, {{D0, 0x1234F000}}, {{D0, 0x0000F000}}, 0, 14},
        {"EORI.W #0xFFFF,D1", {0x0A41, 0xFFFF}, {{D1, 0x5555FFFF}}, {{D1, 0x55550000}}, Z, 8},
        {"EORI.L #imm,D1", {0x0A81, 0xFFFF, 0x0000}, {{D1, 0x0000FFFF}}, {{D1, 0xFFFFFFFF}}, N, 16},
        {"EXT.W D0 negative", {0x4880}, {{D0, 0xAAAA0080}}, {{D0, 0xAAAAFF80}}, N, 4},
        {"EXT.W D0 positive", {0x4880}, {{D0, 0x1234FF7F}}, {{D0, 0x1234007F}}, 0, 4},
        {"EXT.W D0 zero", {0x4880}, {{D0, 0xFFFFFF00}}, {{D0, 0xFFFF0000}}, Z, 4},
        {"EXT.L D0 negative", {0x48C0}, {{D0, 0x00008000}}, {{D0, 0xFFFF8000}}, N, 4},
        {"EXT.L D0 zero", {0x48C0}, {{D0, 0xFFFF0000}}, {{D0, 0}}, Z, 4},
        {"SWAP D1 to negative", {0x4841}, {{D1, 0x0000FFFF}}, {{D1, 0xFFFF0000}}, N, 4},
        {"SWAP D1", {0x4841}, {{D1, 0x12345678}}, {{D1, 0x56781234}}, 0, 4},
        {"SWAP D1 zero", {0x4841}, {{D1, 0}}, {{D1, 0}}, Z, 4},
        {"CLR.B D3", {0x4203}, {{D3, 0x12345678}}, {{D3, 0x12345600}}, Z, 4},
        {"CLR.W D3", {0x4243}, {{D3, 0x12345678}}, {{D3, 0x12340000}}, Z, 4},
        {"CLR.L D3", {0x4283}, {{D3, 0x12345678}}, {{D3, 0}}, Z, 6},
        {"EXG D1,D2", {0xC342}, {{D1, 1}, {D2, 2}}, {{D1, 2}, {D2, 1}}, KEEP, 6},
        {"EXG A1,A2", {0xC34A}, {{A1, 1}, {A2, 2}}, {{A1, 2}, {A2, 1}}, KEEP, 6},
        {"EXG D1,A2", {0xC38A}, {{D1, 0x11111111}, {A2, 0x22222222}}, {{D1, 0x22222222}, {A2, 0x11111111}}, KEEP, 6},
        {"EXG A7,A0", {0xCF48}, {{A7, 0x3000}, {A0, 0x4000}}, {{A7, 0x4000}, {A0, 0x3000}}, KEEP, 6},
        {"LEA d16(A0),A1", {0x43E8, 0xFFFE}, {{A0, 0x1000}}, {{A1, 0x0FFE}, {A0, 0x1000}}, KEEP, 8},
        {"LEA (A3),A3", {0x47D3}, {{A3, 0x12345678}}, {{A3, 0x12345678}}, KEEP, 4},
        {"LEA (xxx).W,A0 sign-extends", {0x41F8, 0x8000}, {}, {{A0, 0xFFFF8000}}, KEEP, 8},
        {"LEA (xxx).L,A7", {0x4FF9, 0x01FF, 0x1234}, {}, {{A7, 0x01FF1234}}, KEEP, 12},
        {"LEA d16(PC),A2", {0x45FA, 0x0100}, {}, {{A2, CODE + 2 + 0x100}}, KEEP, 8},
        {"LEA d8(A0,D1.W),A0", {0x41F0, 0x1080}, {{A0, 0x5000}, {D1, 0x0001FFFE}}, {{A0, 0x5000 - 0x80 - 2}}, KEEP, 12},
        {"LEA d8(A0,D1.L),A0", {0x41F0, 0x1880}, {{A0, 0x5000}, {D1, 0x0001FFFE}}, {{A0, 0x5000 - 0x80 + 0x1FFFE}}, KEEP, 12},
        {"LEA d8(PC,A1.W),A0", {0x41FB, 0x9004}, {{A1, 0xFFFF0010}}, {{A0, CODE + 2 + 4 + 0x10}}, KEEP, 12},
    };
    for (const reg_case &t : cases) {
        for (uint32_t before : PRESETS) {
            SCOPED_TRACE(std::string(t.what) + " before " + hex(before));
            start(t.code, 0x2700 | before);
            // Comes after start, so that a row naming A7 replaces the stack pointer the reset
            // loaded.
            set_regs(t.in);
            // Has to follow start, whose bus reset switches logging off and empties the log.
            flat_bus_set_logging(true);
            EXPECT_EQ(step(), t.cycles);
            for (auto [id, v] : t.out)
                EXPECT_EQ(reg(id), v) << "register " << id;
            EXPECT_EQ(ccr(), expected_ccr(t.flags, before));
            // Checks that every extension word was consumed: a three-word instruction must end at
            // 0x1006.
            EXPECT_EQ(reg(M68K_REG_PC), CODE + 2 * (uint32_t)t.code.size());
            // Register forms and LEA make no data access: only the
            // instruction words are read.
            const std::vector<bus_access> &log = flat_bus_log();
            // With an empty log the loop below would check nothing and pass.
            ASSERT_FALSE(log.empty());
            for (const bus_access &b : log) {
                EXPECT_EQ(b.kind, 'r');
                EXPECT_GE(b.address, CODE);
                EXPECT_LT(b.address, CODE + 2 * (uint32_t)t.code.size());
            }
        }
    }
}

// ---- memory forms: exact bus traffic ----

struct mem_case {
    const char *what;
    std::vector<uint16_t> code;
    regs in;
    // Memory contents before the step; words not named here are zero after the bus reset.
    std::vector<sized_poke> mem;
    // Values are in the width of the access, and addresses are as they appear on the 24-bit bus.
    std::vector<bus_access> bus;  // after the opcode fetch
    regs out;
    uint32_t flags;
    int cycles;
};


// Compares the whole log with the expected one, so a missing, additional or reordered access
// fails, as does one of the wrong size. This is what shows that CLR makes no read and that a
// read-modify-write reads first. Final memory needs no separate check, since the logged writes
// carry their values.
TEST(AddrLogic, MemoryFormsBusOrder)
{
    const uint32_t I = CODE + 2;  // first extension word
    // The stack rows depend on when A7 changes. PEA d8(A7,D0.W) forms its address from the old A7:
    // 0x2000 - 1 + 2 = 0x2001, pushed at 0x1FFC. LINK A7,#4 pushes A7 after the decrement, so
    // 0x1FFC is stored at 0x1FFC, and adding the displacement 4 brings A7 back to 0x2000. UNLK A6
    // takes A7 from A6 and pops, ending at 0x2000 whatever A7 held; in UNLK A7 the popped 0x4444
    // wins over the increment. A long immediate or absolute address is expected as a single 32-bit
    // read.
    const mem_case cases[] = {
        {"EOR.L D0,(A0) reads before it writes", {0xB190}, {{D0, 0xFFFF0000}, {A0, 0x4000}},
         {{32, 0x4000, 0x0F0F0F0F}},
         {{'r', 32, 0x4000, 0x0F0F0F0F}, {'w', 32, 0x4000, 0xF0F00F0F}}, {{A0, 0x4000}}, N, 20},
        {"CLR.B (A0) makes no read", {0x4210}, {{A0, 0x4001}}, {{8, 0x4001, 0x55}},
         {{'w', 8, 0x4001, 0}}, {{A0, 0x4001}}, Z, 12},
        {"CLR.W (A0)+", {0x4258}, {{A0, 0x4000}}, {}, {{'w', 16, 0x4000, 0}}, {{A0, 0x4002}}, Z, 12},
        {"CLR.L -(A1)", {0x42A1}, {{A1, 0x4004}}, {}, {{'w', 32, 0x4000, 0}}, {{A1, 0x4000}}, Z, 22},
        {"CLR.B -(A7) steps by 2", {0x4227}, {{A7, 0x5000}}, {}, {{'w', 8, 0x4FFE, 0}}, {{A7, 0x4FFE}}, Z, 14},
        {"CLR.L (xxx).L masks the bus address", {0x42B9, 0x7FFF, 0x4000}, {}, {},
         {{'r', 32, I, 0x7FFF4000}, {'w', 32, 0xFF4000, 0}}, {}, Z, 28},
        {"NOT.B (A7)+ steps by 2", {0x461F}, {{A7, 0x5000}}, {{8, 0x5000, 0x0F}},
         {{'r', 8, 0x5000, 0x0F}, {'w', 8, 0x5000, 0xF0}}, {{A7, 0x5002}}, N, 12},
        {"NOT.W (A0)+", {0x4658}, {{A0, 0x4000}}, {{16, 0x4000, 0xFFFF}},
         {{'r', 16, 0x4000, 0xFFFF}, {'w', 16, 0x4000, 0}}, {{A0, 0x4002}}, Z, 12},
        {"NOT.L d16(A2)", {0x46AA, 0x0008}, {{A2, 0x4000}}, {{32, 0x4008, 0x00FF00FF}},
         {{'r', 16, I, 0x0008}, {'r', 32, 0x4008, 0x00FF00FF}, {'w', 32, 0x4008, 0xFF00FF00}}, {}, N, 24},
        {"ANDI.W #imm,d16(A0): immediate first", {0x0268, 0x00FF, 0x0010}, {{A0, 0x4000}},
         {{16, 0x4010, 0x1234}},
         {{'r', 16, I, 0x00FF}, {'r', 16, I + 2, 0x0010}, {'r', 16, 0x4010, 0x1234}, {'w', 16, 0x4010, 0x0034}},
         {}, 0, 20},
        {"ORI.L #imm,(xxx).L", {0x00B9, 0x8000, 0x0000, 0x00FF, 0x4000}, {}, {{32, 0xFF4000, 0x00000001}},
         {{'r', 32, I, 0x80000000}, {'r', 32, I + 4, 0x00FF4000}, {'r', 32, 0xFF4000, 1}, {'w', 32, 0xFF4000, 0x80000001}},
         {}, N, 36},
        {"EORI.B #0x80,-(A0)", {0x0A20, 0x0080}, {{A0, 0x4001}}, {{8, 0x4000, 0x80}},
         {{'r', 16, I, 0x0080}, {'r', 8, 0x4000, 0x80}, {'w', 8, 0x4000, 0}}, {{A0, 0x4000}}, Z, 18},
        {"ANDI.B #imm,(A7)+", {0x021F, 0x00F0}, {{A7, 0x5000}}, {{8, 0x5000, 0x9F}},
         {{'r', 16, I, 0x00F0}, {'r', 8, 0x5000, 0x9F}, {'w', 8, 0x5000, 0x90}}, {{A7, 0x5002}}, N, 16},
        {"EORI.L #imm,d8(A0,D1.W)", {0x0AB0, 0xFFFF, 0xFFFF, 0x10FE}, {{A0, 0x4000}, {D1, 0x00010004}},
         {{32, 0x4002, 0x0000FFFF}},
         {{'r', 32, I, 0xFFFFFFFF}, {'r', 16, I + 4, 0x10FE}, {'r', 32, 0x4002, 0x0000FFFF},
          {'w', 32, 0x4002, 0xFFFF0000}}, {}, N, 34},
        {"AND.B -(A7),D0", {0xC027}, {{A7, 0x5000}, {D0, 0x123456FF}}, {{8, 0x4FFE, 0x3C}},
         {{'r', 8, 0x4FFE, 0x3C}}, {{A7, 0x4FFE}, {D0, 0x1234563C}}, 0, 10},
        {"AND.L (A0)+,D0", {0xC098}, {{A0, 0x4000}, {D0, 0xFFFFFFFF}}, {{32, 0x4000, 0x80000000}},
         {{'r', 32, 0x4000, 0x80000000}}, {{A0, 0x4004}, {D0, 0x80000000}}, N, 14},
        {"OR.W d16(PC),D3", {0x867A, 0x0010}, {{D3, 0x12340000}}, {{16, I + 0x10, 0x0000}},
         {{'r', 16, I, 0x0010}, {'r', 16, I + 0x10, 0}}, {{D3, 0x12340000}}, Z, 12},
        {"OR.W D1,(A0)+", {0x8358}, {{D1, 0xFFFF8000}, {A0, 0x4000}}, {{16, 0x4000, 0x0001}},
         {{'r', 16, 0x4000, 0x0001}, {'w', 16, 0x4000, 0x8001}}, {{A0, 0x4002}}, N, 12},
        {"AND.L D0,d8(A0,D1.L)", {0xC1B0, 0x1804}, {{D0, 0x0000FFFF}, {A0, 0x4000}, {D1, 0x100}},
         {{32, 0x4104, 0x12345678}},
         {{'r', 16, I, 0x1804}, {'r', 32, 0x4104, 0x12345678}, {'w', 32, 0x4104, 0x00005678}}, {}, 0, 26},
        {"OR.B D2,-(A7)", {0x8527}, {{D2, 0x01}, {A7, 0x5000}}, {{8, 0x4FFE, 0x80}},
         {{'r', 8, 0x4FFE, 0x80}, {'w', 8, 0x4FFE, 0x81}}, {{A7, 0x4FFE}}, N, 14},
        {"EOR.W D1,(xxx).W", {0xB378, 0x4000}, {{D1, 0x1234}}, {{16, 0x4000, 0x1234}},
         {{'r', 16, I, 0x4000}, {'r', 16, 0x4000, 0x1234}, {'w', 16, 0x4000, 0}}, {}, Z, 16},
        {"PEA (A7) pushes the old A7", {0x4857}, {{A7, 0x2000}}, {},
         {{'w', 32, 0x1FFC, 0x2000}}, {{A7, 0x1FFC}}, KEEP, 12},
        {"PEA d16(PC)", {0x487A, 0x0010}, {{A7, 0x2000}}, {},
         {{'r', 16, I, 0x0010}, {'w', 32, 0x1FFC, I + 0x10}}, {{A7, 0x1FFC}}, KEEP, 16},
        {"PEA d8(A7,D0.W)", {0x4877, 0x0002}, {{A7, 0x2000}, {D0, 0xFFFF}}, {},
         {{'r', 16, I, 0x0002}, {'w', 32, 0x1FFC, 0x2001}}, {{A7, 0x1FFC}}, KEEP, 20},
        {"LINK A6,#-8: push before the displacement", {0x4E56, 0xFFF8}, {{A6, 0x1234}, {A7, 0x2000}}, {},
         {{'w', 32, 0x1FFC, 0x1234}, {'r', 16, I, 0xFFF8}}, {{A6, 0x1FFC}, {A7, 0x1FF4}}, KEEP, 16},
        {"LINK A7,#0", {0x4E57, 0x0000}, {{A7, 0x2000}}, {},
         {{'w', 32, 0x1FFC, 0x1FFC}, {'r', 16, I, 0}}, {{A7, 0x1FFC}}, KEEP, 16},
        {"LINK A7,#4", {0x4E57, 0x0004}, {{A7, 0x2000}}, {},
         {{'w', 32, 0x1FFC, 0x1FFC}, {'r', 16, I, 4}}, {{A7, 0x2000}}, KEEP, 16},
        {"UNLK A6", {0x4E5E}, {{A6, 0x1FFC}, {A7, 0x3000}}, {{32, 0x1FFC, 0x1234}},
         {{'r', 32, 0x1FFC, 0x1234}}, {{A6, 0x1234}, {A7, 0x2000}}, KEEP, 12},
        {"UNLK A7", {0x4E5F}, {{A7, 0x3000}}, {{32, 0x3000, 0x4444}},
         {{'r', 32, 0x3000, 0x4444}}, {{A7, 0x4444}}, KEEP, 12},
    };
    for (const mem_case &t : cases) {
        for (uint32_t before : PRESETS) {
            SCOPED_TRACE(std::string(t.what) + " before " + hex(before));
            start(t.code, 0x2700 | before);
            set_regs(t.in);
            // The memory goes in after start, which clears the whole bus, and before logging is
            // switched on.
            poke_all(t.mem);
            flat_bus_set_logging(true);
            EXPECT_EQ(step(), t.cycles);
            // fetch_then puts the opcode read at CODE in front, so the rows list only what follows
            // it.
            EXPECT_EQ(flat_bus_log(), fetch_then(t.code[0], t.bus));
            for (auto [id, v] : t.out)
                EXPECT_EQ(reg(id), v) << "register " << id;
            EXPECT_EQ(ccr(), expected_ccr(t.flags, before));
            EXPECT_EQ(reg(M68K_REG_PC), CODE + 2 * (uint32_t)t.code.size());
        }
    }
}

// ---- CCR and SR ----

struct status_case {
    const char *what;
    std::vector<uint16_t> code;
    // Full SR values, so each row also proves that bits outside the operation were left alone.
    uint32_t sr, sr_after;
};

TEST(AddrLogic, ImmediateToCcrAndSr)
{
    // The CCR forms act on the low byte only: ANDI #0 turns 0xA71F into 0xA700. For SR the
    // implemented bits are 0xA71F, that is T, S, the three mask bits and XNZVC, so ORI #0xFFFF on
    // 0x2000 gives 0xA71F and ORI #0xE0,CCR changes nothing.
    const status_case cases[] = {
        {"ANDI #0xFFFB,CCR clears Z only", {0x023C, 0xFFFB}, 0x271F, 0x271B},
        {"ANDI #0xFFFB,CCR from Z", {0x023C, 0xFFFB}, 0x2704, 0x2700},
        {"ANDI #0,CCR keeps the system byte", {0x023C, 0x0000}, 0xA71F, 0xA700},
        {"EORI #0x10,CCR sets X", {0x0A3C, 0x0010}, 0x2700, 0x2710},
        {"EORI #0x10,CCR clears X", {0x0A3C, 0x0010}, 0x271F, 0x270F},
        {"ORI #0xFF0A,CCR ignores the high byte", {0x003C, 0xFF0A}, 0x2000, 0x200A},
        {"ORI #0xE0,CCR drops bits 7-5", {0x003C, 0x00E0}, 0x2000, 0x2000},
        {"ORI #0x0700,SR", {0x007C, 0x0700}, 0x2000, 0x2700},
        {"ORI #0xFFFF,SR keeps only implemented bits", {0x007C, 0xFFFF}, 0x2000, 0xA71F},
        {"ANDI #0x7FFF,SR clears T1", {0x027C, 0x7FFF}, 0xA71F, 0x271F},
        {"ANDI #0xFFF0,SR", {0x027C, 0xFFF0}, 0x271F, 0x2710},
        {"EORI #0x0005,SR", {0x0A7C, 0x0005}, 0x2704, 0x2701},
        {"EORI #0x0300,SR", {0x0A7C, 0x0300}, 0x2400, 0x2700},
    };
    for (const status_case &t : cases) {
        SCOPED_TRACE(t.what);
        start(t.code, t.sr);
        // A value different from the reset stack, to show that A7 does not move. All rows keep S
        // set, so no stack switch is due.
        m68k_set_reg(M68K_REG_A7, 0x3000);
        EXPECT_EQ(step(), 20);
        EXPECT_EQ(reg(M68K_REG_SR), t.sr_after);
        EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
        EXPECT_EQ(reg(M68K_REG_A7), 0x3000u);
    }
}

TEST(AddrLogic, CcrFormsRunInUserMode)
{
    // SR 0 is user mode. ORI #0x11 sets X and C, and the PC simply moves past both words, where
    // the SR forms would trap.
    start({0x003C, 0x0011}, 0x0000);
    m68k_set_reg(M68K_REG_A7, 0x8000);
    EXPECT_EQ(step(), 20);
    EXPECT_EQ(reg(M68K_REG_SR), 0x0011u);
    EXPECT_EQ(reg(M68K_REG_PC), CODE + 4);
}

TEST(AddrLogic, ClearingSSwitchesStacks)
{
    // 0xDFFF clears bit 13 alone, so 0x2700 becomes 0x0700 with the interrupt mask kept.
    start({0x027C, 0xDFFF}, 0x2700);
    m68k_set_reg(M68K_REG_A7, 0x3000);
    // In supervisor mode USP is the inactive stack pointer, so this write leaves A7 at 0x3000.
    m68k_set_reg(M68K_REG_USP, 0x8000);
    EXPECT_EQ(step(), 20);
    EXPECT_EQ(reg(M68K_REG_SR), 0x0700u);
    EXPECT_EQ(reg(M68K_REG_A7), 0x8000u);
    // The supervisor stack pointer must be saved when A7 is handed over to the user stack, or the
    // next exception would push its frame in the wrong place.
    EXPECT_EQ(reg(M68K_REG_ISP), 0x3000u);
}

TEST(AddrLogic, SrFormsArePrivileged)
{
    // The SR forms of ANDI, ORI and EORI, in this order.
    for (uint16_t w : {0x027C, 0x007C, 0x0A7C}) {
        SCOPED_TRACE(hex(w));
        // User mode with X, Z and C set, a pattern that can be recognized in the stacked SR.
        start({w, 0x0700}, 0x0015);
        m68k_set_reg(M68K_REG_A7, 0x8000);   // USP
        // The exception frame goes to the supervisor stack, so that stack needs a known address
        // while A7 is still the user's.
        m68k_set_reg(M68K_REG_ISP, 0x3000);
        flat_bus_set_logging(true);
        EXPECT_EQ(step(), 34);
        // The privilege check comes before the operand: the second word of the instruction must
        // not be read at all.
        for (const bus_access &b : flat_bus_log())
            EXPECT_NE(b.address, CODE + 2) << "immediate fetched";
        EXPECT_EQ(reg(M68K_REG_PC), PRIV_HANDLER);
        // Entering the exception sets S and keeps the flags: 0x0015 becomes 0x2015.
        EXPECT_EQ(reg(M68K_REG_SR), 0x2015u);
        // The frame takes 6 bytes: SR as a word at 0x2FFA and PC as a long at 0x2FFC. The stacked
        // PC is the address of the refused instruction itself, not of the next one.
        EXPECT_EQ(reg(M68K_REG_A7), 0x3000u - 6);
        EXPECT_EQ(reg(M68K_REG_USP), 0x8000u);
        EXPECT_EQ(flat_peek16(0x3000 - 6), 0x0015u);
        EXPECT_EQ(flat_peek32(0x3000 - 4), CODE);
    }
}

TEST(AddrLogic, LoweringTheMaskTakesAPendingInterrupt)
{
    // ANDI #0xF8FF,SR with level 4 waiting: the interrupt is taken inside
    // the instruction and stacks the next instruction's address.
    start({0x027C, 0xF8FF}, 0x2700);
    m68k_set_reg(M68K_REG_A7, 0x3000);
    // Held back for now, as the mask in SR is still 7.
    m68k_set_irq(4);
    // 20 cycles for the ANDI and 44 for the interrupt, both charged to the same step.
    EXPECT_EQ(step(), 20 + 44);
    EXPECT_EQ(reg(M68K_REG_PC), LEVEL4_HANDLER);
    // The handler runs with the mask raised to the level taken, 4, so a second request of that
    // level has to wait.
    EXPECT_EQ(reg(M68K_REG_SR), 0x2400u);
    EXPECT_EQ(flat_peek32(0x3000 - 4), CODE + 4);
    // The stacked SR is the one the ANDI produced, 0x2700 & 0xF8FF = 0x2000, which shows that the
    // instruction finished before the interrupt was taken.
    EXPECT_EQ(flat_peek16(0x3000 - 6), 0x2000u);
}

TEST(AddrLogic, InvalidModesAreIllegal)
{
    // AND/OR from An, NOT/CLR of An, LEA from Dn, PEA #imm, ANDI to d16(PC),
    // EORI to d8(PC,Xn).
    const uint16_t words[] = {0xC048, 0x8088, 0x4648, 0x4248, 0x41C0, 0x487C, 0x023A, 0x0A7B};
    for (uint16_t w : words) {
        SCOPED_TRACE(hex(w));
        // The two zero words stand in for extension words, and the default SR is supervisor mode,
        // so a privilege trap cannot be the reason for the exception.
        start({w, 0, 0});
        m68k_set_reg(M68K_REG_A7, 0x3000);
        EXPECT_EQ(step(), 34);
        EXPECT_EQ(reg(M68K_REG_PC), ILLEGAL_HANDLER);
        // As with the privilege trap, the stacked PC points at the offending opcode, even for
        // words that would take extension words.
        EXPECT_EQ(flat_peek32(0x3000 - 4), CODE);
    }
}

}  // namespace
