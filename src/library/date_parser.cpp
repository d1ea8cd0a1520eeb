// The date-string grammar, its field record, and the conversion of the fields to a time.
#include "library/date_parser.h"

#include "library/date_parser_lexer.h"
#include "library/date_time.h"

#include <zor2/exceptions.h>

namespace {

enum class tMeridian { None, AM, PM };

// The fields a date string sets; numbers keep the lexer's 32-bit values.
struct tDateFields {
    int32_t Year = 0; // full year
    int32_t Month = 0;
    int32_t Day = 0;
    int32_t Hour = 0;
    int32_t Minute = 0;
    int32_t Second = 0;
    tMeridian Meridian = tMeridian::None;
    bool ZoneGiven = false;  // a zone name or an offset was written
    int32_t ZoneValue = 0;   // signed HHMM
    int32_t OffsetValue = 0; // signed HHMM
};

// Two's complement wrap-around into 32 bits.
int32_t Wrap32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Years below 100: 0..50 are 2000..2050, 51..99 are 1951..1999.
int32_t FullYear(int32_t year) {
    if (year >= 100) return year;
    return Wrap32(int64_t{year} + (year <= 50 ? 2000 : 1900));
}

// Signed HHMM to signed seconds; minutes above 59 are not refused.
int64_t HHMMToSeconds(int32_t hhmm) {
    const int64_t magnitude = hhmm < 0 ? -int64_t{hhmm} : int64_t{hhmm};
    const int64_t seconds = (magnitude % 100) * 60 + (magnitude / 100) * 3600;
    return hhmm < 0 ? -seconds : seconds;
}

// The 24-hour clock hour of a 12-hour clock reading: 12 AM is 0, 12 PM stays 12, and the
// other PM hours move on by 12.
int32_t TwentyFourHour(int32_t hour, tMeridian meridian) {
    if (meridian == tMeridian::AM) return hour == 12 ? 0 : hour;
    if (meridian == tMeridian::PM) return hour == 12 ? 12 : Wrap32(int64_t{hour} + 12);
    return hour;
}

[[noreturn]] void ThrowCannotParse() {
    ZORThrowError(ZORCannotParseDate);
}

// A deterministic reader of the grammar, looking at most two tokens ahead:
//
//   date    := [WEEKDAY [","]] layout zone END
//   layout  := NUMBER MONTH year-time | NUMBER "-" MONTH year-time
//            | NUMBER "-" MONTH "-" NUMBER time
//            | MONTH NUMBER year-time | MONTH "-" NUMBER year-time
//            | MONTH "-" NUMBER "-" NUMBER time
//            | NUMBER sep NUMBER sep NUMBER time          (year, month, day; sep "-" or "/")
//   year-time := NUMBER time | time NUMBER                (the NUMBER is the year)
//   time    := clock | meridian clock | clock meridian
//   clock   := NUMBER ":" NUMBER [":" NUMBER ["." NUMBER]]
//   zone    := [ZONE] [("+" | "-") NUMBER] ["(" ")"]
class tDateGrammar {
public:
    explicit tDateGrammar(const char16_t* text) : Lexer_(text) {
        Ahead_[0] = Lexer_.Next();
        Ahead_[1] = Lexer_.Next();
    }

    tDateFields Parse() {
        if (Peek().Kind == tZORDateTokenKind::Weekday) {
            Take();
            TakeChar(u',');
        }
        if (Peek().Kind == tZORDateTokenKind::Month) {
            ParseMonthFirst();
        } else {
            ParseDayOrYearFirst();
        }
        ParseZone();
        if (Peek().Kind != tZORDateTokenKind::End) ThrowCannotParse();
        return Fields_;
    }

private:
    const tZORDateToken& Peek(int ahead = 0) const { return Ahead_[ahead]; }

    tZORDateToken Take() {
        const tZORDateToken taken = Ahead_[0];
        Ahead_[0] = Ahead_[1];
        Ahead_[1] = Lexer_.Next();
        return taken;
    }

    bool TakeChar(char16_t c) {
        if (!Peek().IsChar(c)) return false;
        Take();
        return true;
    }

    void ExpectChar(char16_t c) {
        if (!TakeChar(c)) ThrowCannotParse();
    }

    int32_t ExpectNumber() {
        if (Peek().Kind != tZORDateTokenKind::Number) ThrowCannotParse();
        return Take().Value;
    }

    // NUMBER MONTH ..., NUMBER "-" MONTH ..., or NUMBER sep NUMBER sep NUMBER time.
    void ParseDayOrYearFirst() {
        const int32_t first = ExpectNumber();
        if (Peek().Kind == tZORDateTokenKind::Month) {
            Fields_.Day = first;
            Fields_.Month = Take().Value;
            ParseYearAndTime();
            return;
        }
        if (Peek().IsChar(u'-') && Peek(1).Kind == tZORDateTokenKind::Month) {
            Take();
            Fields_.Day = first;
            Fields_.Month = Take().Value;
            ParseYearAfterDashOrYearAndTime();
            return;
        }
        ExpectSeparator();
        Fields_.Year = FullYear(first);
        Fields_.Month = Wrap32(int64_t{ExpectNumber()} - 1);
        ExpectSeparator();
        Fields_.Day = ExpectNumber();
        ParseTime();
    }

    // MONTH NUMBER year-time, MONTH "-" NUMBER year-time, or MONTH "-" NUMBER "-" NUMBER time.
    void ParseMonthFirst() {
        Fields_.Month = Take().Value;
        const bool dashed = TakeChar(u'-');
        Fields_.Day = ExpectNumber();
        if (dashed) {
            ParseYearAfterDashOrYearAndTime();
        } else {
            ParseYearAndTime();
        }
    }

    // After "day-month" or "month-day": "-" NUMBER time, or year-time.
    void ParseYearAfterDashOrYearAndTime() {
        if (TakeChar(u'-')) {
            Fields_.Year = FullYear(ExpectNumber());
            ParseTime();
        } else {
            ParseYearAndTime();
        }
    }

    // year-time: a clock starts with NUMBER ":" or a meridian; otherwise the year comes first.
    void ParseYearAndTime() {
        const bool time_first = IsMeridian(Peek()) ||
                                (Peek().Kind == tZORDateTokenKind::Number && Peek(1).IsChar(u':'));
        if (time_first) {
            ParseTime();
            Fields_.Year = FullYear(ExpectNumber());
        } else {
            Fields_.Year = FullYear(ExpectNumber());
            ParseTime();
        }
    }

    void ExpectSeparator() {
        if (!TakeChar(u'-') && !TakeChar(u'/')) ThrowCannotParse();
    }

    static bool IsMeridian(const tZORDateToken& token) {
        return token.Kind == tZORDateTokenKind::AM || token.Kind == tZORDateTokenKind::PM;
    }

    bool TakeMeridian() {
        if (!IsMeridian(Peek())) return false;
        Fields_.Meridian = Take().Kind == tZORDateTokenKind::AM ? tMeridian::AM : tMeridian::PM;
        return true;
    }

    void ParseTime() {
        if (TakeMeridian()) {
            ParseClock();
        } else {
            ParseClock();
            TakeMeridian();
        }
    }

    // The fraction of a second is read and ignored.
    void ParseClock() {
        Fields_.Hour = ExpectNumber();
        ExpectChar(u':');
        Fields_.Minute = ExpectNumber();
        if (TakeChar(u':')) {
            Fields_.Second = ExpectNumber();
            if (TakeChar(u'.')) ExpectNumber();
        }
    }

    // The lexer has already skipped a comment's text when "(" is taken.
    void ParseZone() {
        if (Peek().Kind == tZORDateTokenKind::Zone) {
            Fields_.ZoneGiven = true;
            Fields_.ZoneValue = Take().Value;
        }
        if (Peek().IsChar(u'+') || Peek().IsChar(u'-')) {
            const bool negative = Take().Value == u'-';
            const int32_t number = ExpectNumber();
            Fields_.ZoneGiven = true;
            Fields_.OffsetValue = negative ? Wrap32(-int64_t{number}) : number;
        }
        if (TakeChar(u'(')) ExpectChar(u')');
    }

    tZORDateLexer Lexer_;
    tZORDateToken Ahead_[2];
    tDateFields Fields_;
};

} // namespace

int64_t ZORParseDateString(const char16_t* text) {
    const tDateFields fields = tDateGrammar(text).Parse();

    std::tm calendar{};
    calendar.tm_year = Wrap32(int64_t{fields.Year} - 1900);
    calendar.tm_mon = fields.Month;
    calendar.tm_mday = fields.Day;
    calendar.tm_hour = TwentyFourHour(fields.Hour, fields.Meridian);
    calendar.tm_min = fields.Minute;
    calendar.tm_sec = fields.Second;
    // Without a zone the fields are local time, daylight saving decided by the platform; with
    // one they are assembled as local standard time and then moved into the given zone.
    calendar.tm_isdst = fields.ZoneGiven ? 0 : -1;
    const int64_t assembled = ZORAssembleLocalTime(calendar);
    if (assembled < 0) ZORThrowError(ZORInvalidValueForTimestamp);
    if (!fields.ZoneGiven) return assembled;
    const int64_t zone_east = HHMMToSeconds(fields.ZoneValue) + HHMMToSeconds(fields.OffsetValue);
    return assembled - ZORLocalStandardOffsetWest() - zone_east;
}
