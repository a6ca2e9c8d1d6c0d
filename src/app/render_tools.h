/*
** The rendering tools of a headless run: the per-frame checks of smooth
** motion and the sprite owners and --bench on every frame, the one-shot
** shots once, after the last frame, on the picture the run left.
*/
#ifndef SV_RENDER_TOOLS_H
#define SV_RENDER_TOOLS_H

struct cli_options;

/* The per-frame parts of --sprite-check, --motion-check and --smooth-check
** for frame f of an n-frame run, after the frame and its HD bookkeeping.
** Each prints its summary on its last frame (nothing in runs too short to
** check) and writes its pictures then. Returns 0, or 1 when a picture
** could not be saved (a line on stderr names it). */
int render_frame_tools(const cli_options *o, int f, int n);

/* --filter-shot OUT W H FILTER: the finished picture drawn through a display
** filter into a W x H render target and written to OUT. Returns 0, or 1
** when the picture could not be saved. */
int render_filter_shot(const cli_options *o);

/* --bench B, after frame f whose game step took game_ms: B pictures at the
** internal scale (in-between ones with smooth motion), composed and
** finished, their times summed; on the last frame with --shot the last
** finished picture goes to the shot's file. True when that file was
** taken (the run then skips its own shot); *failed is set when it could
** not be saved. */
bool render_bench_frame(const cli_options *o, int f, double game_ms, bool *failed);

/* The --bench summary line over the n frames run. */
void render_bench_report(const cli_options *o, int n);

/* --gpu-shot OUT1 OUT2: the composed picture finished by the GPU effects
** (OUT1) and by the CPU pass (OUT2). Nothing is written when the GPU path
** does not run. Returns 0, or 1 when a picture could not be saved. */
int render_gpu_shot(const cli_options *o);

/* --outfit-check FILE: prints the size and colour counts of the hero as
** the VDP last captured him and writes him six times as large, in his
** outfit when it is on, to FILE (only when he was captured). Returns 0, or
** 1 when FILE could not be written. */
int render_outfit_check(const char *file);

/* --save-preview: the scene information (the look at scale 1, the hero's
** centre) and the preview frame file in the base folder. Returns 0, or 1
** when the file could not be saved. */
int render_save_preview(void);

/* The hero's centre on the native picture (widescreen margin included),
** or (-1, -1) while the VDP has not captured him. */
void render_hero_centre(float *x, float *y);

/* --menu-shot FILE W H (with --menu-tab TAB ROW, --controls-shot and
** --outfit-shot): the pause menu opened over the last frame on a W x H
** canvas, drawn once at 1.0 s and written to FILE. Returns 0, or 1 when
** the picture could not be saved. */
int render_menu_shot(const cli_options *o);

#endif
