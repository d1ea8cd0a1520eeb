// Class bodies `new` does without running them: which bodies they are, and what they cost of
// the execution budget.
#include "../compiler/codegen_fixture.h"
#include "executor_fixture.h"

#include "vm/class_initializer.h"
#include "vm/code_context.h"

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

// The body costs its step whether it runs or not: as many instances are made on one budget.
TEST_F(tExecutorTest, ABodyDoneWithoutRunningCostsTheStepOfItsRun) {
    int64_t made[2];
    const char16_t* bodies[] = {u"var x = 0;", u"var x = 0; var y = x;"};
    for (int i = 0; i < 2; ++i) {
        Engine_->SetExecutionBudget(3000);
        const std::u16string text = u"class P { " + std::u16string(bodies[i]) +
                                    u" function P() {} }\n"
                                    u"var made = 0;\nwhile (true) { new P(); made++; }";
        EXPECT_EQ(RunError(text.c_str()).Message, Text(ZORExecutionBudgetExhausted));
        made[i] = Global(u"made").AsInteger();
    }
    EXPECT_EQ(made[0], made[1]);
    EXPECT_GT(made[0], 900); // a loop step, the body's and the constructor's each
    EXPECT_LT(made[0], 1001);
}
