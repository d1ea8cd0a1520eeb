// Text forms of values, printf-style formatting, placeholder filling and simple text readers.
#pragma once

#include "values/string_block.h"

#include <zor2/variant.h>

#include <cstdint>

tZORStringRef IntegerToText(int32_t value);
tZORStringRef Integer64ToText(int64_t value);
// Room for the decimal form of any 64-bit integer, sign included.
inline constexpr int32_t ZOR_DECIMAL_TEXT_ROOM = 20;
// Writes the decimal form of value so that it ends just before `end`; answers where it starts.
char16_t* WriteDecimalText(int64_t value, char16_t* end);
// "NaN", "+Infinity", "-Infinity", "+0.0", "-0.0", else 15 significant digits as "%.15g" with
// an exponent of at least three digits ("1e+015").
tZORStringRef RealToText(double value);
// The exact form "0x1.<13 hex digits>p<exponent>" that the number reader reads back.
tZORStringRef RealToHexText(double value);
// Each byte as two upper-case hex digits, separated by spaces; empty for the empty octet.
tZORStringRef OctetToText(const tZOROctetBlock* octet);
// Control characters, quotes and backslashes as backslash escapes.
tZORStringRef EscapeText(const tZORStringRef& text);
// The value with its kind, as error messages show it; at most 512 characters.
tZORStringRef ToDebugText(const tZORVariant& value);
// The value as a script literal; empty for objects.
tZORStringRef ToLiteralText(const tZORVariant& value);

// printf-style formatting of a narrow format (string arguments are UTF-8); the result is cut
// at 8191 characters.
tZORStringRef FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces occurrences of pattern in text, left to right; the scan continues after each
// inserted replacement. With `all` false only the first occurrence is replaced.
tZORStringRef ReplaceText(const tZORStringRef& text, const tZORStringRef& pattern,
                          const tZORStringRef& replacement, bool all);

// Blanks (codes up to 32), an optional "-", more blanks, then decimal digits accumulated in
// 32 bits (wrapping). No digits gives 0.
int32_t ParseDecimalInt(const char16_t* text);

// Converts NUL-terminated UTF-8. Without a destination: the number of wide characters needed
// (no NUL), or -1 for invalid text. With one: writes at most `room` characters (no NUL) and
// answers how many; text that does not fit is cut before the character that would overflow,
// converting invalid bytes as U+FFFD; text that fits but is invalid gives -1.
int32_t NarrowToWide(const char* narrow, char16_t* destination, int32_t room);
