// The memory meter: the bytes this thread's engines hold, and the cap of the engine running.
#pragma once

#include "values/string_heap.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// Octets, long texts, objects, array elements, member tables and compiled code count the bytes
// they allocate and free; string blocks are counted by the string heap's live count. The count is
// per thread, as the heaps are: the engines of one thread share it. A cap applies while the engine
// charged on this thread (see tZORRunLimits) has one; without a cap, checking for room is one test.
inline constinit thread_local int64_t ZORMeteredBytes = 0;
inline constinit thread_local bool ZORMemoryCapped = false;

// The bytes the meter counts now.
inline int64_t ZORMemoryInUse() {
    return ZORMeteredBytes +
           int64_t{ZORThreadStringHeap.LiveCount()} * int64_t{sizeof(tZORStringBlock)};
}

// Throws std::bad_alloc, as a failed allocation would, when `bytes` more would pass the cap.
[[gnu::noinline]] void ZORCheckCappedMemoryRoom(size_t bytes);
inline void ZORCheckMemoryRoom(size_t bytes) {
    if (__builtin_expect(ZORMemoryCapped, 0)) ZORCheckCappedMemoryRoom(bytes);
}
// Counts bytes allocated after their room was checked, and bytes freed.
inline void ZORCountAllocated(size_t bytes) {
    ZORMeteredBytes += static_cast<int64_t>(bytes);
}
inline void ZORCountFreed(size_t bytes) {
    ZORMeteredBytes -= static_cast<int64_t>(bytes);
}

// operator new's memory, counted; throws std::bad_alloc when the cap or the memory is passed.
// Freed with the same size.
inline void* ZORAllocateMetered(size_t bytes) {
    ZORCheckMemoryRoom(bytes);
    void* memory = ::operator new(bytes);
    ZORCountAllocated(bytes);
    return memory;
}
inline void ZORFreeMetered(void* memory, size_t bytes) noexcept {
    ZORCountFreed(bytes);
    ::operator delete(memory);
}

// Makes `bytes` (0: none) the cap that applies on this thread: the charged engine's.
void ZORSetMemoryCap(int64_t bytes);
// Past the cap, the error's handling (its message, the Exception object a catch block sees)
// needs room: the reserve opens a little room above the cap until it is kept again (see
// errors/memory_reserve.h).
void ZOROpenMemoryCapReserve();
void ZORCloseMemoryCapReserve();

// An allocator that counts, for the containers of what scripts make.
template <class T> struct tZORMeteredAllocator {
    using value_type = T;
    tZORMeteredAllocator() = default;
    template <class U> tZORMeteredAllocator(const tZORMeteredAllocator<U>&) {}
    T* allocate(size_t count) {
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(ZORAllocateMetered(count * sizeof(T)));
    }
    void deallocate(T* items, size_t count) noexcept { ZORFreeMetered(items, count * sizeof(T)); }
    friend bool operator==(const tZORMeteredAllocator&, const tZORMeteredAllocator&) {
        return true;
    }
};

template <class T> using tZORMeteredVector = std::vector<T, tZORMeteredAllocator<T>>;
