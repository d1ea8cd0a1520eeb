// Pooled, reference-counted wide strings: the string block and its one-pointer handle.
#pragma once

#include <cstdint>

// One live string. Texts of up to ZOR_INLINE_TEXT_LENGTH characters live inside the block;
// longer texts live in a separate buffer whose capacity word precedes the first character.
// A block's text is only changed while it has a single owner (RefCount 0).
inline constexpr int ZOR_INLINE_TEXT_LENGTH = 21;

struct tZORStringBlock {
    int32_t RefCount;   // number of owners minus one
    char16_t* LongText; // null while the text is inline
    char16_t InlineText[ZOR_INLINE_TEXT_LENGTH + 1];
    int32_t Length; // characters, without the NUL
    uint32_t InUse; // 1 while handed out, 0 on the heap's free stack
    uint32_t Hint;  // cached BlockHash of the text, 0 = not known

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

// The string heap of the calling thread.
tZORStringBlock* ZORAllocateBlock();
void ZORFreeBlock(tZORStringBlock* block);
inline void ZORAddRefBlock(tZORStringBlock* block) {
    ++block->RefCount;
}
inline void ZORReleaseBlock(tZORStringBlock* block) {
    if (block->RefCount == 0)
        ZORFreeBlock(block);
    else
        --block->RefCount;
}
// Number of blocks handed out and not yet returned (for tests and leak checks).
int32_t ZORLiveBlockCount();

// Bob Jenkins' one-at-a-time hash over 16-bit characters; never 0 for a non-empty text.
uint32_t BlockHash(const char16_t* text, int32_t length);
uint32_t BlockHash(const char16_t* text); // NUL-terminated

// The handle: exactly one block pointer; null is the empty string.
class tZORStringRef {
public:
    tZORStringRef() = default;
    tZORStringRef(const char16_t* text);
    tZORStringRef(const char16_t* text, int32_t count);
    // Adopts a block the caller owns one reference of (no reference is added).
    static tZORStringRef Adopt(tZORStringBlock* block) {
        tZORStringRef r;
        r.Block_ = block;
        return r;
    }
    // Shares a block, adding a reference.
    static tZORStringRef Share(tZORStringBlock* block) {
        if (block) ZORAddRefBlock(block);
        return Adopt(block);
    }
    static tZORStringRef FromNarrow(const char* narrow);
    // A block of `length` characters for the caller to fill; null when length is 0.
    static tZORStringRef Reserved(int32_t length);

    tZORStringRef(const tZORStringRef& other) : Block_(other.Block_) {
        if (Block_) ZORAddRefBlock(Block_);
    }
    tZORStringRef(tZORStringRef&& other) noexcept : Block_(other.Block_) { other.Block_ = nullptr; }
    ~tZORStringRef() {
        if (Block_) ZORReleaseBlock(Block_);
    }
    tZORStringRef& operator=(const tZORStringRef& other) {
        if (other.Block_) ZORAddRefBlock(other.Block_);
        if (Block_) ZORReleaseBlock(Block_);
        Block_ = other.Block_;
        return *this;
    }
    tZORStringRef& operator=(tZORStringRef&& other) noexcept {
        if (this != &other) {
            if (Block_) ZORReleaseBlock(Block_);
            Block_ = other.Block_;
            other.Block_ = nullptr;
        }
        return *this;
    }
    // Replaces the text, refilling the block in place when this handle is its only owner.
    tZORStringRef& operator=(const char16_t* text);

    // Gives this handle a private copy of its text; returns a writable pointer (null when empty).
    char16_t* MakePrivateCopy();
    // Makes the text private when its block is shared, so it may be written in place.
    char16_t* Writable() {
        return (Block_ && Block_->RefCount == 0) ? Block_->BlockText() : MakePrivateCopy();
    }

    const char16_t* Text() const;
    int32_t Length() const { return Block_ ? Block_->Length : 0; }
    bool IsEmpty() const { return Block_ == nullptr; }
    tZORStringBlock* Block() const { return Block_; }
    // Gives up the block without releasing it.
    tZORStringBlock* Detach() {
        tZORStringBlock* b = Block_;
        Block_ = nullptr;
        return b;
    }
    // The hint slot of the block, or null for the empty string.
    uint32_t* HintSlot() const { return Block_ ? &Block_->Hint : nullptr; }
    uint32_t Hash() const { return Block_ ? BlockHash(Block_->BlockText(), Block_->Length) : 0; }

    // Appends a text; a shared block is first made private.
    tZORStringRef& operator+=(const tZORStringRef& other);
    void Append(const char16_t* text, int32_t n);
    void Append(const char16_t* text);

    // After a caller wrote into the buffer: the length becomes the position of the first NUL;
    // a length of 0 frees the block. A shared block throws ZORStringDeallocError.
    void RecountLength();
    // Cuts the text to n characters, ending it in "..." when n > 2.
    void TruncateWithEllipsis(int32_t n);

    friend bool operator==(const tZORStringRef& a, const tZORStringRef& b);
    friend bool operator==(const tZORStringRef& a, const char16_t* b);

private:
    tZORStringBlock* Block_ = nullptr;
};

// A new handle holding a followed by b.
tZORStringRef ZORConcat(const char16_t* a, int32_t alength, const char16_t* b, int32_t blength);
tZORStringRef operator+(const tZORStringRef& a, const tZORStringRef& b);

// Length of a NUL-terminated wide text.
inline int32_t ZORTextLength(const char16_t* text) {
    const char16_t* p = text;
    while (*p)
        ++p;
    return static_cast<int32_t>(p - text);
}
