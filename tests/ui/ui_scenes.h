// Scenes the picture test draws: a sheet of every widget kind, launcher
// style foil panels over the backdrop, and the backdrop alone.
#ifndef SV_TEST_UI_SCENES_H
#define SV_TEST_UI_SCENES_H

#include "foil.h"

/* A made-up picture of the launcher's captured-art kind: a red armlet
** with a gold band on a transparent ground. The caller frees it with
** scene_art_free. */
art_image scene_art(int width, int height);
void scene_art_free(art_image* art);

/* Each draws one full canvas of the current ui_begin size at time t. */
void scene_widgets(float t);
void scene_foil(float t);
void scene_backdrop(float t);

/* Frees the scenes' cached panels (the next scene_foil rebuilds them). */
void scene_reset();

#endif
