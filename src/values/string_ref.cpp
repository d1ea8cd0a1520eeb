// String handle operations: construction, assignment, private copies, appending, comparison.
#include "values/string_block.h"
#include "values/string_unit_blocks.h"

#include <zor2/exceptions.h>

#include <cstring>

namespace {

// A new block holding the first count characters of text (all when count is -1).
tZORStringBlock* FilledBlock(const char16_t* text, int32_t count) {
    // No handle owns the block yet, so when filling throws it must be freed here; otherwise it
    // would count as live for good and the heap could not be torn down.
    tZORStringBlock* const block = ZORAllocateBlock();
    try {
        block->FillBlock(text, count);
    } catch (...) {
        ZORFreeBlock(block);
        throw;
    }
    return block;
}

} // namespace

tZORStringRef::tZORStringRef(const char16_t* text) : tZORStringRef(text, -1) {}

// A text of one common character shares the thread's block for it instead of taking a new one.
tZORStringRef::tZORStringRef(const char16_t* text, int32_t count) {
    if (!text || !*text || count == 0) return;
    // The count is tested first, so a text of one character need not have a readable unit after
    // it.
    if ((count == 1 || !text[1]) && text[0] < ZOR_SHARED_UNIT_LIMIT) {
        Block_ = ZORShareUnitBlock(text[0]);
        return;
    }
    Block_ = FilledBlock(text, count);
}

tZORStringRef tZORStringRef::FromNarrow(const char* narrow) {
    if (!narrow || !*narrow) return {};
    tZORStringRef r = Adopt(ZORAllocateBlock());
    r.Block_->FillBlockFromNarrow(narrow);
    return r;
}

tZORStringRef tZORStringRef::Reserved(int32_t length) {
    // The empty handle has no block, so a caller that goes on to use Block() must ask for at least
    // one character.
    if (length <= 0) return {};
    tZORStringRef r = Adopt(ZORAllocateBlock());
    r.Block_->ReserveBlock(length);
    return r;
}

tZORStringRef& tZORStringRef::operator=(const char16_t* text) {
    if (!text || !*text) {
        *this = tZORStringRef();
    } else if (Block_ && Block_->RefCount == 0) {
        Block_->FillBlock(text);
    } else {
        // A shared block is left to its other owners; the text may lie in it.
        *this = tZORStringRef(text);
    }
    return *this;
}

// The copy is complete before the assignment gives up the old block, so the source text stays
// alive while it is read.
char16_t* tZORStringRef::MakePrivateCopy() {
    if (!Block_) return nullptr;
    // Always a block of its own: a shared one-character block must not be written.
    *this = Adopt(FilledBlock(Block_->BlockText(), Block_->Length));
    return Block_->BlockText();
}

// A RefCount of 0 means one owner, who may write in place. An empty handle gives null.
char16_t* tZORStringRef::Writable() {
    return (Block_ && Block_->RefCount == 0) ? Block_->BlockText() : MakePrivateCopy();
}

uint32_t tZORStringRef::Hash() const {
    return Block_ ? BlockHash(Block_->BlockText(), Block_->Length) : 0;
}

const char16_t* tZORStringRef::Text() const {
    return Block_ ? Block_->BlockText() : u"";
}

tZORStringRef& tZORStringRef::operator+=(const tZORStringRef& other) {
    if (other.Block_) Append(other.Block_->BlockText(), other.Block_->Length);
    return *this;
}

void tZORStringRef::Append(const char16_t* text, int32_t n) {
    if (n <= 0) return;
    if (!Block_) {
        *this = tZORStringRef(text, n);
        return;
    }
    if (Block_->RefCount != 0) MakePrivateCopy(); // the old block keeps the text alive
    Block_->AppendToBlock(text, n);
}

void tZORStringRef::Append(const char16_t* text) {
    Append(text, ZORTextLength(text));
}

void tZORStringRef::RecountLength() {
    if (!Block_) return;
    Block_->RecountBlockLength();
    // ZORFreeBlock does not look at the reference count, so this handle must be the only owner, as
    // it is after Writable.
    if (Block_->Length == 0) ZORFreeBlock(Detach());
}

// With n = 5, "abcdefgh" becomes "ab..."; an n of 1 or 2 cuts without dots, and 0 leaves the empty
// handle.
void tZORStringRef::TruncateWithEllipsis(int32_t n) {
    if (n >= Length()) return;
    if (n < 0) n = 0;
    char16_t* text = Writable();
    text[n] = 0;
    if (n > 2) text[n - 3] = text[n - 2] = text[n - 1] = u'.';
    RecountLength();
}

bool operator==(const tZORStringRef& a, const tZORStringRef& b) {
    // Also settles two empty handles, and equal interned strings, without reading any text.
    if (a.Block_ == b.Block_) return true;
    if (!a.Block_ || !b.Block_) return false;
    return a.Block_->Length == b.Block_->Length &&
           std::memcmp(a.Block_->BlockText(), b.Block_->BlockText(),
                       sizeof(char16_t) * a.Block_->Length) == 0;
}

bool operator==(const tZORStringRef& a, const char16_t* b) {
    const char16_t* text = a.Text();
    // A null pointer counts as the empty text.
    if (!b) return !*text;
    int32_t length = ZORTextLength(b);
    return length == a.Length() && std::memcmp(text, b, sizeof(char16_t) * length) == 0;
}

tZORStringRef ZORConcat(const char16_t* a, int32_t alength, const char16_t* b, int32_t blength) {
    // Added in 64 bits, since two lengths of 2000000000 would overflow 32; the sum 4000000000 is
    // then refused as too long.
    int64_t total = static_cast<int64_t>(alength) + blength;
    // Reserved would give no block for a length of 0, and r.Block() below would be null.
    if (total == 0) return {};
    if (total > INT32_MAX - 17) ZORThrowVariantError(ZORStringAllocError);
    tZORStringRef r = tZORStringRef::Reserved(static_cast<int32_t>(total));
    char16_t* text = r.Block()->BlockText();
    if (alength) std::memcpy(text, a, sizeof(char16_t) * alength);
    if (blength) std::memcpy(text + alength, b, sizeof(char16_t) * blength);
    return r;
}

tZORStringRef operator+(const tZORStringRef& a, const tZORStringRef& b) {
    return ZORConcat(a.Text(), a.Length(), b.Text(), b.Length());
}
