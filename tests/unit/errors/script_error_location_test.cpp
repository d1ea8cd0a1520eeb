// What a script error tells an embedder: source name, line, column, frames and the message's
// identifier, for run-time errors, compile errors and evaluated texts.
#include "engine/engine_test_support.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class ScriptErrorLocation : public ::testing::Test {
protected:
    // The script error the call raises; fails the test when there is none.
    template <class tError = eZORScriptError> tError ErrorOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const tError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return tError(tZORStringRef(), nullptr, 0);
    }

    std::unique_ptr<tZOR> Engine = std::make_unique<tZOR>();
};

std::u16string Frames(const eZORScriptError& e) {
    std::u16string text;
    for (const tZORErrorFrame& frame : e.Frames)
        text += frame.Function + u"@" + frame.Source + u":" +
                std::u16string(1, static_cast<char16_t>(u'0' + frame.Line)) + u" ";
    return text;
}

} // namespace

TEST_F(ScriptErrorLocation, ARunTimeErrorNamesItsPlaceFramesAndMessage) {
    const eZORScriptError e = ErrorOf([&] {
        Engine->RunScript(u"function inner() {\n  return 1 +  missing;\n}\n"
                          u"function outer() { return inner(); }\nouter();\n");
    });
    EXPECT_EQ(e.SourceName(), u"test code");
    EXPECT_EQ(e.Line(), 2);
    EXPECT_EQ(e.Column(), 22); // the code records the position where the statement ends
    EXPECT_EQ(std::u16string(e.Identifier), u"ZORMemberNotFound");
    EXPECT_EQ(Frames(e), u"inner@test code:2 outer@test code:4 global@test code:5 ");
}

TEST_F(ScriptErrorLocation, ACompileErrorCarriesItsPositionAndIdentifier) {
    const auto e = ErrorOf<eZORCompileError>([&] { Engine->RunScript(u"var a = 1;\nvar b = ;"); });
    EXPECT_EQ(e.SourceName(), u"test code");
    EXPECT_EQ(e.Line(), 2);
    EXPECT_GT(e.Column(), 1);
    EXPECT_EQ(std::u16string(e.Identifier), u"ZORSyntaxError");
    EXPECT_TRUE(e.Frames.empty());
}

TEST_F(ScriptErrorLocation, PlacesInsideEvaluatedTextsAreNamedEval) {
    const eZORScriptError e = ErrorOf([&] {
        tZORVariant result;
        Engine->EvaluateExpression(u"1 + nothingHere", &result);
    });
    EXPECT_EQ(e.SourceName(), u"eval");
    EXPECT_EQ(e.Line(), 1);
    EXPECT_EQ(Frames(e), u"global@eval:1 ");
}
