// The date-string lexer and its keyword table.
#include "library/date_parser_lexer.h"

#include <cctype>

namespace {

// A row of the table that ReadKeyword scans from top to bottom for each candidate word, copying
// Kind and Value unchanged into the token. The rows may stand in any order, because the longest
// match wins rather than the first. Text has to be upper case since MatchLength folds only the
// date string, not the keyword.
struct tKeyword {
    const char* Text; // upper case
    tZORDateTokenKind Kind;
    int32_t Value;
};

constexpr tZORDateTokenKind kMonth = tZORDateTokenKind::Month;
constexpr tZORDateTokenKind kWeekday = tZORDateTokenKind::Weekday;
constexpr tZORDateTokenKind kZone = tZORDateTokenKind::Zone;

// clang-format off
constexpr tKeyword kKeywords[] = {
    {"AM", tZORDateTokenKind::AM, 0},
    {"PM", tZORDateTokenKind::PM, 0},

    {"JAN", kMonth, 0}, {"JAN.", kMonth, 0}, {"JANUARY", kMonth, 0},
    {"FEB", kMonth, 1}, {"FEB.", kMonth, 1}, {"FEBRUARY", kMonth, 1},
    {"MAR", kMonth, 2}, {"MAR.", kMonth, 2}, {"MARCH", kMonth, 2},
    {"APR", kMonth, 3}, {"APR.", kMonth, 3}, {"APRIL", kMonth, 3},
    {"MAY", kMonth, 4},
    {"JUN", kMonth, 5}, {"JUN.", kMonth, 5}, {"JUNE", kMonth, 5},
    {"JU", kMonth, 5}, {"JU.", kMonth, 5},
    {"JUL", kMonth, 6}, {"JUL.", kMonth, 6}, {"JULY", kMonth, 6},
    {"AUG", kMonth, 7}, {"AUG.", kMonth, 7}, {"AUGUST", kMonth, 7},
    {"SEP", kMonth, 8}, {"SEP.", kMonth, 8}, {"SEPT", kMonth, 8},
    {"SEPT.", kMonth, 8}, {"SEPTEMBER", kMonth, 8},
    {"OCT", kMonth, 9}, {"OCT.", kMonth, 9}, {"OCTOBER", kMonth, 9},
    {"NOV", kMonth, 10}, {"NOV.", kMonth, 10}, {"NOVEMBER", kMonth, 10},
    {"DEC", kMonth, 11}, {"DEC.", kMonth, 11}, {"DECEMBER", kMonth, 11},

    {"SUN", kWeekday, 0}, {"SUN.", kWeekday, 0}, {"SUNDAY", kWeekday, 0},
    {"MON", kWeekday, 1}, {"MON.", kWeekday, 1}, {"MONDAY", kWeekday, 1},
    {"TUE", kWeekday, 2}, {"TUE.", kWeekday, 2}, {"TUES", kWeekday, 2},
    {"TUES.", kWeekday, 2}, {"TUESDAY", kWeekday, 2},
    {"WED", kWeekday, 3}, {"WED.", kWeekday, 3}, {"WEDNESDAY", kWeekday, 3},
    {"THU", kWeekday, 4}, {"THU.", kWeekday, 4}, {"THURS", kWeekday, 4},
    {"THURS.", kWeekday, 4}, {"THURSDAY", kWeekday, 4},
    {"FRI", kWeekday, 5}, {"FRI.", kWeekday, 5}, {"FRIDAY", kWeekday, 5},
    {"SAT", kWeekday, 6}, {"SAT.", kWeekday, 6}, {"SATURDAY", kWeekday, 6},

    {"A", kZone, -100},     {"ACSST", kZone, 1030}, {"ACST", kZone, 930},
    {"ADT", kZone, -300},   {"AESST", kZone, 1100}, {"AEST", kZone, 1000},
    {"AHST", kZone, -1000}, {"AST", kZone, -400},   {"AWSST", kZone, 900},
    {"AWST", kZone, 800},   {"BST", kZone, 100},    {"BT", kZone, 300},
    {"CADT", kZone, 1030},  {"CAST", kZone, 930},   {"CAT", kZone, -1000},
    {"CCT", kZone, 800},    {"CDT", kZone, -500},   {"CET", kZone, 100},
    {"CETDST", kZone, 200}, {"CST", kZone, -600},   {"DNT", kZone, 100},
    {"EAST", kZone, 1000},  {"EDT", kZone, -400},   {"EET", kZone, 200},
    {"EETDST", kZone, 300}, {"EST", kZone, -500},   {"FST", kZone, 100},
    {"FWT", kZone, 200},    {"GMT", kZone, 0},      {"GST", kZone, 1000},
    {"HDT", kZone, -900},   {"IDLE", kZone, 1200},  {"IDLW", kZone, -1200},
    {"IST", kZone, 200},    {"IT", kZone, 330},     {"JST", kZone, 900},
    {"JT", kZone, 730},     {"KST", kZone, 900},    {"LIGT", kZone, 1000},
    {"M", kZone, -1200},    {"MDT", kZone, -600},   {"MEST", kZone, 200},
    {"MET", kZone, 100},    {"METDST", kZone, 200}, {"MEWT", kZone, 100},
    {"MEZ", kZone, 100},    {"MST", kZone, -700},   {"MT", kZone, 830},
    {"N", kZone, 100},      {"NDT", kZone, -230},   {"NFT", kZone, -330},
    {"NOR", kZone, 100},    {"NST", kZone, -330},   {"NT", kZone, -1100},
    {"NZDT", kZone, 1300},  {"NZST", kZone, 1200},  {"NZT", kZone, 1200},
    {"PDT", kZone, -700},   {"PST", kZone, -800},   {"SADT", kZone, 1030},
    {"SAST", kZone, 930},   {"SET", kZone, 100},    {"SST", kZone, 200},
    {"SWT", kZone, 100},    {"UT", kZone, 0},       {"UTC", kZone, 0},
    {"WADT", kZone, 800},   {"WAST", kZone, 700},   {"WAT", kZone, -100},
    {"WDT", kZone, 900},    {"WET", kZone, 0},      {"WETDST", kZone, 100},
    {"WST", kZone, 800},    {"Y", kZone, 1200},     {"YDT", kZone, -800},
    {"Z", kZone, 0},
};
// clang-format on

bool IsSpace(char16_t c) {
    // The bound comes first because std::isspace is defined only for values that fit an unsigned
    // char. A wide space such as U+3000 is therefore not skipped.
    return c < 256 && std::isspace(c);
}
bool IsLetter(char16_t c) {
    // Code units from 256 up all count as letters and never reach std::isalpha, which could not
    // take them. A keyword directly followed by such a character is thus not recognised, while the
    // terminating NUL is no letter and lets a keyword end the text.
    return c >= 256 || std::isalpha(c);
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
char16_t ToUpperAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? c - (u'a' - u'A') : c;
}
char16_t ToLowerAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c;
}

// The length of the keyword when the text begins with it, ignoring ASCII case; else 0.
int32_t MatchLength(const char16_t* text, const char* keyword) {
    // No text length is needed: the terminating NUL differs from every keyword character, so the
    // comparison stops there and never reads beyond it.
    int32_t i = 0;
    for (; keyword[i]; ++i) {
        if (ToUpperAscii(text[i]) != static_cast<char16_t>(keyword[i])) return 0;
    }
    return i;
}

} // namespace

// Leaves both the token and the cursor unchanged when nothing fits, so Next can go on to read a
// single character at the same place.
bool tZORDateLexer::ReadKeyword(tZORDateToken& token) {
    int32_t best = 0;
    for (const tKeyword& keyword : kKeywords) {
        int32_t length = MatchLength(Cursor_, keyword.Text);
        // The letter test rejects a keyword that is only the start of a longer word. For "Sept.
        // 5", "SEP" fails because "t" follows, "SEPT" is accepted with length 4, and "SEPT." then
        // replaces it with length 5. Digits and signs may follow directly, so "GMT+0900" yields
        // the zone, "+" and 900.
        if (length > best && !IsLetter(Cursor_[length])) {
            best = length;
            token = {keyword.Kind, keyword.Value};
        }
    }
    Cursor_ += best;
    return best > 0;
}

tZORDateToken tZORDateLexer::Next() {
    while (IsSpace(*Cursor_))
        ++Cursor_;
    // The cursor stays on the NUL, so further calls keep answering End; tDateGrammar relies on
    // this when its two-token lookahead runs past the last token.
    if (!*Cursor_) return {tZORDateTokenKind::End, 0};

    if (IsDigit(*Cursor_)) {
        // Unsigned arithmetic makes a long run of digits wrap instead of overflowing: 4294967297
        // yields 1. Leading zeros leave no trace, so "0900" and "900" are the same token.
        uint32_t value = 0;
        for (; IsDigit(*Cursor_); ++Cursor_)
            value = value * 10 + (*Cursor_ - u'0');
        return {tZORDateTokenKind::Number, static_cast<int32_t>(value)};
    }

    tZORDateToken token{};
    if (ReadKeyword(token)) return token;

    // Consumes one character, so every call before the end makes progress. An unknown word comes
    // out piece by piece, with keywords tried again at each later letter.
    const char16_t c = *Cursor_++;
    // Stops on the ")" without taking it, so that ParseZone receives it as the next token. An
    // unclosed comment runs to the NUL, and the End token found there makes ParseZone raise
    // ZORCannotParseDate.
    if (c == u'(') {
        while (*Cursor_ && *Cursor_ != u')')
            ++Cursor_;
    }
    return {tZORDateTokenKind::Char, ToLowerAscii(c)};
}
