/*
** Game patches: native stand-ins for single game instructions (sprite
** culling compares, camera limits, damage, the hero's speed, dropped and
** placed items). Each does what the game's instruction does, changed only
** by the parameters below; at their neutral values it is the instruction.
*/
#ifndef SV_PATCHES_H
#define SV_PATCHES_H

#include <cstdint>

#include "rom.h"

/* Set by widescreen_patches; neutral 0. */
extern int patch_cull_left;
extern int patch_cull_widen;
extern int patch_cam_margin;
/* Set by cheats_frame; neutral 0, 0, 100, 0. */
extern int patch_no_damage;
extern int patch_attack; /* 0 normal, 1 double, 2 quadruple, else one-hit */
extern int patch_speed;  /* percent */
extern int patch_random; /* 0 off, 1 items, 2 items and weapons */

/* The patch routine at address, or null (declared in recomp.h too). */
native_routine patched_fn(uint32_t address);

/* The nine patch routines (native routine contract). */
int32_t sprite_cull(uint32_t pc);
int32_t cam_min_test(uint32_t pc);
int32_t cam_min_set(uint32_t pc);
int32_t cam_max_load(uint32_t pc);
int32_t player_damage(uint32_t pc);
int32_t hit(uint32_t pc);
int32_t player_speed(uint32_t pc);
int32_t item_drop(uint32_t pc);
int32_t item_place(uint32_t pc);

/* The camera margin now: patch_cam_margin kept within half the camera's
** upper limit, 0 when that limit is 0 or negative. */
int patch_camera_margin(void);
/* The stored damage word for a source word d under patch_attack, with the
** one-hit amount taken from the two words at 138 and 146 of the object. */
uint16_t patch_hit_value(uint16_t d, uint16_t word138, uint16_t word146);
/* A speed long scaled by patch_speed percent. */
uint32_t patch_scale_speed(uint32_t v);

#endif
