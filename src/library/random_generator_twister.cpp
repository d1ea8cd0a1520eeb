// The MT19937 Mersenne Twister.
#include "library/random_generator_twister.h"

#include <algorithm>

namespace {

constexpr int32_t N = ZOR_TWISTER_STATE_WORDS;
constexpr int32_t M = 397;
constexpr uint32_t MatrixA = 0x9908B0DF;

// The upper bit of u joined to the lower 31 bits of v, shifted right by one, xor MatrixA when
// the lower bit of v is set.
uint32_t Twist(uint32_t u, uint32_t v) {
    uint32_t mixed = (u & 0x80000000u) | (v & 0x7FFFFFFFu);
    return (mixed >> 1) ^ ((v & 1u) ? MatrixA : 0u);
}

} // namespace

bool tZORMersenneTwisterData::IsPositionInside(int64_t left, int64_t next) {
    return left >= 1 && next >= 0 && left <= N + 1 - next; // next + left - 1 <= N, overflow-free
}

tZORMersenneTwister::tZORMersenneTwister(uint32_t seed) {
    SeedWord(seed);
}

tZORMersenneTwister::tZORMersenneTwister(std::span<const uint32_t> key) {
    SeedWord(19650218u);
    int32_t i = 1;
    size_t j = 0;
    // Wraps i from the end back to 1, carrying the last word into the first.
    auto advance = [this, &i] {
        if (++i >= N) {
            State[0] = State[N - 1];
            i = 1;
        }
    };
    for (size_t k = std::max<size_t>(N, key.size()); k; --k) {
        uint32_t previous = State[i - 1] ^ (State[i - 1] >> 30);
        State[i] = (State[i] ^ (previous * 1664525u)) + key[j] + static_cast<uint32_t>(j);
        advance();
        if (++j >= key.size()) j = 0;
    }
    for (int32_t k = N - 1; k; --k) {
        uint32_t previous = State[i - 1] ^ (State[i - 1] >> 30);
        State[i] = (State[i] ^ (previous * 1566083941u)) - static_cast<uint32_t>(i);
        advance();
    }
    State[0] = 0x80000000u; // the most significant bit is 1, so the state is not all zero
}

tZORMersenneTwister::tZORMersenneTwister(const tZORMersenneTwisterData& record)
    : tZORMersenneTwisterData(record) {}

void tZORMersenneTwister::SeedWord(uint32_t seed) {
    State[0] = seed;
    for (int32_t i = 1; i < N; ++i) {
        State[i] = 1812433253u * (State[i - 1] ^ (State[i - 1] >> 30)) + static_cast<uint32_t>(i);
    }
    Left = 1;
    Next = 0;
}

void tZORMersenneTwister::Regenerate() {
    for (int32_t i = 0; i < N; ++i) {
        State[i] = State[(i + M) % N] ^ Twist(State[i], State[(i + 1) % N]);
    }
    Left = N;
    Next = 0;
}

uint32_t tZORMersenneTwister::DrawWord() {
    if (--Left == 0) Regenerate();
    uint32_t y = State[Next++];
    y ^= y >> 11;
    y ^= (y & 0xFF3A58ADu) << 7;
    y ^= (y & 0xFFFFDF8Cu) << 15;
    y ^= y >> 18;
    return y;
}
