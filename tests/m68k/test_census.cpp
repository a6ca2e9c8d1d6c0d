/*
** Census of the 68000 opcode table: the entry list's size and grouping, what
** every one of the 65,536 opcode words does when run on a 68000 (which
** exception vector it takes, if any, and that no FPU or PMMU code runs),
** and the words whose entry is known.
*/
#include "cpu_test.h"
#include "fpu/fpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

void m68k_op_illegal(void);

namespace {

using cpu_test::CODE;

const uint32_t SSP = 0x8000;
const uint32_t USP = 0x7000;
const uint32_t DATA = 0x3000;          // every data and address register
const uint32_t HANDLERS = 0xA00000;    // vector v is handled at HANDLERS + 0x100 v
const uint32_t LOW_SIZE = 0x10000;     // all that one instruction from this state can touch

std::string strip_prefix(const char *name)
{
    std::string n = name ? name : "";
    if (n.rfind("m68k_op_", 0) == 0)
        n.erase(0, 8);
    return n;
}

// Name of the handler that owns a word, the unmapped default included.
std::string name_of(uint32_t w)
{
    int i = m68ki_entry_of(w);
    return i < 0 ? "illegal" : strip_prefix(m68k_opcode_handler_table[i].name);
}

int group_of_mask(uint32_t mask)
{
    switch (mask) {
    case 0xF000: case 0xF100: case 0xF180: case 0xF1C0: case 0xFE00: return 1;
    case 0xFF00: return 2;
    case 0xF1F8: return 3;
    case 0xFFF0: return 4;
    case 0xF1FF: return 5;
    case 0xFFF8: return 6;
    case 0xFFFF: return 7;
    default: return 0;
    }
}

TEST(Census, EntryListHasTheGroupsInOrder)
{
    m68k_init();
    int count = 0;
    int by_group[8] = {};
    int last_group = 1;
    bool ordered = true;
    for (const opcode_handler_entry *e = m68k_opcode_handler_table; e->mask != 0; e++) {
        count++;
        int g = group_of_mask(e->mask);
        EXPECT_NE(g, 0) << e->name << " has mask " << std::hex << e->mask;
        if (g < last_group)
            ordered = false;
        last_group = g;
        by_group[g]++;
        EXPECT_EQ(e->match & ~e->mask, 0u) << e->name << " matches bits outside its mask";
    }
    EXPECT_EQ(count, 1967);
    EXPECT_TRUE(ordered) << "an entry stands after a later group";
    const int expected[8] = {0, 7, 18, 533, 2, 343, 593, 471};
    for (int g = 1; g <= 7; g++)
        EXPECT_EQ(by_group[g], expected[g]) << "group " << g;
}

TEST(Census, EntryNamesAreUnique)
{
    m68k_init();
    std::vector<std::string> names;
    for (const opcode_handler_entry *e = m68k_opcode_handler_table; e->mask != 0; e++)
        names.push_back(strip_prefix(e->name));
    std::sort(names.begin(), names.end());
    auto dup = std::adjacent_find(names.begin(), names.end());
    EXPECT_EQ(dup, names.end()) << "two entries named " << *dup;
}

struct census {
    int vector4_default = 0;  // still the unmapped illegal handler
    int vector4_other = 0;    // later-model handlers raising illegal
    int vector10 = 0;
    int vector11 = 0;
    int runs = 0;
    std::vector<uint32_t> move16_vectors;  // the vector each MOVE16 word took
};

// Runs every opcode word once from the same state and sorts it by the
// exception vector it took.
census take_census(void)
{
    flat_bus_reset();
    flat_cpu_start(SSP, CODE);
    static uint8_t image[LOW_SIZE];
    std::memset(image, 0, sizeof image);
    for (uint32_t v = 0; v < 256; v++) {
        uint32_t h = HANDLERS + 0x100 * v;
        image[4 * v] = (uint8_t)(h >> 24);
        image[4 * v + 1] = (uint8_t)(h >> 16);
        image[4 * v + 2] = (uint8_t)(h >> 8);
        image[4 * v + 3] = (uint8_t)h;
    }

    census c;
    for (uint32_t w = 0; w < 0x10000; w++) {
        std::memcpy(flat_mem, image, sizeof image);
        flat_poke16(CODE, w);  // extension words stay 0
        for (int r = 0; r < 15; r++)
            m68ki_cpu.da_regs[r] = DATA;
        m68ki_cpu.da_regs[15] = SSP;
        m68ki_cpu.stack_pointers[0] = USP;
        m68k_set_reg(M68K_REG_SR, 0x2700);
        m68k_set_reg(M68K_REG_PC, CODE);
        m68ki_cpu.stop_state = 0;
        m68ki_cpu.irq_level = 0;
        m68ki_cpu.nmi_pending = 0;
        m68ki_cpu.reset_cycles = 0;
        m68ki_cpu.vbr = 0;
        m68k_execute(1);

        uint32_t pc = m68k_get_reg(nullptr, M68K_REG_PC);
        if (pc == HANDLERS + 0x100 * 4) {
            if (m68ki_instruction_jump_table[w] == m68k_op_illegal)
                c.vector4_default++;
            else
                c.vector4_other++;
        } else if (pc == HANDLERS + 0x100 * 10) {
            c.vector10++;
        } else if (pc == HANDLERS + 0x100 * 11) {
            c.vector11++;
        } else {
            c.runs++;
        }
        if (w >= 0xF620 && w <= 0xF627)
            c.move16_vectors.push_back((pc - HANDLERS) / 0x100);
    }
    return c;
}

TEST(Census, EveryOpcodeWordOnThe68000)
{
    m68k_init();
    uint64_t entries = m68k_coprocessor_entries;
    census c = take_census();
    EXPECT_EQ(m68k_coprocessor_entries, entries) << "FPU or PMMU code ran on the 68000";
    EXPECT_EQ(c.vector4_default + c.vector4_other, 11529) << "words raising illegal instruction";
    EXPECT_EQ(c.vector4_default, 9925) << "words left to the unmapped handler";
    EXPECT_EQ(c.vector4_other, 1604) << "later-model words raising illegal instruction";
    EXPECT_EQ(c.vector10, 4096) << "line 1010 words";
    EXPECT_EQ(c.vector11, 4096) << "line 1111 words, MOVE16 included";
    EXPECT_EQ(c.runs, 45815) << "words running a 68000 instruction";
    EXPECT_EQ(c.move16_vectors, std::vector<uint32_t>(8, 11)) << "MOVE16 raises line 1111";
    for (uint32_t w = 0xF620; w <= 0xF627; w++)
        EXPECT_EQ(name_of(w), "move16_32");
}

TEST(Census, LinesOf1010And1111)
{
    m68k_init();
    for (uint32_t w = 0xA000; w <= 0xAFFF; w++)
        ASSERT_EQ(name_of(w), "1010") << std::hex << w;
    int kept = 0;
    for (uint32_t w = 0xF000; w <= 0xFFFF; w++)
        if (name_of(w) == "1111")
            kept++;
    // Every other line-1111 word belongs to a later-model or coprocessor form.
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 4096);
}

struct word_case {
    uint16_t word;
    const char *name;
    int cycles;   // row 0 of the cycle table
    int charged;  // what running it costs in all, -1 not checked
};

TEST(Census, KnownWords)
{
    m68k_init();
    const word_case cases[] = {
        {0x4AFC, "illegal", 4, 34},
        {0x4E71, "nop", 4, 4},
        {0x6000, "bra_16", 10, 10},
        {0x6001, "bra_8", 10, 10},
        {0x60FF, "bra_32", 10, 10},
        {0x1F1F, "move_8_pd7_pi7", 12, 12},
        {0xF500, "1111", 4, 34},
        {0xF000, "pmmu_32", 0, 34},
        {0xF800, "cpgen_32", 0, 34},
        {0xD080, "add_32_er_d", 6, 6},
        {0x5048, "addq_16_a", 4, 4},
        {0xA000, "1010", 4, 34},
        {0x7000, "moveq_32", 4, 4},
        {0x4E40, "trap", 4, 34},
    };
    for (const word_case &t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(name_of(t.word), t.name);
        EXPECT_EQ(m68ki_cycles[0][t.word], t.cycles);
        if (t.charged >= 0) {
            flat_bus_reset();
            flat_cpu_start(SSP, CODE);
            for (uint32_t v = 2; v < 64; v++)
                flat_poke32(4 * v, HANDLERS + 0x100 * v);
            flat_poke16(CODE, t.word);
            flat_poke16(CODE + 2, 0x0010);
            EXPECT_EQ(m68k_execute(1), t.charged);
        }
    }
}

// Byte-size (A7)+ and -(A7) operands step A7 by 2 in every word that names them.
TEST(Census, ByteFormsOnA7KeepTheStackEven)
{
    m68k_init();
    int checked = 0;
    for (uint32_t w = 0; w < 0x10000; w++) {
        uint32_t top = w >> 12;
        bool move_b = top == 1;
        if (!move_b)
            continue;
        uint32_t src_mode = (w >> 3) & 7, src_reg = w & 7;
        uint32_t dst_mode = (w >> 6) & 7, dst_reg = (w >> 9) & 7;
        bool src_a7 = src_reg == 7 && (src_mode == 3 || src_mode == 4);
        bool dst_a7 = dst_reg == 7 && (dst_mode == 3 || dst_mode == 4);
        if (!src_a7 && !dst_a7)
            continue;
        if (dst_mode == 1 || (dst_mode == 7 && dst_reg > 1))
            continue;  // not a MOVE.B destination
        if (src_mode == 1 || (src_mode == 7 && src_reg > 4))
            continue;  // not a MOVE.B source
        flat_bus_reset();
        flat_cpu_start(SSP, CODE);
        flat_poke16(CODE, w);
        for (int r = 0; r < 7; r++)
            m68k_set_reg(M68K_REG_A0 + r, DATA);
        m68k_execute(1);
        uint32_t expected = SSP + (src_a7 && src_mode == 3 ? 2 : 0) - (src_a7 && src_mode == 4 ? 2 : 0) +
                            (dst_a7 && dst_mode == 3 ? 2 : 0) - (dst_a7 && dst_mode == 4 ? 2 : 0);
        EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_A7), expected) << std::hex << "word " << w;
        checked++;
    }
    EXPECT_GT(checked, 100);
}

} // namespace
