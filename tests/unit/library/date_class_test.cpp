// The Date class through the dispatch interface: construction, local fields, setters and their
// normalisation, milliseconds, the zone offset, parsing, and refused calls.
#include "library/date_class.h"

#include "date_test_support.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// Local calendar fields, month 1-based.
struct tFields {
    int64_t Year, Month, Day, Hour, Minute, Second;

    // Reads the fields as if they were UTC; callers subtract the zone's offset east to get the
    // real instant.
    int64_t AsUtc() const { return UtcSeconds(Year, Month, Day, Hour, Minute, Second); }
    // 1970-01-01 was a Thursday.
    int64_t Weekday() const { return (UtcSeconds(Year, Month, Day) / 86400 + 4) % 7; }
};

// The pointers refer to the elements of the caller's vector, so that vector must outlive the call
// and must not grow while they are in use.
std::vector<tZORVariant*> Pointers(std::vector<tZORVariant>& arguments) {
    std::vector<tZORVariant*> pointers;
    for (tZORVariant& argument : arguments)
        pointers.push_back(&argument);
    return pointers;
}

class DateClass : public ::testing::Test {
protected:
    // `new Date(arguments)`; a failing code is raised as its error.
    tZORObjectRef<> New(std::vector<tZORVariant> arguments) {
        std::vector<tZORVariant*> pointers = Pointers(arguments);
        iZORDispatch2* instance = nullptr;
        ZORThrowFromResult(Class->CreateInstance(0, nullptr, nullptr, &instance,
                                                 static_cast<int32_t>(pointers.size()),
                                                 pointers.data(), nullptr));
        // Takes over the reference that CreateInstance handed out, without adding another. On a
        // failing code the line above throws first, so nothing is adopted.
        return tZORObjectRef<>::Adopt(instance);
    }

    // Calls a member on `object` with itself as this-context; a failing code is raised.
    static tZORVariant Call(iZORDispatch2* object, const char16_t* name,
                            std::vector<tZORVariant> arguments = {}) {
        std::vector<tZORVariant*> pointers = Pointers(arguments);
        tZORVariant result;
        ZORThrowFromResult(object->FuncCall(0, name, nullptr, &result,
                                            static_cast<int32_t>(pointers.size()), pointers.data(),
                                            object),
                           name);
        return result;
    }

    static int64_t CallInteger(iZORDispatch2* date, const char16_t* name) {
        tZORVariant value = Call(date, name);
        EXPECT_TRUE(value.IsInteger()) << "from a getter";
        return value.AsInteger();
    }

    // Every getter agrees with the expected local fields, and getTime with the zone.
    static void ExpectFields(iZORDispatch2* date, const tFields& expected, int64_t east) {
        EXPECT_EQ(CallInteger(date, u"getYear"), expected.Year);
        // getMonth counts from 0 while tFields counts from 1.
        EXPECT_EQ(CallInteger(date, u"getMonth"), expected.Month - 1);
        EXPECT_EQ(CallInteger(date, u"getDate"), expected.Day);
        EXPECT_EQ(CallInteger(date, u"getHours"), expected.Hour);
        EXPECT_EQ(CallInteger(date, u"getMinutes"), expected.Minute);
        EXPECT_EQ(CallInteger(date, u"getSeconds"), expected.Second);
        EXPECT_EQ(CallInteger(date, u"getDay"), expected.Weekday());
        // Local time is ahead of UTC by `east` seconds, so it is subtracted before scaling to
        // milliseconds. Midnight on 1 January 2008 with an offset of 32400 is 15:00 UTC on 31
        // December 2007.
        EXPECT_EQ(CallInteger(date, u"getTime"), (expected.AsUtc() - east) * 1000);
    }

    // The class object creates the instances in New, and some tests also call its methods directly
    // with another object as this-context.
    tZORObjectRef<tZORNC_Date> Class = tZORObjectRef<tZORNC_Date>::Adopt(new tZORNC_Date);
};

const std::u16string kInvalidTime = MessageText(ZORInvalidValueForTimestamp);

} // namespace

TEST_F(DateClass, ConstructsFromLocalFieldsWithDefaultsAndNormalisation) {
    struct tCase {
        std::vector<tZORVariant> Arguments;
        tFields Expected;
    };
    // A single integer is a year, not a timestamp. Months count from 0, a void month means January
    // and a void day means the 1st. Second 60 at 23:59 on 31 December 2008 carries through to
    // 2009. Reals lose their fraction, so 2008.9 and 1.9 mean February 2008, and the seventh
    // argument, 99, is ignored. 4294967295 becomes -1 in 32 bits, one second before 2008 begins.
    const std::vector<tCase> cases = {
        {{int64_t{2008}}, {2008, 1, 1, 0, 0, 0}},
        {{int64_t{2008}, int64_t{0}, int64_t{31}}, {2008, 1, 31, 0, 0, 0}},
        {{int64_t{2008}, int64_t{11}, int64_t{31}, int64_t{23}, int64_t{59}, int64_t{60}},
         {2009, 1, 1, 0, 0, 0}},
        {{int64_t{2008}, tZORVariant(), int64_t{5}}, {2008, 1, 5, 0, 0, 0}},
        {{int64_t{2008}, int64_t{1}, tZORVariant(), int64_t{7}, tZORVariant(), int64_t{9}},
         {2008, 2, 1, 7, 0, 9}},
        {{2008.9, 1.9, int64_t{29}, int64_t{12}, int64_t{30}, int64_t{15}, int64_t{99}},
         {2008, 2, 29, 12, 30, 15}},
        {{int64_t{2008}, int64_t{0}, int64_t{1}, int64_t{0}, int64_t{0}, int64_t{4294967295}},
         {2007, 12, 31, 23, 59, 59}}, // fields are 32-bit
    };
    for (const tTestZone& zone : kTestZones) {
        // The zone must be in force both when the date is built and when its fields are read, so
        // it covers the whole iteration.
        tScopedTimeZone scoped(zone.TZ);
        for (const tCase& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << zone.TZ << ", year " << c.Expected.Year << " day " << c.Expected.Day);
            tZORObjectRef<> date = New(c.Arguments);
            ExpectFields(date.Get(), c.Expected, zone.East);
        }
    }
}

TEST_F(DateClass, ConstructsFromADateStringIgnoringFurtherArguments) {
    for (const tTestZone& zone : kTestZones) {
        tScopedTimeZone scoped(zone.TZ);
        // With a string first, the 1999 is not taken as a year or month.
        tZORObjectRef<> local = New({u"2008/01/02 03:04:05", int64_t{1999}});
        ExpectFields(local.Get(), {2008, 1, 2, 3, 4, 5}, zone.East);
        // GMT in the text fixes the instant, so the same getTime is expected in each test zone.
        tZORObjectRef<> zoned = New({u"Tue, 01 Jan 2008 12:00:00 GMT"});
        EXPECT_EQ(CallInteger(zoned.Get(), u"getTime"), UtcSeconds(2008, 1, 1, 12) * 1000);
        // An empty string is a parse error and does not fall back to the current time. A date
        // without a time of day is refused too.
        EXPECT_EQ(RaisedText([&] { New({u""}); }), MessageText(ZORCannotParseDate));
        EXPECT_EQ(RaisedText([&] { New({u"01 Jan 2008"}); }), MessageText(ZORCannotParseDate));
    }
}

TEST_F(DateClass, ConstructsWithoutArgumentsAtTheCurrentSecond) {
    // The clock is read on both sides of the construction, so the test still holds if the second
    // changes in between.
    const int64_t before = std::time(nullptr);
    tZORObjectRef<> date = New({});
    const int64_t after = std::time(nullptr);
    const int64_t milliseconds = CallInteger(date.Get(), u"getTime");
    EXPECT_GE(milliseconds, before * 1000);
    EXPECT_LE(milliseconds, after * 1000);
    EXPECT_EQ(milliseconds % 1000, 0);
}

TEST_F(DateClass, ConstructionOutsideTheSupportedRangeFails) {
    {
        tScopedTimeZone scoped("UTC0");
        // The lower bound is inclusive: second 0 is accepted, while 23:59:59 on 31 December 1969,
        // one second earlier, is refused below.
        EXPECT_EQ(CallInteger(New({int64_t{1970}}).Get(), u"getTime"), 0);
        EXPECT_EQ(RaisedText([&] { New({int64_t{1960}, int64_t{0}, int64_t{1}}); }), kInvalidTime);
        EXPECT_EQ(RaisedText([&] {
                      New({int64_t{1969}, int64_t{11}, int64_t{31}, int64_t{23}, int64_t{59},
                           int64_t{59}});
                  }),
                  kInvalidTime);
        EXPECT_EQ(RaisedText([&] { New({int64_t{3001}}); }), kInvalidTime);
        EXPECT_EQ(RaisedText([&] { New({INT64_MIN}); }), kInvalidTime); // year 0 once wrapped
        // The last second of the year 3000 is the upper bound, and it is still accepted.
        ExpectFields(
            New({int64_t{3000}, int64_t{11}, int64_t{31}, int64_t{23}, int64_t{59}, int64_t{59}})
                .Get(),
            {3000, 12, 31, 23, 59, 59}, 0);
    }
    {
        // The bound applies to the UTC instant, not to the local year. Midnight on 1 January 1970
        // in JST is -32400 and is refused; 09:00 that day is exactly 0.
        tScopedTimeZone scoped("JST-9");
        EXPECT_EQ(RaisedText([&] { New({int64_t{1970}}); }), kInvalidTime);
        EXPECT_EQ(
            CallInteger(New({int64_t{1970}, int64_t{0}, int64_t{1}, int64_t{9}}).Get(), u"getTime"),
            0);
    }
}

TEST_F(DateClass, SettersReplaceOneLocalFieldAndNormalise) {
    struct tCase {
        const char16_t* Setter;
        int64_t Value;
        tFields Expected;
    };
    // Every case starts from 31 January 2008, 10:20:30. Month 1 asks for 31 February, and as that
    // month has 29 days in 2008 the date runs over to 2 March. Day 0 is the last day of the month
    // before, and minute -1 borrows from the hour, giving 9:59.
    const tCase cases[] = {
        {u"setMonth", 1, {2008, 3, 2, 10, 20, 30}}, // 31 February
        {u"setMonth", 12, {2009, 1, 31, 10, 20, 30}},
        {u"setYear", 2012, {2012, 1, 31, 10, 20, 30}},
        {u"setDate", 0, {2007, 12, 31, 10, 20, 30}},
        {u"setHours", 24, {2008, 2, 1, 0, 20, 30}},
        {u"setMinutes", -1, {2008, 1, 31, 9, 59, 30}},
        {u"setSeconds", 61, {2008, 1, 31, 10, 21, 1}},
    };
    for (const tTestZone& zone : kTestZones) {
        tScopedTimeZone scoped(zone.TZ);
        for (const tCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << zone.TZ << ", value " << c.Value);
            // A fresh date for each case, so one setter's result does not feed into the next.
            tZORObjectRef<> date = New(
                {int64_t{2008}, int64_t{0}, int64_t{31}, int64_t{10}, int64_t{20}, int64_t{30}});
            EXPECT_TRUE(Call(date.Get(), c.Setter, {tZORVariant(c.Value)}).IsVoid());
            ExpectFields(date.Get(), c.Expected, zone.East);
        }
    }
}

TEST_F(DateClass, AFailedSetterRaisesAndKeepsThePreviousTime) {
    tScopedTimeZone scoped("JST-9");
    tZORObjectRef<> date = New({int64_t{2008}, int64_t{5}, int64_t{15}});
    const int64_t before = CallInteger(date.Get(), u"getTime");
    // Each value leads outside the supported years after normalising. Month -468 is 39 years
    // before January 2008, so January 1969, and 20000 days, given as days or as hours, go back
    // more than 54 years.
    const struct {
        const char16_t* Setter;
        int64_t Value;
    } failing[] = {{u"setYear", 1960},   {u"setYear", 3001},         {u"setMonth", -12 * 39},
                   {u"setDate", -20000}, {u"setHours", -24 * 20000}, {u"setYear", INT64_MIN}};
    for (const auto& f : failing) {
        EXPECT_EQ(RaisedText([&] { Call(date.Get(), f.Setter, {tZORVariant(f.Value)}); }),
                  kInvalidTime)
            << f.Value;
        // Checked after each failure, because the cases share one object and the next one needs
        // the original time.
        EXPECT_EQ(CallInteger(date.Get(), u"getTime"), before) << f.Value;
    }
    ExpectFields(date.Get(), {2008, 6, 15, 0, 0, 0}, 9 * 3600);
}

TEST_F(DateClass, MillisecondsKeepAnyTimeButFieldsNeedTheSupportedRange) {
    tScopedTimeZone scoped("UTC0");
    tZORObjectRef<> date = New({int64_t{2008}});
    // Only whole seconds are kept, and the division cuts toward zero: -1500 reads back as -1000,
    // not -2000, and 999 as 0. Even INT64_MAX is accepted, losing just its last three digits.
    const struct {
        int64_t Set, Read;
    } times[] = {{1500, 1000}, {-1500, -1000}, {999, 0}, {INT64_MAX, INT64_MAX / 1000 * 1000}};
    for (const auto& t : times) {
        EXPECT_TRUE(Call(date.Get(), u"setTime", {tZORVariant(t.Set)}).IsVoid());
        EXPECT_EQ(CallInteger(date.Get(), u"getTime"), t.Read) << t.Set;
    }

    // Leaves the date at second -1, just below the supported range, for the checks that follow.
    Call(date.Get(), u"setTime", {tZORVariant(int64_t{-1500})});
    for (const char16_t* getter : {u"getYear", u"getMonth", u"getDate", u"getDay", u"getHours",
                                   u"getMinutes", u"getSeconds"}) {
        EXPECT_EQ(RaisedText([&] { Call(date.Get(), getter); }), kInvalidTime);
    }
    // A field setter first needs the current local fields, so it fails here as the getters do, and
    // the stored time stays as it was.
    EXPECT_EQ(RaisedText([&] { Call(date.Get(), u"setDate", {tZORVariant(int64_t{1})}); }),
              kInvalidTime);
    EXPECT_EQ(CallInteger(date.Get(), u"getTime"), -1000);
    // The offset comes from the zone and not from the stored time, so it can be read even now.
    EXPECT_EQ(CallInteger(date.Get(), u"getTimezoneOffset"), 0);

    // The range ends between these two values: 3000 can still be read, while one second later
    // setTime succeeds and getYear fails.
    Call(date.Get(), u"setTime", {tZORVariant(UtcSeconds(3000, 12, 31, 23, 59, 59) * 1000)});
    EXPECT_EQ(CallInteger(date.Get(), u"getYear"), 3000);
    Call(date.Get(), u"setTime", {tZORVariant(UtcSeconds(3001, 1, 1) * 1000)});
    EXPECT_EQ(RaisedText([&] { Call(date.Get(), u"getYear"); }), kInvalidTime);
}

TEST_F(DateClass, TimezoneOffsetIsTheStandardOffsetOnAnyObject) {
    // Minutes to add to local time to reach UTC, so zones east of it are negative: JST gives -540.
    // PST8PDT has summer time but gives its standard 480 whatever the season.
    const struct {
        const char* TZ;
        int64_t Minutes;
    } zones[] = {{"JST-9", -540}, {"UTC0", 0}, {"PST8PDT", 480}, {"IST-5:30", -330}};
    tZORObjectRef<> plain = tZORObjectRef<>::Adopt(new tZORCustomObject(3));
    for (const auto& zone : zones) {
        tScopedTimeZone scoped(zone.TZ);
        tZORVariant result;
        // The this-context is an object without date data, which the other date methods refuse.
        EXPECT_EQ(
            Class->FuncCall(0, u"getTimezoneOffset", nullptr, &result, 0, nullptr, plain.Get()),
            ZOR_OK);
        EXPECT_EQ(result.AsInteger(), zone.Minutes) << zone.TZ;
        EXPECT_EQ(CallInteger(Class.Get(), u"getTimezoneOffset"), zone.Minutes) << zone.TZ;
    }
}

TEST_F(DateClass, ParseReplacesTheTimeOnlyWhenTheStringIsADate) {
    tScopedTimeZone scoped("JST-9");
    tZORObjectRef<> date = New({int64_t{2008}});
    EXPECT_TRUE(Call(date.Get(), u"parse", {tZORVariant(u"2008/1/1 1:00 +0900")}).IsVoid());
    // 1:00 at +0900 is 16:00 UTC on the day before.
    const int64_t parsed = UtcSeconds(2008, 1, 1, 1) - 9 * 3600;
    EXPECT_EQ(CallInteger(date.Get(), u"getTime"), parsed * 1000);

    // From here on each call must fail and leave the time parsed above. This text has no time of
    // day, so it matches no layout.
    EXPECT_EQ(RaisedText([&] { Call(date.Get(), u"parse", {tZORVariant(u"2008/1/1")}); }),
              MessageText(ZORCannotParseDate));
    EXPECT_EQ(RaisedText([&] { Call(date.Get(), u"parse", {tZORVariant(u"")}); }),
              MessageText(ZORCannotParseDate));
    // The layout is valid here but the year is not, so the error is the timestamp one and not the
    // parse one.
    EXPECT_EQ(RaisedText([&] { Call(date.Get(), u"parse", {tZORVariant(u"1950/1/1 0:00")}); }),
              kInvalidTime);
    // Integers and void are not turned into strings for parse; the conversion error is raised
    // instead.
    EXPECT_EQ(RaisedText([&] { Call(date.Get(), u"parse", {tZORVariant(int64_t{5})}); }),
              u"(int)5 から string へ型を変換できません");
    EXPECT_EQ(RaisedText([&] { Call(date.Get(), u"parse", {tZORVariant()}); }),
              u"(void) から string へ型を変換できません");
    EXPECT_EQ(CallInteger(date.Get(), u"getTime"), parsed * 1000);
}

TEST_F(DateClass, RefusesObjectsWithoutDateDataAndMissingArguments) {
    tZORObjectRef<> plain = tZORObjectRef<>::Adopt(new tZORCustomObject(3));
    tZORVariant argument(int64_t{1});
    // One argument is passed even to the getters, so that the setters and parse cannot be refused
    // for a missing argument before the context is checked.
    tZORVariant* arguments[] = {&argument};
    for (const char16_t* name :
         {u"Date", u"setYear", u"setMonth", u"setDate", u"setHours", u"setMinutes", u"setSeconds",
          u"setTime", u"getDate", u"getDay", u"getHours", u"getMinutes", u"getMonth", u"getSeconds",
          u"getTime", u"getYear", u"parse"}) {
        tZORVariant result;
        // FuncCall is used directly to see the returned code, which Call would turn into an error.
        EXPECT_EQ(Class->FuncCall(0, name, nullptr, &result, 1, arguments, plain.Get()),
                  ZOR_ERR_WRONG_CONTEXT)
            << std::string(name, name + std::char_traits<char16_t>::length(name));
    }

    // Now the object is right and only the argument is missing, so the refusal is about the
    // parameter count.
    tZORObjectRef<> date = New({int64_t{2008}});
    for (const char16_t* name : {u"setYear", u"setMonth", u"setDate", u"setHours", u"setMinutes",
                                 u"setSeconds", u"setTime", u"parse"}) {
        EXPECT_EQ(RaisedText([&] { Call(date.Get(), name); }), MessageText(ZORBadParamCount));
    }
    EXPECT_EQ(CallInteger(date.Get(), u"getYear"), 2008);
    EXPECT_EQ(date->InstanceOfTest(0, nullptr, nullptr, u"Date", nullptr), ZOR_TRUE);
    tZORVariant finalize;
    // The class's finalize member can also be looked up through an instance.
    EXPECT_EQ(date->MemberGet(ZOR_MF_DIRECT, u"finalize", nullptr, &finalize, nullptr), ZOR_OK);
}
