// The report of a broken debug-build invariant.
#include <zor2/assertions.h>

#include <cstdio>
#include <cstdlib>

void ZORAssertionFailed(const char* condition, const char* why, const char* file, int line) {
    std::fprintf(stderr, "zor2: internal error at %s:%d: %s (%s)\n", file, line, why, condition);
    std::abort();
}
