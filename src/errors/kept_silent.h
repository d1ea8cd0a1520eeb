// Exceptions outside the error family that left a finalizer, kept until they can travel.
#pragma once

#include <zor2/ignored_errors.h>

// True while this thread keeps such an exception that the running script's next step or native
// call raises; those places test it first.
inline constinit thread_local bool ZORSilentKept = false;

// Keeps the eZORSilent being handled (call inside a catch block), unless one is kept already;
// inside a run, its next step or native call raises it.
void ZORKeepCurrentSilent();

// Raises the kept exception at a step or native call of a run; nothing when none is kept.
inline void ZORRaiseIfSilentKept() {
    if (__builtin_expect(ZORSilentKept, 0)) ZORRaiseKeptSilent();
}
