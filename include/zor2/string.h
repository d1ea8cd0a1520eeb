// Strings: the reference-counted handle to a pooled UTF-16 text.
#pragma once

#include <cstdint>

// A pooled string. Only its leading fields are visible outside the engine; the text storage
// is the engine's own.
struct tZORStringBlock;

// The leading fields of every string block, which the handles' inline operations read.
struct tZORStringBlockHead {
    int32_t RefCount; // number of owners minus one
    int32_t Length;   // characters, without the NUL
    uint32_t Hint;    // cached hash of the text, 0 = not known
};

// The head of a block (the block begins with it).
inline tZORStringBlockHead* ZORBlockHead(tZORStringBlock* block) {
    return reinterpret_cast<tZORStringBlockHead*>(block);
}
// Returns a block whose last owner lets go to the string heap.
void ZORFreeBlock(tZORStringBlock* block);
inline void ZORAddRefBlock(tZORStringBlock* block) {
    ++ZORBlockHead(block)->RefCount;
}
inline void ZORReleaseBlock(tZORStringBlock* block) {
    if (ZORBlockHead(block)->RefCount == 0)
        ZORFreeBlock(block);
    else
        --ZORBlockHead(block)->RefCount;
}

// The handle: exactly one block pointer; null is the empty string. A text is changed in place
// only while one handle owns its block.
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
    // From NUL-terminated UTF-8; invalid UTF-8 throws ZORNarrowToWideConversionError.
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
    char16_t* Writable();

    const char16_t* Text() const;
    int32_t Length() const { return Block_ ? ZORBlockHead(Block_)->Length : 0; }
    bool IsEmpty() const { return Block_ == nullptr; }
    tZORStringBlock* Block() const { return Block_; }
    // Gives up the block without releasing it.
    tZORStringBlock* Detach() {
        tZORStringBlock* b = Block_;
        Block_ = nullptr;
        return b;
    }
    // The hint slot of the block, or null for the empty string.
    uint32_t* HintSlot() const { return Block_ ? &ZORBlockHead(Block_)->Hint : nullptr; }
    // The hash member lookups use (0 for the empty string).
    uint32_t Hash() const;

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
