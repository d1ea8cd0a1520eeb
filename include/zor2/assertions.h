// Debug-build invariants: ZOR_ASSERT(cond, why) and ZOR_UNREACHABLE() stop the program with the
// reason and the place when an invariant of the engine is broken. With NDEBUG (Release and
// RelWithDebInfo builds) they cost nothing: the condition is not evaluated.
#pragma once

// Writes "zor2: internal error at FILE:LINE: WHY (CONDITION)" to standard error and aborts.
[[noreturn]] void ZORAssertionFailed(const char* condition, const char* why, const char* file,
                                     int line);

#ifndef NDEBUG
#define ZOR_ASSERT(cond, why)                                                                      \
    ((cond) ? static_cast<void>(0) : ZORAssertionFailed(#cond, why, __FILE__, __LINE__))
#define ZOR_UNREACHABLE() ZORAssertionFailed("unreachable", "reached", __FILE__, __LINE__)
#else
#define ZOR_ASSERT(cond, why) static_cast<void>(sizeof(!(cond)))
#define ZOR_UNREACHABLE() __builtin_unreachable()
#endif
