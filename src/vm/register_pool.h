// The register pool of each thread: contiguous variant blocks for activations, handed out in
// strict last-in, first-out order from reusable 1024-register chunks.
#pragma once

#include <zor2/variant.h>

#include <cstdint>

inline constexpr int32_t ZOR_REGISTER_CHUNK_SIZE = 1024;

// Each thread has a pool of its own, shared by the engines of the thread. Its state is
// constant-initialised inline thread-locals: reached without a guard, and at a fixed place
// from every file that includes this.
// The pool's use count; the fast paths below are inline because every call takes them.
inline constinit thread_local int32_t ZORRegisterPoolUseCount = 0;
// The chunk the fast paths work on is the pool's current chunk while there is one and the pool
// is neither locked nor absent. The fast paths keep its fill in ZORRegisterTop (its Used is
// brought up to date by the slow paths, which alone change chunks); ZORRegisterBottom and
// ZORRegisterLimit are its first register and its end. All three are null without such a chunk.
inline constinit thread_local tZORVariant* ZORRegisterTop = nullptr;
inline constinit thread_local tZORVariant* ZORRegisterBottom = nullptr;
inline constinit thread_local tZORVariant* ZORRegisterLimit = nullptr;

// Out-of-line slow paths of the functions below.
void ZORCreateRegisterPool();
void ZORDestroyRegisterPool();
tZORVariant* ZORAllocateRegistersSlow(int32_t n);
void ZORFreeRegistersSlow(int32_t n, tZORVariant* block);

// Adds one use of the pool, creating it when there was none.
inline void AcquirePool() {
    if (__builtin_expect(ZORRegisterPoolUseCount++ == 0, 0)) ZORCreateRegisterPool();
}
// Removes one use; the last one destroys the pool and every value its registers hold.
inline void ReleasePool() {
    if (__builtin_expect(--ZORRegisterPoolUseCount == 0, 0)) ZORDestroyRegisterPool();
}
// n contiguous registers. They keep whatever they held before: callers write before reading.
inline tZORVariant* AllocateRegisters(int32_t n) {
    tZORVariant* const top = ZORRegisterTop;
    // 1 <= n < the chunk size, and room left (none without a chunk: both pointers are null).
    const uintptr_t room =
        reinterpret_cast<uintptr_t>(ZORRegisterLimit) - reinterpret_cast<uintptr_t>(top);
    if (__builtin_expect(static_cast<uint32_t>(n) - 1 < uint32_t{ZOR_REGISTER_CHUNK_SIZE - 1} &&
                             static_cast<uintptr_t>(n) * sizeof(tZORVariant) <= room,
                         1)) {
        ZORRegisterTop = top + n;
        return top;
    }
    return ZORAllocateRegistersSlow(n);
}
// Gives back the n registers last allocated.
inline void FreeRegisters(int32_t n, tZORVariant* block) {
    // The last block of the fast chunk, when it leaves other blocks there; a separate array
    // never has a chunk register's address.
    if (__builtin_expect(block + n == ZORRegisterTop && block != ZORRegisterBottom, 1)) {
        ZORRegisterTop = block;
        return;
    }
    ZORFreeRegistersSlow(n, block);
}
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
