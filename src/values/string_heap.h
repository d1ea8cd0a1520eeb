// The string heap: string blocks handed out from 4096-block chunks through a free stack.
#pragma once

#include "values/string_block.h"

#include <cstdint>

inline constexpr int32_t ZOR_BLOCKS_PER_CHUNK = 4096;

// A pool of string blocks. It exists while at least one block is live: the first allocation
// sets it up and the free that brings the live count to 0 tears it down. Freed blocks are
// reused last in, first out, before any block not yet handed out; the newest chunk hands those
// out from its highest block down. Each thread has a
// heap of its own, so allocation and freeing take no lock: a block is freed by the thread that
// allocated it, as every value belongs to the thread of its engine.
class tZORStringHeap {
public:
    constexpr tZORStringHeap() = default;
    tZORStringHeap(const tZORStringHeap&) = delete;
    tZORStringHeap& operator=(const tZORStringHeap&) = delete;

    // A fresh block: reference count 0, length 0, no long text, in use, hint 0.
    tZORStringBlock* Allocate();
    // Frees the block's long text and returns the block to the free stack.
    void Free(tZORStringBlock* block);

    int32_t LiveCount() const { return LiveCount_; }
    int32_t ChunkCount() const { return ChunkCount_; }
    // Entries the free stack has room for (4096 per chunk).
    int32_t FreeStackCapacity() const { return ChunkCount_ * ZOR_BLOCKS_PER_CHUNK; }

private:
    void AddChunk();
    void TearDown();

    tZORStringBlock** Chunks_ = nullptr;
    int32_t ChunkCount_ = 0;
    // The free stack is a list through the free blocks themselves (each keeps the next in its
    // inline text), so growing the heap never copies or reallocates it.
    tZORStringBlock* FreeTop_ = nullptr;
    // Blocks of the newest chunk never handed out: its lowest UnusedCount_ blocks.
    int32_t UnusedCount_ = 0;
    int32_t LiveCount_ = 0;
};

// This thread's heap. Constant-initialised and never destroyed, so reaching it needs no guard and
// blocks held by thread-local handles may still be freed while the thread ends; its chunks go
// when its last block does.
inline constinit thread_local tZORStringHeap ZORThreadStringHeap;
