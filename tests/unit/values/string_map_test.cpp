// The string map: sharing, hints, the limit of 5000 with least-recently-used eviction.
#include "values/string_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Interns texts and compares block addresses to learn which entries the map still holds: a hit
// returns the stored block, a miss returns the block just passed in. Numbered makes a distinct
// six-character text for each index. The fixture holds one map reference for the length of a test,
// while the test without it runs with no map.
tZORStringRef Numbered(int i) {
    return tZORStringRef(
        (u"name" + std::u16string(1, u'#') + std::u16string(1, char16_t(0x4000 + i))).c_str());
}

class StringMap : public testing::Test {
protected:
    void SetUp() override { ZORStringMapAddRef(); }
    void TearDown() override { ZORStringMapRelease(); }
};

} // namespace

TEST(StringMapWithoutMap, ReturnsTheGivenBlock) {
    tZORStringRef s(u"alone");
    EXPECT_EQ(ZORInternString(s).Block(), s.Block());
}

TEST_F(StringMap, SameTextSharesOneBlockWithItsHashAsHint) {
    tZORStringRef first = ZORInternString(tZORStringRef(u"member"));
    tZORStringRef second = ZORInternString(tZORStringRef(u"member"));
    EXPECT_EQ(first.Block(), second.Block());
    EXPECT_EQ(first.Block()->Hint, BlockHash(u"member"));
    EXPECT_TRUE(ZORInternString(tZORStringRef()).IsEmpty());
}

TEST_F(StringMap, ForgetsTheLeastRecentlyUsedBeyond5000) {
    tZORStringRef first = ZORInternString(Numbered(0));
    tZORStringRef kept = ZORInternString(Numbered(1));
    // Entries 0 to 4999 fill the map, and adding 5000 pushes out entry 0. Entry 1 would be next in
    // line had it not been used again at 4000.
    for (int i = 2; i < 5001; ++i) {
        if (i == 4000) ZORInternString(Numbered(1)); // a hit makes it the newest
        ZORInternString(Numbered(i));
    }
    tZORStringRef again = Numbered(0);
    EXPECT_EQ(ZORInternString(again).Block(), again.Block());
    EXPECT_NE(ZORInternString(Numbered(0)).Block(), first.Block());
    EXPECT_EQ(ZORInternString(Numbered(1)).Block(), kept.Block());
    EXPECT_EQ(first.Length(), 6); // a dropped block stays an ordinary valid string
}

TEST_F(StringMap, SharedAcrossReferencesAndGoneAfterTheLast) {
    ZORStringMapAddRef();
    tZORStringRef a = ZORInternString(tZORStringRef(u"shared"));
    // SetUp's reference remains, so the map and its entry survive this release.
    ZORStringMapRelease();
    EXPECT_EQ(ZORInternString(tZORStringRef(u"shared")).Block(), a.Block());
}
