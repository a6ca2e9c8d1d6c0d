// The foil shading and the mist run in row bands on the job pool: drawn on
// eight threads they give the pixels of one thread. tools/test.sh runs this
// under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <vector>

#include "backdrop.h"
#include "job_pool.h"
#include "ui_kit.h"
#include "ui_scenes.h"

namespace {

std::vector<uint32_t> draw_foil(int threads, float t)
{
    hd_pool_set_size(threads);
    // A fresh sky and fresh panels each time: both draws are first frames.
    scene_reset();
    ui_begin(64, 36);
    foil_backdrop(0);
    EXPECT_TRUE(ui_begin(1280, 720));
    scene_foil(t);
    return std::vector<uint32_t>(ui_px, ui_px + static_cast<size_t>(ui_w) * ui_h);
}

}  // namespace

TEST(UiBands, PanelsAndMistOnEightThreadsMatchOne)
{
    for (float t : {0.5f, 9.0f}) {
        std::vector<uint32_t> one = draw_foil(1, t);
        std::vector<uint32_t> eight = draw_foil(8, t);
        size_t diff = 0;
        for (size_t i = 0; i < one.size(); i++) diff += one[i] != eight[i];
        EXPECT_EQ(diff, 0u) << t;
    }
    scene_reset();
    hd_pool_set_size(8);
}
