// Long text buffers: allocation with a leading capacity word, resizing and freeing.
#include "values/long_text.h"

#include "errors/memory_reserve.h"
#include "values/memory_meter.h"

#include <zor2/exceptions.h>

#include <cstdlib>
#include <new>

namespace {

constexpr uint64_t kMaxCapacity = 0x7FFFFFF0u; // lengths are signed 32-bit

uint32_t* Header(char16_t* text) {
    return reinterpret_cast<uint32_t*>(text) - 1;
}

size_t BytesFor(uint64_t capacity) {
    return sizeof(uint32_t) + capacity * sizeof(char16_t);
}

size_t CheckedBytes(uint64_t capacity) {
    if (capacity > kMaxCapacity) ZORThrowVariantError(ZORStringAllocError);
    return BytesFor(capacity);
}

[[noreturn]] void Refuse() {
    ZORReleaseMemoryReserve(); // room to report it
    ZORThrowVariantError(ZORStringAllocError);
}

// A buffer the memory cap has no room for is one that could not be had.
void CheckRoom(size_t bytes) {
    try {
        ZORCheckMemoryRoom(bytes);
    } catch (const std::bad_alloc&) {
        Refuse();
    }
}

char16_t* Finish(void* memory, uint64_t capacity) {
    auto* header = static_cast<uint32_t*>(memory);
    *header = static_cast<uint32_t>(capacity);
    return reinterpret_cast<char16_t*>(header + 1);
}

} // namespace

char16_t* ZORAllocateLongText(uint64_t capacity) {
    const size_t bytes = CheckedBytes(capacity);
    CheckRoom(bytes);
    void* memory = std::malloc(bytes);
    if (!memory) Refuse();
    ZORCountAllocated(bytes);
    return Finish(memory, capacity);
}

char16_t* ZORResizeLongText(char16_t* text, uint64_t capacity) {
    const size_t bytes = CheckedBytes(capacity);
    const size_t old = BytesFor(*Header(text));
    if (bytes > old) CheckRoom(bytes - old);
    void* memory = std::realloc(Header(text), bytes);
    if (!memory) Refuse();
    ZORCountFreed(old);
    ZORCountAllocated(bytes);
    return Finish(memory, capacity);
}

void ZORFreeLongText(char16_t* text) {
    if (!text) return;
    ZORCountFreed(BytesFor(*Header(text)));
    std::free(Header(text));
}
