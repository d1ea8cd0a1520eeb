// The 15-bit linear congruential source behind Math.random.
#include "library/math_random.h"

namespace {

thread_local uint32_t MathRandomState = 1;

} // namespace

void ZORSeedMathRandom(uint32_t seed) {
    MathRandomState = seed;
}

int32_t ZORNextMathRandom() {
    MathRandomState = MathRandomState * 214013u + 2531011u;
    return static_cast<int32_t>((MathRandomState >> 16) & 0x7FFF);
}
