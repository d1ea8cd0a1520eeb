// Octet blocks: creation, concatenation and release of heap byte strings.
#include <zor2/variant.h>

#include "values/memory_meter.h"

#include <cstring>
#include <new>

namespace {

// Builds and frees reference-counted byte strings whose header and bytes share one metered
// allocation. Length must not change while a block lives, because Release recomputes from it the
// size that is uncounted.
size_t AllocationBytes(int32_t length) {
    return sizeof(tZOROctetBlock) + static_cast<size_t>(length);
}

// A block of `length` bytes, not yet filled: one metered allocation, the bytes behind the block.
tZOROctetBlock* Allocate(int32_t length) {
    void* memory = ZORAllocateMetered(AllocationBytes(length));
    auto* block = static_cast<tZOROctetBlock*>(memory);
    return new (block) tZOROctetBlock{length, 1, reinterpret_cast<uint8_t*>(block + 1)};
}

} // namespace

tZOROctetBlock* tZOROctetBlock::Create(const uint8_t* data, int32_t length) {
    // An empty octet has no block: null stands for it, and Concat reads null as length 0.
    if (!data || length <= 0) return nullptr;
    tZOROctetBlock* block = Allocate(length);
    std::memcpy(block->Data, data, length);
    return block;
}

tZOROctetBlock* tZOROctetBlock::Concat(const tZOROctetBlock* a, const tZOROctetBlock* b) {
    if (!a && !b) return nullptr;
    int32_t alength = a ? a->Length : 0;
    int32_t blength = b ? b->Length : 0;
    // Added in 64 bits, since 2147483647 + 1 would overflow int32_t before the test could see it.
    if (static_cast<int64_t>(alength) + blength > INT32_MAX) throw std::bad_alloc();
    tZOROctetBlock* block = Allocate(alength + blength);
    if (alength) std::memcpy(block->Data, a->Data, alength);
    if (blength) std::memcpy(block->Data + alength, b->Data, blength);
    return block;
}

void tZOROctetBlock::Release() {
    // The count starts at 1, so 1 here means the last owner is letting go.
    if (RefCount == 1)
        ZORFreeMetered(this, AllocationBytes(Length));
    else
        --RefCount;
}
