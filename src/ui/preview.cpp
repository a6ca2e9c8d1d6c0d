/*
** Before/after previews of the picture settings. The captured frame record
** is composed and finished twice with temporary settings; the two pictures
** are kept until the option, a look or the frame changes, and each draw is
** a nearest-sample copy of them into the UI canvas on either side of the
** divider. Also the preview frame file that lets the launcher show the
** player's last frame before any game runs.
*/
#include "preview.h"

#include "file_io.h"
#include "hd_compose.h"
#include "hd_post.h"
#include "hd_scale.h"
#include "hd_smooth.h"
#include "option_registry.h"
#include "options.h"
#include "settings.h"
#include "texpack.h"
#include "ui_kit.h"
#include "user_file.h"
#include "vdp.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A negative focus means there is none: preview_draw then centres its cut-out on a fixed point.
// Zero would not do, as it is a real position at the picture's edge.
preview_where where = {0, {0, 0, 0}, 0.0f, 0.0f, -1.0f, -1.0f};
preview_image before, after;

// Everything a rendered pair depends on. Keys are compared with memcmp, so they are zeroed before
// being filled; a new input to the rendering belongs in here too, or stale pictures stay on
// screen.
struct cache_key {
    int option;
    preview_look before, after;
    int serial;
};
cache_key made;
bool made_valid;
bool zoomed;
char on_label[64];

const char MAGIC[4] = {'P', 'R', 'E', '2'};
const uint32_t RECORD_SIZE = (uint32_t)sizeof(hd_source_frame);
// The record is stored as raw memory, so a changed struct stops the build here. Once the number is
// updated, files with the former size fail the check in preview_load. Fields swapped without a
// change of size are not noticed.
static_assert(sizeof(hd_source_frame) == 3425384, "the preview file's record size");

const char *const FACE_SEMI = "Segoe UI Semibold";

template <typename T> T clamp_to(T v, T lo, T hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

/* Brings a loaded record into what the VDP can produce, so a damaged file
** draws a wrong picture at worst. */
void sanitize_frame(hd_source_frame &f)
{
    f.width = clamp_to<int32_t>(f.width, 0, HD_COLS);
    // The extra columns per side are kept even: 77 becomes 76.
    f.extra = clamp_to<int32_t>(f.extra, 0, 80) & ~1;
    // The two side strips must leave a middle, because preview_draw divides by the width and uses
    // 1 - 2 * extra / width as the visible share. Width 320 with extra 80 passes; width 100 with
    // extra 50 would leave nothing, so extra becomes 0.
    if (2 * f.extra >= f.width) f.extra = 0;
    f.height = clamp_to<int32_t>(f.height, 0, HD_ROWS);
    f.sides_masked = f.sides_masked ? 1 : 0;
    f.masking = f.masking ? 1 : 0;
    for (int r = 0; r < HD_ROWS; r++) {
        for (int c = 0; c < HD_COLS; c++) {
            f.a[r][c] &= 0x00FF0EEEu;
            f.b[r][c] &= 0x007F0EEEu;
            f.s[r][c] &= 0x007F0EEEu;
            f.key_a[r][c] &= 0x00FFFFFFu;
            f.key_b[r][c] &= 0x00FFFFFFu;
            f.key_s[r][c] &= 0x00FFFFFFu;
        }
        f.backdrop[r] = (int16_t)(f.backdrop[r] & 0x0EEE);
        f.flags[r] &= HD_LINE_DRAWN | HD_LINE_SH | HD_LINE_VS2;
        f.hscroll_a[r] &= 0x3FF;
        f.hscroll_b[r] &= 0x3FF;
        f.vscroll_a[r] &= 0x3FF;
        f.vscroll_b[r] &= 0x3FF;
    }
    f.sprite_count = clamp_to<int32_t>(f.sprite_count, 0, HD_SPRITES);
    for (hd_sprite_image &s : f.sprite) {
        s.shown = s.shown ? 1 : 0;
        s.order = clamp_to<int32_t>(s.order, 0, HD_SPRITES - 1);
        // Whole 8-pixel cells, at most the 32 x 32 that px and key hold: 29 becomes 24.
        s.width = clamp_to<int32_t>(s.width, 0, 32) & ~7;
        s.height = clamp_to<int32_t>(s.height, 0, 32) & ~7;
        s.shift = clamp_to<int32_t>(s.shift, -80, 80);
        // Sprite positions are 9 bits across and 10 bits down with an offset of 128; x gets 80
        // more on both ends, the largest shift allowed above. That gives -208 to 463 across and
        // -128 to 895 down.
        s.x = clamp_to<int32_t>(s.x, -128 - 80, 511 - 128 + 80);
        s.y = clamp_to<int32_t>(s.y, -128, 1023 - 128);
        s.hero = s.hero ? 1 : 0;
        for (int r = 0; r < 32; r++)
            for (int c = 0; c < 32; c++) {
                s.px[r][c] &= 0x007F0EEEu;
                s.key[r][c] &= 0x00FFFFFFu;
            }
    }
}

/* Which settings value an option varies, and how its "after" is chosen. */
enum look_field { F_SCALE, F_SCALER, F_SHARPEN, F_LIGHTING, F_WATER, F_PACK, F_HDR, F_TONE, F_BLIND, F_DLIGHT };

struct look_row {
    int option;
    look_field field;
    int fallback;  /* "after" when the current value is 0 (scale: below 2) */
    bool zoom;
    bool at3;      /* both at internal scale 3 when the current scale is 1 */
};

// Looked up by option, so the order is free. A row has effect only if the option also carries
// OPTION_PREVIEW in the registry, as row_of asks for both.
const look_row rows[] = {
    {OPT_INTERNAL_SCALE, F_SCALE, 3, true, false}, {OPT_SHARPEN, F_SHARPEN, 2, true, false},
    {OPT_SCALER, F_SCALER, 1, true, true},         {OPT_LIGHTING, F_LIGHTING, 2, false, false},
    {OPT_WATER, F_WATER, 1, false, false},         {OPT_TEXTURE_PACK, F_PACK, 1, true, true},
    {OPT_HDR_LOOK, F_HDR, 1, false, false},        {OPT_COLOR_TONE, F_TONE, 1, false, false},
    {OPT_COLOR_BLIND, F_BLIND, 2, false, false},   {OPT_DYNAMIC_LIGHT, F_DLIGHT, 2, false, false},
};

const look_row *row_of(int option)
{
    const option_row *o = option_row_of(option);
    if (!o || !(o->flags & OPTION_PREVIEW)) return nullptr;
    for (const look_row &r : rows)
        if (r.option == option) return &r;
    return nullptr;
}

void current_look(preview_look *l)
{
    // Clears padding as well, since looks are compared byte by byte inside cache_key.
    std::memset(l, 0, sizeof *l);
    l->internal_scale = hd_clamp_scale(settings.internal_scale);
    l->scaler = clamp_to<int32_t>(settings.scaler, 0, 2);
    l->sharpen = settings.sharpen;
    l->lighting = settings.lighting;
    l->hdr_look = settings.hdr_look;
    l->color_tone = settings.color_tone;
    l->color_blind = settings.color_blind;
    l->dynamic_light = settings.dynamic_light;
    // Takes whether a pack is really active, not what the settings ask for.
    l->texture_pack = texpack_active() ? 1 : 0;
    l->water = settings.water ? 1 : 0;
}

/* The look's value of a field, and the settings value it stands for. */
int *look_int(preview_look *l, look_field f)
{
    // Water and the texture pack have no pointer here and give null; looks_for deals with both
    // before it dereferences the result.
    switch (f) {
    case F_SCALE: return &l->internal_scale;
    case F_SCALER: return &l->scaler;
    case F_SHARPEN: return &l->sharpen;
    case F_LIGHTING: return &l->lighting;
    case F_HDR: return &l->hdr_look;
    case F_TONE: return &l->color_tone;
    case F_BLIND: return &l->color_blind;
    case F_DLIGHT: return &l->dynamic_light;
    default: return nullptr;
    }
}

void set_setting(look_field f, int v)
{
    switch (f) {
    case F_SCALE: settings.internal_scale = v; break;
    case F_SCALER: settings.scaler = v; break;
    case F_SHARPEN: settings.sharpen = v; break;
    case F_LIGHTING: settings.lighting = v; break;
    case F_WATER: settings.water = (uint8_t)v; break;
    case F_HDR: settings.hdr_look = v; break;
    case F_TONE: settings.color_tone = v; break;
    case F_BLIND: settings.color_blind = v; break;
    case F_DLIGHT: settings.dynamic_light = v; break;
    // The pack has no value to swap, so for it the exchange around the label in looks_for changes
    // nothing.
    case F_PACK: break;
    }
}

int get_setting(look_field f)
{
    switch (f) {
    case F_SCALE: return settings.internal_scale;
    case F_SCALER: return settings.scaler;
    case F_SHARPEN: return settings.sharpen;
    case F_LIGHTING: return settings.lighting;
    case F_WATER: return settings.water;
    case F_HDR: return settings.hdr_look;
    case F_TONE: return settings.color_tone;
    case F_BLIND: return settings.color_blind;
    case F_DLIGHT: return settings.dynamic_light;
    case F_PACK: break;
    }
    return 0;
}

/* The colour table of a look's tone and colour-blind mode: the previews'
** own, so that they never write the console's table, which the launcher's
** music thread reads while it runs. */
const uint32_t (*look_colors(const preview_look *look))[512]
{
    // One table serves all looks and is rebuilt when tone or colour-blind mode differs from the
    // last call, so a returned pointer shows the new colours after the next call. render_look
    // therefore uses it at once and puts hd_colors back before it returns.
    static uint32_t table[3][512];
    static int tone = -1, blind = -1;
    if (look->color_tone != tone || look->color_blind != blind) {
        vdp_color_build(table, look->color_tone, look->color_blind);
        tone = look->color_tone;
        blind = look->color_blind;
    }
    return table;
}

/* Pill label of the preview box; right-aligned to x_end when right. */
void pill(const char *text, float x, float y, float spacing, bool right, ui_rgb fill, float fill_a, ui_rgb edge,
          float edge_a, ui_rgb ink)
{
    float tw = ui_text_width(text, FACE_SEMI, 12.0f, 600, spacing);
    // 11 units of padding on each side: a text 40 wide makes a pill of 62, which starts at 238
    // when right-aligned to 300.
    float w = tw + 22.0f;
    float x0 = right ? x - w : x;
    ui_panel(x0, y, w, 24.0f, 12.0f, fill, fill, fill_a, edge, edge_a);
    ui_draw_text(text, FACE_SEMI, 12.0f, 600, spacing, x0 + 11.0f, y + 5.0f, ink, ink, 1.0f);
}

} // namespace

int preview_renders;

const preview_where *preview_scene(void)
{
    return &where;
}

void preview_set_world(int in_game, float cam_x, float cam_y, float focus_x, float focus_y)
{
    where.in_game = (uint8_t)in_game;
    // The struct goes into the file byte for byte, so its padding is kept at zero.
    std::memset(where.pad, 0, sizeof where.pad);
    where.cam_x = cam_x;
    where.cam_y = cam_y;
    where.focus_x = focus_x;
    where.focus_y = focus_y;
}

bool preview_ready(void)
{
    return hd_frame.width > 0 && hd_frame.height > 0;
}

bool preview_file(char *out, size_t size, const char *dir)
{
    return user_file_path(out, size, dir, "preview_frame.cache");
}

bool preview_save(const char *dir)
{
    // Having no frame counts as success: nothing is written and an existing file stays.
    if (!preview_ready()) return true;
    uint8_t head[28];
    std::memcpy(head, MAGIC, 4);
    // Low byte first, whatever the machine's order: 3425384 is stored as 68 44 34 00 in hex. The
    // position record follows at offset 8 and the frame at 28.
    for (int i = 0; i < 4; i++) head[4 + i] = (uint8_t)(RECORD_SIZE >> (8 * i));
    std::memcpy(head + 8, &where, sizeof where);
    char path[1100];
    /* Its callers say what failed: a headless run says it could not save. */
    return preview_file(path, sizeof path, dir) && file_replace_bytes(path, head, sizeof head, &hd_frame, sizeof hd_frame);
}

bool preview_load(const char *dir)
{
    char path[1100];
    if (!preview_file(path, sizeof path, dir)) return false;
    // A missing file ends here with the current frame, position and serial untouched. A file that
    // opens but fails the check below discards the current frame instead.
    FILE *probe = file_open_read(path, nullptr);
    if (!probe) return false;
    std::fclose(probe);
    size_t size = 0;
    uint8_t *data = file_read_all(path, 0, PREVIEW_FILE_SIZE, &size);
    // The exact size is tested before any byte is read, which keeps the fixed offsets below inside
    // the buffer.
    bool ok = data && size == PREVIEW_FILE_SIZE && !std::memcmp(data, MAGIC, 4) &&
              (uint32_t)(data[4] | data[5] << 8 | data[6] << 16 | (uint32_t)data[7] << 24) == RECORD_SIZE;
    if (ok) {
        std::memcpy(&where, data + 8, sizeof where);
        std::memset(where.pad, 0, sizeof where.pad);
        where.in_game = where.in_game ? 1 : 0;
        // Only NaN and infinity are replaced; a finite focus outside the picture is handled by the
        // window limits in preview_draw.
        if (!std::isfinite(where.cam_x)) where.cam_x = 0.0f;
        if (!std::isfinite(where.cam_y)) where.cam_y = 0.0f;
        if (!std::isfinite(where.focus_x)) where.focus_x = -1.0f;
        if (!std::isfinite(where.focus_y)) where.focus_y = -1.0f;
        std::memcpy(&hd_frame, data + 28, sizeof hd_frame);
        sanitize_frame(hd_frame);
    } else {
        // Height 0 makes preview_ready false, so nothing is drawn or saved from the rejected file.
        hd_frame.height = 0;
    }
    std::free(data);
    // Part of the cache key, so the next preview_draw renders again instead of showing pictures of
    // the former frame.
    hd_serial++;
    return ok;
}

bool looks_for(int option, preview_look *b, preview_look *a, bool *zoom, char label[64])
{
    const look_row *r = row_of(option);
    if (!r) return false;
    bool pack = texpack_active();
    if (r->field == F_PACK && !pack) return false;
    // Both looks start from the player's settings, so the pair shows the option's effect within
    // the picture they already have.
    current_look(b);
    current_look(a);
    int cur_scale = b->internal_scale;
    int after_value = 1;
    if (r->field == F_WATER) {
        b->water = 0;
        a->water = 1;
    } else if (r->field == F_PACK) {
        b->texture_pack = 0;
        a->texture_pack = 1;
    } else {
        int cur = *look_int(a, r->field);
        *look_int(b, r->field) = r->field == F_SCALE ? 1 : 0;
        // "After" is the player's own value when it is on, else the fallback. Scale 4 compares 1
        // with 4 and scale 1 compares 1 with 3; sharpen 0 compares 0 with 2.
        after_value = r->field == F_SCALE ? (cur >= 2 ? cur : r->fallback) : (cur ? cur : r->fallback);
        // The scaler pair is fixed at 0 against 1, even when the current scaler is 2.
        if (r->field == F_SCALER) after_value = 1;
        *look_int(a, r->field) = after_value;
    }
    if (r->at3 && cur_scale == 1) b->internal_scale = a->internal_scale = 3;
    *zoom = r->zoom;
    /* The label with the settings holding the "after" value, then put
    ** back. Only that one value is written: the music thread reads others
    ** of the record meanwhile. */
    int before_value = get_setting(r->field);
    set_setting(r->field, after_value);
    settings_option_text(option, label, 64);
    set_setting(r->field, before_value);
    return true;
}

bool preview_supported(int option)
{
    // Runs the full choice and drops the results, so the answer for the texture pack changes with
    // whether a pack is active.
    preview_look b, a;
    bool z;
    char label[64];
    return looks_for(option, &b, &a, &z, label);
}

void render_look(const preview_look *look, preview_image *image)
{
    // hd_compose takes these from globals shared with the game's own picture, so they are saved,
    // replaced for one call and restored before anything else, also when composing fails.
    int scaler = hd_scaler;
    uint8_t pack = hd_texpack, water = hd_water;
    const uint32_t (*colors)[512] = hd_colors;
    hd_scaler = look->scaler;
    hd_texpack = look->texture_pack;
    hd_water = look->water;
    hd_colors = look_colors(look);
    double clock = hd_time;
    // A fixed moment, the same as params.seconds below, so that animated effects stand at the same
    // phase in both pictures.
    hd_time = 2.0;
    bool composed = hd_compose(look->internal_scale);
    hd_time = clock;
    hd_scaler = scaler;
    hd_texpack = pack;
    hd_water = water;
    hd_colors = colors;
    preview_renders++;
    std::free(image->pixels);
    // If composing fails the image stays empty, and preview_draw leaves the box undrawn.
    image->pixels = nullptr;
    image->width = image->height = 0;
    if (composed) {
        look_params params{};
        params.sharpen = look->sharpen;
        params.lighting = look->lighting;
        params.in_game = where.in_game;
        params.cam_x = where.cam_x;
        params.cam_y = where.cam_y;
        params.seconds = 2.0f;
        int width = hd_frame.width > 1 ? hd_frame.width : 1;
        // Output pixels per source pixel, at least 1: 960 over 320 gives 3.
        params.scale = hd_w / width > 1 ? hd_w / width : 1;
        params.widescreen = hd_frame.extra;
        params.hdr_look = look->hdr_look;
        params.dynamic_light = look->dynamic_light;
        const uint32_t *done = hd_post(hd_px, hd_w, hd_h, hd_w, &params);
        image->width = hd_w;
        image->height = hd_h;
        size_t n = (size_t)hd_w * (size_t)hd_h;
        // The image owns its copy, which the next render_look on it frees; two pictures have to be
        // held at once.
        image->pixels = (uint32_t *)std::malloc(n * sizeof(uint32_t));
        if (image->pixels && done) std::memcpy(image->pixels, done, n * sizeof(uint32_t));
    }
}

void preview_draw(int option, float x, float y, float w, float h, double t)
{
    if (!preview_ready()) return;
    cache_key key;
    std::memset(&key, 0, sizeof key);
    bool zoom = false;
    char label[64];
    if (!looks_for(option, &key.before, &key.after, &zoom, label)) return;
    int x0 = (int)ui_x(x), y0 = (int)ui_y(y), x1 = (int)ui_x(x + w), y1 = (int)ui_y(y + h);
    // An empty box would lead to divisions by zero below.
    if (x1 <= x0 || y1 <= y0) return;
    key.option = option;
    key.serial = hd_serial;
    // A failed render is remembered too, so it is not tried again on every draw, only once the key
    // changes.
    if (!made_valid || std::memcmp(&key, &made, sizeof key)) {
        render_look(&key.before, &before);
        render_look(&key.after, &after);
        made = key;
        made_valid = true;
    }
    zoomed = zoom;
    std::memcpy(on_label, label, sizeof on_label);
    if (!before.pixels || !after.pixels) return;
    int bw = x1 - x0, bh = y1 - y0;
    float W = (float)hd_frame.width, H = (float)(hd_frame.height > 0 ? hd_frame.height : 1);
    float u, v;
    if (zoomed) {
        // u and v are the shares of the picture that the box shows. Zoomed, one pixel of the
        // "after" picture covers one of the canvas: a box 480 wide on a picture 960 wide gives u =
        // 0.5. As shares, they cut the same scene from a "before" picture of another scale.
        u = (float)bw / (float)after.width;
        v = (float)bh / (float)after.height;
        // A box larger than the picture enlarges it; dividing both shares by the same number keeps
        // the proportions.
        if (u > 1.0f) {
            v /= u;
            u = 1.0f;
        }
        if (v > 1.0f) {
            u /= v;
            v = 1.0f;
        }
    } else {
        // Pixels are shown 14/15 as wide as high, so 320 x 224 has the shape 4:3. The picture
        // fills the box and the excess is cut: a 16:9 box shows the full width and v = 0.75 of the
        // height.
        float r = (W * 14.0f / 15.0f) / H, b = (float)bw / (float)bh;
        if (b < r) {
            u = b / r;
            v = 1.0f;
        } else {
            u = 1.0f;
            v = r / b;
        }
    }
    float cx = 0.5f, cy = 0.52f;
    if (zoomed && where.focus_x >= 0.0f) {
        cx = where.focus_x / W;
        cy = where.focus_y / H;
    }
    // Moves the window back inside the picture: centre 0.9 with u = 0.5 would start at 0.65 and
    // end at 1.15, so it starts at 0.5.
    float ox = cx - u / 2 > 0.0f ? cx - u / 2 : 0.0f, oy = cy - v / 2 > 0.0f ? cy - v / 2 : 0.0f;
    if (ox + u > 1.0f) ox = 1.0f - u;
    if (oy + v > 1.0f) oy = 1.0f - v;
    if (ox < 0.0f) ox = 0.0f;
    if (oy < 0.0f) oy = 0.0f;
    int E = hd_frame.extra;
    // Leaves masked side strips out of the view. With W = 480 and E = 80 the window is at most 2/3
    // wide and starts at 1/6; a narrower one is centred and already lies between the strips.
    if (E > 0 && hd_frame.sides_masked && !zoomed) {
        float m = (float)E / W;
        if (u > 1.0f - 2 * m) {
            u = 1.0f - 2 * m;
            ox = m;
        }
    }
    // The divider swings between 18% and 82% of the box, about nine seconds per round trip.
    float s = (float)(0.5 + 0.32 * std::sin(0.7 * t));
    int xs = x0 + (int)(s * (float)bw);
    // Clipped to the canvas, while the sampling below still counts from y0 and x0, so a box partly
    // outside is cut and not shifted.
    for (int py = y0 < 0 ? 0 : y0; py < y1 && py < ui_h; py++) {
        float fy = ((float)(py - y0) + 0.5f) / (float)bh * v + oy;
        for (int px = x0 < 0 ? 0 : x0; px < x1 && px < ui_w; px++) {
            const preview_image &img = px < xs ? before : after;
            float fx = ((float)(px - x0) + 0.5f) / (float)bw * u + ox;
            // Each picture is sampled with its own size, and the clamp catches a product that
            // rounds up to the full width.
            int col = clamp_to((int)((float)img.width * fx), 0, img.width - 1);
            int row = clamp_to((int)((float)img.height * fy), 0, img.height - 1);
            ui_px[(size_t)py * (size_t)ui_w + (size_t)px] = img.pixels[(size_t)row * (size_t)img.width + (size_t)col];
        }
    }
    ui_rgb gold = ui_rgb8(243, 210, 122);
    float xd = x + s * w;
    ui_fill_rect(xd - 1.0f, y, 2.0f, h, gold, 0.95f);
    const float halo[4] = {0.18f, 0.09f, 0.06f, 0.045f};
    for (int k = 0; k < 4; k++) {
        ui_fill_rect(xd - 1.0f - (float)(k + 1), y, 1.0f, h, gold, halo[k]);
        ui_fill_rect(xd + 1.0f + (float)k, y, 1.0f, h, gold, halo[k]);
    }
    pill("OFF", x + 10.0f, y + 10.0f, 2.0f, false, ui_rgb8(21, 18, 14), 0.8f, ui_rgb8(201, 164, 92), 0.4f,
         ui_rgb8(216, 205, 182));
    pill(on_label, x + w - 10.0f, y + 10.0f, 1.0f, true, ui_rgb8(42, 34, 16), 0.85f, gold, 0.6f,
         ui_rgb8(255, 228, 160));
}
