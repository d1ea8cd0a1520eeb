// Generated code of statements and definitions, checked through the disassembler's written forms.
#include "codegen_fixture.h"

TEST_F(tCodegenTest, ContinueInAForLoopRunsTheStep) {
    Compile(u"function g() { for (var i = 0; i < 3; i++) { if (i == 1) continue; f(i); } }");
    EXPECT_EQ(Forms(Context(kindFunction, u"g")),
              (tForms{"const %1, *0", "cp %-3, %1",            // 0: i = 0
                      "const %1, *1", "clt %-3, %1", "jnf 34", // 6: test
                      "const %1, *2", "ceq %-3, %1", "jnf 24", // 14: if (i == 1)
                      "jmp 30",                                // 22: continue -> step
                      "calld %0, %-2.*3(%-3)",                 // 24
                      "inc %-3", "jmp 6",                      // 30, 32: step, back to test
                      "srv %0", "ret"}));                      // 34
}

TEST_F(tCodegenTest, JumpsOutOfTryBlocksEndThem) {
    Compile(u"function g() { while (1) { try { break; } catch {} } try { try { return 1; } catch "
            u"{} } catch {} }");
    const tForms forms = Forms(Context(kindFunction, u"g"));
    const tForms expected = {"const %1, *0", "tt %1",        "jnf 18", // 0: while (1)
                             "entry 0, %1", // 7: the empty catch part is threaded to the loop
                             "extry",        "jmp 18", // 10: break ends the try first
                             "extry",        "jmp 0", // 13: end of the try block, threaded likewise
                             "jmp 0",                 // 16: the catch part: back to the test
                             "entry 38, %1", "entry 35, %1", // 18
                             "const %1, *0", "srv %1",       "extry",
                             "extry",        "ret",    // 24: return ends both
                             "extry",        "jmp 35", // 32: end of the inner try
                             "extry",        "jmp 38", // 35: end of the outer try
                             "srv %0",       "ret"};   // 38
    EXPECT_EQ(forms, expected);
}

TEST_F(tCodegenTest, RegistrationsAreHoistedBeforeTheFirstStatement) {
    // The later definition of a name wins; a loop that was the first statement still jumps
    // back to its own condition after the insertion.
    EXPECT_EQ(Compile(u"while (a) f(); function f() {} function f() {}"),
              (tForms{"const %1, *2", "chgthis %1, %-1", "spds %-1.*1, %1", // 0: first f
                      "const %1, *3", "chgthis %1, %-1", "spds %-1.*1, %1", // 10: second f
                      "cl %1",                                              // 20
                      "gpd %1, %-2.*0", "tt %1", "jnf 37",                  // 22: while (a)
                      "calld %0, %-2.*1()", "jmp 22",                       // 30
                      "srv %0", "ret"}));                                   // 37
}

TEST_F(tCodegenTest, VariablesAreMembersOutsideFunctions) {
    EXPECT_EQ(Compile(u"var x = 1, y;"),
              (tForms{"const %1, *0", "spds %-1.*1, %1", "spds %-1.*2, %0", "srv %0", "ret"}));
    // A nested function is a local variable of its enclosing function.
    Compile(u"function f() { var y; function g() {} return g; }");
    EXPECT_EQ(Forms(Context(kindFunction, u"f")),
              (tForms{"cl %-3", "const %1, *0", "cp %-4, %1", "srv %-4", "ret", "srv %0", "ret"}));
}

TEST_F(tCodegenTest, ParameterDefaultsApplyToVoidArguments) {
    Compile(u"function f(a, b = 5) {}");
    EXPECT_EQ(Forms(Context(kindFunction, u"f")),
              (tForms{"cdeq %-4, %0", "jnf 11", "const %1, *0", "cp %-4, %1", "srv %0", "ret"}));
    Compile(u"function f(a, rest *) { return rest; } function g(*) {}");
    EXPECT_EQ(Context(kindFunction, u"f").RestParameterIndex(), 1);
    EXPECT_EQ(Forms(Context(kindFunction, u"f")).front(), "srv %-4");
    EXPECT_EQ(Context(kindFunction, u"g").UnnamedRestCount(), 0);
}

TEST_F(tCodegenTest, SwitchTestsCasesInOrderAndReachesDefaultLast) {
    EXPECT_EQ(Compile(u"switch (x) { default: c(); case 1: a(); case 2: b(); break; }"),
              (tForms{"gpd %1, %-2.*0",                       // 0: the value stays in %1
                      "jmp 13",                               // 4: default: the tests go on
                      "calld %0, %-2.*1()",                   // 6: default body
                      "jmp 21",                               // 11: falls over the next test
                      "const %2, *2", "ceq %1, %2", "jnf 28", // 13: case 1
                      "calld %0, %-2.*3()", "jmp 36",         // 21
                      "const %2, *4", "ceq %1, %2",           // 28: case 2
                      "jnf 6",                                // 34: no case matched: default
                      "calld %0, %-2.*5()", "jmp 47",         // 36, 41: break
                      "jmp 47",                               // 43: end of the last body
                      "jmp 6",                                // 45
                      "srv %0", "ret"}));                     // 47
}

TEST_F(tCodegenTest, IfElseJumpsAreThreaded) {
    // The inner if's exit jump lands on the jump over the else part and is sent straight on.
    EXPECT_EQ(Compile(u"if (a) { if (b) f(); } else g();"),
              (tForms{"gpd %1, %-2.*0", "tt %1", "jnf 23", "gpd %1, %-2.*1", "tt %1", "jnf 28",
                      "calld %0, %-2.*2()", "jmp 28", "calld %0, %-2.*3()", "srv %0", "ret"}));
}

TEST_F(tCodegenTest, ClassBodiesRegisterTheirMembers) {
    Compile(u"class C { var v = 1; function m() {} }");
    const tZORInterCodeContext& c = Context(kindClass, u"C");
    EXPECT_EQ(Forms(c), (tForms{"const %1, *0", "addci %-1, %1", "cl %1", "regmember",
                                "const %1, *1", "spds %-1.*2, %1", "srv %0", "ret"}));
    tZORVariant member;
    EXPECT_EQ(const_cast<tZORInterCodeContext&>(c)
                  .MemberGet(ZOR_MF_DIRECT, u"m", nullptr, &member, nullptr)
                  .Code(),
              ZOR_OK.Code());
    EXPECT_EQ(member.AsObjectClosure().Object, &Context(kindFunction, u"m"));
}

TEST_F(tCodegenTest, SuperClassGetterJumpsLandInTheirSegment) {
    Compile(u"class D extends (p ? A : B), E {}");
    const tZORInterCodeContext& d = Context(kindClass, u"D");
    EXPECT_EQ(Forms(d), (tForms{"const %1, *0", "addci %-1, %1", "cl %1", "gpd %1, %-2.*1", "tt %1",
                                "jnf 22", "gpd %2, %-2.*2", "jmp 26", "gpd %2, %-2.*3",
                                "chgthis %2, %-1", "call %0, %2()", "gpd %1, %-2.*4",
                                "chgthis %1, %-1", "call %0, %1()", "regmember", "srv %0", "ret"}));
    const tZORInterCodeContext& getter = *d.SuperClassGetter();
    EXPECT_EQ(getter.SuperClassGetterPositions(), (std::vector<int32_t>{0, 22}));
    EXPECT_EQ(Forms(getter), (tForms{"gpd %1, %-2.*0", "tt %1", "jnf 14", "gpd %2, %-2.*1",
                                     "jmp 18", "gpd %2, %-2.*2", "srv %2", "ret", "nop",
                                     "gpd %1, %-2.*3", "srv %1", "ret", "nop"}));
    // "super" needs a sole super class.
    EXPECT_EQ(CompileError(u"class S extends A, B { function m() { super.m(); } }"),
              ZORCannotGetSuper.Text);
}

TEST_F(tCodegenTest, MisplacedStatementsAreReported) {
    EXPECT_EQ(CompileError(u"break;"), ZORMisplacedBreakContinue.Text);
    EXPECT_EQ(CompileError(u"if (a) { continue; }"), ZORMisplacedBreakContinue.Text);
    EXPECT_EQ(CompileError(u"case 1: x;"), ZORMisplacedCase.Text);
    EXPECT_EQ(CompileError(u"switch (x) { case 1: { case 2: } }"), ZORMisplacedCase.Text);
    EXPECT_EQ(CompileError(u"switch (x) { case 1: continue; }"), ZORMisplacedBreakContinue.Text);
}

TEST_F(tCodegenTest, JumpCyclesEndThreading) {
    // "continue" lands on the loop's jump back, which lands on the "continue": threading stops.
    Compile(u"function g() { for (;;) { continue; } }");
    EXPECT_EQ(Forms(Context(kindFunction, u"g")), (tForms{"jmp 0", "jmp 0", "srv %0", "ret"}));
}

TEST_F(tCodegenTest, FunctionsInsideFunctionExpressionsAreLocalVariables) {
    Compile(u"x = function() { function g() {} return g; };");
    const tZORInterCodeContext* expression = nullptr;
    for (const tZORInterCodeContext* context : Block_->Contexts())
        if (context->Kind() == kindFunctionExpression) expression = context;
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(Forms(*expression),
              (tForms{"const %1, *0", "cp %-3, %1", "srv %-3", "ret", "srv %0", "ret"}));
}
