/*
** The one-shot rendering tools of a headless run that need a renderer:
** each works once, after the last frame, on the picture the run left.
*/
#ifndef SV_RENDER_TOOLS_H
#define SV_RENDER_TOOLS_H

struct cli_options;

/* --filter-shot OUT W H FILTER: the finished picture drawn through a display
** filter into a W x H render target and written to OUT. Returns 0, or 1
** when the picture could not be saved. */
int render_filter_shot(const cli_options *o);

#endif
