// The Z80 glue: its memory map and bank register, its 7/15 share of the
// 68000's time, the reset and bus-request lines, the interrupt line and the
// 92-byte save-state block.
#include "bus.h"
#include "state_stream.h"
#include "sound_probe.h"
#include "z80_bus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using z80::bank;
using z80::cpu;
using z80::cycle_debt;

// Puts the shared globals in a known state before each test. z80_reset_cpu also brings bank and
// cycle_debt back to 0, which several tests rely on between cases. bus.rom and bus.ram are not
// cleared here, so a test that reads them sets them up first.
class Z80Bus : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(bus.zram, 0, sizeof bus.zram);  // all NOPs: 4 T-states each
        bus.z80_reset = 0;
        bus.z80_busreq = 0;
        z80_reset_cpu();
    }
};

// Shifts the listed bits into the bank register, lowest address bit first. Each write enters at
// bit 23 and moves the earlier ones down, so after nine writes the first stands at bit 15 and
// nothing of the old value is left. A shorter list would mix with what was there before.
void write_bank(std::initializer_list<uint8_t> bits)
{
    for (uint8_t b : bits) z_write(nullptr, 0x6000, b);
}

TEST_F(Z80Bus, BankRegisterShiftsInOneBitPerWrite)
{
    struct bank_case {
        std::vector<uint8_t> writes;
        uint16_t address;
        uint32_t expected;
    };
    // Traced for {1, 0}: the first write sets bit 23, giving 0x800000, and the second moves it to
    // bit 22, giving 0x400000. In the first row the opening 1 ends at bit 15 and the closing 1 at
    // bit 23, which makes 0x808000.
    const bank_case cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0, 1}, 0x6000, 0x808000},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 0x6000, 0xFF8000},
        {{1}, 0x6000, 0x800000},
        {{1, 0}, 0x6000, 0x400000},
        // Only bit 0 counts.
        {{0xFE, 0xFF, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}, 0x6000, 0x010000},
        // A tenth write pushes the oldest bit out.
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0x6000, 0x000000},
        // The whole page 0x6000-0x60FF is the register.
        {{1, 0, 0, 0, 0, 0, 0, 0, 1}, 0x60FF, 0x808000},
        {{1, 0, 0, 0, 0, 0, 0, 0, 1}, 0x6100, 0x000000},
    };
    for (const bank_case &c : cases) {
        // The short lists need a cleared register, because bits left by the case before would move
        // down and show in the result.
        bank = 0;
        for (uint8_t b : c.writes) z_write(nullptr, c.address, b);
        SCOPED_TRACE(::testing::Message() << std::hex << c.address << " -> " << c.expected);
        EXPECT_EQ(bank, c.expected);
    }
}

TEST_F(Z80Bus, WindowReachesTheBankedAddress)
{
    bus.rom[0x018005] = 0x5A;
    write_bank({1, 1, 0, 0, 0, 0, 0, 0, 0});  // 0x018000
    ASSERT_EQ(bank, 0x018000u);
    EXPECT_EQ(z_read(nullptr, 0x8005), 0x5A);

    write_bank({1, 1, 1, 1, 1, 1, 1, 1, 1});  // work RAM at 0xFF8000
    // 0xC010 lies 0x4010 into the window, so the access goes to 0xFF8000 + 0x4010 = 0xFFC010,
    // which is offset 0xC010 of the 64 KB work RAM.
    z_write(nullptr, 0xC010, 0x77);
    EXPECT_EQ(bus.ram[0xC010], 0x77);
    EXPECT_EQ(z_read(nullptr, 0xC010), 0x77);

    // Through the window the Z80 also sees its own RAM at 0xA00000.
    bus.zram[0x0123] = 0x3C;
    write_bank({0, 0, 0, 0, 0, 0, 1, 0, 1});  // 0xA00000
    ASSERT_EQ(bank, 0xA00000u);
    EXPECT_EQ(z_read(nullptr, 0x8123), 0x3C);
}

TEST_F(Z80Bus, MemoryMapRoutesEachArea)
{
    enum target { NONE, FM_LATCH, FM_REG, PSG };
    struct route {
        char kind;  // 'r' or 'w'
        uint16_t address;
        uint8_t value;  // written, or expected on a read
        target to;
        uint16_t expect;  // FM latch or register
    };
    const route cases[] = {
        {'r', 0x4000, 0x03, NONE, 0},  // the YM2612's status, both flags up
        {'r', 0x5FFF, 0x03, NONE, 0},
        {'r', 0x6000, 0xFF, NONE, 0},
        {'r', 0x7F11, 0xFF, NONE, 0},
        {'r', 0x7FFF, 0xFF, NONE, 0},
        {'w', 0x4000, 0x22, FM_LATCH, 0x022},
        {'w', 0x4001, 0x2B, FM_REG, 0x030},
        {'w', 0x5FFE, 0x80, FM_LATCH, 0x180},
        {'w', 0x4003, 0x0F, FM_REG, 0x130},
        {'w', 0x7F11, 0x90, PSG, 0},
        {'w', 0x7F13, 0xB0, PSG, 0},
        {'w', 0x7F12, 0xD0, NONE, 0},
        {'w', 0x7F15, 0xD0, NONE, 0},
        {'w', 0x6000, 0x01, NONE, 0},
    };
    sound_probe probe;
    for (const route &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << std::hex << c.address);
        probe.arm();
        // A data write needs a register latched beforehand. The shift turns the expected register
        // into the port: 0x030 >> 7 is 0 and 0x130 >> 7 is 2, the address ports of the two halves.
        // That holds for registers below 0x80 within a half; a higher one would give an odd port.
        if (c.to == FM_REG) ym_write(c.expect >> 7, (uint8_t)c.expect);  // the register to write
        if (c.kind == 'r') {
            EXPECT_EQ(z_read(nullptr, c.address), c.value);
            EXPECT_TRUE(probe.untouched());
            continue;
        }
        z_write(nullptr, c.address, c.value);
        switch (c.to) {
        case NONE: EXPECT_TRUE(probe.untouched()); break;
        case FM_LATCH: EXPECT_EQ(sound_fm_chip()->addr, c.expect); break;
        case FM_REG: EXPECT_EQ(sound_fm_chip()->regs[c.expect], c.value); break;
        case PSG: EXPECT_TRUE(probe.psg_got(c.value)); break;
        }
        // The FM chip was meant to change, so untouched() would not fit here; what is left to
        // check is that the PSG saw nothing.
        if (c.to == FM_LATCH || c.to == FM_REG) {
            EXPECT_TRUE(probe.psg_same());
        }
    }
}

TEST_F(Z80Bus, RamMirrorsAndPortsAnswerIdle)
{
    z_write(nullptr, 0x2005, 0x42);
    EXPECT_EQ(bus.zram[0x0005], 0x42);
    EXPECT_EQ(z_read(nullptr, 0x0005), 0x42);
    EXPECT_EQ(z_read(nullptr, 0x3FFF), bus.zram[0x1FFF]);
    // The RAM starts zeroed, so the match above could be two zeros from different cells; a
    // distinct value settles that both addresses reach the same byte.
    bus.zram[0x1FFF] = 0x99;
    EXPECT_EQ(z_read(nullptr, 0x3FFF), 0x99);

    EXPECT_EQ(z_in(&cpu, 0x0000), 0xFF);
    EXPECT_EQ(z_in(&cpu, 0x7F11), 0xFF);
    uint8_t before[BUS_ZRAM_SIZE];
    std::memcpy(before, bus.zram, sizeof before);
    sound_probe probe;
    probe.arm();
    z_out(&cpu, 0x0011, 0x90);
    EXPECT_TRUE(probe.untouched());
    EXPECT_EQ(std::memcmp(before, bus.zram, sizeof before), 0);
}

TEST_F(Z80Bus, RunsSevenFifteenthsOfTheSlice)
{
    // On NOPs a run owing t whole cycles executes ceil(t / 4) of them; the
    // overshoot is carried as a negative debt into the next run.
    struct share_case {
        int n, calls;
        uint32_t cycles;  // T-states run in all
        double debt;      // owed to the next run
    };
    // Third row: 15 cycles earn 7, two NOPs take 8 and leave -1; the next 15 bring it to 6, two
    // NOPs leave -2; then 5 are owed and two NOPs leave -3. With slices of 1 the debt is 7/15,
    // then 14/15, both short of a whole cycle, and at 21/15 one NOP runs.
    const share_case cases[] = {
        {15, 1, 8, -1.0},
        {15, 2, 16, -2.0},
        {15, 3, 24, -3.0},
        {1, 1, 0, 7.0 / 15},
        {1, 2, 0, 14.0 / 15},
        {1, 3, 4, 21.0 / 15 - 4},
        {2, 2, 4, 28.0 / 15 - 4},
        {30, 1, 16, -2.0},
        {100, 1, 48, 100 * 7.0 / 15 - 48},
        {488, 1, 228, 488 * 7.0 / 15 - 228},
        {0, 5, 0, 0.0},
    };
    for (const share_case &c : cases) {
        z80_reset_cpu();
        for (int i = 0; i < c.calls; i++) z80_run(c.n);
        SCOPED_TRACE(::testing::Message() << c.calls << " x " << c.n);
        EXPECT_EQ(cpu.cycles, c.cycles);
        EXPECT_NEAR(cycle_debt, c.debt, 1e-9);
        EXPECT_GT(cycle_debt, -4.0);  // less than one NOP over
        EXPECT_LT(cycle_debt, 1.0);
    }
    z80_reset_cpu();
    z80_run(15);
    EXPECT_EQ(cycle_debt, -1.0);  // exactly: 15 cycles owe no fraction
}

TEST_F(Z80Bus, RunsItsShareWithinOneInstructionOverManySlices)
{
    // Whatever the slices and the instruction lengths, the T-states run stay
    // within one instruction of 7/15 of the 68000 cycles handed over.
    const uint8_t nops[] = {0x00};
    // EX (SP),HL; INC (IX+0); INC A; PUSH BC; POP BC; NOP: 19, 23, 4, 11, 10, 4 T-states
    const uint8_t mixed[] = {0xE3, 0xDD, 0x34, 0x00, 0x3C, 0xC5, 0xC1, 0x00};
    struct long_case {
        const char *what;
        const uint8_t *code;
        size_t code_len;
        int slice_a, slice_b;  // alternating slice lengths
        int slices;
    };
    const long_case cases[] = {
        {"one-cycle slices, NOPs", nops, sizeof nops, 1, 1, 15000},
        {"line slices, NOPs", nops, sizeof nops, 404, 84, 2 * 262 * 60},
        {"line slices, long instructions", mixed, sizeof mixed, 404, 84, 2 * 262 * 60},
        {"odd slices, long instructions", mixed, sizeof mixed, 7, 3, 20000},
    };
    for (const long_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The body 64 times over, then JP 0.
        std::memset(bus.zram, 0, sizeof bus.zram);
        size_t end = 64 * c.code_len;
        for (size_t i = 0; i < end; i++) bus.zram[i] = c.code[i % c.code_len];
        // The two operand bytes of the jump are the zeros left by the memset, so its target is 0.
        bus.zram[end] = 0xC3;
        z80_reset_cpu();
        // PUSH and EX (SP),HL write around 0x1800 and INC (IX+0) at 0x1C00. Both stay clear of the
        // code, which ends near 0x200 at the longest, or the program would overwrite itself.
        cpu.sp = 0x1800;
        cpu.ix = 0x1C00;
        int64_t given = 0;
        for (int i = 0; i < c.slices; i++) {
            int n = i & 1 ? c.slice_b : c.slice_a;
            z80_run(n);
            given += n;
        }
        double share = (double)given * 7.0 / 15.0;
        // The count may lag by less than one cycle, because a part of a cycle is not run, and lead
        // by less than the longest step, because an instruction once begun is finished.
        EXPECT_GT((double)cpu.cycles, share - 1.0);
        EXPECT_LT((double)cpu.cycles, share + Z80_STEP_MAX);
        // Nothing is lost between slices: what has run plus what is still owed, negative after an
        // overshoot, adds up to the share.
        EXPECT_NEAR((double)cpu.cycles + cycle_debt, share, 1e-6);
    }
}

TEST_F(Z80Bus, IdleLoopsCountedInOneGoMatchStepping)
{
    // Runs over each program with the idle count on and off: the record and
    // the debt agree after every run, where the count applies and where it
    // must not (an interrupt or NMI to take, EI under way, a jump elsewhere,
    // code read through the window or past the end of Z80 RAM).
    struct idle_case {
        const char *what;
        uint16_t at;
        std::vector<uint8_t> code;
        uint8_t iff1, int_pending, nmi_pending;
    };
    const idle_case cases[] = {
        {"JR to itself", 0x0100, {0x18, 0xFE}, 0, 0, 0},
        {"JR to itself, line held, interrupts off", 0x0100, {0x18, 0xFE}, 0, 1, 0},
        {"JR to itself, interrupt taken into another", 0x0100, {0x18, 0xFE}, 1, 1, 0},
        {"JR to itself, NMI taken", 0x0100, {0x18, 0xFE}, 0, 0, 1},
        {"JP to itself", 0x0200, {0xC3, 0x00, 0x02}, 0, 0, 0},
        {"JP to itself at the end of RAM", 0x3FFD, {0xC3, 0xFD, 0x3F}, 0, 0, 0},
        {"JR to itself at the end of RAM", 0x3FFE, {0x18, 0xFE}, 0, 0, 0},
        {"JP to the mirror", 0x0200, {0xC3, 0x00, 0x22}, 0, 0, 0},
        {"JR back over a NOP", 0x0100, {0x00, 0x18, 0xFD}, 0, 0, 0},
        {"HALT", 0x0100, {0x76}, 0, 0, 0},
        {"HALT, then the interrupt", 0x0100, {0x76}, 1, 1, 0},
        {"EI, HALT", 0x0100, {0xFB, 0x76}, 0, 0, 0},
        {"EI, JR to itself, line held", 0x0100, {0xFB, 0x18, 0xFE}, 0, 1, 0},
        {"JP to itself through the window", 0x8000, {0xC3, 0x00, 0x80}, 0, 0, 0},
    };
    // The short slices leave some runs with nothing to do. For the 12 T-state JR, 1 earns 7/15 and
    // runs nothing, 2 brings 1.4 and one jump leaves -10.6, and 3 still leaves -9.2; 1000 later
    // covers many passes in one run.
    const int slices[] = {1, 2, 3, 84, 404, 7, 1000, 84, 404, 5};
    for (const idle_case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<z80_cpu> runs[2];
        std::vector<double> debts[2];
        for (int fast = 0; fast < 2; fast++) {
            // Both memories are rebuilt for each mode, because an interrupt taken in the first
            // pass pushes an address and would give the second a different start.
            std::memset(bus.zram, 0, sizeof bus.zram);
            std::memset(bus.ram, 0, sizeof bus.ram);
            bus.zram[0x38] = 0x18, bus.zram[0x39] = 0xFE;  // IM 1 handler: JR to itself
            bus.zram[0x66] = 0x76;                        // NMI handler: HALT
            for (size_t i = 0; i < c.code.size(); i++) {
                uint32_t a = c.at + (uint32_t)i;
                // Below 0x4000 the mirrors fold onto the 8 KB of Z80 RAM, so a program at 0x3FFD
                // is stored from 0x1FFD.
                if (a < 0x4000) bus.zram[a & 0x1FFF] = c.code[i];
                else bus.ram[a & 0x7FFF] = c.code[i];  // window on work RAM at 0xFF0000
            }
            z80_reset_cpu();
            if (c.at >= 0x8000) write_bank({1, 1, 1, 1, 1, 1, 1, 1, 1});
            // R starts with bit 7 set because a Z80 counts refreshes in the low seven bits and
            // keeps bit 7. A count done in one go has to do the same, also when it wraps: HALT
            // runs about 930 / 4 = 232 steps, more than 128.
            cpu.pc = c.at, cpu.sp = 0x1F00, cpu.im = 1, cpu.r = 0x85;
            cpu.iff1 = cpu.iff2 = c.iff1;
            cpu.int_pending = c.int_pending, cpu.int_data = 0xFF, cpu.nmi_pending = c.nmi_pending;
            z80_idle_fast = fast == 1;
            for (int n : slices) {
                z80_run(n);
                runs[fast].push_back(cpu);
                debts[fast].push_back(cycle_debt);
            }
        }
        // The switch is global, so it goes back on for the tests that follow.
        z80_idle_fast = true;
        for (size_t i = 0; i < runs[0].size(); i++) {
            SCOPED_TRACE(::testing::Message() << "run " << i);
            // The whole record is compared first; the single fields after it help to show what
            // differs when this fails.
            EXPECT_EQ(std::memcmp(&runs[0][i], &runs[1][i], sizeof(z80_cpu)), 0);
            EXPECT_EQ(runs[0][i].cycles, runs[1][i].cycles);
            EXPECT_EQ(runs[0][i].r, runs[1][i].r);
            EXPECT_EQ(runs[0][i].pc, runs[1][i].pc);
            // No tolerance: the shortcut has to arrive at the very debt that stepping does, or
            // later runs could drift apart.
            EXPECT_EQ(debts[0][i], debts[1][i]);
        }
    }
}

TEST_F(Z80Bus, HeldInResetIsReinitialisedOnEveryRun)
{
    bus.z80_reset = 1;
    // Reset takes precedence over a bus request, so the outcome must be the same with either state
    // of that line.
    for (int busreq = 0; busreq < 2; busreq++) {
        bus.z80_busreq = (uint8_t)busreq;
        cpu.pc = 0x1234;
        cpu.a = 0x00;
        cpu.sp = 0x2000;
        cpu.im = 2;
        cpu.cycles = 999;
        cpu.read = nullptr;
        bank = 0x808000;
        cycle_debt = 0.75;
        // 1000 cycles would earn 466 T-states, yet the counter must end at 0: held in reset, the
        // CPU executes nothing.
        z80_run(1000);
        SCOPED_TRACE(::testing::Message() << "busreq " << busreq);
        EXPECT_EQ(cpu.pc, 0);
        EXPECT_EQ(cpu.sp, 0xFFFF);
        EXPECT_EQ(cpu.a, 0xFF);
        EXPECT_EQ(cpu.f, 0xFF);
        EXPECT_EQ(cpu.im, 0);
        EXPECT_EQ(cpu.cycles, 0u);
        EXPECT_EQ(cpu.read, &z_read);
        EXPECT_EQ(cpu.write, &z_write);
        EXPECT_EQ(cpu.in, &z_in);
        EXPECT_EQ(cpu.out, &z_out);
        EXPECT_EQ(bank, 0u);
        EXPECT_EQ(cycle_debt, 0.0);
    }

    // Released: it runs from the initial state.
    bus.z80_reset = 0;
    bus.z80_busreq = 0;
    z80_run(15);
    EXPECT_EQ(cpu.cycles, 8u);
    EXPECT_EQ(cpu.pc, 2);
}

TEST_F(Z80Bus, BusRequestStopsItWithoutLosingState)
{
    bus.zram[0x100] = 0x3C;  // INC A
    cpu.pc = 0x100;
    cpu.a = 0x10;
    bank = 0x018000;
    cycle_debt = 0.5;
    z80_cpu before = cpu;
    bus.z80_busreq = 1;
    // Three slices would earn 1400 T-states. None may be saved up, or they would run in a burst at
    // the release; the 0.5 owed before is dropped too.
    for (int i = 0; i < 3; i++) z80_run(1000);
    EXPECT_EQ(std::memcmp(&before, &cpu, sizeof cpu), 0);
    EXPECT_EQ(bank, 0x018000u);
    EXPECT_EQ(cycle_debt, 0.0);

    // Released mid-frame: only this slice's share runs, from a debt of 0.
    bus.z80_busreq = 0;
    z80_run(15);  // 7 cycles: INC A, then one NOP, one cycle over
    EXPECT_EQ(cpu.cycles, before.cycles + 8);
    EXPECT_EQ(cpu.a, 0x11);
    EXPECT_EQ(cpu.pc, 0x102);
    EXPECT_EQ(cycle_debt, -1.0);
}

TEST_F(Z80Bus, InterruptLineRaisesAndDrops)
{
    z80_set_irq(1);
    EXPECT_EQ(cpu.int_pending, 1);
    EXPECT_EQ(cpu.int_data, 0xFF);
    z80_set_irq(0);
    EXPECT_EQ(cpu.int_pending, 0);

    // Accepted in mode 1 once enabled: the driver's handler at 0x38 runs.
    cpu.iff1 = cpu.iff2 = 1;
    cpu.im = 1;
    cpu.pc = 0x200;
    cpu.sp = 0x2000;
    z80_set_irq(1);
    // 15 cycles earn 7. The NOP at 0x200 takes 4 of them and accepting the interrupt more than the
    // other 3, so the run ends with pc on the handler's first byte.
    z80_run(15);
    EXPECT_EQ(cpu.int_pending, 0);
    EXPECT_EQ(cpu.iff1, 0);
    EXPECT_EQ(cpu.pc, 0x38);
    EXPECT_EQ(cpu.sp, 0x1FFE);
    EXPECT_EQ(bus.zram[0x1FFE], 0x01);  // pushed 0x201, after the NOP
    EXPECT_EQ(bus.zram[0x1FFF], 0x02);
}

uint8_t fake_read(void *, uint16_t) { return 0; }

void fill_distinct(void)
{
    cpu.cycles = 0x89ABCDEF;
    cpu.pc = 0x1234;
    cpu.sp = 0x5678;
    cpu.ix = 0x9ABC;
    cpu.iy = 0xDEF0;
    cpu.memptr = 0x1357;
    uint8_t *bytes = &cpu.a;
    // Relies on the 26 byte-sized fields from a onwards standing next to each other in the record.
    // They get 0x21 to 0x3A; im is one of them, at index 24, and is set afterwards to the valid
    // mode 2.
    for (int i = 0; i < 26; i++) bytes[i] = (uint8_t)(0x21 + i);
    cpu.im = 2;
    bank = 0x808000;
    // 5/16 is exact in binary, so it can be compared without a tolerance.
    cycle_debt = 0.3125;
}

state_stream stream_over(uint8_t *buffer, size_t capacity, uint8_t direction)
{
    return state_stream{buffer, 0, capacity, direction, 1};
}

TEST_F(Z80Bus, StateBlockLayout)
{
    fill_distinct();
    cpu.user = &cpu;  // a host pointer that must not reach the stream
    // Four spare bytes with a known filling show a write past the block.
    uint8_t block[Z80_STATE_SIZE + 4];
    std::memset(block, 0xEE, sizeof block);
    state_stream s = stream_over(block, sizeof block, STATE_SAVE);
    z80_state(&s);
    ASSERT_EQ(s.ok, 1);
    ASSERT_EQ(s.position, 92u);
    EXPECT_EQ(block[92], 0xEE);

    // The five pointers at the head of the record, 8 bytes each, are stored as zeros, so the block
    // does not depend on where the program was loaded.
    for (int i = 0; i < 40; i++) EXPECT_EQ(block[i], 0) << "host pointer byte " << i;
    // Little-endian from offset 40: cycles in 4 bytes, then pc, sp, ix, iy and memptr in 2 each.
    // That makes 14 bytes, so the byte fields begin at 54 and the bank at 54 + 26 = 80.
    const uint8_t head[] = {0xEF, 0xCD, 0xAB, 0x89, 0x34, 0x12, 0x78, 0x56,
                            0xBC, 0x9A, 0xF0, 0xDE, 0x57, 0x13};
    EXPECT_EQ(std::memcmp(block + 40, head, sizeof head), 0);
    for (int i = 0; i < 26; i++) {
        uint8_t want = i == 24 ? 2 : (uint8_t)(0x21 + i);  // the mode byte
        EXPECT_EQ(block[54 + i], want) << "byte field " << i;
    }
    EXPECT_EQ(block[79], 0x21 + 25);  // interrupt data byte last
    const uint8_t tail[] = {0x00, 0x80, 0x80, 0x00};
    EXPECT_EQ(std::memcmp(block + 80, tail, 4), 0);
    uint64_t bits = 0;
    for (int i = 0; i < 8; i++) bits |= (uint64_t)block[84 + i] << (8 * i);
    double debt;
    std::memcpy(&debt, &bits, sizeof debt);
    EXPECT_EQ(debt, 0.3125);
}

TEST_F(Z80Bus, StateRoundTripKeepsHostPointers)
{
    fill_distinct();
    z80_cpu saved = cpu;
    uint8_t block[Z80_STATE_SIZE];
    state_stream s = stream_over(block, sizeof block, STATE_SAVE);
    z80_state(&s);
    ASSERT_EQ(s.ok, 1);

    // Scramble everything, host pointers included, then load.
    std::memset(&cpu, 0x5C, sizeof cpu);
    // Two of the five host pointers get recognisable values; the other three keep the 0x5C
    // filling, and the copy in host lets the checks below see that the load left them alone.
    cpu.read = fake_read;
    cpu.user = &saved;
    z80_cpu host = cpu;
    bank = 0;
    cycle_debt = 0.9;
    state_stream l = stream_over(block, sizeof block, STATE_LOAD);
    z80_state(&l);
    ASSERT_EQ(l.ok, 1);
    EXPECT_EQ(l.position, 92u);
    EXPECT_EQ(cpu.read, &fake_read);
    EXPECT_EQ(cpu.write, host.write);
    EXPECT_EQ(cpu.in, host.in);
    EXPECT_EQ(cpu.out, host.out);
    EXPECT_EQ(cpu.user, &saved);
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t *>(&cpu) + 40,
                          reinterpret_cast<uint8_t *>(&saved) + 40, 40), 0);
    EXPECT_EQ(bank, 0x808000u);
    EXPECT_EQ(cycle_debt, 0.3125);

    // Saving again gives the same bytes.
    uint8_t again[Z80_STATE_SIZE];
    state_stream s2 = stream_over(again, sizeof again, STATE_SAVE);
    z80_state(&s2);
    EXPECT_EQ(std::memcmp(block, again, sizeof block), 0);
}

uint64_t bits_of(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

TEST_F(Z80Bus, StateCarriesTheOvershootOfTheLastRun)
{
    // A run begins another instruction while at least one whole cycle is owed, so the deepest
    // overshoot is 1 - Z80_STEP_MAX. The values include that limit and a leftover below one cycle.
    for (double debt : {-0.25, -1.0, 1.0 - Z80_STEP_MAX, 0.75}) {
        SCOPED_TRACE(debt);
        // Comes before the assignment below, because it sets cycle_debt itself.
        fill_distinct();
        cycle_debt = debt;
        uint8_t block[Z80_STATE_SIZE];
        state_stream s = stream_over(block, sizeof block, STATE_SAVE);
        z80_state(&s);
        ASSERT_EQ(s.ok, 1);
        cycle_debt = 0;
        state_stream l = stream_over(block, sizeof block, STATE_LOAD);
        z80_state(&l);
        EXPECT_EQ(l.ok, 1);
        EXPECT_EQ(cycle_debt, debt);
    }
}

TEST_F(Z80Bus, StateLoadRefusesWhatNoSaveMakes)
{
    fill_distinct();
    uint8_t good[Z80_STATE_SIZE];
    state_stream s = stream_over(good, sizeof good, STATE_SAVE);
    z80_state(&s);
    ASSERT_EQ(s.ok, 1);

    struct bad_case {
        const char *what;
        size_t capacity;
        int patch_at;     // -1: none
        uint64_t patch;   // little-endian value written there
        int patch_len;
    };
    // A saved debt lies from 1 - Z80_STEP_MAX up to, but not including, 1, so 1.0 and
    // -Z80_STEP_MAX fall outside either end. A saved bank uses bits 15 to 23: 0x00808001 also sets
    // bit 0, and 0x01008000 sets bit 24.
    const bad_case cases[] = {
        {"short stream", 91, -1, 0, 0},
        {"debt NaN", 92, 84, bits_of(std::numeric_limits<double>::quiet_NaN()), 8},
        {"debt one cycle", 92, 84, bits_of(1.0), 8},
        {"debt a whole step over", 92, 84, bits_of(-(double)Z80_STEP_MAX), 8},
        {"debt far below", 92, 84, bits_of(-1e300), 8},
        {"bank off a 32 KB boundary", 92, 80, 0x00808001, 4},
        {"bank past 24 bits", 92, 80, 0x01008000, 4},
    };
    for (const bad_case &c : cases) {
        uint8_t block[Z80_STATE_SIZE];
        std::memcpy(block, good, sizeof block);
        if (c.patch_at >= 0)
            for (int i = 0; i < c.patch_len; i++) block[c.patch_at + i] = (uint8_t)(c.patch >> (8 * i));
        // Leaves bank and debt at 0 while the block holds other values, so a partial load would be
        // seen.
        z80_reset_cpu();
        cpu.pc = 0x4321;
        z80_cpu before = cpu;
        state_stream l = stream_over(block, c.capacity, STATE_LOAD);
        z80_state(&l);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(l.ok, 0);
        // A refused load has to change nothing. The debt is last in the block, so fields read
        // before it must not remain in cpu when it turns out bad.
        EXPECT_EQ(std::memcmp(&before, &cpu, sizeof cpu), 0);
        EXPECT_EQ(bank, 0u);
        EXPECT_EQ(cycle_debt, 0.0);
    }
}

} // namespace
