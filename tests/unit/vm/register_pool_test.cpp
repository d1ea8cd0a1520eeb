// Register pool: stack-ordered chunk use, separate arrays, compaction.
#include "vm/register_pool.h"

#include "values/string_block.h"

#include <gtest/gtest.h>

namespace {

// Checks how the pool hands out runs of registers from chunks, and when it keeps or drops chunk
// memory. Each test gets the pool between AcquirePool and ReleasePool, and reads its counters
// through RegisterPoolState. Runs are freed in reverse order of allocation, with the same count
// they were requested with.
struct PoolFixture : ::testing::Test {
    void SetUp() override { AcquirePool(); }
    void TearDown() override { ReleasePool(); }
};

} // namespace

TEST_F(PoolFixture, RequestsThatDoNotFitStartTheNextChunk) {
    tZORVariant* a = AllocateRegisters(1000);
    // A chunk holds 1024 registers: 1000 + 30 does not fit, while 1000 + 24 below fills it
    // exactly.
    tZORVariant* b = AllocateRegisters(30);
    EXPECT_EQ(RegisterPoolState().ChunksInUse, 2);
    EXPECT_EQ(RegisterPoolState().CurrentUsed, 30);
    FreeRegisters(30, b);
    EXPECT_EQ(RegisterPoolState().ChunksInUse, 1);
    EXPECT_EQ(RegisterPoolState().CurrentUsed, 1000);
    tZORVariant* c = AllocateRegisters(24);
    EXPECT_EQ(c, a + 1000);
    FreeRegisters(24, c);
    FreeRegisters(1000, a);
    EXPECT_EQ(RegisterPoolState().ChunksInUse, 0);
    // Freed chunks stay allocated for reuse, so only the in-use count drops to zero.
    EXPECT_EQ(RegisterPoolState().ChunksAllocated, 2);
}

TEST_F(PoolFixture, AFullChunkSizedRequestGetsASeparateArray) {
    tZORVariant* small = AllocateRegisters(10);
    tZORVariant* big = AllocateRegisters(ZOR_REGISTER_CHUNK_SIZE);
    // The separate array leaves the current chunk's usage at 10.
    EXPECT_EQ(RegisterPoolState().CurrentUsed, 10);
    big[ZOR_REGISTER_CHUNK_SIZE - 1] = tZORStringRef(u"a string long enough for a long buffer");
    FreeRegisters(ZOR_REGISTER_CHUNK_SIZE, big);
    EXPECT_EQ(RegisterPoolState().CurrentUsed, 10);
    FreeRegisters(10, small);
}

TEST_F(PoolFixture, CompactionKeepsUsedRegistersAndClearsTheRest) {
    tZORVariant* a = AllocateRegisters(4);
    tZORVariant* b = AllocateRegisters(4);
    b[0] = tZORStringRef(u"stale value held by a freed register");
    // Freeing does not clear the slots, so b[0] still holds its string until compaction.
    FreeRegisters(4, b);
    a[0] = int64_t{7};
    tZORVariant* c = AllocateRegisters(1021); // does not fit: a second chunk
    FreeRegisters(1021, c);
    ASSERT_EQ(RegisterPoolState().ChunksAllocated, 2);
    int32_t liveBefore = ZORLiveBlockCount();
    CompactPool();
    EXPECT_EQ(RegisterPoolState().ChunksAllocated, 1);
    EXPECT_EQ(ZORLiveBlockCount(), liveBefore - 1); // the stale string was released
    // b still points into the first chunk, which compaction keeps because a is in use.
    EXPECT_TRUE(b[0].IsVoid());
    EXPECT_EQ(a[0].AsInteger(), 7);
    FreeRegisters(4, a);
}
