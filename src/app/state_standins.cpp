/*
** Interim versions of the three clear calls made after a state load, for
** trackers that are not built yet. Goes away as the owners arrive.
*/
#include "savestate.h"

/* STAND-INS for the motion, effects and combat trackers. */
void motion_reset(void) {}
void fx_clear(void) {}
void combat_clear(void) {}
