/*
** The "--patch-check" tool: the game patches against the version's
** translated code on random inputs.
*/
#ifndef SV_PATCH_CHECK_H
#define SV_PATCH_CHECK_H

/* Compares every patched instruction's routine with the translated code
** at its address, up to 5000 random trials each, printing one line per
** address that differs or is not translated and a summary. The process
** exit code: 0 when none differs, 1 otherwise or without translated code. */
int machine_patch_check(void);

#endif
