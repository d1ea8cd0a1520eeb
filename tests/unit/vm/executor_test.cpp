// The executor through compiled scripts: values, control flow, calls, members, errors.
#include "executor_fixture.h"

#include "objects/object_test_support.h"

#include "values/text_format.h"
#include "vm/code_context.h"
#include "vm/executor.h"
#include "vm/instruction_set.h"

#include <algorithm>
#include <vector>

TEST_F(tExecutorTest, ArithmeticLoopsAndIntegerWrapAround) {
    // The sum of 0 to 9 is 45. Pre-increment raises k before the comparison, so the loop breaks
    // with k at exactly 5.
    Run(u"var s = 0; for (var i = 0; i < 10; i++) s += i;"
        u"var t = 7 - 10; var n = -t; var big = 0x7FFFFFFFFFFFFFFF; big++;"
        u"var k = 0; while (true) { if (++k >= 5) break; }"
        u"var q = 17 \\ 5; var r = 17 % 5; var f = 1 / 4;");
    EXPECT_EQ(Global(u"s").AsInteger(), 45);
    EXPECT_EQ(Global(u"t").AsInteger(), -3);
    EXPECT_EQ(Global(u"n").AsInteger(), 3);
    // Incrementing the largest 64-bit integer wraps to the smallest one instead of turning into a
    // real.
    EXPECT_EQ(Global(u"big").AsInteger(), INT64_MIN);
    EXPECT_EQ(Global(u"k").AsInteger(), 5);
    // The doubled backslash in the C++ literal is a single one in the script, the integer
    // division: 17 by 5 gives 3 with remainder 2. The plain slash gives a real even for two
    // integers, as f shows with 0.25.
    EXPECT_EQ(Global(u"q").AsInteger(), 3);
    EXPECT_EQ(Global(u"r").AsInteger(), 2);
    EXPECT_EQ(Global(u"f").AsReal(), 0.25);
}

TEST_F(tExecutorTest, ParametersAndArgumentLists) {
    // h returns its third argument, so each result tells which list arrived. The form (...) hands
    // on the caller's arguments unchanged, while (*) hands on those collected by an unnamed *
    // parameter. In all, which declares no such parameter, (*) passes every argument: had a been
    // left out, h would return 8 instead of 7.
    Run(u"function h(x, y, z) { return z; }"
        u"function two(a, b) { return typeof b; }"
        u"function pass(a) { return h(...); }"
        u"function extra(a, *) { return h(*); }"
        u"function all(a) { return h(*); }"
        u"var missing = two(1); var passed = pass(1, 2, 3);"
        u"var beyond = extra(1, 2, 3, 4); var whole = all(5, 6, 7, 8);");
    // A parameter without an argument is void; two(1) leaves b unset.
    EXPECT_EQ(GlobalText(u"missing"), "void");
    EXPECT_EQ(Global(u"passed").AsInteger(), 3);
    EXPECT_EQ(Global(u"beyond").AsInteger(), 4); // h(2, 3, 4)
    EXPECT_EQ(Global(u"whole").AsInteger(), 7);  // h(5, 6, 7, 8)
}

TEST_F(tExecutorTest, RecursionTenThousandDeepWorks) {
    // fib branches into two calls per level and checks that results survive nested calls;
    // depth(10000) has 10001 calls of the function open at once.
    Run(u"function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }"
        u"function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }"
        u"var f = fib(20); var d = depth(10000);");
    EXPECT_EQ(Global(u"f").AsInteger(), 6765);
    EXPECT_EQ(Global(u"d").AsInteger(), 10000);
}

TEST_F(tExecutorTest, TooDeepRecursionIsACatchableScriptError) {
    const char16_t* depth = u"function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }\n";
    // The stack limit raises an ordinary script error, so the catch block runs and the script goes
    // on. Contrast the budget and interrupt tests below, where no catch block gets control.
    Run((std::u16string(depth) +
         u"var caught = 0; try { depth(1000000); } catch (e) { caught = 1; }")
            .c_str());
    EXPECT_EQ(Global(u"caught").AsInteger(), 1);
    const tError error = RunError((std::u16string(depth) + u"depth(20000);").c_str());
    EXPECT_EQ(error.Message, Text(ZORStackOverflow));
    EXPECT_EQ(error.Line, 1);
}

TEST_F(tExecutorTest, ErrorsCarryPositionAndTraceOfEachCaller) {
    const tError error = RunError(u"function g() {\n"
                                  u"  var x;\n"
                                  u"  return x.y;\n"
                                  u"}\n"
                                  u"function f() {\n"
                                  u"  return g();\n"
                                  u"}\n"
                                  u"f();\n");
    EXPECT_EQ(error.Message, Text(ZORVariantConvertErrorToObject, {ToDebugText(tZORVariant())}));
    EXPECT_EQ(error.Line, 3);
    EXPECT_EQ(error.Trace,
              "test code(6)[(function) f] <-- test code(8)[(top level script) global]");
}

TEST_F(tExecutorTest, MissingMembersAndNullTargets) {
    EXPECT_EQ(RunError(u"global.nothing();").Message, Text(ZORMemberNotFound, {u"nothing"}));
    // Calling an integer fails in the conversion to an object, and the message contains the debug
    // text of the value, here 1.
    EXPECT_EQ(RunError(u"function f() { var n = 1; n(); } f();").Message,
              Text(ZORVariantConvertErrorToObject, {ToDebugText(int64_t{1})}));
    // Null has a message of its own, apart from the conversion error that void and integers give.
    const tError null = RunError(u"var o = null;\n\nvar v = o.x;");
    EXPECT_EQ(null.Message, Text(ZORNullAccess));
    EXPECT_EQ(null.Line, 3);
}

TEST_F(tExecutorTest, ThrowAndCatch) {
    // The return in early leaves two nested try blocks at once; a result of 2 would mean that
    // control had gone on behind them. The second statement also covers a catch without a
    // variable, and that the code after a throw is skipped.
    Run(u"var value; try { throw 5; } catch (e) { value = e; }"
        u"var order = 0; try { throw 1; order = 1; } catch { order = 2; }"
        u"function early() { try { try { return 1; } catch (e) {} } catch (e) {} return 2; }"
        u"var returned = early();"
        u"var after = 0; try { global.nothing(); } catch (e) { after = 1; }");
    // A thrown value reaches the catch variable as it is; only errors raised by the engine are
    // wrapped in an Exception object, as a later test shows.
    EXPECT_EQ(Global(u"value").AsInteger(), 5);
    EXPECT_EQ(Global(u"order").AsInteger(), 2);
    EXPECT_EQ(Global(u"returned").AsInteger(), 1);
    EXPECT_EQ(Global(u"after").AsInteger(), 1);
}

TEST_F(tExecutorTest, UncaughtThrowMessages) {
    const tError plain = RunError(u"\nthrow 1;");
    EXPECT_EQ(plain.Message, "script exception");
    EXPECT_EQ(plain.Line, 2);
    // For a thrown object the text of its message member is appended.
    EXPECT_EQ(RunError(u"class E { var message = 'abc'; } throw new E();").Message,
              "script exception : abc");
}

TEST_F(tExecutorTest, TypeofAndDeleteOfMembers) {
    // Top-level variables are members of the global object, so delete global.i removes the
    // variable i. Calling global.nothing() raises an error, but typeof and delete accept the
    // missing member.
    Run(u"var i = 1; var ti = typeof global.i; var tu = typeof global.nothing;"
        u"var dm = delete global.nothing; var dh = delete global.i; var gone = typeof global.i;");
    EXPECT_EQ(GlobalText(u"ti"), "Integer");
    EXPECT_EQ(GlobalText(u"tu"), "undefined");
    // The result of delete tells whether there was a member to remove: 0 for the missing one, 1
    // for i.
    EXPECT_EQ(Global(u"dm").AsInteger(), 0);
    EXPECT_EQ(Global(u"dh").AsInteger(), 1);
    EXPECT_EQ(GlobalText(u"gone"), "undefined");
}

TEST_F(tExecutorTest, Evaluation) {
    // The postfix ! evaluates the text of a string as script, so '1 + 2' gives the integer 3.
    Run(u"var text = '1 + 2'; var v = text!; var empty = ''; var e = empty!;");
    EXPECT_EQ(Global(u"v").AsInteger(), 3);
    EXPECT_TRUE(Global(u"e").IsVoid());
}

// Adds nothing to the fixture but a suite name of its own. Each test gets a new engine, so a
// budget set in one does not reach another.
class tBudgetTest : public tExecutorTest {};

TEST_F(tBudgetTest, SpentBudgetEndsTheRunAndCannotBeCaught) {
    Engine_->SetExecutionBudget(1000);
    const tError error =
        RunError(u"var i = 0;\ntry { while (true) i++; } catch (e) {}\nvar after = 1;");
    EXPECT_EQ(error.Message, Text(ZORExecutionBudgetExhausted));
    EXPECT_EQ(error.Line, 2);
    // The variable is still readable after the aborted run. A pass of the loop costs about one
    // unit, and the set-up a few, so with a budget of 1000 i ends between 901 and 1000.
    EXPECT_GT(Global(u"i").AsInteger(), 900);
    EXPECT_LT(Global(u"i").AsInteger(), 1001);
}

// Loops whose body and step compile to nothing become a jump to itself.
TEST_F(tBudgetTest, AJumpToItselfSpendsTheBudget) {
    for (const char16_t* loop : {u"for (;;1);", u"for (;;) {}", u"while (true);"}) {
        // The loop before ended with its budget spent, so each text gets a full one.
        Engine_->SetExecutionBudget(1000);
        EXPECT_EQ(RunError(loop).Message, Text(ZORExecutionBudgetExhausted)) << ZOREncodeUtf8(loop);
    }
}

// Counted loops over local variables run as fused instructions; try blocks catch nothing then.
TEST_F(tBudgetTest, LoopsOverLocalVariablesSpendTheBudget) {
    // All four loops would run far longer than the budget allows. The second counts down from -1
    // and could reach 0 only after wrapping through the whole 64-bit range; the third writes its
    // step as an assignment instead of an increment.
    for (const char16_t* loop :
         {u"function f() { for (var i = 0; i < 1000000000; i++); }\nf();",
          u"function f() { for (var i = -1; i != 0; i--); }\nf();",
          u"function f() { var i = 0; while (i < 1000000000) i = i + 1; }\nf();",
          u"function f() { try { try { for (;;); } catch (e) {} } catch (e) {} }\nf();"}) {
        Engine_->SetExecutionBudget(1000);
        const tError error = RunError(loop);
        EXPECT_EQ(error.Message, Text(ZORExecutionBudgetExhausted)) << ZOREncodeUtf8(loop);
        EXPECT_EQ(error.Line, 1) << ZOREncodeUtf8(loop);
    }
}

TEST_F(tBudgetTest, CallsCountAndAnAmpleBudgetChangesNothing) {
    Engine_->SetExecutionBudget(100);
    // The 30 passes alone would stay within 100 units, but they make 120 calls, so the run can end
    // early only if calls are counted too.
    EXPECT_EQ(
        RunError(u"function f() {} for (var i = 0; i < 30; i++) { f(); f(); f(); f(); }").Message,
        Text(ZORExecutionBudgetExhausted));
    Engine_->SetExecutionBudget(1000000);
    Run(u"function f(x) { return x + 1; } var s = 0; for (var i = 0; i < 100; i++) s = f(s);");
    EXPECT_EQ(Global(u"s").AsInteger(), 100);
    // A budget of 0 means no limit: the 200000 passes below run to their end.
    Engine_->SetExecutionBudget(0);
    Run(u"var j = 0; while (j < 200000) j++;");
    EXPECT_EQ(Global(u"j").AsInteger(), 200000);
}

// Each level of the chain has a try block of its own; none catches the budget's end, which is
// raised in the innermost function, and every level is left.
TEST_F(tBudgetTest, ASpentBudgetLeavesEveryLevelOfADeepCallChain) {
    Engine_->SetExecutionBudget(20000);
    const tError error = RunError(u"function spin() { var i = 0;\nwhile (true) i++; }\n"
                                  u"function down(n) {\n"
                                  u"  try { return n == 0 ? spin() : down(n - 1); } catch (e) {}\n"
                                  u"  return -1;\n"
                                  u"}\n"
                                  u"down(5000);");
    EXPECT_EQ(error.Message, Text(ZORExecutionBudgetExhausted));
    EXPECT_EQ(error.Line, 2);
    // The depth is back at 0 only if each of the thousands of levels was unwound and counted down.
    EXPECT_EQ(ZORExecutionDepth(), 0);
    Engine_->SetExecutionBudget(0);
    // The engine stays usable after the abort: a chain of 3001 calls runs and returns its value.
    Run(u"function f(n) { return n == 0 ? 7 : f(n - 1); } var after = f(3000);");
    EXPECT_EQ(Global(u"after").AsInteger(), 7);
}

// A native function that asks the engine to stop the running script.
class tInterruptOnCall final : public tZORDispatch {
public:
    // Keeps only a reference, so the engine must outlive every call of this object.
    explicit tInterruptOnCall(tZOR& engine) : Engine_(engine) {}
    tZORResult FuncCall(uint32_t, const char16_t* membername, uint32_t*, tZORVariant*, int32_t,
                        tZORVariant**, iZORDispatch2*) override {
        // Only a call of the object itself, which comes without a member name, interrupts; calls
        // of named members are refused.
        if (membername) return ZOR_ERR_NO_MEMBER;
        Engine_.Interrupt();
        return ZOR_OK;
    }

private:
    tZOR& Engine_;
};

// The interrupt is taken at the next step of the innermost function; no try block of the chain
// catches it.
TEST_F(tExecutorTest, AnInterruptLeavesEveryLevelOfADeepCallChain) {
    const tZORObjectRef<> stop = tZORObjectRef<>::Adopt(new tInterruptOnCall(*Engine_));
    const tZORVariant stopValue(stop.Get());
    tZORCustomObject* global = tZOREngineAccess::Core(*Engine_).Global();
    // ASSERT ends the test here on failure; without the member the script would fail with a
    // missing member instead of an interrupt.
    ASSERT_TRUE(global->MemberSet(ZOR_MF_CREATE, u"stop", nullptr, &stopValue, global).Succeeded());
    const tError error = RunError(u"function spin() { stop();\nfor (;;); }\n"
                                  u"function down(n) {\n"
                                  u"  try { return n == 0 ? spin() : down(n - 1); } catch (e) {}\n"
                                  u"  return -1;\n"
                                  u"}\n"
                                  u"down(5000);");
    EXPECT_EQ(error.Message, Text(ZORScriptInterrupted));
    EXPECT_EQ(error.Line, 2);
    // The engine still reports the interrupt after the error has left the script.
    EXPECT_TRUE(Engine_->WasInterrupted());
    EXPECT_EQ(ZORExecutionDepth(), 0);
}

TEST_F(tExecutorTest, MemberOperatorsAndKeysInRegisters) {
    // The integer key 1 and the string key '1' name the same member. The member x goes from 1 to 6
    // by the multiplication and to 8 by the addition; the post-increment then yields 8 and leaves
    // 9.
    Run(u"class C { var x = 1; } var o = new C();"
        u"o[1] = 5; var byName = o['1']; var key = 'x'; o[key] *= 6; o.x += 2; var post = o.x++;"
        u"var x = o.x; var t = typeof o[key]; var u = typeof o['nothing']; var d = delete o[1];"
        u"debugger; var afterDebugger = 1;");
    EXPECT_EQ(Global(u"byName").AsInteger(), 5);
    EXPECT_EQ(Global(u"post").AsInteger(), 8);
    EXPECT_EQ(Global(u"x").AsInteger(), 9);
    EXPECT_EQ(GlobalText(u"t"), "Integer");
    EXPECT_EQ(GlobalText(u"u"), "undefined");
    EXPECT_EQ(Global(u"d").AsInteger(), 1);
    EXPECT_EQ(Global(u"afterDebugger").AsInteger(), 1);
}

TEST_F(tExecutorTest, RestParametersAndSpreadArrays) {
    // more* collects the arguments after a into an array, which is empty rather than void when
    // there are none. A * behind an array argument spreads its elements in place: third([7, 8]*,
    // 9) receives 7, 8, 9, and third(1, [2, 3]*) receives 1, 2, 3.
    Run(u"function rest(a, more*) { return more; }"
        u"var none = rest(1).count; var some = rest(1, 2, 3); var first = some[0]; var n = "
        u"some.count;"
        u"function third(x, y, z) { return z; }"
        u"var spread = third([7, 8]*, 9); var mixed = third(1, [2, 3]*);");
    EXPECT_EQ(Global(u"none").AsInteger(), 0);
    EXPECT_EQ(Global(u"first").AsInteger(), 2);
    EXPECT_EQ(Global(u"n").AsInteger(), 2);
    EXPECT_EQ(Global(u"spread").AsInteger(), 9);
    EXPECT_EQ(Global(u"mixed").AsInteger(), 3);
}

TEST_F(tExecutorTest, CaughtEngineErrorsBecomeExceptionObjectsWithTheirTrace) {
    Run(u"function f() {\n"
        u"  return global.nothing;\n"
        u"}\n"
        u"var message, trace, isException;\n"
        u"try { f(); } catch (e) { message = e.message; trace = e.trace; isException = e "
        u"instanceof 'Exception'; }");
    EXPECT_EQ(GlobalText(u"message"), Text(ZORMemberNotFound, {u"nothing"}));
    EXPECT_EQ(GlobalText(u"trace"), "test code(5)[(top level script) global]");
    EXPECT_EQ(Global(u"isException").AsInteger(), 1);
}

// A sequence that runs fused for integers reports an error of its general path at the line of
// the operation that raised it.
TEST_F(tExecutorTest, ErrorsInFusedSequencesHaveTheLineOfTheirOperation) {
    const struct {
        const char16_t* Body;
        int32_t Line;
    } cases[] = {
        {u"  var r = x\n    - 1;\n  return r;", 3},        // const, sub
        {u"  var r = x\n    * 2;\n  return r;", 3},        // cp, const, mul
        {u"  if (x\n    < 10) return 1;\n  return 2;", 3}, // const, clt, jnf
        {u"  for (var i = x; i < 3;\n     i++) ;", 2},     // the comparison fails first
        {u"  for (var i = x; ;\n     i++) ;", 3},          // inc, jmp
    };
    for (const auto& c : cases) {
        const std::u16string text =
            u"function f(x) {\n" + std::u16string(c.Body) + u"\n}\nf(new Array());";
        const tError error = RunError(text.c_str());
        EXPECT_EQ(error.Line, c.Line) << ZOREncodeUtf8(c.Body);
        EXPECT_FALSE(error.Message.empty());
    }
}

// The code is read when a function first runs, so f has not run yet when its code is changed.
TEST_F(tExecutorTest, AWordOutsideTheOpcodesIsAnInvalidInstruction) {
    for (const int32_t word : {ZOROpcodeCount, -1}) {
        Run(u"function f() { var x = 1; }");
        // The variant returned by Global is gone after this statement; the reference relies on the
        // global member f to keep the function alive.
        auto& f = *dynamic_cast<tZORInterCodeContext*>(Global(u"f").AsObjectClosure().Object);
        tZORCompiledCode changed;
        const std::vector<int32_t> code = f.CompiledCode();
        // Words and constants are copied into new storage, because Install below replaces what f
        // holds now.
        std::vector<tZORVariant> constants(f.DataArea(), f.DataArea() + f.DataCount());
        changed.Storage = tZORCodeStorage(static_cast<int32_t>(code.size()), constants, {});
        std::copy(code.begin(), code.end(), changed.Storage.Code());
        // Only the first word changes, so the invalid instruction is the first one to be executed.
        changed.Storage.Code()[0] = word;
        // The register and variable counts belong to the code and must be carried over, since the
        // remaining words still name the same registers.
        changed.MaxRegisterCount = f.MaxRegisterCount();
        changed.MaxVariableCount = f.MaxVariableCount();
        changed.VariableReserveCount = f.VariableReserveCount();
        f.Install(std::move(changed));
        try {
            // The call may throw or return a failure code, and the code is turned into an
            // exception here. Reaching the next line means that the changed word was accepted.
            ZORThrowFromResult(f.FuncCall(0, nullptr, nullptr, nullptr, 0, nullptr, nullptr));
            ADD_FAILURE() << "ran";
        } catch (const eZORScriptError& e) {
            EXPECT_EQ(ZOREncodeUtf8(e.GetMessageText().Text()), Text(ZORInvalidOpecode));
        }
    }
}

TEST_F(tExecutorTest, StringValuesCallMethodsButHaveNoMethodMembers) {
    // A method of a string can be called by its name or through a key held in a variable.
    Run(u"var s = 'abc'; var c = s.charAt(1); var n = s.length; var k = 'charAt'; var viaKey = "
        u"s[k](2);");
    EXPECT_EQ(GlobalText(u"c"), "b");
    EXPECT_EQ(Global(u"n").AsInteger(), 3);
    EXPECT_EQ(GlobalText(u"viaKey"), "c");
    // Reading the method without calling it fails: a string offers charAt to calls only, whereas
    // length above is readable.
    EXPECT_EQ(RunError(u"var s = 'abc';\nvar m = s.charAt;").Message,
              Text(ZORMemberNotFound, {u"charAt"}));
    // The <% %> literal is not a string, so even the call of charAt finds no member.
    EXPECT_EQ(RunError(u"var o = <% 01 %>;\no.charAt(0);").Message,
              Text(ZORMemberNotFound, {u"charAt"}));
}

// A method's bare names go to this first, where the missing hook may supply or accept them,
// and to the global object only when this neither has nor supplies the name; so do the names
// of functions it calls.
TEST_F(tExecutorTest, BareNamesInAMethodMeetTheMissingHookOfThis) {
    tZORVariant acceptedWrite;
    // The function that the hook hands out for the name shadowed, to show that a call of a bare
    // name also uses what the hook supplies.
    auto supplied =
        tTestFunction::Make([](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
            *result = tZORVariant(u"from missing");
            return ZOR_OK;
        });
    const tZORVariant suppliedValue(supplied.Get());
    // The lambda refers to locals of this test, while the global object still holds the functions
    // after the test body has ended; it may therefore run only during Run.
    auto missing =
        tTestFunction::Make([&](tZORVariant* result, int32_t, tZORVariant** param, iZORDispatch2*) {
            // The hook receives 1 for a write or 0 for a read, then the name, then an object that
            // carries the value. For a read it stores the value into that object, for a write it
            // fetches the value from it, in both cases without a member name. A result of 1 means
            // the name was handled; 0 lets the search go on to the global object.
            const bool write = param[0]->AsInteger() == 1;
            const std::u16string_view name = param[1]->ToString().Text();
            if (name == u"shadowed") {
                ZORThrowFromResult(param[2]->AsObjectClosure().Object->MemberSet(
                    0, nullptr, nullptr, &suppliedValue, nullptr));
                *result = tZORVariant(int64_t{1});
                return ZOR_OK;
            }
            const bool known = name == u"supplied";
            if (known && write)
                ZORThrowFromResult(param[2]->AsObjectClosure().Object->MemberGet(
                    0, nullptr, nullptr, &acceptedWrite, nullptr));
            if (known && !write) {
                const tZORVariant value(int64_t{42});
                ZORThrowFromResult(param[2]->AsObjectClosure().Object->MemberSet(
                    0, nullptr, nullptr, &value, nullptr));
            }
            *result = tZORVariant(int64_t{known});
            return ZOR_OK;
        });
    auto install =
        tTestFunction::Make([&](tZORVariant*, int32_t, tZORVariant** param, iZORDispatch2*) {
            // Installing takes two steps: the hook is stored as a member, and the object is then
            // told the name of that member. The member alone changes nothing, as the next test
            // shows.
            iZORDispatch2* object = param[0]->AsObjectClosure().Object;
            Put(object, u"missing", tZORVariant(missing.Get()));
            tZORVariant name(u"missing");
            return object->ClassInfoQuery(ZOR_CI_SET_MISSING_NAME, 0, &name);
        });
    Put(tZOREngineAccess::Core(*Engine_).Global(), u"installMissing", tZORVariant(install.Get()));
    // read runs once before the hook is installed and once after it. In the second run own is
    // still found in the object, supplied comes from the hook as 42, onlyGlobal is declined by the
    // hook and found in the global object, and shadowed calls the function from the hook instead
    // of the global one.
    Run(u"var onlyGlobal = 7; var supplied = 'global supplied';"
        u"function shadowed() { return 'global function'; }"
        u"class C { var own = 1;"
        u"  function read() { return own + ',' + supplied + ',' + onlyGlobal + ','"
        u"    + shadowed(); }"
        u"  function write() { supplied = 5; onlyGlobal = 8; own = 2; } }"
        u"var o = new C(); var before = o.read();"
        u"installMissing(o); var after = o.read(); o.write();");
    EXPECT_EQ(GlobalText(u"before"), "1,global supplied,7,global function");
    EXPECT_EQ(GlobalText(u"after"), "1,42,7,from missing");
    // The hook accepted the write to supplied, so the 5 arrived there and the global variable of
    // that name keeps its text. The write to onlyGlobal was declined and changed the global
    // variable to 8.
    EXPECT_EQ(acceptedWrite.AsInteger(), 5);
    EXPECT_EQ(GlobalText(u"supplied"), "global supplied");
    EXPECT_EQ(Global(u"onlyGlobal").AsInteger(), 8);
}

// A read site that found a name absent from this asks this's missing hook once the hook is
// switched on, although this's members have not changed since.
TEST_F(tExecutorTest, AnAbsenceRememberedInThisGivesWayToItsMissingHook) {
    // This hook supplies the same value for whatever name it is asked about; the script below
    // leads it only to g.
    auto missing =
        tTestFunction::Make([&](tZORVariant* result, int32_t, tZORVariant** param, iZORDispatch2*) {
            const tZORVariant value(u"supplied");
            ZORThrowFromResult(param[2]->AsObjectClosure().Object->MemberSet(0, nullptr, nullptr,
                                                                             &value, nullptr));
            *result = tZORVariant(int64_t{1});
            return ZOR_OK;
        });
    auto enable =
        tTestFunction::Make([&](tZORVariant*, int32_t, tZORVariant** param, iZORDispatch2*) {
            tZORVariant name(u"missing");
            return param[0]->AsObjectClosure().Object->ClassInfoQuery(ZOR_CI_SET_MISSING_NAME, 0,
                                                                      &name);
        });
    iZORDispatch2* const global = tZOREngineAccess::Core(*Engine_).Global();
    Put(global, u"hook", tZORVariant(missing.Get()));
    Put(global, u"enableMissing", tZORVariant(enable.Get()));
    // The hook is already a member of o during the first two reads but not switched on, so both
    // find the global g. They use the same read site, which by then may have remembered that o
    // lacks the name. enableMissing changes no member, yet the third read must ask the hook
    // instead of relying on that memory.
    Run(u"var g = 'global'; class C { function read() { return g; } }"
        u"var o = new C(); o.missing = hook; var before = o.read() + ',' + o.read();"
        u"enableMissing(o); var after = o.read();");
    EXPECT_EQ(GlobalText(u"before"), "global,global");
    EXPECT_EQ(GlobalText(u"after"), "supplied");
}
