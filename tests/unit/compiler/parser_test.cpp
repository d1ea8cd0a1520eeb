// The parser: grouping and associativity, the language's odd corners, syntax errors and their
// positions, recovery, the error limit and the nesting bound.
#include "compiler/parser.h"
#include "library/array.h"

#include <zor2/text.h>

#include "codegen_fixture.h"

#include <algorithm>
#include <string>

namespace {

const std::u16string SyntaxErrorText = u"文法エラーです(syntax error)";

std::string Utf8(const std::u16string& text) {
    return ZOREncodeUtf8(text);
}

std::u16string Repeat(const std::u16string& piece, int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

// Adds two ways to judge a text to the fixture's Compile: Failure reduces the outcome to a message
// and position, and Folded reads back a folded constant. Block_ then shows what the last compile
// left, such as the error count, so tests read it before they compile the next text.
class tParserTest : public tCodegenTest {
protected:
    // The message and position a text fails with; message "" when it compiles.
    struct tFailure {
        std::u16string Message;
        int32_t Position;
    };
    // Only eZORCompileError is turned into a result; another exception escapes and fails the test.
    // A text that compiles gives an empty message and position -1.
    tFailure Failure(const std::u16string& text) {
        try {
            Compile(text.c_str());
        } catch (const eZORCompileError& error) {
            return {error.GetMessageText().Text(), error.Position};
        }
        return {u"", -1};
    }

    // The value a constant expression folds to: "x = <expression>;" must compile to a single
    // constant load and store, which shows how the parser grouped the operators.
    tZORVariant Folded(const std::u16string& expression) {
        const tForms forms = Compile((u"x = " + expression + u";").c_str());
        // In the expected listing const loads data slot 0 and spd stores the register under the
        // name in slot 1. An operator left for run time would add an instruction and fail here,
        // which is why slot 0 can be read as the folded value below.
        EXPECT_EQ(forms, (tForms{"const %1, *0", "spd %-2.*1, %1", "srv %0", "ret"}))
            << Utf8(expression);
        return Block_->TopLevel()->DataArea()[0];
    }
    int64_t FoldedInteger(const std::u16string& expression) {
        const tZORVariant value = Folded(expression);
        EXPECT_TRUE(value.IsInteger()) << Utf8(expression);
        return value.AsInteger();
    }
};

TEST_F(tParserTest, OperatorsGroupByLevelAndAssociativity) {
    struct tCase {
        const char16_t* Expression;
        int64_t Value;
    };
    // In "1 << 2 + 1" the sum binds first, giving 1 << 3 = 8 and not 4 + 1 = 5. "64 >> 2 >> 1"
    // groups from the left: 16 >> 1 = 8, where the other way would give 64 >> 1 = 32. "1 | 2 ^ 3 &
    // 2" goes through three levels: 3 & 2 = 2, 2 ^ 2 = 0, 1 | 0 = 1. The cast takes 2.7 alone in
    // "(int) 2.7 * 2", so the result is 4, but the bracketed product 5.4 becomes 5.
    const tCase cases[] = {
        {u"10 - 4 - 3", 3},     {u"1 + 2 * 3", 7},     {u"2 * 3 + 4", 10},      {u"7 % 4 * 3", 9},
        {u"100 \\ 10 \\ 5", 2}, {u"1 << 2 + 1", 8},    {u"64 >> 2 >> 1", 8},    {u"1 < 2 == 1", 1},
        {u"3 == 3 != 0", 1},    {u"6 & 3 == 3", 0},    {u"1 | 2 ^ 3 & 2", 1},   {u"0 && 0 || 1", 1},
        {u"1 || 0 && 0", 1},    {u"-2 * -3", 6},       {u"- - 5", 5},           {u"!0 + 1", 2},
        {u"~0 & 7", 7},         {u"(1, 2) + 1", 3},    {u"(1 + 2) * 3", 9},     {u"int 2.7 + 1", 3},
        {u"(int) 2.7 * 2", 4},  {u"(int 2.7) * 2", 4}, {u"(int) (2.7 * 2)", 5},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(FoldedInteger(c.Expression), c.Value) << Utf8(c.Expression);
    // Addition runs from the left, so the place of the string matters: ("a" + 1) + 2 joins twice,
    // while (1 + 2) + "a" adds first and then joins 3.
    EXPECT_EQ(std::u16string(Folded(u"\"a\" + 1 + 2").ToString().Text()), u"a12");
    EXPECT_EQ(std::u16string(Folded(u"1 + 2 + \"a\"").ToString().Text()), u"3a");
    EXPECT_EQ(Folded(u"12 / 2 / 3").AsReal(), 2.0);
    EXPECT_EQ(std::u16string(Folded(u"(string) 1 + 2").ToString().Text()), u"12");
}

TEST_F(tParserTest, RightAssociativeChains) {
    // a = b = c: c is read once, stored into b, then into a.
    EXPECT_EQ(Compile(u"a = b = c;"),
              (tForms{"gpd %1, %-2.*0", "spd %-2.*1, %1", "spd %-2.*2, %1", "srv %0", "ret"}));
    // The right operand of incontextof binds first.
    EXPECT_EQ(Compile(u"x = a incontextof b incontextof c;"),
              (tForms{"gpd %1, %-2.*0", "gpd %2, %-2.*1", "gpd %3, %-2.*2", "chgthis %2, %3",
                      "chgthis %1, %2", "spd %-2.*3, %1", "srv %0", "ret"}));
    // The operands are loaded from left to right, yet %2 is checked against %3 before %1 against
    // %2; grouping from the left would reverse that.
    EXPECT_EQ(Compile(u"x = a instanceof b instanceof c;"),
              (tForms{"gpd %1, %-2.*0", "gpd %2, %-2.*1", "gpd %3, %-2.*2", "chkins %2, %3",
                      "chkins %1, %2", "spd %-2.*3, %1", "srv %0", "ret"}));
}

TEST_F(tParserTest, StatementExpressionWithTrailingCondition) {
    // "x = y if z;" is a conditional statement: the assignment is skipped when z is false.
    EXPECT_EQ(Compile(u"x = y if z;"),
              (tForms{"gpd %1, %-2.*0", "tt %1", "jnf 16", "gpd %2, %-2.*1", "spd %-2.*2, %2",
                      "srv %0", "ret"}));
    // Used as a value, the conditional form fails for want of a result, so the message is not the
    // syntax error.
    EXPECT_EQ(Failure(u"v = (x = y if z);").Message, ZORCannotGetResult.Text);
}

TEST_F(tParserTest, CallArgumentForms) {
    // %0 in the argument list stands for the omitted middle argument, which keeps b in third
    // place. Empty brackets, next, pass no argument at all.
    EXPECT_EQ(Compile(u"f(a, , b);"), (tForms{"gpd %1, %-2.*0", "gpd %2, %-2.*1",
                                              "calld %0, %-2.*2(%1, %0, %2)", "srv %0", "ret"}));
    EXPECT_EQ(Compile(u"f();"), (tForms{"calld %0, %-2.*0()", "srv %0", "ret"}));
    EXPECT_EQ(Compile(u"f(a *, *);"),
              (tForms{"gpd %1, %-2.*0", "calld %0, %-2.*1(%1*, *)", "srv %0", "ret"}));
    // "x * y *" spreads the product; a "*" before an operand is the unary operator.
    EXPECT_EQ(Compile(u"f(a * b *);"), (tForms{"gpd %1, %-2.*0", "gpd %2, %-2.*1", "mul %1, %2",
                                               "calld %0, %-2.*2(%1*)", "srv %0", "ret"}));
    EXPECT_EQ(Compile(u"f(*p);"),
              (tForms{"gpd %1, %-2.*0", "getp %2, %1", "calld %0, %-2.*1(%2)", "srv %0", "ret"}));
    EXPECT_EQ(Failure(u"function g() { f(...); }").Message, u"");
    // The spread star may follow a product but not a sum, and only directly in an argument list,
    // not in inner brackets or an array literal. "..." has to be the only argument.
    const char16_t* const rejected[] = {u"f(a + b *);", u"f((a *));",  u"x = [a *];",
                                        u"f(..., a);",  u"f(a, ...);", u"f(* *);"};
    for (const char16_t* text : rejected)
        EXPECT_EQ(Failure(text).Message, SyntaxErrorText) << Utf8(text);
}

TEST_F(tParserTest, NewTakesACallChain) {
    EXPECT_EQ(Compile(u"x = new a.B(1);"),
              (tForms{"const %2, *0", "gpd %3, %-2.*1", "gpd %4, %3.*2", "new %1, %4(%2)",
                      "spd %-2.*3, %1", "srv %0", "ret"}));
    // The chain after new has to end in its call: "new X" has none, "new a(1).b" ends in a member
    // access and "new f()++" in a postfix operator.
    const char16_t* const rejected[] = {u"x = new X;", u"x = new a(1).b;", u"x = new f()++;",
                                        u"x = new f() incontextof o;", u"x = new new F()();"};
    for (const char16_t* text : rejected)
        EXPECT_EQ(Failure(text).Message, SyntaxErrorText) << Utf8(text);
}

TEST_F(tParserTest, LiteralsAndTheirCommas) {
    const char16_t* const accepted[] = {u"x = %[ a: 1, \"b\", 2, ];",
                                        u"x = %[];",
                                        u"x = %[,];",
                                        u"x = %[, \"k\", 1];",
                                        u"x = [1, , 3];",
                                        u"x = [];",
                                        u"x = [1, 2, ];",
                                        u"x = ((1));"};
    for (const char16_t* text : accepted)
        EXPECT_EQ(Failure(text).Message, u"") << Utf8(text);
    // A dictionary takes one leading or trailing comma but not two in a row, and a key needs a
    // value: in "%[a, 1, b]" the last key b has none.
    const char16_t* const rejected[] = {u"x = %[,,];", u"x = %[a];", u"x = %[a, 1, b];",
                                        u"x = %[a: 1 b: 2];"};
    for (const char16_t* text : rejected)
        EXPECT_EQ(Failure(text).Message, SyntaxErrorText) << Utf8(text);
}

TEST_F(tParserTest, RegularExpressionsWhereAnOperandIsExpected) {
    // After "=" an operand is due, so the slash opens a pattern, even when "=" is its first
    // character as in "/=/".
    Compile(u"x = /ab+/g; y = /=/;");
    std::vector<std::u16string> strings;
    const tZORInterCodeContext& top = *Block_->TopLevel();
    for (int32_t i = 0; i < top.DataCount(); ++i)
        if (top.DataArea()[i].IsString()) strings.push_back(top.DataArea()[i].ToString().Text());
    // A pattern is kept as "//", its flags, "/" and its text: "/ab+/g" becomes "//g/ab+". Without
    // flags the slashes meet, so "/=/" becomes "///=".
    EXPECT_NE(std::find(strings.begin(), strings.end(), u"//g/ab+"), strings.end());
    EXPECT_NE(std::find(strings.begin(), strings.end(), u"///="), strings.end());
    EXPECT_EQ(Compile(u"z = a / b / c;"),
              (tForms{"gpd %1, %-2.*0", "gpd %2, %-2.*1", "div %1, %2", "gpd %3, %-2.*2",
                      "div %1, %3", "spd %-2.*3, %1", "srv %0", "ret"}));
}

TEST_F(tParserTest, ReservedWordsAfterADotAreNames) {
    EXPECT_EQ(Compile(u"o.if = o.class;"),
              (tForms{"gpd %1, %-2.*0", "gpd %2, %1.*1", "gpd %3, %-2.*0", "spde %3.*2, %2",
                      "srv %0", "ret"}));
    EXPECT_EQ(Failure(u"if = 1;").Message, SyntaxErrorText);
    EXPECT_EQ(Failure(u"var octet;").Message, SyntaxErrorText);
    EXPECT_EQ(Failure(u"x = (octet) y;").Message, SyntaxErrorText);
}

TEST_F(tParserTest, DefinitionsAndTheirHeads) {
    // Among the forms covered are functions and getters without a parameter list, getter and
    // setter in either order, catch with empty brackets or none, empty sections in a for head, and
    // a "#!" first line that is passed over.
    const char16_t* const accepted[] = {
        u"function f(a, b = 2, c *) { return; }",
        u"function g(*) {} function h {} function k() {}",
        u"property p { getter { return 1; } setter (v) { } }",
        u"property q { setter (v) { } getter () { return 1; } }",
        u"class A extends B, C, D { var m; function n() {} }",
        u"x = function (a) { return a; }; (function {})();",
        u"try { } catch; try ; catch () ; try x(); catch (e) y(e);",
        u"for (;;) break; for (var i = 0, j; i < 1; i++) continue; for (i = 0; ; ) ;",
        u"do x(); while (y); while (a) if (b) ; else c(); with (o) .m();",
        u"switch (v) { case 1: f(); default: g(); }",
        u"#!/usr/bin/zor2\nx = 1;",
        u"debugger; { ; } ;",
    };
    for (const char16_t* text : accepted)
        EXPECT_EQ(Failure(text).Message, u"") << Utf8(text);
    const char16_t* const rejected[] = {
        u"function f(a,) {}",      u"function f(*, a) {}",    u"function (a) {} }",
        u"property p { }",         u"property p { getter; }", u"class A extends { }",
        u"class A extends B, { }", u"try {} catch (a, b) {}", u"for (var i in x) ;",
        u"do x(); while (y)",      u"if (a) else b();",       u"return",
    };
    for (const char16_t* text : rejected)
        EXPECT_NE(Failure(text).Message, u"") << Utf8(text);
}

TEST_F(tParserTest, SyntaxErrorsSitBehindTheOffendingToken) {
    struct tCase {
        const char16_t* Text;
        int32_t Position;
    };
    // Positions count characters from the start of the text to the end of the token that was not
    // accepted. In "x = ;" the semicolon has index 4, so the error is at 5; line breaks count too,
    // which gives 12 in the second text. For "{ x = 1;" the missing brace shows only at the end of
    // the text, position 8.
    const tCase cases[] = {
        {u"x = ;", 5}, {u"x = 1 +\n\n  ;", 12}, {u"a b;", 3},     {u"x = new X;", 10},
        {u"f(;", 3},   {u"if (a) else b;", 11}, {u"{ x = 1;", 8}, {u"x = (octet) y;", 10},
        {u"}", 1},
    };
    for (const tCase& c : cases) {
        const tFailure failure = Failure(c.Text);
        EXPECT_EQ(failure.Message, SyntaxErrorText) << Utf8(c.Text);
        EXPECT_EQ(failure.Position, c.Position) << Utf8(c.Text);
    }
}

TEST_F(tParserTest, LexerErrorsEndTheParseAsTheFirstError) {
    const tFailure failure = Failure(u"x = 1;\ny = \"open");
    EXPECT_EQ(failure.Message, ZORStringParseError.Text);
    // The unclosed string runs to the end of the text, 16 characters in. Lines count from 0, so 1
    // is the second line.
    EXPECT_EQ(failure.Position, 16);
    EXPECT_EQ(Block_->GetLineNumber(failure.Position), 1);
    EXPECT_EQ(Failure(u"x = 1; @endif").Message, ZORPPError.Text);
}

TEST_F(tParserTest, RecoveryResumesAfterTheNextSemicolon) {
    // The second statement's error is found, so parsing went on; the first error is thrown.
    const tFailure failure = Failure(u"x = ; y = 1; z = * ; w = 2;");
    EXPECT_EQ(failure.Message, SyntaxErrorText);
    EXPECT_EQ(failure.Position, 5);
    EXPECT_EQ(Block_->ErrorCount(), 2);
    // Inside a block, recovery stays in the block.
    Failure(u"{ x = ; y = 1; } z = ;");
    // Had recovery left the block, its closing brace would be a third error.
    EXPECT_EQ(Block_->ErrorCount(), 2);
    // Misplaced statements reported by code generation do not stop the parse either.
    const tFailure misplaced = Failure(u"break; x = ;");
    EXPECT_EQ(misplaced.Message, ZORMisplacedBreakContinue.Text);
    EXPECT_EQ(Block_->ErrorCount(), 2);
}

TEST_F(tParserTest, TheTwentyFirstErrorAbortsTheParse) {
    const tFailure failure = Failure(u"a = 1 +;" + Repeat(u"x = ;", 40));
    EXPECT_EQ(failure.Message, SyntaxErrorText);
    EXPECT_EQ(failure.Position, 8);
    // The text holds 41 faulty statements, but parsing stops at the error that exceeds twenty, so
    // the rest are not counted.
    EXPECT_EQ(Block_->ErrorCount(), 21);
    // Thousands of errors on one long line still fail with the first.
    const tFailure garbage = Failure(Repeat(u") ; ", 250000));
    EXPECT_EQ(garbage.Message, SyntaxErrorText);
    EXPECT_EQ(garbage.Position, 1);
    EXPECT_EQ(Block_->ErrorCount(), 21);
}

TEST_F(tParserTest, DeepNestingIsReportedAsMemoryExhausted) {
    const int deep = 100000;
    // Each text nests through a different construct, because a construct that escaped the bound
    // would show only in its own text. The last one has no closing brackets, so the bound has to
    // be met on the way in, before the end of the text could give a syntax error.
    const std::u16string texts[] = {
        u"x = " + Repeat(u"(", deep) + u"1" + Repeat(u")", deep) + u";",
        Repeat(u"{", deep) + Repeat(u"}", deep),
        u"x = " + Repeat(u"- ", deep) + u"y;",
        Repeat(u"a = ", deep) + u"1;",
        u"x = " + Repeat(u"a ? ", deep) + u"1" + Repeat(u" : 2", deep) + u";",
        u"x = " + Repeat(u"[", deep) + Repeat(u"]", deep) + u";",
        u"x = " + Repeat(u"f(", deep) + Repeat(u")", deep) + u";",
        u"x = " + Repeat(u"a[", deep) + u"0" + Repeat(u"]", deep) + u";",
        Repeat(u"if (a) ", deep) + u";",
        Repeat(u"function f() {", deep) + Repeat(u"}", deep),
        u"x = " + Repeat(u"function { return ", deep) + Repeat(u"; }", deep) + u";",
        u"x = " + Repeat(u"a if ", deep) + u"1;",
        u"x = " + Repeat(u"a incontextof ", deep) + u"1;",
        u"x = " + Repeat(u"(", deep),
    };
    for (const std::u16string& text : texts) {
        const tFailure failure = Failure(text);
        EXPECT_EQ(failure.Message, u"memory exhausted") << Utf8(text.substr(0, 20));
    }
    // Nesting well inside the bound compiles.
    const int fine = tZORParser::MaximumNesting / 2;
    EXPECT_EQ(Failure(u"x = " + Repeat(u"(", fine) + u"y" + Repeat(u")", fine) + u";").Message,
              u"");
    EXPECT_EQ(Failure(Repeat(u"{", fine) + Repeat(u"}", fine)).Message, u"");
}

TEST_F(tParserTest, ConstLiteralsAreBuiltWhileParsing) {
    // The whole nested literal is one constant: no code builds it at run time.
    EXPECT_EQ(
        Compile(u"x = (const) [1, -2, \"a\", +\"5\", void, (const) %[\"k\", 3, 4, (const) []]];"),
        (tForms{"const %1, *0", "spd %-2.*1, %1", "srv %0", "ret"}));
    const tZORVariant& array = Block_->TopLevel()->DataArea()[0];
    ASSERT_TRUE(array.IsObject());
    // A wrong count has to stop the test, because the elements are copied into an array of exactly
    // six below.
    ASSERT_EQ(ArrayElementCount(array.AsObjectClosure().Object), 6);
    tZORVariant elements[6];
    CopyOutArrayElements(array.AsObjectClosure().Object, elements);
    EXPECT_EQ(elements[0].AsInteger(), 1);
    EXPECT_EQ(elements[1].AsInteger(), -2);
    EXPECT_EQ(std::u16string(elements[2].ToString().Text()), u"a");
    // The unary plus turned the string "5" into a number while parsing, so the type is checked
    // before the value.
    ASSERT_TRUE(elements[3].IsInteger());
    EXPECT_EQ(elements[3].AsInteger(), 5);
    EXPECT_TRUE(elements[4].IsVoid());
    ASSERT_TRUE(elements[5].IsObject());
    iZORDispatch2* dictionary = elements[5].AsObjectClosure().Object;
    tZORVariant member;
    ASSERT_TRUE(dictionary->MemberGet(0, u"k", nullptr, &member, dictionary).Succeeded());
    EXPECT_EQ(member.AsInteger(), 3);
    // The number 4 given as a key is found under the member name "4", and its value is the nested
    // empty array.
    ASSERT_TRUE(dictionary->MemberGet(0, u"4", nullptr, &member, dictionary).Succeeded());
    ASSERT_TRUE(member.IsObject());
    EXPECT_EQ(ArrayElementCount(member.AsObjectClosure().Object), 0);

    const char16_t* const accepted[] = {u"x = (const) [];", u"x = (const) %[];",
                                        u"x = (const) %[, \"a\", 1];"};
    for (const char16_t* text : accepted)
        EXPECT_EQ(Failure(text).Message, u"") << Utf8(text);
    // Constant literals are stricter than ordinary ones: a bracketed "(1)" is no constant element,
    // "a: 1" is no key form here, and a trailing comma is refused although a leading one passes in
    // a dictionary.
    const char16_t* const rejected[] = {
        u"x = (const) [a];",           u"x = (const) [,];",      u"x = (const) [1, ];",
        u"x = (const) [- a];",         u"x = (const) [(1)];",    u"x = (const) %[a: 1];",
        u"x = (const) %[\"a\", 1, ];", u"x = (const) %[\"a\"];", u"x = (const) %[,];",
    };
    for (const char16_t* text : rejected)
        EXPECT_EQ(Failure(text).Message, SyntaxErrorText) << Utf8(text);
}

TEST_F(tParserTest, RecoveryLeavesTheContextsABrokenStatementOpened) {
    // The function whose head failed is left again (recovery then skips to the first ";"), so
    // "y = 2;" belongs to the top level, after the hoisted registration of g.
    EXPECT_EQ(Failure(u"function g(a b) { } x = 1; y = 2;").Position, 14);
    // Slots *0 and *1 serve the registration of g; the store of 2 into y follows. No code for "x =
    // 1;" appears, because recovery skips as far as its semicolon.
    EXPECT_EQ(Forms(*Block_->TopLevel()),
              (tForms{"const %1, *0", "chgthis %1, %-1", "spds %-1.*1, %1", "cl %1", "const %1, *2",
                      "spd %-2.*3, %1", "srv %0", "ret"}));
    // A literal whose element holds such a function still completes in its own context.
    EXPECT_EQ(Failure(u"x = [function () { function g(a b) { } ; }, 1, [2]]; y = %[k: 3];").Message,
              SyntaxErrorText);
    // Recovery ends at the ";" before the outer function's closing brace, so that brace, the
    // elements 1 and [2] and the statement for y parse without a further error.
    EXPECT_EQ(Block_->ErrorCount(), 1);
}
