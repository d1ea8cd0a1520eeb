// The object proxy's two-step forwarding, and the simple get/set property.
#include "objects/object_proxy.h"
#include "objects/simple_property.h"

#include "objects/object_test_support.h"

#include <gtest/gtest.h>

namespace {

// Answers every read with ZOR_ERR_NO_MEMBER, counting the questions.
class tEmptyCounting : public tZORDispatch {
public:
    tZORResult MemberGet(uint32_t, const char16_t*, uint32_t*, tZORVariant*,
                         iZORDispatch2*) override {
        // Counted before the miss is returned, so a test can tell whether the proxy asked this
        // object once, twice or not at all.
        ++Asked;
        return ZOR_ERR_NO_MEMBER;
    }
    int Asked = 0;
};

// A function that answers the this-context it ran on.
tZORObjectRef<tTestFunction> ThisReporter() {
    return tTestFunction::Make(
        [](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* objthis) {
            // Handing the context back as the result lets a test compare it by pointer with the
            // objects behind the proxy.
            result->SetObject(objthis);
            return ZOR_OK;
        });
}

} // namespace

TEST(ObjectProxy, ReadsFromFirstThenSecond) {
    auto first = MakeObject();
    auto second = MakeObject();
    Put(first.Get(), u"both", tZORVariant(int64_t{1}));
    Put(second.Get(), u"both", tZORVariant(int64_t{2}));
    Put(second.Get(), u"only", tZORVariant(int64_t{3}));
    // The proxy holds no counted references, so both objects are declared before it and outlive
    // it.
    tZORObjectProxy proxy(first.Get(), second.Get());
    // "both" exists in each object and the first one's 1 wins; "only" is missing from the first,
    // so the second answers 3.
    EXPECT_EQ(Get(&proxy, u"both").AsInteger(), 1);
    EXPECT_EQ(Get(&proxy, u"only").AsInteger(), 3);
    tZORVariant value;
    EXPECT_EQ(proxy.MemberGet(0, u"neither", nullptr, &value, nullptr), ZOR_ERR_NO_MEMBER);
}

TEST(ObjectProxy, ObjectAskedIsTheThisContextWhenTheCallerGivesNone) {
    auto first = MakeObject();
    auto second = MakeObject();
    auto reporter = ThisReporter();
    // Only the second object has "who", so each call misses in the first and is then forwarded.
    Put(second.Get(), u"who", tZORVariant(reporter.Get()));
    tZORObjectProxy proxy(first.Get(), second.Get());
    tZORVariant result;
    EXPECT_EQ(proxy.FuncCall(0, u"who", nullptr, &result, 0, nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(result.AsObjectClosure().Object, second.Get());
    // A context given by the caller is passed on unchanged, even though the member was found in
    // the second object.
    EXPECT_EQ(proxy.FuncCall(0, u"who", nullptr, &result, 0, nullptr, first.Get()), ZOR_OK);
    EXPECT_EQ(result.AsObjectClosure().Object, first.Get());
}

TEST(ObjectProxy, SetWithoutCreateFallsToSecondWithCreateStaysInFirst) {
    auto first = MakeObject();
    auto second = MakeObject();
    Put(second.Get(), u"g", tZORVariant(int64_t{0}));
    tZORObjectProxy proxy(first.Get(), second.Get());
    tZORVariant five(int64_t{5});
    // Without ZOR_MF_CREATE the first object refuses the unknown name, and that miss sends the
    // write on to the second, whose 0 becomes 5.
    EXPECT_EQ(proxy.MemberSet(0, u"g", nullptr, &five, nullptr), ZOR_OK);
    EXPECT_EQ(Get(second.Get(), u"g").AsInteger(), 5);
    EXPECT_EQ(proxy.MemberSet(0, u"new", nullptr, &five, nullptr), ZOR_ERR_NO_MEMBER);
    // With ZOR_MF_CREATE the first object accepts any new name, so the second is never reached and
    // still holds only "g".
    EXPECT_EQ(proxy.MemberSet(ZOR_MF_CREATE, u"new", nullptr, &five, nullptr), ZOR_OK);
    EXPECT_EQ(Get(first.Get(), u"new").AsInteger(), 5);
    EXPECT_TRUE(Enumerate(second.Get()).Names == std::vector<std::u16string>{u"g"});
}

TEST(ObjectProxy, SameObjectIsAskedOnceAndOtherFailuresAreFinal) {
    auto empty = tZORObjectRef<tEmptyCounting>::Adopt(new tEmptyCounting);
    tZORVariant value;
    {
        tZORObjectProxy proxy(empty.Get(), empty.Get());
        EXPECT_EQ(proxy.MemberGet(0, u"x", nullptr, &value, nullptr), ZOR_ERR_NO_MEMBER);
        // With the same object on both sides a miss is not repeated: one question, not two.
        EXPECT_EQ(empty->Asked, 1);
    }
    auto dead = MakeObject();
    EXPECT_EQ(dead->MemberInvalidate(0, nullptr, nullptr, nullptr), ZOR_TRUE);
    tZORObjectProxy proxy(dead.Get(), empty.Get());
    // Only ZOR_ERR_NO_MEMBER leads on to the second object. The dead first object's error is
    // returned as it is, and the count stays at 1.
    EXPECT_EQ(proxy.MemberGet(0, u"x", nullptr, &value, nullptr), ZOR_ERR_DEAD_OBJECT);
    EXPECT_EQ(empty->Asked, 1);
    EXPECT_EQ(proxy.EnumerateMembers(0, nullptr, nullptr), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(proxy.ClassInfoQuery(ZOR_CI_GET_CLASS_NAME, 0, &value), ZOR_ERR_UNSUPPORTED);
}

TEST(ObjectProxy, IsNotCountedAndLeavesItsObjectsCountsAlone) {
    auto first = MakeObject();
    auto second = MakeObject();
    tZORObjectProxy proxy(first.Get(), second.Get());
    // Both calls answer a constant 1, as the proxy lives on the stack and its lifetime does not
    // depend on a count.
    EXPECT_EQ(proxy.AddRef(), 1);
    EXPECT_EQ(proxy.Release(), 1);
    // A result of 2 means that only the test's own reference existed before. The Release that
    // follows restores the count.
    EXPECT_EQ(first->AddRef(), 2);
    first->Release();
    EXPECT_EQ(second->AddRef(), 2);
    second->Release();
}

TEST(SimpleProperty, ReadsAndWritesItsValueOnlyWithoutName) {
    auto property = tZORObjectRef<tZORSimpleGetSetProperty>::Adopt(
        new tZORSimpleGetSetProperty(tZORVariant(int64_t{8})));
    tZORVariant value;
    EXPECT_EQ(property->MemberGet(0, u"x", nullptr, &value, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(property->MemberGet(0, nullptr, nullptr, &value, nullptr), ZOR_OK);
    EXPECT_EQ(value.AsInteger(), 8);
    // A read may omit the result and still succeeds, whereas a write without a value is refused
    // with ZOR_ERR_BAD_ARGUMENT below.
    EXPECT_EQ(property->MemberGet(0, nullptr, nullptr, nullptr, nullptr), ZOR_OK);
    tZORVariant text(u"t");
    EXPECT_EQ(property->MemberSet(0, u"x", nullptr, &text, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(property->MemberSet(0, nullptr, nullptr, nullptr, nullptr), ZOR_ERR_BAD_ARGUMENT);
    // The write replaces the type as well: the integer 8 becomes a string.
    EXPECT_EQ(property->MemberSet(0, nullptr, nullptr, &text, nullptr), ZOR_OK);
    EXPECT_EQ(Text(property->Value().ToString()), u"t");
    tZORStringRef name(u"n");
    EXPECT_EQ(property->MemberSetByBlock(0, name.Block(), &value, nullptr), ZOR_ERR_NO_MEMBER);
    // The variable still holds the 8 read earlier, so this write turns the string back into an
    // integer.
    EXPECT_EQ(property->MemberSetByBlock(0, nullptr, &value, nullptr), ZOR_OK);
    EXPECT_EQ(property->Value().AsInteger(), 8);
}
