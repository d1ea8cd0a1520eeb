// The Mersenne Twister against an independent implementation and the published outputs.
#include "library/random_generator_twister.h"

#include "library/random_generator_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(ReferenceTwister, GivesThePublishedOutputs) {
    EXPECT_EQ(tReferenceTwister(5489u).Next(), 3499211612u);
    tReferenceTwister keyed({0x123, 0x234, 0x345, 0x456});
    for (uint32_t expected : {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u}) {
        EXPECT_EQ(keyed.Next(), expected);
    }
    // The standard library's engine checks the reference itself. 2000 draws regenerate the state
    // four times, at draws 1, 625, 1249 and 1873.
    std::mt19937 standard(12345u);
    tReferenceTwister reference(12345u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(reference.Next(), standard());
}

TEST(MersenneTwister, OneWordSeedsFollowTheReferenceAcrossRegenerations) {
    for (uint32_t seed : {5489u, 0u, 1u, 0xFFFFFFFFu, 0x12BD6AAu}) {
        tZORMersenneTwister twister(seed);
        tReferenceTwister reference(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(twister.DrawWord(), reference.Next()) << seed << " " << i;
    }
}

TEST(MersenneTwister, KeySeedsFollowTheReference) {
    // The keys cover a single word, which is not the same as a one-word seed, all-zero words, and
    // 700 words, more than the state holds.
    std::vector<std::vector<uint32_t>> keys = {
        {0x123, 0x234, 0x345, 0x456}, {0, 0}, {5489, 0},
        {0xFFFFFFFE, 0xFFFFFFFF},     {7},    std::vector<uint32_t>(700, 0x9E3779B9u),
    };
    for (const std::vector<uint32_t>& key : keys) {
        // The braces matter: with parentheses this line would declare a function taking a
        // parameter named `key`.
        tZORMersenneTwister twister{std::span<const uint32_t>(key)};
        tReferenceTwister reference(key);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(twister.DrawWord(), reference.Next()) << i;
    }
}

TEST(MersenneTwister, PositionCountsDrawsUntilTheNextRegeneration) {
    tZORMersenneTwister twister(42u);
    EXPECT_EQ(twister.Record().Left, 1);
    EXPECT_EQ(twister.Record().Next, 0);
    (void)twister.DrawWord();
    EXPECT_EQ(twister.Record().Left, 624);
    EXPECT_EQ(twister.Record().Next, 1);
    // The first draw regenerated and took word 0; these 623 take the rest, so the following draw
    // has to regenerate again.
    for (int i = 0; i < 623; ++i)
        (void)twister.DrawWord();
    EXPECT_EQ(twister.Record().Left, 1);
    EXPECT_EQ(twister.Record().Next, 624);
}

TEST(MersenneTwister, ARecordContinuesTheSameSequence) {
    tZORMersenneTwister original(7u);
    // The comparison moves the original on by 1300 draws each time, so the records are taken after
    // 0, 1301, 2901 and 4524 draws, at different places in a block.
    for (int draws : {0, 1, 300, 323}) {
        for (int i = 0; i < draws; ++i)
            (void)original.DrawWord();
        tZORMersenneTwister copy(original.Record());
        for (int i = 0; i < 1300; ++i)
            ASSERT_EQ(copy.DrawWord(), original.DrawWord());
    }
}

TEST(MersenneTwister, PositionInsideTheState) {
    // A position is inside when `left` is at least 1, `next` is at least 0 and their sum is at
    // most 625: 624, 1 passes and 624, 2 does not. The sum of two INT64_MAX values does not fit in
    // 64 bits, yet must still be refused.
    struct Case {
        int64_t left, next;
        bool inside;
    } cases[] = {
        {1, 0, true},          {1, 624, true},
        {624, 1, true},        {625, 0, true},
        {2, 623, true},        {0, 0, false},
        {-1, 5, false},        {1, -1, false},
        {624, 2, false},       {2, 624, false},
        {1, 625, false},       {626, 0, false},
        {INT64_MAX, 0, false}, {INT64_MAX, INT64_MAX, false},
        {1, INT64_MIN, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tZORMersenneTwisterData::IsPositionInside(c.left, c.next), c.inside)
            << c.left << ", " << c.next;
    }
}
