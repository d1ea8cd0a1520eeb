// The replaced global operator new and delete of the unit tests, with the allocation limit.
#include "support/allocation_limit.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Routes the replaced operator new and delete through Allocate and Free, which share three plain
// globals with tAllocationLimit. Its constructor zeroes the count and turns counting on; its
// destructor turns counting off. There is one set of globals, so limits do not nest: an inner one
// restarts the count, and its end lifts the outer one too.
bool Limited = false;
int64_t Limit = 0;
int64_t Handed = 0; // since the limit was set, less what was freed since

void* Allocate(size_t size) {
    if (Limited && Handed + static_cast<int64_t>(size) > Limit) throw std::bad_alloc();
    // malloc(0) may return null, which would look like a failure here.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    // Counts the usable size, which may exceed the request, because Free has just the pointer to
    // measure by.
    if (Limited) Handed += static_cast<int64_t>(malloc_usable_size(p));
    return p;
}

void Free(void* p) noexcept {
    // A block from before the limit is subtracted too, so the signed count can go below zero.
    if (p && Limited) Handed -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

tAllocationLimit::tAllocationLimit(size_t bytes) {
    Handed = 0;
    Limit = static_cast<int64_t>(bytes);
    Limited = true;
}

tAllocationLimit::~tAllocationLimit() {
    Limited = false;
}

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    Free(p);
}
void operator delete[](void* p) noexcept {
    Free(p);
}
void operator delete(void* p, size_t) noexcept {
    Free(p);
}
void operator delete[](void* p, size_t) noexcept {
    Free(p);
}
