/*
** Interim devices for the memory map: the VDP ports, the YM2612 and the
** PSG do nothing yet but answer like an idle chip and count what reaches
** them. Each device module replaces its part of this file.
*/
#include "console_devices.h"
#include "console_standins.h"

standin_counts standin_calls;

uint32_t vdp_read8(uint32_t address)
{
    standin_calls.vdp_read8++;
    standin_calls.last_address = address;
    return 0xFF;
}

uint32_t vdp_read16(uint32_t address)
{
    standin_calls.vdp_read16++;
    standin_calls.last_address = address;
    return 0xFFFF;
}

void vdp_write8(uint32_t address, uint32_t value)
{
    standin_calls.vdp_write8++;
    standin_calls.last_address = address;
    standin_calls.last_value = value;
}

void vdp_write16(uint32_t address, uint32_t value)
{
    standin_calls.vdp_write16++;
    standin_calls.last_address = address;
    standin_calls.last_value = value;
}

uint8_t ym_read(void)
{
    standin_calls.ym_read++;
    return 0;
}

void ym_write(int port, uint8_t value)
{
    standin_calls.ym_write++;
    standin_calls.last_address = (uint32_t)port;
    standin_calls.last_value = value;
}

void psg_write(uint8_t value)
{
    standin_calls.psg_write++;
    standin_calls.last_value = value;
}
