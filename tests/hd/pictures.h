// Test pictures for the finishing pass: random words, a few-colour mosaic,
// flat colour, and the test cartridge's own picture enlarged by nearest
// neighbour ("real" content), plus the settings that put the passes back.
#ifndef SV_TEST_HD_PICTURES_H
#define SV_TEST_HD_PICTURES_H

#include "glow.h"
#include "hd_post.h"
#include "fx.h"
#include "job_pool.h"
#include "machine_test_util.h"
#include "machine.h"
#include "vdp.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

/* PIC_SEAMS: mosaic rows that repeat the row above but for a few pixels. */
enum picture_kind { PIC_RANDOM, PIC_MOSAIC, PIC_FLAT, PIC_REAL, PIC_SEAMS };

struct picture {
    int w = 0, h = 0, stride = 0;
    std::vector<uint32_t> px;
    uint32_t *data() { return px.data(); }
    uint32_t &at(int x, int y) { return px[(size_t)y * stride + x]; }
};

/* The cartridge's native picture after `frames` frames, with its capture in
** hd_frame; width and height of the visible part. */
struct native_frame {
    std::vector<uint32_t> px = std::vector<uint32_t>(480 * 240);
    int w = 0, h = 0;
};

inline void run_cart(native_frame *f, int frames)
{
    machine_test_boot("us");
    vdp_opts.capture = 1;
    for (int i = 0; i < frames; i++) machine_run_frame(f->px.data(), 480);
    f->w = hd_frame.width;
    f->h = hd_frame.height;
}

/* The cartridge's picture after 90 frames, made once per test program. */
inline const native_frame &cart_frame(void)
{
    static native_frame f;
    if (!f.w) run_cart(&f, 90);
    return f;
}

/* A w x h picture of the kind, rows `pad` words wider than w. */
inline picture make_picture(picture_kind kind, int w, int h, uint32_t seed, int pad = 3)
{
    picture p;
    p.w = w;
    p.h = h;
    p.stride = w + pad;
    p.px.assign((size_t)p.stride * h, 0xDEADBEEF);
    std::mt19937 rng(seed);
    static const uint32_t mosaic[6] = {0x000000, 0xFFFFFF, 0xE08020, 0x646464, 0x676767, 0x2040C0};
    const native_frame *nf = kind == PIC_REAL ? &cart_frame() : nullptr;
    /* enlarge like the HD picture: by 4, or so the cartridge fills the width */
    const int k = nf ? (w >= nf->w ? w / nf->w : 4) : 1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t v = 0;
            switch (kind) {
            case PIC_RANDOM: v = rng(); break;
            case PIC_MOSAIC: v = mosaic[rng() % 6 * (rng() % 3 != 0)]; break;
            case PIC_FLAT: v = 0x00A05030; break;
            case PIC_REAL: v = nf->px[(size_t)((y / k + 120) % nf->h) * 480 + (x / k + 40) % nf->w]; break;
            case PIC_SEAMS: v = y > 0 && rng() % 24 ? p.at(x, y - 1) : mosaic[rng() % 6]; break;
            }
            p.at(x, y) = v;
        }
    return p;
}

/* A look with every effect off at scale 1. */
inline look_params look_off(void)
{
    look_params l;
    std::memset(&l, 0, sizeof l);
    l.scale = 1;
    return l;
}

inline bool cpu_avx2(void) { return SDL_HasAVX2() == SDL_TRUE; }

/* Compares the w x h picture at a (rows sa apart) with b (rows sb apart). */
inline bool same_picture(const uint32_t *a, int sa, const uint32_t *b, int sb, int w, int h)
{
    for (int y = 0; y < h; y++)
        if (std::memcmp(a + (size_t)y * sa, b + (size_t)y * sb, (size_t)w * 4) != 0) return false;
    return true;
}

inline std::vector<uint32_t> copy_picture(const uint32_t *p, int w, int h, int stride)
{
    std::vector<uint32_t> out((size_t)w * h);
    for (int y = 0; y < h; y++) std::memcpy(&out[(size_t)y * w], p + (size_t)y * stride, (size_t)w * 4);
    return out;
}

#endif
