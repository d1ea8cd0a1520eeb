// C++ callables as global functions: typed parameters and results, argument counts,
// unconvertible arguments, optional parameters, and state carried by the callable.
#include "bindings/bindings_test_support.h"

#include <zor2/bind_call.h>
#include <zor2/bind_function.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TypedFunctions = BindingsTest;

// A plain function, bound by its address, where most tests here bind lambdas.
int64_t Twice(int64_t value) {
    return value * 2;
}

struct tRange {
    int64_t Low, High;
};

} // namespace

// An embedder's own type as a value: a range is a dictionary with "low" and "high".
template <> struct tZORValueTraits<tRange> {
    // Reading goes through the map's own traits and passes the mode on, so the values follow the
    // caller's conversion rules. A missing key is no error: operator[] adds it as 0, so a
    // dictionary with only low set to 1 reads as {1, 0}. The specialization must stand before the
    // first function bound with a tRange.
    static tRange Read(const tZORVariant& value, tZORReadMode mode) {
        auto fields = tZORValueTraits<std::map<std::string, int64_t>>::Read(value, mode);
        return {fields["low"], fields["high"]};
    }
    static tZORVariant Make(const tRange& range) {
        return ZORMakeValue(
            std::map<std::string, int64_t>{{"low", range.Low}, {"high", range.High}});
    }
};

TEST_F(TypedFunctions, ArgumentsAndResultsAreConvertedByType) {
    ZORDefineFunction(*Engine, u"twice", &Twice);
    ZORDefineFunction(*Engine, u"scale", [](double x, int32_t by) { return x * by; });
    ZORDefineFunction(*Engine, u"shout",
                      [](const std::string& text) { return text + "!"; }); // UTF-8 both ways
    ZORDefineFunction(*Engine, u"both", [](bool a, bool b) { return a && b; });
    // Brace initialization refuses a narrowing conversion, so this compiles only while the type
    // number fits in uint32_t.
    ZORDefineFunction(*Engine, u"kind", [](const tZORVariant& v) { return uint32_t{v.Type()}; });
    ZORDefineFunction(*Engine, u"sum", [](const std::vector<double>& values) {
        double total = 0;
        for (double v : values)
            total += v;
        return total;
    });
    ZORDefineFunction(*Engine, u"pair", [](const std::u16string& key, int64_t value) {
        return std::map<std::u16string, int64_t>{{key, value}};
    });
    ZORDefineFunction(*Engine, u"name", [] { return u"zor"; });
    EXPECT_EQ(Evaluate(u"twice('21')"), "42"); // converted as built-in functions convert
    EXPECT_EQ(Evaluate(u"name() + typeof name()"), "zorString");
    EXPECT_EQ(Evaluate(u"scale(1.5, 3)"), "4.5");
    EXPECT_EQ(Evaluate(u"shout('\u65e5\u672c')"), "\xe6\x97\xa5\xe6\x9c\xac!");
    // 'x' converts to false as a bool, so the first call gives 0.
    EXPECT_EQ(Evaluate(u"both(1, 'x') + ',' + both(2, 3)"), "0,1");
    EXPECT_EQ(Evaluate(u"kind(void) + ',' + kind(<% 01 %>) + ',' + kind('s') + ',' + kind(1.0)"),
              "0,3,2,5");
    // Elements are converted one by one, so the string '3' counts as a number: 1 + 2.5 + 3 = 6.5.
    EXPECT_EQ(Evaluate(u"sum([1, 2.5, '3'])"), "6.5");
    EXPECT_EQ(Evaluate(u"pair('k', 7).k"), "7");
}

TEST_F(TypedFunctions, AnEmbeddersOwnTypeConvertsByTheTraitsItWrites) {
    // One call uses both directions of the traits: the dictionary is read as {1, 2}, and the
    // result {0, 3} is made into a dictionary again.
    ZORDefineFunction(*Engine, u"widen", [](const tRange& r) {
        return tRange{r.Low - 1, r.High + 1};
    });
    EXPECT_EQ(Evaluate(u"(function { var r = widen(%['low' => 1, 'high' => 2]); "
                       u"return r.low + ',' + r.high; })()"),
              "0,3");
}

TEST_F(TypedFunctions, WrongCallsRaiseTheEnginesErrors) {
    ZORDefineFunction(*Engine, u"twice", &Twice);
    // The body never looks at its argument, so the errors expected below come from converting the
    // parameter before the body is entered.
    ZORDefineFunction(*Engine, u"sum", [](const std::vector<int>&) { return 0; });
    const std::string count = Message(ZORBadParamCount);
    EXPECT_EQ(ScriptErrorOf(u"twice();"), count);
    EXPECT_EQ(ScriptErrorOf(u"twice(1, 2);"), count);
    EXPECT_EQ(ScriptErrorOf(u"twice(<% 01 %>);"),
              Message(ZORVariantConvertError, {u"(octet)<% 01 %>", u"int"}));
    // A dictionary is an object but not an array, and gets the array error; the integer fails one
    // step earlier, because it is no object at all.
    EXPECT_EQ(ScriptErrorOf(u"sum(%[]);"), Message(ZORSpecifyArray));
    EXPECT_EQ(ScriptErrorOf(u"sum(1);"), Message(ZORVariantConvertErrorToObject, {u"(int)1"}));
    // The errors are script errors like any other: a script catches them.
    EXPECT_EQ(Evaluate(u"(function { try { twice(); } catch (e) { return e.message; } })()"),
              count);
}

TEST_F(TypedFunctions, OptionalParametersAtTheEndMayBeLeftOut) {
    ZORDefineFunction(*Engine, u"greet",
                      [](const std::u16string& name, std::optional<std::u16string> greeting) {
                          // An argument left out and an explicit void both arrive as an empty
                          // optional, so both give hello. The name is still required, and greet()
                          // fails on its count.
                          return greeting.value_or(u"hello") + u" " + name;
                      });
    EXPECT_EQ(Evaluate(u"greet('ann')"), "hello ann");
    EXPECT_EQ(Evaluate(u"greet('bo', 'hi')"), "hi bo");
    EXPECT_EQ(Evaluate(u"greet('cy', void)"), "hello cy");
    EXPECT_EQ(ScriptErrorOf(u"greet();"), Message(ZORBadParamCount));
}

TEST_F(TypedFunctions, CallablesCarryTheirState) {
    // These locals are captured by reference, so scripts may call note and count only while this
    // test body runs.
    std::vector<std::string> log;
    int calls = 0;
    ZORDefineFunction(*Engine, u"note", [&log](const std::string& text) { log.push_back(text); });
    // The counter lives inside the bound callable and is kept between calls, so next() gives 1 and
    // then 2, which note receives as strings.
    ZORDefineFunction(*Engine, u"next", [counter = 0]() mutable { return ++counter; });
    ZORDefineFunction(*Engine, u"count", [&calls] { ++calls; });
    Run(u"note('a'); note(next()); note(next()); var r = count(); count();");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "1", "2"}));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Evaluate(u"typeof r"), "void"); // a void callable gives void
}

TEST_F(TypedFunctions, ACallablesStandardExceptionBecomesAScriptError) {
    ZORDefineFunction(*Engine, u"fail", [] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(Evaluate(u"(function { try { fail(); } catch (e) { return e.message; } })()"),
              "disk full");
    // With no catch in the script, the same text reaches C++ as the message of an engine error.
    EXPECT_EQ(ScriptErrorOf(u"fail();"), "disk full");
}

TEST_F(TypedFunctions, AFunctionRemovedWhileItRunsFinishesItsCall) {
    const auto define = [this] {
        // The body reads state after the script has dropped the function, so the call itself must
        // keep the callable and its captures alive until it returns.
        ZORDefineFunction(*Engine, u"selfRemoving",
                          [this, state = std::make_shared<std::string>("kept")] {
                              Run(u"selfRemoving = void;"); // the last reference in the engine
                              return *state;
                          });
    };
    define();
    EXPECT_EQ(ZORConvert<std::string>(ZORCall(*Engine, u"selfRemoving")), "kept");
    // The function removed itself during the first call, so it is defined again to try the same
    // thing with a call made from script.
    define();
    EXPECT_EQ(Evaluate(u"selfRemoving()"), "kept");
}
