/*
** The job pool: worker threads that run the job left in their slot. The
** caller fills a slot and then raises the slot's ticket; a worker that is
** still spinning after its last job sees the ticket at once, one that has
** gone to sleep on its semaphore is posted. The caller counts the jobs
** still out and spins on the count for a while before it sleeps on the
** completion semaphore, which the last worker then posts. Each sleeper
** first says so in a flag and looks once more, and a waker swaps the flag
** back, so a post is made exactly when someone sleeps or is about to.
*/
#include "job_pool.h"

#include "sv_assert.h"

#include <atomic>
#include <cstdint>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

enum { POOL_MAX = 24 };

hd_workers workers;

static SDL_sem *pool_done;
static int pool_size;              /* highest worker index created, 0 = none */
static SDL_sem *pool_go[POOL_MAX]; /* slot 0 stands for the caller */
static hd_job pool_job[POOL_MAX];
static std::atomic<uint32_t> pool_ticket[POOL_MAX]; /* raised once a slot holds a new job */
static std::atomic<int> pool_asleep[POOL_MAX];      /* 1: the worker sleeps or is about to */
static std::atomic<int> pool_out;                   /* jobs on the workers not yet returned */
static std::atomic<int> caller_asleep;

/* How long a worker looks for its next job, and the caller for the last
** jobs to return, before sleeping (performance counter ticks). Pictures
** hand out their stages a few microseconds apart. */
static uint64_t spin_ticks(double us)
{
    return (uint64_t)((double)SDL_GetPerformanceFrequency() * us / 1e6);
}

static inline void relax(void)
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

/* Spins until done() holds or the ticks run out; true when it held. After
** the first few turns each turn offers the CPU to other threads, so that a
** busy machine runs work rather than the spinning. */
template <class Done>
static bool spin_until(Done done, uint64_t ticks)
{
    uint64_t start = SDL_GetPerformanceCounter();
    for (int k = 0;; k++) {
        if (done()) return true;
        if (k < 256) {
            relax();
            continue;
        }
        std::this_thread::yield();
        if (SDL_GetPerformanceCounter() - start > ticks) return done();
    }
}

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
    const uint64_t patience = spin_ticks(30);
    uint32_t seen = 0;
    for (;;) {
        auto posted = [&] { return pool_ticket[i].load() != seen; };
        if (!spin_until(posted, patience)) {
            pool_asleep[i].store(1);
            /* A job that came meanwhile: unless the caller already took the
            ** flag (and so posts), it is run without sleeping. */
            if (!posted() || pool_asleep[i].exchange(0) == 0) SDL_SemWait(pool_go[i]);
        }
        seen = pool_ticket[i].load();
        pool_job[i].fn(pool_job[i].arg);
        if (pool_out.fetch_sub(1) == 1 && caller_asleep.exchange(0) == 1) SDL_SemPost(pool_done);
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

/* Set while run_jobs runs: a job that submits again would reuse the slots
** its own run still holds. */
[[maybe_unused]] static bool submitting;

void run_jobs(const hd_job *jobs, int n)
{
    SV_ASSERT(submitted_from_one_thread());
    SV_ASSERT(!submitting);
#if SV_ASSERTS_ON
    struct held {
        held() { submitting = true; }
        ~held() { submitting = false; }
    } mark;
#endif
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
    int posted = n - 1 < pool_size ? n - 1 : pool_size;
    if (posted > 0) pool_out.store(posted);
    for (int j = 1; j <= posted; j++) {
        pool_job[j] = jobs[j];
        pool_ticket[j].fetch_add(1);
        if (pool_asleep[j].exchange(0) == 1) SDL_SemPost(pool_go[j]);
    }
    jobs[0].fn(jobs[0].arg);
    for (int j = pool_size + 1; j < n; j++) jobs[j].fn(jobs[j].arg);
    if (posted == 0) return;
    static const uint64_t patience = spin_ticks(200);
    auto returned = [] { return pool_out.load() == 0; };
    if (spin_until(returned, patience)) return;
    for (;;) {
        caller_asleep.store(1);
        /* The last job may have returned meanwhile: unless its worker took
        ** the flag (and so posts), there is nothing to wait for. */
        if (returned()) {
            if (caller_asleep.exchange(0) == 0) SDL_SemWait(pool_done);
            return;
        }
        SDL_SemWait(pool_done);
        /* A worker of the last run that took the flag late posts as well:
        ** sleep again while jobs are out. */
        if (returned()) return;
    }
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
    /* A band of no rows would be claimed for ever. */
    SV_ASSERT(job->band > 0 && job->rows >= 0);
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
