// The one reader of numbers written as text, shared by the lexer and string conversions.
#pragma once

#include <zor2/variant.h>

// Reads a number at `cursor`: an optional sign (blanks may follow it), "true", "false", "NaN",
// "Infinity", hexadecimal ("0x"), binary ("0b") and octal ("0" + digit) integers or exact reals
// with "." and a "p" exponent, or decimal integers and reals. On success `result` holds an
// integer or a real and `cursor` stands after the number; on failure both are unspecified.
bool ParseNumberText(const char16_t*& cursor, tZORVariant& result);
