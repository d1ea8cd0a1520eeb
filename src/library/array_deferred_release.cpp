// Bounded-depth release of collected object references.
#include "library/array_deferred_release.h"

#include <deque>

namespace {

// Nested release calls allowed before references are queued; each costs a few stack frames.
constexpr int MaxNestedReleases = 256;

int NestedReleases = 0;
std::deque<tZORObjectRef<>> Queued;

} // namespace

void ZORReleaseCollected(std::vector<tZORObjectRef<>>& references) {
    if (NestedReleases >= MaxNestedReleases) {
        for (tZORObjectRef<>& reference : references)
            Queued.push_back(std::move(reference));
        references.clear();
        return;
    }
    struct tDepth {
        tDepth() { ++NestedReleases; }
        ~tDepth() { --NestedReleases; }
    } depth;
    for (tZORObjectRef<>& reference : references)
        reference.Reset();
    references.clear();
    if (NestedReleases > 1) return;
    while (!Queued.empty()) {
        tZORObjectRef<> next = std::move(Queued.front());
        Queued.pop_front();
        next.Reset();
    }
}
