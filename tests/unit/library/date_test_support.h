// Helpers for Date tests: a scoped time zone, UTC field arithmetic and raised message texts.
#pragma once

#include <zor2/exceptions.h>
#include <zor2/messages.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Sets TZ for the lifetime of the object and restores the previous setting after.
class tScopedTimeZone {
public:
    explicit tScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) Previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~tScopedTimeZone() {
        if (Previous_) {
            setenv("TZ", Previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    tScopedTimeZone(const tScopedTimeZone&) = delete;
    tScopedTimeZone& operator=(const tScopedTimeZone&) = delete;

private:
    std::optional<std::string> Previous_;
};

// The zones dates are checked in, with their offsets in seconds east of UTC.
struct tTestZone {
    const char* TZ;
    int64_t East;
};
inline constexpr tTestZone kTestZones[] = {{"JST-9", 9 * 3600}, {"UTC0", 0}};

// Seconds since 1970-01-01 00:00:00 UTC of the calendar fields read as UTC (month 1-based),
// computed by day counting so it does not depend on the C library's zone handling.
inline int64_t UtcSeconds(int64_t year, int64_t month, int64_t day, int64_t hour = 0,
                          int64_t minute = 0, int64_t second = 0) {
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t year_of_era = y - era * 400;
    const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    const int64_t days = era * 146097 + day_of_era - 719468;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

// The message text an action raises as an eZOR, or "(nothing raised)".
template <class tAction> std::u16string RaisedText(tAction action) {
    try {
        action();
    } catch (const eZOR& error) {
        const tZORStringRef& text = error.GetMessageText();
        return std::u16string(text.Text(), text.Length());
    }
    return u"(nothing raised)";
}

inline std::u16string MessageText(const tZORMessageEntry& message) {
    return message.Text;
}
