/*
** The job pool that all pixel work shares: `run_jobs` runs a short list of
** independent jobs, one on the caller and the others on worker threads
** ("hd") created on first use and never stopped; `hd_rows` runs a row
** callback over a picture in bands of 8 rows that the taking part threads
** claim one at a time from a shared counter. Only the main thread submits
** work, never from inside a job; it waits for every job before it returns.
*/
#ifndef SV_JOB_POOL_H
#define SV_JOB_POOL_H

#include <SDL.h>

/* One job: fn(arg); the result is ignored. */
struct hd_job {
    int (*fn)(void *arg);
    void *arg;
};

/* A banded run, built on the caller's stack; the caller follows it with one
** job per pool slot, each naming band_worker with the record's address. */
struct band_job {
    void (*callback)(void *data, int first_row, int end_row);
    void *data;
    int rows;        /* total rows */
    int band;        /* band height: 8, or 32 for the merged finishing pass */
    SDL_atomic_t next; /* next band to claim, 0 before the run */
};

/* The pool's size: the CPU count clamped to 1..24, set on first use. */
struct hd_workers {
    int n;
};
extern hd_workers workers;

/* workers.n, computing it on first use. */
int hd_pool_workers(void);

/* Tests and benchmarks: fixes workers.n to n clamped to 1..24 (the CPU
** count ignores affinity). Threads already made are kept and reused. */
void hd_pool_set_size(int n);

/* Runs jobs[0..n-1] and returns when all have returned: jobs[0] and those
** beyond the threads available on the caller, the rest on the pool. When a
** semaphore or thread cannot be made the jobs still all run, on the caller. */
void run_jobs(const hd_job *jobs, int n);

/* run_jobs on a pool of more than one worker; one after another on the
** caller when workers.n is 1. */
void hd_jobs(const hd_job *jobs, int n);

/* Job body of a banded run: claims bands until the rows are used up. */
int band_worker(void *job);

/* Runs callback(data, first, end) over rows 0..rows-1 in bands of 8, on
** workers.n threads counting the caller. The callback must write only rows
** inside its band; band order across threads is unspecified. */
void hd_rows(void (*callback)(void *data, int first_row, int end_row), void *data, int rows);

/* A banded run with its own band height, on workers.n threads. */
void hd_bands(band_job *job);

#endif
