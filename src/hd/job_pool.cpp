/*
** The job pool: worker threads that wait on their own semaphore, run the
** job left in their slot and post one shared completion semaphore. The
** semaphores are the only hand-over: the caller fills a slot before its
** post, the worker reads it after its wait, and the caller reads results
** after its waits on the completion semaphore.
*/
#include "job_pool.h"

#include "sv_assert.h"

enum { POOL_MAX = 24 };

hd_workers workers;

static SDL_sem *pool_done;
static int pool_size;              /* highest worker index created, 0 = none */
static SDL_sem *pool_go[POOL_MAX]; /* slot 0 stands for the caller */
static hd_job pool_job[POOL_MAX];

static int clamp_workers(int n)
{
    return n < 1 ? 1 : n > POOL_MAX ? POOL_MAX : n;
}

int hd_pool_workers(void)
{
    if (workers.n == 0) workers.n = clamp_workers(SDL_GetCPUCount());
    return workers.n;
}

void hd_pool_set_size(int n)
{
    workers.n = clamp_workers(n);
}

static int pool_worker(void *arg)
{
    int i = (int)(intptr_t)arg;
    for (;;) {
        SDL_SemWait(pool_go[i]);
        pool_job[i].fn(pool_job[i].arg);
        SDL_SemPost(pool_done);
    }
    return 0;
}

/* Only one thread submits; the slots are not guarded against two. */
[[maybe_unused]] static bool submitted_from_one_thread(void)
{
    static SDL_threadID submitter;
    static bool known;
    SDL_threadID self = SDL_ThreadID();
    if (!known) submitter = self, known = true;
    return submitter == self;
}

void run_jobs(const hd_job *jobs, int n)
{
    SV_ASSERT(submitted_from_one_thread());
    if (n <= 0) return;
    if (!pool_done) pool_done = SDL_CreateSemaphore(0);
    if (pool_done) {
        int want = (n < POOL_MAX ? n : POOL_MAX) - 1;
        while (pool_size < want) {
            int i = pool_size + 1;
            if (!pool_go[i]) pool_go[i] = SDL_CreateSemaphore(0);
            if (!pool_go[i]) break;
            SDL_Thread *t = SDL_CreateThread(pool_worker, "hd", (void *)(intptr_t)i);
            if (!t) break;
            SDL_DetachThread(t);
            pool_size = i;
        }
    }
    int posted = 0;
    for (int j = 1; j < n && j <= pool_size; j++) {
        pool_job[j] = jobs[j];
        SDL_SemPost(pool_go[j]);
        posted++;
    }
    jobs[0].fn(jobs[0].arg);
    for (int j = pool_size + 1; j < n; j++) jobs[j].fn(jobs[j].arg);
    for (int k = 0; k < posted; k++) SDL_SemWait(pool_done);
}

void hd_jobs(const hd_job *jobs, int n)
{
    if (hd_pool_workers() > 1) {
        run_jobs(jobs, n);
        return;
    }
    for (int j = 0; j < n; j++) jobs[j].fn(jobs[j].arg);
}

int band_worker(void *job)
{
    band_job *b = (band_job *)job;
    for (;;) {
        int first = SDL_AtomicAdd(&b->next, 1) * b->band;
        if (first >= b->rows) return 0;
        int end = b->rows - first < b->band ? b->rows : first + b->band;
        b->callback(b->data, first, end);
    }
}

void hd_bands(band_job *job)
{
    int n = hd_pool_workers();
    hd_job jobs[POOL_MAX];
    SDL_AtomicSet(&job->next, 0);
    for (int i = 0; i < n; i++) jobs[i] = {band_worker, job};
    run_jobs(jobs, n);
}

void hd_rows(void (*callback)(void *data, int first_row, int end_row), void *data, int rows)
{
    band_job job;
    job.callback = callback;
    job.data = data;
    job.rows = rows;
    job.band = 8;
    hd_bands(&job);
}
