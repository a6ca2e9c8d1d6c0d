/*
** The console's memory map: the 68000's view of cartridge ROM, battery RAM,
** work RAM, the VDP ports, the Z80 area, the sound chips, the I/O ports and
** the Z80 control lines. All console memory lives in `bus`.
*/
#ifndef SV_BUS_H
#define SV_BUS_H

#include <cstdint>

#include "m68k.h"

enum {
    BUS_ROM_SIZE = 3145728,
    BUS_RAM_SIZE = 65536,
    BUS_SRAM_SIZE = 16384,
    BUS_ZRAM_SIZE = 8192,
};

struct bus_state {
    uint8_t rom[BUS_ROM_SIZE];   /* file order, big-endian words */
    uint8_t ram[BUS_RAM_SIZE];   /* 0xE00000-0xFFFFFF, index = address & 0xFFFF */
    uint8_t sram[BUS_SRAM_SIZE]; /* one byte per odd address from 0x200001 */
    uint8_t sram_mapped;         /* battery RAM answers at 0x200000-0x207FFF */
    uint8_t sram_dirty;          /* set by every battery RAM write; the shell clears it */
    uint8_t zram[BUS_ZRAM_SIZE];
    uint8_t z80_busreq;          /* bit 0 of the last byte written to 0xA11100 */
    uint8_t z80_reset;           /* 1 = Z80 held in reset */
};

extern bus_state bus;

/* Only the low 24 bits of an address count. Word accesses ignore bit 0. */
uint32_t bus_read8(uint32_t address);
uint32_t bus_read16(uint32_t address);
void bus_write8(uint32_t address, uint32_t value);
void bus_write16(uint32_t address, uint32_t value);

/* bus.cpp defines the 68000 core's six memory callbacks (declared in
** m68k.h). A program links either these or a test bus that defines the
** same names, never both. */
uint32_t m68k_read_disassembler_8(uint32_t address);
uint32_t m68k_read_disassembler_16(uint32_t address);
uint32_t m68k_read_disassembler_32(uint32_t address);

#endif
