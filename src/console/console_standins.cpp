/*
** Call counts once kept by the interim devices of the memory map. Every
** device now has its module; only the counter record is left.
*/
#include "console_devices.h"
#include "console_standins.h"

standin_counts standin_calls;
