// The console's owner: while another thread holds the lent console, the
// entry points the launcher and its previews can reach abort on any other
// thread (debug and sanitizer builds), while the holder runs frames freely;
// given back, the console is anyone's again.
#include "console_owner.h"
#include "machine.h"
#include "machine_test_util.h"
#include "recomp.h"
#include "rom.h"
#include "vdp.h"
#include "widescreen.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

/* A thread that takes the lent console, runs a frame on it and holds it
** until released. */
struct holder {
    std::mutex m;
    std::condition_variable cv;
    bool taken = false, done = false;
    std::thread t;
    void start(void)
    {
        console_lend();
        t = std::thread([this] {
            console_take();
            machine_run_frame(nullptr, 320);
            std::unique_lock<std::mutex> hold(m);
            taken = true;
            cv.notify_all();
            cv.wait(hold, [this] { return done; });
        });
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [this] { return taken; });
    }
    void stop(void)
    {
        {
            std::lock_guard<std::mutex> hold(m);
            done = true;
        }
        cv.notify_all();
        t.join();
        console_reclaim();
    }
};

const struct {
    const char *name;
    std::function<void()> call;
} entries[] = {
    {"vdp_color_refresh", [] { vdp_color_refresh(); }},
    {"machine_run_frame", [] { machine_run_frame(nullptr, 320); }},
    {"machine_reset", [] { machine_reset(); }},
    {"machine_override", [] { machine_override(0x200, nullptr); }},
    {"widescreen_patches", [] { widescreen_patches(0); }},
    {"bus_load_rom", [] { bus_load_rom("/nonexistent.bin"); }},
};

TEST(ConsoleOwner, OnlyTheThreadHoldingTheLentConsoleMayTouchIt)
{
#if !SV_ASSERTS_ON
    GTEST_SKIP() << "the owner checks are compiled out of the optimised build";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(machine_test_boot("us"));
    EXPECT_TRUE(console_mine());
    console_lend();
    EXPECT_FALSE(console_mine()) << "lent, not yet taken";
    EXPECT_DEATH(vdp_color_refresh(), "assertion failed: console_mine\\(\\)");
    console_reclaim();
    holder h;
    h.start();
    EXPECT_FALSE(console_mine());
    for (const auto &e : entries) EXPECT_DEATH(e.call(), "assertion failed: console_mine\\(\\)") << e.name;
    h.stop();
    EXPECT_TRUE(console_mine());
    for (const auto &e : entries) e.call();
    machine_test_restore();
#endif
}

} // namespace
