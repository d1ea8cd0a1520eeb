// Reading numbers from text: signs, named values, prefixed bases with exact reals, decimals.
#include "values/number_reader.h"

#include "values/floating_point.h"

#include <bit>
#include <cmath>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || (c >= 9 && c <= 13);
}
bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The value of c as a digit of the given width in bits (1, 3 or 4), or -1.
int DigitValue(char16_t c, int width) {
    int value = IsDigit(c)                 ? c - u'0'
                : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                           : -1;
    return value < (1 << width) ? value : -1;
}

// A word such as "true" at p, ending where an identifier could not go on.
bool MatchWord(const char16_t*& p, const char16_t* word) {
    const char16_t* q = p;
    for (; *word; ++word, ++q)
        if (*q != *word) return false;
    if (IsLetter(*q) || *q == u'_' || *q >= 0x100) return false;
    p = q;
    return true;
}

// Digits of a power-of-two base, with at most one "." and an optional "p" exponent. Without
// either the digits make a wrapping 64-bit integer; with one they make an exact real whose
// mantissa is cut (not rounded) to 53 bits.
bool ReadPowerOfTwoBase(const char16_t*& p, int width, tZORVariant& result) {
    uint64_t integer = 0;  // the digits as a wrapping integer
    uint64_t mantissa = 0; // significant bits, at most 60 of them
    int64_t exponent = 0;  // the value is mantissa * 2^exponent
    bool anyDigit = false, point = false;
    for (;; ++p) {
        if (*p == u'.' && !point) {
            point = true;
            continue;
        }
        int digit = DigitValue(*p, width);
        if (digit < 0) break;
        anyDigit = true;
        integer = (integer << width) | digit;
        if (mantissa >> 56) {
            if (!point) exponent += width; // a digit beyond the kept bits still scales
        } else if (mantissa || digit) {
            mantissa = (mantissa << width) | digit;
            if (point) exponent -= width;
        } else if (point) {
            exponent -= width; // a leading zero after the point
        }
    }
    if (!anyDigit) return false;
    bool real = point;
    if ((*p == u'p' || *p == u'P')) {
        const char16_t* q = p + 1;
        bool negative = *q == u'-';
        if (*q == u'+' || *q == u'-') ++q;
        if (IsDigit(*q)) {
            int64_t power = 0;
            for (; IsDigit(*q); ++q)
                power = std::min<int64_t>(power * 10 + (*q - u'0'), 1 << 20);
            exponent += negative ? -power : power;
            real = true;
            p = q;
        }
    }
    if (!real) {
        result = static_cast<int64_t>(integer);
        return true;
    }
    int bits = mantissa ? 64 - std::countl_zero(mantissa) : 0;
    int64_t leading = bits - 1 + exponent; // power of two of the leading bit
    if (!mantissa || leading < -1022) {
        result = 0.0;
    } else if (leading >= 1024) {
        result = std::numeric_limits<double>::infinity();
    } else {
        uint64_t cut = bits > 53 ? mantissa >> (bits - 53) : mantissa << (53 - bits);
        result = std::ldexp(static_cast<double>(cut), static_cast<int>(leading - 52));
    }
    return true;
}

// Decimal digits with at most one "." and an "e" exponent (blanks allowed after "e" and after
// its sign). A "." or an exponent makes a real; otherwise a wrapping 64-bit integer.
bool ReadDecimal(const char16_t*& p, tZORVariant& result) {
    std::string text; // the number without blanks, for the correctly rounding conversion
    uint64_t integer = 0;
    bool anyDigit = false, point = false, real = false;
    for (;; ++p) {
        if (*p == u'.' && !point) {
            point = real = true;
            text.push_back('.');
        } else if (IsDigit(*p)) {
            anyDigit = true;
            integer = integer * 10 + (*p - u'0');
            text.push_back(static_cast<char>(*p));
        } else {
            break;
        }
    }
    if (!anyDigit) return false;
    if (*p == u'e' || *p == u'E') {
        const char16_t* q = p + 1;
        while (IsBlank(*q))
            ++q;
        char sign = (*q == u'+' || *q == u'-') ? static_cast<char>(*q++) : '+';
        while (IsBlank(*q))
            ++q;
        if (IsDigit(*q)) {
            text.push_back('e');
            text.push_back(sign);
            for (; IsDigit(*q); ++q)
                text.push_back(static_cast<char>(*q));
            real = true;
            p = q;
        }
    }
    if (!real) {
        result = static_cast<int64_t>(integer);
        return true;
    }
    // strtod in the C locale: correctly rounded, "." whatever the process locale, and IEEE
    // results (infinity, subnormals, zero) on overflow and underflow.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    result = strtod_l(text.c_str(), nullptr, cLocale);
    return true;
}

bool ReadUnsigned(const char16_t*& p, tZORVariant& result) {
    if (MatchWord(p, u"true")) {
        result = int64_t{1};
        return true;
    }
    if (MatchWord(p, u"false")) {
        result = int64_t{0};
        return true;
    }
    if (MatchWord(p, u"NaN")) {
        result = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (MatchWord(p, u"Infinity")) {
        result = std::numeric_limits<double>::infinity();
        return true;
    }
    if (p[0] == u'0') {
        switch (p[1]) {
        case u'x':
        case u'X': p += 2; return ReadPowerOfTwoBase(p, 4, result);
        case u'b':
        case u'B': p += 2; return ReadPowerOfTwoBase(p, 1, result);
        case u'p':
        case u'P': return false;
        case u'.':
        case u'e':
        case u'E': break;
        default: return ReadPowerOfTwoBase(p, 3, result); // the leading 0 is an octal digit
        }
    }
    return ReadDecimal(p, result);
}

} // namespace

bool ParseNumberText(const char16_t*& cursor, tZORVariant& result) {
    ZORMaskFloatingPoint();
    const char16_t* p = cursor;
    bool negative = false;
    if (*p == u'+' || *p == u'-') {
        negative = *p == u'-';
        ++p;
        while (IsBlank(*p))
            ++p;
        if (!*p) return false;
    }
    if (!ReadUnsigned(p, result)) return false;
    if (negative) {
        if (result.IsInteger())
            result.SetIntegerUnchecked(
                static_cast<int64_t>(0 - static_cast<uint64_t>(result.AsInteger())));
        else
            result.SetRealUnchecked(-result.AsReal());
    }
    cursor = p;
    return true;
}
