// Long text buffers: allocation with a leading capacity word, resizing and freeing.
#include "values/long_text.h"

#include "errors/memory_reserve.h"

#include <zor2/exceptions.h>

#include <cstdlib>

namespace {

constexpr uint64_t kMaxCapacity = 0x7FFFFFF0u; // lengths are signed 32-bit

uint32_t* Header(char16_t* text) {
    return reinterpret_cast<uint32_t*>(text) - 1;
}

size_t ByteSize(uint64_t capacity) {
    if (capacity > kMaxCapacity) ZORThrowVariantError(ZORStringAllocError);
    return sizeof(uint32_t) + capacity * sizeof(char16_t);
}

char16_t* Finish(void* memory, uint64_t capacity) {
    if (!memory) {
        ZORReleaseMemoryReserve(); // room to report it
        ZORThrowVariantError(ZORStringAllocError);
    }
    auto* header = static_cast<uint32_t*>(memory);
    *header = static_cast<uint32_t>(capacity);
    return reinterpret_cast<char16_t*>(header + 1);
}

} // namespace

char16_t* ZORAllocateLongText(uint64_t capacity) {
    return Finish(std::malloc(ByteSize(capacity)), capacity);
}

char16_t* ZORResizeLongText(char16_t* text, uint64_t capacity) {
    return Finish(std::realloc(Header(text), ByteSize(capacity)), capacity);
}

void ZORFreeLongText(char16_t* text) {
    if (text) std::free(Header(text));
}
