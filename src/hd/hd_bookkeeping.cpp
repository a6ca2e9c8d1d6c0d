/*
** HD frame bookkeeping: the plane and sprite clocks of smooth motion and
** the snapshots of the scroll state they interpolate between. Owns
** `hd_book` and `hd_owned`.
*/
#include "hd_bookkeeping.h"

#include "motion.h"
#include "vdp.h"

#include <cstring>

// Each hd_frame_done call copies the scroll state into now, compares it with latest and, on a
// move, shifts latest into before; the plane and sprite clocks are both timed by frame_no. Both
// periods start at 2.
hd_bookkeeping hd_book = {0, {}, {}, false, {}, false, {0, 2}, {0, 2}, 0, {}, {}};
int hd_owned;

void hd_bookkeeping_reset(void)
{
    hd_book = {0, {}, {}, false, {}, false, {0, 2}, {0, 2}, 0, {}, {}};
    hd_owned = 0;
}

static void snapshot(scroll_snapshot *s, const hd_source_frame &f)
{
    s->width = f.width;
    s->height = f.height;
    std::memcpy(s->flags, f.flags, sizeof s->flags);
    std::memcpy(s->hscroll_a, f.hscroll_a, sizeof s->hscroll_a);
    std::memcpy(s->hscroll_b, f.hscroll_b, sizeof s->hscroll_b);
    std::memcpy(s->vscroll_a, f.vscroll_a, sizeof s->vscroll_a);
    std::memcpy(s->vscroll_b, f.vscroll_b, sizeof s->vscroll_b);
}

/* Width, height or any scroll value differs; the line flags do not count. */
static bool planes_moved(const scroll_snapshot &a, const scroll_snapshot &b)
{
    // All 240 entries count, even those past height. When only flags differ, latest keeps its old
    // ones.
    return a.width != b.width || a.height != b.height ||
           std::memcmp(a.hscroll_a, b.hscroll_a, sizeof a.hscroll_a) != 0 ||
           std::memcmp(a.hscroll_b, b.hscroll_b, sizeof a.hscroll_b) != 0 ||
           std::memcmp(a.vscroll_a, b.vscroll_a, sizeof a.vscroll_a) != 0 ||
           std::memcmp(a.vscroll_b, b.vscroll_b, sizeof a.vscroll_b) != 0;
}

int hd_frame_done(void)
{
    hd_bookkeeping &k = hd_book;
    int f = ++k.frame_no;
    snapshot(&k.now, hd_frame);
    // The first frame has nothing to compare with, so it only seeds latest and starts the plane
    // clock.
    if (!k.have_latest) {
        k.latest = k.now;
        k.have_latest = true;
        k.planes.frame = f;
    } else if (planes_moved(k.now, k.latest)) {
        int gap = f - k.planes.frame;
        // Moves at frames 10 and 13 give period 3; a gap of 6 is taken as a pause and keeps the
        // old period.
        if (gap >= 1 && gap <= 4) k.planes.period = gap;
        k.planes.frame = f;
        // Must precede the overwrite of latest below, or both snapshots would be equal.
        k.before = k.latest;
        k.have_before = gap < 9;
        k.latest = k.now;
    }
    int s = motion_sprite_moves(&hd_frame, k.move_x, k.move_y, &hd_owned);
    if (s != k.shown_tick) {
        int gap = k.frame_no - k.sprites.frame;
        // A skipped serial means the gap spans several moves, so it restarts the clock without
        // setting the period.
        if (gap >= 1 && gap <= 4 && s == k.shown_tick + 1 && s != 0) k.sprites.period = gap;
        k.sprites.frame = k.frame_no;
        k.shown_tick = s;
    }
    return s;
}
