// Shared set-up of the machine tests: boots a fixture cartridge, reads the
// console's memory, hashes the machine and drives pad 1 by a fixed pattern.
#ifndef SV_MACHINE_TEST_UTIL_H
#define SV_MACHINE_TEST_UTIL_H

#include <cstdint>

/* Loads the fixture image of that version and resets the console with the
** driver's options at their defaults, no hooks, battery RAM blank and the
** clock at 0. */
bool machine_test_boot(const char *id);
/* Puts the options, hooks and tools back as the program starts. */
void machine_test_restore(void);
uint32_t ram_long(uint32_t address);
uint32_t rom_long(uint32_t address);
/* FNV-1a of work RAM, VRAM, CRAM, the CPU registers and, when asked, the
** frame's sound output. */
uint64_t machine_test_hash(bool with_sound);
/* Pad 1 buttons for frame f. */
void pad_press_pattern(int f);

#endif
