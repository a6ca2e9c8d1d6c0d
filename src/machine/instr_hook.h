/*
** The CPU core's per-instruction hook: the coverage bitmap of interpreted
** ROM addresses, the per-address profile, and the verifier that checks
** each native routine against the interpreter running the game's own code.
** Also the sound-command hook of the tools.
*/
#ifndef SV_INSTR_HOOK_H
#define SV_INSTR_HOOK_H

#include <cstdint>

#include "recomp.h"

/* One bit per ROM word address that the interpreter executed. */
extern uint8_t instr_coverage[RECOMP_BITMAP];
/* RECOMP_ENTRIES counters, or null while not profiling. */
extern uint32_t *pc_profile;

extern uint8_t verify_pending;
extern uint32_t verify_start;
extern uint32_t verify_exit;
extern int verify_steps;
extern uint32_t verify_checked;
extern uint32_t verify_failed;

extern uint8_t sound_log;
extern int sound_log_frame;

/* Wait loops stepped in one go (see instr_hook.cpp); tests turn it off to
** compare with stepping. spin_head is the test's address of the loop last
** learned, spin_learn learns one from the PC a slice ended at. */
extern bool spin_fast;
extern uint32_t spin_head;
void spin_learn(uint32_t pc);

/* Counts one mismatch of the block under check; prints it the first time
** that block mismatches. */
void verify_report(const char *name, uint32_t native, uint32_t interpreter);
/* Forgets which blocks were printed (tests). */
void verify_forget_reports(void);
/* Prints the 12 hottest addresses of pc_profile, zeroing them. */
void print_pc_profile(void);
/* Merges coverage into the version's coverage file in base (a folder
** ending in a separator, or ""); 0 when it cannot be written (with the
** line "could not write PATH" on stderr when the path fits). */
int save_coverage(const char *base);
/* Native hook at the sound driver's command entry. */
int32_t driver_cmd_hook(uint32_t pc);

#endif
