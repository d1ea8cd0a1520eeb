// The process-wide register pool: contiguous variant blocks for activations, handed out in
// strict last-in, first-out order from reusable 1024-register chunks.
#pragma once

#include <zor2/variant.h>

#include <cstdint>

inline constexpr int32_t ZOR_REGISTER_CHUNK_SIZE = 1024;

// Adds one use of the pool, creating it when there was none.
void AcquirePool();
// Removes one use; the last one destroys the pool and every value its registers hold.
void ReleasePool();
// n contiguous registers. They keep whatever they held before: callers write before reading.
tZORVariant* AllocateRegisters(int32_t n);
// Gives back the n registers last allocated.
void FreeRegisters(int32_t n, tZORVariant* block);
// Drops surplus chunks and clears every register not in use.
void CompactPool();
// True while the pool exists.
bool PoolExists();
// For tests: chunks in use and allocated, and the current chunk's used count.
struct tZORRegisterPoolState {
    int32_t ChunksInUse;
    int32_t ChunksAllocated;
    int32_t CurrentUsed;
};
tZORRegisterPoolState RegisterPoolState();
