/*
** Play statistics: the totals over every session, kept in stats.ini in the
** base folder, and this run's own play time and kills. The combat overlay
** advances the counters; this module reads and writes the file and
** formats the lines of the pause menu's Stats card. Main thread only.
*/
#ifndef SV_PLAY_STATS_H
#define SV_PLAY_STATS_H

#include <cstddef>
#include <cstdint>

/* The totals over all sessions. */
struct play_totals {
    double play_s;        /* seconds played */
    uint32_t defeated;    /* enemies defeated */
    uint32_t dealt;       /* damage dealt */
    uint32_t taken;       /* damage taken */
    uint32_t hits_taken;
    uint32_t spirits;     /* spirits called */
    uint32_t biggest;     /* biggest hit */
};
extern play_totals total;

/* This run only; never stored. */
extern double session_s;
extern uint32_t session_defeated;

/* Reads "<base>stats.ini" over the totals: lines key=value, keys matched
** exactly; play_seconds takes digits with an optional fraction, the
** counters decimal digits only (no sign), each up to the first other
** character; a value with no digits reads as 0, a counter too large holds
** at 4294967295. Unknown keys, comments and lines without "=" are skipped;
** a key given twice takes the last value. A missing file changes nothing. */
void combat_stats_load(const char* base);

/* Replaces "<base>stats.ini" with the eight lines of the totals (play time
** rounded to whole seconds), through a temporary file. False, after one
** line on stderr, when it could not be written; the old file then stays. */
bool combat_stats_save(const char* base);

/* Writes up to max lines "label\tvalue" into the 64-byte slots of out, in
** the Stats card's order (nine lines); returns how many it wrote. */
int combat_stats_lines(char (*out)[64], int max);

/* "%d:%02d:%02d" of the whole seconds (hours, minutes, seconds); negative
** or not-a-number times read as 0. */
void stats_time_text(double seconds, char* out, size_t size);

#endif
