// Writing and reading the saved form of a generator's state.
#include "library/random_generator_state.h"

#include <zor2/exceptions.h>

namespace {

// Converts a generator's state to and from three object members, so that a saved generator can
// continue where it stopped. Writing turns the words into one fixed-length hexadecimal text and
// stores the position beside it. Reading fetches the members in the same order, checks text and
// position, and returns a record only when everything passed; any failure leaves by an exception.
constexpr char16_t HexDigits[] = u"0123456789abcdef";

int32_t HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

tZORStringRef StateText(const uint32_t* words) {
    tZORStringRef text = tZORStringRef::Reserved(ZOR_TWISTER_STATE_TEXT_LENGTH);
    char16_t* out = text.Writable();
    for (int32_t i = 0; i < ZOR_TWISTER_STATE_WORDS; ++i) {
        // Takes four bits at a time from the top, keeping leading zeros: the word 0x1F becomes
        // 0000001f. Parsing relies on this fixed width, as there are no separators.
        for (int shift = 28; shift >= 0; shift -= 4)
            *out++ = HexDigits[(words[i] >> shift) & 15];
    }
    return text;
}

[[noreturn]] void RejectData() {
    ZORThrowError(ZORNotReconstructiveRandomizeData);
}

void ParseStateText(const tZORStringRef& text, uint32_t* words) {
    // This check keeps the unchecked reads through `in` within the text.
    if (text.Length() != ZOR_TWISTER_STATE_TEXT_LENGTH) RejectData();
    const char16_t* in = text.Text();
    for (int32_t i = 0; i < ZOR_TWISTER_STATE_WORDS; ++i) {
        uint32_t word = 0;
        for (int digit = 0; digit < 8; ++digit) {
            int32_t value = HexDigitValue(*in++);
            if (value < 0) RejectData();
            // Earlier digits move up four bits: after 1 and then f, word is 0x1F.
            word = (word << 4) | static_cast<uint32_t>(value);
        }
        words[i] = word;
    }
}

void Store(iZORDispatch2* target, const char16_t* name, const tZORVariant& value) {
    ZORThrowFromResult(target->MemberSet(ZOR_MF_CREATE, name, nullptr, &value, target), name);
}

tZORVariant Fetch(const tZORObjectClosure& source, const char16_t* name) {
    tZORVariant value;
    iZORDispatch2* objthis = source.ChooseThis(nullptr);
    // ZOR_MF_MUST_EXIST makes a missing key an error; without it a dictionary would answer void.
    ZORThrowFromResult(source.Object->MemberGet(ZOR_MF_MUST_EXIST, name, nullptr, &value, objthis));
    return value;
}

} // namespace

void ZORWriteTwisterRecord(const tZORMersenneTwisterData& record, iZORDispatch2* target) {
    Store(target, u"state", tZORVariant(StateText(record.State)));
    Store(target, u"left", tZORVariant(int64_t{record.Left}));
    Store(target, u"next", tZORVariant(int64_t{record.Next}));
}

tZORMersenneTwisterData ZORReadTwisterRecord(const tZORObjectClosure& source) {
    if (!source.Object) ZORThrowError(ZORNullAccess);
    tZORMersenneTwisterData record;
    ParseStateText(Fetch(source, u"state").ToString(), record.State);
    int64_t left = Fetch(source, u"left").ToInteger();
    int64_t next = Fetch(source, u"next").ToInteger();
    // Checked as 64-bit values before narrowing, since a left of 4294967297 would otherwise become
    // 1. With next 10, left may be at most 615.
    if (!tZORMersenneTwisterData::IsPositionInside(left, next)) RejectData();
    record.Left = static_cast<int32_t>(left);
    record.Next = static_cast<int32_t>(next);
    return record;
}
