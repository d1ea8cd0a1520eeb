// sprintf: the format scanner, the numeric conversions (plain decimals written directly, the rest
// through the C library), and the padded text conversions "c" and "s".
#include "library/string_methods_sprintf.h"

#include "values/text_format.h"

#include <zor2/exceptions.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// The text of one conversion, "%" to the conversion character, must be shorter than this.
constexpr size_t kMaxConversionLength = 68;
// Width plus precision of a numeric conversion (and of any conversion, as far as they are
// written in the format) may not exceed this.
constexpr int64_t kMaxFieldSize = 900;
// A width or precision taken from an argument for "c" and "s" may not exceed this: beyond it
// the value is a mistake, and honouring it would build an enormous string.
constexpr int64_t kMaxTextFieldFromArgument = 1 << 24;

[[noreturn]] void ThrowInvalidFormat() {
    ZORThrowVariantError(ZORInvalidFormatString);
}

class tArgumentReader {
public:
    tArgumentReader(int32_t argc, tZORVariant** argv) : Count_(argc), Values_(argv) {}
    const tZORVariant& Next() {
        if (Taken_ >= Count_) ZORThrowVariantError(ZORBadParamCount);
        return *Values_[Taken_++];
    }

private:
    int32_t Count_;
    tZORVariant** Values_;
    int32_t Taken_ = 0;
};

// A width or precision: absent, written as digits, or taken from an argument by "*".
struct tFieldSize {
    bool Given = false;
    bool FromArgument = false;
    int64_t Value = 0;
};

struct tConversion {
    char Flag = 0; // '#', '+', '-' or none
    bool ZeroFill = false;
    tFieldSize Width;
    tFieldSize Precision;
    char16_t Conversion = 0;
};

class tFormatScanner {
public:
    tFormatScanner(std::u16string_view format, tArgumentReader& arguments)
        : Format_(format), Arguments_(arguments) {}

    bool AtEnd() const { return Position_ >= Format_.size(); }
    char16_t Take() { return Format_[Position_++]; }

    // Reads the conversion after a "%" up to and including its conversion character.
    tConversion ReadConversion() {
        const size_t start = Position_ - 1;
        tConversion conversion;
        if (Peek() == u'#' || Peek() == u'+' || Peek() == u'-')
            conversion.Flag = static_cast<char>(Take());
        if (Peek() == u'0') {
            conversion.ZeroFill = true;
            Take();
        }
        conversion.Width = ReadFieldSize(false);
        if (Peek() == u'.') {
            Take();
            conversion.Precision = ReadFieldSize(true);
        }
        conversion.Conversion = Peek();
        Take();
        if (Position_ - start >= kMaxConversionLength) ThrowInvalidFormat();
        if (WrittenSize(conversion.Width) + WrittenSize(conversion.Precision) > kMaxFieldSize)
            ThrowInvalidFormat();
        return conversion;
    }

private:
    // The next unit; a format that ends inside a conversion is invalid.
    char16_t Peek() const {
        if (AtEnd()) ThrowInvalidFormat();
        return Format_[Position_];
    }
    static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    static int64_t WrittenSize(const tFieldSize& size) {
        return size.FromArgument ? 0 : size.Value;
    }

    // "*" or a run of digits; after "." one of them must follow.
    tFieldSize ReadFieldSize(bool required) {
        tFieldSize size;
        if (Peek() == u'*') {
            Take();
            return {true, true, Arguments_.Next().ToInteger()};
        }
        if (!IsDigit(Peek())) {
            if (required) ThrowInvalidFormat();
            return size;
        }
        size.Given = true;
        while (IsDigit(Peek())) {
            // Saturates: any value past the field limit is refused anyway.
            size.Value = std::min(size.Value * 10 + (Take() - u'0'), kMaxFieldSize + 1);
        }
        return size;
    }

    std::u16string_view Format_;
    tArgumentReader& Arguments_;
    size_t Position_ = 0;
};

class tOutput {
public:
    void Append(char16_t c) { Text_.push_back(c); }
    void Append(std::u16string_view text) { Text_.append(text); }
    void AppendAscii(std::string_view text) { Text_.append(text.begin(), text.end()); }
    // The text padded with spaces to at least width units, on the right when leftAlign.
    void AppendPadded(std::u16string_view text, int64_t width, bool leftAlign) {
        const size_t padding = width > static_cast<int64_t>(text.size()) ? width - text.size() : 0;
        if (!leftAlign) Text_.append(padding, u' ');
        Text_.append(text);
        if (leftAlign) Text_.append(padding, u' ');
    }
    tZORStringRef Result() const {
        if (Text_.size() > INT32_MAX) ZORThrowVariantError(ZORStringAllocError);
        return tZORStringRef(Text_.data(), static_cast<int32_t>(Text_.size()));
    }

private:
    std::u16string Text_;
};

bool IsIntegerConversion(char16_t c) {
    return std::u16string_view(u"diouxX").find(c) != std::u16string_view::npos;
}
bool IsRealConversion(char16_t c) {
    return std::u16string_view(u"eEfgG").find(c) != std::u16string_view::npos;
}

// Width, alignment and precision of a conversion. A negative width from "*" means left
// alignment and a negative precision none at all, as in printf.
struct tField {
    int64_t Width = 0;
    bool LeftAlign = false;
    bool HasPrecision = false;
    int64_t Precision = 0;
};

tField ResolveField(const tConversion& conversion) {
    tField field;
    field.Width = conversion.Width.Value;
    field.LeftAlign = conversion.Flag == '-';
    if (field.Width < 0) {
        field.LeftAlign = true;
        field.Width = field.Width == INT64_MIN ? INT64_MAX : -field.Width;
    }
    field.HasPrecision = conversion.Precision.Given && conversion.Precision.Value >= 0;
    field.Precision = field.HasPrecision ? conversion.Precision.Value : 0;
    return field;
}

// A numeric conversion through the C library; the field has the size limit.
void FormatNumber(const tConversion& conversion, const tZORVariant& value, tOutput& out) {
    // A plain "%d" or "%i" is the integer's decimal form, written without the C library.
    if ((conversion.Conversion == u'd' || conversion.Conversion == u'i') && !conversion.Flag &&
        !conversion.ZeroFill && !conversion.Width.Given && !conversion.Precision.Given) {
        char16_t digits[ZOR_DECIMAL_TEXT_ROOM];
        const char16_t* const start = WriteDecimalText(value.ToInteger(), std::end(digits));
        out.Append(std::u16string_view(start, std::end(digits) - start));
        return;
    }
    const tField field = ResolveField(conversion);
    if (field.Width > kMaxFieldSize || field.Precision > kMaxFieldSize - field.Width)
        ThrowInvalidFormat();

    // "%", flags, width and precision of at most three digits each, length, conversion.
    char format[16];
    char* end = format;
    *end++ = '%';
    if (conversion.Flag && conversion.Flag != '-') *end++ = conversion.Flag;
    if (field.LeftAlign) *end++ = '-';
    if (conversion.ZeroFill) *end++ = '0';
    if (conversion.Width.Given) end = std::to_chars(end, format + sizeof format, field.Width).ptr;
    if (field.HasPrecision) {
        *end++ = '.';
        end = std::to_chars(end, format + sizeof format, field.Precision).ptr;
    }
    const bool real = IsRealConversion(conversion.Conversion);
    if (!real) {
        *end++ = 'l';
        *end++ = 'l';
    }
    *end++ = static_cast<char>(conversion.Conversion);
    *end = 0;
    // Width plus precision is at most 900 and a double has at most 309 integral digits.
    char buffer[1400];
    int written;
    if (real) {
        written = std::snprintf(buffer, sizeof buffer, format, value.ToReal());
    } else {
        const int64_t number = value.ToInteger();
        written = conversion.Conversion == u'd' || conversion.Conversion == u'i'
                      ? std::snprintf(buffer, sizeof buffer, format, static_cast<long long>(number))
                      : std::snprintf(buffer, sizeof buffer, format,
                                      static_cast<unsigned long long>(number));
    }
    out.AppendAscii(std::string_view(buffer, std::clamp<int>(written, 0, sizeof buffer - 1)));
}

// "c" is the first unit, "s" at most precision units; the width pads with spaces. An empty
// argument text gives nothing at all. A width or precision from "*" must be a sensible size.
void FormatText(const tConversion& conversion, const tZORVariant& value, tOutput& out) {
    const tField field = ResolveField(conversion);
    if (field.Width > kMaxTextFieldFromArgument || field.Precision > kMaxTextFieldFromArgument)
        ThrowInvalidFormat();
    const tZORStringRef text = value.ToString();
    if (text.IsEmpty()) return;
    std::u16string_view units(text.Text(), text.Length());
    if (conversion.Conversion == u'c')
        units = units.substr(0, 1);
    else if (field.HasPrecision)
        units = units.substr(0, field.Precision);
    out.AppendPadded(units, field.Width, field.LeftAlign);
}

} // namespace

tZORStringRef ZORFormatArguments(const tZORStringRef& format, int32_t argc, tZORVariant** argv) {
    tArgumentReader arguments(argc, argv);
    tFormatScanner scanner(std::u16string_view(format.Text(), format.Length()), arguments);
    tOutput out;
    while (!scanner.AtEnd()) {
        const char16_t c = scanner.Take();
        if (c != u'%') {
            out.Append(c);
            continue;
        }
        const tConversion conversion = scanner.ReadConversion();
        if (conversion.Conversion == u'%')
            out.Append(u'%');
        else if (IsIntegerConversion(conversion.Conversion) ||
                 IsRealConversion(conversion.Conversion))
            FormatNumber(conversion, arguments.Next(), out);
        else if (conversion.Conversion == u'c' || conversion.Conversion == u's')
            FormatText(conversion, arguments.Next(), out);
        else
            out.Append(conversion.Conversion);
    }
    return out.Result();
}
