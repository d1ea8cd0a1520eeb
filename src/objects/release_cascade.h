// Releases that cause releases in turn (objects freeing what their members hold), kept to a
// bounded native stack depth in the order plain recursion gives.
#pragma once

#include <zor2/dispatch.h>

#include <cstddef>

// Releases one reference of each object, in the order given. A release may free an object
// whose members hold the last references of more objects, which are released through this
// function again. Such nested releases recurse natively while the stack used since the
// outermost call stays small; beyond it the references are queued, and so is every release
// asked for after them until control is back in the outermost call, which then works through
// the queue depth first. Objects thus reach their last release (and finalize) in the order
// plain recursion gives, and a chain of a million objects is freed on a small stack.
void ZORReleaseInOrder(iZORDispatch2* const* objects, size_t count);

struct tZORReleaseCascade;

// Script code run inside a release (a finalize method) starts cascades of its own: what it
// lets go of is freed before it goes on, as if no release were running around it.
class tZORReleaseBoundary {
public:
    tZORReleaseBoundary();
    ~tZORReleaseBoundary();
    tZORReleaseBoundary(const tZORReleaseBoundary&) = delete;
    tZORReleaseBoundary& operator=(const tZORReleaseBoundary&) = delete;

private:
    tZORReleaseCascade* Outer_;
};
