// The string heap: chunk growth, LIFO reuse, tear-down and rebuild.
#include "values/string_heap.h"

#include <gtest/gtest.h>

#include <vector>

TEST(StringHeap, FreshChunkHandsOutHighestBlockFirstAndReusesLastFreed) {
    tZORStringHeap heap;
    tZORStringBlock* first = heap.Allocate();
    tZORStringBlock* second = heap.Allocate();
    EXPECT_EQ(second + 1, first);
    EXPECT_EQ(first->InUse, 1u);
    EXPECT_EQ(first->RefCount, 0);
    EXPECT_EQ(first->Length, 0);
    EXPECT_EQ(first->LongText, nullptr);
    second->Hint = 77;
    heap.Free(second);
    EXPECT_EQ(second->InUse, 0u);
    EXPECT_EQ(heap.Allocate(), second);
    EXPECT_EQ(second->Hint, 0u);
    // With the free stack empty again, the next block is the chunk's next unused one.
    tZORStringBlock* third = heap.Allocate();
    EXPECT_EQ(third + 1, second);
    EXPECT_EQ(heap.LiveCount(), 3);
    heap.Free(third);
    heap.Free(second);
    heap.Free(first);
}

TEST(StringHeap, SecondChunkForThe4097thBlockAndTearDownAtZero) {
    tZORStringHeap heap;
    std::vector<tZORStringBlock*> blocks;
    for (int i = 0; i < ZOR_BLOCKS_PER_CHUNK; ++i)
        blocks.push_back(heap.Allocate());
    EXPECT_EQ(heap.ChunkCount(), 1);
    blocks.push_back(heap.Allocate());
    EXPECT_EQ(heap.ChunkCount(), 2);
    EXPECT_EQ(heap.FreeStackCapacity(), 8192);
    for (tZORStringBlock* b : blocks)
        heap.Free(b);
    EXPECT_EQ(heap.LiveCount(), 0);
    EXPECT_EQ(heap.ChunkCount(), 0);

    // Built again from scratch: a single chunk whose highest block comes first.
    tZORStringBlock* a = heap.Allocate();
    tZORStringBlock* b = heap.Allocate();
    EXPECT_EQ(heap.ChunkCount(), 1);
    EXPECT_EQ(b + 1, a);
    heap.Free(a);
    heap.Free(b);
}
