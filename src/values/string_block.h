// The string block's layout and the string heap's calls, private to the engine.
#pragma once

#include <zor2/string.h>

#include <cstdint>
#include <cstring>

// One live string. Texts of up to ZOR_INLINE_TEXT_LENGTH characters live inside the block;
// longer texts live in a separate buffer whose capacity word precedes the first character.
// A block's text is only changed while it has a single owner (RefCount 0).
inline constexpr int ZOR_INLINE_TEXT_LENGTH = 21;

// The head (reference count, length, hint) comes first: public handles reach it by address.
struct tZORStringBlock : tZORStringBlockHead {
    char16_t* LongText; // null while the text is inline
    char16_t InlineText[ZOR_INLINE_TEXT_LENGTH + 1];
    uint32_t InUse; // 1 while handed out, 0 on the heap's free stack

    const char16_t* BlockText() const { return LongText ? LongText : InlineText; }
    char16_t* BlockText() { return LongText ? LongText : InlineText; }

    // Stores the first n characters of text (all of it when n is -1), stopping at a NUL.
    void FillBlock(const char16_t* text, int32_t n = -1);
    // Stores NUL-terminated UTF-8 text; invalid UTF-8 throws ZORNarrowToWideConversionError.
    void FillBlockFromNarrow(const char* narrow);
    // Sets the length to n and makes room for n characters plus the NUL; the caller fills them.
    void ReserveBlock(int32_t n);
    // Grows the length by n, keeping the text; the caller fills the new characters.
    void ExtendBlock(int32_t n);
    // Appends n characters of text.
    void AppendToBlock(const char16_t* text, int32_t n);
    // Recomputes the length after a direct write into the buffer (single owner only).
    void RecountBlockLength();
    // Capacity of the long buffer in characters (NUL included); 0 while the text is inline.
    uint32_t LongCapacity() const {
        return LongText ? reinterpret_cast<const uint32_t*>(LongText)[-1] : 0;
    }

private:
    void FreeLongText();
    void MakeRoom(int32_t characters); // room for this many characters, NUL included
};

// Whether two blocks hold the same text (null is the empty string). The first units are
// compared inline, which settles most unequal pairs without a call.
inline bool ZORBlocksEqual(const tZORStringBlock* a, const tZORStringBlock* b) {
    if (a == b) return true;
    if (!a || !b || a->Length != b->Length) return false;
    const char16_t* x = a->BlockText();
    const char16_t* y = b->BlockText();
    return x[0] == y[0] && std::memcmp(x, y, sizeof(char16_t) * a->Length) == 0;
}

// The string heap of the calling thread.
tZORStringBlock* ZORAllocateBlock();
// Number of blocks handed out and not yet returned (for tests and leak checks).
int32_t ZORLiveBlockCount();

// Bob Jenkins' one-at-a-time hash over 16-bit characters; never 0 for a non-empty text.
uint32_t BlockHash(const char16_t* text, int32_t length);
uint32_t BlockHash(const char16_t* text); // NUL-terminated
