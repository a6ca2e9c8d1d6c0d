// Particles and footsteps on hand-built frames with the fixed random
// sequence: spawning and its limit, ageing, camera jumps, footstep
// thresholds and ground kinds, resting objects, element emission, stress
// filling, the dots and the banded drawing.
#include "fx.h"
#include "bus.h"
#include "hd_compose.h"
#include "hd_post.h"
#include "job_pool.h"
#include "motion.h"
#include "settings.h"
#include "vdp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

/* The effects' sequence, kept by the test alongside. */
struct sequence {
    uint32_t s;
    uint32_t next() { return s ^= s << 13, s ^= s >> 17, s ^= s << 5; }
    float u() { return (float)(next() & 0xFFFFFF) / 16777216.0f; }
};

/* A captured frame with sprites and owners of the test's making. */
struct scene {
    std::unique_ptr<hd_source_frame> f = std::make_unique<hd_source_frame>();
    motion_ring &ring = motion.ring[0];

    scene()
    {
        f->width = 320;
        f->height = 224;
        f->extra = 0;
        motion_reset();
        motion.serial = 1;
        ring.serial = 1;
        ring.count = 80;
        std::memset(ring.owner, -1, sizeof ring.owner);
        fx = fx_state{};
        fx.rng = 12345;
        fx_stress = 0;
        settings.footsteps = 1;
        settings.elements = 1;
        std::memset(bus.ram, 0, sizeof bus.ram);
    }
    ~scene()
    {
        motion_reset();
        fx_stress = 0;
    }

    /* Sprite i: shown, w x h at (x, y), every pixel `word` (0 = empty). */
    hd_sprite_image &sprite(int i, int x, int y, int w, int h, uint32_t word = 0)
    {
        hd_sprite_image &s = f->sprite[i];
        s.shown = 1;
        s.x = x, s.y = y, s.width = w, s.height = h;
        s.hero = 0;
        s.resting = 0;
        s.attr = 0;
        for (int r = 0; r < 32; r++)
            for (int c = 0; c < 32; c++) s.px[r][c] = r < h && c < w ? word : 0;
        return s;
    }
    /* Gives sprite i the owner at address with its anchor (screen pixels). */
    void own(int i, uint32_t address, int ax = 0, int ay = 0)
    {
        int o = ring.owner_count++;
        ring.owners[o] = {address, 0, 0, 0, (int16_t)(ax + 128), (int16_t)(ay + 128)};
        ring.owner[i] = (int8_t)o;
    }
    void move_anchor(int i, int ax, int ay)
    {
        sprite_owner &o = ring.owners[ring.owner[i]];
        o.anchor_x = (int16_t)(ax + 128);
        o.anchor_y = (int16_t)(ay + 128);
    }
    /* Plane B over the whole frame in one colour word. */
    void ground(uint32_t word)
    {
        for (int r = 0; r < HD_ROWS; r++)
            for (int c = 0; c < HD_COLS; c++) f->b[r][c] = word, f->a[r][c] = 0;
    }
    void frame(float cam_x = 0, float cam_y = 0, int in_game = 1)
    {
        for (hd_sprite_image &s : f->sprite) s.resting = 0; // the renderer clears it
        fx_game_frame(f.get(), in_game, cam_x, cam_y);
    }
    int born_now() const
    {
        int n = 0;
        for (int i = 0; i < fx.nparts; i++) n += fx.parts[i].age == 0;
        return n;
    }
};

/* A layer word: CRAM levels r, g, b, colour index 1. */
constexpr uint32_t word(int r, int g, int b) { return (uint32_t)(r << 1 | g << 5 | b << 9) | 0x10000u; }

TEST(Fx, SpawnTakesItsVelocityAndLifeFromThreeDraws)
{
    scene sc;
    struct {
        int kind;
        float spread, vy_scale, vy_base;
        int base, span;
    } kinds[] = {{FX_EMBER, 0.5f, -0.7f, -0.5f, 40, 30}, {FX_DROP, 1.2f, -0.6f, -0.8f, 30, 20},
                 {FX_WISP, 0.4f, -0.3f, -0.2f, 60, 40},  {FX_LEAF, 0.6f, 0.3f, 0.2f, 70, 40},
                 {FX_DUST, 0.5f, -0.15f, -0.15f, 22, 14}, {FX_GRASS, 0.9f, -0.5f, -0.7f, 16, 8}};
    sequence q{12345};
    for (const auto &k : kinds) {
        float u1 = q.u(), u2 = q.u();
        uint32_t r3 = q.next();
        fx_spawn(k.kind, 3, 4);
        const fx_particle &p = fx.parts[fx.nparts - 1];
        EXPECT_FLOAT_EQ(p.vx, (u1 - 0.5f) * k.spread) << k.kind;
        EXPECT_FLOAT_EQ(p.vy, k.vy_scale * u2 + k.vy_base) << k.kind;
        EXPECT_EQ(p.life, k.base + (int)(r3 % (uint32_t)k.span)) << k.kind;
        EXPECT_EQ(p.age, 0);
        EXPECT_EQ(p.x, 3);
        EXPECT_EQ(p.y, 4);
    }
    EXPECT_EQ(fx.rng, q.s);
    fx_spawn(FX_RING, 1, 1);
    EXPECT_EQ(fx.rng, q.s); // a ring draws nothing
    EXPECT_EQ(fx.parts[fx.nparts - 1].life, 18);
    EXPECT_EQ(fx.parts[fx.nparts - 1].vx, 0);
    // At the limit nothing is added and nothing drawn.
    while (fx.nparts < FX_MAX_PARTS) fx_spawn(FX_RING, 0, 0);
    uint32_t before = fx.rng;
    fx_spawn(FX_EMBER, 0, 0);
    EXPECT_EQ(fx.nparts, FX_MAX_PARTS);
    EXPECT_EQ(fx.rng, before);
}

TEST(Fx, AgeingMovesByKindAndDropsAtTheEndOfLife)
{
    scene sc;
    fx_spawn(FX_RING, 10, 10);
    fx_spawn(FX_DUST, 0, 0);
    fx_particle dust = fx.parts[1];
    for (int f = 1; f < 18; f++) sc.frame(0, 0, 0);
    ASSERT_EQ(fx.nparts, 2);
    EXPECT_EQ(fx.parts[0].age, 17);
    EXPECT_EQ(fx.parts[0].x, 10);
    // Dust slows each frame before it moves.
    float x = 0, vx = dust.vx;
    for (int f = 1; f < 18; f++) vx *= 0.94f, x += vx;
    EXPECT_FLOAT_EQ(fx.parts[1].x, x);
    sc.frame(0, 0, 0);
    ASSERT_EQ(fx.nparts, 1); // the ring's age reached its life of 18
    EXPECT_EQ(fx.parts[0].kind, FX_DUST);
    // Embers draw once a frame each as they drift.
    fx.nparts = 0;
    fx_spawn(FX_EMBER, 0, 0);
    fx_spawn(FX_EMBER, 0, 0);
    sequence q{fx.rng};
    float a = fx.parts[0].vx + (q.u() - 0.5f) * 0.08f, b = fx.parts[1].vx + (q.u() - 0.5f) * 0.08f;
    sc.frame(0, 0, 0);
    EXPECT_FLOAT_EQ(fx.parts[0].vx, a);
    EXPECT_FLOAT_EQ(fx.parts[1].vx, b);
    EXPECT_EQ(fx.rng, q.s);
}

TEST(Fx, CameraJumpOfMoreThan64DropsEverything)
{
    struct {
        float dx, dy;
        bool kept;
    } jumps[] = {{64, 0, true}, {-64, 64, true}, {64.5f, 0, false}, {0, -64.5f, false}};
    for (const auto &j : jumps) {
        scene sc;
        sc.frame(100, 100, 0);
        for (int i = 0; i < 5; i++) fx_spawn(FX_RING, 0, 0);
        sc.frame(100 + j.dx, 100 + j.dy, 0);
        EXPECT_EQ(fx.nparts, j.kept ? 5 : 0) << j.dx << "," << j.dy;
        EXPECT_EQ(fx.last_cam_x, 100 + j.dx);
    }
    scene sc;
    sc.frame(0, 0, 0);
    fx_spawn(FX_RING, 0, 0);
    fx_clear();
    EXPECT_EQ(fx.nparts, 0);
    fx_spawn(FX_RING, 0, 0);
    sc.frame(500, 500, 0); // no camera to jump from after fx_clear
    EXPECT_EQ(fx.nparts, 1);
}

/* The hero (sprite 0) over a ground colour, walking by dx a frame with
** the camera at cam. */
struct walk {
    scene sc;
    int ax, ay = 120;
    walk(uint32_t ground, int x = 100) : ax(x)
    {
        sc.sprite(0, ax - 8, ay - 16, 16, 16, word(7, 7, 7)).hero = 1;
        sc.own(0, 0xFF19E8, ax, ay);
        sc.ground(ground);
        settings.elements = 0;
    }
    void step(int dx, float cam = 0)
    {
        ax += dx;
        sc.move_anchor(0, ax, ay);
        sc.frame(cam, 0);
    }
};

TEST(Fx, FootstepsEveryFourthStepBetweenTheThresholds)
{
    // Moves by the anchor, or by a camera going to and fro (the hero at x 0,
    // so the foot position is the camera's exactly).
    struct {
        int dx;
        float cam;
        int puffs; // in 8 frames after the first sight
    } cases[] = {{1, 0, 2}, {0, 0.4f, 0}, {12, 0, 0}, {11, 0, 2}, {0, 0.5f, 2}, {-3, 0, 2}};
    for (const auto &c : cases) {
        walk w(word(6, 5, 3), c.cam ? 0 : 100); // sand
        w.step(0);
        ASSERT_EQ(fx.have_feet, 1);
        for (int f = 0; f < 8; f++) {
            w.step(c.dx, f % 2 ? 0 : c.cam);
            EXPECT_EQ(fx.nparts, 4 * (c.puffs * (f + 1) / 8)) << c.dx << " frame " << f;
        }
        EXPECT_EQ(fx.step_clock, c.puffs ? 8u : 0u) << c.dx;
    }
    // No hero sprite: the feet are forgotten.
    walk w(word(6, 5, 3));
    w.step(0);
    w.sc.f->sprite[0].hero = 0;
    w.step(1);
    EXPECT_EQ(fx.have_feet, 0);
}

TEST(Fx, FootstepPuffFollowsTheSequenceBehindTheFeet)
{
    walk w(word(6, 5, 3));
    w.step(0);
    for (int f = 0; f < 3; f++) w.step(2);
    sequence q{fx.rng};
    w.step(2);
    ASSERT_EQ(fx.nparts, 4);
    // Behind the feet: q = p - 7 m / d (+ 2 down), m = (2, 0).
    float qx = (float)w.ax - 7.0f, qy = (float)w.ay + 2.0f;
    uint8_t sand[3] = {(uint8_t)((LEVEL_NORMAL[6] + 255) / 2), (uint8_t)((LEVEL_NORMAL[5] + 255) / 2),
                       (uint8_t)((LEVEL_NORMAL[3] + 255) / 2)};
    for (int k = 0; k < 4; k++) {
        float u = q.u(), u2 = q.u(), u1 = q.u(), v2 = q.u();
        uint32_t r3 = q.next();
        const fx_particle &p = fx.parts[k];
        EXPECT_EQ(p.kind, FX_DUST);
        EXPECT_FLOAT_EQ(p.x, qx + (u - 0.5f) * 6.0f);
        EXPECT_FLOAT_EQ(p.y, qy + (u2 - 0.5f) * 2.0f);
        EXPECT_FLOAT_EQ(p.vx, (u1 - 0.5f) * 0.5f);
        EXPECT_FLOAT_EQ(p.vy, -0.15f * v2 - 0.15f);
        EXPECT_EQ(p.life, 22 + (int)(r3 % 14));
        EXPECT_EQ(p.red, sand[0]);
        EXPECT_EQ(p.green, sand[1]);
        EXPECT_EQ(p.blue, sand[2]);
    }
    EXPECT_EQ(fx.rng, q.s);
}

TEST(Fx, GroundDecidesDustGrassOrSplash)
{
    struct {
        uint32_t ground;
        int kind; // -1 nothing
        int count;
    } grounds[] = {
        {word(6, 5, 3), FX_DUST, 4},  {word(1, 7, 1), FX_GRASS, 4}, {word(1, 2, 7), FX_RING, 4},
        {word(0, 0, 0), -1, 0},       {0, -1, 0}, // black, transparent
    };
    for (const auto &g : grounds) {
        walk w(g.ground);
        w.step(0);
        uint32_t before = 0;
        for (int f = 0; f < 4; f++) before = fx.rng, w.step(1);
        ASSERT_EQ(fx.nparts, g.count) << g.ground;
        if (g.kind < 0) {
            EXPECT_EQ(fx.rng, before); // no draws either
        }
        if (g.kind >= 0) {
            EXPECT_EQ(fx.parts[0].kind, g.kind);
        }
        if (g.kind == FX_RING)
            for (int k = 1; k < 4; k++) {
                EXPECT_EQ(fx.parts[k].kind, FX_DROP);
                EXPECT_EQ(fx.parts[k].y, (float)w.ay);
            }
    }
    // Plane A wins over B unless B alone has priority.
    walk w(word(1, 2, 7));
    for (int r = 0; r < HD_ROWS; r++)
        for (int c = 0; c < HD_COLS; c++) w.sc.f->a[r][c] = word(6, 5, 3);
    w.step(0);
    for (int f = 0; f < 4; f++) w.step(1);
    EXPECT_EQ(fx.parts[0].kind, FX_DUST);
    for (int r = 0; r < HD_ROWS; r++)
        for (int c = 0; c < HD_COLS; c++) w.sc.f->b[r][c] |= 0x400000;
    fx.nparts = 0;
    for (int f = 0; f < 4; f++) w.step(1);
    EXPECT_EQ(fx.parts[0].kind, FX_RING);
}

TEST(Fx, AtTheLimitSplashDrawsAreStillMade)
{
    walk w(word(1, 2, 7));
    w.step(0);
    for (int f = 0; f < 3; f++) w.step(1);
    while (fx.nparts < FX_MAX_PARTS) fx_spawn(FX_RING, 0, 0);
    uint32_t before = fx.rng;
    w.step(1);
    EXPECT_EQ(fx.nparts, FX_MAX_PARTS);
    sequence q{before};
    for (int k = 0; k < 2 + 3 * 4; k++) q.next(); // ring place, three drops
    EXPECT_EQ(fx.rng, q.s);
    // A puff at the limit makes no draws.
    walk d(word(6, 5, 3));
    d.step(0);
    for (int f = 0; f < 3; f++) d.step(1);
    while (fx.nparts < FX_MAX_PARTS) fx_spawn(FX_RING, 0, 0);
    before = fx.rng;
    d.step(1);
    EXPECT_EQ(fx.rng, before);
}

TEST(Fx, SmallStillObjectRestsFromTheTwentiethStillFrame)
{
    struct {
        uint16_t type;
        uint32_t address;
        int size;
        bool rests;
    } objects[] = {{0x0001, 0xFF1AA4, 16, true},  {0x0032, 0xFF1AA4, 16, false}, {0x003C, 0xFF1B60, 8, false},
                   {0x0001, 0xFF19E8, 16, false}, {0x0001, 0xFF1AA4, 24, false}, {0x0001, 0xFF3000, 8, false}};
    for (const auto &o : objects) {
        scene sc;
        sc.sprite(3, 50, 60, o.size, o.size, word(7, 4, 1)); // fire
        sc.own(3, o.address);
        bus.ram[o.address & 0xFFFF] = (uint8_t)(o.type >> 8);
        bus.ram[(o.address + 1) & 0xFFFF] = (uint8_t)o.type;
        int emitted_after = 0;
        for (int f = 1; f <= 40; f++) {
            sc.frame(0, 0);
            EXPECT_EQ(sc.f->sprite[3].resting, o.rests && f >= 21) << o.type << " frame " << f;
            if (f > 21) emitted_after += sc.born_now();
        }
        if (o.rests) {
            EXPECT_EQ(emitted_after, 0);
        }
        if (o.rests) {
            EXPECT_FALSE(fx_elemental(sc.f.get(), 3));
        }
    }
    // A move starts the count again; two sprites of one object never rest.
    scene sc;
    sc.sprite(3, 50, 60, 8, 8, word(7, 4, 1));
    sc.own(3, 0xFF1AA4);
    for (int f = 0; f < 25; f++) sc.frame();
    EXPECT_EQ(sc.f->sprite[3].resting, 1);
    sc.f->sprite[3].x = 51;
    sc.frame();
    EXPECT_EQ(sc.f->sprite[3].resting, 0);
    sc.sprite(4, 80, 60, 8, 8, word(7, 4, 1));
    sc.own(4, 0xFF1AA4);
    for (int f = 0; f < 25; f++) sc.frame();
    EXPECT_EQ(sc.f->sprite[3].resting, 0);
}

TEST(Fx, EmissionByPixelCount)
{
    struct {
        int pixels;
        int most;
    } counts[] = {{9, 0}, {10, 1}, {60, 1}, {61, 2}, {1024, 2}};
    for (const auto &c : counts) {
        scene sc;
        hd_sprite_image &s = sc.sprite(2, 40, 30, 32, 32);
        for (int k = 0; k < c.pixels; k++) s.px[k / 32][k % 32] = word(7, 3, 0);
        sc.own(2, 0xFF3000); // magic: outside the actor table
        int most = 0, total = 0;
        for (int f = 0; f < 60; f++) {
            sc.frame(5, 7);
            int born = sc.born_now();
            most = std::max(most, born);
            total += born;
            for (int i = 0; i < fx.nparts; i++) {
                const fx_particle &p = fx.parts[i];
                if (p.age != 0) continue;
                EXPECT_EQ(p.kind, FX_EMBER);
                // At one of the fire pixels, up to 2 pixels aside.
                float col = p.x - 5 - 40, row = p.y - 7 - 30;
                EXPECT_EQ(row, std::floor(row));
                EXPECT_TRUE(col >= -2 && col <= 33 && row * 32 + col < c.pixels + 2) << col << "," << row;
            }
        }
        EXPECT_EQ(most, c.most) << c.pixels;
        if (c.most) {
            EXPECT_GT(total, 60 * c.most / 3) << c.pixels;
        }
    }
    // Each class by its colour; the hero, priority sprites and actors give none.
    struct {
        uint32_t colour;
        int kind;
    } classes[] = {{word(7, 2, 2), FX_EMBER}, {word(3, 5, 7), FX_DROP}, {word(4, 3, 6), FX_WISP},
                   {word(4, 6, 3), FX_LEAF}, {word(5, 5, 5), -1}};
    for (const auto &k : classes) {
        scene sc;
        sc.sprite(1, 0, 0, 16, 16, k.colour);
        sc.own(1, 0xFF1C00);
        for (int f = 0; f < 10; f++) sc.frame();
        if (k.kind < 0) {
            EXPECT_EQ(fx.nparts, 0);
            continue;
        }
        ASSERT_GT(fx.nparts, 0) << k.kind;
        EXPECT_EQ(fx.parts[0].kind, k.kind);
    }
    for (int variant = 0; variant < 3; variant++) {
        scene sc;
        hd_sprite_image &s = sc.sprite(1, 0, 0, 16, 16, word(7, 2, 2));
        sc.own(1, variant == 2 ? 0xFF2000 : 0xFF1C00);
        if (variant == 0) s.hero = 1;
        if (variant == 1) s.attr = 0x8000;
        for (int f = 0; f < 10; f++) sc.frame();
        EXPECT_EQ(fx.nparts, 0) << variant;
    }
}

TEST(Fx, StressFillsToTheLimitEveryFrameInGame)
{
    scene sc;
    fx_stress = 1;
    settings.elements = settings.footsteps = 0;
    for (int f = 0; f < 30; f++) {
        sc.frame(10, 20);
        ASSERT_EQ(fx.nparts, FX_MAX_PARTS) << f;
    }
    for (int i = 0; i < fx.nparts; i++) {
        EXPECT_GE(fx.parts[i].x, 10 - 30);
        EXPECT_LE(fx.parts[i].x, 10 + 320 + 30);
    }
    fx_clear();
    sc.frame(10, 20, 0);
    EXPECT_EQ(fx.nparts, 0);
}

TEST(Fx, DotWeightsAddAndBlend)
{
    std::vector<uint32_t> px(20 * 20, 0);
    dot(px.data(), 20, 0, 20, 10.5f, 10.5f, 4, 255, 220, 40, 0.9f, true);
    // The centre has the full weight trunc(0.9 x 256) = 230.
    EXPECT_EQ(px[10 * 20 + 10], (uint32_t)(255 * 230 >> 8) << 16 | (uint32_t)(220 * 230 >> 8) << 8 | (40 * 230 >> 8));
    EXPECT_EQ(px[10 * 20 + 15], 0u); // outside the radius
    EXPECT_EQ(px[10 * 20 + 6], 0u);  // d2 = (4 / 4)^2 = 1: not inside
    EXPECT_NE(px[10 * 20 + 7], 0u);
    // Adding saturates.
    std::vector<uint32_t> bright(20 * 20, 0xF0F0F0);
    dot(bright.data(), 20, 0, 20, 10.5f, 10.5f, 4, 255, 255, 255, 1.0f, true);
    EXPECT_EQ(bright[10 * 20 + 10], 0xFFFFFFu);
    // Blending moves towards the colour by the floor of the weighted step.
    std::vector<uint32_t> grey(20 * 20, 0x808080);
    dot(grey.data(), 20, 0, 20, 10.5f, 10.5f, 4, 0, 255, 128, 0.5f, false);
    int f = (int)(0.5f * 256);
    int down = 128 + ((0 - 128) * f >> 8), up = 128 + ((255 - 128) * f >> 8);
    EXPECT_EQ(grey[10 * 20 + 10], (uint32_t)down << 16 | (uint32_t)up << 8 | 128u);
    EXPECT_EQ(down, 64);
    // Rows outside the band and columns outside the picture stay.
    std::vector<uint32_t> band(20 * 20, 0);
    dot(band.data(), 20, 8, 12, 1.0f, 10.0f, 5, 255, 255, 255, 1.0f, true);
    for (int y = 0; y < 20; y++) {
        bool any = false;
        for (int x = 0; x < 20; x++) any |= band[y * 20 + x] != 0;
        EXPECT_EQ(any, y >= 8 && y < 12) << y;
    }
    dot(band.data(), 20, 0, 20, -30.0f, 10.0f, 5, 255, 255, 255, 1.0f, true);
    dot(band.data(), 20, 0, 20, 1e30f, 10.0f, 5, 255, 255, 255, 1.0f, true);
}

look_params in_game_look(int scale, float cam_x, float cam_y)
{
    look_params look{};
    look.in_game = 1;
    look.scale = scale;
    look.cam_x = cam_x;
    look.cam_y = cam_y;
    return look;
}

TEST(Fx, DrawPlacesParticlesByCameraScaleAndSubFrameOffset)
{
    scene sc;
    fx_spawn(FX_DROP, 110.0f, 60.0f); // 10, 40 inside the picture at camera (100, 20)
    const int s = 3, w = 320 * s, h = 224 * s;
    std::vector<uint32_t> px((size_t)w * h, 0);
    look_params look = in_game_look(s, 100, 20);
    look.in_game = 0;
    fx_draw(px.data(), w, h, &look);
    EXPECT_EQ(std::count(px.begin(), px.end(), 0u), (long)px.size());
    look.in_game = 1;
    hd_cam_dx = 2; // the picture is drawn 2 pixels further on
    fx_draw(px.data(), w, h, &look);
    hd_cam_dx = 0;
    // At (24, 120), alpha 0.8 (v = 1 for a new particle) and the pixel's
    // centre half a pixel off both ways: f = trunc((1 - 0.5 / 9) x 204.8).
    EXPECT_EQ(px[(size_t)(40 * s) * w + 8 * s], (uint32_t)(150 * 193 >> 8) << 16 | (220 * 193 >> 8) << 8 | (255 * 193 >> 8));
    EXPECT_EQ(px[(size_t)(40 * s) * w + 10 * s], 0u); // where it would be without the offset
}

TEST(Fx, BandsOnAnyPoolGiveOnePicture)
{
    scene sc;
    fx_stress = 1;
    for (int f = 0; f < 40; f++) sc.frame(0, 0);
    const int s = 4, w = 320 * s, h = 224 * s;
    std::vector<uint32_t> one((size_t)w * h, 0x203040), many = one;
    look_params look = in_game_look(s, 0, 0);
    hd_pool_set_size(1);
    fx_draw(one.data(), w, h, &look);
    hd_pool_set_size(8);
    fx_draw(many.data(), w, h, &look);
    EXPECT_EQ(one, many);
    EXPECT_GT(std::count_if(one.begin(), one.end(), [](uint32_t p) { return p != 0x203040; }), (long)one.size() / 50);
}

} // namespace
