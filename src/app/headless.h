/*
** Headless runs: N frames with no window, no audio and no pacing, driven by
** the scripted presses, then the capture tools, the save-state and rewind
** self-checks and the summary lines.
*/
#ifndef SV_HEADLESS_H
#define SV_HEADLESS_H

#include <cstddef>
#include <cstdint>

struct cli_options;

/* 64-bit FNV-1a over n bytes, from the program's own start value. */
uint64_t headless_hash(const uint8_t *bytes, size_t n);

enum { HEADLESS_DUMP_SIZE = 131312 };
/* The --dump layout of work RAM and the VDP memories. */
void headless_dump(uint8_t out[HEADLESS_DUMP_SIZE]);

/* --objects: a line on stdout for each sprite hd_frame shows, with the
** game object that owns it (vdp_hooks.entry_owner): its address, the object
** list and slot it lies in ("?" and -1 outside the five lists), its kind
** and its first 16 words, each address wrapped into work RAM. */
void headless_objects(void);

/* Runs the frames and tools that o asks for, on the machine start-up has
** loaded and reset; the process exit code: 0, or 1 when a slot could not be
** loaded or saved, an output could not be written ("could not save %s" on
** stderr) or the state check's replay differed. Every output file is
** replaced whole or not at all. */
int headless_run(const cli_options *o);

#endif
