// Debug-build invariants: a broken one stops with its reason, a release build evaluates nothing.
#include <zor2/assertions.h>
#include <zor2/variant.h>

#include <gtest/gtest.h>

namespace {

#ifndef NDEBUG
TEST(AssertionsDeathTest, ABrokenInvariantStopsWithItsReasonAndPlace) {
    // The pattern is a regular expression matched against the child process's stderr, so the plus
    // and parentheses of the quoted condition are escaped.
    EXPECT_DEATH(ZOR_ASSERT(1 + 1 == 3, "arithmetic holds"),
                 "zor2: internal error at .*assertions_test.cpp:[0-9]+: arithmetic holds "
                 "\\(1 \\+ 1 == 3\\)");
    EXPECT_DEATH(ZOR_UNREACHABLE(), "internal error at .*: reached \\(unreachable\\)");
}

TEST(AssertionsDeathTest, UncheckedAccessorsCheckTheTag) {
    const tZORVariant text(u"seven");
    EXPECT_DEATH(static_cast<void>(text.AsInteger()), "AsInteger of a value that is no integer");
    tZORVariant number(int64_t{7});
    EXPECT_DEATH(number.SetRealUnchecked(1.5), "SetRealUnchecked of a value that is no real");
    // The refused write above ran only in the death test's child process, so here the value is
    // still the integer 7.
    number.SetIntegerUnchecked(8);
    EXPECT_EQ(number.AsInteger(), 8);
}
#else
TEST(Assertions, AReleaseBuildDoesNotEvaluateTheCondition) {
    int evaluated = 0;
    // Evaluating the condition would raise the counter to 1, which the next check would see.
    ZOR_ASSERT(++evaluated == 0, "never evaluated");
    EXPECT_EQ(evaluated, 0);
}
#endif

} // namespace
