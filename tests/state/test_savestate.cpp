// Save-state stream and format: header and record offsets, the 68000
// block's byte layout, repeatable bytes, and all-or-nothing loading.
#include <gtest/gtest.h>

#include "le_bytes.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "bus.h"
#include "io.h"
#include "m68k.h"
#include "machine.h"
#include "savestate.h"
#include "sound.h"
#include "vdp.h"
#include "z80_bus.h"

namespace {

// Places inside a state: the VDP and Z80 records by their own layouts, the
// sound and driver fields counted from the end of the FM block.
const size_t VDP_ADDRESS = STATE_OFF_VDP + 65768, VDP_LINE = STATE_OFF_VDP + 65780;
const size_t VDP_HINT = STATE_OFF_VDP + 65784, VDP_STATUS = STATE_OFF_VDP + 65776;
const size_t Z80_IM = STATE_OFF_Z80 + 78, Z80_BANK = STATE_OFF_Z80 + 80, Z80_DEBT = STATE_OFF_Z80 + 84;
// Reads the FM length from the state itself, so the result stays right after with_fm_block has
// resized it. A test that damages the length must not look up a place after that.
size_t after_fm(const std::vector<uint8_t> &s, size_t at)
{
    return STATE_OFF_FM + le32(s, STATE_OFF_FM_LENGTH) + at;
}
// Offsets into what follows the FM block. The timers and the previous samples are four-byte
// integers, the YM phase and the resampler position are doubles.
const size_t SND_TIMER_A = 0, SND_TIMER_B = 4, SND_PSG = 8, SND_YM_PHASE = 112;
const size_t SND_RESAMPLE = 120, SND_PREV_L = 128, SND_PREV_R = 132, DRV_OVERRUN = 144;
// The highest timer value a load accepts, 589824. One more is refused.
const int32_t TIMER_MAX = 2304 * 256;

// The FM chip's block as the sound module writes it.
const size_t FM_BLOCK = 809;

// Saves into the largest buffer and cuts it to the length written. A failed save returns 0 and so
// gives an empty vector.
std::vector<uint8_t> save_now()
{
    std::vector<uint8_t> b(STATE_BUFFER_SIZE);
    size_t n = state_save(b.data(), b.size());
    b.resize(n);
    return b;
}

// A machine with every saved byte set to something other than zero.
void fill_machine(uint8_t seed)
{
    // Clears the saved part of the core first, so nothing is left from an earlier test. Init, CPU
    // type and reset must come before the assignments below, or the reset could overwrite them.
    std::memset(&m68ki_cpu, 0, M68K_STATE_BLOCK_SIZE);
    m68k_init();
    m68k_set_cpu_type(M68K_CPU_TYPE_68000);
    m68k_pulse_reset();
    // Each register gets one byte repeated four times: seed 9 puts 0x09090909 in the first and
    // 0x0A0A0A0A in the second.
    for (int i = 0; i < 16; i++) m68ki_cpu.da_regs[i] = 0x01010101u * (uint32_t)(seed + i);
    m68ki_cpu.pc = 0x00ABCDE0u + seed;
    m68ki_cpu.stack_pointers[0] = 0x00FF0000u + seed;
    m68ki_cpu.fp_regs[3].mantissa = 0x8877665544332211ull + seed;
    m68ki_cpu.fp_regs[3].sign_exp = 0x4000 + seed;
    m68ki_cpu.mmu_sr = 0x1234 + seed;
    // The seed is added to each byte, so machines filled with different seeds differ at every
    // address of all three memories. A load that skips part of one shows up at once.
    for (size_t i = 0; i < sizeof bus.ram; i++) bus.ram[i] = (uint8_t)(i * 7 + seed);
    for (size_t i = 0; i < sizeof bus.zram; i++) bus.zram[i] = (uint8_t)(i * 3 + seed);
    for (size_t i = 0; i < sizeof bus.sram; i++) bus.sram[i] = (uint8_t)(i * 5 + seed);
    bus.sram_mapped = 1;
    // Odd seeds request the Z80 bus and even ones do not, so a test that expects 1 here needs an
    // odd seed.
    bus.z80_busreq = seed & 1;
    bus.z80_reset = 1;
    // The dirty flag starts clear, so a 1 seen later must come from a load.
    bus.sram_dirty = 0;
    for (int i = 0; i < 6; i++) io[i] = (uint8_t)(0x40 + i + seed);
}

// Everything a load could touch, for comparing before and after.
struct machine_copy {
    // The whole core structure, including the host pointers, which the state does not carry.
    m68k_cpu_state cpu;
    std::vector<uint8_t> ram, zram, sram;
    uint8_t lines[4];
    uint8_t ports[6];
    // The saved bytes stand for the VDP, Z80 and sound, which are not copied one by one.
    std::vector<uint8_t> state;
};

machine_copy copy_machine()
{
    machine_copy c;
    c.cpu = m68ki_cpu;
    c.ram.assign(bus.ram, bus.ram + sizeof bus.ram);
    c.zram.assign(bus.zram, bus.zram + sizeof bus.zram);
    c.sram.assign(bus.sram, bus.sram + sizeof bus.sram);
    c.lines[0] = bus.sram_mapped;
    // Index 1 is the battery dirty flag. It is not part of the state, so a test that loads may
    // have to replace it before comparing.
    c.lines[1] = bus.sram_dirty;
    c.lines[2] = bus.z80_busreq;
    c.lines[3] = bus.z80_reset;
    std::memcpy(c.ports, io, 6);
    c.state = save_now();
    return c;
}

// Takes a fresh copy of the running machine and compares it piece by piece. The checks do not stop
// at the first difference, so a failure shows all the parts that changed.
void expect_same_machine(const machine_copy &a)
{
    machine_copy b = copy_machine();
    EXPECT_EQ(0, std::memcmp(&a.cpu, &b.cpu, sizeof a.cpu));
    EXPECT_EQ(a.ram, b.ram);
    EXPECT_EQ(a.zram, b.zram);
    EXPECT_EQ(a.sram, b.sram);
    EXPECT_EQ(0, std::memcmp(a.lines, b.lines, 4));
    EXPECT_EQ(0, std::memcmp(a.ports, b.ports, 6));
    EXPECT_EQ(a.state, b.state);
}

TEST(SaveState, HeaderSizeAndRecordOffsets)
{
    // Seed 9 is odd, which is why the bus request byte below is expected to be 1.
    fill_machine(9);
    std::vector<uint8_t> s = save_now();
    ASSERT_EQ(s.size(), STATE_FIXED_SIZE + FM_BLOCK);
    // The header is 12 bytes: the magic, the version at 4 and the layout tag at 8. A change to any
    // of these makes existing states unloadable.
    EXPECT_EQ(0, std::memcmp(s.data(), "SVST", 4));
    EXPECT_EQ(le32(s, 4), 1u);
    EXPECT_EQ(le32(s, 8), 0x4FCD01F5u);
    EXPECT_EQ(0, std::memcmp(&s[STATE_OFF_RAM], bus.ram, sizeof bus.ram));
    EXPECT_EQ(0, std::memcmp(&s[STATE_OFF_ZRAM], bus.zram, sizeof bus.zram));
    EXPECT_EQ(0, std::memcmp(&s[STATE_OFF_SRAM], bus.sram, sizeof bus.sram));
    EXPECT_EQ(s[STATE_OFF_SRAM_MAPPED], 1);
    EXPECT_EQ(s[STATE_OFF_Z80_BUSREQ], 1);
    EXPECT_EQ(s[STATE_OFF_Z80_RESET], 1);
    EXPECT_EQ(0, std::memcmp(&s[STATE_OFF_IO], io, 6));
    EXPECT_EQ(le32(s, STATE_OFF_FM_LENGTH), FM_BLOCK);
}

TEST(SaveState, TooSmallBufferGivesZero)
{
    fill_machine(1);
    std::vector<uint8_t> b(STATE_FIXED_SIZE + FM_BLOCK);
    // An exact fit succeeds and one byte less gives 0, not a shortened state. With 11 bytes not
    // even the header fits.
    EXPECT_EQ(state_save(b.data(), b.size()), STATE_FIXED_SIZE + FM_BLOCK);
    EXPECT_EQ(state_save(b.data(), b.size() - 1), 0u);
    EXPECT_EQ(state_save(b.data(), 11), 0u);
}

// Each field's value lands little-endian at its fixed place in the block.
TEST(SaveState, CpuBlockLayout)
{
    struct field_case {
        size_t offset;
        // Points straight into the running core, so a value written through it is what the next
        // save must store.
        uint32_t *field;
    };
    m68k_cpu_state &c = m68ki_cpu;
    const field_case cases[] = {
        {0, &c.cpu_model},          {4, &c.da_regs[0]},         {32, &c.da_regs[7]},
        {36, &c.da_regs[8]},        {64, &c.da_regs[15]},       {68, &c.da_regs_saved[0]},
        {132, &c.prev_pc},          {136, &c.pc},               {140, &c.stack_pointers[0]},
        {156, &c.stack_pointers[4]}, {164, &c.stack_pointers[6]}, {168, &c.vbr},
        {188, &c.ir},               {320, &c.fpiar},            {328, &c.fpcr},
        {332, &c.t1_word},          {340, &c.s_word},           {356, &c.nonzero_word},
        {364, &c.c_word},           {368, &c.int_mask},         {376, &c.stop_state},
        {384, &c.prefetch_data},    {392, &c.sr_mask},          {400, &c.run_mode},
        {416, &c.reset_cycles},     {440, &c.movem_w_shift},    {452, &c.reset_instr_extra},
        {456, &c.virq_lines},       {460, &c.nmi_pending},      {464, &c.mmu_crp_aptr},
        {480, &c.mmu_tc},
    };
    for (const field_case &fc : cases) {
        // Refilled for each case, so only the field under test holds the marker value.
        fill_machine(2);
        // The low byte follows the offset, and the four bytes differ from each other, so a wrong
        // byte order or a neighbouring field cannot match. Offset 136 gives 0xA1B2C388.
        uint32_t v = 0xA1B2C300u | (uint32_t)fc.offset;
        *fc.field = v;
        std::vector<uint8_t> s = save_now();
        // Reading from an empty vector would go out of bounds, so a failed save has to end the
        // test here.
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(le32(s, STATE_OFF_CPU + fc.offset), v) << "block offset " << fc.offset;
    }

    fill_machine(2);
    c.fp_regs[5].mantissa = 0x0102030405060708ull;
    c.fp_regs[5].sign_exp = 0xC00D;
    // Padding is filled with junk on purpose. It must come out as zeros, or two equal machines
    // could give different bytes.
    std::memset(c.fp_regs[5].pad, 0xEE, sizeof c.fp_regs[5].pad);
    c.mmu_sr = 0xBEEF;
    c.mmu_sr_pad = 0x5555;
    uint8_t block[STATE_CPU_BLOCK_SIZE];
    state_cpu_pack(block);
    // The mantissa low byte first, then 0xC00D as 0x0D 0xC0, then six zero bytes in place of the
    // padding.
    const uint8_t slot[16] = {8, 7, 6, 5, 4, 3, 2, 1, 0x0D, 0xC0, 0, 0, 0, 0, 0, 0};
    // The floating-point registers start at 192 and take 16 bytes each, so number 5 is at 272.
    // Eight of them end at 320, where the layout table has fpiar.
    EXPECT_EQ(0, std::memcmp(block + 192 + 5 * 16, slot, 16));
    // The MMU status word is two bytes at 484, and its padding at 486 must be zero although 0x5555
    // was set.
    EXPECT_EQ(block[484], 0xEF);
    EXPECT_EQ(block[485], 0xBE);
    EXPECT_EQ(block[486], 0);
    EXPECT_EQ(block[487], 0);
}

TEST(SaveState, SavingIsRepeatable)
{
    fill_machine(3);
    std::vector<uint8_t> a = save_now(), b = save_now();
    EXPECT_EQ(a, b);
    // Loading a state into the machine it came from and saving again must give the same bytes, so
    // no field may be changed on the way in.
    ASSERT_TRUE(state_load(a.data(), a.size()));
    EXPECT_EQ(save_now(), a);
}

// A state taken from one machine and loaded into another reproduces it,
// the core's host pointers staying those of the running program.
TEST(SaveState, LoadIntoAnotherMachine)
{
    fill_machine(4);
    machine_copy original = copy_machine();
    fill_machine(77);
    // This pointer is an address in the running program and would mean nothing in a file. The load
    // must leave it as it is.
    const uint8_t *row = m68ki_cpu.cycle_row;
    ASSERT_TRUE(state_load(original.state.data(), original.state.size()));
    EXPECT_EQ(m68ki_cpu.cycle_row, row);
    // Seeds 4 and 77 give different battery RAM, so the load may raise the dirty flag, which the
    // original had clear. The current value is taken over to leave it out of the comparison.
    original.lines[1] = bus.sram_dirty;
    expect_same_machine(original);
}

TEST(SaveState, BatteryDirtyOnlyWhenBatteryRamChanges)
{
    fill_machine(5);
    std::vector<uint8_t> s = save_now();
    // Changed work RAM alone must not mark the battery RAM as needing to be written out.
    bus.ram[100] ^= 0xFF;
    ASSERT_TRUE(state_load(s.data(), s.size()));
    EXPECT_EQ(bus.sram_dirty, 0);
    // One flipped bit is enough: the load puts the old byte back, so the battery RAM changes and
    // the flag must rise.
    bus.sram[7] ^= 1;
    ASSERT_TRUE(state_load(s.data(), s.size()));
    EXPECT_EQ(bus.sram_dirty, 1);
}

// The state with its FM block replaced by n zero bytes: the fixed size
// plus n, the length at its offset.
std::vector<uint8_t> with_fm_block(const std::vector<uint8_t> &s, uint32_t n)
{
    const size_t old = le32(s, STATE_OFF_FM_LENGTH);
    std::vector<uint8_t> out(s.size() - old + n, 0);
    // Bytes before the block keep their place, the old block is passed over, and what follows
    // moves by n minus the old length. With 809 replaced by 16, the byte at 809 past the block's
    // start lands at 16 past it.
    for (size_t i = 0; i < s.size(); i++) {
        if (i < STATE_OFF_FM) out[i] = s[i];
        else if (i >= STATE_OFF_FM + old) out[i - old + n] = s[i];
    }
    // Written after the copy, which has brought the old length along.
    put_le32(out, STATE_OFF_FM_LENGTH, n);
    return out;
}

TEST(SaveState, RefusedLoadsLeaveTheMachineAlone)
{
    fill_machine(6);
    // Taken from seed 6 while the machine below is filled from seed 8. Their memories differ
    // everywhere, so a load that copies anything before refusing is caught.
    const std::vector<uint8_t> good = save_now();
    const size_t cpu = STATE_OFF_CPU;
    struct refusal {
        const char *name;
        // Gets the whole vector, so a case can change a value, cut the state short or rebuild it.
        std::function<void(std::vector<uint8_t> &)> damage;
    };
    const refusal cases[] = {
        {"magic", [](auto &s) { s[0] = 'X'; }},
        {"version", [](auto &s) { put_le32(s, 4, 2); }},
        {"layout tag", [](auto &s) { put_le32(s, 8, 0x4FCD01F6); }},
        {"one byte short", [](auto &s) { s.pop_back(); }},
        {"one byte extra", [](auto &s) { s.push_back(0); }},
        {"empty", [](auto &s) { s.clear(); }},
        {"header only", [](auto &s) { s.resize(12); }},
        {"FM length over 4096", [](auto &s) { s = with_fm_block(s, 4097); }},
        {"FM length one more than its bytes",
         [](auto &s) { s = with_fm_block(s, 16); put_le32(s, STATE_OFF_FM_LENGTH, 17); }},
        {"FM length one less than its bytes",
         [](auto &s) { s = with_fm_block(s, 16); put_le32(s, STATE_OFF_FM_LENGTH, 15); }},
        {"other CPU model", [cpu](auto &s) { put_le32(s, cpu + 0, 4); }},
        {"stop state", [cpu](auto &s) { put_le32(s, cpu + 376, 4); }},
        {"supervisor word", [cpu](auto &s) { put_le32(s, cpu + 340, 1); }},
        {"master word", [cpu](auto &s) { put_le32(s, cpu + 344, 4); }},
        {"interrupt mask", [cpu](auto &s) { put_le32(s, cpu + 368, 0x800); }},
        {"interrupt level", [cpu](auto &s) { put_le32(s, cpu + 372, 0x701); }},
        {"run mode", [cpu](auto &s) { put_le32(s, cpu + 400, 3); }},
        {"instruction word past 16 bits", [cpu](auto &s) { put_le32(s, cpu + 188, 0x10000); }},
        {"address mask", [cpu](auto &s) { put_le32(s, cpu + 388, 0xFFFFFFFF); }},
        {"status register mask", [cpu](auto &s) { put_le32(s, cpu + 392, 0xFFFF); }},
        // The model's constants are the running core's, never the file's: the
        // core adds them to cycle counts and shifts by them.
        {"reset cycles not the model's", [cpu](auto &s) { put_le32(s, cpu + 416, 0x7FFFFFFF); }},
        {"reset cycles one off", [cpu](auto &s) { put_le32(s, cpu + 416, m68ki_cpu.exception_cycle_row[0] + 1); }},
        {"Bcc.B not-taken extra", [cpu](auto &s) { put_le32(s, cpu + 420, 0x80000000); }},
        {"Bcc.W not-taken extra", [cpu](auto &s) { put_le32(s, cpu + 424, 0x7FFFFFFF); }},
        {"DBcc loop extra", [cpu](auto &s) { put_le32(s, cpu + 428, (uint32_t)-4); }},
        {"DBcc expired extra", [cpu](auto &s) { put_le32(s, cpu + 432, 6); }},
        {"Scc true extra", [cpu](auto &s) { put_le32(s, cpu + 436, 0); }},
        {"MOVEM word shift", [cpu](auto &s) { put_le32(s, cpu + 440, 200); }},
        {"MOVEM long shift", [cpu](auto &s) { put_le32(s, cpu + 444, 200); }},
        {"shift count shift", [cpu](auto &s) { put_le32(s, cpu + 448, 200); }},
        {"RESET instruction extra", [cpu](auto &s) { put_le32(s, cpu + 452, 0xFFFFFFFF); }},
        {"PMMU on a model without one", [cpu](auto &s) { put_le32(s, cpu + 404, 1); }},
        {"PMMU enabled without one", [cpu](auto &s) { put_le32(s, cpu + 408, 1); }},
        {"FPU reset flag", [cpu](auto &s) { put_le32(s, cpu + 412, 2); }},
        // Fields the core holds as fixed bit patterns or small numbers.
        {"source function code", [cpu](auto &s) { put_le32(s, cpu + 172, 8); }},
        {"destination function code", [cpu](auto &s) { put_le32(s, cpu + 176, 0x100); }},
        {"trace word T1", [cpu](auto &s) { put_le32(s, cpu + 332, 0x4000); }},
        {"trace word T0", [cpu](auto &s) { put_le32(s, cpu + 336, 1); }},
        {"instruction mode", [cpu](auto &s) { put_le32(s, cpu + 396, 1); }},
        {"virtual interrupt lines", [cpu](auto &s) { put_le32(s, cpu + 456, 0x100); }},
        {"NMI pending", [cpu](auto &s) { put_le32(s, cpu + 460, 2); }},
        {"VDP line past the frame", [](auto &s) { put_le32(s, VDP_LINE, 313); }},
        {"VDP line negative", [](auto &s) { put_le32(s, VDP_LINE, 0xFFFFFFFF); }},
        {"line counter past 8 bits", [](auto &s) { put_le32(s, VDP_HINT, 256); }},
        {"line counter negative", [](auto &s) { put_le32(s, VDP_HINT, 0x80000000); }},
        {"Z80 interrupt mode 3", [](auto &s) { s[Z80_IM] = 3; }},
        {"Z80 bank past 24 bits", [](auto &s) { put_le32(s, Z80_BANK, 0x1000000); }},
        {"Z80 bank off its 32 KB step", [](auto &s) { put_le32(s, Z80_BANK, 0xFF8001); }},
        {"Z80 cycle debt a whole cycle", [](auto &s) { put_double(s, Z80_DEBT, 1.0); }},
        {"Z80 cycle debt not a number", [](auto &s) { put_double(s, Z80_DEBT, NAN); }},
        {"timer A past its longest",
         [](auto &s) { put_le32(s, after_fm(s, SND_TIMER_A), TIMER_MAX + 1); }},
        {"timer B below stopped", [](auto &s) { put_le32(s, after_fm(s, SND_TIMER_B), (uint32_t)-2); }},
        {"PSG counter not a number", [](auto &s) { put_double(s, after_fm(s, SND_PSG + 16), NAN); }},
        {"PSG counter past the longest period",
         [](auto &s) { put_double(s, after_fm(s, SND_PSG + 40), 4096.5); }},
        {"YM phase a whole sample", [](auto &s) { put_double(s, after_fm(s, SND_YM_PHASE), 1.0); }},
        {"resampler position", [](auto &s) { put_double(s, after_fm(s, SND_RESAMPLE), 1024.5); }},
        {"left sample", [](auto &s) { put_le32(s, after_fm(s, SND_PREV_L), (1 << 20) + 1); }},
        {"right sample", [](auto &s) { put_le32(s, after_fm(s, SND_PREV_R), (uint32_t)(-(1 << 20) - 1)); }},
        {"overrun past a frame",
         [](auto &s) { put_le32(s, after_fm(s, DRV_OVERRUN), MACHINE_OVERRUN_MAX + 1); }},
        {"overrun below minus a frame",
         [](auto &s) { put_le32(s, after_fm(s, DRV_OVERRUN), (uint32_t)(-MACHINE_OVERRUN_MAX - 1)); }},
        {"FM length one less than the chip's block",
         [](auto &s) { put_le32(s, STATE_OFF_FM_LENGTH, le32(s, STATE_OFF_FM_LENGTH) - 1); }},
        {"FM length one more than the chip's block",
         [](auto &s) { put_le32(s, STATE_OFF_FM_LENGTH, le32(s, STATE_OFF_FM_LENGTH) + 1); }},
    };
    for (const refusal &r : cases) {
        fill_machine(8);
        bus.sram_dirty = 0;
        // Copied before the load, as the state must be checked in full, and before the damage
        // runs, which only touches its own copy of the good bytes.
        machine_copy before = copy_machine();
        std::vector<uint8_t> bad = good;
        r.damage(bad);
        EXPECT_FALSE(state_load(bad.data(), bad.size())) << r.name;
        expect_same_machine(before);
        // The refused state holds other battery RAM, so a flag raised early would show here.
        EXPECT_EQ(bus.sram_dirty, 0) << r.name;
    }
}

// The other side of the refusals: values on the edge must load, and fields that are masked instead
// of checked must come back cut to their width. When a limit changes, both tests have to follow.
TEST(SaveState, ValuesAtTheirLimitsLoad)
{
    fill_machine(10);
    // The largest FM length a load accepts. It need not equal the chip's own 809, as long as the
    // length and the size of the state agree.
    std::vector<uint8_t> s = with_fm_block(save_now(), 4096);
    ASSERT_EQ(s.size(), STATE_FIXED_SIZE + 4096);
    const size_t cpu = STATE_OFF_CPU;
    // The highest stop state. The writes below put other 68000 fields at the top value they may
    // hold, such as 4 for the supervisor word and 0x700 for the interrupt mask.
    put_le32(s, cpu + 376, 3);
    put_le32(s, cpu + 340, 4);
    put_le32(s, cpu + 344, 2);
    put_le32(s, cpu + 368, 0x700);
    put_le32(s, cpu + 372, 0x700);
    put_le32(s, cpu + 400, 2);
    put_le32(s, cpu + 188, 0xFFFF);
    // The value must be the running core's own figure, so it is read from its table and not
    // written as a number.
    put_le32(s, cpu + 416, m68ki_cpu.exception_cycle_row[0]);  // a reset waiting to be charged
    put_le32(s, cpu + 172, 7);
    put_le32(s, cpu + 176, 7);
    put_le32(s, cpu + 332, 0x8000);
    put_le32(s, cpu + 336, 0x4000);
    put_le32(s, cpu + 412, 1);
    put_le32(s, cpu + 456, 0xFF);
    put_le32(s, cpu + 460, 1);
    // Not refused, although a line is 0 or 1: any set bits load as 1.
    s[STATE_OFF_Z80_RESET] = 0xFF;
    // Every masked field of the VDP, Z80 and PSG records at all ones; the
    // range-checked ones at the edge of their range.
    std::memset(&s[STATE_OFF_VDP + 65536], 0xFF, 128 + 80);  // CRAM, VSRAM
    put_le32(s, VDP_ADDRESS, 0xFFFFFFFF);                     // address, code, second word
    s[VDP_ADDRESS + 4] = 0xFF;                                // fill
    put_le32(s, VDP_STATUS, 0xFFFF);
    // The last line a load accepts, one below the refused 313.
    put_le32(s, VDP_LINE, 312);
    put_le32(s, VDP_HINT, 255);
    s[STATE_OFF_VDP + 65788] = s[STATE_OFF_VDP + 65789] = 0xFF;  // pending interrupts
    s[Z80_IM] = 2;
    // The highest bank below 24 bits that is a multiple of 0x8000.
    put_le32(s, Z80_BANK, 0xFF8000);
    put_le32(s, after_fm(s, SND_TIMER_A), TIMER_MAX);
    // Minus one stands for a stopped timer and is the lowest value allowed.
    put_le32(s, after_fm(s, SND_TIMER_B), (uint32_t)-1);
    std::memset(&s[after_fm(s, SND_PSG)], 0xFF, 12);  // periods, noise, attenuations
    put_le32(s, after_fm(s, SND_PSG + 68), 0xFFFFFFFF); // latch
    put_le32(s, after_fm(s, SND_PREV_L), 1 << 20);
    // The overrun may be negative, down to one whole frame. The refusal test covers one step past
    // either end.
    put_le32(s, after_fm(s, DRV_OVERRUN), (uint32_t)-MACHINE_OVERRUN_MAX);
    // The checks below read the live machine, so they mean nothing unless this load succeeded.
    ASSERT_TRUE(state_load(s.data(), s.size()));
    EXPECT_EQ(m68ki_cpu.stop_state, 3u);
    EXPECT_EQ(m68ki_cpu.s_word, 4u);
    EXPECT_EQ(m68ki_cpu.m_word, 2u);
    EXPECT_EQ(m68ki_cpu.int_mask, 0x700u);
    EXPECT_EQ(m68ki_cpu.ir, 0xFFFFu);
    EXPECT_EQ(m68ki_cpu.reset_cycles, m68ki_cpu.exception_cycle_row[0]);
    EXPECT_EQ(m68ki_cpu.virq_lines, 0xFFu);
    EXPECT_EQ(m68ki_cpu.nmi_pending, 1u);
    EXPECT_EQ(bus.z80_reset, 1);  // a line is one bit
    // All ones are masked to the bits a colour has, three for each of its three parts: 0xFFFF
    // becomes 0x0EEE. Vertical scroll keeps 11 bits.
    for (int i = 0; i < 64; i++) EXPECT_EQ(vdp.cram[i], 0x0EEE);
    for (int i = 0; i < 40; i++) EXPECT_EQ(vdp.vsram[i], 0x07FF);
    EXPECT_EQ(vdp.address, 0xFFFF);
    // The code keeps six bits, and the second-word flag that was filled along with it comes back
    // as one.
    EXPECT_EQ(vdp.code, 0x3F);
    EXPECT_EQ(vdp.second_pending, 1);
    EXPECT_EQ(vdp.fill_pending, 1);
    // Only two bits of the stored status survive the load, out of the 16 that were set.
    EXPECT_EQ(vdp.status, 0x60);
    EXPECT_EQ(vdp.line, 312);
    EXPECT_EQ(vdp.hint_counter, 255);
    EXPECT_EQ(vdp.vint_pending, 1);
    EXPECT_EQ(vdp.hint_pending, 1);
    EXPECT_EQ(z80::cpu.im, 2);
    EXPECT_EQ(z80::bank, 0xFF8000u);
    EXPECT_EQ(sound_fm_timers()[0], TIMER_MAX);
    EXPECT_EQ(sound_fm_timers()[1], -1);
    // A tone period keeps ten bits, the noise register three and each attenuation four.
    for (int c = 0; c < 3; c++) EXPECT_EQ(psg.period[c], 0x3FF);
    EXPECT_EQ(psg.noise, 7);
    for (int c = 0; c < 4; c++) EXPECT_EQ(psg.atten[c], 15);
    EXPECT_EQ(psg.latch, 7);
    EXPECT_EQ(sound_prev_l, 1 << 20);
    EXPECT_EQ(machine_overrun, -MACHINE_OVERRUN_MAX);
    // The overrun is a global that the load has set to a whole frame. It is cleared so that tests
    // run later do not start with it.
    machine_overrun = 0;
}

TEST(SaveState, StreamStopsAtCapacity)
{
    uint8_t buf[8] = {}, data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Starts at position 0 with room for 8 bytes, in save mode and with ok set.
    state_stream s = {buf, 0, sizeof buf, STATE_SAVE, 1};
    state_io(&s, data, 5);
    EXPECT_EQ(s.position, 5u);
    // Five bytes are in, and four more would need nine. The call must refuse them as a whole: no
    // part is written, ok drops to 0 and the position stays at 5.
    state_io(&s, data, 4);
    EXPECT_EQ(s.ok, 0);
    EXPECT_EQ(s.position, 5u);
    // One byte would still fit, but a failed stream stays failed. Callers can therefore make a row
    // of calls and look at ok once at the end.
    state_io(&s, data, 1);
    EXPECT_EQ(s.position, 5u);  // nothing moves once failed
    EXPECT_EQ(buf[5], 0);
    // Loading from position 3 gives the fourth and fifth bytes saved above, 4 and 5.
    state_stream l = {buf, 3, sizeof buf, STATE_LOAD, 1};
    uint8_t got[2] = {};
    state_io(&l, got, 2);
    EXPECT_EQ(got[0], 4);
    EXPECT_EQ(got[1], 5);
    state_stream huge = {buf, 4, sizeof buf, STATE_LOAD, 1};
    // Position 4 plus this size wraps round to 1, which looks as if it fits in 8. The size has to
    // be compared with the room left, not added to the position first.
    state_io(&huge, got, SIZE_MAX - 2);
    EXPECT_EQ(huge.ok, 0);
}

}  // namespace
