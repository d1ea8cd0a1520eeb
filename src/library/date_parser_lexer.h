// Tokens of date strings: numbers, month, weekday and zone names, meridians, single characters.
#pragma once

#include <cstdint>

enum class tZORDateTokenKind {
    End,
    Number,  // Value: the digits, accumulated in 32 bits
    Month,   // Value: 0 = January .. 11 = December
    Weekday, // Value: 0 = Sunday .. 6 = Saturday
    Zone,    // Value: signed HHMM east of UTC
    AM,
    PM,
    Char, // Value: the character, ASCII letters in lower case
};

struct tZORDateToken {
    tZORDateTokenKind Kind;
    int32_t Value;

    bool IsChar(char16_t c) const { return Kind == tZORDateTokenKind::Char && Value == c; }
};

// Reads a NUL-terminated date string token by token. Keywords are matched without regard to
// ASCII case, the longest one that is not followed by a letter; so "Jan." is one token and
// "JANX" none. After a "(" the cursor skips to the next ")", so a comment yields no tokens.
class tZORDateLexer {
public:
    explicit tZORDateLexer(const char16_t* text) : Cursor_(text) {}

    tZORDateToken Next();

private:
    // The keyword token at the cursor, moving past it; false when no keyword fits.
    bool ReadKeyword(tZORDateToken& token);

    const char16_t* Cursor_;
};
