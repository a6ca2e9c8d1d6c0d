// Probes of a picture: a box and the colour the widget drawn there paints.
// At least `share` of the box's pixels lie within `tol` of that colour in
// every channel, so a widget drawn in another colour, or not at all, fails.
#ifndef SV_TEST_PICTURE_PROBE_H
#define SV_TEST_PICTURE_PROBE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

struct probe {
    const char* what;
    float x, y, w, h;
    uint32_t rgb;
    int tol;
    float share;
};

/* The share of the probe's box within its tolerance on a width x height
** picture (stride width); the box's units are s pixels, offset by ox, oy. */
inline float probe_share(const uint32_t* px, int width, int height, const probe& p, float s = 1, float ox = 0,
                         float oy = 0)
{
    const int x0 = std::clamp(static_cast<int>(p.x * s + ox), 0, width - 1);
    const int y0 = std::clamp(static_cast<int>(p.y * s + oy), 0, height - 1);
    const int x1 = std::clamp(static_cast<int>((p.x + p.w) * s + ox), x0 + 1, width);
    const int y1 = std::clamp(static_cast<int>((p.y + p.h) * s + oy), y0 + 1, height);
    int near = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            const uint32_t c = px[static_cast<size_t>(y) * width + x];
            bool ok = true;
            for (int shift = 0; shift <= 16; shift += 8)
                ok = ok && std::abs(static_cast<int>(c >> shift & 255) - static_cast<int>(p.rgb >> shift & 255)) <= p.tol;
            near += ok;
        }
    return static_cast<float>(near) / static_cast<float>((x1 - x0) * (y1 - y0));
}

/* The folder the picture tests write into (SV_UI_PICTURES in the
** environment, else the build's), made when missing. */
inline std::string picture_dir()
{
    const char* env = std::getenv("SV_UI_PICTURES");
    std::string dir = env && *env ? env : SV_UI_PICTURES;
    std::filesystem::create_directories(dir);
    return dir;
}

#endif
