// An independent MT19937 for the generator tests, written in the classic array-loop form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class tReferenceTwister {
public:
    explicit tReferenceTwister(uint32_t seed) { InitWord(seed); }
    explicit tReferenceTwister(const std::vector<uint32_t>& key) {
        // The key is mixed into a state filled from a fixed word, so different keys start from the
        // same base. The key must not be empty, as key[0] is read before `j` is checked.
        InitWord(19650218u);
        int i = 1;
        size_t j = 0;
        // Runs for the longer of state and key: a short key is used again from its start, and a
        // key of 700 words is still read to its end.
        for (size_t k = key.size() > N ? key.size() : N; k; k--) {
            mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + key[j] + uint32_t(j);
            i++;
            j++;
            if (i >= N) {
                // Word 0 takes over the last word so that the step at `i` = 1 continues the chain
                // through mt[i - 1].
                mt[0] = mt[N - 1];
                i = 1;
            }
            if (j >= key.size()) j = 0;
        }
        for (int k = N - 1; k; k--) {
            mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - uint32_t(i);
            i++;
            if (i >= N) {
                mt[0] = mt[N - 1];
                i = 1;
            }
        }
        // The set top bit guarantees that the state is not all zero, which would draw zeros
        // forever.
        mt[0] = 0x80000000u;
    }

    // Continues from a state whose next draw takes word `next` (624: regenerates first).
    static tReferenceTwister FromState(const std::vector<uint32_t>& state, int next) {
        tReferenceTwister twister(0u);
        for (int i = 0; i < N; i++)
            twister.mt[i] = state[i];
        twister.mti = next;
        return twister;
    }

    const uint32_t* State() const { return mt; }

    uint32_t Next() {
        static const uint32_t mag01[2] = {0u, 0x9908B0DFu};
        if (mti >= N) {
            int kk = 0;
            for (; kk < N - M; kk++) {
                uint32_t y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7FFFFFFFu);
                mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 1u];
            }
            for (; kk < N - 1; kk++) {
                uint32_t y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7FFFFFFFu);
                // M - N is -227, so this reads words that the first loop has already replaced. The
                // regeneration works in place and depends on this order.
                mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 1u];
            }
            uint32_t y = (mt[N - 1] & 0x80000000u) | (mt[0] & 0x7FFFFFFFu);
            mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 1u];
            mti = 0;
        }
        uint32_t y = mt[mti++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

private:
    static constexpr int N = 624, M = 397;

    void InitWord(uint32_t s) {
        mt[0] = s;
        // The loop counts with the member itself and leaves it at 624, so the first draw after
        // seeding regenerates.
        for (mti = 1; mti < N; mti++) {
            mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + uint32_t(mti);
        }
    }

    uint32_t mt[N];
    int mti = N + 1;
};
