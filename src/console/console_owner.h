/*
** Who drives the emulated console. The console is global state without
** locks, driven by one thread at a time: whichever thread calls it (the
** main thread in game, the tools and tests) until the launcher lends it to
** its music thread; from then until the launcher has joined that thread
** only the thread that took it may touch it. CONSOLE_OWNED() at the
** console's entry points checks that rule in debug and sanitizer builds.
*/
#ifndef SV_CONSOLE_OWNER_H
#define SV_CONSOLE_OWNER_H

#include "sv_assert.h"

/* The caller (the main thread) gives the console away: until
** console_reclaim no thread may touch it but the one that takes it. */
void console_lend(void);
/* The calling thread takes the lent console; first thing it does. */
void console_take(void);
/* The console is free again (after the taking thread was joined). */
void console_reclaim(void);
/* True when the calling thread may touch the console now: it is not lent,
** or the caller took it. */
bool console_mine(void);

#define CONSOLE_OWNED() SV_ASSERT(console_mine())

#endif
