// The masked floating-point state: no floating-point operation traps.
#include "values/floating_point.h"

#include <cfenv>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

thread_local std::fenv_t SavedEnvironment; // the embedder's environment before the engine masked it

} // namespace

// Saves the environment and enters non-stop mode (every standard exception masked); on x86 the
// denormal-operand exception, which the standard set leaves out, is masked as well.
void ZORMaskFloatingPointSlow() {
    std::feholdexcept(&SavedEnvironment);
#if defined(__x86_64__) || defined(__i386__)
    constexpr unsigned kDenormalMask = 0x0100; // MXCSR DM
    _mm_setcsr(_mm_getcsr() | kDenormalMask);
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control |= 0x3F; // x87: mask all six exceptions
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
    ZORFloatingPointMasked = true;
}
