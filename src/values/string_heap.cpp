// The string heap: chunk management, the free stack, and each thread's instance.
#include "values/string_heap.h"

#include "values/long_text.h"
#include "values/memory_meter.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The free block below this one on the free stack, kept in its inline text.
tZORStringBlock* NextFree(const tZORStringBlock* block) {
    tZORStringBlock* next;
    std::memcpy(&next, block->InlineText, sizeof next);
    return next;
}
void SetNextFree(tZORStringBlock* block, tZORStringBlock* next) {
    std::memcpy(block->InlineText, &next, sizeof next);
}

} // namespace

tZORStringBlock* tZORStringHeap::Allocate() {
    tZORStringBlock* block;
    if (FreeTop_) {
        block = FreeTop_;
        FreeTop_ = NextFree(block);
    } else {
        if (UnusedCount_ == 0) AddChunk();
        block = &Chunks_[ChunkCount_ - 1][--UnusedCount_];
    }
    ++LiveCount_;
    block->RefCount = 0;
    block->LongText = nullptr;
    block->Length = 0;
    block->InUse = 1;
    block->Hint = 0;
    return block;
}

void tZORStringHeap::Free(tZORStringBlock* block) {
    if (block->LongText) {
        ZORFreeLongText(block->LongText);
        block->LongText = nullptr;
    }
    block->InUse = 0;
    SetNextFree(block, FreeTop_);
    FreeTop_ = block;
    if (--LiveCount_ == 0) TearDown();
}

// A chunk is zero-filled and its blocks are handed out from the highest down, so its pages are
// touched only as blocks are needed. The memory meter counts the live blocks without their being
// charged one by one, so room under the memory cap is checked only when they outgrow the chunks.
void tZORStringHeap::AddChunk() {
    ZORCheckMemoryRoom(sizeof(tZORStringBlock));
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
    Chunks_[ChunkCount_++] = chunk;
    UnusedCount_ = ZOR_BLOCKS_PER_CHUNK;
}

// Runs when no block is live, so no block holds a long text any more.
void tZORStringHeap::TearDown() {
    for (int32_t c = 0; c < ChunkCount_; ++c)
        std::free(Chunks_[c]);
    std::free(Chunks_);
    Chunks_ = nullptr;
    FreeTop_ = nullptr;
    ChunkCount_ = 0;
    UnusedCount_ = 0;
}

tZORStringBlock* ZORAllocateBlock() {
    return ZORThreadStringHeap.Allocate();
}
void ZORFreeBlock(tZORStringBlock* block) {
    ZORThreadStringHeap.Free(block);
}
int32_t ZORLiveBlockCount() {
    return ZORThreadStringHeap.LiveCount();
}
