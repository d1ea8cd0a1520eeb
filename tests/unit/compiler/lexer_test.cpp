// The lexer: operators, literals, escapes, embeddable strings, regular expressions, positions,
// errors.
#include "compiler/lexer_test_support.h"

#include <gtest/gtest.h>

namespace {

// Feeds texts to the lexer and compares the tokens, written as one line with spaces between them,
// with an expected line. A recording host collects the errors in a list, so a test can look at
// tokens and errors after the same run. Where something must happen between two tokens, the test
// drives the lexer by hand: it calls NextToken, makes a request such as SuppressKeyword or
// RequestRegExp, and calls NextToken again. In the written tokens a trailing r marks a real
// number, and strings stand in double quotes whatever quotes the source used.
struct tLexCase {
    const char16_t* Text;
    const char* Tokens;
};

void ExpectTokens(const tLexCase& c) {
    tRecordingLexerHost host;
    EXPECT_EQ(LexAll(host, c.Text), c.Tokens) << ZOREncodeUtf8(c.Text);
    // The streamed part is evaluated only when the check fails, so Errors[0] is not read from an
    // empty list.
    EXPECT_TRUE(host.Errors.empty()) << ZOREncodeUtf8(c.Text) << ": " << host.Errors[0].Message;
}

// A text without errors answers "(none)", which cannot be mistaken for an error with an empty
// message.
std::string FirstError(const char16_t* text, bool expressionMode = false) {
    tRecordingLexerHost host;
    LexAll(host, text, expressionMode);
    return host.Errors.empty() ? std::string("(none)") : host.Errors[0].Message;
}

} // namespace

TEST(Lexer, OperatorsTakeTheLongestMatchInTheirOrder) {
    // An operator has to be tried before its own prefixes, or ">>>=" would fall apart into shorter
    // ones. No grammar is applied: a--b gives "--" although no expression can be made of it. "=>"
    // is a second spelling of the comma and is written as one.
    const tLexCase cases[] = {
        {u"a-=b", "a -= b"},
        {u"a--b", "a -- b"},
        {u"a=>b", "a , b"},
        {u"a!==b!=c!d", "a !== b != c ! d"},
        {u"a===b==c=d", "a === b == c = d"},
        {u"&&= && &= & ||= || |= |", "&&= && &= & ||= || |= |"},
        {u">>>= >>> >>= >> >= >", ">>>= >>> >>= >> >= >"},
        {u"<<= <-> <= << <", "<<= <-> <= << <"},
        {u"a\\=b\\c", "a \\= b \\ c"},
        {u"x++ + ++y", "x ++ + ++ y"},
        {u"%= % *= * ^= ^ /= /", "%= % *= * ^= ^ /= /"},
        {u"f(...) a.b", "f ( ... ) a . b"},
        {u"?:;,~#$[]{}", "? : ; , ~ # $ [ ] { }"},
    };
    for (const tLexCase& c : cases)
        ExpectTokens(c);
}

TEST(Lexer, ReservedWordsAndTheirConstants) {
    // true and false arrive as the integers 1 and 0, NaN and Infinity as reals. A reserved word
    // counts only as a whole and in its exact case: true1 stays one name, and While keeps its
    // capital, where a keyword would be written in lower case.
    const tLexCase cases[] = {
        {u"true false null void", "1 0 null void"},
        {u"NaN Infinity", "nanr infr"},
        {u"true1 _x1 \u3042i", "true1 _x1 \u3042i"},
        // The text's line marker (U+FFFF, also the "\r" of "\r\n") is dropped from a name.
        {u"ab\uFFFFcd x\r\ny", "abcd x y"},
        {u"export import enum goto private public protected synchronized finally in static",
         "export import enum goto private public protected synchronized finally in static"},
        {u"incontextof instanceof isvalid invalidate octet",
         "incontextof instanceof isvalid invalidate octet"},
        {u"While IF", "While IF"},
    };
    for (const tLexCase& c : cases)
        ExpectTokens(c);
}

TEST(Lexer, EveryReservedWordIsReserved) {
    const char16_t* const words[] = {
        u"break",    u"continue", u"const",        u"catch",       u"class",      u"case",
        u"debugger", u"default",  u"delete",       u"do",          u"extends",    u"export",
        u"enum",     u"else",     u"function",     u"finally",     u"false",      u"for",
        u"global",   u"getter",   u"goto",         u"incontextof", u"invalidate", u"instanceof",
        u"isvalid",  u"import",   u"int",          u"in",          u"if",         u"null",
        u"new",      u"octet",    u"protected",    u"property",    u"private",    u"public",
        u"return",   u"real",     u"synchronized", u"switch",      u"static",     u"setter",
        u"string",   u"super",    u"typeof",       u"throw",       u"this",       u"true",
        u"try",      u"void",     u"var",          u"while",       u"NaN",        u"Infinity",
        u"with"};
    // Ties the list to the lexer's own count, so a reserved word added there without an entry here
    // stops the build.
    static_assert(sizeof(words) / sizeof(words[0]) == ZORKeywordCount);
    for (const char16_t* word : words) {
        tRecordingLexerHost host;
        tZORScriptText source(word);
        tZORLexer lexer(host, source, false, false);
        int32_t index;
        const int32_t code = lexer.NextToken(index);
        EXPECT_NE(code, tkIdentifier) << ZOREncodeUtf8(word);
        // Words such as true and NaN share the constant's token code, which therefore has no
        // single spelling to compare.
        if (code != tkConstant) {
            EXPECT_STREQ(ZORTokenText(code), ZOREncodeUtf8(word).c_str());
        }
        EXPECT_EQ(lexer.NextToken(index), tkEndOfText);
    }
}

TEST(Lexer, SuppressedKeywordIsAnIdentifierOnce) {
    tRecordingLexerHost host;
    tZORScriptText source(u"obj.if if");
    tZORLexer lexer(host, source, false, false);
    int32_t index;
    EXPECT_EQ(lexer.NextToken(index), tkIdentifier);
    EXPECT_EQ(lexer.NextToken(index), tkDot);
    // The request must come after the dot has been read and before the next token is, and it is
    // used up by that token. The first "if" becomes a name; the second is a keyword again.
    lexer.SuppressKeyword();
    ASSERT_EQ(lexer.NextToken(index), tkIdentifier);
    EXPECT_EQ(DescribeToken(lexer, tkIdentifier, index), "if");
    EXPECT_EQ(lexer.NextToken(index), tkIf);
}

// Neighbouring literals join only if they use the same quote and nothing but white space or line
// ends lies between them; a comment keeps them apart. By the same rule 'it''s' is two literals
// joined to "its", not an escaped quote. Line ends inside a literal, "\r\n" or a lone "\r", are
// read as "\n".
TEST(Lexer, StringLiteralsJoinAndDecodeEscapes) {
    // \x takes up to four hexadecimal digits: \x41BC is one character, while \x41! stops at the
    // "!" and gives "A". Digits after a backslash are octal, so \012 is 10, a line feed, and \0101
    // is 65, "A". \0 and an \x without digits add nothing, and an unknown escape such as \q stands
    // for the letter itself.
    const tLexCase cases[] = {
        {u"\"ab\" 'cd'", "\"ab\" \"cd\""},
        {u"\"ab\"  \"cd\"", "\"abcd\""},
        {u"'ab'\n'cd'", "\"abcd\""},
        {u"\"ab\" /* c */ \"cd\"", "\"ab\" \"cd\""},
        {u"\"\\x41BC\"", "\"\u41BC\""},
        {u"\"\\x41!\"", "\"A!\""},
        {u"\"\\X4a\"", "\"J\""},
        {u"\"\\012|\\0101\"", "\"\n|A\""},
        {u"\"a\\0b\\x\"", "\"ab\""},
        {u"\"\\a\\b\\f\\n\\r\\t\\v\"", "\"\a\b\f\n\r\t\v\""},
        {u"\"\\q\\\\\\\"\\'\"", "\"q\\\"'\""},
        {u"'it''s'", "\"its\""},
        {u"\"\"", "\"\""},
        {u"\"x\r\ny\" 'a\rb'", "\"x\ny\" \"a\nb\""},
    };
    for (const tLexCase& c : cases)
        ExpectTokens(c);
}

TEST(Lexer, NumbersAreReadByTheNumberReader) {
    // An exponent or a point makes a number real, even a hexadecimal one. In 08 the leading 0
    // starts an octal number that cannot contain 8, so two numbers result. 1.5.x ends its number
    // at the second point, which leaves a member access.
    const tLexCase cases[] = {
        {u"1e3 1000 0x10 0x10.0 0.5 .5", "1000r 1000 16 16r 0.5r 0.5r"},
        {u"08", "0 8"},
        {u"1.5.x", "1.5r . x"},
    };
    for (const tLexCase& c : cases)
        ExpectTokens(c);
    EXPECT_EQ(FirstError(u"x = 0x;"), "数値として解釈できません");
}

TEST(Lexer, OctetLiterals) {
    // A comma ends a byte but white space does not: "1, 2" gives 01 02, while "1 2" gives the
    // single byte 12. A lone digit is the low half, so "a" is 0A. Comments and characters that are
    // no hexadecimal digits are skipped, which is how 1, a comment and G3 make 13.
    const tLexCase cases[] = {
        {u"<%%>", "<%%>"},           {u"<%0102%>", "<%0102%>"},
        {u"<% 1, 2 %>", "<%0102%>"}, {u"<% 1 2 %>", "<%12%>"},
        {u"<% a %>", "<%0A%>"},      {u"<% fF /* 00 */ 1\n// 22\nG3 %>", "<%FF13%>"},
        {u"a<b", "a < b"},
    };
    for (const tLexCase& c : cases)
        ExpectTokens(c);
    EXPECT_EQ(FirstError(u"<% 01"),
              "文字列定数/正規表現/オクテット即値が終わらないままスクリプトの終端に達しました");
}

TEST(Lexer, CommentsNestAndMayEndTheText) {
    const tLexCase cases[] = {
        {u"a /*a/*b*/c*/ b", "a b"},
        {u"a // rest\nb // end", "a b"},
        {u"a/**/b", "a b"},
    };
    for (const tLexCase& c : cases)
        ExpectTokens(c);
    EXPECT_EQ(FirstError(u"a /* x"), "コメントが終わらないままスクリプトの終端に達しました");
    // The single closing mark ends only the inner comment, so the outer one is still open at the
    // end of the text.
    EXPECT_EQ(FirstError(u"a /* /* x */"), "コメントが終わらないままスクリプトの終端に達しました");
}

TEST(Lexer, InterpreterLineIsACommentOnlyInScripts) {
    tRecordingLexerHost host;
    EXPECT_EQ(LexAll(host, u"#!/usr/bin/zor2\nx"), "x");
    // In expression mode, as after a leading space below, "#" and "!" are read as ordinary
    // operators.
    EXPECT_EQ(LexAll(host, u"#!x", true), "# ! x ;");
    EXPECT_EQ(LexAll(host, u" #!x"), "# ! x");
    EXPECT_TRUE(host.Errors.empty());
}

TEST(Lexer, ExpressionModeAppendsASemicolonAndMayStartWithReturn) {
    tRecordingLexerHost host;
    EXPECT_EQ(LexAll(host, u"a+1", true, true), "return a + 1 ;");
    EXPECT_EQ(LexAll(host, u"a+1", true, false), "a + 1 ;");
    // The wish for a leading return has no effect outside expression mode.
    EXPECT_EQ(LexAll(host, u"a+1", false, true), "a + 1");
}

TEST(Lexer, EmbeddableStringsBecomeConcatenations) {
    // Each embedded expression is wrapped in string(...) and added to the literal parts. Empty
    // parts are left out, except when nothing else would stand between the parentheses. "&" runs
    // to a ";" and "${" to a "}", but neither ends inside nested brackets: in &f(a;b); the first
    // ";" belongs to the call. A "$" without a brace is plain text, as is an escaped "&". A joined
    // second literal may embed expressions too.
    const tLexCase cases[] = {
        {u"@\"a&x;b\"", "( \"a\" + string ( x ) + \"b\" )"},
        {u"@\"\"", "( \"\" )"},
        {u"@ 'plain'", "( \"plain\" )"},
        {u"@\"&x;\"", "( string ( x ) )"},
        {u"@\"&x;&y;\"", "( string ( x ) + string ( y ) )"},
        {u"@\"${a[1]}-${f({})}\"", "( string ( a [ 1 ] ) + \"-\" + string ( f ( { } ) ) )"},
        {u"@\"&f(a;b);\"", "( string ( f ( a ; b ) ) )"},
        {u"@\"\\&$x$\"", "( \"&$x$\" )"},
        {u"@\"a&@\"<&b;>\";c\"", "( \"a\" + string ( ( \"<\" + string ( b ) + \">\" ) ) + \"c\" )"},
        {u"@\"a\" \"b&c;\"", "( \"ab\" + string ( c ) )"},
        {u"x = @'v=${v}';", "x = ( \"v=\" + string ( v ) ) ;"},
    };
    for (const tLexCase& c : cases)
        ExpectTokens(c);
    EXPECT_EQ(FirstError(u"@x"), "不正な文字です : '@'");
    EXPECT_EQ(FirstError(u"@\"abc"),
              "文字列定数/正規表現/オクテット即値が終わらないままスクリプトの終端に達しました");
}

TEST(Lexer, RegularExpressionOnRequest) {
    struct tCase {
        const char16_t* Text;
        const char* Pattern;
    };
    // In the written form the flags stand before the pattern. An escaped slash does not end the
    // pattern and keeps its backslash. Flags stop at the first letter that is none, so /a/Gi has
    // no flags and Gi is left for the next token.
    const tCase cases[] = {
        {u"x = /ab+/g;", "re://g/ab+"},   {u"x = /a+b/gi;", "re://gi/a+b"},
        {u"x = /=a/;", "re:///=a"},       {u"x = /=/;", "re:///="},
        {u"x = /a\\/b/;", "re:///a\\/b"}, {u"x = /a/Gi;", "re:///a"},
    };
    for (const tCase& c : cases) {
        tRecordingLexerHost host;
        tZORScriptText source(c.Text);
        tZORLexer lexer(host, source, false, false);
        int32_t index;
        ASSERT_EQ(lexer.NextToken(index), tkIdentifier);
        ASSERT_EQ(lexer.NextToken(index), tkAssign);
        const int32_t slash = lexer.NextToken(index);
        // A pattern starting with "=" is first read as "/=". The request has to take the "=" back
        // into the pattern, so both tokens are valid starting points.
        ASSERT_TRUE(slash == tkDivide || slash == tkDivideAssign);
        lexer.RequestRegExp();
        const int32_t code = lexer.NextToken(index);
        EXPECT_EQ(DescribeToken(lexer, code, index), c.Pattern) << ZOREncodeUtf8(c.Text);
        EXPECT_NE(lexer.NextToken(index), tkEndOfText);
        EXPECT_TRUE(host.Errors.empty());
    }
    tRecordingLexerHost host;
    tZORScriptText source(u"/abc");
    tZORLexer lexer(host, source, false, false);
    int32_t index;
    ASSERT_EQ(lexer.NextToken(index), tkDivide);
    lexer.RequestRegExp();
    EXPECT_EQ(lexer.NextToken(index), tkEndOfText);
    ASSERT_EQ(host.Errors.size(), 1u);
}

TEST(Lexer, ErrorsAreReportedOnceAndEndTheStream) {
    tRecordingLexerHost host;
    tZORScriptText source(u"a \x01 b");
    tZORLexer lexer(host, source, false, false);
    host.Lexer = &lexer;
    int32_t index;
    EXPECT_EQ(lexer.NextToken(index), tkIdentifier);
    EXPECT_EQ(lexer.NextToken(index), tkEndOfText);
    // After an error the lexer stays at the end: another call neither goes on to b nor reports
    // again.
    EXPECT_EQ(lexer.NextToken(index), tkEndOfText);
    ASSERT_EQ(host.Errors.size(), 1u);
    EXPECT_EQ(host.Errors[0].Message, "不正な文字です : '\x01'");
    // The position is that of the offending character: a is at 0, the space at 1.
    EXPECT_EQ(host.Errors[0].Position, 2);
    // Not every letter beyond ASCII can start a name: U+3042 is accepted in an earlier test,
    // U+00E9 is not.
    EXPECT_EQ(FirstError(u"\u00e9"), "不正な文字です : '\u00e9'");
    EXPECT_EQ(FirstError(u"x = \"abc"),
              "文字列定数/正規表現/オクテット即値が終わらないままスクリプトの終端に達しました");
    EXPECT_EQ(FirstError(u"x = \"abc\\"),
              "文字列定数/正規表現/オクテット即値が終わらないままスクリプトの終端に達しました");
}

TEST(Lexer, PositionsStandJustBehindTheLastToken) {
    tRecordingLexerHost host;
    // The "\r" of "\r\n" is invisible: the cursor never stops on it.
    tZORScriptText source(u"ab  +\r\n  'c' \"d\"");
    tZORLexer lexer(host, source, false, false);
    int32_t index;
    // Behind "+" stands the "\r" at 5, so the cursor shows 6. After 'c', which ends at 11, the
    // lexer has already passed the space in search of a literal to join and rests at 13, on a
    // quote of the other kind. "d" then ends the text at 16.
    const int32_t expected[] = {2, 6, 13, 16};
    for (int32_t position : expected) {
        ASSERT_NE(lexer.NextToken(index), tkEndOfText);
        EXPECT_EQ(lexer.CurrentPosition(), position);
    }
}

TEST(Lexer, ReadsTheTextInPlaceAndGivesItBackAsItWas) {
    // The U+FFFF in the script is the very unit the lexer uses as its line marker, so it must come
    // back as itself and not as a "\r".
    const std::u16string script = u"#!run\r\na\rb\r\n\xFFFF c";
    const std::u16string expression = u"1 +\r\n2";
    for (bool expressionMode : {false, true}) {
        tZORScriptText text(expressionMode ? expression : script);
        {
            // The lexer's life ends with this block, before the text is compared; until then the
            // text need not be in its first state.
            tRecordingLexerHost host;
            tZORLexer lexer(host, text, expressionMode, false);
            int32_t index;
            while (lexer.NextToken(index) != tkEndOfText) {
            }
            EXPECT_TRUE(host.Errors.empty());
        }
        EXPECT_EQ(std::u16string_view(text.Units(), text.Size()),
                  expressionMode ? expression : script);
    }
    tRecordingLexerHost host;
    EXPECT_EQ(LexAll(host, u"#!run\r\na\rb\r\n\xFFFF c"), "a b c");
    EXPECT_EQ(LexAll(host, u"1 +\r\n2", true), "1 + 2 ;");
}
