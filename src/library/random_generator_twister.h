// The MT19937 Mersenne Twister: seeding by one word or by a key, block regeneration, tempering.
#pragma once

#include <cstdint>
#include <span>

inline constexpr int32_t ZOR_TWISTER_STATE_WORDS = 624;

// A generator's whole state. The next word is kept as an index, so a record copies safely.
struct tZORMersenneTwisterData {
    // Draws left before the state is regenerated: 1 right after seeding (the first draw
    // regenerates), 624 right after a regeneration.
    int32_t Left = 1;
    // Index of the word the next draw takes.
    int32_t Next = 0;
    uint32_t State[ZOR_TWISTER_STATE_WORDS] = {};

    // Whether the draws before the next regeneration stay inside the state: left at least 1,
    // next at least 0, next + left - 1 at most 624.
    static bool IsPositionInside(int64_t left, int64_t next);
};

class tZORMersenneTwister : private tZORMersenneTwisterData {
public:
    // Initialisation by one word.
    explicit tZORMersenneTwister(uint32_t seed);
    // Initialisation by a key array (the word 19650218 mixed with the key).
    explicit tZORMersenneTwister(std::span<const uint32_t> key);
    // Continues from a saved state, whose position must be inside it.
    explicit tZORMersenneTwister(const tZORMersenneTwisterData& record);

    // The next tempered 32-bit output.
    uint32_t DrawWord();

    const tZORMersenneTwisterData& Record() const { return *this; }

private:
    void SeedWord(uint32_t seed);
    void Regenerate();
};
