/*
** m68k_bench: speed of the 68000 interpreter on a fixed loop of the kind of
** code games run (moves through address registers, table lookups, adds,
** compares, short branches, a subroutine call and a DBF loop), run in
** slices of a scan line's length over the flat bus.
**
**   m68k_bench [--smoke]
**
** Prints "68000: N emulated MHz" (emulated cycles per wall second / 1e6),
** then the same with code and data straight from memory, as the console's
** bus lets the core reach ROM and work RAM ("68000, memory read and written
** directly: N").
** --smoke runs a tiny amount, for CI; nothing here asserts a speed.
*/
#include "flat_bus.h"
#include "m68k.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const uint32_t CODE = 0x1000;
const uint32_t STACK = 0x10000;
const int32_t SLICE = 488;  // cycles of one scan line

// The loop, at CODE. Branch displacements count from the opcode + 2.
const uint16_t program[] = {
    // outer:
    0x41F8, 0x2000,  // 1000 LEA     $2000.W,A0       source words
    0x43F8, 0x3000,  // 1004 LEA     $3000.W,A1       output longs
    0x45F8, 0x4000,  // 1008 LEA     $4000.W,A2       object record
    0x47F8, 0x5000,  // 100C LEA     $5000.W,A3       lookup table
    0x7E63,          // 1010 MOVEQ   #99,D7
    // inner:
    0x3018,          // 1012 MOVE.W  (A0)+,D0
    0xD240,          // 1014 ADD.W   D0,D1
    0x22C1,          // 1016 MOVE.L  D1,(A1)+
    0x0C40, 0x0100,  // 1018 CMPI.W  #$100,D0
    0x6D02,          // 101C BLT.S   1020
    0x9440,          // 101E SUB.W   D0,D2
    0x5243,          // 1020 ADDQ.W  #1,D3
    0x182A, 0x0004,  // 1022 MOVE.B  4(A2),D4
    0x0244, 0x00FF,  // 1026 ANDI.W  #$FF,D4
    0xE54C,          // 102A LSL.W   #2,D4
    0x3A33, 0x4000,  // 102C MOVE.W  0(A3,D4.W),D5
    0x4A45,          // 1030 TST.W   D5
    0x6702,          // 1032 BEQ.S   1036
    0xDC85,          // 1034 ADD.L   D5,D6
    0x6110,          // 1036 BSR.S   1048
    0xB27C, 0x7FFF,  // 1038 CMP.W   #$7FFF,D1
    0x6302,          // 103C BLS.S   1040
    0x4241,          // 103E CLR.W   D1
    0x51CF, 0xFFD0,  // 1040 DBF     D7,1012
    0x60BA,          // 1044 BRA.S   1000
    0x4E71,          // 1046 NOP     (not reached)
    // sub:
    0x302A, 0x0006,  // 1048 MOVE.W  6(A2),D0
    0xD06A, 0x0008,  // 104C ADD.W   8(A2),D0
    0x3540, 0x0006,  // 1050 MOVE.W  D0,6(A2)
    0x4E75,          // 1054 RTS
};

void load(void)
{
    flat_bus_reset();
    flat_cpu_start(STACK, CODE);
    for (size_t i = 0; i < sizeof program / sizeof program[0]; i++)
        flat_poke16(CODE + 2 * (uint32_t)i, program[i]);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < 100; i++) {
        seed = seed * 1103515245 + 12345;
        flat_poke16(0x2000 + 2 * i, (seed >> 16) & 0x1FF);
    }
    for (uint32_t i = 0; i < 0x400; i += 2)
        flat_poke16(0x5000 + i, (i * 7) & 0x3F);
    flat_poke16(0x4004, 0x5A00);
    flat_poke16(0x4008, 3);
    m68k_set_reg(M68K_REG_SR, 0x2700);
}

/* Emulated MHz of one run of the loop from its start. */
double emulated_mhz(int64_t target, bool direct)
{
    load();
    if (direct) {
        m68k_fetch_limit = 1u << 24;
        m68k_ram_start = 0, m68k_ram_span = 1u << 24, m68k_ram_mask = 0xFFFFFF;
    }
    auto t0 = std::chrono::steady_clock::now();
    int64_t cycles = 0;
    while (cycles < target)
        cycles += m68k_execute(SLICE);
    auto t1 = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(t1 - t0).count();
    if (seconds <= 0)
        seconds = 1e-9;
    return (double)cycles / seconds / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int64_t target = smoke ? 1000000 : 1500000000;

    std::printf("68000: %.0f emulated MHz\n", emulated_mhz(target, false));
    std::printf("68000, memory read and written directly: %.0f emulated MHz\n", emulated_mhz(target, true));

    // A figure is only worth something if the loop ran as written.
    uint32_t pc = m68k_get_reg(nullptr, M68K_REG_PC);
    uint32_t sp = m68k_get_reg(nullptr, M68K_REG_A7);
    bool in_loop = pc >= CODE && pc < CODE + sizeof program && (sp == STACK || sp == STACK - 4);
    if (!in_loop || m68k_get_reg(nullptr, M68K_REG_D3) == 0) {
        std::fprintf(stderr, "m68k_bench: the loop went astray (pc %06X, a7 %06X)\n", pc, sp);
        return 1;
    }
    return 0;
}
