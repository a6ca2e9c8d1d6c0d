/*
** The CPU finishing pass: decides what is on, builds the tables the bands
** read, and runs the grade, bloom and sharpening as one merged banded pass
** or as two separate ones, with the overlay drawn in the order each path
** puts it. The merged pass lights each row as it reads it and draws the
** particles into its rows once they are sharpened; the other paths read
** the lit copy of the light pass.
*/
#include "hd_post.h"

#include "fx.h"
#include "glow.h"
#include "hd_buffer.h"
#include "job_pool.h"
#include "light.h"
#include "main_thread.h"
#include "sharpen.h"
#include "sv_assert.h"
#include "sv_util.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

uint8_t hd_merged, hd_avx2;
double hd_post_ms[3];
hd_overlay_services hd_overlay_hooks;
void *(*post_scratch_alloc)(size_t bytes) = std::malloc;

static uint32_t *post_out;
static size_t post_cap;

/* The merged pass's scratch of the thread running a band, and its two rows
** of lit pixels (the row being graded and the one above). */
static thread_local uint32_t *scratch, *lit_rows;
static thread_local size_t scratch_cap, lit_rows_cap;

/* The record the merged bands read: the grade job, the sharpening peak,
** whether the rows are lit as they are read, the particles to draw (or
** null) and whether a band went without scratch. */
struct merged_job {
    post_job post;
    float peak;
    bool light;
    fx_drawing *particles;
    SDL_atomic_t starved;
};

void post_part(void *job, int first_row, int end_row)
{
    post_job j = *(const post_job *)job;
    j.first_row = first_row;
    j.end_row = end_row;
    post_rows(&j);
}

static bool grow_scratch(uint32_t **buffer, size_t *cap, size_t words)
{
    if (*buffer && *cap >= words) return true;
    std::free(*buffer);
    *buffer = static_cast<uint32_t *>(post_scratch_alloc(words * sizeof(uint32_t)));
    *cap = *buffer ? words : 0;
    return *buffer != nullptr;
}

void merged_part(void *job, int first_row, int end_row)
{
    merged_job *m = (merged_job *)job;
    post_job j = m->post;
    const int first = std::max(first_row, 1) - 1, last = std::min(end_row + 1, j.height);
    if (!grow_scratch(&scratch, &scratch_cap, (size_t)(last - first) * j.width) ||
        (m->light && !grow_scratch(&lit_rows, &lit_rows_cap, (size_t)j.width * 2))) {
        SDL_AtomicSet(&m->starved, 1);
        return;
    }
    j.dst = scratch;
    j.dst_row_offset = first;
    if (!m->light) {
        j.first_row = first;
        j.end_row = last;
        post_rows(&j);
    } else {
        /* One row at a time from a lit row: a stride of 0 reads it for
        ** every picture row. The two lit rows take turns, so the row above
        ** stays for the grade to compare with. */
        for (int y = first; y < last; y++) {
            uint32_t *lit_row = lit_rows + (size_t)(y & 1) * j.width;
            const uint32_t *lit_above = y > first ? lit_rows + (size_t)((y + 1) & 1) * j.width : nullptr;
            light_rows(m->post.src, m->post.src_stride, lit_row, y, y, y + 1, lit_above);
            j.src = lit_row;
            j.src_stride = 0;
            j.first_row = y;
            j.end_row = y + 1;
            j.above = lit_above;
            post_rows(&j);
        }
    }
    sharpen_job s = {scratch, m->post.dst, j.width, j.height, j.width, first_row, end_row, m->peak, first, 0};
    sharpen_rows(&s);
    if (m->particles) particle_band(m->particles, first_row, end_row);
}

static void draw_overlay(uint32_t *pixels, int w, int h, const look_params *look)
{
    fx_draw(pixels, w, h, look);
    if (hd_overlay_hooks.draw) hd_overlay_hooks.draw(pixels, w, h, look);
}

/* Points src at the lit copy of pixels when the light applies and has its
** buffer; else leaves it alone. */
static void take_lit_copy(uint32_t *pixels, int w, int h, int stride, const look_params *look,
                          uint32_t **src, int *src_stride)
{
    if (uint32_t *lit = light_apply(pixels, w, h, stride, look)) {
        *src = lit;
        *src_stride = w;
    }
}

static uint32_t *finish_picture(uint32_t *pixels, int w, int h, int stride, const look_params *look);

uint32_t *hd_post(uint32_t *pixels, int w, int h, int stride, const look_params *look)
{
    SV_ASSERT(main_thread_current());
    hd_post_ms[0] = hd_post_ms[1] = 0;
    double t0 = sv_ms_now();
    uint32_t *out = finish_picture(pixels, w, h, stride, look);
    hd_post_ms[2] = sv_ms_since(t0) - hd_post_ms[0] - hd_post_ms[1];
    return out;
}

static uint32_t *finish_picture(uint32_t *pixels, int w, int h, int stride, const look_params *look)
{
    if (w <= 0 || h <= 0) return pixels;
    uint32_t *src = pixels;
    int src_stride = stride;
    bool bloom_on = look->lighting > 0;
    const int hdr = std::clamp(look->hdr_look, 0, 2);
    const bool overlay = look->in_game == 1 && (look->elements || look->footsteps ||
                                                (hd_overlay_hooks.active && hd_overlay_hooks.active(look)));
    /* The merged pass (grade or bloom, then sharpening) lights its rows
    ** itself; every other path reads the lit copy. */
    const bool finish = (bloom_on || hdr || overlay) && hd_grow(&post_out, &post_cap, (size_t)w * h);
    double t0 = sv_ms_now();
    bool light_inline = finish && hd_merged && look->sharpen > 0 && (bloom_on || hdr) && light_ready(w, h, look);
    if (!light_inline) take_lit_copy(pixels, w, h, stride, look, &src, &src_stride);
    hd_post_ms[0] = sv_ms_since(t0);
    if (!finish) return hd_sharpen(src, w, h, src_stride, look->sharpen);

    /* A grid or column table that cannot be had means no bloom this time. */
    double t1 = sv_ms_now();
    if (bloom_on) bloom_on = ensure_bloom(src, w, h, src_stride, look, light_inline) > 0 && bloom_columns(w);
    hd_post_ms[1] = sv_ms_since(t1);

    if (!bloom_on && !hdr) {
        if (light_inline) take_lit_copy(pixels, w, h, stride, look, &src, &src_stride);
        for (int y = 0; y < h; y++) std::memcpy(post_out + (size_t)y * w, src + (size_t)y * src_stride, (size_t)w * 4);
        if (overlay) draw_overlay(post_out, w, h, look);
        return hd_sharpen(post_out, w, h, w, look->sharpen);
    }

    if (hdr) hdr_tables();
    post_job job = {src, post_out, w, h, src_stride, 0, 0, (uint8_t)bloom_on, hdr, light_k, 0, 0, nullptr};

    if (hd_merged && look->sharpen > 0) {
        merged_job m;
        m.post = job;
        m.peak = hd_sharpen_peak(look->sharpen);
        m.light = light_inline;
        /* The particles go into each band's rows; the combat overlay after all. */
        fx_drawing particles;
        m.particles = overlay && fx_prepare(&particles, post_out, w, h, look) ? &particles : nullptr;
        SDL_AtomicSet(&m.starved, 0);
        sharpen_tables(m.peak);
        band_job bands;
        bands.callback = merged_part;
        bands.data = &m;
        bands.rows = h;
        bands.band = 32;
        hd_bands(&bands);
        if (!SDL_AtomicGet(&m.starved)) {
            if (overlay && hd_overlay_hooks.draw) hd_overlay_hooks.draw(post_out, w, h, look);
            return post_out;
        }
        /* A band had no scratch: this picture takes the separate passes. */
        if (light_inline) {
            take_lit_copy(pixels, w, h, stride, look, &src, &src_stride);
            job.src = src;
            job.src_stride = src_stride;
        }
    }

    hd_rows(post_part, &job, h);
    if (overlay) draw_overlay(post_out, w, h, look);
    return hd_sharpen(post_out, w, h, w, look->sharpen);
}
