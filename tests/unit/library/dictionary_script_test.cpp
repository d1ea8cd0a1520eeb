// Dictionaries used from scripts: the class set into a real engine's global object.
#include "library/array_class.h"
#include "library/structured_data.h"

#include <zor2/engine.h>
#include <zor2/text.h>

#include "dictionary_test_support.h"

#include <memory>

namespace {

// Runs short scripts against a real engine and compares their results, error messages and saved
// text with expected values. SetUp places the Dictionary and Array classes in the engine's global
// object, which is how the scripts can name them. Run returns a script's result and lets errors
// escape as exceptions, which the error test turns back into text. The last test writes a
// structure through a text sink, evaluates that text in the same engine and writes the outcome
// again.
class DictionaryScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetGlobal(u"Dictionary", Class.Get());
        SetGlobal(u"Array", tZORObjectRef<>::Adopt(new tZORArrayClass).Get());
    }
    void SetGlobal(const char16_t* name, iZORDispatch2* object) {
        // Passing no flags but the create flag makes the name appear in the global object; a
        // failure is thrown, so a broken setup stops the test before its scripts run.
        tZORVariant value(object);
        ZORThrowFromResult(
            Engine->GetGlobal()->MemberSet(ZOR_MF_CREATE, name, nullptr, &value, nullptr));
    }
    tZORVariant Run(const char16_t* script) {
        tZORVariant result;
        Engine->RunScript(script, &result);
        return result;
    }

    // Declared before the engine, so this reference is released only after the engine has been
    // destroyed.
    tZORObjectRef<> Class = tZORObjectRef<>::Adopt(new tZORDictionaryClass);
    std::unique_ptr<tZOR> Engine = std::make_unique<tZOR>();
};

TEST_F(DictionaryScriptTest, ScriptsSeeTheDictionaryRules) {
    // Class methods are not found on a dictionary, so scripts bind them with incontextof. Missing
    // keys start as void: adding 5 to n gives 5 and incrementing m gives 1, hence "5,1". In the
    // array case the unpaired 'b' is dropped, and assignStruct must copy the inner dictionary, so
    // setting d.in.v to 2 leaves s.in.v at 1.
    struct tCase {
        const char16_t* Script;
        const char16_t* Result;
    } cases[] = {
        {u"var d = new Dictionary(); return d.never === void;", u"1"},
        {u"var d = new Dictionary(); d.n += 5; d.m++; return d.n + ',' + d.m;", u"5,1"},
        {u"var d = new Dictionary(); d.clear = 1; d.save = 2; (Dictionary.clear incontextof d)();"
         u"return d.clear === void && d.save === void;",
         u"1"},
        {u"var a = new Array(); a.push('a', 1, 'b'); var d = new Dictionary();"
         u"(Dictionary.assign incontextof d)(a); return d.a + ',' + (d.b === void);",
         u"1,1"},
        {u"var s = new Dictionary(); s.x = 1; var d = new Dictionary(); d.y = 2;"
         u"(Dictionary.assign incontextof d)(s, false); return d.x + d.y;",
         u"3"},
        {u"var s = new Dictionary(); s.in = new Dictionary(); s.in.v = 1; var d = new Dictionary();"
         u"(Dictionary.assignStruct incontextof d)(s); d.in.v = 2; return s.in.v + ',' + d.in.v;",
         u"1,2"},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(Text(Run(c.Script).ToString()), c.Result) << ZOREncodeUtf8(c.Script);
    }
}

TEST_F(DictionaryScriptTest, UncaughtErrorsCarryTheMessages) {
    struct tCase {
        const char16_t* Script;
        std::u16string Message;
    } cases[] = {
        {u"var d = new Dictionary(1);", MessageText(ZORBadParamCount)},
        {u"var d = new Dictionary(); invalidate d; (Dictionary.clear incontextof d)();",
         MessageText(ZORInvalidObject)},
        {u"var d = new Dictionary(); (Dictionary.assignStruct incontextof d)(new Array());",
         MessageText(ZORSpecifyDicOrArray)},
        {u"var a = new Array(); (Dictionary.clear incontextof a)();",
         MessageText(ZORNativeClassCrash)},
    };
    for (const tCase& c : cases) {
        std::u16string text = ErrorText([&] { Run(c.Script); });
        // A substring search is enough here, so the error text may hold more than the message
        // itself.
        EXPECT_NE(text.find(c.Message), std::u16string::npos)
            << ZOREncodeUtf8(c.Script) << " / " << ZOREncodeUtf8(text);
    }
}

class tTextSink final : public tZORStructuredTextSink {
public:
    void Write(const char16_t* text, size_t length) override { Text.append(text, length); }
    std::u16string Text;
};

std::u16string SavedText(const tZORVariant& structure) {
    tTextSink sink;
    // The sink gets a bare object pointer; the caller's variant keeps the structure alive while it
    // is written.
    ZORWriteStructuredText(structure.AsObjectClosure().Object, sink);
    return sink.Text;
}

// Member order depends on how a table was filled, so the root is an array and each
// dictionary holds one key.
TEST_F(DictionaryScriptTest, SavedTextEvaluatesBackToEqualData) {
    // The 'A' is joined on separately so that it directly follows the \x01 character in the value
    // without being read as part of that escape in the script.
    tZORVariant original =
        Run(u"return [-7, 'q\\\"\\n\\x01' + 'A', 0.1, -1e300, <% 00 ff %>, void, null,"
            u" [1, [], %[]], %[ 'k' => %[ 'x' => 2.5 ] ]];");
    std::u16string text = SavedText(original);
    // The letter A is a hex digit, so it is written as \x41 here; left plain after \x01 it could
    // be read back as part of the escape.
    EXPECT_NE(text.find(u"\\x01\\x41"), std::u16string::npos);
    tZORVariant rebuilt;
    Engine->EvaluateExpression(text.c_str(), &rebuilt);
    // Comparing the two saved texts checks nested values as well, without walking both structures.
    EXPECT_EQ(SavedText(rebuilt), text);
}

} // namespace
