// Setting the allocator's bound for blocks of their own pages.
#include "allocator_tuning.h"

#include <cstdlib> // tells whether this is the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ZORTuneAllocator() {
#if defined(__GLIBC__)
    // A fixed bound also keeps the allocator from moving it.
    constexpr int OwnPagesFrom = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, OwnPagesFrom);
#endif
}
