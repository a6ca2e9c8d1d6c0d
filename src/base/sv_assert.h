/*
** Invariant checks. SV_ASSERT stays on in debug builds and in the
** sanitizer and thread-sanitizer builds (RelWithDebInfo, where the C
** library's assert is off, so those builds define SV_ASSERTS); the
** optimised build compiles the condition out without evaluating it.
*/
#ifndef SV_ASSERT_H
#define SV_ASSERT_H

#include <cstdio>
#include <cstdlib>

#if defined(SV_ASSERTS) || !defined(NDEBUG)
#define SV_ASSERTS_ON 1
/* Prints the failed condition and where it stands on stderr, then aborts. */
[[noreturn]] inline void sv_assert_failed(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, what);
    std::abort();
}
#define SV_ASSERT(cond) ((cond) ? (void)0 : sv_assert_failed(#cond, __FILE__, __LINE__))
#else
#define SV_ASSERTS_ON 0
#define SV_ASSERT(cond) ((void)sizeof((cond) ? 1 : 0))
#endif

#endif
