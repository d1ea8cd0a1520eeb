// The memory reserve: one block per thread, large enough to go to the system when freed.
#include "errors/memory_reserve.h"

#include "values/memory_meter.h"

#include <cstddef>
#include <new>

namespace {

constexpr size_t kReserveBytes = 4 * 1024 * 1024;

// Taken through operator new, as the engine's objects are, so that what it gives back is room
// for them (and a test's allocation limit sees it).
struct tZORMemoryReserve {
    char* Block = nullptr;
    ~tZORMemoryReserve() { delete[] Block; }
};

thread_local tZORMemoryReserve Reserve;

} // namespace

void ZORKeepMemoryReserve() {
    if (!Reserve.Block) Reserve.Block = new (std::nothrow) char[kReserveBytes];
    ZORCloseMemoryCapReserve();
}

bool ZORHasMemoryReserve() {
    return Reserve.Block != nullptr;
}

void ZORReleaseMemoryReserve() {
    delete[] Reserve.Block;
    Reserve.Block = nullptr;
    ZOROpenMemoryCapReserve();
}
