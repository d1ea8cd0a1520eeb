// The memory reserve: one block per thread, large enough to go to the system when freed.
#include "errors/memory_reserve.h"

#include <cstdlib>

namespace {

constexpr size_t kReserveBytes = 4 * 1024 * 1024;

struct tZORMemoryReserve {
    void* Block = nullptr;
    ~tZORMemoryReserve() { std::free(Block); }
};

thread_local tZORMemoryReserve Reserve;

} // namespace

void ZORKeepMemoryReserve() {
    if (!Reserve.Block) Reserve.Block = std::malloc(kReserveBytes);
}

bool ZORHasMemoryReserve() {
    return Reserve.Block != nullptr;
}

void ZORReleaseMemoryReserve() {
    std::free(Reserve.Block);
    Reserve.Block = nullptr;
}
