// String block operations: filling, reserving, growing and appending text, and the block hash.
#include "values/string_block.h"

#include "values/long_text.h"

#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Capacity given to a text of n characters stored freshly in a long buffer.
uint64_t FreshCapacity(int64_t n) {
    return static_cast<uint64_t>(n) + 17;
}

// Long buffers grow geometrically up to this many characters, then linearly by as many.
constexpr uint64_t kDoublingLimit = 4000000;

} // namespace

void tZORStringBlock::FreeLongText() {
    if (!LongText) return;
    ZORFreeLongText(LongText);
    LongText = nullptr;
}

// Grows the long buffer to hold `characters` (NUL included). Without a long buffer, the
// inline text moves into a new one of characters + 16; a buffer that is too small doubles
// (or grows by kDoublingLimit once that large).
void tZORStringBlock::MakeRoom(int32_t characters) {
    uint64_t needed = static_cast<uint64_t>(characters);
    if (!LongText) {
        char16_t* fresh = ZORAllocateLongText(needed + 16);
        std::memcpy(fresh, InlineText, sizeof(char16_t) * (Length + 1));
        LongText = fresh;
        return;
    }
    if (LongCapacity() >= needed) return;
    uint64_t capacity = needed < kDoublingLimit ? 2 * needed : needed + kDoublingLimit;
    LongText = ZORResizeLongText(LongText, capacity);
}

void tZORStringBlock::FillBlock(const char16_t* text, int32_t n) {
    int32_t length = 0;
    if (text)
        while ((n < 0 || length < n) && text[length])
            ++length;
    char16_t* fresh =
        length > ZOR_INLINE_TEXT_LENGTH ? ZORAllocateLongText(FreshCapacity(length)) : nullptr;
    char16_t* target = fresh ? fresh : InlineText;
    // The source may lie in this block's own text, so move before freeing the old buffer.
    if (length) std::memmove(target, text, sizeof(char16_t) * length);
    target[length] = 0;
    FreeLongText();
    LongText = fresh;
    Length = length;
}

void tZORStringBlock::FillBlockFromNarrow(const char* narrow) {
    std::u16string wide;
    if (narrow && !ZORDecodeUtf8Strict(narrow, wide))
        ZORThrowVariantError(ZORNarrowToWideConversionError);
    FillBlock(wide.c_str(), static_cast<int32_t>(wide.size()));
}

void tZORStringBlock::ReserveBlock(int32_t n) {
    char16_t* fresh = n > ZOR_INLINE_TEXT_LENGTH ? ZORAllocateLongText(FreshCapacity(n)) : nullptr;
    FreeLongText();
    LongText = fresh;
    Length = n;
    BlockText()[n] = 0;
}

void tZORStringBlock::ExtendBlock(int32_t n) {
    int64_t length = static_cast<int64_t>(Length) + n;
    if (length > INT32_MAX - 17) ZORThrowVariantError(ZORStringAllocError);
    // Room for length + 1 from the growth rule is length + 17 when the text leaves the block.
    if (LongText || length > ZOR_INLINE_TEXT_LENGTH) MakeRoom(static_cast<int32_t>(length + 1));
    Length = static_cast<int32_t>(length);
    BlockText()[Length] = 0;
}

void tZORStringBlock::AppendToBlock(const char16_t* text, int32_t n) {
    if (n <= 0) return;
    // Appending part of this block's own text: the buffer may move while growing.
    const char16_t* own = BlockText();
    std::less_equal<const char16_t*> le;
    bool aliased = le(own, text) && le(text, own + Length);
    std::ptrdiff_t offset = text - own;
    int32_t old = Length;
    ExtendBlock(n);
    char16_t* target = BlockText();
    std::memmove(target + old, aliased ? target + offset : text, sizeof(char16_t) * n);
}

void tZORStringBlock::RecountBlockLength() {
    if (RefCount != 0) ZORThrowVariantError(ZORStringDeallocError);
    Length = ZORTextLength(BlockText());
}

namespace {

uint32_t HashStep(uint32_t h, char16_t unit) {
    h += unit;
    h += h << 10;
    return h ^ (h >> 6);
}

uint32_t HashEnd(uint32_t h) {
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h ? h : 0xFFFFFFFFu;
}

} // namespace

uint32_t BlockHash(const char16_t* text, int32_t length) {
    uint32_t h = 0;
    for (int32_t i = 0; i < length; ++i)
        h = HashStep(h, text[i]);
    return HashEnd(h);
}

// One pass, finding the end as it goes.
uint32_t BlockHash(const char16_t* text) {
    uint32_t h = 0;
    for (; *text; ++text)
        h = HashStep(h, *text);
    return HashEnd(h);
}
