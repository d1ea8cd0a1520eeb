// The masked floating-point state: no floating-point operation traps.
#pragma once

// Puts the floating-point environment into its masked state, saving the embedder's.
void ZORMaskFloatingPointSlow();
inline constinit thread_local bool ZORFloatingPointMasked = false; // the environment is per thread
inline void ZORMaskFloatingPoint() {
    if (!ZORFloatingPointMasked) ZORMaskFloatingPointSlow();
}
