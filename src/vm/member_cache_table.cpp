// Placing the member caches of a context's code.
#include "vm/member_cache_table.h"

#include "values/memory_meter.h"

#include <algorithm>
#include <memory>

namespace {
// Pairs of the largest block.
constexpr uint32_t LargestBlock = 64;

// Instructions with caches are at least as long as the table's stride, so each has its own
// entry.
constexpr bool CachedInstructionsFillAStride() {
    for (int32_t op = 0; op < ZOROpcodeCount; ++op)
        if (ZORUsesMemberCaches(op) &&
            static_cast<uint32_t>(zor_detail::ZOROpcodes.Entries[op].Words) <
                tZORMemberCacheTable::Stride)
            return false;
    return true;
}
// Checked when compiling: a cached instruction shorter than the stride could share an index entry
// with its neighbour.
static_assert(CachedInstructionsFillAStride());
} // namespace

// Runs on the first Place or Lend and does nothing afterwards, so size must be the length of the
// whole code from the start. The extra entry covers a last partial stride: with a stride of 4 and
// size 10 there are 3 entries, and position 9 uses entry 2.
void tZORMemberCacheTable::MakeIndex(int32_t size) {
    if (Index_) return;
    const uint32_t indexSize = static_cast<uint32_t>(size) / Stride + 1;
    Index_ = static_cast<tZORMemberCache**>(
        ZORAllocateMetered(size_t{indexSize} * sizeof(tZORMemberCache*)));
    std::fill_n(Index_, indexSize, nullptr);
    IndexSize_ = indexSize;
}

// Running out of memory leaves the instruction without caches (the index may stay).
void tZORMemberCacheTable::Place(int32_t position, int32_t size) {
    const uint32_t entry = static_cast<uint32_t>(position) / Stride;
    ZOR_ASSERT(position >= 0 && position < size, "a cached instruction lies in the code");
    MakeIndex(size);
    ZOR_ASSERT(!Index_[entry], "an instruction's caches are placed once");
    // Block capacities run 1, 2, 4 and so on up to 64 pairs. A full block is chained, not moved,
    // because Index_ points into it.
    if (!Last_ || Last_->Used == Last_->Capacity) {
        const uint32_t capacity = Last_ ? std::min(2 * Last_->Capacity, LargestBlock) : 1;
        tBlock* const block = static_cast<tBlock*>(ZORAllocateMetered(tBlock::Bytes(capacity)));
        *block = tBlock{Last_, capacity, 0};
        Last_ = block;
    }
    // Used counts pairs, hence the factor 2: with Used at 3 the new pair starts at cache 6.
    tZORMemberCache* const pair = Last_->Pairs() + 2 * Last_->Used++;
    std::uninitialized_fill_n(pair, 2, tZORMemberCache{});
    Index_[entry] = pair;
}

// Only the pointer is stored. The pair belongs to the lender, which must keep it alive while this
// table refers to it.
void tZORMemberCacheTable::Lend(int32_t position, int32_t size, tZORMemberCache* pair) {
    ZOR_ASSERT(position >= 0 && position < size, "a cached instruction lies in the code");
    MakeIndex(size);
    tZORMemberCache*& slot = Index_[static_cast<uint32_t>(position) / Stride];
    ZOR_ASSERT(!slot, "an instruction without caches of its own borrows them");
    slot = pair;
}

void tZORMemberCacheTable::Clear() noexcept {
    while (Last_) {
        // Previous is read before the block holding it is freed. Lent pairs lie in no block here
        // and are left alone.
        tBlock* const previous = Last_->Previous;
        ZORFreeMetered(Last_, tBlock::Bytes(Last_->Capacity));
        Last_ = previous;
    }
    if (Index_) ZORFreeMetered(Index_, size_t{IndexSize_} * sizeof(tZORMemberCache*));
    Index_ = nullptr;
    IndexSize_ = 0;
}
