/*
** Interim versions of the HD renderer's motion hook, the widescreen frame
** step and the game patches' table, for the machine driver until their
** owners exist. Each counts its calls for tests; each owner deletes its
** part of this file.
*/
#include "machine_standins.h"
#include "recomp.h"

machine_standin_counts machine_standin_calls;

/* STAND-IN for the HD renderer's motion hook. */
void motion_block(uint32_t address)
{
    machine_standin_calls.motion_blocks++;
    if (machine_standin_calls.on_block) machine_standin_calls.on_block(address);
}

/* STAND-IN for the widescreen overrides' frame step. */
void widescreen_frame(void)
{
    machine_standin_calls.widescreen_frames++;
}

/* STAND-IN for the game patches: no patched instruction. */
native_routine patched_fn(uint32_t address)
{
    (void)address;
    return nullptr;
}
