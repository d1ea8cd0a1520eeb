// The blocks array objects live in: per-thread free lists by inline element room, metered.
#pragma once

#include "values/memory_meter.h"

#include <cstddef>
#include <cstdint>
#include <new>

// Trees of small arrays are built and freed by the hundred thousand: a freed block of each
// size goes on a list of its thread and the next array of that size takes it, which spares
// the general allocator its searching and merging and keeps recently used memory in use. A list
// keeps at most MaxFreeBlocks blocks. Taken blocks count towards the memory meter, listed ones
// do not. Blocks are freed on the thread that took them, as all of an engine's objects are.
namespace ZORArrayBlockPool {

constexpr size_t SizeClasses = 5; // 0 to 4 inline elements
constexpr size_t MaxFreeBlocks = 1 << 16;

struct tFreeBlock {
    tFreeBlock* Next;
};
// The lists are plain thread-local data, so a block given back while the thread's other
// thread-local objects are destroyed still finds them; once the thread's lists are closed (its
// end), blocks go straight back to the general allocator.
struct tLists {
    tFreeBlock* Head[SizeClasses];
    size_t Count[SizeClasses];
    bool Closed;
};
extern constinit thread_local tLists Lists;

// A block from the general allocator, for an empty list.
void* TakeNew(size_t bytes);

// A block of `bytes` for size class `sizeClass` (< SizeClasses); throws std::bad_alloc when the
// memory cap or the memory is passed.
inline void* Take(size_t sizeClass, size_t bytes) {
    ZORCheckMemoryRoom(bytes);
    void* block = Lists.Head[sizeClass];
    if (block) {
        Lists.Head[sizeClass] = Lists.Head[sizeClass]->Next;
        --Lists.Count[sizeClass];
    } else {
        block = TakeNew(bytes);
    }
    ZORCountAllocated(bytes);
    return block;
}
// Gives back a block taken with the same class and size.
inline void Give(void* block, size_t sizeClass, size_t bytes) noexcept {
    ZORCountFreed(bytes);
    if (Lists.Closed || Lists.Count[sizeClass] == MaxFreeBlocks) return ::operator delete(block);
    Lists.Head[sizeClass] = new (block) tFreeBlock{Lists.Head[sizeClass]};
    ++Lists.Count[sizeClass];
}

} // namespace ZORArrayBlockPool
