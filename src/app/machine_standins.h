/*
** Services the machine driver calls whose owners are not built yet: the
** HD renderer's motion hook, the widescreen frame step and the game
** patches' table. Each keeps its
** owner's name; the owner's header replaces this one.
*/
#ifndef SV_MACHINE_STANDINS_H
#define SV_MACHINE_STANDINS_H

#include <cstdint>

/* ---- HD renderer ---- */
void motion_block(uint32_t address);

/* ---- widescreen overrides ---- */
void widescreen_frame(void);

/* Counts for tests: what the stand-ins were asked. */
struct machine_standin_counts {
    int motion_blocks, widescreen_frames;
    void (*on_block)(uint32_t address); /* sees every motion_block call */
};
extern machine_standin_counts machine_standin_calls;

#endif
