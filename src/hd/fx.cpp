/*
** Particles and footsteps. Owns `fx` (the particle array, the camera-jump
** test, the random sequence, the hero's last foot position and the
** resting-object slots) and `fx_stress`. Every random draw advances one
** xorshift32 sequence in the order the frame step makes them, so a run of
** frames always gives the same particles. The array is fixed: no
** allocation per particle, removal compacts it in place. Drawing first
** turns the particles into a list of dots sorted by the 8-row strips they
** reach, so each band visits only the dots of its rows.
*/
#include "fx.h"

#include "bus.h"
#include "hd_compose.h"
#include "hd_post.h"
#include "job_pool.h"
#include "motion.h"
#include "settings.h"
#include "vdp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

fx_state fx = {{}, 0, 0, 0, 0, 12345, 0, 0, 0, 0, {}};
uint8_t fx_stress;

namespace {

/* Game objects by owner address (68000 addresses). */
constexpr uint32_t ACTORS_FIRST = 0xFF19E8, ACTORS_LAST = 0xFF2953;
constexpr uint32_t SPIRITS_FIRST = 0xFF1AA4, SPIRITS_LAST = 0xFF1CD7;

constexpr uint32_t IDX = 0xF0000, HI = 0x400000;

inline float uniform(void) { return (float)(fx_random() & 0xFFFFFF) / 16777216.0f; }

inline int red_level(uint32_t w) { return (int)(w >> 1) & 7; }
inline int green_level(uint32_t w) { return (int)(w >> 5) & 7; }
inline int blue_level(uint32_t w) { return (int)(w >> 9) & 7; }

bool elemental_owner(uint32_t address)
{
    bool actor = address >= ACTORS_FIRST && address <= ACTORS_LAST;
    bool spirit = address >= SPIRITS_FIRST && address <= SPIRITS_LAST;
    return !actor || spirit;
}

uint16_t ram_word(uint32_t address)
{
    return (uint16_t)(bus.ram[address & 0xFFFF] << 8 | bus.ram[(address + 1) & 0xFFFF]);
}

/* Ageing and moving, in array order; survivors keep their order. */
void age_particles(void)
{
    int kept = 0;
    for (int i = 0; i < fx.nparts; i++) {
        fx_particle p = fx.parts[i];
        p.age++;
        if (p.age >= p.life) continue;
        switch (p.kind) {
        case FX_EMBER: p.vx += (uniform() - 0.5f) * 0.08f; break;
        case FX_DROP: p.vy += 0.07f; break;
        case FX_WISP: p.vx += std::sin((float)p.age * 0.15f + (float)i) * 0.02f; break;
        case FX_LEAF: p.vx = std::sin((float)p.age * 0.12f + (float)i) * 0.6f; break;
        case FX_DUST:
            p.vx *= 0.94f;
            p.vy *= 0.96f;
            break;
        case FX_GRASS: p.vy += 0.09f; break;
        default: break;
        }
        p.x += p.vx;
        p.y += p.vy;
        fx.parts[kept++] = p;
    }
    fx.nparts = kept;
}

/* The plane pixel the screen shows at a capture position: B where A is
** transparent or B's priority beats A; 0 when both are transparent. */
uint32_t ground_word(const hd_source_frame *f, int row, int col)
{
    uint32_t a = f->a[row][col], b = f->b[row][col];
    uint32_t w = (!(a & IDX) || (!(a & HI) && (b & IDX) && (b & HI))) ? b : a;
    return w & IDX ? w : 0;
}

void footsteps(const hd_source_frame *f, float cam_x, float cam_y)
{
    int hero = -1, ax = 0, ay = 0;
    for (int i = 0; i < HD_SPRITES && hero < 0; i++)
        if (f->sprite[i].shown && f->sprite[i].hero && motion_entry_anchor(i, &ax, &ay)) hero = i;
    if (hero < 0) {
        fx.have_feet = 0;
        return;
    }
    const int extra = f->extra;
    float px = cam_x + (float)extra + (float)ax, py = cam_y + (float)ay;
    if (!fx.have_feet) {
        fx.feet_x = px;
        fx.feet_y = py;
        fx.have_feet = 1;
        return;
    }
    float mx = px - fx.feet_x, my = py - fx.feet_y;
    float d = std::fabs(mx) + std::fabs(my);
    fx.feet_x = px;
    fx.feet_y = py;
    if (d <= 0.4f || d >= 12.0f) return;
    if (++fx.step_clock % 4 != 0) return;

    int c = extra + ax, r = ay;
    int n = 0, water = 0, sum_r = 0, sum_g = 0, sum_b = 0;
    for (int dy = -3; dy <= 3; dy += 3)
        for (int dx = -6; dx <= 6; dx += 3) {
            int row = r + dy, col = c + dx;
            if (row < 0 || row >= f->height || col < 0 || col >= f->width || row >= HD_ROWS || col >= HD_COLS)
                continue;
            uint32_t w = ground_word(f, row, col);
            if (!w) continue;
            uint32_t rgb = vdp_color_raw((uint16_t)w);
            if (rgb == 0) continue;
            sum_r += (int)(rgb >> 16 & 0xFF);
            sum_g += (int)(rgb >> 8 & 0xFF);
            sum_b += (int)(rgb & 0xFF);
            n++;
            int lr = red_level(w), lg = green_level(w), lb = blue_level(w);
            if (lb > 2 && lb >= lr + 2 && lb >= lg + 2) water++;
        }
    if (n == 0) return;
    int R = sum_r / n, G = sum_g / n, B = sum_b / n;

    if (water * 2 > n) {
        float u = uniform(), u2 = uniform();
        fx_spawn(FX_RING, px + (u - 0.5f) * 6.0f, py + (u2 - 0.5f) * 2.0f);
        for (int k = 0; k < 3; k++) {
            /* The draws are made whether or not there is room. */
            float x = px + (uniform() - 0.5f) * 6.0f;
            float vx = (uniform() - 0.5f) * 1.2f;
            float vy = -0.6f * uniform() - 0.8f;
            int16_t life = (int16_t)(30 + fx_random() % 20);
            if (fx.nparts < FX_MAX_PARTS) {
                fx_particle &p = fx.parts[fx.nparts++];
                p.x = x;
                p.y = py;
                p.vx = vx;
                p.vy = vy;
                p.life = life;
                p.age = 0;
                p.kind = FX_DROP;
            }
        }
        return;
    }
    int kind = G > B + 25 && G > R + 20 ? FX_GRASS : FX_DUST;
    float qx = px - 7.0f * mx / d, qy = py - 5.0f * my / d + 2.0f;
    for (int k = 0; k < 4 && fx.nparts < FX_MAX_PARTS; k++) {
        float u = uniform(), u2 = uniform();
        fx_spawn(kind, qx + (u - 0.5f) * 6.0f, qy + (u2 - 0.5f) * 2.0f);
        fx_particle &p = fx.parts[fx.nparts - 1];
        p.red = (uint8_t)((R + 255) / 2);
        p.green = (uint8_t)((G + 255) / 2);
        p.blue = (uint8_t)((B + 255) / 2);
    }
}

void resting(hd_source_frame *f, float cam_x, float cam_y)
{
    for (fx_track &t : fx.tracks) t.seen = 0;
    uint32_t owner[HD_SPRITES];
    for (int i = 0; i < HD_SPRITES; i++) {
        uint32_t address = 0;
        uint16_t id;
        owner[i] = f->sprite[i].shown && motion_entry_owner(i, &address, &id) ? address : 0;
    }
    for (int i = 0; i < HD_SPRITES; i++) {
        hd_sprite_image &s = f->sprite[i];
        uint32_t o = owner[i];
        if (!s.shown || o < ACTORS_FIRST + 1 || o > ACTORS_LAST || s.hero) continue;
        int sharing = 0;
        for (int j = 0; j < HD_SPRITES; j++) sharing += f->sprite[j].shown && owner[j] == o;
        if (sharing != 1 || s.width > 16 || s.height > 16) continue;
        uint16_t type = ram_word(o);
        if (type == 0x0032 || type == 0x003C) continue;
        fx_track *t = nullptr;
        for (fx_track &slot : fx.tracks)
            if (slot.owner == o) t = &slot;
        for (int k = 0; k < FX_TRACKS && !t; k++)
            if (fx.tracks[k].owner == 0) {
                t = &fx.tracks[k];
                *t = {o, 0, 0, -1, 0};
            }
        if (!t) continue;
        float x = cam_x + (float)f->extra + (float)(s.x + s.width / 2), y = cam_y + (float)(s.y + s.height);
        if (t->still < 0 || std::fabs(x - t->x) >= 0.5f || std::fabs(y - t->y) >= 0.5f) {
            t->still = 0;
        } else {
            if (t->still > 18) s.resting = 1;
            t->still++;
        }
        t->x = x;
        t->y = y;
        t->seen = 1;
    }
    for (fx_track &t : fx.tracks)
        if (!t.seen) t = fx_track{};
}

/* Element classes by CRAM levels, in emission order. */
struct element_class {
    int kind;
    int r_lo, r_hi, g_lo, g_hi, b_lo, b_hi;
};
constexpr element_class elements[4] = {
    {FX_EMBER, 6, 7, 2, 6, 0, 2}, /* fire */
    {FX_DROP, 0, 3, 5, 7, 7, 7},  /* water */
    {FX_WISP, 4, 7, 0, 3, 6, 7},  /* shadow */
    {FX_LEAF, 0, 4, 6, 7, 0, 3},  /* plants */
};

void emit_elements(const hd_source_frame *f, float cam_x, float cam_y)
{
    for (int i = 0; i < HD_SPRITES; i++) {
        if (!fx_elemental(f, i)) continue;
        const hd_sprite_image &s = f->sprite[i];
        int count[4] = {}, pick_row[4] = {}, pick_col[4] = {};
        int h = s.height < 32 ? s.height : 32, w = s.width < 32 ? s.width : 32;
        for (int row = 0; row < h; row++)
            for (int col = 0; col < w; col++) {
                uint32_t px = s.px[row][col];
                if (!(px & IDX)) continue;
                int r = red_level(px), g = green_level(px), b = blue_level(px);
                for (int c = 0; c < 4; c++) {
                    const element_class &e = elements[c];
                    if (r < e.r_lo || r > e.r_hi || g < e.g_lo || g > e.g_hi || b < e.b_lo || b > e.b_hi) continue;
                    int k = ++count[c];
                    if (fx_random() % (uint32_t)k == 0) pick_row[c] = row, pick_col[c] = col;
                    break;
                }
            }
        for (int c = 0; c < 4; c++)
            for (int times = count[c] >= 61 ? 2 : count[c] >= 10 ? 1 : 0; times > 0; times--)
                if (uniform() < 0.6f) {
                    float u = uniform();
                    fx_spawn(elements[c].kind,
                             cam_x + (float)f->extra + (float)(s.x + pick_col[c]) + (u - 0.5f) * 4.0f,
                             cam_y + (float)(s.y + pick_row[c]));
                }
    }
}

/* One dot of the frame's drawing, prepared on the main thread. */
struct dot_item {
    float cx, cy, r, alpha;
    uint8_t red, green, blue, additive;
};

/* The dots of all particles in drawing order (a ring is 24), and per strip
** of 8 picture rows the dots that reach it, in the same order: built by
** fx_draw before the bands start, only read by them. The lists grow on
** demand and live until exit. */
dot_item dots[FX_MAX_PARTS * 24];
int *strip_first;       /* strip k's dots are strip_dots[strip_first[k] .. strip_first[k + 1] - 1];
                        ** the second half is the fill cursors */
int strip_capacity;
int *strip_dots;        /* indices into dots */
int strip_dot_capacity;

constexpr int STRIP = 8;

inline int trunc_int(float v) { return (int)v; }

} // namespace

uint32_t fx_random(void)
{
    uint32_t s = fx.rng;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    fx.rng = s;
    return s;
}

void fx_spawn(int kind, float x, float y)
{
    if (fx.nparts >= FX_MAX_PARTS) return;
    fx_particle &p = fx.parts[fx.nparts++];
    p.x = x;
    p.y = y;
    p.age = 0;
    p.kind = (uint8_t)kind;
    if (kind < FX_EMBER || kind > FX_GRASS) {
        p.vx = p.vy = 0;
        p.life = 18;
        return;
    }
    /* Per kind: vx spread, vy = vy_scale * u2 + vy_base, life = base + r3 % span. */
    static const struct {
        float vx_spread, vy_scale, vy_base;
        int life_base, life_span;
    } table[6] = {
        {0.5f, -0.7f, -0.5f, 40, 30}, {1.2f, -0.6f, -0.8f, 30, 20}, {0.4f, -0.3f, -0.2f, 60, 40},
        {0.6f, 0.3f, 0.2f, 70, 40},   {0.5f, -0.15f, -0.15f, 22, 14}, {0.9f, -0.5f, -0.7f, 16, 8},
    };
    const auto &t = table[kind];
    float u1 = uniform(), u2 = uniform();
    uint32_t r3 = fx_random();
    p.vx = (u1 - 0.5f) * t.vx_spread;
    p.vy = t.vy_scale * u2 + t.vy_base;
    p.life = (int16_t)(t.life_base + (int)(r3 % (uint32_t)t.life_span));
}

void fx_game_frame(hd_source_frame *frame, int in_game, float cam_x, float cam_y)
{
    if (fx.have_cam && (std::fabs(cam_x - fx.last_cam_x) > 64.0f || std::fabs(cam_y - fx.last_cam_y) > 64.0f))
        fx.nparts = 0;
    else
        age_particles();
    fx.last_cam_x = cam_x;
    fx.last_cam_y = cam_y;
    fx.have_cam = 1;
    if (!in_game || !frame) return;
    if (fx_stress)
        while (fx.nparts < FX_MAX_PARTS) {
            int kind = (int)(fx_random() % 7);
            float x = (float)frame->width * uniform() + cam_x;
            float y = (float)frame->height * uniform() + cam_y;
            fx_spawn(kind, x, y);
        }
    if (settings.footsteps) footsteps(frame, cam_x, cam_y);
    if (settings.elements) {
        resting(frame, cam_x, cam_y);
        emit_elements(frame, cam_x, cam_y);
    }
}

bool fx_elemental(const hd_source_frame *frame, int i)
{
    if (!frame || i < 0 || i >= HD_SPRITES) return false;
    const hd_sprite_image &s = frame->sprite[i];
    if (!s.shown || s.hero || s.resting || (s.attr & 0x8000)) return false;
    uint32_t address;
    uint16_t id;
    return motion_entry_owner(i, &address, &id) && elemental_owner(address);
}

void fx_clear(void)
{
    fx.nparts = 0;
    fx.have_cam = 0;
}

void dot(uint32_t *pixels, int width, int first_row, int end_row, float cx, float cy, float r, int red,
         int green, int blue, float alpha, bool additive)
{
    /* Far outside any picture: nothing to draw, and no overflowing casts. */
    if (!(r > 0) || !(std::fabs(cx) < 1e6f) || !(std::fabs(cy) < 1e6f) || r > 1e5f) return;
    int left = trunc_int(cx - r - 1), right = trunc_int(cx + r + 1);
    int top = trunc_int(cy - r - 1), bottom = trunc_int(cy + r + 1);
    if (right < 0 || left >= width || top >= end_row || bottom < first_row) return;
    const float inv = 1.0f / r;
    int y0 = top > first_row ? top : first_row, y1 = bottom < end_row - 1 ? bottom : end_row - 1;
    const float a256 = alpha * 256.0f;
    for (int y = y0; y <= y1; y++) {
        float ty = ((float)y + 0.5f - cy) * inv;
        float rest = 1.0f - ty * ty;
        if (rest <= 0) continue;
        float half = r * std::sqrt(rest) + 1.0f;
        int x0 = trunc_int(cx - half), x1 = trunc_int(cx + half);
        if (x0 < left) x0 = left;
        if (x0 < 0) x0 = 0;
        if (x1 > right) x1 = right;
        if (x1 > width - 1) x1 = width - 1;
        uint32_t *row = pixels + (size_t)y * (size_t)width;
        const float ty2 = ty * ty;
        for (int x = x0; x <= x1; x++) {
            float tx = ((float)x + 0.5f - cx) * inv;
            float d2 = tx * tx + ty2;
            if (!(d2 < 1.0f)) continue;
            /* alpha x 256 scales exactly: the same weight as (1 - d2) x alpha x 256. */
            int f = trunc_int((1.0f - d2) * a256);
            uint32_t p = row[x];
            int r0 = (int)(p >> 16 & 0xFF), g0 = (int)(p >> 8 & 0xFF), b0 = (int)(p & 0xFF);
            if (additive) {
                r0 += red * f >> 8;
                g0 += green * f >> 8;
                b0 += blue * f >> 8;
                r0 = r0 > 255 ? 255 : r0;
                g0 = g0 > 255 ? 255 : g0;
                b0 = b0 > 255 ? 255 : b0;
            } else {
                /* An arithmetic shift: the floor of the quotient. */
                r0 += (red - r0) * f >> 8;
                g0 += (green - g0) * f >> 8;
                b0 += (blue - b0) * f >> 8;
            }
            row[x] = (uint32_t)r0 << 16 | (uint32_t)g0 << 8 | (uint32_t)b0;
        }
    }
}

namespace {

/* The ring's 24 directions. */
struct ring_table {
    float c[24], s[24];
};
const ring_table ring = [] {
    ring_table t{};
    for (int k = 0; k < 24; k++) {
        t.c[k] = std::cos(0.2618f * (float)k);
        t.s[k] = std::sin(0.2618f * (float)k);
    }
    return t;
}();

/* Appends the dots of particle p at scale s; returns the new count. */
int add_dots(const fx_particle &p, float s, float cam_x, float cam_y, int n)
{
    float cx = (p.x - cam_x - hd_cam_dx) * s, cy = (p.y - cam_y - hd_cam_dy) * s;
    float v = 1.0f - (float)p.age / (float)p.life;
    switch (p.kind) {
    case FX_EMBER: dots[n++] = {cx, cy, 1.3f * s, 0.9f * v, 255, (uint8_t)trunc_int(120.0f + 100.0f * v), 40, 1}; break;
    case FX_DROP: dots[n++] = {cx, cy, 1.0f * s, 0.8f * v, 150, 220, 255, 1}; break;
    case FX_WISP: dots[n++] = {cx, cy, 2.4f * s, 0.35f * v, 170, 110, 255, 1}; break;
    case FX_LEAF: dots[n++] = {cx, cy, 1.2f * s, v > 0.2f ? 0.85f : 4.25f * v, 120, 220, 90, 0}; break;
    case FX_DUST: dots[n++] = {cx, cy, (2.0f + 4.0f * (1.0f - v)) * s, 0.65f * v, p.red, p.green, p.blue, 0}; break;
    case FX_GRASS: dots[n++] = {cx, cy, 0.9f * s, 0.9f * v, 90, 200, 70, 0}; break;
    default: {
        /* An expanding ellipse of small dots. */
        float R = (2.0f + 7.0f * (1.0f - v)) * s;
        for (int k = 0; k < 24; k++)
            dots[n++] = {cx + ring.c[k] * R, cy + ring.s[k] * 0.45f * R, 0.6f * s, 0.5f * v, 220, 235, 255, 0};
        break;
    }
    }
    return n;
}

/* The strips (first, last) a dot's rows reach in a picture of height rows;
** false when it reaches none. */
bool strips_of(const dot_item &d, int height, int *first, int *last)
{
    if (!(std::fabs(d.cy) < 1e6f) || !(d.r > 0) || d.r > 1e5f) return false;
    int top = trunc_int(d.cy - d.r - 1), bottom = trunc_int(d.cy + d.r + 1);
    if (bottom < 0 || top >= height) return false;
    *first = (top < 0 ? 0 : top) / STRIP;
    *last = (bottom > height - 1 ? height - 1 : bottom) / STRIP;
    return true;
}

bool grow(int **buffer, int *capacity, int need)
{
    if (*capacity >= need && *buffer) return true;
    std::free(*buffer);
    *buffer = static_cast<int *>(std::malloc((size_t)need * sizeof(int)));
    *capacity = *buffer ? need : 0;
    return *buffer != nullptr;
}

/* Sorts the dots into the strips they reach, keeping their order; false
** when the lists cannot be had (the bands then look at every dot). */
bool sort_into_strips(int ndots, int height, int strips)
{
    if (!grow(&strip_first, &strip_capacity, 2 * (strips + 1))) return false;
    int *count = strip_first, *cursor = strip_first + strips + 1;
    std::memset(count, 0, (size_t)(strips + 1) * sizeof(int));
    for (int i = 0; i < ndots; i++) {
        int a, b;
        if (strips_of(dots[i], height, &a, &b))
            for (int k = a; k <= b; k++) count[k + 1]++;
    }
    for (int k = 0; k < strips; k++) count[k + 1] += count[k];
    if (!grow(&strip_dots, &strip_dot_capacity, count[strips] > 0 ? count[strips] : 1)) return false;
    std::memcpy(cursor, count, (size_t)(strips + 1) * sizeof(int));
    for (int i = 0; i < ndots; i++) {
        int a, b;
        if (strips_of(dots[i], height, &a, &b))
            for (int k = a; k <= b; k++) strip_dots[cursor[k]++] = i;
    }
    return true;
}

inline void draw_dot(const fx_drawing &j, const dot_item &d, int y0, int y1)
{
    dot(j.pixels, j.width, y0, y1, d.cx, d.cy, d.r, d.red, d.green, d.blue, d.alpha, d.additive);
}

} // namespace

void particle_band(void *job, int y0, int y1)
{
    const fx_drawing &j = *static_cast<const fx_drawing *>(job);
    if (!j.strips) {
        for (int i = 0; i < j.ndots; i++) draw_dot(j, dots[i], y0, y1);
        return;
    }
    /* Each strip of the band draws its own dots, in particle order. */
    for (int b = y0 / STRIP; b < j.strips && b * STRIP < y1; b++) {
        int lo = b * STRIP > y0 ? b * STRIP : y0, hi = b * STRIP + STRIP < y1 ? b * STRIP + STRIP : y1;
        for (int k = strip_first[b]; k < strip_first[b + 1]; k++) draw_dot(j, dots[strip_dots[k]], lo, hi);
    }
}

bool fx_prepare(fx_drawing *d, uint32_t *pixels, int width, int height, const look_params *look)
{
    if (!pixels || !look || !look->in_game || fx.nparts == 0 || width <= 0 || height <= 0) return false;
    float s = (float)(look->scale < 1 ? 1 : look->scale);
    int n = 0;
    for (int i = 0; i < fx.nparts; i++) n = add_dots(fx.parts[i], s, look->cam_x, look->cam_y, n);
    int strips = (height + STRIP - 1) / STRIP;
    *d = {pixels, width, height, n, sort_into_strips(n, height, strips) ? strips : 0};
    return true;
}

void fx_draw(uint32_t *pixels, int width, int height, const look_params *look)
{
    fx_drawing d;
    if (fx_prepare(&d, pixels, width, height, look)) hd_rows(particle_band, &d, height);
}
