// Shared set-up of the tests that compose the test cartridge's pictures:
// the cartridge booted with the VDP's capture on and its sprite owners
// watched, as the program runs it with the HD renderer.
#ifndef SV_HD_TEST_UTIL_H
#define SV_HD_TEST_UTIL_H

/* Boots the us cartridge with `widescreen` extra columns (0 for none), the
** VDP capturing, the owner routines watched and the frame bookkeeping,
** motion and colour table fresh. False when the cartridge is missing. */
bool hd_test_boot(int widescreen);
/* Undoes it: widescreen patches off, the block hook gone, water off and the
** driver's options back. */
void hd_test_unhook(void);

#endif
