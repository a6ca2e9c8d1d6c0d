// Z80 core behaviour the single-step vectors do not reach: interrupt
// acceptance and its costs, the EI delay, HALT, NMI, R counting, the unknown
// ED message, initial state and the debug line.
#include "z80.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

uint8_t ram[65536];
std::vector<std::pair<uint16_t, uint8_t>> port_writes;

uint8_t mem_read(void *, uint16_t a) { return ram[a]; }
void mem_write(void *, uint16_t a, uint8_t v) { ram[a] = v; }
uint8_t port_in(z80_cpu *, uint16_t) { return 0xFF; }
void port_out(z80_cpu *, uint16_t port, uint8_t v) { port_writes.push_back({port, v}); }

/* A fresh core with prog at address 0 and SP at 0x8000. */
z80_cpu make_core(const std::vector<uint8_t> &prog)
{
    memset(ram, 0, sizeof ram);
    port_writes.clear();
    memcpy(ram, prog.data(), prog.size());
    z80_cpu z;
    memset(&z, 0xA5, sizeof z);
    z80_init(&z);
    z.read = mem_read;
    z.write = mem_write;
    z.in = port_in;
    z.out = port_out;
    z.user = nullptr;
    z.sp = 0x8000;
    return z;
}

uint16_t stacked(const z80_cpu &z) { return (uint16_t)(ram[z.sp] | ram[(uint16_t)(z.sp + 1)] << 8); }

struct irq_case {
    const char *name;
    std::vector<uint8_t> prog;
    int im;
    int iff1, iff2;
    int int_before, nmi_before, clear_before;  // step index (0-based) or -1
    int int_data;
    int steps;
    // expected after the steps
    uint16_t pc;
    int stack_top;       // word at SP, or -1 when nothing may have been pushed
    uint32_t cycles;
    int want_iff1, want_iff2, want_halted, want_int_pending;
    const char *err;     // exact standard error text
};

const irq_case irq_cases[] = {
    // EI; NOP with a request already pending: not taken after EI ...
    {"EiThenNotYet", {0xFB, 0x00, 0x00}, 1, 0, 0, 0, -1, -1, 0xFF, 1, 0x0001, -1, 4, 1, 1, 0, 1, ""},
    // ... but right after the next instruction.
    {"EiThenNextTakes", {0xFB, 0x00, 0x00}, 1, 0, 0, 0, -1, -1, 0xFF, 2, 0x0038, 0x0002, 4 + 4 + 13, 0, 0, 0, 0, ""},
    // Halted with IFF1 set: the halted step counts 4, then mode 1 (13) pushes the address after HALT.
    {"HaltWakesOnInt", {0x76, 0x00}, 1, 1, 1, 1, -1, -1, 0xFF, 2, 0x0038, 0x0001, 4 + 4 + 13, 0, 0, 0, 0, ""},
    {"HaltWithIntPending", {0x76, 0x00}, 1, 1, 1, 0, -1, -1, 0xFF, 1, 0x0038, 0x0001, 4 + 13, 0, 0, 0, 0, ""},
    {"HaltStaysWithoutInt", {0x76, 0x00}, 1, 1, 1, -1, -1, -1, 0xFF, 3, 0x0001, -1, 12, 1, 1, 1, 0, ""},
    // Mode 0 executes the data byte on top of 11 T-states: 0xFF is RST 38h (11).
    {"Im0Rst38", {0x00}, 0, 1, 1, 0, -1, -1, 0xFF, 1, 0x0038, 0x0001, 4 + 11 + 11, 0, 0, 0, 0, ""},
    {"Im0Rst08", {0x00}, 0, 1, 1, 0, -1, -1, 0xCF, 1, 0x0008, 0x0001, 4 + 11 + 11, 0, 0, 0, 0, ""},
    {"Im0Nop", {0x00, 0x00}, 0, 1, 1, 0, -1, -1, 0x00, 1, 0x0001, -1, 4 + 11 + 4, 0, 0, 0, 0, ""},
    {"Im1", {0x00}, 1, 1, 1, 0, -1, -1, 0xFF, 1, 0x0038, 0x0001, 4 + 13, 0, 0, 0, 0, ""},
    // Mode 2 reads the vector at I * 256 + data (I = 0x12 and the word 0xBEEF at 0x1234, below).
    {"Im2", {0x00}, 2, 1, 1, 0, -1, -1, 0x34, 1, 0xBEEF, 0x0001, 4 + 19, 0, 0, 0, 0, ""},
    // IFF1 clear: the request waits, the line stays asserted ...
    {"Im1MaskedWaits", {0x00, 0x00, 0x00}, 1, 0, 0, 0, -1, -1, 0xFF, 3, 0x0003, -1, 12, 0, 0, 0, 1, ""},
    // ... and once the glue drops it, a later EI finds nothing.
    {"Im1DroppedByGlue", {0x00, 0xFB, 0x00, 0x00}, 1, 0, 0, 0, -1, 1, 0xFF, 4, 0x0004, -1, 16, 1, 1, 0, 0, ""},
    // NMI ignores IFF1, keeps IFF2, wins over a pending interrupt, which stays pending.
    {"Nmi", {0x00}, 1, 1, 1, -1, 0, -1, 0xFF, 1, 0x0066, 0x0001, 4 + 11, 0, 1, 0, 0, ""},
    {"NmiMasked", {0x00}, 1, 0, 0, -1, 0, -1, 0xFF, 1, 0x0066, 0x0001, 4 + 11, 0, 0, 0, 0, ""},
    {"NmiBeforeInt", {0x00}, 1, 1, 1, 0, 0, -1, 0xFF, 1, 0x0066, 0x0001, 4 + 11, 0, 1, 0, 1, ""},
    {"NmiWakesHalt", {0x76}, 1, 0, 0, -1, 1, -1, 0xFF, 2, 0x0066, 0x0001, 4 + 4 + 11, 0, 0, 0, 0, ""},
    // Any other mode is reported; the request is used up all the same.
    {"BadMode", {0x00, 0x00}, 3, 1, 1, 0, -1, -1, 0xFF, 1, 0x0001, -1, 4, 0, 0, 0, 0,
     "unsupported interrupt mode 3\n"},
};

class Z80Irq : public testing::TestWithParam<irq_case> {};

TEST_P(Z80Irq, Accepts)
{
    const irq_case &c = GetParam();
    z80_cpu z = make_core(c.prog);
    z.im = (uint8_t)c.im;
    z.iff1 = (uint8_t)c.iff1;
    z.iff2 = (uint8_t)c.iff2;
    z.i = 0x12;
    ram[0x1234] = 0xEF;
    ram[0x1235] = 0xBE;
    testing::internal::CaptureStderr();
    for (int s = 0; s < c.steps; s++) {
        if (s == c.int_before)
            z80_gen_int(&z, (uint8_t)c.int_data);
        if (s == c.nmi_before)
            z80_gen_nmi(&z);
        if (s == c.clear_before)
            z.int_pending = 0;
        z80_step(&z);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(z.pc, c.pc);
    if (c.stack_top >= 0) {
        EXPECT_EQ(z.sp, 0x7FFE);
        EXPECT_EQ(stacked(z), c.stack_top);
    } else {
        EXPECT_EQ(z.sp, 0x8000);
    }
    EXPECT_EQ(z.cycles, c.cycles);
    EXPECT_EQ(z.iff1, c.want_iff1);
    EXPECT_EQ(z.iff2, c.want_iff2);
    EXPECT_EQ(z.halted, c.want_halted);
    EXPECT_EQ(z.int_pending, c.want_int_pending);
    EXPECT_EQ(z.nmi_pending, 0);
    if (c.pc == 0x0038 || c.pc == 0x0066 || c.pc == 0xBEEF) {
        EXPECT_EQ(z.memptr, c.pc);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Z80Irq, testing::ValuesIn(irq_cases),
                         [](const testing::TestParamInfo<irq_case> &i) { return std::string(i.param.name); });

TEST(Z80, RetnAfterNmiRestoresIff1)
{
    z80_cpu z = make_core({0x00, 0x00});
    ram[0x66] = 0xED;
    ram[0x67] = 0x45;
    z.iff1 = z.iff2 = 1;
    z80_gen_nmi(&z);
    z80_step(&z);
    ASSERT_EQ(z.iff1, 0);
    z80_step(&z);
    EXPECT_EQ(z.pc, 0x0001);
    EXPECT_EQ(z.iff1, 1);
    EXPECT_EQ(z.cycles, 4u + 11 + 14);
}

struct r_case {
    const char *what;
    std::vector<uint8_t> prog;
    int steps;
    uint8_t r0, a;
    uint8_t want;
};

TEST(Z80, RCountsEveryOpcodeFetch)
{
    const r_case cases[] = {
        {"NOP", {0x00}, 1, 0x10, 0, 0x11},
        {"CB prefix", {0xCB, 0x00}, 1, 0x10, 0, 0x12},
        {"ED prefix", {0xED, 0x44}, 1, 0x10, 0, 0x12},
        {"DD prefix", {0xDD, 0x21, 0x34, 0x12}, 1, 0x10, 0, 0x12},
        {"DD CB d op: d and op are no fetches", {0xDD, 0xCB, 0x05, 0x06}, 1, 0x10, 0, 0x12},
        {"DD DD NOP", {0xDD, 0xDD, 0x00}, 1, 0x10, 0, 0x13},
        {"halted steps", {0x76}, 3, 0x10, 0, 0x13},
        {"bits 0-6 wrap, bit 7 kept", {0x00, 0x00}, 2, 0xFF, 0, 0x81},
        {"bit 7 clear stays clear", {0x00}, 1, 0x7F, 0, 0x00},
        {"LD R,A writes all 8 bits", {0xED, 0x4F, 0x00}, 2, 0x10, 0x85, 0x86},
    };
    for (const r_case &c : cases) {
        z80_cpu z = make_core(c.prog);
        z.r = c.r0;
        z.a = c.a;
        for (int s = 0; s < c.steps; s++)
            z80_step(&z);
        EXPECT_EQ(z.r, c.want) << c.what;
    }
}

TEST(Z80, UnknownEdReportsOnceAndCostsEight)
{
    const uint8_t ops[] = {0x77, 0x7F, 0x4E, 0x6E, 0x00, 0x3F, 0xA4, 0xBF, 0xC0, 0xFF, 0x77};
    z80_forget_reports();
    for (size_t i = 0; i < sizeof ops; i++) {
        uint8_t op = ops[i];
        z80_cpu z = make_core({0xED, op});
        z.f = 0x5A;
        z.im = 2;
        z80_cpu before = z;
        testing::internal::CaptureStderr();
        z80_step(&z);
        char want[64];
        snprintf(want, sizeof want, "unknown ED opcode: %02X\n", op);
        // The first run of each is reported; the second 0x77 is not.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), i + 1 < sizeof ops ? want : "");
        EXPECT_EQ(z.cycles, 8u) << std::hex << (int)op;
        EXPECT_EQ(z.pc, 2) << std::hex << (int)op;
        // Nothing but PC, R and the counter moves.
        before.pc = z.pc;
        before.r = z.r;
        before.cycles = z.cycles;
        EXPECT_EQ(memcmp(&before, &z, sizeof z), 0) << std::hex << (int)op;
    }
}

TEST(Z80, BlockOutputRepeatCosts)
{
    // OTIR and OTDR: 21 T-states per pass that goes on, 16 for the last.
    for (uint8_t op : {0xB3, 0xBB}) {
        z80_cpu z = make_core({0xED, op});
        z.b = 3;
        z.c = 0x7F;
        z.h = 0x40;
        z.l = 0x10;
        ram[0x400E] = 1;
        ram[0x400F] = 2;
        ram[0x4010] = 3;
        ram[0x4011] = 4;
        ram[0x4012] = 5;
        uint32_t spent[3];
        for (int pass = 0; pass < 3; pass++) {
            uint32_t t0 = z.cycles;
            z80_step(&z);
            spent[pass] = z.cycles - t0;
        }
        EXPECT_EQ(spent[0], 21u);
        EXPECT_EQ(spent[1], 21u);
        EXPECT_EQ(spent[2], 16u);
        EXPECT_EQ(z.pc, 2);
        EXPECT_EQ(z.b, 0);
        ASSERT_EQ(port_writes.size(), 3u);
        // B is decremented before it goes out on the port's high byte.
        EXPECT_EQ(port_writes[0].first, 0x027F);
        EXPECT_EQ(port_writes[2].first, 0x007F);
        EXPECT_EQ(port_writes[1].second, op == 0xB3 ? 4 : 2);
    }
}

TEST(Z80, CycleTablesTellingRows)
{
    struct { const uint8_t *table; int op, t; } rows[] = {
        {cyc_00, 0x00, 4}, {cyc_00, 0x01, 10}, {cyc_00, 0x10, 8}, {cyc_00, 0x22, 16},
        {cyc_00, 0x76, 4}, {cyc_00, 0xC5, 11}, {cyc_00, 0xCD, 17}, {cyc_00, 0xE3, 19},
        {cyc_00, 0xCB, 0}, {cyc_00, 0xDD, 0}, {cyc_00, 0xFD, 0},
        {cyc_ed, 0x43, 20}, {cyc_ed, 0x67, 18}, {cyc_ed, 0xA0, 16}, {cyc_ed, 0x00, 8}, {cyc_ed, 0xFF, 8},
        {cyc_ddfd, 0x34, 23}, {cyc_ddfd, 0x36, 19}, {cyc_ddfd, 0x21, 14}, {cyc_ddfd, 0xCB, 0},
        {cyc_ddfd, 0x00, 4},
    };
    for (auto &r : rows)
        EXPECT_EQ(r.table[r.op], r.t) << std::hex << r.op;
}

TEST(Z80, TakenExtrasAndPrefixedCb)
{
    struct { const char *what; std::vector<uint8_t> prog; uint8_t f, b; uint32_t t; } cases[] = {
        {"JR NZ taken", {0x20, 0x02}, 0x00, 0, 12},
        {"JR NZ not taken", {0x20, 0x02}, 0x40, 0, 7},
        {"DJNZ taken", {0x10, 0xFE}, 0, 2, 13},
        {"DJNZ done", {0x10, 0xFE}, 0, 1, 8},
        {"CALL Z taken", {0xCC, 0x00, 0x10}, 0x40, 0, 17},
        {"RET Z taken", {0xC8}, 0x40, 0, 11},
        {"RET Z not taken", {0xC8}, 0x00, 0, 5},
        {"BIT 0,(HL)", {0xCB, 0x46}, 0, 0, 12},
        {"RLC (HL)", {0xCB, 0x06}, 0, 0, 15},
        {"BIT 0,(IX+d)", {0xDD, 0xCB, 0x01, 0x46}, 0, 0, 20},
        {"SET 0,(IY+d)", {0xFD, 0xCB, 0x01, 0xC6}, 0, 0, 23},
        {"DD before a plain opcode", {0xDD, 0x47}, 0, 0, 8},
    };
    for (auto &c : cases) {
        z80_cpu z = make_core(c.prog);
        z.f = c.f;
        z.b = c.b;
        z80_step(&z);
        EXPECT_EQ(z.cycles, c.t) << c.what;
    }
}

TEST(Z80, InitClearsTheRecord)
{
    z80_cpu z;
    memset(&z, 0xA5, sizeof z);
    z80_init(&z);
    z80_cpu want;
    memset(&want, 0, sizeof want);
    want.sp = 0xFFFF;
    want.a = 0xFF;
    want.f = 0xFF;
    EXPECT_EQ(memcmp(&z, &want, sizeof z), 0);
}

TEST(Z80, DebugOutputLine)
{
    z80_cpu z = make_core({0x3E, 0x12, 0xD3, 0x7F});
    z.pc = 0;
    z.a = 0x01;
    z.f = 0x23;
    z.b = 0x45; z.c = 0x67;
    z.d = 0x89; z.e = 0xAB;
    z.h = 0xCD; z.l = 0xEF;
    z.sp = 0x7FF0;
    z.ix = 0x1111;
    z.iy = 0x2222;
    z.i = 0x33;
    z.r = 0x44;
    z.cycles = 4000000000u;
    testing::internal::CaptureStdout();
    z80_debug_output(&z);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PC: 0000, AF: 0123, BC: 4567, DE: 89AB, HL: CDEF, SP: 7FF0, IX: 1111, IY: 2222, I: 33, R: 44"
              "\t(3E 12 D3 7F), cyc: 4000000000\n");
}

}  // namespace
