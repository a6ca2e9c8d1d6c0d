/*
** The options model: the rows of the launcher and the pause menu, each an
** option_id that can be shown as text and stepped forwards or backwards.
** Everything works on `settings`. Also the wrap-around step the menus use
** for their own lists and the volume slider's setter.
*/
#ifndef SV_OPTIONS_H
#define SV_OPTIONS_H

#include <cstddef>
#include <cstdint>

/* Facts of the running program that some value texts show; the shell sets
** them at start-up (the CPU's AVX2, whether the GPU effects started). */
extern uint8_t cpu_has_avx2;
extern uint8_t gpu_effects_running;
/* Lists the texture packs for the texture-pack row (the HD renderer's
** listing, registered at start); null lists none. */
extern int (*options_pack_list)(const char *base, char (*names)[64], int max);

/* The options, in the order of their rows in option_rows.h. */
enum option_id {
#define OPTION(id, ...) id,
#include "option_rows.h"
#undef OPTION
    OPT_COUNT
};

/* Writes the value text of option `id` (UTF-8) into buf, cut like
** snprintf; nothing for an id outside 0 to OPT_COUNT - 1. */
void settings_option_text(int id, char *buf, size_t size);

/* Steps option `id` by `step` (+1 forwards, -1 backwards, any other step
** too); nothing for an id outside 0 to OPT_COUNT - 1. */
void settings_option_change(int id, int step);

/* The row is drawn as an on/off switch. */
bool settings_option_is_switch(int id);
/* A switch option's setting is on, whatever its value text says (such as
** "On (from the next start)"); false for any other option. */
bool settings_option_is_on(int id);

/* (value + step) wrapped into 0 to count - 1; 0 when count < 1. */
int settings_cycle(int value, int count, int step);

/* Sets volume from a fraction 0..1 in steps of 5 percent; returns it. */
int settings_set_volume_fraction(float f);

#endif
