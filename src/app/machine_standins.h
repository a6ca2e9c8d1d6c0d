/*
** The service the machine driver calls whose owner is not built yet: the
** HD renderer's motion hook. It keeps its owner's name; the owner's header
** replaces this one.
*/
#ifndef SV_MACHINE_STANDINS_H
#define SV_MACHINE_STANDINS_H

#include <cstdint>

/* ---- HD renderer ---- */
void motion_block(uint32_t address);

/* Counts for tests: what the stand-ins were asked. */
struct machine_standin_counts {
    int motion_blocks;
    void (*on_block)(uint32_t address); /* sees every motion_block call */
};
extern machine_standin_counts machine_standin_calls;

#endif
