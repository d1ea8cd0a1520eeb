// Tests of the local-variable namespace: numbering, shadowing, reuse and removal.
#include "compiler/local_scopes.h"

#include <gtest/gtest.h>

TEST(LocalScopes, NumbersShadowingAndReuse) {
    tZORLocalScopes scopes;
    scopes.OpenScope();
    scopes.AddName(u"a");
    scopes.AddName(u"b");
    scopes.AddName(u"a"); // already there: no new variable
    EXPECT_EQ(scopes.FindName(u"a"), 0);
    EXPECT_EQ(scopes.FindName(u"b"), 1);
    scopes.OpenScope();
    scopes.AddName(u"a"); // shadows the outer a
    scopes.AddName(u"c");
    EXPECT_EQ(scopes.FindName(u"a"), 2);
    EXPECT_EQ(scopes.FindName(u"b"), 1);
    EXPECT_EQ(scopes.FindName(u"c"), 3);
    scopes.CloseScope();
    EXPECT_EQ(scopes.MaxVariableCount(), 4);
    EXPECT_EQ(scopes.FindName(u"a"), 0);
    EXPECT_EQ(scopes.FindName(u"c"), -1);
    scopes.OpenScope();
    scopes.AddName(u"d"); // numbers of the closed scope are reused
    EXPECT_EQ(scopes.FindName(u"d"), 2);
    scopes.CloseScope();
    EXPECT_EQ(scopes.MaxVariableCount(), 4);
}

TEST(LocalScopes, RemovedNamesLeaveEmptySlotsThatAreFilledFirst) {
    tZORLocalScopes scopes;
    scopes.OpenScope();
    scopes.AddName(u"x");
    scopes.OpenScope();
    scopes.AddName(u"x");
    scopes.AddName(u"y");
    scopes.RemoveName(u"x"); // the innermost x
    EXPECT_EQ(scopes.FindName(u"x"), 0);
    scopes.AddName(u"z"); // into x's emptied slot
    EXPECT_EQ(scopes.FindName(u"z"), 1);
    EXPECT_EQ(scopes.FindName(u"y"), 2);
    EXPECT_EQ(scopes.TotalCount(), 3);
}
