// Octet blocks: creation, concatenation and release of heap byte strings.
#include <zor2/variant.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

// A block of `length` bytes, not yet filled; running out of memory leaks nothing.
tZOROctetBlock* Allocate(int32_t length) {
    std::unique_ptr<uint8_t[]> data(new uint8_t[length]);
    auto* block = new tZOROctetBlock{length, 1, data.get()};
    data.release();
    return block;
}

} // namespace

tZOROctetBlock* tZOROctetBlock::Create(const uint8_t* data, int32_t length) {
    if (!data || length <= 0) return nullptr;
    tZOROctetBlock* block = Allocate(length);
    std::memcpy(block->Data, data, length);
    return block;
}

tZOROctetBlock* tZOROctetBlock::Concat(const tZOROctetBlock* a, const tZOROctetBlock* b) {
    if (!a && !b) return nullptr;
    int32_t alength = a ? a->Length : 0;
    int32_t blength = b ? b->Length : 0;
    if (static_cast<int64_t>(alength) + blength > INT32_MAX) throw std::bad_alloc();
    tZOROctetBlock* block = Allocate(alength + blength);
    if (alength) std::memcpy(block->Data, a->Data, alength);
    if (blength) std::memcpy(block->Data + alength, b->Data, blength);
    return block;
}

void tZOROctetBlock::Release() {
    if (RefCount == 1) {
        delete[] Data;
        delete this;
    } else {
        --RefCount;
    }
}
