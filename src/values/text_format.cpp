// Text forms of values, printf-style formatting, placeholder filling and simple text readers.
#include "values/text_format.h"

#include "values/floating_point.h"

#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// Each byte becomes one character; the cast through unsigned char keeps a byte of 128 or more from
// being sign-extended.
tZORStringRef FromAscii(const char* text, size_t length) {
    tZORStringRef r = tZORStringRef::Reserved(static_cast<int32_t>(length));
    char16_t* out = r.Writable();
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    return r;
}

// Going through the counted constructor, a result of one character below 128 shares the thread's
// block, and an empty one takes no block.
tZORStringRef FromWide(const std::u16string& text) {
    return tZORStringRef(text.data(), static_cast<int32_t>(text.size()));
}

void AppendText(std::u16string& out, const tZORStringRef& text) {
    out.append(text.Text(), text.Length());
}

// NaN, infinities and zeros, which both real forms write alike; null otherwise.
const char* SpecialRealText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
    // Both zeros compare equal to 0, so only the sign bit tells them apart.
    if (value == 0) return std::signbit(value) ? "-0.0" : "+0.0";
    return nullptr;
}

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The backslash escape of a character named by a letter, or 0.
char16_t NamedEscape(char16_t c) {
    switch (c) {
    case 7: return u'a';
    case 8: return u'b';
    case 9: return u't';
    case 10: return u'n';
    case 11: return u'v';
    case 12: return u'f';
    case 13: return u'r';
    case u'"': return u'"';
    case u'\'': return u'\'';
    case u'\\': return u'\\';
    default: return 0;
    }
}

// Writes the low eight bits only; the caller passes control codes and hex digits, which fit: 'f'
// is 0x66 and becomes \x66.
void AppendHexEscape(std::u16string& out, char16_t c) {
    static const char digits[] = "0123456789abcdef";
    out += u"\\x";
    out.push_back(static_cast<char16_t>(digits[(c >> 4) & 0xF]));
    out.push_back(static_cast<char16_t>(digits[c & 0xF]));
}

} // namespace

tZORStringRef IntegerToText(int32_t value) {
    return Integer64ToText(value);
}

tZORStringRef Integer64ToText(int64_t value) {
    // The longest form, -9223372036854775808, has 20 characters; no NUL is stored, as the length
    // is passed along.
    char16_t buffer[ZOR_DECIMAL_TEXT_ROOM];
    const char16_t* const start = WriteDecimalText(value, std::end(buffer));
    return tZORStringRef(start, static_cast<int32_t>(std::end(buffer) - start));
}

// Two digits at a time, from the last.
char16_t* WriteDecimalText(int64_t value, char16_t* end) {
    static constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324"
                                          "25262728293031323334353637383940414243444546474849"
                                          "50515253545556575859606162636465666768697071727374"
                                          "75767778798081828384858687888990919293949596979899";
    // Negating as unsigned also works for the minimum integer, whose magnitude 9223372036854775808
    // does not fit int64_t.
    uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // For -1234 the loop writes 34 and leaves 12, which the next step writes in front of it before
    // the sign goes first.
    while (magnitude >= 100) {
        const char* const pair = kDigitPairs + 2 * (magnitude % 100);
        magnitude /= 100;
        *--end = static_cast<char16_t>(pair[1]);
        *--end = static_cast<char16_t>(pair[0]);
    }
    // At most two digits are left here; a single one is written without a leading zero, and 0
    // itself gives "0".
    if (magnitude >= 10) {
        const char* const pair = kDigitPairs + 2 * magnitude;
        *--end = static_cast<char16_t>(pair[1]);
        *--end = static_cast<char16_t>(pair[0]);
    } else {
        *--end = static_cast<char16_t>(u'0' + magnitude);
    }
    if (value < 0) *--end = u'-';
    return end;
}

tZORStringRef RealToText(double value) {
    ZORMaskFloatingPoint();
    if (const char* special = SpecialRealText(value))
        return FromAscii(special, std::strlen(special));
    // Fifteen digits with sign, point and exponent take at most 22 characters, so the conversion
    // cannot run out of room. No NUL is written, and end marks where the text stops.
    char buffer[40];
    char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    // Widen the exponent to at least three digits: "e+15" becomes "e+015".
    if (char* e = static_cast<char*>(std::memchr(buffer, 'e', end - buffer))) {
        // Steps over the e and its sign. For "1e+15" count is 2, so the digits move up one place
        // and a 0 fills the gap.
        char* digits = e + 2;
        std::ptrdiff_t count = end - digits;
        if (count < 3) {
            std::memmove(digits + (3 - count), digits, count);
            std::memset(digits, '0', 3 - count);
            end += 3 - count;
        }
    }
    return FromAscii(buffer, end - buffer);
}

tZORStringRef RealToHexText(double value) {
    ZORMaskFloatingPoint();
    if (const char* special = SpecialRealText(value))
        return FromAscii(special, std::strlen(special));
    // The stored exponent is biased by 1023 and the low 52 bits are the fraction: 1.5 has exponent
    // field 1023 and gives "0x1.8000000000000p0".
    uint64_t bits = std::bit_cast<uint64_t>(value);
    int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    char buffer[40];
    int length =
        std::snprintf(buffer, sizeof buffer, "%s0x1.%013llXp%d", (bits >> 63) ? "-" : "",
                      static_cast<unsigned long long>(bits & 0xFFFFFFFFFFFFFull), exponent);
    return FromAscii(buffer, length);
}

tZORStringRef OctetToText(const tZOROctetBlock* octet) {
    if (!octet) return {};
    static const char16_t digits[] = u"0123456789ABCDEF";
    // Each byte takes two digits and a separator, except that the first has no separator: 3 bytes
    // need 3 * 3 - 1 = 8 characters.
    tZORStringRef r = tZORStringRef::Reserved(octet->Length * 3 - 1);
    char16_t* out = r.Writable();
    for (int32_t i = 0; i < octet->Length; ++i) {
        if (i) *out++ = u' ';
        *out++ = digits[octet->Data[i] >> 4];
        *out++ = digits[octet->Data[i] & 0xF];
    }
    return r;
}

tZORStringRef EscapeText(const tZORStringRef& text) {
    std::u16string out;
    bool afterHexEscape = false; // a hex digit here would extend the previous escape
    const char16_t* p = text.Text();
    // Runs over the counted length, so a NUL inside the text is written as \x00 and does not end
    // it.
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = p[i];
        if (char16_t name = NamedEscape(c)) {
            out.push_back(u'\\');
            out.push_back(name);
            afterHexEscape = false;
        } else if (c < 32 || (afterHexEscape && IsHexDigit(c))) {
            // A code 1 followed by "ag" gives \x01\x61g: the a is escaped so that it is not read
            // as a third digit, and the g needs nothing.
            AppendHexEscape(out, c);
            afterHexEscape = true;
        } else {
            out.push_back(c);
            afterHexEscape = false;
        }
    }
    return FromWide(out);
}

tZORStringRef ToDebugText(const tZORVariant& value) {
    std::u16string out;
    switch (value.Type()) {
    case vtVoid: out = u"(void)"; break;
    case vtObject:
        out = u"(object)";
        try {
            AppendText(out, value.ToString());
        } catch (const eZOR&) {
            // the kind alone is shown when the object text cannot be made
        }
        break;
    case vtString:
        out = u"(string)\"";
        AppendText(out, EscapeText(value.ToString()));
        out += u"\"";
        break;
    // ToString throws for an octet, and its error message is built by this very function, so the
    // bytes are formatted directly to avoid endless recursion.
    case vtOctet:
        out = u"(octet)<% ";
        AppendText(out, OctetToText(value.AsOctet()));
        out += u" %>";
        break;
    case vtInteger:
        out = u"(int)";
        AppendText(out, Integer64ToText(value.AsInteger()));
        break;
    case vtReal:
        out = u"(real)";
        AppendText(out, RealToText(value.AsReal()));
        break;
    }
    tZORStringRef r = FromWide(out);
    // The kind stands in front, so it survives the cut; a longer text keeps 509 characters and
    // three dots.
    r.TruncateWithEllipsis(512);
    return r;
}

tZORStringRef ToLiteralText(const tZORVariant& value) {
    switch (value.Type()) {
    case vtVoid: return tZORStringRef(u"void");
    case vtObject: return {};
    case vtString: {
        std::u16string out = u"\"";
        AppendText(out, EscapeText(value.ToString()));
        out += u"\"";
        return FromWide(out);
    }
    case vtOctet: {
        std::u16string out = u"<% ";
        AppendText(out, OctetToText(value.AsOctet()));
        out += u" %>";
        return FromWide(out);
    }
    case vtInteger: return Integer64ToText(value.AsInteger());
    case vtReal: {
        std::u16string out;
        AppendText(out, RealToHexText(value.AsReal()));
        out += u" /* ";
        AppendText(out, RealToText(value.AsReal()));
        out += u" */";
        return FromWide(out);
    }
    }
    return {};
}

tZORStringRef FormatString(const char* format, ...) {
    constexpr size_t kMaxCharacters = 8191;
    // Each UTF-16 unit takes at most three UTF-8 bytes, so this holds more than the cut.
    char buffer[3 * (kMaxCharacters + 1) + 4];
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // A negative result is a formatting error, and 0 is an empty text.
    if (written <= 0) return {};
    // vsnprintf answers the full length even when it had to cut, so the count is held to the 24579
    // bytes stored. A character split there lies beyond the 8191 kept.
    size_t length = std::min(static_cast<size_t>(written), sizeof buffer - 1);
    std::u16string wide = ZORDecodeUtf8Lenient(std::string_view(buffer, length));
    if (wide.size() > kMaxCharacters) wide.resize(kMaxCharacters);
    return FromWide(wide);
}

tZORStringRef ReplaceText(const tZORStringRef& text, const tZORStringRef& pattern,
                          const tZORStringRef& replacement, bool all) {
    std::u16string_view source(text.Text(), text.Length());
    std::u16string_view needle(pattern.Text(), pattern.Length());
    // An empty pattern would match at every position without moving the scan on.
    if (source.empty() || needle.empty()) return text;
    size_t found = source.find(needle);
    if (found == std::u16string_view::npos) return text;
    std::u16string out;
    size_t from = 0;
    do {
        out.append(source.substr(from, found - from));
        AppendText(out, replacement);
        // Matches do not overlap: replacing "aa" by "b" in "aaa" goes on at index 2 and gives
        // "ba".
        from = found + needle.size();
        found = all ? source.find(needle, from) : std::u16string_view::npos;
    } while (found != std::u16string_view::npos);
    out.append(source.substr(from));
    return FromWide(out);
}

int32_t ParseDecimalInt(const char16_t* text) {
    while (*text && *text <= 32)
        ++text;
    bool negative = *text == u'-';
    if (negative) {
        ++text;
        while (*text && *text <= 32)
            ++text;
    }
    // Unsigned arithmetic makes the wrap well defined: 4294967297 reads as 1.
    uint32_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text)
        value = value * 10 + (*text - u'0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

int32_t NarrowToWide(const char* narrow, char16_t* destination, int32_t room) {
    std::u16string strict;
    bool valid = ZORDecodeUtf8Strict(narrow, strict);
    if (!destination) return valid ? static_cast<int32_t>(strict.size()) : -1;
    // Without this, a room of 0 would make the cut below look at a character before the first one.
    if (room <= 0) return 0;
    std::u16string wide = valid ? std::move(strict) : ZORDecodeUtf8Lenient(narrow);
    size_t length = wide.size();
    if (length <= static_cast<size_t>(room)) {
        // Whether the text fits is judged on its lenient decoding, so invalid text is refused only
        // when it was not cut.
        if (!valid) return -1;
    } else {
        length = room;
        // Keep a surrogate pair whole: drop its first half rather than split it.
        if (wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) --length;
    }
    std::memcpy(destination, wide.data(), sizeof(char16_t) * length);
    return static_cast<int32_t>(length);
}
