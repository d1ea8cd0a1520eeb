// The string heap: chunk management, the free stack, and each thread's instance.
#include "values/string_heap.h"

#include "values/long_text.h"

#include <cstdlib>
#include <new>

namespace {

// This thread's heap. Constant-initialised and never destroyed, so reaching it needs no guard and
// blocks held by thread-local handles may still be freed while the thread ends; its chunks go
// when its last block does.
constinit thread_local tZORStringHeap ThreadHeap;

} // namespace

tZORStringBlock* tZORStringHeap::Allocate() {
    if (FreeCount_ == 0) AddChunk();
    tZORStringBlock* block = FreeStack_[--FreeCount_];
    ++LiveCount_;
    block->RefCount = 0;
    block->LongText = nullptr;
    block->Length = 0;
    block->InUse = 1;
    block->Hint = 0;
    return block;
}

void tZORStringHeap::Free(tZORStringBlock* block) {
    ZORFreeLongText(block->LongText);
    block->LongText = nullptr;
    block->InUse = 0;
    FreeStack_[FreeCount_++] = block;
    if (--LiveCount_ == 0) TearDown();
}

// A chunk is zero-filled. Called only while the free stack is empty, so the old stack holds nothing
// worth keeping.
void tZORStringHeap::AddChunk() {
    auto* chunk =
        static_cast<tZORStringBlock*>(std::calloc(ZOR_BLOCKS_PER_CHUNK, sizeof(tZORStringBlock)));
    if (!chunk) throw std::bad_alloc();
    auto** chunks = static_cast<tZORStringBlock**>(
        std::realloc(Chunks_, sizeof(tZORStringBlock*) * (ChunkCount_ + 1)));
    if (!chunks) {
        std::free(chunk);
        throw std::bad_alloc();
    }
    Chunks_ = chunks;
    auto** stack = static_cast<tZORStringBlock**>(
        std::malloc(sizeof(tZORStringBlock*) * ZOR_BLOCKS_PER_CHUNK * (ChunkCount_ + 1)));
    if (!stack) {
        std::free(chunk);
        throw std::bad_alloc();
    }
    Chunks_[ChunkCount_++] = chunk;
    std::free(FreeStack_);
    FreeStack_ = stack;
    for (int32_t i = 0; i < ZOR_BLOCKS_PER_CHUNK; ++i)
        FreeStack_[i] = &chunk[i];
    FreeCount_ = ZOR_BLOCKS_PER_CHUNK;
}

// Runs when no block is live, so no block holds a long text any more.
void tZORStringHeap::TearDown() {
    for (int32_t c = 0; c < ChunkCount_; ++c)
        std::free(Chunks_[c]);
    std::free(Chunks_);
    std::free(FreeStack_);
    Chunks_ = nullptr;
    FreeStack_ = nullptr;
    ChunkCount_ = 0;
    FreeCount_ = 0;
}

tZORStringBlock* ZORAllocateBlock() {
    return ThreadHeap.Allocate();
}
void ZORFreeBlock(tZORStringBlock* block) {
    ThreadHeap.Free(block);
}
int32_t ZORLiveBlockCount() {
    return ThreadHeap.LiveCount();
}
