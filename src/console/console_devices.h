/*
** Entry points of the console devices that the memory map reaches: the VDP
** ports (vdp_ports.cpp), the YM2612 and the PSG (the sound module).
*/
#ifndef SV_CONSOLE_DEVICES_H
#define SV_CONSOLE_DEVICES_H

#include <cstdint>

/* VDP ports 0xC00000-0xC0001F. */
uint32_t vdp_read8(uint32_t address);
uint32_t vdp_read16(uint32_t address);
void vdp_write8(uint32_t address, uint32_t value);
void vdp_write16(uint32_t address, uint32_t value);

/* YM2612: status read; register write on port 0-3. */
uint8_t ym_read(void);
void ym_write(int port, uint8_t value);

/* PSG: one byte written to its port. */
void psg_write(uint8_t value);

#endif
