// The blocks array objects live in: per-thread free lists by inline element room, metered.
#pragma once

#include <cstddef>
#include <cstdint>

// Trees of small arrays are built and freed by the hundred thousand: a freed block of each
// size goes on a list of its thread and the next array of that size takes it, which spares
// the general allocator its searching and merging and keeps recently used memory in use. A list
// keeps at most MaxFreeBlocks blocks. Taken blocks count towards the memory meter, listed ones
// do not. Blocks are freed on the thread that took them, as all of an engine's objects are.
namespace ZORArrayBlockPool {

constexpr size_t SizeClasses = 5; // 0 to 4 inline elements
constexpr size_t MaxFreeBlocks = 1 << 16;

// A block of `bytes` for size class `sizeClass` (< SizeClasses); throws std::bad_alloc when the
// memory cap or the memory is passed.
void* Take(size_t sizeClass, size_t bytes);
// Gives back a block taken with the same class and size.
void Give(void* block, size_t sizeClass, size_t bytes) noexcept;

} // namespace ZORArrayBlockPool
