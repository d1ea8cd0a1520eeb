// A test-only limit on the memory operator new hands out, to make memory run out on purpose.
#pragma once

#include <cstddef>

// While a limit is set, operator new fails (std::bad_alloc) once the bytes it handed out since,
// less those freed since, would pass `bytes`; freeing memory makes room again, as it would when
// memory is really short. The destructor lifts the limit.
class tAllocationLimit {
public:
    explicit tAllocationLimit(size_t bytes);
    ~tAllocationLimit();
    tAllocationLimit(const tAllocationLimit&) = delete;
    tAllocationLimit& operator=(const tAllocationLimit&) = delete;
};
