// The date-string parser: every layout, keywords, zones, offsets, meridians, comments, and the
// texts and fields it refuses, each read in two local zones.
#include "library/date_parser.h"

#include "date_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct tWritten {
    const char16_t* Text;
    int64_t FieldsAsUtc; // the written fields read as UTC
    // Kept apart from the offset because 0 is a real offset, that of GMT. Without a zone, ZoneEast
    // is ignored and the test zone's offset is used.
    bool HasZone;        // a zone name or offset is written
    int64_t ZoneEast;    // its offset in seconds east of UTC
};

// For failure messages only: characters outside ASCII become question marks.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out += *text < 128 ? static_cast<char>(*text) : '?';
    return out;
}

// Checks every case in each test zone: without a zone the fields are local standard time.
void ExpectParses(std::initializer_list<tWritten> cases) {
    for (const tTestZone& zone : kTestZones) {
        tScopedTimeZone scoped(zone.TZ);
        for (const tWritten& written : cases) {
            // A written zone wins over the local one, so such a text must give the same instant in
            // each test zone.
            const int64_t east = written.HasZone ? written.ZoneEast : zone.East;
            int64_t parsed = 0;
            // RaisedText returns the fixed text "(nothing raised)" on success, so an unexpected
            // error shows its own message in the comparison.
            const std::u16string raised =
                RaisedText([&] { parsed = ZORParseDateString(written.Text); });
            EXPECT_EQ(raised, u"(nothing raised)") << Narrow(written.Text) << " in " << zone.TZ;
            // The result is in seconds: 3:04 in a zone 32400 seconds east must come out 32400
            // lower than the same fields read as UTC.
            EXPECT_EQ(parsed, written.FieldsAsUtc - east)
                << Narrow(written.Text) << " in " << zone.TZ;
        }
    }
}

void ExpectRefused(std::initializer_list<const char16_t*> texts, const tZORMessageEntry& message) {
    for (const tTestZone& zone : kTestZones) {
        tScopedTimeZone scoped(zone.TZ);
        for (const char16_t* text : texts) {
            // Comparing the message tells a text that matches no layout from one whose fields are
            // out of range.
            EXPECT_EQ(RaisedText([&] { (void)ZORParseDateString(text); }), MessageText(message))
                << Narrow(text) << " in " << zone.TZ;
        }
    }
}

constexpr int64_t kHour = 3600;
const int64_t kJan2 = UtcSeconds(2008, 1, 2, 3, 4, 0);
const int64_t kJan2WithSeconds = UtcSeconds(2008, 1, 2, 3, 4, 5);

} // namespace

TEST(DateParser, AcceptsEveryLayoutWithAnOptionalWeekday) {
    // The year may stand before the time or after it, slash and hyphen may be mixed in year-first
    // dates, and spaces are optional around a month name, as in 2Jan2008. One digit is enough for
    // minutes, so 3:4 is 3:04, and the short year 08 is 2008.
    ExpectParses({
        {u"2 Jan 2008 3:04", kJan2, false, 0},
        {u"2-Jan 2008 3:04", kJan2, false, 0},
        {u"2-Jan-2008 3:04", kJan2, false, 0},
        {u"Jan 2 2008 3:04", kJan2, false, 0},
        {u"Jan-2 2008 3:04", kJan2, false, 0},
        {u"Jan-2-2008 3:04", kJan2, false, 0},
        {u"2 Jan 3:04 2008", kJan2, false, 0},
        {u"2-Jan 3:04 2008", kJan2, false, 0},
        {u"Jan 2 3:04 2008", kJan2, false, 0},
        {u"Jan-2 3:04 2008", kJan2, false, 0},
        {u"2008/01/02 03:04:05", kJan2WithSeconds, false, 0},
        {u"2008-1-2 3:04", kJan2, false, 0},
        {u"2008-1/2 3:04:05", kJan2WithSeconds, false, 0},
        {u"08/1/2 3:4", kJan2, false, 0},
        {u"Wed 2 Jan 2008 3:04", kJan2, false, 0},
        {u"Sun, Jan-2-2008 3:04", kJan2, false, 0}, // the weekday is not checked
        {u"Tue, 01 Jan 2008 12:00:00 GMT", UtcSeconds(2008, 1, 1, 12), true, 0},
        {u"Tue Jan 01 12:00:00 2008", UtcSeconds(2008, 1, 1, 12), false, 0},
        {u"  2Jan2008\t3:04  ", kJan2, false, 0},
    });
}

TEST(DateParser, KeywordsIgnoreCaseAndTakeTheLongestFormThatFits) {
    // Case does not matter, and a full stop belongs to certain abbreviations: "Sept." and "SEPT"
    // are both September, and "ju." is June, not July.
    ExpectParses({
        {u"jAnUaRy 2 2008 3:04", kJan2, false, 0},
        {u"Jan. 2 2008 3:04", kJan2, false, 0},
        {u"2-Jan.-2008 3:04", kJan2, false, 0},
        {u"Sept. 9 2008 1:00", UtcSeconds(2008, 9, 9, 1), false, 0},
        {u"SEPT 9 2008 1:00", UtcSeconds(2008, 9, 9, 1), false, 0},
        {u"ju. 9 2008 1:00", UtcSeconds(2008, 6, 9, 1), false, 0},
        {u"Jul 9 2008 1:00", UtcSeconds(2008, 7, 9, 1), false, 0},
        {u"May 9 2008 1:00", UtcSeconds(2008, 5, 9, 1), false, 0},
        {u"Dec 9 2008 1:00", UtcSeconds(2008, 12, 9, 1), false, 0},
        {u"Thurs., 3 Jan 2008 1:00", UtcSeconds(2008, 1, 3, 1), false, 0},
        {u"TUES. Jan 1 2008 1:00", UtcSeconds(2008, 1, 1, 1), false, 0},
    });
    // JANX leaves a letter over after the month, "May." has a full stop that May does not take,
    // and "Ja" is too short.
    ExpectRefused({u"JANX 2 2008 3:04", u"May. 2 2008 3:04", u"Ja 2 2008 3:04"},
                  ZORCannotParseDate);
}

TEST(DateParser, ZoneNamesAndOffsetsAddUp) {
    const int64_t one = UtcSeconds(2008, 1, 1, 1);
    // The digits after the sign are read as one number, hours times 100 plus minutes. So +9 is
    // nine minutes, not nine hours, and +0975 is 9 hours and 75 minutes, since the minutes are not
    // limited to 59. A zone name and an offset add up: EST with -0100 is 5 + 1 = 6 hours west.
    // Single letters are zones too, with A one hour west and Y twelve hours east.
    ExpectParses({
        {u"2008/1/1 1:00 JST", one, true, 9 * kHour},
        {u"2008/1/1 1:00 gmt", one, true, 0},
        {u"2008/1/1 1:00 EST", one, true, -5 * kHour},
        {u"2008/1/1 1:00 NDT", one, true, -(2 * kHour + 30 * 60)},
        {u"2008/1/1 1:00 ACSST", one, true, 10 * kHour + 30 * 60},
        {u"2008/1/1 1:00 Z", one, true, 0},
        {u"2008/1/1 1:00 A", one, true, -kHour},
        {u"2008/1/1 1:00 Y", one, true, 12 * kHour},
        {u"2008/1/1 1:00 GMT+0900", one, true, 9 * kHour},
        {u"2008/1/1 1:00 +0900", one, true, 9 * kHour},
        {u"2008/1/1 1:00 -0130", one, true, -(kHour + 30 * 60)},
        {u"2008/1/1 1:00 +9", one, true, 9 * 60},
        {u"2008/1/1 1:00 +0975", one, true, 9 * kHour + 75 * 60},
        {u"2008/1/1 10:00 PM EST -0100", UtcSeconds(2008, 1, 1, 22), true, -6 * kHour},
        {u"2008/1/1 1:00 UTC", one, true, 0},
    });
    // A name may come before an offset but not after it, two names are not allowed, and a sign
    // needs digits right behind it.
    ExpectRefused({u"2008/1/1 1:00 +0900 GMT", u"2008/1/1 1:00 JST JST", u"2008/1/1 1:00 XYZ",
                   u"2008/1/1 1:00 +", u"2008/1/1 1:00 +-0900"},
                  ZORCannotParseDate);
}

TEST(DateParser, MeridiansReadTheTwelveHourClock) {
    // Hour 12 counts as 0 and PM adds 12, so 12:30 AM is 0:30 and 12:30 PM stays 12:30. The marker
    // may stand on either side of the time.
    ExpectParses({
        {u"Jan 1 2008 12:30 PM", UtcSeconds(2008, 1, 1, 12, 30), false, 0},
        {u"Jan 1 2008 12:30 AM", UtcSeconds(2008, 1, 1, 0, 30), false, 0},
        {u"Jan 1 2008 11:59 PM", UtcSeconds(2008, 1, 1, 23, 59), false, 0},
        {u"Jan 1 2008 11:59 AM", UtcSeconds(2008, 1, 1, 11, 59), false, 0},
        {u"Jan 1 2008 pm 1:30", UtcSeconds(2008, 1, 1, 13, 30), false, 0},
        {u"1 Jan AM 1:30 2008", UtcSeconds(2008, 1, 1, 1, 30), false, 0},
        {u"1 Jan 1:30:15 PM 2008 GMT", UtcSeconds(2008, 1, 1, 13, 30, 15), true, 0},
    });
    // One marker at most, and it needs a time to go with it.
    ExpectRefused({u"Jan 1 2008 AM 1:30 PM", u"Jan 1 2008 1:30 PM AM", u"Jan 1 2008 PM"},
                  ZORCannotParseDate);
}

TEST(DateParser, CommentsAndFractionsAreIgnored) {
    // Parentheses do not nest: in "(x + 1 (y) " the single closing one ends the comment although
    // two were opened. Fractions are dropped and not rounded, so .999999999999 does not move the
    // second.
    ExpectParses({
        {u"1-Jan-99 1:02:03.5 JST (Japan)", UtcSeconds(1999, 1, 1, 1, 2, 3), true, 9 * kHour},
        {u"2008/1/1 1:00 ()", UtcSeconds(2008, 1, 1, 1), false, 0},
        {u"2008/1/1 1:00 +0100 (x + 1 (y) ", UtcSeconds(2008, 1, 1, 1), true, kHour},
        {u"2008/1/1 1:00:00.999999999999", UtcSeconds(2008, 1, 1, 1), false, 0},
    });
    // A comment must be closed, may occur once and must come last. A fraction needs seconds before
    // it and at least one digit after the point.
    ExpectRefused({u"2008/1/1 1:00 (Japan", u"2008/1/1 1:00 (a) (b)", u"2008/1/1 1:00 (a) x",
                   u"2008/1/1 1:00.5", u"2008/1/1 1:00:00."},
                  ZORCannotParseDate);
}

TEST(DateParser, TwoDigitYearsAndNormalisedFields) {
    // Short years up to 50 belong to the 2000s, and 99 to the 1900s. Fields that are too large
    // carry over: month 13 of 2008 is January 2009, its day 45 is 14 February, and 25:61:61 is
    // 26:02:01, which gives 15 February, 02:02:01. Day 0 of March 2008 is 29 February.
    ExpectParses({
        {u"50/1/1 0:00", UtcSeconds(2050, 1, 1), false, 0},
        {u"99/12/31 23:59:59", UtcSeconds(1999, 12, 31, 23, 59, 59), false, 0},
        {u"0/1/1 0:00", UtcSeconds(2000, 1, 1), false, 0},
        {u"2008/13/45 25:61:61", UtcSeconds(2009, 2, 15, 2, 2, 1), false, 0},
        {u"2008/3/0 0:00", UtcSeconds(2008, 2, 29), false, 0},
        {u"3000/12/31 23:59:59 GMT", UtcSeconds(3000, 12, 31, 23, 59, 59), true, 0},
    });
}

TEST(DateParser, RefusesTextOutsideTheLayouts) {
    // Among the reasons: no time of day, full stops as separators, a comma after the day, a time
    // without minutes, a weekday at the end, and a month name between slashes.
    ExpectRefused({u"", u"   ", u"01 Jan 2008", u"2008/1/2", u"2008.1.2 3:04",
                   u"January 1, 2008 1:00", u"Jan 1 2008 1", u"2008/1-2 3:04x",
                   u"Tue,, 1 Jan 2008 1:00", u"1 Jan 2008 1:00 Tue", u"2008//1 1:00",
                   u"2008/Jan/1 1:00", u"Jan/1/2008 1:00", u"2008/1/1/1 1:00",
                   u"2008/1/1 1:00 \u65e5"},
                  ZORCannotParseDate);
}

TEST(DateParser, RefusesFieldsOutsideTheSupportedRange) {
    // These match a layout, so the error is about the range. 51 means 1951, one past the last
    // short year of the 2000s, and 100 is taken as the year 100 itself.
    ExpectRefused({u"51/1/1 0:00", u"100/1/1 0:00", u"1969/12/31 23:59:59", u"3001/1/1 9:00"},
                  ZORInvalidValueForTimestamp);
}

TEST(DateParser, TheFirstSecondIsLocalStandardTime) {
    // 1970-01-01 00:00 local is the epoch only in UTC; in JST it lies before it.
    {
        tScopedTimeZone scoped("UTC0");
        EXPECT_EQ(ZORParseDateString(u"1970/1/1 0:00"), 0);
    }
    {
        tScopedTimeZone scoped("JST-9");
        // Midnight in JST is nine hours before the epoch, or -32400.
        EXPECT_EQ(RaisedText([] { (void)ZORParseDateString(u"1970/1/1 0:00"); }),
                  MessageText(ZORInvalidValueForTimestamp));
        EXPECT_EQ(ZORParseDateString(u"1970/1/1 9:00"), 0);
        // Assembly checks the local fields; the zone then moves the result outside the range.
        EXPECT_EQ(ZORParseDateString(u"1970/1/1 9:00 GMT+1000"), -kHour);
    }
}
