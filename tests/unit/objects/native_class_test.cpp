// The native class framework: class ids, member objects, instance creation and set-up.
#include "objects/native_class.h"
#include "objects/object_test_support.h"

#include <gtest/gtest.h>

namespace {

// The id is fetched on the first call and kept. Registration, construction and lookup must all use
// the same id, because DataOf finds native data only under the id it was stored with.
int32_t CounterClassID() {
    static const int32_t id = RegisterNativeClassName(u"Counter");
    return id;
}

// Raised and lowered by tCounterData's constructor and destructor, so equal counts before and
// after a refused set-up show that its data was destroyed.
int LiveCounterData = 0;

// Native data: one integer, set by the constructor's argument; a negative one is refused.
class tCounterData : public tZORNativeInstance {
public:
    tCounterData() { ++LiveCounterData; }
    ~tCounterData() override { --LiveCounterData; }
    // The count is checked first, so param[0] is read only when there is exactly one argument. The
    // value is stored before its sign is tested: with -1 the object holds -1 and is then refused.
    tZORResult Construct(int32_t numparams, tZORVariant** param, iZORDispatch2*) override {
        if (numparams != 1) return ZOR_ERR_ARG_COUNT;
        Value = param[0]->ToInteger();
        return Value < 0 ? ZOR_ERR_BAD_ARGUMENT : ZOR_OK;
    }
    int64_t Value = 0;
};

// Gives null when the object carries no Counter data. The callbacks below test for that and answer
// ZOR_ERR_WRONG_CONTEXT.
tCounterData* DataOf(iZORDispatch2* objthis) {
    return ZORGetNativeInstance<tCounterData>(objthis, CounterClassID());
}

// A class with native data, a constructor, a method, a property and a static method.
class tZORNC_Counter : public tZORNativeClass {
public:
    tZORNC_Counter() : tZORNativeClass(u"Counter", CounterClassID()) {
        RegisterFinalize();
        // The constructor becomes a member named after the class, so "Counter" can also be called
        // on an existing instance, as MethodResultStartsVoid does.
        RegisterConstructor([](tZORVariant*, int32_t n, tZORVariant** p, iZORDispatch2* obj) {
            tCounterData* data;
            return ZORConstructNativeInstance(CounterClassID(), n, p, obj, data);
        });
        RegisterMethod(u"next",
                       [](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* objthis) {
                           tCounterData* data = DataOf(objthis);
                           if (!data) return ZOR_ERR_WRONG_CONTEXT;
                           if (result) *result = ++data->Value;
                           return ZOR_OK;
                       });
        // The getter writes through result unchecked: a read with a null result is answered with
        // ZOR_ERR_FAIL before the getter runs, as MemberObjectsCheckTheirContext shows.
        RegisterProperty(
            u"value",
            [](tZORVariant* result, iZORDispatch2* objthis) {
                tCounterData* data = DataOf(objthis);
                if (!data) return ZOR_ERR_WRONG_CONTEXT;
                *result = data->Value;
                return ZOR_OK;
            },
            [](const tZORVariant* param, iZORDispatch2* objthis) {
                tCounterData* data = DataOf(objthis);
                if (!data) return ZOR_ERR_WRONG_CONTEXT;
                // Only Construct looks at the sign; a write through the property stores whatever
                // integer it is given.
                data->Value = param->ToInteger();
                return ZOR_OK;
            });
        // Registered without a setter, so a write is answered with ZOR_ERR_ACCESS.
        RegisterProperty(u"limit", [](tZORVariant* result, iZORDispatch2*) {
            *result = int64_t{100};
            return ZOR_OK;
        });
        // ZOR_MF_STATIC keeps this member on the class object; instances do not receive it and
        // answer ZOR_ERR_NO_MEMBER.
        RegisterMethod(
            u"whoami",
            [](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* objthis) {
                result->SetObject(objthis);
                return ZOR_OK;
            },
            ZOR_MF_STATIC);
    }
    // The caller takes over the new object and has to destroy it when the constructor refuses or
    // no slot is left.
    iZORNativeInstance* MakeNativeInstance() override { return new tCounterData; }
};

// A class with no constructor and no native data.
class tZORNC_Bare : public tZORNativeClass {
public:
    tZORNC_Bare() : tZORNativeClass(u"Bare", RegisterNativeClassName(u"Bare")) {
        RegisterFinalize();
    }
};

class NativeClass : public ::testing::Test {
protected:
    // On failure CreateInstance leaves the pointer null, so the returned reference is empty. On
    // success Adopt takes over the reference already counted for the caller, without adding one.
    tZORObjectRef<> New(int64_t start, tZORResult expected = ZOR_OK) {
        tZORVariant arg(start);
        tZORVariant* args[] = {&arg};
        iZORDispatch2* instance = nullptr;
        EXPECT_EQ(Class->CreateInstance(0, nullptr, nullptr, &instance, 1, args, nullptr),
                  expected);
        return tZORObjectRef<>::Adopt(instance);
    }
    // The object is passed as its own this-context, since the callbacks look for their native data
    // there and not in the object that holds the member.
    tZORVariant Call(iZORDispatch2* object, const char16_t* name) {
        tZORVariant result;
        EXPECT_EQ(object->FuncCall(0, name, nullptr, &result, 0, nullptr, object), ZOR_OK);
        return result;
    }

    // Built anew for each test, so a test may invalidate its class without touching the others.
    // The class id is shared by all of them.
    tZORObjectRef<tZORNC_Counter> Class = tZORObjectRef<tZORNC_Counter>::Adopt(new tZORNC_Counter);
};

} // namespace

TEST(NativeClassRegistry, SameNameSameIdNewNameNextId) {
    int32_t first = RegisterNativeClassName(u"RegistryTestA");
    EXPECT_EQ(RegisterNativeClassName(u"RegistryTestA"), first);
    // Ids are handed out consecutively. This holds only while no other new name is registered
    // between the two calls.
    EXPECT_EQ(RegisterNativeClassName(u"RegistryTestB"), first + 1);
    EXPECT_EQ(RegisterNativeClassName(u"RegistryTestA"), first);
}

TEST_F(NativeClass, NewConstructsTheNativeDataAndCopiesInstanceMembers) {
    auto counter = New(5);
    ASSERT_TRUE(counter);
    // The value is raised before it is returned: 5 becomes 6, and the property then reads the same
    // 6 from the native data.
    EXPECT_EQ(Call(counter.Get(), u"next").AsInteger(), 6);
    EXPECT_EQ(Get(counter.Get(), u"value").AsInteger(), 6);
    tZORVariant ten(int64_t{10});
    // No this-context is given, yet the setter reaches this instance's data: the next call answers
    // 11, not 7.
    EXPECT_EQ(counter->MemberSet(0, u"value", nullptr, &ten, nullptr), ZOR_OK);
    EXPECT_EQ(Call(counter.Get(), u"next").AsInteger(), 11);
    tZORVariant result;
    EXPECT_EQ(counter->FuncCall(0, u"whoami", nullptr, &result, 0, nullptr, counter.Get()),
              ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(Enumerate(counter.Get()).Names.size(), 5u); // finalize, Counter, next, value, limit
}

TEST_F(NativeClass, StaticMethodRunsOnTheClassObject) {
    tZORVariant self = Call(Class.Get(), u"whoami");
    ASSERT_TRUE(self.IsObject());
    EXPECT_EQ(self.AsObjectClosure().Object, Class.Get());
}

TEST_F(NativeClass, CopiedMethodStaysBoundToItsInstance) {
    tZORVariant method;
    {
        auto counter = New(1);
        // ZOR_MF_DIRECT fetches the method object itself, with the instance bound to it as
        // ObjThis.
        method = Get(counter.Get(), u"next", ZOR_MF_DIRECT);
        ASSERT_TRUE(method.IsObject());
        EXPECT_EQ(method.AsObjectClosure().ObjThis, counter.Get());
    }
    // The method value keeps the instance alive and still runs on it.
    tZORVariant result;
    // The local reference is gone by now, so the closure in the variant is what the call relies
    // on. The null name calls the function object itself, and 1 becoming 2 proves the native data
    // is still there.
    const tZORObjectClosure& closure = method.AsObjectClosure();
    EXPECT_EQ(closure.Object->FuncCall(0, nullptr, nullptr, &result, 0, nullptr, closure.ObjThis),
              ZOR_OK);
    EXPECT_EQ(result.AsInteger(), 2);
}

TEST_F(NativeClass, InstanceKnowsItsClassNames) {
    auto counter = New(0);
    // An instance answers to its class name and to "Object" but not to "Class"; the class object
    // answers to all three.
    struct Case {
        iZORDispatch2* object;
        const char16_t* classname;
        tZORResult expected;
    } cases[] = {
        {counter.Get(), u"Counter", ZOR_TRUE}, {counter.Get(), u"Object", ZOR_TRUE},
        {counter.Get(), u"Class", ZOR_FALSE},  {Class.Get(), u"Class", ZOR_TRUE},
        {Class.Get(), u"Counter", ZOR_TRUE},   {Class.Get(), u"Object", ZOR_TRUE},
        {Class.Get(), u"Other", ZOR_FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.object->InstanceOfTest(0, nullptr, nullptr, c.classname, nullptr), c.expected);
    }
}

TEST_F(NativeClass, FailingConstructorReleasesTheHalfMadeInstance) {
    int before = LiveCounterData;
    // The data object exists before Construct sees -1, so this covers clean-up after a refusal by
    // value. The call with two arguments below covers refusal by count.
    auto counter = New(-1, ZOR_ERR_BAD_ARGUMENT);
    EXPECT_FALSE(counter);
    EXPECT_EQ(LiveCounterData, before);
    // Both stay void, which does no harm: Construct returns on the count before it reads either.
    tZORVariant a, b;
    tZORVariant* args[] = {&a, &b};
    iZORDispatch2* instance = nullptr;
    EXPECT_EQ(Class->CreateInstance(0, nullptr, nullptr, &instance, 2, args, nullptr),
              ZOR_ERR_ARG_COUNT);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(LiveCounterData, before);
}

TEST_F(NativeClass, ClassWithoutConstructorCanBeInstantiated) {
    auto bare = tZORObjectRef<tZORNC_Bare>::Adopt(new tZORNC_Bare);
    iZORDispatch2* instance = nullptr;
    EXPECT_EQ(bare->CreateInstance(0, nullptr, nullptr, &instance, 0, nullptr, nullptr), ZOR_OK);
    auto owned = tZORObjectRef<>::Adopt(instance);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->InstanceOfTest(0, nullptr, nullptr, u"Bare", nullptr), ZOR_TRUE);
    // Set-up still copies the class's members, and finalize is the only one here.
    EXPECT_EQ(Enumerate(owned.Get()).Names, std::vector<std::u16string>{u"finalize"});
}

TEST_F(NativeClass, MemberObjectsCheckTheirContext) {
    tZORVariant next = Get(Class.Get(), u"next", ZOR_MF_DIRECT);
    tZORVariant value = Get(Class.Get(), u"value", ZOR_MF_DIRECT);
    tZORVariant limit = Get(Class.Get(), u"limit", ZOR_MF_DIRECT);
    tZORVariant constructor = Get(Class.Get(), u"Counter", ZOR_MF_DIRECT);
    // The bare objects are taken out of their closures so that each call below can supply its own
    // this-context, or none.
    iZORDispatch2* method = next.AsObjectClosure().Object;
    iZORDispatch2* property = value.AsObjectClosure().Object;
    auto plain = MakeObject();
    tZORVariant result;
    tZORVariant one(int64_t{1});

    EXPECT_EQ(method->FuncCall(0, nullptr, nullptr, &result, 0, nullptr, nullptr),
              ZOR_ERR_WRONG_CONTEXT);
    EXPECT_EQ(method->FuncCall(0, nullptr, nullptr, &result, 0, nullptr, plain.Get()),
              ZOR_ERR_WRONG_CONTEXT);
    // Same object as in the call before, but with a name: the answer changes to ZOR_ERR_NO_MEMBER,
    // so the name is checked before the context.
    EXPECT_EQ(method->FuncCall(0, u"x", nullptr, &result, 0, nullptr, plain.Get()),
              ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(property->MemberGet(0, nullptr, nullptr, &result, nullptr), ZOR_ERR_WRONG_CONTEXT);
    // The plain object would give ZOR_ERR_WRONG_CONTEXT if the getter ran. ZOR_ERR_FAIL shows that
    // the null result is caught earlier; the null value in the write below is caught the same way.
    EXPECT_EQ(property->MemberGet(0, nullptr, nullptr, nullptr, plain.Get()), ZOR_ERR_FAIL);
    EXPECT_EQ(property->MemberSet(0, nullptr, nullptr, nullptr, plain.Get()), ZOR_ERR_FAIL);
    EXPECT_EQ(property->MemberGet(0, u"x", nullptr, &result, plain.Get()), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(property->MemberGet(0, nullptr, nullptr, &result, plain.Get()),
              ZOR_ERR_WRONG_CONTEXT);
    EXPECT_EQ(limit.AsObjectClosure().Object->MemberSet(0, nullptr, nullptr, &one, plain.Get()),
              ZOR_ERR_ACCESS);
    // The constructor needs no this-context; without native data it refuses.
    EXPECT_EQ(constructor.AsObjectClosure().Object->FuncCall(0, nullptr, nullptr, &result, 0,
                                                             nullptr, nullptr),
              ZOR_ERR_WRONG_CONTEXT);

    EXPECT_EQ(method->InstanceOfTest(0, nullptr, nullptr, u"Function", nullptr), ZOR_TRUE);
    // A member object answers ZOR_ERR_UNSUPPORTED for a class name other than its own kind, where
    // class objects and instances answer ZOR_FALSE.
    EXPECT_EQ(method->InstanceOfTest(0, nullptr, nullptr, u"Object", nullptr), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(method->InstanceOfTest(0, u"x", nullptr, u"Function", nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(property->InstanceOfTest(0, nullptr, nullptr, u"Property", nullptr), ZOR_TRUE);
    EXPECT_EQ(property->InstanceOfTest(0, nullptr, nullptr, u"Function", nullptr),
              ZOR_ERR_UNSUPPORTED);
}

TEST_F(NativeClass, MethodResultStartsVoid) {
    auto counter = New(0);
    // Starts with a string because the constructor callback ignores its result parameter: only the
    // framework can have cleared it when the test finds it void.
    tZORVariant result(u"stale");
    tZORVariant constructorArg(int64_t{3});
    tZORVariant* args[] = {&constructorArg};
    EXPECT_EQ(counter->FuncCall(0, u"Counter", nullptr, &result, 1, args, counter.Get()), ZOR_OK);
    EXPECT_TRUE(result.IsVoid());
}

TEST_F(NativeClass, FifthNativeClassOnOneInstanceIsRefused) {
    auto object = MakeObject();
    // Four other classes take the slots; the Counter set-up then finds none.
    std::vector<tZORObjectRef<tZORNC_Bare>> others;
    for (int i = 0; i < 4; ++i) {
        others.push_back(tZORObjectRef<tZORNC_Bare>::Adopt(new tZORNC_Bare));
        // Calling a class object without a name sets up the object passed as this-context as an
        // instance of that class.
        EXPECT_EQ(others.back()->FuncCall(0, nullptr, nullptr, nullptr, 0, nullptr, object.Get()),
                  ZOR_OK);
    }
    int before = LiveCounterData;
    // Running out of slots is not reported: the call still answers ZOR_OK. Members and class name
    // are added all the same, so "next" is found below but fails for lack of data, while the
    // instance test for "Counter" succeeds.
    EXPECT_EQ(Class->FuncCall(0, nullptr, nullptr, nullptr, 0, nullptr, object.Get()), ZOR_OK);
    EXPECT_EQ(LiveCounterData, before); // the data that found no slot is gone
    tZORVariant result;
    EXPECT_EQ(object->FuncCall(0, u"next", nullptr, &result, 0, nullptr, object.Get()),
              ZOR_ERR_WRONG_CONTEXT);
    EXPECT_EQ(object->InstanceOfTest(0, nullptr, nullptr, u"Counter", nullptr), ZOR_TRUE);
}

TEST_F(NativeClass, InvalidatedClassRefusesCallsAndNew) {
    // With a null name the class object itself is invalidated, not one of its members. From then
    // on unnamed calls, named calls and instance creation all answer ZOR_ERR_DEAD_OBJECT.
    EXPECT_EQ(Class->MemberInvalidate(0, nullptr, nullptr, nullptr), ZOR_TRUE);
    tZORVariant result;
    auto object = MakeObject();
    EXPECT_EQ(Class->FuncCall(0, nullptr, nullptr, &result, 0, nullptr, object.Get()),
              ZOR_ERR_DEAD_OBJECT);
    EXPECT_EQ(Class->FuncCall(0, u"whoami", nullptr, &result, 0, nullptr, object.Get()),
              ZOR_ERR_DEAD_OBJECT);
    New(1, ZOR_ERR_DEAD_OBJECT);
}
