// Code contexts as script values: classes, constructors, properties, super classes, instance tests.
#include "executor_fixture.h"

#include "vm/register_pool.h"

// Each test runs script text and then reads the script's global variables to see what happened, or
// takes the message and line of the error that ended it. A second script in the same test still
// sees the globals of the first. Where the script language cannot express an access, the test
// calls the class object's member functions directly with flags.
TEST_F(tExecutorTest, ClassInstancesConstructorsAndProperties) {
    Run(u"class A {"
        u"  var v = 1;"
        u"  function A(x) { v = x; }"
        u"  function get() { return v; }"
        u"  property twice { getter { return v * 2; } setter (x) { v = x; } }"
        u"}"
        u"var a = new A(5); var got = a.get(); a.twice = 7; var read = a.twice;"
        u"var isA = a instanceof 'A'; var isB = a instanceof 'B';"
        u"class NoConstructor { var w = 3; } var n = new NoConstructor(1, 2); var w = n.w;");
    EXPECT_EQ(Global(u"got").AsInteger(), 5);
    EXPECT_EQ(Global(u"read").AsInteger(), 14);
    EXPECT_EQ(Global(u"isA").AsInteger(), 1);
    EXPECT_EQ(Global(u"isB").AsInteger(), 0);
    // A class without a constructor accepts and ignores arguments, and its field initializers
    // still run.
    EXPECT_EQ(Global(u"w").AsInteger(), 3);
}

TEST_F(tExecutorTest, SuperClassesAreSearchedLastDeclaredFirst) {
    Run(u"class B { function who() { return 'B'; } function onlyB() { return 'b'; } }"
        u"class C { function who() { return 'C'; } }"
        u"class D extends B, C { }"
        u"var d = new D(); var who = d.who(); var only = d.onlyB();"
        u"var classWho = D.who(); var isB = d instanceof 'B';");
    // Both super classes have this method, and C is declared last, so it wins. The method that
    // only B has is still found, because the search goes on.
    EXPECT_EQ(GlobalText(u"who"), "C");
    EXPECT_EQ(GlobalText(u"only"), "b");
    // Calling through the class itself follows the same search order as calling through an
    // instance.
    EXPECT_EQ(GlobalText(u"classWho"), "C");
    EXPECT_EQ(Global(u"isB").AsInteger(), 1);
}

TEST_F(tExecutorTest, KindInstanceTestsAreCaseSensitive) {
    // Reading p plainly would run its getter and give 1; the & operator yields the property object
    // itself, which is what the test needs.
    Run(u"function f() {} class K {} property p { getter { return 1; } }"
        u"var fn = f instanceof 'Function'; var lower = f instanceof 'function';"
        u"var cls = K instanceof 'Class'; var prop = (&global.p) instanceof 'Property';");
    EXPECT_EQ(Global(u"fn").AsInteger(), 1);
    EXPECT_EQ(Global(u"lower").AsInteger(), 0);
    EXPECT_EQ(Global(u"cls").AsInteger(), 1);
    EXPECT_EQ(Global(u"prop").AsInteger(), 1);
}

TEST_F(tExecutorTest, InvalidatedContextsAnswerDeadButFinishTheirRun) {
    Run(u"function f() { invalidate f; var later = 2; return later; }"
        u"var first = f(); var valid = isvalid f; var second = 0;"
        u"try { f(); second = 1; } catch (e) { second = 2; }");
    // The function invalidates itself while running, yet its remaining statements still run and
    // return 2.
    EXPECT_EQ(Global(u"first").AsInteger(), 2);
    EXPECT_EQ(Global(u"valid").AsInteger(), 0);
    // The value 2 comes from the catch clause; a successful second call would have left 1.
    EXPECT_EQ(Global(u"second").AsInteger(), 2);
}

TEST_F(tExecutorTest, PropertiesWithoutAnAccessorRefuseTheAccess) {
    EXPECT_EQ(RunError(u"property ro { getter { return 1; } }\nro = 2;").Message,
              Text(ZORAccessDenyed));
    const tError error = RunError(u"property wo { setter (v) {} }\n\nvar x = wo;");
    EXPECT_EQ(error.Message, Text(ZORAccessDenyed));
    EXPECT_EQ(error.Line, 3);
}

TEST_F(tExecutorTest, ClassWritesCreateInTheClassOnlyWhenAskedAndStaticsStayOnIt) {
    Run(u"class B { var inB = 1; } class D extends B { }");
    // These pointers hold no reference of their own; the script's globals keep both classes alive.
    iZORDispatch2* d = Global(u"D").AsObjectClosure().Object;
    iZORDispatch2* b = Global(u"B").AsObjectClosure().Object;
    const tZORVariant one(int64_t{1});
    // Without the create flag, writing a missing member fails and adds nothing, as the next call
    // still has to create it.
    EXPECT_EQ(d->MemberSet(0, u"fresh", nullptr, &one, d), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(d->MemberSet(ZOR_MF_CREATE, u"fresh", nullptr, &one, d), ZOR_OK);
    EXPECT_EQ(d->MemberSet(ZOR_MF_CREATE | ZOR_MF_STATIC, u"shared", nullptr, &one, d), ZOR_OK);
    tZORVariant read;
    // The new member belongs to the derived class alone and does not reach its super class.
    EXPECT_EQ(b->MemberGet(0, u"fresh", nullptr, &read, b), ZOR_ERR_NO_MEMBER);
    Run(u"var o = new D(); var fresh = typeof o.fresh; var shared = typeof o.shared; var "
        u"classShared = D.shared;");
    EXPECT_EQ(GlobalText(u"fresh"), "Integer");
    // A new instance receives ordinary members of its class but not static ones, which can be read
    // only through the class.
    EXPECT_EQ(GlobalText(u"shared"), "undefined");
    EXPECT_EQ(Global(u"classShared").AsInteger(), 1);
}

TEST_F(tExecutorTest, FinalizerErrorsOnTheLastReleaseAreReportedAndExplicitInvalidationPassesThem) {
    // Capturing starts before the script, since the finalizer may run at any release from here on.
    testing::internal::CaptureStderr();
    Run(u"class F { function finalize() { throw 1; } } var f = new F(); f = 0; var after = 1;");
    CompactPool(); // the registers that last held the instance let it go
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zor2: ファイナライザ内の例外を無視しました: script exception\n");
    // The error was only reported, so the script ran on to its last statement.
    EXPECT_EQ(Global(u"after").AsInteger(), 1);
    // The armed flag lets the finalizer throw once only, so a later run of it would end without an
    // error.
    const tError error = RunError(
        u"class G { var armed = 1; function finalize() { if (armed) { armed = 0; throw 2; } } }\n"
        u"var g = new G();\n"
        u"invalidate g;");
    EXPECT_EQ(error.Message, "script exception");
    EXPECT_EQ(error.Line, 1);
}
