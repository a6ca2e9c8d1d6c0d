// The launcher's before/after previews of the colour settings drawn while
// the music thread runs the test cartridge to its title and plays: the
// previews render with colour tables of their own and never write what the
// thread's line renderer reads. tools/test.sh runs this under
// ThreadSanitizer, which reports any such write.
#include <gtest/gtest.h>

#include "machine_test_util.h"

#include "hd_compose.h"
#include "job_pool.h"
#include "launcher_art.h"
#include "music.h"
#include "options.h"
#include "preview.h"
#include "settings.h"
#include "ui_kit.h"
#include "vdp.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace {

/* A 320 x 224 frame of blues, greens and reds on plane B. */
void colour_frame(void)
{
    std::memset(&hd_frame, 0, sizeof hd_frame);
    hd_frame.width = 320;
    hd_frame.height = 224;
    for (int y = 0; y < 224; y++) {
        hd_frame.flags[y] = HD_LINE_DRAWN;
        for (int x = 0; x < 320; x++)
            hd_frame.b[y][x] = (uint32_t)((x / 40) << 1 | (y / 28) << 5 | (x / 80) << 9) | 1u << 16;
    }
    hd_serial++;
}

TEST(PreviewThread, ColourPreviewsWhileTheMusicThreadRunsTheConsole)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(machine_test_boot("us"));
    rom_ok = 1;
    settings.launcher_music = 1;
    settings.ost_track = -1;
    settings.internal_scale = 1;
    settings.sharpen = settings.lighting = settings.hdr_look = settings.dynamic_light = 0;
    hd_pool_set_size(2);
    colour_frame();
    ASSERT_TRUE(ui_begin(640, 360));
    music_start();
    ASSERT_NE(music_thread, nullptr) << SDL_GetError();
    /* From the title run (which draws its check frames) into the songs. */
    const int options[2] = {OPT_COLOR_TONE, OPT_COLOR_BLIND};
    int renders = preview_renders, rounds = 0;
    music_player st{};
    for (; rounds < 40 || !st.thread_up; rounds++) {
        ASSERT_LT(rounds, 20000) << "the title run never ended";
        settings.color_tone = 1 + rounds % 3;
        settings.color_blind = 1 + rounds / 3 % 3;
        preview_draw(options[rounds % 2], 34, 210, 568, 340, rounds * 0.1);
        ASSERT_TRUE(music_status(&st));
    }
    music_stop();
    EXPECT_GE(preview_renders - renders, 2 * rounds) << "every round renders both pictures";
    /* The console's own table is the plain one it had: no preview changed it. */
    uint32_t plain[3][512];
    vdp_color_build(plain, 0, 0);
    EXPECT_EQ(std::memcmp(plain, rgb_lut, sizeof plain), 0);
    settings.color_tone = settings.color_blind = 0;
    machine_test_restore();
}

} // namespace
