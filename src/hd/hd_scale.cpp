/*
** Layer scalers on `layer_pixel` words: Scale2x/Scale3x (Edge), xBR
** (Smooth) and replication (Sharp), the dither guard they share, and the
** per-scale plans of `scale_any`. Neighbour reads are clamped to the image,
** so edge pixels repeat. Owns `hd_scaler`.
*/
#include "hd_scale.h"

#include "job_pool.h"

#include <cstring>

int hd_scaler;

namespace {

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

constexpr uint32_t IDX = 0xF0000;

/* The level part of the xBR distance by channel differences (+7 each). */
struct distance_table {
    uint8_t v[15 * 15 * 15];
};

constexpr int iabs(int v) { return v < 0 ? -v : v; }

constexpr distance_table make_distances(void)
{
    distance_table t{};
    for (int dr = -7; dr <= 7; dr++)
        for (int dg = -7; dg <= 7; dg++)
            for (int db = -7; db <= 7; db++) {
                int y = 3 * dr + 6 * dg + db;
                int c = 4 * y / 10;
                int d = iabs(y) + (iabs(4 * dr - c) + iabs(4 * db - c)) / 2;
                t.v[((dr + 7) * 15 + dg + 7) * 15 + db + 7] = (uint8_t)d;
            }
    return t;
}

constexpr distance_table distances = make_distances();

inline int dist(uint32_t p, uint32_t q)
{
    if (p == q) return 0;
    bool tp = !(p & IDX), tq = !(q & IDX);
    if (tp | tq) return tp != tq ? 48 : 0;
    int dr = (int)((p >> 1) & 7) - (int)((q >> 1) & 7);
    int dg = (int)((p >> 5) & 7) - (int)((q >> 5) & 7);
    int db = (int)((p >> 9) & 7) - (int)((q >> 9) & 7);
    return distances.v[((dr + 7) * 15 + dg + 7) * 15 + db + 7] + (int)(((p ^ q) >> 22) & 1) * 4;
}

inline bool eq(uint32_t p, uint32_t q) { return dist(p, q) < 3; }

void copy_rows(const uint32_t *src, int stride, int w, int h, uint32_t *dst)
{
    for (int y = 0; y < h; y++) std::memcpy(dst + (size_t)y * w, src + (size_t)y * stride, (size_t)w * 4);
}

void scale2x_rows(const uint32_t *src, int stride, int w, int h, uint32_t *dst, int first, int end,
                  const dither_guard *guard)
{
    const size_t ow = (size_t)w * 2;
    for (int y = first; y < end; y++) {
        const uint32_t *up = src + (size_t)(y > 0 ? y - 1 : 0) * stride;
        const uint32_t *row = src + (size_t)y * stride;
        const uint32_t *dn = src + (size_t)(y < h - 1 ? y + 1 : h - 1) * stride;
        uint32_t *o0 = dst + (size_t)y * 2 * ow, *o1 = o0 + ow;
        for (int x = 0; x < w; x++) {
            uint32_t E = row[x], B = up[x], H = dn[x];
            uint32_t D = row[x > 0 ? x - 1 : 0], F = row[x < w - 1 ? x + 1 : w - 1];
            uint32_t *p0 = o0 + 2 * x, *p1 = o1 + 2 * x;
            if (B != H && D != F && !dithered(guard, x, y)) {
                p0[0] = B == D ? D : E;
                p0[1] = B == F ? F : E;
                p1[0] = D == H ? D : E;
                p1[1] = H == F ? F : E;
            } else {
                p0[0] = p0[1] = p1[0] = p1[1] = E;
            }
        }
    }
}

void scale3x_rows(const uint32_t *src, int stride, int w, int h, uint32_t *dst, int first, int end,
                  const dither_guard *guard)
{
    const size_t ow = (size_t)w * 3;
    for (int y = first; y < end; y++) {
        const uint32_t *up = src + (size_t)(y > 0 ? y - 1 : 0) * stride;
        const uint32_t *row = src + (size_t)y * stride;
        const uint32_t *dn = src + (size_t)(y < h - 1 ? y + 1 : h - 1) * stride;
        uint32_t *o0 = dst + (size_t)y * 3 * ow, *o1 = o0 + ow, *o2 = o1 + ow;
        for (int x = 0; x < w; x++) {
            int xl = x > 0 ? x - 1 : 0, xr = x < w - 1 ? x + 1 : w - 1;
            uint32_t E = row[x], B = up[x], H = dn[x], D = row[xl], F = row[xr];
            uint32_t *p0 = o0 + 3 * x, *p1 = o1 + 3 * x, *p2 = o2 + 3 * x;
            if (B != H && D != F && !dithered(guard, x, y)) {
                uint32_t A = up[xl], C = up[xr], G = dn[xl], I = dn[xr];
                p0[0] = D == B ? D : E;
                p0[1] = (D == B && E != C) || (B == F && E != A) ? B : E;
                p0[2] = B == F ? F : E;
                p1[0] = (D == B && E != G) || (D == H && E != A) ? D : E;
                p1[1] = E;
                p1[2] = (B == F && E != I) || (H == F && E != C) ? F : E;
                p2[0] = D == H ? D : E;
                p2[1] = (D == H && E != I) || (H == F && E != G) ? H : E;
                p2[2] = H == F ? F : E;
            } else {
                p0[0] = p0[1] = p0[2] = p1[0] = p1[1] = p1[2] = p2[0] = p2[1] = p2[2] = E;
            }
        }
    }
}

void sharp_rows(const uint32_t *src, int stride, int w, int s, uint32_t *dst, int first, int end)
{
    const size_t ow = (size_t)w * s;
    for (int y = first; y < end; y++) {
        const uint32_t *row = src + (size_t)y * stride;
        uint32_t *o = dst + (size_t)y * s * ow;
        for (int x = 0; x < w; x++)
            for (int k = 0; k < s; k++) o[x * s + k] = row[x];
        for (int k = 1; k < s; k++) std::memcpy(o + k * ow, o, ow * 4);
    }
}

} // namespace

int xbr_distance(uint32_t p, uint32_t q)
{
    return dist(p, q);
}

bool dithered(const dither_guard *g, int x, int y)
{
    if (!g || !g->src || g->width <= 0 || g->height <= 0) return false;
    int f = g->factor > 0 ? g->factor : 1;
    int w = g->width, h = g->height;
    int sx = clampi(x / f, 0, w - 1), sy = clampi(y / f, 0, h - 1);
    const uint32_t *row = g->src + (size_t)sy * g->stride;
    uint32_t E = row[sx];
    uint32_t L = row[clampi(sx - 1, 0, w - 1)], R = row[clampi(sx + 1, 0, w - 1)];
    if (L == R && L != E && (row[clampi(sx - 2, 0, w - 1)] == E || row[clampi(sx + 2, 0, w - 1)] == E))
        return true;
    const uint32_t *col = g->src + sx;
    size_t st = (size_t)g->stride;
    uint32_t U = col[clampi(sy - 1, 0, h - 1) * st], D = col[clampi(sy + 1, 0, h - 1) * st];
    return U == D && U != E && (col[clampi(sy - 2, 0, h - 1) * st] == E || col[clampi(sy + 2, 0, h - 1) * st] == E);
}

void scale2x(const uint32_t *src, int stride, int w, int h, uint32_t *dst, const dither_guard *guard)
{
    scale2x_rows(src, stride, w, h, dst, 0, h, guard);
}

void scale3x(const uint32_t *src, int stride, int w, int h, uint32_t *dst, const dither_guard *guard)
{
    scale3x_rows(src, stride, w, h, dst, 0, h, guard);
}

void scale_sharp(const uint32_t *src, int stride, int w, int h, int s, uint32_t *dst)
{
    sharp_rows(src, stride, w, s, dst, 0, h);
}

void xbr_rows(const uint32_t *src, int stride, int w, int h, int s, uint32_t *dst, int first_row,
              int end_row, const dither_guard *guard)
{
    const size_t ow = (size_t)w * s;
    for (int y = first_row; y < end_row; y++) {
        const uint32_t *r[5];
        for (int j = 0; j < 5; j++) r[j] = src + (size_t)clampi(y + j - 2, 0, h - 1) * stride;
        uint32_t *block_row = dst + (size_t)y * s * ow;
        for (int x = 0; x < w; x++) {
            int c[5];
            for (int i = 0; i < 5; i++) c[i] = clampi(x + i - 2, 0, w - 1);
            /* P(i, j): the source pixel at column x + i, row y + j. */
            auto P = [&](int i, int j) { return r[j + 2][c[i + 2]]; };
            uint32_t E = P(0, 0);
            uint32_t *blk = block_row + (size_t)x * s;
            for (int k = 0; k < s; k++)
                for (int m = 0; m < s; m++) blk[k * ow + m] = E;
            /* Flat surroundings keep every corner. */
            if (P(-1, 0) == E && P(1, 0) == E && P(0, -1) == E && P(0, 1) == E) continue;
            if (dithered(guard, x, y)) continue;
            for (int corner = 0; corner < 4; corner++) {
                int sx = corner & 1 ? 1 : -1, sy = corner & 2 ? 1 : -1;
                uint32_t F = P(sx, 0), H = P(0, sy);
                if (E == F && E == H) continue;
                uint32_t I = P(sx, sy), B = P(0, -sy), D = P(-sx, 0), C = P(sx, -sy), G = P(-sx, sy);
                uint32_t F4 = P(2 * sx, 0), H5 = P(0, 2 * sy), I4 = P(2 * sx, sy), I5 = P(sx, 2 * sy);
                int wE = dist(E, C) + dist(E, G) + dist(I, F4) + dist(I, H5) + 4 * dist(F, H);
                int wI = dist(H, D) + dist(H, I5) + dist(F, I4) + dist(F, B) + 4 * dist(E, I);
                if (wE >= wI) continue;
                bool change = (!eq(B, F) && !eq(D, H)) || (eq(E, I) && !eq(F, I4) && !eq(H, I5)) ||
                              eq(E, G) || eq(E, C);
                if (!change) continue;
                uint32_t N = dist(E, F) <= dist(E, H) ? F : H;
                int cx = sx < 0 ? 0 : s - 1, cy = sy < 0 ? 0 : s - 1;
                blk[cy * ow + cx] = N;
                if (s == 4 || (s >= 3 && wI >= 2 * wE)) {
                    blk[cy * ow + cx - sx] = N;
                    blk[(cy - sy) * ow + cx] = N;
                }
            }
        }
    }
}

void scale_any(const uint32_t *src, int stride, int w, int h, int s, uint32_t *dst, uint32_t *tmp)
{
    if (w <= 0 || h <= 0) return;
    s = clampi(s, 1, 6);
    if (s == 5) s = 6;
    if (s == 1) {
        copy_rows(src, stride, w, h, dst);
        return;
    }
    dither_guard first = {src, stride, w, h, 1};
    dither_guard second = {src, stride, w, h, s == 6 ? 3 : 2};
    switch (hd_scaler) {
    case HD_SCALER_SHARP:
        scale_sharp(src, stride, w, h, s, dst);
        return;
    case HD_SCALER_SMOOTH:
        if (s == 6) {
            xbr_rows(src, stride, w, h, 3, tmp, 0, h, &first);
            xbr_rows(tmp, 3 * w, 3 * w, 3 * h, 2, dst, 0, 3 * h, &second);
        } else {
            xbr_rows(src, stride, w, h, s, dst, 0, h, &first);
        }
        return;
    default:
        if (s == 2) {
            scale2x(src, stride, w, h, dst, &first);
        } else if (s == 3) {
            scale3x(src, stride, w, h, dst, &first);
        } else if (s == 4) {
            scale2x(src, stride, w, h, tmp, &first);
            scale2x(tmp, 2 * w, 2 * w, 2 * h, dst, &second);
        } else {
            scale3x(src, stride, w, h, tmp, &first);
            scale2x(tmp, 3 * w, 3 * w, 3 * h, dst, &second);
        }
        return;
    }
}

int scale_job_run(void *job)
{
    const scale_job *j = static_cast<const scale_job *>(job);
    scale_any(j->src, j->stride, j->w, j->h, j->s, j->dst, j->tmp);
    return 0;
}

int xbr_job_run(void *job)
{
    const xbr_job *j = static_cast<const xbr_job *>(job);
    xbr_rows(j->src, j->stride, j->w, j->h, j->s, j->dst, j->first_row, j->end_row, &j->guard);
    return 0;
}

void xbr_pass(const uint32_t *const sources[3], int stride, int w, int h, int s,
              uint32_t *const destinations[3], const uint32_t *const guard_sources[3], int guard_stride,
              int guard_factor)
{
    if (w <= 0 || h <= 0) return;
    int parts = (hd_pool_workers() + 2) / 3;
    if (parts < 1) parts = 1;
    if (parts > 8) parts = 8;
    int f = guard_factor > 0 ? guard_factor : 1;
    xbr_job work[24];
    hd_job jobs[24];
    int n = 0;
    for (int layer = 0; layer < 3; layer++)
        for (int i = 0; i < parts; i++) {
            xbr_job &j = work[n];
            j = {sources[layer], stride, w, h, s, destinations[layer], i * h / parts, (i + 1) * h / parts,
                 {guard_sources[layer], guard_stride, w / f, h / f, f}};
            jobs[n] = {xbr_job_run, &j};
            n++;
        }
    run_jobs(jobs, n);
}
