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

enum option_id {
    OPT_WIDESCREEN, OPT_ASPECT, OPT_FULLSCREEN, OPT_INTEGER_SCALE, OPT_WINDOW_SCALE,
    OPT_NO_SPRITE_LIMIT, OPT_REWIND, OPT_REWIND_MB, OPT_SHOW_LAUNCHER, OPT_CHEAT_HEALTH,
    OPT_CHEAT_SPIRIT, OPT_CHEAT_WEAPONS, OPT_CHEAT_ATTACK, OPT_CHEAT_SPEED, OPT_INTERNAL_SCALE,
    OPT_SMOOTH_MOTION, OPT_REWIND_SIZE, OPT_FILTER, OPT_DISPLAY, OPT_OVERCLOCK, OPT_VOLUME,
    OPT_LAUNCHER_MUSIC, OPT_OST_MODE, OPT_SHARPEN, OPT_SCALER, OPT_LIGHTING, OPT_AUDIO,
    OPT_ELEMENTS, OPT_FOOTSTEPS, OPT_WATER, OPT_TEXTURE_PACK, OPT_DUMP_TILES, OPT_COMBAT_INFO,
    OPT_RUMBLE, OPT_FAST_SPEED, OPT_PLAY_TIMER, OPT_RANDOMIZER, OPT_HDR_LOOK, OPT_PERF_STATS,
    OPT_AUTO_QUALITY, OPT_MERGED_PASS, OPT_AVX2, OPT_GPU_EFFECTS, OPT_LANGUAGE, OPT_COLOR_TONE,
    OPT_COLOR_BLIND, OPT_DYNAMIC_LIGHT, OPT_COUNT
};

/* Writes the value text of option `id` (UTF-8) into buf, cut like
** snprintf; nothing for an id outside 0 to 46. */
void settings_option_text(int id, char *buf, size_t size);

/* Steps option `id` by `step` (+1 forwards, -1 backwards, any other step
** too); nothing for an id outside 0 to 46. */
void settings_option_change(int id, int step);

/* The row is drawn as an on/off switch. */
bool settings_option_is_switch(int id);

/* (value + step) wrapped into 0 to count - 1; 0 when count < 1. */
int settings_cycle(int value, int count, int step);

/* Sets volume from a fraction 0..1 in steps of 5 percent; returns it. */
int settings_set_volume_fraction(float f);

#endif
