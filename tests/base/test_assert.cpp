// The invariant check: on in debug and checking builds, where a failure
// names the condition and aborts; compiled out, unevaluated, elsewhere.
#include "sv_assert.h"

#include <gtest/gtest.h>

namespace {

int evaluated;
bool count_and(bool v)
{
    evaluated++;
    return v;
}

TEST(Assert, OnInCheckingBuildsOffInTheOptimisedOne)
{
    evaluated = 0;
    SV_ASSERT(count_and(true));
#if SV_ASSERTS_ON
    EXPECT_EQ(evaluated, 1);
    EXPECT_DEATH(SV_ASSERT(count_and(1 + 1 == 3)), "assertion failed: count_and\\(1 \\+ 1 == 3\\)");
#else
    EXPECT_EQ(evaluated, 0);
    SV_ASSERT(count_and(false));  // never evaluated, never fails
    EXPECT_EQ(evaluated, 0);
#endif
}

#ifdef SV_ASSERTS
TEST(Assert, TheCheckingBuildsDefineThemOn) { EXPECT_EQ(SV_ASSERTS_ON, 1); }
#endif

} // namespace
