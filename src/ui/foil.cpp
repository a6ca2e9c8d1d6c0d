/*
** Foil panel layers: building the height field, material, grain, plate
** coverage and picture colour of a panel (foil_begin and the fill calls),
** the normals (foil_finish), the wandering light and the drop shadows.
** The per-frame shading is in foil_shade.cpp. All of it runs on the main
** thread; the maps are read by the shading bands only while nobody
** changes them.
*/
#include "foil.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "backdrop.h"
#include "ui_internal.h"
#include "ui_math.h"

/* 1 on a line of half-width a, falling to 0 over b more units. */
static inline float bead(float d, float a, float b)
{
    // Inside the half-width the argument is zero or negative, which must give 0 from
    // ui_smoothstep. With a = 0.6 and b = 1.8 the bead is 1 up to 0.6 units away, 0.5 at 1.5 and 0
    // from 2.4 on, alike on both sides.
    return 1.0f - ui_smoothstep((std::fabs(d) - a) / b);
}

// Clearing the pointers makes a second call harmless, since free accepts null; this also lets it
// clean up a half-allocated layer. It leaves `scale` alone, so the caller must see to it that the
// layer no longer counts as built.
static void free_maps(foil_surf* l)
{
    std::free(l->height);
    std::free(l->material);
    std::free(l->mask);
    std::free(l->grain);
    std::free(l->colour);
    std::free(l->nx);
    std::free(l->ny);
    std::free(l->nz);
    l->height = nullptr;
    l->material = l->mask = l->grain = nullptr;
    l->colour = nullptr;
    l->nx = l->ny = l->nz = nullptr;
}

void foil_free(foil_surf* layer)
{
    if (!layer) return;
    free_maps(layer);
    // A zero scale makes built() refuse the layer and foil_begin build it afresh.
    layer->scale = 0.0f;
}

/* The centre of layer pixel (col, row) in units from the layer's corner. */
static inline float unit_of(int px, float s)
{
    return (px + 0.5f) / s;
}

bool foil_begin(foil_surf* layer, float x, float y, float w, float h, float radius, ui_rgb tint)
{
    const float s = ui_s;
    // Exact float comparison is enough, as a panel that stays put passes the same values every
    // frame. The test against 0 keeps an unbuilt layer from matching when ui_s is itself 0.
    if (layer->scale != 0.0f && layer->scale == s && layer->x == x && layer->y == y && layer->w == w && layer->h == h)
        return false;
    free_maps(layer);
    // Stays 0 until both map passes are done, so every early return below leaves a layer that the
    // next call tries again.
    layer->scale = 0.0f;
    layer->x = x;
    layer->y = y;
    layer->w = w;
    layer->h = h;
    layer->radius = radius;
    layer->tint = tint;
    layer->pw = ui_trunc(w * s + 0.5f);
    layer->ph = ui_trunc(h * s + 0.5f);
    // Written as a negation so that a NaN scale is refused as well.
    if (layer->pw <= 0 || layer->ph <= 0 || !(s > 0.0f)) return false;
    const int pw = layer->pw, ph = layer->ph;
    const size_t n = static_cast<size_t>(pw) * static_cast<size_t>(ph);
    // Zeroed memory matters for the material, where 0 is FOIL_PLATE, and for the colour, which
    // only foil_art and foil_text write later. Mask and grain come from malloc because the loops
    // below write every pixel of them.
    layer->height = static_cast<float*>(std::calloc(n, sizeof(float)));
    layer->material = static_cast<uint8_t*>(std::calloc(n, 1));
    layer->mask = static_cast<uint8_t*>(std::malloc(n));
    layer->grain = static_cast<uint8_t*>(std::malloc(n));
    layer->colour = static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t)));
    if (!layer->height || !layer->material || !layer->mask || !layer->grain || !layer->colour) {
        free_maps(layer);
        return false;
    }

    // Grain: each row as a whole, fibres 37 units long, fine noise.
    const int fibre = ui_trunc(37.0f * s + 1.0f);
    for (int i = 0; i < ph; i++) {
        const uint32_t ui = static_cast<uint32_t>(i);
        // One value for the whole row, and the heaviest of the three weights, gives the horizontal
        // brushed streaks.
        const float r = hash01(ui * 7919u);
        uint8_t* g = layer->grain + static_cast<size_t>(i) * pw;
        for (int j = 0; j < pw; j++) {
            const uint32_t uj = static_cast<uint32_t>(j);
            // Unsigned arithmetic, so the large products and the subtraction wrap in a defined
            // way.
            float v = hash01(ui * 1358865999u - uj * 1640531535u);
            // All pixels of one fibre share a hash: at scale 1 a fibre is 38 pixels, so columns 0
            // to 37 get the same value. The 1 added to its length also keeps this division from
            // having a zero divisor.
            float f = hash01(ui * 3246599u + static_cast<uint32_t>(j / fibre) * 104729u);
            // The weights add up to 1, so hashes within 0..1 give a value that fits the byte.
            g[j] = static_cast<uint8_t>(ui_trunc((0.2f * v + 0.55f * r + 0.25f * f) * 255.0f));
        }
    }

    // Plate: coverage of the rounded box and a bevel over its outer 7 units.
    for (int i = 0; i < ph; i++) {
        const float py = unit_of(i, s);
        for (int j = 0; j < pw; j++) {
            const size_t k = static_cast<size_t>(i) * pw + j;
            float d = ui_rrect_dist(unit_of(j, s), py, 0.0f, 0.0f, w, h, radius);
            // The distance is negative inside the plate; times s it is in pixels, which makes the
            // soft edge one pixel wide at any scale. A pixel centre right on the edge gets 127,
            // one half a pixel further in gets 255.
            layer->mask[k] = static_cast<uint8_t>(ui_trunc(ui_clamp01(0.5f - s * d) * 255.0f));
            // Assigned, not added: this is the base that the fill calls then raise or lower. It
            // climbs from 0 at the edge through 0.45 at 3.5 units to 0.9 at 7 units inside.
            layer->height[k] = 0.9f * ui_smoothstep(-d / 7.0f);
        }
    }
    layer->scale = s;
    return true;
}

// Guard shared by the fill calls and foil_finish, so they do nothing on a null or unbuilt layer.
static inline bool built(const foil_surf* l)
{
    return l && l->scale != 0.0f && l->height;
}

// Works in units from the layer's own corner, since the inset is measured from the edge and no
// canvas position is involved. The heights are added, so it belongs in the fill pass after
// foil_begin returns true; a second call on the same layer would raise the frame again.
void foil_frame(foil_surf* layer, float inset, float radius)
{
    if (!built(layer)) return;
    const float s = layer->scale, w = layer->w, h = layer->h, a = inset;
    // The inner bead lies 7 units further in and gets a tighter corner, 11 for a radius of 14.
    // Radii of 3 or less are kept, so the result never drops to zero or below through the
    // subtraction.
    const float r2 = radius > 3.0f ? radius - 3.0f : radius;
    const float cx[4] = {a, w - a, a, w - a}, cy[4] = {a, a, h - a, h - a};
    for (int i = 0; i < layer->ph; i++) {
        const float py = unit_of(i, s);
        for (int j = 0; j < layer->pw; j++) {
            const float px = unit_of(j, s);
            const size_t k = static_cast<size_t>(i) * layer->pw + j;
            float outer = bead(ui_rrect_dist(px, py, a, a, w - 2 * a, h - 2 * a, radius), 0.6f, 1.8f);
            float inner =
                bead(ui_rrect_dist(px, py, a + 7, a + 7, w - 2 * a - 14, h - 2 * a - 14, r2), 0.35f, 1.55f);
            float add = 0.55f * outer + 0.3f * inner;
            // Pixels above roughly half a bead's height count as metal; the fainter slope outside
            // keeps its earlier material.
            bool metal = outer > 0.45f || inner > 0.45f;
            for (int c = 0; c < 4; c++) {
                // The sum of the horizontal and vertical distances gives a diamond. A stud adds
                // 0.9 at its centre, 0.45 at 3.5 units and nothing from 7 units on.
                float m = std::fabs(px - cx[c]) + std::fabs(py - cy[c]);
                if (m < 7.0f) {
                    add += 0.9f * (7.0f - m) / 7.0f;
                    metal = true;
                }
            }
            layer->height[k] += add;
            if (metal) layer->material[k] = FOIL_METAL;
        }
    }
}

/* Pixel range of layer units lo..hi (inclusive, clipped); false if empty. */
static bool layer_span(float lo, float hi, float s, int limit, ui_box* b)
{
    b->lo = ui_trunc(lo * s);
    b->hi = ui_trunc(hi * s);
    return ui_clip(b, limit);
}

void foil_rule(foil_surf* layer, float x0, float x1, float y, float width)
{
    if (!built(layer)) return;
    const float s = layer->scale;
    // The maps are measured from the layer's corner, so canvas coordinates are shifted before any
    // pixel range is worked out.
    x0 -= layer->x;
    x1 -= layer->x;
    y -= layer->y;
    ui_box rows, cols;
    if (!layer_span(y - width - 3.0f, y + width + 3.0f, s, layer->ph, &rows)) return;
    cols.lo = ui_trunc(s * x0);
    // Ranges are inclusive, hence the 1 taken off; the taper has already brought the rule down to
    // nothing there.
    cols.hi = ui_trunc(s * x1) - 1;
    if (!ui_clip(&cols, layer->pw)) return;
    for (int i = rows.lo; i <= rows.hi; i++) {
        const float py = unit_of(i, s);
        for (int j = cols.lo; j <= cols.hi; j++) {
            const float px = unit_of(j, s);
            // Product of both end tapers. A rule 200 units long has full height from 30 to 170;
            // one only 30 units long peaks at 0.5 * 0.5 = 0.25 in its middle.
            float v = ui_smoothstep((px - x0) / 30.0f) * ui_smoothstep((x1 - px) / 30.0f);
            float half = width * v / 2.0f;
            // The taper narrows the rule as well as lowering it. The constant 1.2 leaves a soft
            // edge and keeps the divisor above zero where the half-width reaches 0 at the ends.
            float e = 1.0f - ui_smoothstep((std::fabs(py - y) - half) / (half + 1.2f));
            const size_t k = static_cast<size_t>(i) * layer->pw + j;
            layer->height[k] += 0.45f * v * e;
            if (e > 0.45f) layer->material[k] = FOIL_METAL;
        }
    }
}

void foil_recess(foil_surf* layer, float x, float y, float w, float h, float radius, float depth)
{
    if (!built(layer)) return;
    const float s = layer->scale;
    x -= layer->x;
    y -= layer->y;
    ui_box rows, cols;
    // Nothing changes more than 3 units outside the box.
    if (!layer_span(y - 4.0f, y + h + 4.0f, s, layer->ph, &rows)) return;
    if (!layer_span(x - 4.0f, x + w + 4.0f, s, layer->pw, &cols)) return;
    for (int i = rows.lo; i <= rows.hi; i++) {
        const float py = unit_of(i, s);
        for (int j = cols.lo; j <= cols.hi; j++) {
            float d = ui_rrect_dist(unit_of(j, s), py, x, y, w, h, radius);
            if (d > 3.0f) continue;
            const size_t k = static_cast<size_t>(i) * layer->pw + j;
            // The negative divisor turns the slope round: nothing at 3 units outside the edge,
            // half the depth on the edge, the full depth from 3 units inside.
            layer->height[k] -= depth * ui_smoothstep((d - 3.0f) / -6.0f);
            // Metal, gold and picture pixels drawn earlier sink with the well but keep their
            // material, so the order of the fill calls shows in the result.
            if (d < -1.5f && layer->material[k] == FOIL_PLATE) layer->material[k] = FOIL_RECESS;
        }
    }
}

void foil_ring(foil_surf* layer, float cx, float cy, float radius, float width)
{
    if (!built(layer)) return;
    const float s = layer->scale;
    cx -= layer->x;
    cy -= layer->y;
    // The bead fades out at width + 1.2 units from the circle, so this reach takes in all of it
    // with some room for pixel rounding.
    const float reach = radius + width + 3.0f;
    ui_box rows, cols;
    if (!layer_span(cy - reach, cy + reach, s, layer->ph, &rows)) return;
    if (!layer_span(cx - reach, cx + reach, s, layer->pw, &cols)) return;
    for (int i = rows.lo; i <= rows.hi; i++) {
        const float dy = unit_of(i, s) - cy;
        for (int j = cols.lo; j <= cols.hi; j++) {
            const float dx = unit_of(j, s) - cx;
            float t = std::sqrt(dx * dx + dy * dy) - radius;
            // For a width of 4 the ring is at full height within 2 units of the circle and gone at
            // 5.2.
            float e = bead(t, width / 2.0f, width / 2.0f + 1.2f);
            const size_t k = static_cast<size_t>(i) * layer->pw + j;
            layer->height[k] += 0.8f * e;
            if (e > 0.45f) layer->material[k] = FOIL_METAL;
            // Must follow the metal test: on a thin ring the bead is still strong this far in, and
            // the later assignment makes the middle a recess all the same. Unlike foil_recess, it
            // replaces whatever material was there.
            if (t < -width) {
                layer->height[k] -= 0.5f;
                layer->material[k] = FOIL_RECESS;
            }
        }
    }
}

/* Box blur of radius r along n values `stride` apart, windows cut off at
** the ends; sums are kept in double so the result does not drift. */
static void blur_line(float* v, int n, int stride, int r, double* prefix)
{
    // `prefix` needs room for n + 1 sums. All of them are taken before the first write, which is
    // why the line can be blurred in place, and the cost per value does not depend on r.
    prefix[0] = 0.0;
    for (int k = 0; k < n; k++) prefix[k + 1] = prefix[k] + v[static_cast<size_t>(k) * stride];
    for (int k = 0; k < n; k++) {
        // The divisor follows the clipped window: with r = 2 the first value is the mean of 3
        // values, not 5, so the ends are not pulled towards 0.
        int lo = k - r < 0 ? 0 : k - r, hi = k + r > n - 1 ? n - 1 : k + r;
        v[static_cast<size_t>(k) * stride] = static_cast<float>((prefix[hi + 1] - prefix[lo]) / (hi - lo + 1));
    }
}

// Samples the picture into the layer, noting the covered pixels in `cov`, then blurs that coverage
// into the plinth. The colour relief goes into the height during sampling and the lift after the
// blur.
float foil_art(foil_surf* layer, const art_image* art, float cx, float top_y, float width, int material, float lift,
               float relief)
{
    if (!art || art->width <= 0 || art->height <= 0 || !art->pixels || !art->mask) return top_y;
    // Keeps the picture's proportions: 400 x 200 pixels drawn 300 units wide are 150 high. An
    // unbuilt layer still returns this extent, so whatever is laid out below does not move.
    const float H = art->height * width / art->width;
    if (!built(layer)) return top_y + H;
    const float s = layer->scale;
    const int pw = layer->pw, ph = layer->ph;
    const int cols = ui_trunc(width * s), rows = ui_trunc(H * s);
    const int j0 = ui_trunc((cx - width / 2.0f - layer->x) * s), i0 = ui_trunc((top_y - layer->y) * s);
    const size_t n = static_cast<size_t>(pw) * ph;
    // As large as the layer and not just the picture, because the blur spreads the plinth beyond
    // the picture's outline.
    float* cov = static_cast<float*>(std::calloc(n, sizeof(float)));
    int longest = pw > ph ? pw : ph;
    // Used for rows and columns alike, so it is sized for the longer side plus the extra entry
    // that blur_line needs.
    double* prefix = static_cast<double*>(std::malloc((static_cast<size_t>(longest) + 1) * sizeof(double)));
    // Also catches a picture that shrinks to no pixels at this scale, before cols and rows serve
    // as divisors.
    if (!cov || !prefix || cols <= 0 || rows <= 0) {
        std::free(cov);
        std::free(prefix);
        return top_y + H;
    }
    const int iw = art->width, ih = art->height;
    for (int i = 0; i < rows; i++) {
        const int li = i0 + i;
        if (li < 0 || li >= ph) continue;
        // Lines up pixel centres: 200 picture rows on 100 layer rows put row 0 at 0.5, halfway
        // between picture rows 0 and 1.
        const float v = (i + 0.5f) * ih / rows - 0.5f;
        // Floor, because enlarging makes the first positions negative: -0.25 must give row -1 with
        // a fraction of 0.75, where a plain cast would give row 0.
        const int v0 = static_cast<int>(std::floor(v));
        const float fv = v - v0;
        for (int j = 0; j < cols; j++) {
            const int lj = j0 + j;
            if (lj < 0 || lj >= pw) continue;
            const float u = (j + 0.5f) * iw / cols - 0.5f;
            const int u0 = static_cast<int>(std::floor(u));
            const float fu = u - u0;
            float T = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
            for (int t = 0; t < 4; t++) {
                // The low bit of t picks the column and the high bit the row of the four
                // neighbours.
                int tu = u0 + (t & 1), tv = v0 + (t >> 1);
                if (tu < 0 || tv < 0 || tu >= iw || tv >= ih) continue;
                size_t k = static_cast<size_t>(tv) * iw + tu;
                // The mask is part of the weight, so colours from outside the art do not bleed
                // into its outline.
                float wt = ((t & 1) ? fu : 1.0f - fu) * ((t >> 1) ? fv : 1.0f - fv) * (art->mask[k] / 255.0f);
                uint32_t p = art->pixels[k];
                T += wt;
                r += wt * (p >> 16 & 0xFF);
                g += wt * (p >> 8 & 0xFF);
                b += wt * (p & 0xFF);
            }
            // Less than half covered counts as outside the art. The test also keeps the divisions
            // below away from a zero weight.
            if (T < 0.5f) continue;
            r /= T;
            g /= T;
            b /= T;
            const size_t k = static_cast<size_t>(li) * pw + lj;
            cov[k] = 1.0f;
            layer->material[k] = static_cast<uint8_t>(material);
            layer->colour[k] = static_cast<uint32_t>(r + 0.5f) << 16 | static_cast<uint32_t>(g + 0.5f) << 8 |
                               static_cast<uint32_t>(b + 0.5f);
            // Uses the averaged colour, still in 0..255: white adds the whole relief and black
            // none.
            layer->height[k] += relief * (0.3f * r + 0.5f * g + 0.2f * b) / 255.0f;
        }
    }
    // The soft plinth: two rounds of a horizontal and a vertical box blur.
    const int br = ui_trunc(1.5f * s + 0.5f);
    // Blurring rows and then columns spreads the coverage in both directions, and the second round
    // softens the box shape. At scale 2 the radius is 3 pixels, a window of 7.
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < ph; i++) blur_line(cov + static_cast<size_t>(i) * pw, pw, 1, br, prefix);
        // A column is a line whose values lie pw apart.
        for (int j = 0; j < pw; j++) blur_line(cov + j, ph, pw, br, prefix);
    }
    for (size_t k = 0; k < n; k++) layer->height[k] += lift * cov[k];
    std::free(cov);
    std::free(prefix);
    return top_y + H;
}

// Changes heights in proportion to the glyph coverage, but switches material and colour only where
// a glyph covers more than half of the pixel.
void foil_text(foil_surf* layer, const char* text, const char* face, float size, int weight, float spacing, float cx,
               float cy, float depth, int material)
{
    if (!built(layer)) return;
    const float s = layer->scale;
    const text_mask* m = ui_text_get(text, face, size, weight, spacing);
    // No mask means nothing to press in, and the layer stays as it was.
    if (!m->mask) return;
    const int c0 = ui_trunc((cx - layer->x) * s) - m->width / 2;
    const int r0 = ui_trunc((cy - layer->y) * s) - m->height / 2;
    for (int i = 0; i < m->height; i++) {
        const int li = r0 + i;
        if (li < 0 || li >= layer->ph) continue;
        for (int j = 0; j < m->width; j++) {
            const int lj = c0 + j;
            const uint8_t b = m->mask[static_cast<size_t>(i) * m->width + j];
            if (!b || lj < 0 || lj >= layer->pw) continue;
            const float c = b / 255.0f;
            const size_t k = static_cast<size_t>(li) * layer->pw + lj;
            layer->height[k] -= c * depth;
            // The cut falls between coverage 127 and 128. Softer edge pixels move in height but
            // keep the material and colour beneath, so the lettering gets no stray rim.
            if (c > 0.5f) {
                layer->material[k] = static_cast<uint8_t>(material);
                // The same fixed colour, red 217, green 158, blue 64, whatever material is passed.
                layer->colour[k] = 0xD99E40;
            }
        }
    }
}

// Run it after the last fill call: the normals are taken from the heights as they are now, and
// later changes do not reach them.
bool foil_finish(foil_surf* layer)
{
    if (!built(layer)) return false;
    const int pw = layer->pw, ph = layer->ph;
    const size_t n = static_cast<size_t>(pw) * ph;
    // Frees the earlier normals first, so calling it again on the same layer does not leak.
    std::free(layer->nx);
    std::free(layer->ny);
    std::free(layer->nz);
    layer->nx = static_cast<float*>(std::malloc(n * sizeof(float)));
    layer->ny = static_cast<float*>(std::malloc(n * sizeof(float)));
    layer->nz = static_cast<float*>(std::malloc(n * sizeof(float)));
    if (!layer->nx || !layer->ny || !layer->nz) {
        // Drops the whole layer, not just the normals, so that the next foil_begin reports a
        // rebuild and the fill calls run again.
        foil_free(layer);
        return false;
    }
    // Slopes per unit, not per pixel, so the look holds at every scale.
    const float k = 2.2f * layer->scale;
    const float* hf = layer->height;
    for (int i = 0; i < ph; i++) {
        // At the borders the pixel's own row or column stands in for the missing neighbour, which
        // avoids reading outside the map; a layer one pixel high gets dy = 0.
        const float* up = hf + static_cast<size_t>(i > 0 ? i - 1 : 0) * pw;
        const float* row = hf + static_cast<size_t>(i) * pw;
        const float* down = hf + static_cast<size_t>(i < ph - 1 ? i + 1 : ph - 1) * pw;
        for (int j = 0; j < pw; j++) {
            const int l = j > 0 ? j - 1 : 0, r = j < pw - 1 ? j + 1 : pw - 1;
            // Left minus right and upper minus lower, so the normal leans away from the rising
            // side.
            float dx = (row[l] - row[r]) * k, dy = (up[j] - down[j]) * k;
            // The 1 is the z part before scaling, so the root is never 0 and flat metal gives (0,
            // 0, 1). With dx = 0.75 and dy = 0 the root is 1.25 and the normal (0.6, 0, 0.8).
            float inv = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
            const size_t o = static_cast<size_t>(i) * pw + j;
            layer->nx[o] = dx * inv;
            layer->ny[o] = dy * inv;
            layer->nz[o] = inv;
        }
    }
    return true;
}

void foil_light(float t, float px, float py, float moved, float* lx, float* ly)
{
    // Sines of unrelated speeds keep the drift from visibly repeating; it stays within 0.67
    // sideways and 0.43 up and down.
    float dx = 0.55f * std::sin(0.37f * t) + 0.12f * std::sin(1.13f * t);
    float dy = 0.35f * std::cos(0.29f * t) + 0.08f * std::cos(0.91f * t);
    float weight = 0.0f;
    // With a pointer the weight is 1 until 2.5 s after the last move, 0.5 at 3.75 s and 0 from 5 s
    // on.
    if (!(moved < 0.0f)) weight = 1.0f - ui_smoothstep(ui_clamp01((t - moved - 2.5f) / 2.5f));
    // Measured from the centre of the 1280 x 720 virtual canvas and clamped, so a pointer beyond
    // the edge pulls no harder than one on it. The blend below goes at most 85% of the way, which
    // leaves some drift even then.
    float tx = 0.9f * ui_clamp((px - 640.0f) / 640.0f, -1.0f, 1.0f);
    float ty = 0.6f * ui_clamp((py - 360.0f) / 360.0f, -1.0f, 1.0f);
    *lx = dx + (tx - dx) * weight * 0.85f;
    *ly = dy + (ty - dy) * weight * 0.85f;
}

void shadow(uint32_t* buffer, uint32_t* second, float x, float y, float w, float h, float radius)
{
    if (!buffer) return;
    const float s = ui_s;
    // The margin matches the falloff below, which reaches zero at 26 units: (26 + 10) / 36 = 1.
    ui_box rows = ui_box_rows(y - 26.0f, y + h + 26.0f), cols = ui_box_cols(x - 26.0f, x + w + 26.0f);
    if (!ui_clip(&rows, ui_h) || !ui_clip(&cols, ui_w)) return;
    for (int py = rows.lo; py <= rows.hi; py++) {
        const float vy = (py + 0.5f - ui_oy) / s;
        for (int px = cols.lo; px <= cols.hi; px++) {
            float d = ui_rrect_dist((px + 0.5f - ui_ox) / s, vy, x, y, w, h, radius);
            // The strength is 0.62 from 10 units inside the edge inwards and 0.31 at 8 units
            // outside, where the argument is 0.5.
            float k = 0.62f * (1.0f - ui_smoothstep((d + 10.0f) / 36.0f));
            if (!(k > 0.0f)) continue;
            const size_t o = static_cast<size_t>(py) * ui_w + px;
            uint32_t p = buffer[o];
            // Darkens and brings the 0..255 channels down to 0..1 in one factor.
            float f = (1.0f - k) / 255.0f;
            uint32_t v = ui_pack((p >> 16 & 0xFF) * f, (p >> 8 & 0xFF) * f, (p & 0xFF) * f);
            buffer[o] = v;
            // `second` receives the result computed from `buffer`; its own earlier pixel plays no
            // part, so both hold the same picture here.
            if (second) second[o] = v;
        }
    }
}

void foil_shadow(float x, float y, float w, float h, float radius)
{
    // shadow() indexes both buffers with the canvas size, so a backdrop of another size would be
    // read and written at the wrong places.
    if (!night || night_w != ui_w || night_h != ui_h || !ui_px) return;
    shadow(night, ui_px, x, y, w, h, radius);
}

void foil_shadow_into(uint32_t* buffer, float x, float y, float w, float h, float radius)
{
    // `buffer` must hold ui_w x ui_h pixels. Each call darkens what is already there, so repeated
    // calls on the same picture add up.
    shadow(buffer, nullptr, x, y, w, h, radius);
}
