// Local calendar time through the C library, clipped to the supported range.
#include "library/date_time.h"

#include <zor2/exceptions.h>

#include <mutex>

namespace {

// The C library's time-zone state (tzset, timezone) is process-wide: engines on several threads
// reach it one at a time.
std::mutex TimeZoneLock;

// 3000-12-31 23:59:59 UTC, the last supported second.
constexpr int64_t kLastSupportedTime = 32535215999;

bool IsSupportedTime(int64_t time) {
    return time >= 0 && time <= kLastSupportedTime;
}

} // namespace

int64_t ZORCurrentTime() {
    return static_cast<int64_t>(std::time(nullptr));
}

std::tm ZORBreakDownLocalTime(int64_t time) {
    if (!IsSupportedTime(time)) ZORThrowError(ZORInvalidValueForTimestamp);
    const std::lock_guard<std::mutex> guard(TimeZoneLock);
    tzset();
    const std::time_t platform_time = static_cast<std::time_t>(time);
    std::tm fields{};
    if (!localtime_r(&platform_time, &fields)) ZORThrowError(ZORInvalidValueForTimestamp);
    return fields;
}

int64_t ZORAssembleLocalTime(std::tm fields) {
    const std::lock_guard<std::mutex> guard(TimeZoneLock);
    const int64_t time = static_cast<int64_t>(std::mktime(&fields));
    return IsSupportedTime(time) ? time : -1;
}

int64_t ZORLocalStandardOffsetWest() {
    const std::lock_guard<std::mutex> guard(TimeZoneLock);
    tzset();
    return static_cast<int64_t>(timezone);
}
