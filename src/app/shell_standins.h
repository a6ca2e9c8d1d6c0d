/*
** Interim versions of the services the shell calls in subsystems that are
** not built yet: the HD renderer's smooth motion.
** Each keeps its owner's name and signature, so the owner's header takes
** this one's place without a caller changing. Goes away with
** shell_standins.cpp.
*/
#ifndef SV_SHELL_STANDINS_H
#define SV_SHELL_STANDINS_H

#include <cstdint>

#include "fx.h"
#include "hd_bookkeeping.h"
#include "hd_compose.h"
#include "hd_post.h"
#include "hd_scale.h"
#include "motion.h"
#include "outfit.h"
#include "preview.h"
#include "texpack.h"

struct hd_source_frame;

/* ---- HD renderer and effects ---- */

extern double hd_time;

/* Smooth motion is not built: both compose the still picture. */
bool hd_compose_at(int scale, float t);
bool hd_compose_sprites(int scale);
float hd_motion_t(float t);


#endif
