// The string methods that compute a new text from the string: characters, searching, case,
// substrings, escaping, trimming, reversing and repeating.
#include "library/string_methods_table.h"

#include "values/string_unit_blocks.h"
#include "values/text_format.h"

#include <zor2/exceptions.h>

#include <algorithm>
#include <string_view>

namespace {

// The string form of a method's string or argument: a string shares its block inline, without
// the general conversion's call.
tZORStringRef TextOf(const tZORVariant& value) {
    return value.IsString() ? tZORStringRef::Share(value.AsStringBlock()) : value.ToString();
}

std::u16string_view Units(const tZORStringRef& text) {
    return {text.Text(), static_cast<size_t>(text.Length())};
}

tZORStringRef FromUnits(std::u16string_view units) {
    return tZORStringRef(units.data(), static_cast<int32_t>(units.size()));
}

// A copy of the text with every unit passed through `map`; the text itself when none changes.
template <class tMap> tZORStringRef MapUnits(const tZORStringRef& text, tMap map) {
    const std::u16string_view units = Units(text);
    const auto changed =
        std::find_if(units.begin(), units.end(), [&](char16_t c) { return map(c) != c; });
    if (changed == units.end()) return text;
    tZORStringRef copy = tZORStringRef::Reserved(static_cast<int32_t>(units.size()));
    char16_t* const target = copy.Block()->BlockText();
    const auto same = changed - units.begin();
    std::copy_n(units.data(), same, target);
    std::transform(changed, units.end(), target + same, map);
    return copy;
}

} // namespace

// A string's own block is read in place, without taking a reference; other values are
// converted first. The index is not converted for an empty text.
void ZORStringCharAt(const tZORVariant& self, int32_t, tZORVariant** argv, tZORVariant* result) {
    const tZORStringRef converted = self.IsString() ? tZORStringRef() : self.ToString();
    const tZORStringBlock* const block = self.IsString() ? self.AsStringBlock() : converted.Block();
    const int64_t index = block ? argv[0]->ToInteger() : -1;
    *result = tZORVariant(index >= 0 && index < block->Length
                              ? ZOROneUnitString(block->BlockText() + index)
                              : tZORStringRef());
}

// The search never starts before the beginning: a negative start counts as 0.
void ZORStringIndexOf(const tZORVariant& self, int32_t argc, tZORVariant** argv,
                      tZORVariant* result) {
    const tZORStringRef wanted = TextOf(*argv[0]);
    const tZORStringRef text = TextOf(self);
    int64_t found = -1;
    if (!wanted.IsEmpty()) {
        const int64_t start = std::max<int64_t>(argc > 1 ? argv[1]->ToInteger() : 0, 0);
        if (start < text.Length()) {
            const size_t at = Units(text).find(Units(wanted), start);
            if (at != std::u16string_view::npos) found = static_cast<int64_t>(at);
        }
    }
    *result = found;
}

void ZORStringToUpperCase(const tZORVariant& self, int32_t, tZORVariant**, tZORVariant* result) {
    *result = MapUnits(TextOf(self),
                       [](char16_t c) -> char16_t { return c >= u'a' && c <= u'z' ? c - 32 : c; });
}

void ZORStringToLowerCase(const tZORVariant& self, int32_t, tZORVariant**, tZORVariant* result) {
    *result = MapUnits(TextOf(self),
                       [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? c + 32 : c; });
}

// substring and substr alike: a start and an optional count.
void ZORStringSubstring(const tZORVariant& self, int32_t argc, tZORVariant** argv,
                        tZORVariant* result) {
    const tZORStringRef text = TextOf(self);
    const int64_t start = argv[0]->ToInteger();
    if (start < 0 || start >= text.Length()) {
        *result = tZORStringRef();
        return;
    }
    int64_t count = text.Length() - start;
    if (argc > 1) count = std::min(argv[1]->ToInteger(), count);
    *result = count < 0 ? tZORStringRef() : FromUnits(Units(text).substr(start, count));
}

void ZORStringEscape(const tZORVariant& self, int32_t, tZORVariant**, tZORVariant* result) {
    *result = EscapeText(TextOf(self));
}

// Without the leading and trailing units of code 32 or less.
void ZORStringTrim(const tZORVariant& self, int32_t, tZORVariant**, tZORVariant* result) {
    const tZORStringRef text = TextOf(self);
    std::u16string_view units = Units(text);
    while (!units.empty() && units.front() <= 32)
        units.remove_prefix(1);
    while (!units.empty() && units.back() <= 32)
        units.remove_suffix(1);
    *result = units.size() == static_cast<size_t>(text.Length()) ? text : FromUnits(units);
}

void ZORStringReverse(const tZORVariant& self, int32_t, tZORVariant**, tZORVariant* result) {
    const tZORStringRef text = TextOf(self);
    tZORStringRef reversed = FromUnits(Units(text));
    if (char16_t* units = reversed.Writable()) std::reverse(units, units + text.Length());
    *result = std::move(reversed);
}

// A result longer than any string can be fails with the string allocation error.
void ZORStringRepeat(const tZORVariant& self, int32_t, tZORVariant** argv, tZORVariant* result) {
    const tZORStringRef text = TextOf(self);
    const int64_t times = argv[0]->ToInteger();
    if (times < 1 || text.IsEmpty()) {
        *result = tZORStringRef();
        return;
    }
    if (times > INT32_MAX / text.Length()) ZORThrowVariantError(ZORStringAllocError);
    const int32_t length = text.Length();
    tZORStringRef repeated = tZORStringRef::Reserved(static_cast<int32_t>(times) * length);
    char16_t* target = repeated.Writable();
    for (int64_t i = 0; i < times; ++i)
        std::copy_n(text.Text(), length, target + i * length);
    *result = std::move(repeated);
}
