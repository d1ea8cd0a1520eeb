// Instances reading their class's members until they change them: whatever they do, what they
// answer and the order they enumerate in are those of instances holding copies, and no member
// cache entry outlives the copy-in.
#include "objects/custom_object.h"
#include "objects/object_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Copies the class's members into an instance the way instance set-up does it member by
// member (enumeration, then a write of each): the layout sharing must reproduce.
void CopyByEnumeration(iZORDispatch2* klass, iZORDispatch2* instance) {
    auto copier = tTestFunction::Make(
        [instance](tZORVariant* result, int32_t, tZORVariant** param, iZORDispatch2*) {
            const uint32_t flags = static_cast<uint32_t>(param[1]->ToInteger());
            if (!(flags & ZOR_MF_STATIC)) {
                tZORVariant value(*param[2]);
                if (value.IsObject()) value.SetClosureThis(instance);
                const tZORStringRef name = param[0]->ToString();
                EXPECT_EQ(instance->MemberSet(flags | ZOR_MF_CREATE | ZOR_MF_DIRECT, name.Text(),
                                              nullptr, &value, instance),
                          ZOR_OK);
            }
            *result = int64_t{1};
            return ZOR_OK;
        });
    tZORObjectClosure callback{copier.Get(), nullptr};
    ASSERT_EQ(klass->EnumerateMembers(ZOR_MF_DIRECT, &callback, klass), ZOR_OK);
}

// A class of methods, three of them in bucket 0 with room for one more there, a hidden method
// and a static one, which instances never receive.
struct tClassFixture {
    tZORObjectRef<tZORCustomObject> Class = MakeObject();
    tZORObjectRef<tTestFunction> Method =
        tTestFunction::Make([this](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* on) {
            LastThis = on;
            if (result) *result = int64_t{7};
            return ZOR_OK;
        });
    tZORSharedMembersRef Shared;
    iZORDispatch2* LastThis = nullptr;
    std::vector<std::u16string> Bucket0 = NamesInBucket(0, 8, 7);

    tClassFixture() {
        Put(Class.Get(), Bucket0[0].c_str(), tZORVariant(Method.Get()), ZOR_MF_DIRECT);
        Put(Class.Get(), Bucket0[1].c_str(), tZORVariant(Method.Get()), ZOR_MF_DIRECT);
        Put(Class.Get(), Bucket0[2].c_str(), tZORVariant(Method.Get()), ZOR_MF_DIRECT);
        Put(Class.Get(), u"hiddenOne", tZORVariant(Method.Get()), ZOR_MF_DIRECT | ZOR_MF_HIDDEN);
        Put(Class.Get(), u"onClass", tZORVariant(Method.Get()), ZOR_MF_DIRECT | ZOR_MF_STATIC);
        Put(Class.Get(), u"number", tZORVariant(int64_t{5}));
    }
    tZORObjectRef<tZORCustomObject> Sharing() {
        auto instance = MakeObject();
        EXPECT_TRUE(Class->CopyMembersBoundTo(instance.Get(), &Shared));
        EXPECT_TRUE(instance->SharesMembers());
        return instance;
    }
    tZORObjectRef<tZORCustomObject> Copied() {
        auto instance = MakeObject();
        CopyByEnumeration(Class.Get(), instance.Get());
        return instance;
    }
};

void Expect(const tEnumerated& shared, const tEnumerated& copied, const char* step) {
    EXPECT_EQ(shared.Names, copied.Names) << step;
    EXPECT_EQ(shared.Flags, copied.Flags) << step;
}

} // namespace

// Each step replayed on a fresh pair of instances, one sharing and one holding copies, then
// both enumerated (enumeration itself copies the shared members in).
TEST(SharedMembers, EveryChangeLeavesTheLayoutOfCopies) {
    tClassFixture fixture;
    const std::vector<std::u16string>& b0 = fixture.Bucket0;
    using tStep = std::function<void(tZORCustomObject*)>;
    const auto read = [](const std::u16string& name) {
        return [name](tZORCustomObject* o) { (void)Get(o, name.c_str()); };
    };
    const auto add = [](const std::u16string& name) {
        return [name](tZORCustomObject* o) { Put(o, name.c_str(), tZORVariant(int64_t{1})); };
    };
    const std::vector<std::pair<const char*, std::vector<tStep>>> cases = {
        {"nothing", {}},
        {"a field beside the shared members", {add(u"x"), add(u"y")}},
        {"bucket 0 filled to four", {add(b0[3])}},
        {"bucket 0 past four: copied in first", {add(b0[3]), add(b0[4])}},
        {"deep members read after the copy-in",
         {add(b0[3]), add(b0[4]), add(b0[5]), add(b0[6]), read(b0[1]), read(b0[0]), read(b0[2])}},
        {"a shared method overwritten", {add(b0[3]), add(u"x"), add(b0[0])}},
        {"marks of a write",
         [] {
             return std::vector<tStep>{
                 [](tZORCustomObject* o) { Put(o, u"hiddenOne", tZORVariant(int64_t{2})); }};
         }()},
        {"a shared member deleted",
         {add(u"x"),
          [&](tZORCustomObject* o) {
              EXPECT_EQ(o->MemberDelete(0, b0[1].c_str(), nullptr, o), ZOR_OK);
          }}},
        {"an operator on a shared number", {[](tZORCustomObject* o) {
             EXPECT_EQ(o->MemberOperate(ZOR_OP_INC, u"number", nullptr, nullptr, nullptr, o),
                       ZOR_OK);
         }}},
    };
    for (const auto& [name, steps] : cases) {
        auto shared = fixture.Sharing();
        auto copied = fixture.Copied();
        for (const tStep& step : steps) {
            step(shared.Get());
            step(copied.Get());
        }
        EXPECT_EQ(Get(shared.Get(), u"number").AsInteger(),
                  Get(copied.Get(), u"number").AsInteger())
            << name;
        int32_t sharedCount = 0, copiedCount = 0;
        ASSERT_EQ(shared->MemberCount(&sharedCount, nullptr, nullptr, nullptr), ZOR_OK);
        ASSERT_EQ(copied->MemberCount(&copiedCount, nullptr, nullptr, nullptr), ZOR_OK);
        EXPECT_EQ(sharedCount, copiedCount) << name;
        Expect(Enumerate(shared.Get()), Enumerate(copied.Get()), name);
        EXPECT_FALSE(shared->SharesMembers()) << name;
    }
}

TEST(SharedMembers, AFieldKeepsSharingAndABucketPastFourCopiesIn) {
    tClassFixture fixture;
    auto instance = fixture.Sharing();
    Put(instance.Get(), u"x", tZORVariant(int64_t{1}));
    Put(instance.Get(), fixture.Bucket0[3].c_str(), tZORVariant(int64_t{1}));
    EXPECT_TRUE(instance->SharesMembers());
    Put(instance.Get(), fixture.Bucket0[4].c_str(), tZORVariant(int64_t{1}));
    EXPECT_FALSE(instance->SharesMembers());
}

// A shared method runs on the instance, read or called, and does not keep it alive.
TEST(SharedMembers, MethodsAreBoundToTheInstance) {
    tClassFixture fixture;
    const int32_t before = tZORCustomObject::LiveObjectCount();
    auto instance = fixture.Sharing();
    tZORVariant answer;
    ASSERT_EQ(
        instance->FuncCall(0, fixture.Bucket0[0].c_str(), nullptr, &answer, 0, nullptr, nullptr),
        ZOR_OK);
    EXPECT_EQ(fixture.LastThis, instance.Get());
    {
        const tZORVariant method = Get(instance.Get(), fixture.Bucket0[1].c_str(), ZOR_MF_DIRECT);
        ASSERT_TRUE(method.IsObject());
        EXPECT_EQ(method.AsObjectClosure().ObjThis, instance.Get());
    }
    EXPECT_EQ(Get(instance.Get(), u"onClass").Type(), vtVoid); // static: not the instance's
    tZORStringRef name(fixture.Bucket0[0].c_str());
    tZORMemberCache cache;
    iZORDispatch2* chosen = nullptr;
    const tZORVariant* value = instance->CachedMemberValue(name.Block(), cache, chosen);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(chosen, instance.Get());
    instance.Reset();
    EXPECT_EQ(tZORCustomObject::LiveObjectCount(), before);
}

// Sites that remembered an own member, a shared one, or a miss, on the instance and on another
// sharing the same members, answer afresh once the members are copied in.
TEST(SharedMembers, NoCacheEntrySurvivesTheCopyIn) {
    tClassFixture fixture;
    auto instance = fixture.Sharing();
    auto other = fixture.Sharing();
    Put(instance.Get(), u"x", tZORVariant(int64_t{1}));
    Put(other.Get(), u"x", tZORVariant(int64_t{2}));
    tZORStringRef x(u"x"), method(fixture.Bucket0[1].c_str()), absent(u"absent");
    tZORMemberCache ownSite, sharedSite, missSite;
    iZORDispatch2* chosen = nullptr;
    tZORVariant value;
    ASSERT_EQ(instance->CachedMemberGet(0, x.Block(), ownSite, &value, nullptr), ZOR_OK);
    ASSERT_NE(instance->CachedMemberValue(method.Block(), sharedSite, chosen), nullptr);
    EXPECT_NE(sharedSite.Shared, nullptr);
    EXPECT_EQ(instance->CachedMemberValue(absent.Block(), missSite, chosen), nullptr);
    ASSERT_NE(other->CachedMemberValue(method.Block(), sharedSite, chosen), nullptr);
    EXPECT_EQ(chosen, other.Get()); // found again for the other instance

    Put(instance.Get(), fixture.Bucket0[0].c_str(), tZORVariant(int64_t{9})); // copies in
    ASSERT_FALSE(instance->SharesMembers());
    EXPECT_EQ(instance->CachedMemberValue(absent.Block(), missSite, chosen), nullptr);
    ASSERT_EQ(instance->CachedMemberGet(0, x.Block(), ownSite, &value, nullptr), ZOR_OK);
    EXPECT_EQ(value.AsInteger(), 1);
    chosen = nullptr;
    const tZORVariant* copiedMethod =
        instance->CachedMemberValue(method.Block(), sharedSite, chosen);
    ASSERT_NE(copiedMethod, nullptr);
    EXPECT_EQ(chosen, nullptr); // an own copy, bound in itself
    EXPECT_EQ(copiedMethod->AsObjectClosure().ObjThis, instance.Get());
    EXPECT_EQ(sharedSite.Shared, nullptr);
    chosen = nullptr;
    ASSERT_NE(other->CachedMemberValue(method.Block(), sharedSite, chosen), nullptr);
    EXPECT_EQ(chosen, other.Get());
    ASSERT_EQ(other->CachedMemberGet(0, x.Block(), ownSite, &value, nullptr), ZOR_OK);
    EXPECT_EQ(value.AsInteger(), 2);
}

// The missing method sees the members as copies and is asked only for what neither has.
TEST(SharedMembers, TheMissingHookCopiesIn) {
    tClassFixture fixture;
    auto instance = fixture.Sharing();
    int asked = 0;
    auto missing =
        tTestFunction::Make([&](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
            ++asked;
            *result = int64_t{0};
            return ZOR_OK;
        });
    Put(instance.Get(), u"missing", tZORVariant(missing.Get()), ZOR_MF_DIRECT);
    tZORVariant name(u"missing");
    ASSERT_EQ(instance->ClassInfoQuery(ZOR_CI_SET_MISSING_NAME, 0, &name), ZOR_OK);
    EXPECT_FALSE(instance->SharesMembers());
    EXPECT_EQ(Get(instance.Get(), u"number").AsInteger(), 5);
    EXPECT_EQ(asked, 0);
    tZORVariant value;
    EXPECT_EQ(instance->MemberGet(0, u"nowhere", nullptr, &value, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(asked, 1);
    auto copied = fixture.Copied();
    Put(copied.Get(), u"missing", tZORVariant(missing.Get()), ZOR_MF_DIRECT);
    Expect(Enumerate(instance.Get()), Enumerate(copied.Get()), "missing hook");
}

// A class member that cannot be shared (a value that is the class itself) is copied.
TEST(SharedMembers, AClassHoldingItselfIsCopied) {
    tClassFixture fixture;
    Put(fixture.Class.Get(), u"self", tZORVariant(fixture.Class.Get()), ZOR_MF_DIRECT);
    auto instance = MakeObject();
    ASSERT_TRUE(fixture.Class->CopyMembersBoundTo(instance.Get(), &fixture.Shared));
    EXPECT_FALSE(instance->SharesMembers());
    Expect(Enumerate(instance.Get()), Enumerate(fixture.Copied().Get()), "copied");
    instance->ClearMembers();
}
