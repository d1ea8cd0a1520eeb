// Octet blocks: creation, concatenation and release of heap byte strings.
#include <zor2/variant.h>

#include <cstring>
#include <new>

tZOROctetBlock* tZOROctetBlock::Create(const uint8_t* data, int32_t length) {
    if (!data || length <= 0) return nullptr;
    auto* block = new tZOROctetBlock{length, 1, new uint8_t[length]};
    std::memcpy(block->Data, data, length);
    return block;
}

tZOROctetBlock* tZOROctetBlock::Concat(const tZOROctetBlock* a, const tZOROctetBlock* b) {
    if (!a && !b) return nullptr;
    int32_t alength = a ? a->Length : 0;
    int32_t blength = b ? b->Length : 0;
    if (static_cast<int64_t>(alength) + blength > INT32_MAX) throw std::bad_alloc();
    auto* block = new tZOROctetBlock{alength + blength, 1, new uint8_t[alength + blength]};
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
