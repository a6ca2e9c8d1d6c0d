/*
** GPU effects: the HDR grade, the bloom's screen blend and the sharpening
** of the finishing pass as two fragment programs on the SDL renderer's own
** OpenGL 2.0 context (renderer "opengl"), drawn into a picture-sized
** render target. The bloom grid and the dynamic light stay on the CPU.
** Every GL state the pass changes is saved and put back, so SDL's own
** drawing afterwards is unaffected. Main thread only.
*/
#ifndef SV_GPU_FX_H
#define SV_GPU_FX_H

#include <SDL.h>

#include <cstdint>

struct look_params;

/* Milliseconds spent uploading the last picture, and the card's time of an
** earlier pass from timer queries (0 until one is known). */
extern double gpu_fx_upload_ms, gpu_fx_card_ms;

/* Prepares the effects on renderer; true when they run. Only the "opengl"
** renderer has them. A second call after success returns true at once.
** Prints one "GPU effects: ..." line a run when the GL path cannot start
** or the renderer has none. */
bool gpu_fx_init(SDL_Renderer *renderer);

/* Finishes a width x height picture (rows `stride` pixels apart) as look
** asks, into the effects' render target, which it returns (linear scaling
** when smooth); NULL when the pass could not run, so the caller finishes
** the picture with hd_post. */
SDL_Texture *gpu_fx_finish(SDL_Renderer *renderer, uint32_t *pixels, int width, int height, int stride,
                           const look_params *look, bool smooth);

/* What the last gpu_fx_finish call did, for tests: each call sets every
** field but inits, a call that could not run to 0. */
struct gpu_fx_report {
    int passes;      /* 0 did not run, 1 grade only, 2 grade and sharpen */
    uint8_t glow;    /* a glow grid was uploaded */
    int mid_w, mid_h; /* the middle texture the sharpen pass read, 0 without one */
    int inits;       /* back ends prepared */
};
extern gpu_fx_report gpu_fx_last;

#endif
