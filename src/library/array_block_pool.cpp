// The per-thread free lists of array object blocks.
#include "library/array_block_pool.h"

#include "values/memory_meter.h"

#include <new>

namespace ZORArrayBlockPool {
namespace {

struct tFreeBlock {
    tFreeBlock* Next;
};

// The lists are plain thread-local data, so a block given back while the thread's other
// thread-local objects are destroyed still finds them; the closer frees the listed blocks when
// the thread ends and from then on blocks go straight back to the general allocator.
struct tLists {
    tFreeBlock* Head[SizeClasses];
    size_t Count[SizeClasses];
    bool Closed;
};
constinit thread_local tLists Lists{};

struct tCloser {
    ~tCloser() {
        Lists.Closed = true;
        for (tFreeBlock*& head : Lists.Head) {
            while (tFreeBlock* block = head) {
                head = block->Next;
                ::operator delete(block);
            }
        }
    }
};

[[gnu::noinline]] void* TakeNew(size_t bytes) {
    thread_local tCloser closer; // constructed with the thread's first block
    (void)closer;
    return ::operator new(bytes);
}

} // namespace

void* Take(size_t sizeClass, size_t bytes) {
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

void Give(void* block, size_t sizeClass, size_t bytes) noexcept {
    ZORCountFreed(bytes);
    if (Lists.Closed || Lists.Count[sizeClass] == MaxFreeBlocks) return ::operator delete(block);
    Lists.Head[sizeClass] = new (block) tFreeBlock{Lists.Head[sizeClass]};
    ++Lists.Count[sizeClass];
}

} // namespace ZORArrayBlockPool
