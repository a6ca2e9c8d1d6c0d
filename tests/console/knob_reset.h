// A reset VDP with zeroed options, the capture on and every hook behind a
// test knob.
#ifndef SV_TEST_KNOB_RESET_H
#define SV_TEST_KNOB_RESET_H

#include "line_knobs.h"
#include "owner_knobs.h"
#include "pack_knobs.h"
#include "vdp.h"

#include <cstring>

inline void vdp_reset_with_knobs(void)
{
    vdp_reset();
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    use_line_knobs();
    use_owner_knobs();
    use_pack_knobs();
    vdp_opts.capture = 1;
    vdp_color_refresh();
}

#endif
