// The 15-bit linear congruential source behind Math.random, one state per thread.
#pragma once

#include <cstdint>

inline constexpr int32_t ZOR_MATH_RANDOM_MAX = 32767;

// Sets the calling thread's state.
void ZORSeedMathRandom(uint32_t seed);
// Advances the state (state * 214013 + 2531011, modulo 2^32) and answers its bits 16 to 30,
// 0 to ZOR_MATH_RANDOM_MAX.
int32_t ZORNextMathRandom();
