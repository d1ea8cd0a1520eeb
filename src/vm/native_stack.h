// The native stack of activations: whether this thread's is running low, and going on on a
// fresh one of the same thread.
#pragma once

#include <cstdint>

// The lowest address an activation may start at on the stack this thread runs on; the highest
// address while not yet found. Constant-initialised, so reading it needs no guard.
inline constinit thread_local uintptr_t ZORStackFloor = UINTPTR_MAX;

// Finds ZORStackFloor for this thread's own stack; answers whether the frame lies below it.
bool ZORStackIsLowSlow(uintptr_t frame);

// True when the native stack is too short for another activation.
[[gnu::always_inline]] inline bool ZORStackIsLow() {
    const uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (__builtin_expect(frame >= ZORStackFloor, 1)) return false;
    return ZORStackIsLowSlow(frame);
}

// True when less than `bytes` of native stack are left above the floor, for work that needs
// far more than a call (`bytes` as an ordinary build needs it: sanitizer builds, whose frames
// are several times larger, scale it). Never true where the stack's extent is unknown.
bool ZORStackShorterThan(uintptr_t bytes);

// Runs run(argument) on a fresh stack of this same thread, so every thread-local stays the
// same, and passes its exception on. Deep nesting of activations goes on there.
void ZORRunOnFreshStack(void (*run)(void*), void* argument);
