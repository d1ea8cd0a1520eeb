// Local calendar time on the platform clock, limited to 1970-01-01 00:00:00 UTC .. end of 3000.
#pragma once

#include <cstdint>
#include <ctime>

// Seconds since 1970-01-01 00:00:00 UTC of the current time, whole seconds.
int64_t ZORCurrentTime();

// Breaks a time down into local calendar fields. A time outside the supported range raises
// ZORInvalidValueForTimestamp.
std::tm ZORBreakDownLocalTime(int64_t time);

// Assembles local calendar fields into a time, carrying out-of-range fields into the next
// larger one and honouring the given daylight-saving flag. Answers -1 when the result lies
// outside the supported range (no valid time is negative).
int64_t ZORAssembleLocalTime(std::tm fields);

// The local zone's standard offset in seconds west of UTC (UTC minus local time), read from
// the zone configured now; daylight saving is not taken into account.
int64_t ZORLocalStandardOffsetWest();
