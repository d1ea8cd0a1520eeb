// Reading date strings into times.
#pragma once

#include <cstdint>

// The time written in a date string, in seconds since 1970-01-01 00:00:00 UTC. The text holds
// a date in one of the supported layouts, a clock time, and optionally a zone name, a "+"/"-"
// HHMM offset and a parenthesised comment; without a zone the local standard time is meant.
// Raises ZORCannotParseDate for any other text and ZORInvalidValueForTimestamp for fields that
// make no supported time.
int64_t ZORParseDateString(const char16_t* text);
