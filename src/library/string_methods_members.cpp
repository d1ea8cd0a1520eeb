// Member reads and writes on string and octet values.
#include "library/string_methods_members.h"

#include "values/string_unit_blocks.h"
#include "values/text_format.h"

#include <zor2/exceptions.h>

#include <cstdint>
#include <string_view>

namespace {

// What a member key of a string or octet names.
struct tValueKey {
    enum tKind { Length, Index, Unknown } Kind;
    int64_t Position = 0; // for Index
    tZORStringRef Name{}; // for Unknown: the key as given
};

bool StartsWithDigit(const tZORStringRef& name) {
    const char16_t first = name.Text()[0];
    return first >= u'0' && first <= u'9';
}

// "length", a name starting with a digit (read as a decimal index), a number (an index), or
// any other name; a key of another kind cannot name a member.
tValueKey ClassifyKey(const tZORVariant& key) {
    switch (key.Type()) {
    case vtString: {
        tZORStringRef name = key.ToString();
        if (name == u"length") return {tValueKey::Length};
        if (StartsWithDigit(name)) return {tValueKey::Index, ParseDecimalInt(name.Text())};
        return {tValueKey::Unknown, 0, std::move(name)};
    }
    case vtInteger:
    case vtReal: return {tValueKey::Index, key.ToInteger()};
    default: break;
    }
    ZORThrowVariantError(ZORVariantConvertError, {ToDebugText(key), tZORStringRef(u"string")});
}

// The one-unit string at index; index == length gives the empty string.
tZORVariant StringUnitAt(const tZORStringRef& text, int64_t index) {
    if (index < 0 || index > text.Length()) ZORThrowError(ZORRangeError);
    if (index == text.Length()) return tZORVariant(tZORStringRef());
    return tZORVariant(tZORStringRef(text.Text() + index, 1));
}

tZORVariant OctetByteAt(const tZOROctetBlock* octet, int64_t index) {
    const int32_t length = octet ? octet->Length : 0;
    if (index < 0 || index >= length) ZORThrowError(ZORRangeError);
    return tZORVariant(int64_t{octet->Data[index]});
}

// Whether a string key is "length", read from its block without converting it.
bool IsLengthKey(const tZORVariant& key) {
    constexpr std::u16string_view kLength = u"length";
    const tZORStringBlock* const block = key.AsStringBlock();
    return block && block->Length == static_cast<int32_t>(kLength.size()) &&
           std::u16string_view(block->BlockText(), kLength.size()) == kLength;
}

} // namespace

void ZORGetStringMember(const tZORVariant& value, const tZORVariant& key, tZORVariant* result) {
    // The common reads first: a string's "length", and a character at an index inside it.
    if (value.IsString() && result) {
        const tZORStringBlock* const text = value.AsStringBlock();
        const int32_t length = text ? text->Length : 0;
        if (key.IsString() && IsLengthKey(key)) {
            *result = int64_t{length};
            return;
        }
        if (key.IsInteger() && key.AsInteger() >= 0 && key.AsInteger() < length) {
            *result = tZORVariant(ZOROneUnitString(text->BlockText() + key.AsInteger()));
            return;
        }
    }
    tValueKey named = ClassifyKey(key);
    if (named.Kind == tValueKey::Unknown) ZORThrowError(ZORMemberNotFound, {named.Name});
    tZORVariant read;
    if (value.IsOctet()) {
        const tZOROctetBlock* octet = value.AsOctet();
        read = named.Kind == tValueKey::Length ? tZORVariant(int64_t{octet ? octet->Length : 0})
                                               : OctetByteAt(octet, named.Position);
    } else {
        const tZORStringRef text = value.ToString();
        read = named.Kind == tValueKey::Length ? tZORVariant(int64_t{text.Length()})
                                               : StringUnitAt(text, named.Position);
    }
    if (result) *result = std::move(read);
}

void ZORSetStringMember(const tZORVariant&, const tZORVariant& key) {
    tValueKey named = ClassifyKey(key);
    if (named.Kind == tValueKey::Unknown) ZORThrowError(ZORMemberNotFound, {named.Name});
    ZORThrowError(ZORAccessDenyed);
}
