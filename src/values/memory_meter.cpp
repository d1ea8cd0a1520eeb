// The memory meter's cap: the charged engine's, and the room above it for the error.
#include "values/memory_meter.h"

#include "errors/memory_reserve.h"

#include <new>

namespace {

// Room above the cap for handling the error that passing it raised.
constexpr int64_t kCapReserveBytes = 256 * 1024;

constinit thread_local int64_t Cap = 0;
constinit thread_local bool CapReserveOpen = false;

constinit thread_local int64_t Ceiling = 0;

void SetCeiling() {
    ZORMemoryCapped = Cap != 0;
    Ceiling = Cap + (CapReserveOpen ? kCapReserveBytes : 0);
}

} // namespace

void ZORCheckCappedMemoryRoom(size_t bytes) {
    if (static_cast<int64_t>(bytes) <= Ceiling - ZORMemoryInUse()) return;
    ZORReleaseMemoryReserve();
    throw std::bad_alloc();
}

void ZORSetMemoryCap(int64_t bytes) {
    Cap = bytes > 0 ? bytes : 0;
    SetCeiling();
}

void ZOROpenMemoryCapReserve() {
    CapReserveOpen = true;
    SetCeiling();
}

void ZORCloseMemoryCapReserve() {
    CapReserveOpen = false;
    SetCeiling();
}
