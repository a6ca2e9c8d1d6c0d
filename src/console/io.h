/*
** I/O area 0xA10000-0xA1001F: the version register and the data and
** control registers of the three ports, with 3-button pads on ports 1-2.
*/
#ifndef SV_IO_H
#define SV_IO_H

#include <cstdint>

/* The pad word of a 3-button pad and its buttons, 1 = pressed. */
typedef uint16_t pad_bits;
enum : uint16_t {
    PAD_UP = 0x01, PAD_DOWN = 0x02, PAD_LEFT = 0x04, PAD_RIGHT = 0x08,
    PAD_B = 0x10, PAD_C = 0x20, PAD_A = 0x40, PAD_START = 0x80,
};

/* Data registers of ports 1-3, then their control registers (a set bit
** makes that data bit an output). */
extern uint8_t io[6];
/* Buttons of pads 1 and 2, written by the shell before every frame. */
extern pad_bits pad_state[2];

/* Only address bits 0-4 are decoded. */
uint8_t io_read8(uint32_t address);
void io_write8(uint32_t address, uint32_t value);

#endif
