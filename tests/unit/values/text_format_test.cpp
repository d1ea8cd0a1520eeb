// Text forms of values, formatting, placeholder filling and the simple text readers.
#include "values/text_format.h"

#include "value_test_support.h"

#include <zor2/text.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Pins down the exact text that each formatter produces and the value that each simple reader
// returns. Most tests walk a local table of inputs and expected results, with Text turning a
// handle into a standard string for the comparison. The expected forms are fixed regardless of the
// platform's own printf, such as exponents of three digits and signed zeros. Where a result should
// be the very same string, block addresses are compared instead of texts.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(TextFormat, Integers) {
    // The literal 2147483648 does not fit an int, so the smallest int is reached by subtraction.
    // It has no positive counterpart, so simply negating it before writing digits would overflow.
    EXPECT_EQ(Text(IntegerToText(-2147483647 - 1)), u"-2147483648");
    EXPECT_EQ(Text(IntegerToText(0)), u"0");
    EXPECT_EQ(Text(IntegerToText(907)), u"907");
    EXPECT_EQ(Text(Integer64ToText(INT64_MIN)), u"-9223372036854775808");
    EXPECT_EQ(Text(Integer64ToText(INT64_MAX)), u"9223372036854775807");
    EXPECT_EQ(Text(Integer64ToText(-15)), u"-15");
    // Where the digits written in pairs change their count.
    for (int64_t edge : {int64_t{9}, int64_t{10}, int64_t{99}, int64_t{100}, int64_t{101},
                         int64_t{999}, int64_t{1000}, int64_t{1000000000000000000}})
        for (int64_t value : {edge, -edge})
            EXPECT_EQ(ZOREncodeUtf8(Text(Integer64ToText(value))), std::to_string(value));
}

// Up to 15 significant digits are written: 999999999999999 still fits, while 1e15 needs a 16th and
// switches to an exponent. Longer values are rounded, so 123456789012345678 ends in 46. Zero and
// infinity show their sign even when positive, and NaN shows none.
TEST(TextFormat, Reals) {
    struct Case {
        double value;
        std::u16string expected;
    } cases[] = {
        {1.0, u"1"},
        {0.1, u"0.1"},
        {-2.5, u"-2.5"},
        {1e15, u"1e+015"},
        {123456789012345678.0, u"1.23456789012346e+017"},
        {1.5e-5, u"1.5e-005"},
        {0.0001, u"0.0001"},
        {1e100, u"1e+100"},
        {-1e-300, u"-1e-300"},
        {4.9e-324, u"4.94065645841247e-324"},
        {999999999999999.0, u"999999999999999"},
        {1.0 / 3, u"0.333333333333333"},
        {0.0, u"+0.0"},
        {-0.0, u"-0.0"},
        {kNaN, u"NaN"},
        {-kNaN, u"NaN"},
        {kInf, u"+Infinity"},
        {-kInf, u"-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(RealToText(c.value)), c.expected) << c.value;
}

// The fraction has 13 hex digits, enough for all 52 stored bits. For example 2.5 is 1.25 * 2, and
// 0.25 is 4/16, which gives 1.4 followed by zeros and p1.
TEST(TextFormat, HexRealsReadBack) {
    struct Case {
        double value;
        std::u16string expected;
    } cases[] = {
        {2.5, u"0x1.4000000000000p1"},
        {0.75, u"0x1.8000000000000p-1"},
        {-1.0, u"-0x1.0000000000000p0"},
        {0.1, u"0x1.999999999999Ap-4"},
        {std::numeric_limits<double>::max(), u"0x1.FFFFFFFFFFFFFp1023"},
        {std::numeric_limits<double>::denorm_min(), u"0x1.0000000000001p-1023"},
        {-0.0, u"-0.0"},
        {kInf, u"+Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(RealToHexText(c.value)), c.expected) << c.value;
}

// Each byte takes two upper-case digits, with a space between bytes but none at the end; a null
// octet gives an empty text.
TEST(TextFormat, Octets) {
    const uint8_t bytes[] = {0x00, 0x1F, 0xA0};
    tZORVariant octet(bytes, 3);
    EXPECT_EQ(Text(OctetToText(octet.AsOctet())), u"00 1F A0");
    tZORVariant one(bytes + 2, 1);
    EXPECT_EQ(Text(OctetToText(one.AsOctet())), u"A0");
    EXPECT_TRUE(OctetToText(nullptr).IsEmpty());
}

// After a \x escape, a following hex digit is escaped too, or it would be read as part of the
// number: ESC and 1 become \x1b\x31, while g can stay. The \n form ends such a run, so the a
// behind it stays plain. U+007F and Japanese text pass unchanged. The input literals are split
// because C++ reads hex escapes in the same greedy way.
TEST(TextFormat, Escapes) {
    struct Case {
        std::u16string text, expected;
    } cases[] = {
        {u"\x1b"
         u"1",
         u"\\x1b\\x31"},
        {u"\x1b"
         u"g",
         u"\\x1bg"},
        {u"\x1b"
         u"ab\n"
         u"a",
         u"\\x1b\\x61\\x62\\na"},
        {u"\t", u"\\t"},
        {u"\a\b\v\f\r", u"\\a\\b\\v\\f\\r"},
        {u"'\"\\", u"\\'\\\"\\\\"},
        {u"\x01\x7f", u"\\x01\x7f"},
        {u"日本", u"日本"},
        {u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(EscapeText(tZORStringRef(c.text.c_str()))), c.expected);
}

TEST(TextFormat, DebugForms) {
    const uint8_t bytes[] = {0x01, 0x02};
    EXPECT_EQ(Text(ToDebugText(tZORVariant())), u"(void)");
    EXPECT_EQ(Text(ToDebugText(tZORVariant(u"a\"b"))), u"(string)\"a\\\"b\"");
    EXPECT_EQ(Text(ToDebugText(tZORVariant(u""))), u"(string)\"\"");
    EXPECT_EQ(Text(ToDebugText(tZORVariant(bytes, 2))), u"(octet)<% 01 02 %>");
    EXPECT_EQ(Text(ToDebugText(tZORVariant(int64_t{-3}))), u"(int)-3");
    EXPECT_EQ(Text(ToDebugText(tZORVariant(1e20))), u"(real)1e+020");
    // An object is shown as two addresses, and both are zero for a null one.
    EXPECT_EQ(Text(ToDebugText(tZORVariant(static_cast<iZORDispatch2*>(nullptr)))),
              u"(object)(object 0x0000000000000000:0x0000000000000000)");
    std::u16string thousand(1000, u'x');
    std::u16string debug = Text(ToDebugText(tZORVariant(thousand.c_str())));
    // The opening (string)" takes 9 characters, 500 letters follow and the dots take 3, which
    // makes 512. The cut also removes the closing quote.
    EXPECT_EQ(debug.size(), 512u);
    EXPECT_EQ(debug, u"(string)\"" + std::u16string(500, u'x') + u"...");
}

TEST(TextFormat, LiteralForms) {
    const uint8_t bytes[] = {0xFF};
    EXPECT_EQ(Text(ToLiteralText(tZORVariant())), u"void");
    EXPECT_EQ(Text(ToLiteralText(tZORVariant(u"a\nb"))), u"\"a\\nb\"");
    EXPECT_EQ(Text(ToLiteralText(tZORVariant(bytes, 1))), u"<% FF %>");
    EXPECT_EQ(Text(ToLiteralText(tZORVariant(int64_t{42}))), u"42");
    // The hex form carries the exact value, and the decimal form follows in a comment for people
    // to read.
    EXPECT_EQ(Text(ToLiteralText(tZORVariant(2.5))), u"0x1.4000000000000p1 /* 2.5 */");
    // An object has no literal form, so the result is empty.
    EXPECT_TRUE(ToLiteralText(tZORVariant(static_cast<iZORDispatch2*>(nullptr))).IsEmpty());
}

TEST(TextFormat, FormatStringCutsAt8191) {
    // %s takes UTF-8, and its character arrives decoded in the result. 3.14159 is rounded to two
    // decimals and padded to five places, hence the space before 3.14.
    EXPECT_EQ(Text(FormatString("%d-%s-%5.2f|%-3s|", 42, "\xE6\x97\xA5", 3.14159, "a")),
              u"42-日- 3.14|a  |");
    EXPECT_TRUE(FormatString("%s", "").IsEmpty());
    std::string big(10000, 'z');
    tZORStringRef cut = FormatString("%s", big.c_str());
    EXPECT_EQ(cut.Length(), 8191);
    std::string wide;
    for (int i = 0; i < 9000; ++i)
        wide += "\xE3\x81\x82"; // three bytes each
    // The limit counts UTF-16 units, not bytes: 27,000 bytes of input give 8191 whole characters.
    EXPECT_EQ(Text(FormatString("%s", wide.c_str())), std::u16string(8191, u'あ'));
}

TEST(TextFormat, ReplaceText) {
    auto replace = [](const char16_t* text, const char16_t* pattern, const char16_t* with,
                      bool all) {
        return Text(
            ReplaceText(tZORStringRef(text), tZORStringRef(pattern), tZORStringRef(with), all));
    };
    EXPECT_EQ(replace(u"a %1 b %1", u"%1", u"X", true), u"a X b X");
    EXPECT_EQ(replace(u"a %1 b %1", u"%1", u"X", false), u"a X b %1");
    // Inserted text is not searched again, so replacing %1 with itself ends after one pass.
    EXPECT_EQ(replace(u"メンバ \"%1\" が見つかりません", u"%1", u"%1", true),
              u"メンバ \"%1\" が見つかりません");
    EXPECT_EQ(replace(u"%1%1", u"%1", u"%1%1", true), u"%1%1%1%1");
    // The search goes on behind each match: aa at the start becomes b, and the single a left over
    // does not match.
    EXPECT_EQ(replace(u"aaa", u"aa", u"b", true), u"ba");
    EXPECT_EQ(replace(u"x%1", u"%1", u"", true), u"x");
    // An empty pattern matches nothing; treated as a match at each position, it would never move
    // forward.
    EXPECT_EQ(replace(u"abc", u"", u"X", true), u"abc");
    EXPECT_EQ(replace(u"", u"%1", u"X", true), u"");
    tZORStringRef unchanged(u"no placeholder");
    // Without a match the given string itself comes back, with no new block.
    EXPECT_EQ(ReplaceText(unchanged, tZORStringRef(u"%1"), tZORStringRef(u"X"), true).Block(),
              unchanged.Block());
}

// Blanks and control characters are skipped in front, and blanks may follow a minus, but a plus
// sign stops the reading and gives 0. Values wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1.
TEST(TextFormat, ParseDecimalInt) {
    struct Case {
        const char16_t* text;
        int32_t expected;
    } cases[] = {
        {u"  -12x", -12},
        {u"+5", 0},
        {u"", 0},
        {u"- \t7", -7},
        {u"42", 42},
        {u"4294967297", 1},
        {u"2147483648", -2147483647 - 1},
        {u"abc", 0},
        {u"\x01"
         u"3",
         3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDecimalInt(c.text), c.expected);
}

TEST(TextFormat, NarrowToWide) {
    // A null output asks for the length in UTF-16 units: two bytes make one unit for é, and four
    // bytes make a pair in the next check.
    EXPECT_EQ(NarrowToWide("h\xC3\xA9", nullptr, 0), 2);
    EXPECT_EQ(NarrowToWide("\xF0\x9F\x98\x80", nullptr, 0), 2);
    EXPECT_EQ(NarrowToWide("bad \xFF", nullptr, 0), -1);
    EXPECT_EQ(NarrowToWide("", nullptr, 0), 0);

    char16_t out[8] = {};
    // With a real buffer the size is taken literally, so 0 leaves no room and the answer is 0, not
    // the needed length.
    EXPECT_EQ(NarrowToWide("abc", out, 0), 0);
    EXPECT_EQ(NarrowToWide("abc", out, 8), 3);
    EXPECT_EQ(std::u16string(out, 3), u"abc");
    EXPECT_EQ(NarrowToWide("ab\xFF", out, 8), -1);
    // All four places hold characters, so the returned count, and no closing NUL, tells where the
    // text ends.
    EXPECT_EQ(NarrowToWide("abcdef", out, 4), 4);
    EXPECT_EQ(std::u16string(out, 4), u"abcd");
    // A surrogate pair that would be split stays out; invalid bytes past the cut do not matter.
    EXPECT_EQ(NarrowToWide("ab\xF0\x9F\x98\x80\xFF", out, 3), 2);
    // Once the text is cut, an invalid byte before the cut becomes U+FFFD instead of failing the
    // call. The same byte in a text that fits completely gave -1 above.
    EXPECT_EQ(NarrowToWide("a\xFF"
                           "bcdef",
                           out, 3),
              3);
    EXPECT_EQ(std::u16string(out, 3), u"a\xFFFD"
                                      u"b");
}
