// How far a text typed at the prompt is from a finished input: open brackets, strings, comments.
#pragma once

#include <string_view>

struct tZORInputShape {
    // A bracket, brace or parenthesis, a string, an octet literal or a block comment is open:
    // the input goes on on the next line.
    bool Open = false;
    // Code follows a ";" outside every bracket: the input holds more than one statement.
    bool SeveralStatements = false;
};

// Scans UTF-8 script text the way the lexer reads it: quotes with backslash escapes, "//" and
// nesting "/*" comments, "<% %>" octets. Embeddable strings count as plain strings and "/" is
// never a regular expression. More closers than openers count as finished (the compiler then
// reports the error).
[[nodiscard]] tZORInputShape ZORScanInput(std::string_view text);
