/*
** The memory map. Owns `bus` and the six 68000 memory callbacks; decodes a
** 24-bit address into ROM, battery RAM, work RAM, the Z80 area, the control
** lines and the device ports. ROM and work-RAM words take the direct path
** before any other decoding because nearly every CPU access is one of them.
*/
#include "bus.h"

#include "console_devices.h"
#include "io.h"

#include <cstring>

bus_state bus;

namespace {

inline bool in_sram(uint32_t a) { return bus.sram_mapped && a >= 0x200000 && a <= 0x207FFF; }
inline bool in_vdp(uint32_t a) { return a >= 0xC00000 && a <= 0xC0001F; }

} // namespace

uint32_t bus_read8(uint32_t address)
{
    uint32_t a = address & 0xFFFFFF;
    if (in_sram(a)) return (a & 1) ? bus.sram[(a - 0x200000) >> 1] : 0xFF;
    if (a < 0x300000) return bus.rom[a];
    if (a < 0x400000) return 0xFF;
    if (a >= 0xE00000) return bus.ram[a & 0xFFFF];
    if (in_vdp(a)) return vdp_read8(a) & 0xFF;
    if (a >= 0xA00000 && a <= 0xA03FFF) return bus.zram[a & 0x1FFF];
    if (a >= 0xA04000 && a <= 0xA05FFF) return ym_read();
    if (a >= 0xA10000 && a <= 0xA1001F) return io_read8(a);
    /* The Z80 answers 0 here only while it is stopped on the 68000's request. */
    if (a == 0xA11100) return (bus.z80_busreq && !bus.z80_reset) ? 0 : 1;
    if (a == 0xA11101) return 0;
    return 0xFF;
}

void bus_write8(uint32_t address, uint32_t value)
{
    uint32_t a = address & 0xFFFFFF;
    uint8_t v = (uint8_t)value;
    if (a >= 0xE00000) {
        bus.ram[a & 0xFFFF] = v;
    } else if (in_sram(a)) {
        if (a & 1) {
            bus.sram[(a - 0x200000) >> 1] = v;
            bus.sram_dirty = 1;
        }
    } else if (in_vdp(a)) {
        vdp_write8(a, v);
    } else if (a >= 0xA00000 && a <= 0xA0FFFF) {
        if (a <= 0xA03FFF) bus.zram[a & 0x1FFF] = v;
        else if (a <= 0xA05FFF) ym_write((int)(a & 3), v);
        else if (a == 0xA07F11) psg_write(v);
    } else if (a >= 0xA10000 && a <= 0xA1001F) {
        io_write8(a, v);
    } else if (a == 0xA11100) {
        bus.z80_busreq = v & 1;
    } else if (a == 0xA11200) {
        bus.z80_reset = (v & 1) ? 0 : 1;
    } else if (a == 0xA130F1) {
        bus.sram_mapped = v & 1;
    }
}

uint32_t bus_read16(uint32_t address)
{
    uint32_t a = address & 0xFFFFFE;
    if (a < 0x300000 && !in_sram(a)) return ((uint32_t)bus.rom[a] << 8) | bus.rom[a + 1];
    if (a >= 0xE00000) {
        uint32_t i = a & 0xFFFF;
        return ((uint32_t)bus.ram[i] << 8) | bus.ram[i + 1];
    }
    if (in_vdp(a)) return vdp_read16(a) & 0xFFFF;
    if (a >= 0xA00000 && a <= 0xA0FFFF) {
        /* The Z80 side is 8 bits wide: the even byte shows in both halves. */
        uint32_t b = bus_read8(a);
        return (b << 8) | b;
    }
    return (bus_read8(a) << 8) | bus_read8(a + 1);
}

void bus_write16(uint32_t address, uint32_t value)
{
    uint32_t a = address & 0xFFFFFE;
    if (a >= 0xE00000) {
        uint32_t i = a & 0xFFFF;
        bus.ram[i] = (uint8_t)(value >> 8);
        bus.ram[i + 1] = (uint8_t)value;
    } else if (in_vdp(a)) {
        vdp_write16(a, value & 0xFFFF);
    } else if (a == 0xA11100 || a == 0xA11200 || (a >= 0xA00000 && a <= 0xA0FFFF)) {
        bus_write8(a, value >> 8);
    } else {
        bus_write8(a, value >> 8);
        bus_write8(a + 1, value);
    }
}

/* ROM below battery RAM's window: never anything else. */
const uint8_t *m68k_fetch_base = bus.rom;
uint32_t m68k_fetch_limit = 0x200000;
/* Work RAM, mirrored through the top 2 MB. */
uint8_t *m68k_ram_base = bus.ram;
uint32_t m68k_ram_start = 0xE00000, m68k_ram_span = 0x200000, m68k_ram_mask = 0xFFFF;

uint32_t m68k_read_memory_8(uint32_t address) { return bus_read8(address); }
uint32_t m68k_read_memory_16(uint32_t address) { return bus_read16(address); }
uint32_t m68k_read_memory_32(uint32_t address)
{
    /* Both words in work RAM or both in ROM: one load. */
    uint32_t a = address & 0xFFFFFE;
    uint32_t v;
    if (a >= 0xE00000 && (a & 0xFFFF) < 0xFFFE) {
        std::memcpy(&v, bus.ram + (a & 0xFFFF), 4);
        return __builtin_bswap32(v);
    }
    if (a < 0x300000 - 2 && !in_sram(a) && !in_sram(a + 2)) {
        std::memcpy(&v, bus.rom + a, 4);
        return __builtin_bswap32(v);
    }
    return (bus_read16(address) << 16) | bus_read16(address + 2);
}
void m68k_write_memory_8(uint32_t address, uint32_t value) { bus_write8(address, value); }
void m68k_write_memory_16(uint32_t address, uint32_t value) { bus_write16(address, value); }
void m68k_write_memory_32(uint32_t address, uint32_t value)
{
    bus_write16(address, value >> 16);
    bus_write16(address + 2, value);
}
uint32_t m68k_read_disassembler_8(uint32_t address) { return bus_read8(address); }
uint32_t m68k_read_disassembler_16(uint32_t address) { return bus_read16(address); }
uint32_t m68k_read_disassembler_32(uint32_t address) { return m68k_read_memory_32(address); }
