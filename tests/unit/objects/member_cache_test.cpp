// Cached member lookups of custom objects: every change of a table's entries or their order
// makes a call site look again, so cached calls answer exactly what uncached ones do.
#include "objects/custom_object.h"
#include "objects/object_test_support.h"
#include "objects/simple_property.h"
#include "values/string_block.h"

#include <gtest/gtest.h>

namespace {

// A call site: its name block and its cache.
struct tSite {
    explicit tSite(const char16_t* name) : Name(name) {}
    tZORStringRef Name;
    tZORMemberCache Cache;

    tZORResult Read(tZORCustomObject& object, tZORVariant& value) {
        return object.CachedMemberGet(0, Name.Block(), Cache, &value, &object);
    }
    tZORResult Add(tZORCustomObject& object, int64_t amount, tZORVariant* result = nullptr) {
        const tZORVariant operand(amount);
        return object.CachedMemberOperate(ZOR_OP_ADD, Name.Block(), Cache, result, &operand,
                                          &object);
    }
};

} // namespace

TEST(MemberCache, ReadsFollowAddingRemovingAndClearing) {
    auto object = MakeObject();
    tSite site(u"count");
    tZORVariant value;
    EXPECT_EQ(site.Read(*object.Get(), value), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(site.Read(*object.Get(), value), ZOR_ERR_NO_MEMBER); // the remembered miss
    Put(object.Get(), u"count", tZORVariant(int64_t{1}));
    ASSERT_EQ(site.Read(*object.Get(), value), ZOR_OK);
    EXPECT_EQ(value.AsInteger(), 1);
    Put(object.Get(), u"count", tZORVariant(int64_t{2})); // a new value, same entry
    ASSERT_EQ(site.Read(*object.Get(), value), ZOR_OK);
    EXPECT_EQ(value.AsInteger(), 2);
    EXPECT_EQ(object->MemberDelete(0, u"count", nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(site.Read(*object.Get(), value), ZOR_ERR_NO_MEMBER);
    Put(object.Get(), u"count", tZORVariant(int64_t{3}));
    Put(object.Get(), u"other", tZORVariant());
    ASSERT_EQ(site.Read(*object.Get(), value), ZOR_OK);
    EXPECT_EQ(value.AsInteger(), 3);
    object->ClearMembers();
    EXPECT_EQ(site.Read(*object.Get(), value), ZOR_ERR_NO_MEMBER);
}

TEST(MemberCache, OneSiteServesManyObjects) {
    auto first = MakeObject();
    auto second = MakeObject();
    Put(first.Get(), u"count", tZORVariant(int64_t{10}));
    Put(second.Get(), u"count", tZORVariant(int64_t{20}));
    tSite site(u"count");
    tZORVariant result;
    for (int round = 1; round <= 2; ++round) {
        ASSERT_EQ(site.Add(*first.Get(), 1, &result), ZOR_OK);
        EXPECT_EQ(result.AsInteger(), 10 + round);
        ASSERT_EQ(site.Add(*second.Get(), 1, &result), ZOR_OK);
        EXPECT_EQ(result.AsInteger(), 20 + round);
    }
    EXPECT_EQ(Get(first.Get(), u"count").AsInteger(), 12);
    EXPECT_EQ(Get(second.Get(), u"count").AsInteger(), 22);
}

TEST(MemberCache, AMemberThatBecomesAPropertyIsReadThroughIt) {
    auto object = MakeObject();
    tSite site(u"p");
    tZORVariant value;
    Put(object.Get(), u"p", tZORVariant(int64_t{1}));
    ASSERT_EQ(site.Read(*object.Get(), value), ZOR_OK);
    auto property = tZORObjectRef<tZORSimpleGetSetProperty>::Adopt(
        new tZORSimpleGetSetProperty(tZORVariant(int64_t{5})));
    Put(object.Get(), u"p", tZORVariant(property.Get()), ZOR_MF_DIRECT);
    ASSERT_EQ(site.Read(*object.Get(), value), ZOR_OK);
    EXPECT_EQ(value.AsInteger(), 5);
    ASSERT_EQ(site.Add(*object.Get(), 2), ZOR_OK);
    EXPECT_EQ(property->Value().AsInteger(), 7);
}

TEST(MemberCache, CachedLookupsMoveDeepChainEntriesAsUncachedOnesDo) {
    auto object = MakeObject(3);
    std::vector<std::u16string> n = NamesInBucket(2, 8, 6);
    for (const std::u16string& name : n)
        Put(object.Get(), name.c_str(), tZORVariant());
    // Chain n5 n4 n3 n2 n1, inline n0; n2 is fourth and moves to the front when looked up.
    tSite deep(n[2].c_str());
    tSite other(n[1].c_str());
    tZORVariant value;
    ASSERT_EQ(deep.Read(*object.Get(), value), ZOR_OK);
    ASSERT_EQ(deep.Read(*object.Get(), value), ZOR_OK);
    // n1 is now fifth: it moves too, though the deep site's cache was made before.
    ASSERT_EQ(other.Read(*object.Get(), value), ZOR_OK);
    ASSERT_EQ(deep.Read(*object.Get(), value), ZOR_OK);
    EXPECT_EQ(Enumerate(object.Get()).Names,
              (std::vector<std::u16string>{n[1], n[2], n[5], n[4], n[3], n[0]}));
}

TEST(MemberCache, OperatorsGiveTheUncachedResultsForEveryKindOfValue) {
    struct Case {
        tZORVariant start;
        tZORVariant operand;
    };
    const Case cases[] = {
        {tZORVariant(int64_t{40}), tZORVariant(int64_t{2})},
        {tZORVariant(1.5), tZORVariant(int64_t{2})},
        {tZORVariant(int64_t{4}), tZORVariant(u"x")},
        {tZORVariant(u"a"), tZORVariant(int64_t{7})},
        {tZORVariant(), tZORVariant(int64_t{1})},
    };
    for (const Case& c : cases) {
        auto cached = MakeObject();
        auto plain = MakeObject();
        Put(cached.Get(), u"m", c.start);
        Put(plain.Get(), u"m", c.start);
        tSite site(u"m");
        for (int round = 0; round < 3; ++round) {
            tZORVariant fromCache;
            tZORVariant expected;
            ASSERT_EQ(site.Add(*cached.Get(), 0, nullptr), ZOR_OK); // the site remembers the entry
            const tZORVariant operand = c.operand;
            ASSERT_EQ(cached->CachedMemberOperate(ZOR_OP_ADD, site.Name.Block(), site.Cache,
                                                  &fromCache, &operand, cached.Get()),
                      ZOR_OK);
            const tZORVariant zero(int64_t{0});
            ASSERT_EQ(plain->MemberOperate(ZOR_OP_ADD, u"m", nullptr, nullptr, &zero, plain.Get()),
                      ZOR_OK);
            ASSERT_EQ(
                plain->MemberOperate(ZOR_OP_ADD, u"m", nullptr, &expected, &operand, plain.Get()),
                ZOR_OK);
            EXPECT_EQ(fromCache.Type(), expected.Type());
            EXPECT_EQ(Text(fromCache.ToString()), Text(expected.ToString()));
        }
    }
}

TEST(MemberCache, AnInvalidatedObjectAnswersThatItIsDead) {
    auto object = MakeObject();
    Put(object.Get(), u"count", tZORVariant(int64_t{1}));
    tSite site(u"count");
    tZORVariant value;
    ASSERT_EQ(site.Add(*object.Get(), 1), ZOR_OK);
    ASSERT_EQ(site.Read(*object.Get(), value), ZOR_OK);
    EXPECT_EQ(object->MemberInvalidate(0, nullptr, nullptr, nullptr), ZOR_TRUE);
    EXPECT_EQ(site.Add(*object.Get(), 1), ZOR_ERR_DEAD_OBJECT);
    EXPECT_EQ(site.Read(*object.Get(), value), ZOR_ERR_DEAD_OBJECT);
}

// Objects whose members share their name blocks, as instances of one class do: a site's cache
// made on one serves the others where the member sits in the same place, and looks again where
// it does not, so a member deep in another object's chain still moves to the front there.
TEST(MemberCache, APlaceServesOtherObjectsOnlyWhereTheSameMemberSits) {
    std::vector<std::u16string> n = NamesInBucket(2, 8, 5);
    std::vector<tZORStringRef> blocks;
    for (const std::u16string& name : n)
        blocks.emplace_back(name.c_str());
    auto putAll = [&](tZORCustomObject& object, const std::vector<int>& order, int64_t scale) {
        for (int i : order) {
            const tZORVariant value(int64_t{i} * scale);
            ASSERT_EQ(object.MemberSetByBlock(ZOR_MF_CREATE, blocks[i].Block(), &value, &object),
                      ZOR_OK);
        }
    };
    auto shallow = MakeObject(3); // chain n4 n3 n2 n1, inline n0: n4 first in the chain
    auto alike = MakeObject(3);
    auto deep = MakeObject(3);   // chain n0 n1 n2 n3, inline n4: n4 is the inline entry
    auto deeper = MakeObject(3); // chain n0 n2 n3 n4, inline n1: n4 behind three entries
    putAll(*shallow.Get(), {0, 1, 2, 3, 4}, 1);
    putAll(*alike.Get(), {0, 1, 2, 3, 4}, 10);
    putAll(*deep.Get(), {4, 3, 2, 1, 0}, 100);
    putAll(*deeper.Get(), {1, 4, 3, 2, 0}, 1000);
    tZORMemberCache cache;
    tZORVariant value;
    const auto read = [&](tZORCustomObject& object) {
        EXPECT_EQ(object.CachedMemberGet(0, blocks[4].Block(), cache, &value, &object), ZOR_OK);
        return value.AsInteger();
    };
    EXPECT_EQ(read(*shallow.Get()), 4);
    EXPECT_EQ(read(*alike.Get()), 40);
    EXPECT_EQ(read(*deep.Get()), 400);
    EXPECT_EQ(read(*shallow.Get()), 4);
    EXPECT_EQ(read(*deeper.Get()), 4000);
    EXPECT_EQ(Enumerate(deeper.Get()).Names,
              (std::vector<std::u16string>{n[4], n[0], n[2], n[3], n[1]}));
    // A layout change under a remembered place: n4 deleted and added again lands elsewhere.
    EXPECT_EQ(alike->MemberDelete(0, n[4].c_str(), nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(alike->CachedMemberGet(0, blocks[4].Block(), cache, &value, alike.Get()),
              ZOR_ERR_NO_MEMBER);
    putAll(*alike.Get(), {4}, 20);
    EXPECT_EQ(read(*alike.Get()), 80);
    EXPECT_EQ(read(*shallow.Get()), 4);
}
