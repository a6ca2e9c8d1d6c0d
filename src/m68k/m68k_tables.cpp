/*
** The core's tables: the 65,536-entry handler and cycle tables expanded from
** the generated entry list, the exception cycles and the shift masks.
*/
#include "m68kcpu.h"

#include "sv_assert.h"

void m68k_op_illegal(void);

m68k_handler m68ki_instruction_jump_table[0x10000];
uint8_t m68ki_cycles[5][0x10000];
static uint16_t entry_of[0x10000];

/* ---- exception cycles by class, indexed by vector ---- */
namespace {

struct exc_table { uint8_t v[5][256]; };

constexpr exc_table make_exception_table()
{
    struct span { int lo, hi; uint8_t c[3]; };  /* 68000, 68010, 68020 and up */
    constexpr span spans[] = {
        {0, 0, {40, 40, 4}},    {2, 3, {50, 126, 50}},  {4, 4, {34, 38, 20}},
        {5, 5, {38, 44, 38}},   {6, 6, {40, 44, 40}},   {7, 7, {34, 34, 20}},
        {8, 8, {34, 38, 34}},   {9, 9, {34, 38, 25}},   {10, 11, {34, 4, 20}},
        {15, 15, {44, 44, 30}}, {24, 31, {44, 46, 30}}, {32, 47, {34, 38, 20}},
    };
    exc_table t{};
    for (int row = 0; row < 5; row++) {
        int col = row < 2 ? row : 2;
        for (int v = 0; v < 256; v++) {
            t.v[row][v] = 4;
            for (const span &s : spans)
                if (v >= s.lo && v <= s.hi)
                    t.v[row][v] = s.c[col];
        }
    }
    return t;
}

template <typename T, int W>
struct shift_table { T v[65]; };

/* Entry n: the top min(n, W) bits set. */
template <typename T, int W>
constexpr shift_table<T, W> make_shift_table()
{
    shift_table<T, W> t{};
    for (int n = 0; n < 65; n++) {
        int bits = n < W ? n : W;
        T v = 0;
        for (int b = 0; b < bits; b++)
            v = (T)(v | ((T)1 << (W - 1 - b)));
        t.v[n] = v;
    }
    return t;
}

constexpr exc_table exception_data = make_exception_table();
constexpr shift_table<uint8_t, 8> shift8_data = make_shift_table<uint8_t, 8>();
constexpr shift_table<uint16_t, 16> shift16_data = make_shift_table<uint16_t, 16>();
constexpr shift_table<uint32_t, 32> shift32_data = make_shift_table<uint32_t, 32>();

static_assert(exception_data.v[0][4] == 34 && exception_data.v[0][15] == 44 &&
              exception_data.v[0][0] == 40 && exception_data.v[0][48] == 4);
static_assert(shift16_data.v[1] == 0x8000 && shift16_data.v[16] == 0xFFFF &&
              shift32_data.v[64] == 0xFFFFFFFF && shift8_data.v[0] == 0);

} // namespace

const uint8_t (&m68ki_exception_cycle_table)[5][256] = exception_data.v;
const uint8_t (&m68ki_shift_8_table)[65] = shift8_data.v;
const uint16_t (&m68ki_shift_16_table)[65] = shift16_data.v;
const uint32_t (&m68ki_shift_32_table)[65] = shift32_data.v;

/* ---- expansion of the entry list ---- */
static void store(uint32_t w, const opcode_handler_entry &e, int index)
{
    m68ki_instruction_jump_table[w] = e.handler;
    for (int row = 0; row < 5; row++)
        m68ki_cycles[row][w] = e.cycles[row];
    entry_of[w] = (uint16_t)(index + 1);
}

void m68ki_build_opcode_table(void)
{
    for (uint32_t w = 0; w < 0x10000; w++) {
        m68ki_instruction_jump_table[w] = m68k_op_illegal;
        for (int row = 0; row < 5; row++)
            m68ki_cycles[row][w] = 0;
        entry_of[w] = 0;
    }

    int i = 0;
    const opcode_handler_entry *e = m68k_opcode_handler_table;
    /* Group 1: general masks, every word is tested. */
    for (; e->mask != 0xFF00 && e->mask != 0; e++, i++)
        for (uint32_t w = 0; w < 0x10000; w++)
            if ((w & e->mask) == e->match)
                store(w, *e, i);
    /* Groups 2 to 7: the free bits of each mask, walked directly. */
    struct group { uint32_t mask, hi_count, lo_count; };
    static const group groups[] = {
        {0xFF00, 1, 256}, {0xF1F8, 8, 8}, {0xFFF0, 1, 16},
        {0xF1FF, 8, 1},   {0xFFF8, 1, 8}, {0xFFFF, 1, 1},
    };
    for (const group &g : groups)
        for (; e->mask == g.mask; e++, i++)
            for (uint32_t hi = 0; hi < g.hi_count; hi++)
                for (uint32_t lo = 0; lo < g.lo_count; lo++)
                    store(e->match | (hi << 9) | lo, *e, i);
    /* The generator orders the entries by these groups; one out of place
    ** would stop the walk early and leave its words illegal. */
    SV_ASSERT(e->mask == 0);
}

int m68ki_entry_of(uint32_t opcode)
{
    return (int)entry_of[opcode & 0xFFFF] - 1;
}
