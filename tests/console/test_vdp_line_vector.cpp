// The line work's vector paths against the plain ones, on inputs that reach
// their edges: line lengths around the 64-position steps, every kind of
// layer byte under both compose modes, colour tables that change between
// lines, and plane rows at every sub-tile scroll, plane size and name-table
// wrap. Skipped where the CPU lacks the vector paths.
#include "vdp.h"
#include "vram_poke.h"
#include "knob_reset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct rng {
    uint64_t s;
    uint32_t next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(s >> 33);
    }
};

/* Sets the widest vector path for a scope, and back as it was. */
struct vector_paths {
    int was = vdp_line_vector;
    explicit vector_paths(int level) { vdp_line_vector = level; }
    ~vector_paths() { vdp_line_vector = was; }
};

struct composed {
    std::vector<uint32_t> out, wa, wb, ws;
};

/* One compose of n positions; one word past n must stay as it was. */
composed compose(int vector, const uint8_t *a, const uint8_t *b, const uint8_t *s, const uint16_t *cram,
                 uint16_t backdrop, uint8_t sh, bool words, int n)
{
    vector_paths paths(vector);
    composed c;
    for (auto *v : {&c.out, &c.wa, &c.wb, &c.ws}) v->assign((size_t)n + 1, 0xDEADBEEF);
    vdp_compose_capture(a, b, s, cram, backdrop, sh, c.out.data(), words ? c.wa.data() : nullptr,
                        words ? c.wb.data() : nullptr, words ? c.ws.data() : nullptr, n);
    return c;
}

TEST(VdpLineVector, ComposeMatchesThePlainPath)
{
    if (vdp_line_vector_best == VDP_VECTOR_NONE) GTEST_SKIP() << "no vector paths here";
    /* Transparent and opaque, with and without priority, the shadow and
    ** highlight operators, and bit 7 (window pixel, outfit mark) set. */
    static const uint8_t kinds[] = {0x00, 0x40, 0x01, 0x41, 0x1F, 0x5F, 0x3E, 0x7E,
                                    0x3F, 0x7F, 0x2E, 0x80, 0xC5, 0xBE, 0xFF, 0x30};
    constexpr int K = sizeof kinds, TRIPLES = K * K * K;
    std::vector<uint8_t> a(TRIPLES + HD_COLS), b(TRIPLES + HD_COLS), s(TRIPLES + HD_COLS);
    for (int i = 0; i < TRIPLES; i++) {
        a[i] = kinds[i % K];
        b[i] = kinds[i / K % K];
        s[i] = kinds[i / (K * K)];
    }
    struct palette_case {
        int tone, blind;
        uint16_t backdrop;
        int changed; /* CRAM entry changed from the previous case, -1 none */
    } palettes[] = {{0, 0, 0x0000, -1}, {0, 0, 0x0E0E, -1}, {3, 1, 0x0E0E, -1},
                    {3, 1, 0x0E0E, 17}, {0, 0, 0x0E0E, 62}, {2, 3, 0x0222, 0}};
    static const int lengths[] = {1, 2, 63, 64, 65, 130, 256, 320, 478, 480};
    uint16_t cram[64];
    rng r{7};
    for (uint16_t &c : cram) c = (uint16_t)(r.next() & 0x0EEE);
    int tone = vdp_opts.color_tone, blind = vdp_opts.color_blind;
    for (const palette_case &p : palettes) {
        vdp_opts.color_tone = p.tone;
        vdp_opts.color_blind = p.blind;
        vdp_color_refresh();
        if (p.changed >= 0) cram[p.changed] ^= 0x0AA0;
        for (int n : lengths) {
            for (int sh = 0; sh < 2; sh++) {
                /* Every triple, n positions at a time, from a different start each length. */
                for (int at = 0; at < TRIPLES; at += n) {
                    bool words = (at / n) % 3 != 2;
                    composed want = compose(VDP_VECTOR_NONE, &a[at], &b[at], &s[at], cram, p.backdrop,
                                            (uint8_t)sh, words, n);
                    for (int level = VDP_VECTOR_AVX2; level <= vdp_line_vector_best; level++) {
                        composed got =
                            compose(level, &a[at], &b[at], &s[at], cram, p.backdrop, (uint8_t)sh, words, n);
                        SCOPED_TRACE(::testing::Message() << "level " << level << " tone " << p.tone << " n " << n
                                                          << " sh " << sh << " at " << at);
                        ASSERT_EQ(got.out, want.out);
                        ASSERT_EQ(got.wa, want.wa);
                        ASSERT_EQ(got.wb, want.wb);
                        ASSERT_EQ(got.ws, want.ws);
                    }
                }
            }
        }
    }
    vdp_opts.color_tone = tone;
    vdp_opts.color_blind = blind;
    vdp_color_refresh();
}

enum { PLANE_A = 0xC000, PLANE_B = 0xE000, SPRITES = 0xA800, HSCROLL = 0xAC00 };

struct rendered {
    std::vector<uint32_t> rows;
    std::unique_ptr<hd_source_frame> capture = std::make_unique<hd_source_frame>();
};

rendered render_lines(int vector, int lines)
{
    vector_paths paths(vector);
    rendered out;
    out.rows.assign((size_t)lines * 480, 0xDEADBEEF);
    for (int l = 0; l < lines; l++) vdp_render_line(l, out.rows.data() + (size_t)l * 480);
    std::memcpy(out.capture.get(), &hd_frame, sizeof hd_frame);
    return out;
}

TEST(VdpLineVector, PlaneRowsMatchThePlainPath)
{
    if (vdp_line_vector_best == VDP_VECTOR_NONE) GTEST_SKIP() << "no vector paths here";
    struct plane_case {
        uint8_t reg12, reg16;
        int extra;
        int hs_a, hs_b;   /* whole-line scroll of A and B */
        int vs_a, vs_b;
    } cases[] = {
        /* Every sub-tile scroll, at both widths and the widest border. */
        {0x81, 0x01, 0, 0, 1, 0, 0},    {0x81, 0x01, 0, 2, 3, 5, 9},     {0x81, 0x01, 0, 4, 5, 7, 1},
        {0x81, 0x01, 0, 6, 7, 3, 2},    {0x00, 0x00, 0, 1, 6, 0, 4},     {0x00, 0x11, 0, 1023, 8, 100, 300},
        {0x81, 0x01, 80, 3, 1020, 0, 0}, {0x81, 0x03, 80, 9, 700, 17, 250}, {0x00, 0x01, 80, 5, 2, 11, 0},
        {0x81, 0x01, 38, 7, 6, 1, 2},
        /* 128 cells wide: rows reach the end of VRAM and wrap. */
        {0x81, 0x03, 0, 100, 513, 248, 255},
        /* 64 by 128 cells: row addresses run past 64 KB. */
        {0x81, 0x31, 80, 1, 2, 1000, 900},
    };
    for (const plane_case &c : cases) {
        vdp_reset_with_knobs();
        vdp_opts.widescreen = c.extra;
        rng r{(uint64_t)c.hs_a * 31 + (uint64_t)c.hs_b + 1};
        for (uint8_t &v : vdp.vram) {
            /* Names of every flip, palette and priority; patterns with gaps. */
            uint32_t x = r.next();
            v = (uint8_t)(x & (x >> 8));
        }
        for (int i = 0; i < 0x1000; i++) put16(PLANE_A + (uint32_t)i * 2, (uint16_t)r.next());
        for (int i = 0; i < 0x1000; i++) put16(PLANE_B + (uint32_t)i * 2, (uint16_t)r.next());
        for (uint16_t &v : vdp.cram) v = (uint16_t)(r.next() & 0x0EEE);
        vdp.reg[1] = 0x40;
        vdp.reg[2] = PLANE_A >> 10;
        vdp.reg[4] = PLANE_B >> 13;
        vdp.reg[5] = SPRITES >> 9;
        vdp.reg[12] = c.reg12;
        vdp.reg[13] = HSCROLL >> 10;
        vdp.reg[16] = c.reg16;
        put16(HSCROLL, (uint16_t)c.hs_a);
        put16(HSCROLL + 2, (uint16_t)c.hs_b);
        put_sprite(SPRITES, 0, -100, -100, 0, 0, 0);
        vdp.vsram[0] = (uint16_t)c.vs_a;
        vdp.vsram[1] = (uint16_t)c.vs_b;
        rendered want = render_lines(VDP_VECTOR_NONE, 24);
        for (int level = VDP_VECTOR_AVX2; level <= vdp_line_vector_best; level++) {
            rendered got = render_lines(level, 24);
            SCOPED_TRACE(::testing::Message() << "level " << level << " reg16 " << (int)c.reg16 << " hs " << c.hs_a
                                              << "," << c.hs_b << " extra " << c.extra);
            for (size_t i = 0; i < want.rows.size(); i++)
                ASSERT_EQ(got.rows[i], want.rows[i]) << "line " << i / 480 << " x " << i % 480;
            ASSERT_EQ(std::memcmp(got.capture.get(), want.capture.get(), sizeof(hd_source_frame)), 0);
        }
    }
}

} // namespace
