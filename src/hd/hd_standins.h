/*
** Interim versions of HD services whose owner is not built yet: the
** particles' drawing and spirit test that the finishing pass and the light
** call. Each keeps its owner's name and contract, so the owner replaces it
** without a caller changing; this header goes away with hd_standins.cpp.
*/
#ifndef SV_HD_STANDINS_H
#define SV_HD_STANDINS_H

#include <cstdint>

struct hd_source_frame;
struct look_params;

/* Draws the particles and footsteps into a picture (rows w apart). */
void fx_draw(uint32_t *pixels, int w, int h, const look_params *look);

/* True when sprite i of the frame belongs to a spirit or its magic: shown,
** not the hero's, not resting, no priority bit, with an owner outside the
** actor table or in its spirit records. */
bool fx_elemental(const hd_source_frame *frame, int i);

/* What the stand-ins were asked, for tests. */
extern int fx_standin_draws; /* fx_draw calls */

#endif
