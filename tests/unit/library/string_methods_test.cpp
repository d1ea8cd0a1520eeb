// sprintf's conversions and format errors, and the errors of string and octet members and
// string methods as running scripts meet them.
#include "library/string_methods_sprintf.h"
#include "vm/executor_fixture.h"

#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct tFormatCase {
    const char16_t* Format;
    std::vector<tZORVariant> Arguments;
    std::u16string Expected;
};

std::u16string Format(const char16_t* format, std::vector<tZORVariant> arguments) {
    // The formatter takes pointers, so they are made to the elements of the by-value `arguments`,
    // which live until this function returns.
    std::vector<tZORVariant*> pointers;
    for (tZORVariant& argument : arguments)
        pointers.push_back(&argument);
    const tZORStringRef text = ZORFormatArguments(
        tZORStringRef(format), static_cast<int32_t>(pointers.size()), pointers.data());
    // Copies by length into a string of its own, as `text` ends with this function.
    return std::u16string(text.Text(), text.Length());
}

// The message of the variant error a format raises.
std::u16string FormatError(const char16_t* format, std::vector<tZORVariant> arguments) {
    try {
        // The formatted text is dropped, as only the error counts. An exception of another type is
        // not caught here and fails the test.
        Format(format, std::move(arguments));
    } catch (const eZORVariantError& e) {
        return e.GetMessageText().Text();
    }
    return u"(no error)";
}

// Builds the expected text from the same message entry that the library uses, so the tests check
// which message is raised and with which arguments, not its wording.
std::u16string Message(const tZORMessageEntry& message,
                       std::initializer_list<tZORStringRef> arguments = {}) {
    return ZORFormatMessage(message, arguments).Text();
}

const tZORVariant kVoid;

} // namespace

TEST(StringSprintf, TextConversionsPadCutAndSkipEmptyArguments) {
    // The precision cuts before the width pads: `%-*.*s|` with 4, 2 and "abc" first gives "ab",
    // then two spaces. Padding depends on the argument and not on what is left after the cut, so
    // "abc" cut to nothing is still padded to three spaces while an empty argument gives nothing
    // at all. `%c` takes one unit even with precision 0.
    const tFormatCase cases[] = {
        {u"%5s|", {u"ab"}, u"   ab|"},
        {u"%-5s|", {u"ab"}, u"ab   |"},
        {u"%.2s", {u"abcd"}, u"ab"},
        {u"%3.0s|", {u"abc"}, u"   |"},
        {u"%#05s|%+3s|", {u"ab", u"c"}, u"   ab|  c|"}, // the other flags change nothing
        {u"%c", {int64_t{65}}, u"6"},                   // the first unit of the text "65"
        {u"%3c|", {u"xyz"}, u"  x|"},
        {u"%.0c", {u"xyz"}, u"x"},
        {u"%5s|", {u""}, u"|"}, // an empty text: not even the padding
        {u"%-3c|", {kVoid}, u"|"},
        {u"%s %s", {1.5, int64_t{-3}}, u"1.5 -3"},
        {u"\u2192%s\u2190", {u"\u65e5\u672c"}, u"\u2192\u65e5\u672c\u2190"},
        {u"%*s|", {int64_t{1000}, u"x"}, std::u16string(999, u' ') + u"x|"},
        {u"%-*.*s|", {int64_t{4}, int64_t{2}, u"abc"}, u"ab  |"},
        // a negative width from "*" aligns left, a negative precision is none
        {u"%*s|", {int64_t{-4}, u"ab"}, u"ab  |"},
        {u"%.*s|", {int64_t{-1}, u"abcd"}, u"abcd|"},
        {u"%*c|%-*c|", {int64_t{-3}, u"xy", int64_t{-3}, u"z"}, u"x  |z  |"},
    };
    for (const tFormatCase& c : cases)
        EXPECT_EQ(Format(c.Format, c.Arguments), c.Expected) << ZOREncodeUtf8(c.Format);
}

TEST(StringSprintf, NumericConversionsFollowTheCLibrary) {
    // Integers keep all 64 bits: 4294967296 is printed whole and -1 under `%u` is 2^64 - 1.
    // Arguments are converted to what the conversion needs, so "12abc" gives 12, 2.9 gives 2 and
    // "2.5" works with `%f`. Width 900 is the largest accepted here, and a long run of zeros in
    // the precision still counts as 0.
    const tFormatCase cases[] = {
        {u"%d", {int64_t{4294967296}}, u"4294967296"},
        {u"%i|%+d", {int64_t{-5}, int64_t{5}}, u"-5|+5"},
        {u"%u", {int64_t{-1}}, u"18446744073709551615"},
        {u"%o %x %X %#x", {int64_t{8}, int64_t{255}, int64_t{255}, int64_t{255}}, u"10 ff FF 0xff"},
        {u"%-4d|%04d", {int64_t{7}, int64_t{-7}}, u"7   |-007"},
        {u"%d", {u"12abc"}, u"12"},
        {u"%d", {2.9}, u"2"},
        {u"%05.1f", {3.14159}, u"003.1"},
        {u"%e", {12345.678}, u"1.234568e+04"}, // the library's two exponent digits
        {u"%g %G", {0.0001, 1e20}, u"0.0001 1E+20"},
        {u"%f", {u"2.5"}, u"2.500000"},
        {u"%*d|", {int64_t{5}, int64_t{42}}, u"   42|"},
        {u"%*d|", {int64_t{-4}, int64_t{1}}, u"1   |"}, // a negative width aligns left
        {u"%.*f", {int64_t{2}, 3.14159}, u"3.14"},
        {u"%.*f", {int64_t{-1}, 1.5}, u"1.500000"}, // a negative precision is none
        {u"%900d", {int64_t{1}}, std::u16string(899, u' ') + u"1"},
        {u"%1.000000000000000000000000000000000000000000000000000000000000000d",
         {int64_t{1}},
         u"1"},
    };
    for (const tFormatCase& c : cases)
        EXPECT_EQ(Format(c.Format, c.Arguments), c.Expected) << ZOREncodeUtf8(c.Format);
}

TEST(StringSprintf, PercentSignsUnknownConversionsAndExtraArguments) {
    // An unknown conversion loses its percent sign, flags and width, and only its letter is
    // copied. In `%+-5d` the "-" is that character, so "5d" follows as plain text. `%*q` still
    // uses up the 3, which is why `%d` prints 9. Surplus arguments are ignored.
    const tFormatCase cases[] = {
        {u"100%% %5%", {}, u"100% %"},
        {u"%q", {}, u"q"},
        {u"%+-5d",
         {},
         u"-5d"}, // one flag only: the "-" ends the conversion, which is copied as text
        {u"%*q|%d", {int64_t{3}, int64_t{9}}, u"q|9"}, // "*" takes its argument all the same
        {u"plain", {int64_t{1}, int64_t{2}}, u"plain"},
        {u"", {}, u""},
    };
    for (const tFormatCase& c : cases)
        EXPECT_EQ(Format(c.Format, c.Arguments), c.Expected) << ZOREncodeUtf8(c.Format);
}

TEST(StringSprintf, ShortagesAndMalformedFormatsFail) {
    const std::u16string shortage = Message(ZORBadParamCount);
    const std::u16string invalid = Message(ZORInvalidFormatString);
    // A shortage is found when a conversion or a "*" asks for an argument that is not there. For
    // numbers, width and precision together may reach 900 but not 901: 450 + 451 fails, written
    // out or through "*". INT64_MIN as a width has no positive counterpart in 64 bits and must be
    // refused too. An unknown letter after a precision point is an error, although `%q` alone is
    // copied as text.
    const tFormatCase cases[] = {
        {u"%d %d", {int64_t{1}}, shortage},
        {u"%*d", {}, shortage},
        {u"%.*s", {int64_t{1}}, shortage},
        {u"%.q", {int64_t{1}}, invalid},
        {u"%", {}, invalid},
        {u"abc%5", {}, invalid},
        {u"%.", {}, invalid},
        {u"%901d", {int64_t{1}}, invalid},
        {u"%450.451f", {1.0}, invalid},
        {u"%*.*d", {int64_t{450}, int64_t{451}, int64_t{1}}, invalid},
        {u"%*d", {INT64_MIN, int64_t{1}}, invalid},
        {u"%.*d", {INT64_MAX, int64_t{1}}, invalid},
        {u"%1.0000000000000000000000000000000000000000000000000000000000000000d",
         {int64_t{1}},
         invalid},
        {u"%2000s", {u"x"}, invalid},
        {u"%*s", {-(int64_t{1} << 40), u"x"}, invalid},
        {u"%*c", {int64_t{1} << 40, u"x"}, invalid},
    };
    for (const tFormatCase& c : cases)
        EXPECT_EQ(FormatError(c.Format, c.Arguments), c.Expected) << ZOREncodeUtf8(c.Format);
}

TEST(StringSprintf, AnOctetArgumentCannotBeText) {
    const uint8_t bytes[] = {1};
    // The message shows the value in its literal form with its type in front, so the byte 1
    // appears as `(octet)<% 01 %>`.
    EXPECT_EQ(FormatError(u"%s", {tZORVariant(bytes, 1)}),
              Message(ZORVariantConvertError, {u"(octet)<% 01 %>", u"string"}));
}

// Errors of members and methods of strings and octets, raised inside running scripts.
TEST_F(tExecutorTest, StringAndOctetMemberAndMethodErrors) {
    struct tCase {
        const char16_t* Script;
        std::string Expected;
    };
    // The kind of key decides the error. A numeric index outside the value is a range error, while
    // text that is not a number is looked up as a member name. Methods exist only as calls, so
    // reading `charAt` without calling it finds no member. Writing to an index or to `length` is
    // denied, but writing an unknown name reports that the member is missing. Method names must
    // match in letter case and order. In the last `repeat` case, 2 * 2^30 = 2^31 units is one more
    // than a signed 32-bit length can hold.
    const tCase cases[] = {
        {u"var x = \"abc\"[4];", Text(ZORRangeError)},
        {u"var x = \"abc\"[-1];", Text(ZORRangeError)},
        {u"var x = <% 01 02 %>[2];", Text(ZORRangeError)},
        {u"var x = <% %>[0];", Text(ZORRangeError)},
        {u"var x = \"abc\"[\"x\"];", Text(ZORMemberNotFound, {u"x"})},
        {u"var x = \"abc\"[\"\"];", Text(ZORMemberNotFound, {u""})},
        {u"var x = \"abc\".charAt;", Text(ZORMemberNotFound, {u"charAt"})},
        {u"var k; var x = \"abc\"[k];", Text(ZORVariantConvertError, {u"(void)", u"string"})},
        {u"var x = \"abc\"[<% 01 %>];",
         Text(ZORVariantConvertError, {u"(octet)<% 01 %>", u"string"})},
        {u"\"abc\".length = 1;", Text(ZORAccessDenyed)},
        {u"\"abc\"[0] = \"x\";", Text(ZORAccessDenyed)},
        {u"\"abc\"[\"1\"] = \"x\";", Text(ZORAccessDenyed)},
        {u"<% 01 %>[0] = 2;", Text(ZORAccessDenyed)},
        {u"\"abc\".foo = 1;", Text(ZORMemberNotFound, {u"foo"})},
        {u"var x = \"abc\".foo();", Text(ZORMemberNotFound, {u"foo"})},
        {u"var x = \"abc\".CHARAT(0);", Text(ZORMemberNotFound, {u"CHARAT"})},
        {u"var x = \"abc\".tAchar(0);", Text(ZORMemberNotFound, {u"tAchar"})}, // charAt's letters
        {u"var x = <% 01 %>.charAt(0);", Text(ZORMemberNotFound, {u"charAt"})},
        {u"var x = \"\".charAt();", Text(ZORBadParamCount)},
        {u"var x = \"abc\".trim(1);", Text(ZORBadParamCount)},
        {u"var x = \"abc\".indexOf(\"a\", 0, 0);", Text(ZORBadParamCount)},
        {u"var x = \"a\".split();", Text(ZORBadParamCount)},
        {u"var x = \"a\".split(\",\", 1, 2, 3);", Text(ZORBadParamCount)},
        {u"var x = \"a\".replace(1);", Text(ZORBadParamCount)},
        {u"var x = \"a\".repeat();", Text(ZORBadParamCount)},
        {u"var x = \"a\".replace(1, 2);", Text(ZORVariantConvertErrorToObject, {u"(int)1"})},
        {u"var x = \"ab\".repeat(0x40000000);", Text(ZORStringAllocError)},
        {u"var x = \"%d\".sprintf();", Text(ZORBadParamCount)},
    };
    // The script is streamed with each failure because all cases share this one comparison and the
    // message alone would not tell which one failed.
    for (const tCase& c : cases)
        EXPECT_EQ(RunError(c.Script).Message, c.Expected) << ZOREncodeUtf8(c.Script);
}
