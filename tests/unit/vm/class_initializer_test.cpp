// Class bodies and constructors `new` does without running them: which they are, and what they
// cost of the execution budget.
#include "../compiler/codegen_fixture.h"
#include "executor_fixture.h"

#include "vm/class_initializer.h"
#include "vm/code_context.h"
#include "vm/field_constructor.h"

#include <string>

TEST_F(tCodegenTest, OnlyBodiesOfConstantDeclarationsAreDoneWithoutRunning) {
    const struct {
        const char16_t* Body;
        bool Applies;
    } cases[] = {
        {u"", true},
        {u"var a; var b = 'text'; var c = 1.5; var d = -1; var e = 1 + 2;", true},
        {u"var a = 1; function C() {} function m() { return a; } property p { getter { return 1; } "
         u"}",
         true},
        {u"var a = 1; var b = a;", false},
        {u"var a = [];", false},
        {u"var a = 1; a++;", false},
        {u"var a = 1; Debug.message(a);", false},
        {u"var a = function() {};", false},
    };
    for (const auto& c : cases) {
        CompileBlock((u"class C { " + std::u16string(c.Body) + u" }").c_str());
        const tZORClassInitializer initializer(Context(kindClass, u"C"));
        EXPECT_EQ(initializer.Applies(), c.Applies) << ZOREncodeUtf8(c.Body);
    }
    CompileBlock(u"class A {} class B extends A { var b = 1; }");
    EXPECT_FALSE(tZORClassInitializer(Context(kindClass, u"B")).Applies());
}

// A body and a constructor cost their steps whether they run or not: as many instances are
// made on one budget.
TEST_F(tExecutorTest, BodiesDoneWithoutRunningCostTheStepsOfTheirRuns) {
    const char16_t* classes[] = {
        u"var x = 0; function P(a) { x = a; }",            // neither runs
        u"var x = 0; function P(a) { x = a + 0; }",        // the constructor runs
        u"var x = 0; var y = x; function P(a) { x = a; }", // both run
    };
    int64_t made[3];
    for (int i = 0; i < 3; ++i) {
        Engine_->SetExecutionBudget(3000);
        const std::u16string text = u"class P { " + std::u16string(classes[i]) +
                                    u" }\n"
                                    u"var made = 0;\nwhile (true) { new P(made); made++; }";
        EXPECT_EQ(RunError(text.c_str()).Message, Text(ZORExecutionBudgetExhausted));
        made[i] = Global(u"made").AsInteger();
    }
    EXPECT_EQ(made[0], made[1]);
    EXPECT_EQ(made[0], made[2]);
    EXPECT_GT(made[0], 900); // a loop step, the body's and the constructor's each
    EXPECT_LT(made[0], 1001);
}

TEST_F(tCodegenTest, OnlyConstructorsStoringParametersInFieldsAreDoneWithoutRunning) {
    const struct {
        const char16_t* Constructor;
        bool Applies;
    } cases[] = {
        {u"function C() {}", true},
        {u"function C(a, b) { x = a; this.y = b; }", true},
        {u"function C(a, b) { y = b; }", true},
        {u"function C(a) { x = a; x = a; }", false},     // the second store reads the first
        {u"function C(a) { z = a; }", false},            // no field of the body
        {u"function C(a) { x = a + 1; }", false},        // computed
        {u"function C(a) { x = 1; }", false},            // no parameter
        {u"function C(a) { var t = a; x = t; }", false}, // a local
        {u"function C(a, *) { x = a; }", true},          // extra arguments are not read
        {u"function C(a, r*) { x = a; }", false},        // a rest array
    };
    for (const auto& c : cases) {
        CompileBlock(
            (u"class C { var x = 0; var y; " + std::u16string(c.Constructor) + u" }").c_str());
        const tZORClassInitializer initializer(Context(kindClass, u"C"));
        ASSERT_TRUE(initializer.Applies());
        const tZORFieldConstructor stores(Context(kindFunction, u"C"), initializer);
        EXPECT_EQ(stores.Applies(), c.Applies) << ZOREncodeUtf8(c.Constructor);
    }
}
