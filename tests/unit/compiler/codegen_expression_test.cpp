// Generated code of expressions, checked through the disassembler's written forms.
#include "codegen_fixture.h"

// Compiles short scripts and compares the generated instructions, in the disassembler's written
// form, with exact lists. Each compilation discards the block before it, so later looks at Block_
// or Context concern the latest script only. In the forms, %1 and up are temporaries, %-3 and
// below hold a function's parameters and then its variables, %-2 is the proxy for unqualified
// names and *N is a slot of the data area. %0 is void when read and drops the result when it is
// the target. Jump operands are absolute offsets in code units, so a longer instruction shifts all
// targets behind it.
TEST_F(tCodegenTest, ConstantsFoldWithTheRuntimeOperators) {
    EXPECT_EQ(Compile(u"x = 1 + 2 * 3;"),
              (tForms{"const %1, *0", "spd %-2.*1, %1", "srv %0", "ret"}));
    EXPECT_EQ(Block_->TopLevel()->DataArea()[0].AsInteger(), 7);
    Compile(u"x = \"a\" + 1 + (7 \\ 2) + (1 < 2);");
    EXPECT_EQ(std::u16string(Block_->TopLevel()->DataArea()[0].ToString().Text()), u"a131");
    // A constant division by zero fails during compilation, with the division error's own message.
    EXPECT_EQ(CompileError(u"x = 1 \\ 0;"), ZORDivideByZero.Text);
}

TEST_F(tCodegenTest, UnqualifiedNamesGoThroughTheThisProxy) {
    // A read looks up through the proxy; an assignment there does not create the member.
    EXPECT_EQ(Compile(u"y = z;"), (tForms{"gpd %1, %-2.*0", "spd %-2.*1, %1", "srv %0", "ret"}));
    // A qualified assignment creates the member.
    EXPECT_EQ(Compile(u"o.x = 1;"),
              (tForms{"const %1, *0", "gpd %2, %-2.*1", "spde %2.*2, %1", "srv %0", "ret"}));
}

TEST_F(tCodegenTest, LocalVariablesAndParameters) {
    Compile(u"function f(a, b) { var c = a + b; c += 2; return c++; }");
    const tZORInterCodeContext& f = Context(kindFunction, u"f");
    // Here a is %-3, b is %-4 and c is %-5. The sum is built in %1 because add changes its first
    // operand and would otherwise overwrite a. The postfix c++ saves the old value in %1 before
    // inc, and that copy is returned. The closing "srv %0", "ret" is emitted even behind an
    // explicit return.
    EXPECT_EQ(Forms(f),
              (tForms{"cp %1, %-3", "add %1, %-4", "cp %-5, %1", "const %1, *0", "add %-5, %1",
                      "cp %1, %-5", "inc %-5", "srv %1", "ret", "srv %0", "ret"}));
    EXPECT_EQ(f.ParameterCount(), 2);
    // The two parameters count as well as c.
    EXPECT_EQ(f.VariableReserveCount(), 3);
}

// There is no "less or equal" test in the forms: a <= b becomes cgt with the flag read inverted.
// Targets can be checked by adding lengths: in a && b, gpd takes 4 units, tt 2 and jnf 2, so the
// right operand starts at 8 and both paths meet on the setf at 14.
TEST_F(tCodegenTest, ComparisonsAndLogicInValueAndConditionContexts) {
    EXPECT_EQ(Compile(u"x = a <= b;"), (tForms{"gpd %1, %-2.*0", "gpd %2, %-2.*1", "cgt %1, %2",
                                               "setnf %1", "spd %-2.*2, %1", "srv %0", "ret"}));
    // "&&" short-circuits on the flag and stores it only when a value is wanted.
    EXPECT_EQ(Compile(u"x = a && b;"),
              (tForms{"gpd %1, %-2.*0", "tt %1", "jnf 14", "gpd %2, %-2.*1", "tt %2", "setf %1",
                      "spd %-2.*2, %1", "srv %0", "ret"}));
    // In a condition, "!" and "<=" invert the flag's meaning instead of emitting code.
    EXPECT_EQ(Compile(u"if (!(a <= b)) f();"),
              (tForms{"gpd %1, %-2.*0", "gpd %2, %-2.*1", "cgt %1, %2", "jnf 18",
                      "calld %0, %-2.*2()", "srv %0", "ret"}));
}

TEST_F(tCodegenTest, ConditionalOperatorSharesOneResultRegister) {
    // Code behind the operator cannot know which branch ran, so both must leave their value in %2.
    // With a false condition jnf enters the second branch at 13; the first one jumps over it to
    // 17, where the value is stored.
    EXPECT_EQ(Compile(u"x = c ? 1 : y;"),
              (tForms{"gpd %1, %-2.*0", "tt %1", "jnf 13", "const %2, *1", "jmp 17",
                      "gpd %2, %-2.*2", "spd %-2.*3, %2", "srv %0", "ret"}));
    // A branch answering a register that must not change is copied into the shared one.
    Compile(u"function f(v) { return c ? 1 : v; }");
    EXPECT_EQ(Forms(Context(kindFunction, u"f")),
              (tForms{"gpd %1, %-2.*0", "tt %1", "jnf 13", "const %2, *1", "jmp 16", "cp %2, %-3",
                      "srv %2", "ret", "srv %0", "ret"}));
}

// In the first script the outer call reserves %1 for its result and %2 and %3 for its arguments.
// The inner g(2) therefore puts its own argument in %4 and answers in %3. Once it has returned, %4
// is free again and takes o.
TEST_F(tCodegenTest, CallsKeepTheResultBelowTheirTemporaries) {
    // Arguments are generated before the callee; the result register comes first.
    EXPECT_EQ(Compile(u"x = o.m(1, g(2)) + h(3);"),
              (tForms{"const %2, *0", "const %4, *1", "calld %3, %-2.*2(%4)", "gpd %4, %-2.*3",
                      "calld %1, %4.*4(%2, %3)", "const %3, *5", "calld %2, %-2.*6(%3)",
                      "add %1, %2", "spd %-2.*7, %1", "srv %0", "ret"}));
    // The four arguments keep their places: an expanded array is written %1*, a bare star has no
    // register, the omitted one passes %0 and the last is an ordinary register.
    EXPECT_EQ(Compile(u"new C(a *, *, , 1);"),
              (tForms{"gpd %1, %-2.*0", "const %2, *1", "gpd %3, %-2.*2",
                      "new %0, %3(%1*, *, %0, %2)", "srv %0", "ret"}));
}

TEST_F(tCodegenTest, MemberRequests) {
    // A result register appears only where the value is used: o.a += 1 as a statement names %0,
    // while x = --o.b receives %2. Members named in the source use the forms ending in d with a
    // data slot; the computed o[k] uses incpi with the key in a register.
    EXPECT_EQ(Compile(u"o.a += 1; o[k]++; x = --o.b; delete o.c; typeof o.d;"),
              (tForms{"const %1, *0", "gpd %2, %-2.*1", "addpd %0, %2.*2, %1", "gpd %1, %-2.*1",
                      "gpd %2, %-2.*3", "incpi %0, %1.%2", "gpd %1, %-2.*1", "decpd %2, %1.*4",
                      "spd %-2.*5, %2", "gpd %1, %-2.*1", "deld %0, %1.*6", "gpd %1, %-2.*1",
                      "typeofd %0, %1.*7", "srv %0", "ret"}));
    // The & operator reads the member with gpds instead of gpd. Assigning through * reads o.q in
    // the ordinary way and then hands the new value to setp, so the member q itself is not
    // overwritten.
    EXPECT_EQ(Compile(u"x = &o.p; *o.q = 1;"),
              (tForms{"gpd %1, %-2.*0", "gpds %2, %1.*1", "spd %-2.*2, %2", "const %1, *3",
                      "gpd %2, %-2.*0", "gpd %3, %2.*4", "setp %3, %1", "srv %0", "ret"}));
}

TEST_F(tCodegenTest, Literals) {
    // %2 is a running index, raised after each element. The omitted element still stores void and
    // advances it, so 3 lands at index 2. The last operand of newlit is the number of elements, or
    // of pairs for a dictionary.
    EXPECT_EQ(Compile(u"x = [1, , 3];"),
              (tForms{"newlit %1, *0, 3", "const %2, *1", "const %3, *2", "spis %1.%2, %3",
                      "inc %2", "spis %1.%2, %0", "inc %2", "const %3, *3", "spis %1.%2, %3",
                      "inc %2", "spd %-2.*4, %1", "srv %0", "ret"}));
    EXPECT_EQ(Compile(u"x = [];"),
              (tForms{"newlit %1, *0, 0", "const %2, *1", "spd %-2.*2, %1", "srv %0", "ret"}));
    EXPECT_EQ(Compile(u"x = %[k: 1, j: 2];"),
              (tForms{"newlit %1, *0, 2", "const %2, *1", "const %3, *2", "spis %1.%2, %3",
                      "const %2, *3", "const %3, *4", "spis %1.%2, %3", "spd %-2.*5, %1", "srv %0",
                      "ret"}));
    EXPECT_EQ(Compile(u"x = /ab/i;"),
              (tForms{"global %1", "gpd %2, %1.*0", "const %3, *1", "new %1, %2()",
                      "calld %0, %1.*2(%3)", "spd %-2.*3, %1", "srv %0", "ret"}));
    // The literal travels as a single string with its flags in front of the pattern.
    EXPECT_EQ(std::u16string(Block_->TopLevel()->DataArea()[1].ToString().Text()), u"//i/ab");
}

TEST_F(tCodegenTest, RecentConstantsAreShared) {
    // Twenty constants apart the first one is found again; twenty-one apart it is not.
    Compile(u"f(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,1);");
    // The arguments 1 to 20 take twenty slots and the name f one more; the final 1 reuses the
    // first slot.
    EXPECT_EQ(Block_->TopLevel()->DataCount(), 21);
    Compile(u"f(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,1);");
    // Twenty-one numbers, a second slot for the repeated 1 and the name f make 23.
    EXPECT_EQ(Block_->TopLevel()->DataCount(), 23);
}

TEST_F(tCodegenTest, MisusedExpressionsAreReported) {
    const struct {
        const char16_t* Text;
        const tZORMessageEntry& Message;
    } cases[] = {
        {u"this = 1;", ZORCannotModifyLHS},   {u"1 = 2;", ZORCannotModifyLHS},
        {u"global = 0;", ZORCannotModifyLHS}, {u"c = (a <-> b);", ZORCannotGetResult},
        {u"f(...);", ZORCannotOmit},          {u"function f() { super.x(); }", ZORCannotGetSuper},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompileError(c.Text), c.Message.Text) << ZOREncodeUtf8(c.Text);
    // The same constructs are accepted in the right place: a swap as a statement of its own, and
    // "..." inside a function.
    EXPECT_EQ(CompileError(u"a <-> b; function f() { g(...); }"), u"");
}

TEST_F(tCodegenTest, WithMembersUseTheWithObject) {
    // Outside any with, a leading dot means the global object. Inside, it uses the register that
    // holds o, and the assignment creates the member as any qualified one does.
    EXPECT_EQ(Compile(u"x = .a; with (o) .b = 1;"),
              (tForms{"global %1", "gpd %2, %1.*0", "spd %-2.*1, %2", "gpd %1, %-2.*2",
                      "const %2, *3", "spde %1.*4, %2", "srv %0", "ret"}));
}

TEST_F(tCodegenTest, LongOperatorChainsCompileAndDeepTreesAreBounded) {
    // The count is of operands, not operators: three terms with " - " give "x = a - a - a;".
    const auto chain = [](int terms, const char16_t* op) {
        std::u16string text = u"x = a";
        for (int i = 1; i < terms; ++i)
            (text += op) += u"a";
        return text + u";";
    };
    // Arithmetic and comma chains of any length compile, into one temporary.
    EXPECT_EQ(Compile(chain(3, u" - ").c_str()),
              (tForms{"gpd %1, %-2.*0", "gpd %2, %-2.*0", "sub %1, %2", "gpd %3, %-2.*0",
                      "sub %1, %3", "spd %-2.*1, %1", "srv %0", "ret"}));
    EXPECT_EQ(CompileError(chain(300000, u"+").c_str()), u"");
    // So do logical, comparison, comma and member chains, as generated scripts write them.
    for (const char16_t* op : {u",", u"&&", u"||", u"==", u"!==", u"<", u"."})
        EXPECT_EQ(CompileError(chain(100000, op).c_str()), u"") << ZOREncodeUtf8(op);
    const auto repeat = [](int times, const std::u16string& text) {
        std::u16string repeated;
        for (int i = 0; i < times; ++i)
            repeated += text;
        return repeated;
    };
    // Each repetition adds an index and a member access, so the assignment target is 200000
    // accesses deep.
    EXPECT_EQ(CompileError((u"a" + repeat(100000, u"[0].b") + u" += 1;").c_str()), u"");
    // Other left-deep trees (calls of calls here) stop at the generator's bound with the
    // parser's report instead of exhausting the native stack.
    EXPECT_EQ(CompileError((u"a" + repeat(900, u"()") + u";").c_str()), u"");
    // The bound lies somewhere between 900 and 5000 nested calls; only these two sides of it are
    // pinned down.
    EXPECT_EQ(CompileError((u"a" + repeat(5000, u"()") + u";").c_str()), u"memory exhausted");
}

TEST_F(tCodegenTest, AssignmentsSwapsAndConditionalStatements) {
    // Each text becomes the body of f, so a is %-3 and b is %-4. Jumps count from the start of
    // that body: in the first case cp, tt and jnf take 3 + 2 + 2 units and the call 5, so 12 is
    // just behind the call. In the last case the delete emits nothing but ends the local name, and
    // the assignment to a then goes through the proxy.
    const struct {
        const char16_t* Text;
        tForms Forms; // of function f(a, b)
    } cases[] = {
        // An assignment is allowed as a condition; its value is tested.
        {u"if (a = b) g();", {"cp %-3, %-4", "tt %-4", "jnf 12", "calld %0, %-2.*0()"}},
        {u"a <-> b;", {"cp %1, %-3", "cp %-3, %-4", "cp %-4, %1"}},
        {u"g() if a;", {"tt %-3", "jnf 9", "calld %0, %-2.*0()"}},
        {u"x = a incontextof b;", {"cp %1, %-3", "chgthis %1, %-4", "spd %-2.*0, %1"}},
        {u"x = -a + #b;",
         {"cp %1, %-3", "chs %1", "cp %2, %-4", "asc %2", "add %1, %2", "spd %-2.*0, %1"}},
        {u"x = typeof a; y = typeof .p;",
         {"cp %1, %-3", "typeof %1", "spd %-2.*0, %1", "global %1", "typeofd %2, %1.*1",
          "spd %-2.*2, %2"}},
        {u"delete a; a = 1;", {"const %1, *0", "spd %-2.*1, %1"}},
    };
    for (const auto& c : cases) {
        Compile((u"function f(a, b) { " + std::u16string(c.Text) + u" }").c_str());
        tForms expected = c.Forms;
        // The implicit return of void closes every body, so the table leaves it out and it is
        // appended to a copy.
        expected.insert(expected.end(), {"srv %0", "ret"});
        EXPECT_EQ(Forms(Context(kindFunction, u"f")), expected) << ZOREncodeUtf8(c.Text);
    }
}
