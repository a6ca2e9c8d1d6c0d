/*
** Presentation: where the game picture goes in the window, how large the
** window starts, the picture drawn on every game pass of the main loop
** (native or HD, finished on the CPU or the GPU, through the display
** filter), the automatic quality controller that picks the internal scale
** from measured times, and the performance panel laid over the picture.
*/
#ifndef SV_PRESENT_H
#define SV_PRESENT_H

#include <SDL.h>

#include <cstdint>

/* Times are in milliseconds, counters in performance-counter ticks. */
struct speed_stats {
    uint64_t last;            /* counter of the last picture; 0 = none */
    double interval_avg;
    double work_avg;
    int slow;
    int fast;
    double layers_ms, effects_ms, upload_ms, game_ms, rewind_ms, wait_ms, draw_ms;
    int game_frames;
    int pictures;
    int scale;                /* of the last picture */
    int hz;                   /* the display's refresh rate */
    uint64_t window_start;    /* of the panel's averaging window; 0 = none */
    uint8_t gpu;              /* the last picture was finished on the GPU */
    uint8_t due;              /* the panel wants new text */
};
extern speed_stats speed;

/* The internal scale the controller chose; 0 while it is off. */
extern int quality_scale;

/* The game picture's rectangle inside an out_w x out_h output. An empty
** output gives an empty rectangle. */
void display_rect(SDL_Rect *rect, int out_w, int out_h);

/* The start size of the game window, for the usable area of display 0. */
void window_size(int *w, int *h);
/* The same for a given usable area; NULL when it cannot be told. */
void present_window_size_in(const SDL_Rect *usable, int *w, int *h);

/* The refresh rate of the window's display; 60 when it cannot be told. */
int present_display_hz(SDL_Window *window);

/* Statistics and automatic quality for one picture drawn at `now`: the
** times it took (ms), whether the GPU finished it, and its scale. */
void present_count(uint64_t now, uint64_t freq, int hz, double layers, double effects,
                   double upload, bool gpu, int scale);

enum { PANEL_LINES = 4, PANEL_LINE_SIZE = 160 };
/* The panel's four lines from `speed` over an averaging window of
** `seconds`. */
void present_panel_lines(char lines[PANEL_LINES][PANEL_LINE_SIZE], double seconds);

/* Line colours of the panel, 0x00RRGGBB. */
enum : uint32_t { PANEL_TITLE_RGB = 0xF3DDA4, PANEL_TEXT_RGB = 0xE6E9EF, PANEL_BACK = 0xB4000000 };

/* Tints one line's coverage mask into an ARGB panel buffer of pw x ph at
** (x, y); bytes outside the panel are skipped. */
struct text_mask;
void present_panel_blend(uint32_t *panel, int pw, int ph, const text_mask *line, int x, int y,
                         uint32_t rgb);

/* The picture the GPU effects finish from the composed hd_px: the dynamic
** light applied, then in game the particles and combat numbers drawn in
** (on a copy when there is no light, so hd_px stays as composed). Null
** when that copy cannot be had. Main thread. */
struct look_params;
uint32_t *present_gpu_fx_source(const look_params *look);

/* Everything one picture needs from the main loop. */
struct present_pass {
    SDL_Window *window;
    SDL_Renderer *renderer;
    SDL_Texture *native;      /* 480 x 240 streaming RGB888 */
    int out_w, out_h;
    uint64_t freq, loop_start, next_due, period;
    double test_seconds;      /* --window-test; 0 = none */
    const char *test_png;
};

/* Draws, presents and paces one picture. False when the window test has
** taken its picture and the run should end. */
bool present_picture(const present_pass *pass);

/* Destroys the panel and HD textures before their renderer goes. */
void present_release(void);

#endif
