// The per-thread free lists of array object blocks: the general allocator behind them, and
// freeing what they hold when the thread ends.
#include "library/array_block_pool.h"

#include <new>

namespace ZORArrayBlockPool {

constinit thread_local tLists Lists{};

namespace {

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

} // namespace

void* TakeNew(size_t bytes) {
    thread_local tCloser closer; // constructed with the thread's first block
    (void)closer;
    return ::operator new(bytes);
}

} // namespace ZORArrayBlockPool
