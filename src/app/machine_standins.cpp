/*
** Interim version of the HD renderer's motion hook, for the machine driver
** until its owner exists. It counts its calls for tests.
*/
#include "machine_standins.h"

machine_standin_counts machine_standin_calls;

/* STAND-IN for the HD renderer's motion hook. */
void motion_block(uint32_t address)
{
    machine_standin_calls.motion_blocks++;
    if (machine_standin_calls.on_block) machine_standin_calls.on_block(address);
}
