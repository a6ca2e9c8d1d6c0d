// Boots the test cartridge for the composition tests (hd_test_util.h).
#include "hd_test_util.h"

#include "hd_bookkeeping.h"
#include "hd_compose.h"
#include "machine.h"
#include "machine_test_util.h"
#include "motion.h"
#include "vdp.h"
#include "widescreen.h"

#include <cstring>

// Layers the renderer's set-up over a plain machine boot: options, patches and hooks go on after
// machine_test_boot, which itself restores defaults and resets the machine, and the unhook step
// ends in the same restore.
bool hd_test_boot(int widescreen)
{
    if (!machine_test_boot("us"))
        return false;
    // Zeroing first drops whatever options an earlier test left set.
    std::memset(&vdp_opts, 0, sizeof vdp_opts);
    vdp_opts.capture = 1;
    vdp_opts.widescreen = widescreen;
    widescreen_patches(widescreen);
    machine_block_hook = motion_block;
    vdp_hooks.player_entries = motion_player_entries;
    vdp_hooks.entry_owner = motion_entry_owner;
    motion_reset();
    hd_bookkeeping_reset();
    vdp_color_refresh();
    return true;
}

void hd_test_unhook(void)
{
    widescreen_patches(0);
    machine_block_hook = nullptr;
    machine_test_restore();
    hd_water = 0;
}
