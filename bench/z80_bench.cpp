/*
** Z80 core speed: a sound-driver-like loop (loads, ALU, indexed access,
** CB ops, calls, stack, DJNZ and a short LDIR) over a flat 64 KB RAM through
** the ordinary callbacks. Prints "z80: N emulated MHz"; --smoke runs briefly.
*/
#include "z80.h"

#include <chrono>
#include <cstdio>
#include <cstring>

static uint8_t bench_ram[65536];

static uint8_t bench_read(void *, uint16_t a) { return bench_ram[a]; }
static void bench_write(void *, uint16_t a, uint8_t v) { bench_ram[a] = v; }
static uint8_t bench_in(z80_cpu *, uint16_t) { return 0xFF; }
static void bench_out(z80_cpu *, uint16_t, uint8_t) {}

static const uint8_t bench_prog[] = {
    0x31, 0x00, 0xF0,        /* 0000 LD SP,F000h */
    0xDD, 0x21, 0x00, 0x80,  /* 0003 LD IX,8000h */
    0x21, 0x00, 0x40,        /* 0007 LD HL,4000h */
    0x11, 0x00, 0x50,        /* 000A LD DE,5000h */
    0x06, 0x10,              /* 000D LD B,16 */
    0x7E,                    /* 000F LD A,(HL) */
    0x81,                    /* 0010 ADD A,C */
    0x12,                    /* 0011 LD (DE),A */
    0x23,                    /* 0012 INC HL */
    0x13,                    /* 0013 INC DE */
    0xDD, 0xAE, 0x03,        /* 0014 XOR (IX+3) */
    0xDD, 0x77, 0x04,        /* 0017 LD (IX+4),A */
    0xCB, 0x01,              /* 001A RLC C */
    0xCB, 0x5F,              /* 001C BIT 3,A */
    0xC5,                    /* 001E PUSH BC */
    0xCD, 0x31, 0x00,        /* 001F CALL 0031h */
    0xC1,                    /* 0022 POP BC */
    0x10, 0xEA,              /* 0023 DJNZ 000Fh */
    0x01, 0x08, 0x00,        /* 0025 LD BC,8 */
    0xED, 0xB0,              /* 0028 LDIR */
    0xE6, 0x7F,              /* 002A AND 7Fh */
    0x20, 0x00,              /* 002C JR NZ,+0 */
    0xC3, 0x07, 0x00,        /* 002E JP 0007h */
    0x08,                    /* 0031 EX AF,AF' */
    0x3C,                    /* 0032 INC A */
    0x08,                    /* 0033 EX AF,AF' */
    0x80,                    /* 0034 ADD A,B */
    0xC9,                    /* 0035 RET */
};

int main(int argc, char **argv)
{
    bool smoke = argc > 1 && strcmp(argv[1], "--smoke") == 0;
    uint64_t target = smoke ? 1000000 : 2000000000;

    memcpy(bench_ram, bench_prog, sizeof bench_prog);
    for (int k = 0; k < 0x1000; k++)
        bench_ram[0x4000 + k] = (uint8_t)(k * 37 + 11);
    z80_cpu z;
    z80_init(&z);
    z.read = bench_read;
    z.write = bench_write;
    z.in = bench_in;
    z.out = bench_out;

    uint64_t done = 0;
    auto t0 = std::chrono::steady_clock::now();
    while (done < target) {
        uint32_t start = z.cycles;
        for (int k = 0; k < 1000; k++)
            z80_step(&z);
        done += (uint32_t)(z.cycles - start);
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (z.pc > sizeof bench_prog) {
        fprintf(stderr, "z80_bench: program left its loop at %04X\n", z.pc);
        return 1;
    }
    printf("z80: %.0f emulated MHz\n", done / secs / 1e6);
    return 0;
}
