// Classes sharing their instance members: an empty snapshot copies nothing, a changed class
// gives new instances what a copy would.
#include "library/array_test_support.h"

#include "library/array_shared_members_class.h"

namespace {

int32_t SharedTestClassID() {
    // The static local registers the name on first use and returns the same id from then on. The
    // constructor and the data lookup must agree on it.
    static const int32_t id = RegisterNativeClassName(u"SharedTest");
    return id;
}

// Only static members, as Dictionary has.
class tSharedTestClass : public tZORSharedMembersClass {
public:
    tSharedTestClass() : tZORSharedMembersClass(u"SharedTest", SharedTestClassID()) {
        // ZOR_MF_STATIC keeps the method on the class, so there is nothing to hand to instances
        // and their member count is 0.
        RegisterMethod(
            u"make", [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; },
            ZOR_MF_STATIC);
    }
    iZORNativeInstance* MakeNativeInstance() override { return new tZORNativeInstance; }
};

tZORObjectRef<> NewInstance(iZORDispatch2* klass) {
    iZORDispatch2* made = nullptr;
    ZORThrowFromResult(klass->CreateInstance(0, nullptr, nullptr, &made, 0, nullptr, nullptr));
    return tZORObjectRef<>::Adopt(made);
}

int32_t MemberCount(iZORDispatch2* object) {
    int32_t count = -1;
    ZORThrowFromResult(object->MemberCount(&count, nullptr, nullptr, object));
    return count;
}

TEST(SharedMembersClass, InstancesOfAClassWithOnlyStaticMembersGetNamesAndDataButNoMembers) {
    auto klass = tZORObjectRef<>::Adopt(new tSharedTestClass);
    auto instance = NewInstance(klass.Get());
    EXPECT_EQ(MemberCount(instance.Get()), 0);
    // Having no members to copy must not skip the rest of the setup: the instance still needs its
    // class name and its native data.
    EXPECT_EQ(instance->InstanceOfTest(0, nullptr, nullptr, u"SharedTest", instance.Get()),
              ZOR_TRUE);
    iZORNativeInstance* data = nullptr;
    EXPECT_EQ(instance->NativeInstanceAccess(ZOR_NI_GET, SharedTestClassID(), &data), ZOR_OK);
    EXPECT_NE(data, nullptr);
}

TEST(SharedMembersClass, AMemberAddedToTheClassIsCopiedIntoInstancesMadeAfterwards) {
    auto klass = tZORObjectRef<>::Adopt(new tSharedTestClass);
    auto before = NewInstance(klass.Get());
    auto method = tTestFunction::Make(
        [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; });
    Put(klass.Get(), u"added", tZORVariant(method.Get()));
    // The first instance was made while there was nothing to copy, so this one shows that the
    // class notices the later change and does not reuse the empty result.
    auto after = NewInstance(klass.Get());
    EXPECT_EQ(MemberCount(before.Get()), 0);
    ASSERT_EQ(MemberCount(after.Get()), 1);
    tZORVariant added = Get(after.Get(), u"added", ZOR_MF_DIRECT);
    // The function object is the same one, but it is bound to the new instance and not to the
    // class.
    EXPECT_EQ(added.AsObjectClosure().Object, method.Get());
    EXPECT_EQ(added.AsObjectClosure().ObjThis, after.Get());
    // Deletion has to be noticed too: the next instance is back to 0 members.
    ASSERT_EQ(klass->MemberDelete(0, u"added", nullptr, klass.Get()), ZOR_OK);
    EXPECT_EQ(MemberCount(NewInstance(klass.Get()).Get()), 0);
}

} // namespace
