// The line position a test gives the VDP through its hooks, in place of
// the machine driver's clock.
#ifndef SV_TEST_LINE_KNOBS_H
#define SV_TEST_LINE_KNOBS_H

#include "vdp.h"

struct line_knobs {
    int cycles_in_line; // cycles_in_line's answer
};
inline line_knobs line_knob;

inline int knob_cycles_in_line(void) { return line_knob.cycles_in_line; }

// Clears the knob and puts it behind the VDP's line-position hook.
inline void use_line_knobs(void)
{
    line_knob = line_knobs{};
    vdp_hooks.cycles_in_line = knob_cycles_in_line;
}

#endif
