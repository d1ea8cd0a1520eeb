// The release cascade: native recursion up to a stack budget, then a queue worked through
// depth first by the outermost release.
#include "objects/release_cascade.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// One outermost release and what it has queued.
struct tZORReleaseCascade {
    uintptr_t Base; // the outermost call's frame
    std::vector<iZORDispatch2*> Queued;
};

namespace {

// Native stack nested releases may use below the outermost one before they queue. A level
// costs a few hundred bytes (more under the sanitizers), so this is a few hundred levels.
constexpr uintptr_t StackBudget = 64 * 1024;

thread_local tZORReleaseCascade* Running = nullptr;

uintptr_t FrameAddress() {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

void ReleaseEach(iZORDispatch2* const* objects, size_t count) {
    for (size_t i = 0; i < count; ++i)
        ZORRelease(objects[i]);
}

// Queues the references after those queued already. Without memory for the queue they are
// released at once: out of order, but neither lost nor leaked.
void Queue(tZORReleaseCascade& cascade, iZORDispatch2* const* objects, size_t count) {
    try {
        cascade.Queued.insert(cascade.Queued.end(), objects, objects + count);
    } catch (const std::bad_alloc&) {
        ReleaseEach(objects, count);
    }
}

// Releases what the cascade queued, and what those releases queue in turn before the rest:
// a stack of lists, each reversed so its next reference is at the back.
void ReleaseQueued(tZORReleaseCascade& cascade) {
    std::vector<std::vector<iZORDispatch2*>> lists;
    auto takeQueued = [&] {
        std::vector<iZORDispatch2*> queued = std::move(cascade.Queued);
        cascade.Queued.clear();
        std::reverse(queued.begin(), queued.end());
        try {
            lists.push_back(std::move(queued));
        } catch (const std::bad_alloc&) {
            std::reverse(queued.begin(), queued.end());
            ReleaseEach(queued.data(), queued.size());
        }
    };
    takeQueued();
    while (!lists.empty()) {
        std::vector<iZORDispatch2*>& next = lists.back();
        iZORDispatch2* object = next.back();
        next.pop_back();
        if (next.empty()) lists.pop_back();
        ZORRelease(object);
        if (!cascade.Queued.empty()) takeQueued();
    }
}

} // namespace

void ZORReleaseInOrder(iZORDispatch2* const* objects, size_t count) {
    tZORReleaseCascade* const running = Running;
    if (!running) {
        tZORReleaseCascade cascade{FrameAddress(), {}};
        struct tRunningScope {
            explicit tRunningScope(tZORReleaseCascade& cascade) { Running = &cascade; }
            ~tRunningScope() { Running = nullptr; }
        } scope(cascade);
        for (size_t i = 0; i < count; ++i) {
            ZORRelease(objects[i]);
            if (!cascade.Queued.empty()) ReleaseQueued(cascade);
        }
        return;
    }
    if (!running->Queued.empty() || running->Base - FrameAddress() > StackBudget) {
        Queue(*running, objects, count);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        ZORRelease(objects[i]);
        if (!running->Queued.empty()) {
            Queue(*running, objects + i + 1, count - i - 1);
            return;
        }
    }
}

tZORReleaseBoundary::tZORReleaseBoundary() : Outer_(Running) {
    Running = nullptr;
}

tZORReleaseBoundary::~tZORReleaseBoundary() {
    Running = Outer_;
}
