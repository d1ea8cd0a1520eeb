// The numeric text reader: every form it accepts, where it stops, and what it refuses.
#include "values/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Runs ParseNumberText on one text at a time and keeps the three things a test checks: whether it
// accepted the text, the value, and what it left unread. ReadNumber fills this struct, and the
// tables compare it with the expected value and rest. Integer and real results are told apart by
// the variant's type, so 1 and 1.0 are different outcomes.
struct Read {
    bool ok;
    tZORVariant value;
    std::u16string rest;
};

Read ReadNumber(const char16_t* text) {
    Read r;
    const char16_t* cursor = text;
    r.ok = ParseNumberText(cursor, r.value);
    // The parser moves the cursor past what it used. After a refusal rest is left empty, so these
    // tests say nothing about where the cursor stands then.
    r.rest = r.ok ? cursor : u"";
    return r;
}

} // namespace

// A leading 0 means octal: 017 is 8 + 7 = 15, while 08 stops after the 0 because 8 is no octal
// digit. Decimal values wrap at 64 bits, so 2^64 + 1 reads as 1. An exponent letter without digits
// is left unread, as in 1e.
TEST(NumberReader, IntegersInEveryBase) {
    struct Case {
        const char16_t* text;
        int64_t expected;
        const char16_t* rest;
    } cases[] = {
        {u"0", 0, u""},
        {u"42", 42, u""},
        {u"0b101", 5, u""},
        {u"0B11x", 3, u"x"},
        {u"017", 15, u""},
        {u"08", 0, u"8"},
        {u"0x1F", 31, u""},
        {u"0XffZ", 255, u"Z"},
        {u"0xFFFFFFFFFFFFFFFFF", -1, u""}, // 17 digits: the first is shifted out
        {u"0x10000000000000001", 1, u""},
        {u"9223372036854775808", INT64_MIN, u""}, // wraps
        {u"18446744073709551617", 1, u""},
        {u"true", 1, u""},
        {u"false)", 0, u")"},
        {u"-0x10", -16, u""},
        {u"- 5", -5, u""},
        {u"+\t7", 7, u""},
        {u"-9223372036854775808", INT64_MIN, u""},
        {u"12abc", 12, u"abc"},
        {u"1e", 1, u"e"},
        {u"0x3p", 3, u"p"},
    };
    for (const Case& c : cases) {
        Read r = ReadNumber(c.text);
        ASSERT_TRUE(r.ok) << std::string(c.text,
                                         c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_TRUE(r.value.IsInteger());
        EXPECT_EQ(r.value.AsInteger(), c.expected);
        EXPECT_EQ(r.rest, c.rest);
    }
}

// Fractions follow the base: 01.4 is 1 + 4/8, and 0x0.01p4 is 1/256 * 16 = 1/16. The long run of
// ones has 57 bits; keeping the top 53 drops four ones, where rounding would carry up to 2^57.
// Below 2^-1022 a hex real becomes 0.
TEST(NumberReader, Reals) {
    struct Case {
        const char16_t* text;
        double expected;
        const char16_t* rest;
    } cases[] = {
        {u"0x1.8p1", 3.0, u""},
        {u"01.4", 1.5, u""},
        {u"0b1.1", 1.5, u""},
        {u"0x.8", 0.5, u""},
        {u"0x0.01p4", 1.0 / 16, u""},
        {u"0x1p-1022", std::ldexp(1.0, -1022), u""},
        {u"0x1p-1023", 0.0, u""},
        {u"0x1p1023", std::ldexp(1.0, 1023), u""},
        {u"0x1FFFFFFFFFFFFFFp0", 0x1FFFFFFFFFFFFFp4, u""}, // cut to 53 bits, not rounded
        {u"0x1.4000000000000p1", 2.5, u""},
        {u"-0x1.0000000000000p0", -1.0, u""},
        {u"1e3", 1000.0, u""},
        {u"2.5", 2.5, u""},
        {u"0.5x", 0.5, u"x"},
        {u".25", 0.25, u""},
        {u"1.", 1.0, u""},
        {u"1e- 2", 0.01, u""},
        {u"1E +2;", 100.0, u";"},
        {u"1.5.5", 1.5, u".5"},
        {u"0e5", 0.0, u""},
        {u"1e999", std::numeric_limits<double>::infinity(), u""},
        {u"1e-999", 0.0, u""},
        {u"0.1", 0.1, u""},
        {u"Infinity", std::numeric_limits<double>::infinity(), u""},
        {u"-Infinity", -std::numeric_limits<double>::infinity(), u""},
    };
    for (const Case& c : cases) {
        Read r = ReadNumber(c.text);
        std::string label(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        ASSERT_TRUE(r.ok) << label;
        EXPECT_TRUE(r.value.IsReal()) << label;
        EXPECT_EQ(r.value.AsReal(), c.expected) << label;
        EXPECT_EQ(r.rest, c.rest) << label;
    }
    Read inf = ReadNumber(u"0x1p1024");
    EXPECT_TRUE(std::isinf(inf.value.AsReal()));
    // NaN is unequal even to itself, so the table's EXPECT_EQ could not check it.
    Read nan = ReadNumber(u"NaN");
    EXPECT_TRUE(std::isnan(nan.value.AsReal()));
    // -0.0 equals 0.0, so just the sign bit shows that the minus was kept.
    Read negative = ReadNumber(u"-0.0");
    EXPECT_TRUE(std::signbit(negative.value.AsReal()));
}

// A word must end where an identifier would, so true_ fails although false followed by a bracket
// is accepted. Blanks may follow a sign but not come first.
TEST(NumberReader, Refusals) {
    for (const char16_t* text : {u"", u"x", u"0x", u"0xg", u"0b", u"0p1", u"-", u"+ ", u"--1",
                                 u"trueish", u"true_", u"NaNa", u"Infinity\x4E00", u".", u" 12"})
        EXPECT_FALSE(ReadNumber(text).ok)
            << std::string(text, text + std::char_traits<char16_t>::length(text));
}

TEST(NumberReader, VeryLongDecimal) {
    std::u16string digits(100000, u'1');
    // The fraction makes this a real, so the value overflows to infinity instead of wrapping as an
    // integer would.
    Read r = ReadNumber((digits + u".5").c_str());
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(std::isinf(r.value.AsReal()));
}
