/*
 * Runs banded row work and a list of jobs at pool sizes 1, 4 and 15, and checks which thread did
 * what. The callbacks only write into slots of their own, and the test thread reads those slots
 * once the pool call returns, so the checks rely on that call waiting for all its work.
 */
#include "job_pool.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

/* Each row's band and the threads that took part, written per row so
** bands never share a slot. */
struct rows_seen {
    std::vector<int> hits, first, end;
    std::vector<SDL_threadID> thread;
    explicit rows_seen(int rows) : hits(rows), first(rows), end(rows), thread(rows) {}
};

void mark(void *data, int first_row, int end_row)
{
    rows_seen *s = (rows_seen *)data;
    for (int y = first_row; y < end_row; y++) {
        // Counted rather than set, so a skipped row shows as 0 and a repeated one as 2.
        s->hits[y]++;
        s->first[y] = first_row;
        s->end[y] = end_row;
        s->thread[y] = SDL_ThreadID();
    }
}

class JobPool : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { hd_pool_set_size(GetParam()); }
};

TEST_P(JobPool, EveryRowOnceInBandsOfEight)
{
    // 225 is 28 bands of eight plus a last band holding only row 224, which ends at 225, not 232.
    for (int rows : {0, 1, 8, 225, 1440}) {
        rows_seen s(rows);
        hd_rows(mark, &s, rows);
        std::set<SDL_threadID> threads;
        for (int y = 0; y < rows; y++) {
            ASSERT_EQ(s.hits[y], 1) << rows << " row " << y;
            EXPECT_EQ(s.first[y], y / 8 * 8);
            EXPECT_EQ(s.end[y], std::min(y / 8 * 8 + 8, rows));
            threads.insert(s.thread[y]);
        }
        // An upper bound only, since one thread may take several bands and leave others none.
        EXPECT_LE((int)threads.size(), GetParam());
        if (GetParam() == 1 && rows) {
            EXPECT_EQ(threads.size(), 1u);
            EXPECT_EQ(*threads.begin(), SDL_ThreadID()); /* a pool of one has no thread */
        }
    }
}

TEST_P(JobPool, WiderBandsEndAtTheTotal)
{
    rows_seen s(225);
    band_job job;
    job.callback = mark;
    job.data = &s;
    job.rows = 225;
    job.band = 32;
    hd_bands(&job);
    for (int y = 0; y < 225; y++) {
        ASSERT_EQ(s.hits[y], 1);
        // Seven bands of 32 cover rows 0 to 223, so row 224 is a band by itself.
        EXPECT_EQ(s.end[y], y >= 224 ? 225 : y / 32 * 32 + 32);
    }
}

int record(void *arg)
{
    SDL_threadID *slot = (SDL_threadID *)arg;
    *slot = SDL_ThreadID();
    return 0;
}

TEST_P(JobPool, MoreJobsThanThreadsAllRun)
{
    // Zero marks a job that never ran.
    SDL_threadID ran[30] = {};
    hd_job jobs[30];
    for (int i = 0; i < 30; i++) jobs[i] = {record, &ran[i]};
    run_jobs(jobs, 30);
    std::set<SDL_threadID> threads;
    for (int i = 0; i < 30; i++) {
        EXPECT_NE(ran[i], 0u) << i;
        threads.insert(ran[i]);
    }
    EXPECT_EQ(ran[0], SDL_ThreadID());
    EXPECT_EQ(ran[29], SDL_ThreadID()); /* beyond the 23 threads: on the caller */
    // The 23 threads plus the caller, whatever the pool size.
    EXPECT_LE(threads.size(), 24u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JobPool, ::testing::Values(1, 4, 15));

} // namespace
