/*
** Before/after previews: the last game frame rendered twice by the HD
** renderer, once without and once with a picture setting, shown side by
** side in one box with a slowly sweeping divider. Owns the scene
** information saved with the frame, `preview_frame.cache` ("PRE2": magic,
** record size, scene, the whole `hd_frame`) and the two cached pictures.
*/
#ifndef SV_PREVIEW_H
#define SV_PREVIEW_H

#include <cstddef>
#include <cstdint>

/* Scene information saved with the frame; a file layout. */
struct preview_where {
    uint8_t in_game;
    uint8_t pad[3];
    float cam_x, cam_y;     /* effects camera, world pixels */
    float focus_x, focus_y; /* hero centre on the picture, -1 when not captured */
};
static_assert(sizeof(preview_where) == 20);
static_assert(offsetof(preview_where, cam_x) == 4);
static_assert(offsetof(preview_where, focus_y) == 16);

/* The settings varied between the two pictures; compared bytewise. */
struct preview_look {
    int internal_scale, scaler, sharpen, lighting, hdr_look, color_tone, color_blind, dynamic_light;
    uint8_t texture_pack, water, zero0, zero1;
};
static_assert(sizeof(preview_look) == 36);

/* A finished picture: pixels 0x00RRGGBB (owned), width x height. */
struct preview_image {
    uint32_t *pixels;
    int width, height;
};

/* The scene information now held (`where`). */
const preview_where *preview_scene(void);
/* Pictures rendered since start (each preview renders two). */
extern int preview_renders;

enum { PREVIEW_FILE_SIZE = 28 + 3425384 };

/* Stores the scene information (the flag as one byte). */
void preview_set_world(int in_game, float cam_x, float cam_y, float focus_x, float focus_y);
/* Writes <dir>preview_frame.cache (empty prefix for null) when hd_frame
** holds a frame; nothing otherwise. False when the write failed (the old
** file then stays). */
bool preview_save(const char *dir);
/* The preview frame file's path in dir (empty prefix for null); false when
** it does not fit. */
bool preview_file(char *out, size_t size, const char *dir);
/* Reads <dir>preview_frame.cache into `where` and hd_frame, every field
** that sizes or indexes anything brought into the VDP's ranges. A missing
** file returns false and changes nothing; a damaged one returns false and
** leaves no frame. Any read of a file advances hd_serial. */
bool preview_load(const char *dir);
/* hd_frame holds a frame (width and height above 0). */
bool preview_ready(void);
/* The option has a before/after preview. */
bool preview_supported(int option);
/* The two looks, zoom flag and value label (64 bytes) of an option's
** preview; false when it has none. Leaves `settings` as it found it. */
bool looks_for(int option, preview_look *before, preview_look *after, bool *zoomed, char label[64]);
/* Renders hd_frame with one look into image (old pixels freed; the size
** is stored even when the allocation fails, with null pixels). */
void render_look(const preview_look *look, preview_image *image);
/* Draws the preview of option into the UI canvas in the virtual box (x, y,
** w x h) at time t seconds; re-renders only when the option, a look or
** hd_serial changed. Nothing without a frame, a preview or a box. */
void preview_draw(int option, float x, float y, float w, float h, double t);

#endif
