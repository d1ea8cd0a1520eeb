// Conditional compilation: directive expressions, "@set", "@if" sections and their errors.
#include "compiler/lexer_test_support.h"
#include "compiler/preprocessor.h"

#include <zor2/exceptions.h>

#include <gtest/gtest.h>

namespace {

const char* const PPErrorText = "条件コンパイル式にエラーがあります";

// Turns a thrown error into its UTF-8 text and success into "(no error)", so a condition that
// passes when it should fail shows in the comparison.
std::string EvaluationFailure(tZORCompileVariables& variables, const std::u16string& text) {
    try {
        tZORPreprocessor(variables).EvaluateCondition(text);
    } catch (const eZORError& error) {
        const tZORStringRef& m = error.GetMessageText();
        return ZOREncodeUtf8(std::u16string_view(m.Text(), m.Length()));
    }
    return "(no error)";
}

} // namespace

TEST(Preprocessor, ExpressionsComputeOn32BitIntegers) {
    struct tCase {
        const char16_t* Text;
        int32_t Value;
    };
    // Division cuts towards zero, so -7 / 2 is -3 and -7 % 3 is -1. Numbers are reduced to 32
    // bits: 4294967297 is 2^32 + 1 and becomes 1, and the largest integer plus 1 wraps to the
    // smallest. Dividing that smallest by -1 overflows a plain C++ int, so the evaluator needs a
    // defined answer for it.
    const tCase cases[] = {
        {u"1 + 2 * 3", 7},
        {u"(1 + 2) * 3", 9},
        {u"1 - 2 - 3", -4},
        {u"10 / 3", 3},
        {u"-7 / 2", -3},
        {u"-7 % 3", -1},
        {u"!0 + !5 * 10", 1},
        {u"- - 4 + +1", 5},
        {u"1 < 2 && 2 <= 2 && 3 > 2 && 3 >= 4", 0},
        {u"1 == 1 || 0", 1},
        {u"2 != 2", 0},
        {u"6 & 3 | 8 ^ 1", 11},
        {u"1, 2, 3", 3},
        {u"0x10 + 010 + 0b11", 27},
        {u"1.9 + 1", 2},
        {u"4294967297", 1},
        {u"2147483647 + 1", -2147483647 - 1},
        {u"-2147483648 / -1", -2147483647 - 1},
        {u"-2147483648 % -1", 0},
        {u"version", 33816604},
        {u"UNDEFINED_NAME", 0},
        {u"\u540d\u524d_1 + 1", 1},
    };
    for (const tCase& c : cases) {
        tZORCompileVariables variables;
        EXPECT_EQ(tZORPreprocessor(variables).EvaluateCondition(c.Text), c.Value)
            << ZOREncodeUtf8(c.Text);
    }
}

TEST(Preprocessor, AssignmentBindsTighterThanTheBitwiseAndLogicalOperators) {
    struct tCase {
        const char16_t* Text;
        int32_t Value;
        int32_t StoredA;
        int32_t StoredB;
    };
    // The stored values show where the assignment ends: "a = 1 & 0" stores 1 and then computes 1 &
    // 0 = 0, while "2 * b = 3 + 1" stores 4 and yields 8. In "a == (a = 2)" the left a is read
    // before the store, so 0 == 2 gives 0.
    const tCase cases[] = {
        {u"a = 3, b = a * 2", 6, 3, 6}, {u"a = 1 || 0", 1, 1, 0},    {u"a = 1 & 0", 0, 1, 0},
        {u"a = 2 == 2", 1, 1, 0},       {u"a = b = 4 + 1", 5, 5, 5}, {u"2 * b = 3 + 1", 8, 0, 4},
        {u"!a = 7", 0, 7, 0},           {u"a == (a = 2)", 0, 2, 0},
    };
    for (const tCase& c : cases) {
        tZORCompileVariables variables;
        EXPECT_EQ(tZORPreprocessor(variables).EvaluateCondition(c.Text), c.Value)
            << ZOREncodeUtf8(c.Text);
        EXPECT_EQ(variables.Get(u"a"), c.StoredA) << ZOREncodeUtf8(c.Text);
        EXPECT_EQ(variables.Get(u"b"), c.StoredB) << ZOREncodeUtf8(c.Text);
    }
}

TEST(Preprocessor, MalformedExpressionsFail) {
    const char16_t* const texts[] = {u"10 / 0", u"1 % 0",   u"",    u"1 +",   u"(1",    u"1)",
                                     u"1 = 2",  u"(a) = 2", u"a b", u"1 @ 2", u"1 ; 2", u"0x"};
    for (const char16_t* text : texts) {
        tZORCompileVariables variables;
        EXPECT_EQ(EvaluationFailure(variables, text), PPErrorText) << ZOREncodeUtf8(text);
    }
    tZORCompileVariables variables;
    // Well formed apart from its depth, so only a bound on nesting can make it fail.
    const std::u16string deep = std::u16string(100000, u'(') + u"1" + std::u16string(100000, u')');
    EXPECT_EQ(EvaluationFailure(variables, deep), PPErrorText);
    EXPECT_EQ(EvaluationFailure(variables, std::u16string(100000, u'!') + u"1"), PPErrorText);
}

TEST(Preprocessor, CompileVariablesKeepAssignmentOrder) {
    tZORCompileVariables variables;
    EXPECT_EQ(variables.Get(u"version"), 33816604);
    variables.Set(u"a", 1);
    variables.Set(u"b", 2);
    variables.Set(u"version", 5);
    variables.Set(u"a", 3);
    std::vector<std::string> names;
    for (const tZORStringRef& name : variables.NamesNewestFirst())
        names.push_back(ZOREncodeUtf8(std::u16string_view(name.Text(), name.Length())));
    // Assigning a again moved it to the front, and the predefined version took its place by its
    // new assignment.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "version", "b"}));
    EXPECT_EQ(variables.Get(u"a"), 3);
    EXPECT_EQ(variables.Get(u"version"), 5);
    EXPECT_EQ(variables.Count(), 3);
    // The 300 names are distinct, running from nA past the ASCII letters, and are read back only
    // once all are stored.
    for (int i = 0; i < 300; ++i)
        variables.Set(u"n" + std::u16string(1, char16_t(u'A' + i)), i);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(variables.Get(u"n" + std::u16string(1, char16_t(u'A' + i))), i);
}

TEST(Preprocessor, SectionsKeepOrDropText) {
    struct tCase {
        const char16_t* Text;
        const char* Tokens;
    };
    // Inside a dropped section nested @if and @endif are paired but conditions are not evaluated,
    // so 1 / 0 raises nothing there. Comments hide an @endif and quotes do not: in "@if (0)
    // '@endif' b '" the quoted one ends the section, and the quote after it opens the string " b
    // ".
    const tCase cases[] = {
        {u"@set (DEBUG = 1) @if (DEBUG) x = 1; @endif y", "x = 1 ; y"},
        {u"@set (DEBUG = 0) @if (DEBUG) x = 1; @endif y", "y"},
        {u"@if (UNDEFINED_NAME) a @endif b", "b"},
        {u"@if(version == 33816604)a@endif", "a"},
        {u"@if (0) @if (1) a(); @endif b(); @endif c", "c"},
        {u"@if (0) @if (1 / 0) a @endif @set (x = 1 / 0) @endif c", "c"},
        {u"@if (1) @if (0) a @endif b @endif c", "b c"},
        {u"@if (0) /* @endif */ // @endif\n a @endif b", "b"},
        {u"@if (0) '@endif' b '", "\" b \""},
        {u"@set (a = (1 + 1)) @if (a == 2) ok @endif", "ok"},
        {u"@if (0) x @endifdone", "done"},
    };
    for (const tCase& c : cases) {
        tRecordingLexerHost host;
        EXPECT_EQ(LexAll(host, c.Text), c.Tokens) << ZOREncodeUtf8(c.Text);
        EXPECT_TRUE(host.Errors.empty()) << ZOREncodeUtf8(c.Text);
        EXPECT_TRUE(host.Marked);
    }
}

TEST(Preprocessor, VariablesOutliveOneCompilation) {
    // One host serves both calls: LexAll makes a new lexer, but the variables belong to the host.
    tRecordingLexerHost host;
    EXPECT_EQ(LexAll(host, u"@set (LEVEL = 3)"), "");
    EXPECT_EQ(LexAll(host, u"@if (LEVEL > 2) deep @endif"), "deep");
    EXPECT_EQ(host.Variables.Get(u"LEVEL"), 3);
}

TEST(Preprocessor, DirectiveErrorsCarryThePositionOfTheFault) {
    struct tCase {
        const char16_t* Text;
        const char* Tokens;
        int32_t Position;
    };
    // A stray @endif is reported at its end, 8 in the first text. An @if left open is noticed only
    // at the end of the text, after b has been delivered. "@if 1" fails at 4, where the opening
    // bracket was expected.
    const tCase cases[] = {
        {u"a @endif b", "a", 8},        {u"a @if (1) b", "a b", 11},           {u"@if 1", "", 4},
        {u"x @set (1 / 0) y", "x", 14}, {u"@if (0) a @if (1) @endif", "", 24}, {u"@if (1", "", 6},
        {u"@if (0) /* @endif", "", 17},
    };
    for (const tCase& c : cases) {
        tRecordingLexerHost host;
        EXPECT_EQ(LexAll(host, c.Text), c.Tokens) << ZOREncodeUtf8(c.Text);
        ASSERT_EQ(host.Errors.size(), 1u) << ZOREncodeUtf8(c.Text);
        EXPECT_EQ(host.Errors[0].Position, c.Position) << ZOREncodeUtf8(c.Text);
    }
    tRecordingLexerHost host;
    LexAll(host, u"@if (0) /* @endif");
    EXPECT_EQ(host.Errors[0].Message, "コメントが終わらないままスクリプトの終端に達しました");
    LexAll(host, u"a @endif");
    // Errors of both runs collect in the same host, so the second run's report is at index 1.
    EXPECT_EQ(host.Errors[1].Message, PPErrorText);
}
