/*
** Hero outfit recolouring. Each frame the line renderer finds the hero's
** hardware sprites, measures the box they cover and, while drawing them,
** swaps chosen CRAM entries for replacement colours that depend on how far
** above the box's bottom the line lies (zones head, body, feet) and on the
** animation picked. It also keeps the hero's pixels and palette of the last
** frame he was seen in, for the outfit editor and the preview file.
*/
#include "vdp.h"
#include "vdp_outfit.h"

#include <cstring>

int16_t vdp_outfit_pick[3][64];
uint8_t vdp_outfit_anim[3][64];
uint8_t vdp_outfit_ref[64];

uint8_t vdp_player[128 * 128];
uint16_t vdp_player_cram[64];
int vdp_player_w, vdp_player_h, vdp_player_x, vdp_player_y;

hero_frame_state vdp_hero;

namespace {

const uint8_t wave[16] = {8, 8, 7, 7, 6, 5, 5, 4, 4, 4, 5, 5, 6, 7, 7, 8};
const uint8_t hues[12][3] = {{7, 0, 0}, {7, 3, 0}, {7, 6, 0}, {5, 7, 0}, {1, 7, 0}, {0, 7, 3},
                             {0, 7, 7}, {0, 3, 7}, {1, 0, 7}, {4, 0, 7}, {7, 0, 6}, {7, 0, 3}};
const uint8_t fire[5][3] = {{5, 0, 0}, {7, 1, 0}, {7, 3, 0}, {7, 5, 1}, {7, 7, 3}};

inline int mod(int a, int m)
{
    int r = a % m;
    return r < 0 ? r + m : r;
}

inline void split(int c, int ch[3])
{
    ch[0] = (c >> 1) & 7;
    ch[1] = (c >> 5) & 7;
    ch[2] = (c >> 9) & 7;
}

inline uint16_t join(const int ch[3])
{
    return (uint16_t)(ch[0] << 1 | ch[1] << 5 | ch[2] << 9);
}

void shade(int ch[3], uint16_t game, int ref)
{
    if (ref <= 0) return;
    int g[3];
    split(game, g);
    int s = 2 * (g[0] + g[1] + g[2]);
    for (int i = 0; i < 3; i++) {
        int v = (ref + ch[i] * s) / (2 * ref);
        ch[i] = v < 7 ? v : 7;
    }
}

} // namespace

uint16_t vdp_outfit_color(int color, int anim, uint16_t game, int ref, int line, int frame)
{
    int ch[3];
    split(color, ch);
    int d = line, f = frame;
    switch (anim) {
    case 1: {
        int u = mod(f, 120) - d - 20;
        if (u < 0) u = -u;
        if (u <= 5)
            for (int &c : ch) c += (7 - u) >> 1;
        break;
    }
    case 2: {
        int w = wave[(f / 6) & 15];
        for (int &c : ch) c = (c * w + 4) >> 3;
        break;
    }
    case 3: {
        const uint8_t *hue = hues[mod(f / 5 + d / 3, 12)];
        int m = ch[0] > ch[1] ? ch[0] : ch[1];
        if (ch[2] > m) m = ch[2];
        if (m < 3) m = 3;
        for (int i = 0; i < 3; i++) ch[i] = (hue[i] * m + 3) / 7;
        break;
    }
    case 4: {
        uint32_t h = (uint32_t)d * 0x9E3779B1u ^ (uint32_t)(f / 4) * 40503u;
        const uint8_t *lv = fire[(mod(d + f / 2, 7) + (int)((h >> 13 ^ h) & 3)) >> 1];
        for (int i = 0; i < 3; i++) ch[i] = (ch[i] + 3 * lv[i] + 2) >> 2;
        break;
    }
    default: break;
    }
    for (int &c : ch)
        if (c > 7) c = 7;
    shade(ch, game, ref);
    return join(ch);
}

uint16_t vdp_outfit_shade(int color, uint16_t game, int ref)
{
    int ch[3];
    split(color, ch);
    shade(ch, game, ref);
    return join(ch);
}

void vdp_hero_reset(void)
{
    vdp_hero.w = vdp_hero.h = 0;
    vdp_player_w = vdp_player_h = 0;
}

void vdp_hero_frame_start(const uint8_t *sat, int n)
{
    /* Runs without the HD capture (the launcher's own emulation) neither
    ** replace the game's hero picture nor read the outfit tables, which the
    ** main thread may be changing meanwhile. */
    bool live = vdp_opts.capture;
    if (live && vdp_hero.w > 0 && vdp_hero.h > 0) {
        std::memcpy(vdp_player, vdp_hero.now, sizeof vdp_player);
        std::memcpy(vdp_player_cram, vdp_hero.cram, sizeof vdp_player_cram);
        vdp_player_w = vdp_hero.w;
        vdp_player_h = vdp_hero.h;
        vdp_player_x = vdp_hero.x0;
        vdp_player_y = vdp_hero.y0;
    }
    std::memset(vdp_hero.now, 0, sizeof vdp_hero.now);
    std::memcpy(vdp_hero.cram, vdp.cram, sizeof vdp_hero.cram);
    vdp_hero.frame++;
    vdp_hero.line = -1;
    for (int16_t &c : vdp_hero.color) c = -1;
    vdp_hero.nused = 0;
    if (live && vdp_opts.outfit) {
        for (int i = 0; i < 64; i++)
            if (vdp_outfit_pick[0][i] != -1 || vdp_outfit_pick[1][i] != -1 || vdp_outfit_pick[2][i] != -1)
                vdp_hero.used[vdp_hero.nused++] = (uint8_t)i;
    }

    std::memset(vdp_hero.entry, 0, sizeof vdp_hero.entry);
    if (n > 80) n = 80;
    if (sat) vdp_hooks.player_entries(sat, n, vdp_hero.entry);
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    for (int i = 0; sat && i < n; i++) {
        if (!vdp_hero.entry[i]) continue;
        const uint8_t *e = sat + 8 * i;
        int y = ((e[0] << 8 | e[1]) & 0x3FF) - 128;
        int x = ((e[6] << 8 | e[7]) & 0x1FF) - 128;
        int h = ((e[2] & 3) + 1) * 8, w = (((e[2] >> 2) & 3) + 1) * 8;
        if (!any || x < left) left = x;
        if (!any || y < top) top = y;
        if (!any || x + w > right) right = x + w;
        if (!any || y + h > bottom) bottom = y + h;
        any = true;
    }
    int w = right - left, h = bottom - top;
    vdp_hero.x0 = left;
    vdp_hero.y0 = top;
    vdp_hero.bottom = bottom;
    vdp_hero.w = !any || w <= 0 ? 0 : w > HERO_MAX ? HERO_MAX : w;
    vdp_hero.h = !any || h <= 0 ? 0 : h > HERO_MAX ? HERO_MAX : h;
}

void vdp_hero_line_colors(int line)
{
    vdp_hero.line = line;
    int d = vdp_hero.bottom - line - 1;
    int zone = d > 32 ? 0 : d >= 12 ? 1 : 2;
    for (int k = 0; k < vdp_hero.nused; k++) {
        int i = vdp_hero.used[k];
        int pick = vdp_outfit_pick[zone][i];
        vdp_hero.color[i] = pick == -1 ? (int16_t)-1
                                   : (int16_t)vdp_outfit_color(pick, vdp_outfit_anim[zone][i], vdp.cram[i],
                                                               vdp_outfit_ref[i], d, vdp_hero.frame);
    }
}
