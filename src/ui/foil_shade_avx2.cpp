/*
** The foil shading span loops eight pixels at a time with AVX2. Built
** with -mavx2 and run only where SDL_HasAVX2 says so. Every lane does the
** float operations of the plain loops in foil_shade.cpp in the same order
** (no contraction), so both give the same pixels; spans that do not fill
** eight lanes end in the plain loops.
*/
#include <immintrin.h>

#include "foil_shade.h"

namespace {

inline __m256 set(float v)
{
    return _mm256_set1_ps(v);
}

inline __m256 max0(__m256 v)
{
    // Zero stands second because the instruction returns its second operand when either one is
    // NaN. A NaN therefore becomes 0, the same as v > 0 ? v : 0 in the plain loop.
    return _mm256_max_ps(v, _mm256_setzero_ps());
}

inline __m256 clamp01(__m256 v)
{
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), set(1.0f));
}

inline __m256 fabs8(__m256 v)
{
    // -0.0f has just the sign bit set, so and-not clears the sign of each lane and leaves the
    // magnitude.
    return _mm256_andnot_ps(set(-0.0f), v);
}

inline __m256 add(__m256 a, __m256 b)
{
    return _mm256_add_ps(a, b);
}

inline __m256 sub(__m256 a, __m256 b)
{
    return _mm256_sub_ps(a, b);
}

inline __m256 mul(__m256 a, __m256 b)
{
    return _mm256_mul_ps(a, b);
}

inline __m256 pow4(__m256 v)
{
    // Squares twice, as the plain pow4 does. Multiplying v in four times one after another would
    // round differently and break the pixel match.
    __m256 v2 = mul(v, v);
    return mul(v2, v2);
}

inline __m256 smooth(__m256 e)
{
    e = clamp01(e);
    return mul(mul(e, e), sub(set(3.0f), mul(set(2.0f), e)));
}

inline void hue(__m256 p, __m256* r, __m256* g, __m256* b)
{
    // Taking off the floor wraps any phase into one turn, negative ones too: p = -0.25 becomes
    // 0.75, so h = 4.5, which gives r = 0.5, g = 0 and b = 1.
    __m256 h = mul(set(6.0f), sub(p, _mm256_floor_ps(p)));
    *r = clamp01(sub(fabs8(sub(h, set(3.0f))), set(1.0f)));
    *g = clamp01(sub(set(2.0f), fabs8(sub(h, set(2.0f)))));
    *b = clamp01(sub(set(2.0f), fabs8(sub(h, set(4.0f)))));
}

/* Eight bytes as floats. */
inline __m256 bytes8(const uint8_t* p)
{
    // Reads exactly eight bytes and needs no alignment, so the caller must have eight pixels left
    // from p.
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

inline __m256i bytes8i(const uint8_t* p)
{
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

/* Channel `shift` of eight 0x00RRGGBB words, times 1/255. */
inline __m256 channel(__m256i c, int shift, __m256 k255)
{
    // The mask drops the channels above the wanted one: 0x00F3DDA4 shifted by 8 is 0xF3DD, and the
    // mask leaves 0xDD.
    __m256i v = _mm256_and_si256(_mm256_srl_epi32(c, _mm_cvtsi32_si128(shift)), _mm256_set1_epi32(0xFF));
    return mul(_mm256_cvtepi32_ps(v), k255);
}

inline __m256 pick(__m256 mask, __m256 yes, __m256 no)
{
    // The blend looks at the sign bit of each mask lane, which the full-lane compare results used
    // here set or clear. It takes its second operand where the bit is set, hence no before yes.
    return _mm256_blendv_ps(no, yes, mask);
}

/* The stored channel of v: clamp(v, 0, 1) * 255 + 0.5, truncated. */
inline __m256i chan(__m256 v)
{
    // Clamping first keeps the result within 0 to 255: 1.0 gives 255.5 and so 255, 0.5 gives 128.
    // A NaN comes out of clamp01 as 0.
    return _mm256_cvttps_epi32(add(mul(clamp01(v), set(255.0f)), set(0.5f)));
}

inline __m256i pack(__m256 r, __m256 g, __m256 b)
{
    // The channels can be joined without masks because chan stays below 256. The top byte of the
    // word is 0.
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(chan(r), 16), _mm256_slli_epi32(chan(g), 8)), chan(b));
}

}  // namespace

// Eight pixels may hold different materials, so the plate colour is worked out for the whole group
// and the other materials are picked over it by lane masks. A material number equals at most one
// of the four constants, so the order of the picks does not matter. A change to a formula here
// must be made in foil_shade_span_c too, with the same grouping of the sums.
void foil_shade_span_avx2(const shade_job* jp, const shade_row* rw, int row, int col, int n, float* R, float* Gc,
                     float* Bc)
{
    const shade_job& j = *jp;
    const foil_surf& l = *j.l;
    const __m256 tr = set(l.tint.r), tg = set(l.tint.g), tb = set(l.tint.b);
    const __m256 Lx = set(j.Lx), Ly = set(j.Ly), Lz = set(j.Lz), Hx = set(j.Hx), Hy = set(j.Hy), Hz = set(j.Hz);
    const __m256 K255 = set(1.0f / 255.0f);
    const __m256 Brow = set(rw->B), glint_row = set(rw->glint_row);
    const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    // The row is widened before the multiplication, so the pixel offset is counted in size_t and
    // not in int.
    const size_t k0 = static_cast<size_t>(row) * l.pw + col;
    // The maps in locals: the stores below could alias the layer record.
    const float *const nxp = l.nx + k0, *const nyp = l.ny + k0, *const nzp = l.nz + k0;
    const uint8_t *const grain = l.grain + k0, *const material = l.material + k0;
    const uint32_t* const colour = l.colour + k0;
    const __m256 sx0 = set(j.sx0), dsx = set(j.dsx), base1 = set(j.base1), base2 = set(j.base2), base3 = set(j.base3);
    const __m256 sxy_y1 = set(rw->sxy_y1), sxy_y3 = set(rw->sxy_y3);
    int i = 0;
    // Takes whole groups of eight only: n = 20 runs at i = 0 and 8 and leaves four pixels for the
    // plain loop.
    for (; i + 8 <= n; i += 8) {
        const size_t k = i;
        const __m256 nx = _mm256_loadu_ps(nxp + k), ny = _mm256_loadu_ps(nyp + k), nz = _mm256_loadu_ps(nzp + k);
        const __m256 D = max0(add(add(mul(nx, Lx), mul(ny, Ly)), mul(nz, Lz)));
        const __m256 S = max0(add(add(mul(nx, Hx), mul(ny, Hy)), mul(nz, Hz)));
        const __m256 S2 = mul(S, S), S4 = mul(S2, S2), S8 = mul(S4, S4);
        // S8 is masked before it is squared, so lanes with S at or below 0.2 get exact zeros in
        // S16, S32 and S48. With S = 0.1, S48 would be 1e-48, less than a float can hold.
        const __m256 S8m = _mm256_and_ps(_mm256_cmp_ps(S, set(0.2f), _CMP_GT_OQ), S8);
        const __m256 S16 = mul(S8m, S8m);
        const __m256 S32 = mul(S16, S16), S48 = mul(S32, S16);
        const __m256 g = mul(bytes8(grain + k), K255);
        // Adding the lane numbers to the first column is exact for columns below 2^24, so each
        // lane holds the same value as the plain loop's cast of col + i.
        const __m256 colf = add(set(static_cast<float>(col + i)), lane);
        const __m256 sx = add(sx0, mul(colf, dsx));
        const __m256 ga = add(mul(set(0.8f), sx), glint_row);
        // The streak fades to 0 where ga is about 0.21 away from zero. At ga = 0.1 the base is
        // 0.775 and G about 0.36.
        const __m256 G = pow4(max0(sub(set(1.0f), mul(mul(set(22.5f), ga), ga))));
        const __m256 q1 = add(mul(set(0.5f), D), set(0.6f));
        const __m256 a03 = add(mul(set(0.03f), g), set(0.062f));
        const __m256i mat = bytes8i(material + k);

        // Plate (and unknown numbers), then the recess over it.
        const __m256 P = add(add(mul(set(0.45f), S48), mul(a03, q1)), mul(add(mul(set(0.06f), g), set(0.03f)), Brow));
        const __m256 G8 = mul(set(0.08f), G);
        __m256 r = add(mul(P, tr), mul(G8, set(0.85f)));
        __m256 gr = add(mul(P, tg), mul(G8, set(0.9f)));
        __m256 b = add(mul(P, tb), G8);
        const __m256 is_recess = _mm256_castsi256_ps(_mm256_cmpeq_epi32(mat, _mm256_set1_epi32(FOIL_RECESS)));
        // The movemask tests here and below just save work: with no lane of the material, the pick
        // would change nothing.
        if (_mm256_movemask_ps(is_recess)) {
            const __m256 V = add(mul(mul(set(0.55f), a03), q1), mul(add(mul(set(0.033f), g), set(0.016f)), Brow));
            r = pick(is_recess, mul(V, tr), r);
            gr = pick(is_recess, mul(V, tg), gr);
            b = pick(is_recess, mul(V, tb), b);
        }
        const __m256 is_metal = _mm256_castsi256_ps(_mm256_cmpeq_epi32(mat, _mm256_set1_epi32(FOIL_METAL)));
        const __m256 is_gold = _mm256_castsi256_ps(_mm256_cmpeq_epi32(mat, _mm256_set1_epi32(FOIL_GOLD)));
        const __m256 is_pic = _mm256_castsi256_ps(_mm256_cmpeq_epi32(mat, _mm256_set1_epi32(FOIL_PICTURE)));
        const __m256 nxy = add(nx, ny);
        if (_mm256_movemask_ps(is_metal)) {
            const __m256 E = add(mul(set(0.5f), G), mul(set(0.45f), S48));
            const __m256 kk = mul(set(0.8f), add(mul(set(0.75f), S4), set(0.16f)));
            __m256 hr, hg, hb;
            // The phase is summed in two halves, as in the plain loop. Another grouping can round
            // differently and shift a channel by one step.
            hue(add(add(mul(set(1.4f), nxy), base1), add(mul(set(1.6f), sx), sxy_y1)), &hr, &hg, &hb);
            const __m256 P6 = mul(set(0.6f), P);
            r = pick(is_metal, add(add(E, mul(kk, add(set(0.22f), mul(set(0.78f), hr)))), mul(P6, tr)), r);
            gr = pick(is_metal, add(add(E, mul(kk, add(set(0.22f), mul(set(0.78f), hg)))), mul(P6, tg)), gr);
            b = pick(is_metal, add(add(E, mul(kk, add(set(0.22f), mul(set(0.78f), hb)))), mul(P6, tb)), b);
        }
        // Gold and picture share the colour map, which is read only when a lane needs it, as in
        // the plain loop.
        if (_mm256_movemask_ps(_mm256_or_ps(is_gold, is_pic))) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour + k));
            __m256 cr = channel(c, 16, K255), cg = channel(c, 8, K255), cb = channel(c, 0, K255);
            // Brightness comes from the stored colour, before the picture branch warms cr, cg and
            // cb.
            const __m256 Y = add(add(mul(set(0.3f), cr), mul(set(0.55f), cg)), mul(set(0.15f), cb));
            if (_mm256_movemask_ps(is_gold)) {
                // Brightness 0.05 maps to 0 and 0.8 to 1 along a smooth curve: Y = 0.425 gives 0.5
                // before and after smooth.
                const __m256 m = smooth(_mm256_div_ps(sub(Y, set(0.05f)), set(0.75f)));
                const __m256 li = add(mul(set(0.6f), D), set(0.45f));
                const __m256 kk = mul(mul(mul(set(0.32f), S2), S), Y);
                const __m256 E = add(mul(set(0.7f), S48), mul(set(0.5f), G));
                __m256 hr, hg, hb;
                hue(add(add(mul(set(1.2f), nxy), base2), add(mul(set(1.6f), sx), sxy_y1)), &hr, &hg,
                    &hb);
                // The body colour runs from 58, 36, 8 at m = 0 to 247, 220, 146 at m = 1, scaled
                // by the diffuse light li. Green and blue take less of the highlight E, which
                // keeps it yellowish.
                const __m256 gr_ =
                    add(add(E, mul(kk, add(set(0.45f), mul(set(0.55f), hr)))),
                        mul(li, mul(add(mul(set(189.0f), m), set(58.0f)), K255)));
                const __m256 gg_ =
                    add(add(mul(set(0.96f), E), mul(kk, add(set(0.45f), mul(set(0.55f), hg)))),
                        mul(li, mul(add(mul(set(184.0f), m), set(36.0f)), K255)));
                const __m256 gb_ =
                    add(add(mul(set(0.85f), E), mul(kk, add(set(0.45f), mul(set(0.55f), hb)))),
                        mul(li, mul(add(mul(set(138.0f), m), set(8.0f)), K255)));
                r = pick(is_gold, gr_, r);
                gr = pick(is_gold, gg_, gr);
                b = pick(is_gold, gb_, b);
            }
            if (_mm256_movemask_ps(is_pic)) {
                // Yellowish picture pixels are those with red over blue by more than 0.15 and
                // green over blue by more than 0.1. The bytes 200, 160, 60 pass both tests.
                const __m256 warm = _mm256_and_ps(_mm256_cmp_ps(cr, add(cb, set(0.15f)), _CMP_GT_OQ),
                                                  _mm256_cmp_ps(cg, add(cb, set(0.1f)), _CMP_GT_OQ));
                // Moves the colour 45 percent of the way to a gold tone of the same Y. The three
                // results are complete before the picks below replace cr, cg and cb.
                const __m256 pr = add(cr, mul(set(0.45f), sub(mul(add(mul(set(181.0f), Y), set(74.0f)), K255), cr)));
                const __m256 pg = add(cg, mul(set(0.45f), sub(mul(add(mul(set(181.0f), Y), set(46.0f)), K255), cg)));
                const __m256 pb = add(cb, mul(set(0.45f), sub(mul(add(mul(set(150.0f), Y), set(10.0f)), K255), cb)));
                cr = pick(warm, pr, cr);
                cg = pick(warm, pg, cg);
                cb = pick(warm, pb, cb);
                const __m256 li = add(mul(set(0.38f), D), set(0.42f));
                // The powers multiply to S^30, and to 0 where S16 was masked.
                const __m256 p = mul(set(0.45f), mul(mul(mul(S16, S8), S4), S2));
                const __m256 q = mul(set(0.1f), S4);
                const __m256 G2 = mul(set(0.28f), G);
                __m256 hr, hg, hb;
                hue(add(base3, add(mul(set(1.2f), sx), sxy_y3)), &hr, &hg, &hb);
                r = pick(is_pic, add(add(add(mul(cr, li), p), mul(q, hr)), G2), r);
                gr = pick(is_pic, add(add(add(mul(cg, li), mul(set(0.88f), p)), mul(q, hg)), mul(set(0.95f), G2)), gr);
                b = pick(is_pic, add(add(add(mul(cb, li), mul(set(0.58f), p)), mul(q, hb)), mul(set(0.85f), G2)), b);
            }
        }
        // Unaligned stores, since the caller's colour arrays are plain float arrays with no
        // promise of 32-byte alignment.
        _mm256_storeu_ps(R + i, r);
        _mm256_storeu_ps(Gc + i, gr);
        _mm256_storeu_ps(Bc + i, b);
    }
    // The last one to seven pixels, or a whole span shorter than eight. The column and the three
    // outputs move on by the same i, so the plain loop carries on at the right pixel.
    if (i < n) foil_shade_span_c(jp, rw, row, col + i, n - i, R + i, Gc + i, Bc + i);
}

void foil_store_span_avx2(uint32_t* out, const uint8_t* mask, const float* r, const float* g, const float* b, int n)
{
    const __m256 k = set(255.0f);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i mk = bytes8i(mask + i);
        const __m256i full = _mm256_cmpeq_epi32(mk, _mm256_set1_epi32(255));
        const __m256i none = _mm256_cmpeq_epi32(mk, _mm256_setzero_si256());
        // testc is true when each bit of none is set, that is when the eight coverages are 0. The
        // canvas is then left untouched.
        if (_mm256_testc_si256(none, _mm256_set1_epi32(-1))) continue;
        const __m256 cr = _mm256_loadu_ps(r + i), cg = _mm256_loadu_ps(g + i), cb = _mm256_loadu_ps(b + i);
        __m256i res = pack(cr, cg, cb);
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i));
        // With eight full coverages the packed colours go out as they are, without the divisions
        // below.
        if (!_mm256_testc_si256(full, _mm256_set1_epi32(-1))) {
            const __m256 a = _mm256_div_ps(_mm256_cvtepi32_ps(mk), k);
            const __m256i ff = _mm256_set1_epi32(0xFF);
            const __m256 orr = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(old, 16), ff)), k);
            const __m256 org = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(old, 8), ff)), k);
            const __m256 orb = _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_and_si256(old, ff)), k);
            // Moves the old channel towards the new one by the coverage: old 0.2, new 1.0 and a =
            // 0.5 give 0.6, stored as 153. The clamp in pack comes after the mix, so colours above
            // 1 enter it unclamped, as in the blend formula itself.
            const __m256i blend =
                pack(add(orr, mul(sub(cr, orr), a)), add(org, mul(sub(cg, org), a)), add(orb, mul(sub(cb, orb), a)));
            res = _mm256_blendv_epi8(blend, res, full);
            // Lanes without coverage get the old word back bit for bit, so the store of eight
            // words below leaves those pixels as they were.
            res = _mm256_blendv_epi8(res, old, none);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), res);
    }
    if (i < n) foil_store_span_c(out + i, mask + i, r + i, g + i, b + i, n - i);
}
