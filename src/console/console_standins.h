/*
** Call counts of the interim devices, so tests can see where the memory
** map sends an access. Goes away with console_standins.cpp.
*/
#ifndef SV_CONSOLE_STANDINS_H
#define SV_CONSOLE_STANDINS_H

#include <cstdint>

struct standin_counts {
    int ym_read, ym_write, psg_write;
    uint32_t last_address, last_value;
};

extern standin_counts standin_calls;

#endif
