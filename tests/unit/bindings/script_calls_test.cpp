// Calls into scripts from C++: a global function by name, a method of an object value, a
// function value; results read back typed, and errors passed to the caller.
#include "bindings/bindings_test_support.h"

#include <zor2/bind_call.h>

#include <map>
#include <string>

namespace {

using ScriptCalls = BindingsTest;

} // namespace

// The arguments become a script string, a real and an array, so n * 2 is 5 and list.count is 3.
// Collecting the members in a std::map makes the comparison independent of their order in the
// dictionary.
TEST_F(ScriptCalls, AGlobalFunctionByNameWithCppArguments) {
    Run(u"function describe(name, n, list) { return %['who' => name + '!', 'twice' => n * 2, "
        u"'count' => list.count]; } function none() {}");
    const tZORVariant result =
        ZORCall(*Engine, u"describe", u"ann", 2.5, std::vector<int>{1, 2, 3});
    std::map<std::string, std::string> fields;
    for (const auto& [name, value] : ZORMembers(result))
        fields[ZOREncodeUtf8(name)] = ZORConvert<std::string>(value);
    EXPECT_EQ(fields, (std::map<std::string, std::string>{
                          {"who", "ann!"}, {"twice", "5"}, {"count", "3"}}));
    // A function that returns nothing gives a void value, not an error.
    EXPECT_TRUE(ZORCall(*Engine, u"none").IsVoid());
}

TEST_F(ScriptCalls, MethodsAndFunctionValues) {
    Run(u"class Acc { var total = 0; function add(n) { total += n; return this; } } "
        u"var acc = new Acc(); var adder = acc.add; function make() { return function(x) { "
        u"return x * 3; }; }");
    tZORVariant acc;
    // The first call adds 4 through the object, the second adds 6 through the function value
    // alone, so total is 10.
    Engine->EvaluateExpression(u"acc", &acc);
    (void)ZORCallMember(acc, u"add", 4);
    tZORVariant adder;
    Engine->EvaluateExpression(u"adder", &adder);
    (void)ZORCallValue(adder, 6); // bound to acc when it was taken out of it
    EXPECT_EQ(Evaluate(u"acc.total"), "10");
    // The function value returned by one call can be called directly: 7 * 3 = 21.
    EXPECT_EQ(ZORChecked<int64_t>(ZORCallValue(ZORCall(*Engine, u"make"), 7)), 21);
}

TEST_F(ScriptCalls, ErrorsReachTheCaller) {
    Run(u"function fails() { throw new Exception('bad'); } var notAFunction = 1;");
    EXPECT_EQ(ErrorOf([&] { (void)ZORCall(*Engine, u"missing", 1); }),
              Message(ZORMemberNotFound, {u"missing"}));
    EXPECT_EQ(ErrorOf([&] { (void)ZORCall(*Engine, u"fails"); }), "script exception : bad");
    // A global that is no function fails as an invalid type, while calling a bare integer value
    // fails at its conversion to an object.
    EXPECT_EQ(ErrorOf([&] { (void)ZORCall(*Engine, u"notAFunction"); }), Message(ZORInvalidType));
    EXPECT_EQ(ErrorOf([] { (void)ZORCallValue(tZORVariant(int64_t{1})); }),
              Message(ZORVariantConvertErrorToObject, {u"(int)1"}));
}

TEST_F(ScriptCalls, AGlobalCallIsARunOfTheEngine) {
    Run(u"function spin() { for (;;) {} }");
    // The budget must be set first, because spin never returns by itself. The error shows that a
    // call from C++ is charged like a script run.
    Engine->SetExecutionBudget(10000);
    EXPECT_EQ(ErrorOf([&] { (void)ZORCall(*Engine, u"spin"); }),
              Message(ZORExecutionBudgetExhausted));
}
