// The prompt's scan of typed text: what keeps an input open, what makes it several statements.
#include "host/input_scanner.h"

#include <gtest/gtest.h>

// Feeds typed text to ZORScanInput and checks the two answers a prompt needs: whether to wait for
// more lines, and whether the text holds more than one statement. Both depend on skipping brackets
// and semicolons inside strings and comments.
TEST(InputScanner, OpenBracketsStringsOctetsAndCommentsKeepTheInputGoing) {
    struct tCase {
        const char* Text;
        bool Open;
    } const cases[] = {
        {"1 + 2", false},
        {"class A {", true},
        {"class A {\n function f() { return [1, (2\n", true},
        {"class A {\n function f() { return [1, (2)]; }\n}", false},
        {"f(1,", true},
        {"\"open string", true},
        {"'it\\'s' + \"a { b\"", false},
        {"\"a\\\"", true},
        {"/* comment", true},
        {"/* outer /* inner */ still open", true},
        {"/* outer /* inner */ closed */ x", false},
        {"x // a line comment with { and \"", false},
        {"<% 01 02", true},
        {"<% 01 02 %> + 1", false},
        {"}", false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(ZORScanInput(c.Text).Open, c.Open) << c.Text;
}

TEST(InputScanner, CodeAfterASemicolonOutsideBracketsIsSeveralStatements) {
    // A semicolon counts only when code follows it: a comment or another semicolon does not. Those
    // in a `for` header, a function body or a string are ignored.
    struct tCase {
        const char* Text;
        bool Several;
    } const cases[] = {
        {"f();", false},
        {"f();  // done\n", false},
        {"f();;", false},
        {"f(); g()", true},
        {"for (i = 0; i < 3; i++) x", false},
        {"function f() { a; b; }", false},
        {"\"a; b\"", false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(ZORScanInput(c.Text).SeveralStatements, c.Several) << c.Text;
}
