// The Exception class: constructor defaults, and making instances for caught engine errors.
#include "errors/exception_class.h"

#include <zor2/exceptions.h>

#include "objects/object_test_support.h"
#include "values/text_format.h"

#include <gtest/gtest.h>

namespace {

// Tests the script exception class by two routes: directly, through CreateInstance in the
// fixture's New, and through ZORMakeExceptionObject, which builds an instance for an error the
// engine has caught. The second route looks the class up as "Exception" on a global object, so
// Global prepares objects holding a good, wrong or null class there. Results are read back with
// Member, which throws on a failure code, so a missing member cannot pass for a void one. Expected
// failures go through ThrownText, which hands the message back for comparison.
tZORVariant Member(iZORDispatch2* object, const char16_t* name) {
    tZORVariant value;
    ZORThrowFromResult(object->MemberGet(0, name, nullptr, &value, object), name);
    return value;
}

// An empty string keeps the string type but has no block, so both checks count: a void value fails
// the first, a string that still owns a block fails the second.
void ExpectEmptyString(const tZORVariant& value) {
    EXPECT_TRUE(value.IsString());
    EXPECT_EQ(value.AsStringBlock(), nullptr);
}

// The error text an eZOR-family exception of type E carries when body() throws it.
template <class E, class F> std::u16string ThrownText(F&& body) {
    try {
        // Catches E and classes derived from it; an exception of another family passes through and
        // fails the test in gtest. The choice of E therefore also checks the error's class.
        body();
    } catch (const E& e) {
        return Text(e.GetMessageText());
    }
    // Reached when body() returned normally. The failure is recorded without ending the test, and
    // the empty text lets the caller's comparison go on.
    ADD_FAILURE() << "nothing thrown";
    return {};
}

class ExceptionClassTest : public ::testing::Test {
protected:
    tZORObjectRef<> New(std::vector<tZORVariant> arguments) {
        // The call takes an array of pointers. They point into `arguments`, this function's own
        // copy, which is not resized afterwards, so they stay valid until the call returns.
        std::vector<tZORVariant*> param;
        for (tZORVariant& a : arguments)
            param.push_back(&a);
        iZORDispatch2* created = nullptr;
        // A failure code throws here, so the adoption below is reached only after success.
        ZORThrowFromResult(Class->CreateInstance(0, nullptr, nullptr, &created,
                                                 static_cast<int32_t>(param.size()), param.data(),
                                                 Class.Get()));
        return tZORObjectRef<>::Adopt(created);
    }
    // A global object holding `exceptionclass` as "Exception".
    tZORObjectRef<tZORCustomObject> Global(const tZORVariant& exceptionclass) {
        auto global = MakeObject(7);
        Put(global.Get(), u"Exception", exceptionclass);
        return global;
    }

    // Adopt takes over the reference the new object starts with, so the fixture is its owner.
    // gtest builds a fixture for each test, so no class object is shared between tests.
    tZORObjectRef<> Class = tZORObjectRef<>::Adopt(new tZORNC_Exception);
};

TEST_F(ExceptionClassTest, ConstructorKeepsArgumentsAsGivenAndDefaultsToEmptyStrings) {
    {
        auto e = New({});
        ExpectEmptyString(Member(e.Get(), u"message"));
        ExpectEmptyString(Member(e.Get(), u"trace"));
    }
    {
        // Arguments are not turned into strings: the integer 42 comes back as an integer, so code
        // reading `message` must not assume a string.
        auto e = New({tZORVariant(int64_t{42})});
        tZORVariant message = Member(e.Get(), u"message");
        ASSERT_TRUE(message.IsInteger());
        EXPECT_EQ(message.AsInteger(), 42);
    }
    {
        // A void argument counts as not given and takes the empty-string default, while the
        // argument after it still lands in `trace`.
        auto e = New({tZORVariant(), tZORVariant(u"t")});
        ExpectEmptyString(Member(e.Get(), u"message"));
        EXPECT_EQ(Text(Member(e.Get(), u"trace").ToString()), u"t");
    }
    {
        // A third argument is accepted and dropped; it causes no argument-count error.
        auto e = New({tZORVariant(u"m"), tZORVariant(), tZORVariant(u"ignored")});
        EXPECT_EQ(Text(Member(e.Get(), u"message").ToString()), u"m");
        ExpectEmptyString(Member(e.Get(), u"trace"));
    }
}

TEST_F(ExceptionClassTest, InstancesCarryTheClassNameAndAFinalizeMethod) {
    auto e = New({tZORVariant(u"m")});
    // The answer to compare with is ZOR_TRUE, not ZOR_OK. The class object itself answers to the
    // same name, as the last check shows.
    EXPECT_EQ(e->InstanceOfTest(0, nullptr, nullptr, u"Exception", e.Get()), ZOR_TRUE);
    EXPECT_EQ(e->FuncCall(0, u"finalize", nullptr, nullptr, 0, nullptr, e.Get()), ZOR_OK);
    EXPECT_EQ(Class->InstanceOfTest(0, nullptr, nullptr, u"Exception", nullptr), ZOR_TRUE);
}

TEST_F(ExceptionClassTest, MakesAnInstanceWithMessageAndOptionalTrace) {
    auto global = Global(tZORVariant(Class.Get()));
    tZORVariant message(u"0 で除算をしようとしました");
    tZORVariant trace(u"a <-- b");

    tZORVariant caught;
    // A null trace pointer still leaves the instance with a `trace` member, holding the empty
    // string the constructor puts there.
    ZORMakeExceptionObject(global.Get(), &caught, message, nullptr);
    ASSERT_TRUE(caught.IsObject());
    iZORDispatch2* object = caught.AsObjectClosure().Object;
    // The closure is bound to the instance itself, so a method called through the caught value
    // runs with that instance as its context.
    EXPECT_EQ(caught.AsObjectClosure().ObjThis, object);
    EXPECT_EQ(object->InstanceOfTest(0, nullptr, nullptr, u"Exception", object), ZOR_TRUE);
    EXPECT_EQ(Text(Member(object, u"message").ToString()), u"0 で除算をしようとしました");
    ExpectEmptyString(Member(object, u"trace"));

    // This overwrites `caught`, which may release the first instance. The new object is therefore
    // read from `caught` again and `object` is not used after this line.
    ZORMakeExceptionObject(global.Get(), &caught, message, &trace);
    EXPECT_EQ(Text(Member(caught.AsObjectClosure().Object, u"trace").ToString()), u"a <-- b");
}

TEST_F(ExceptionClassTest, UsesWhateverClassTheGlobalObjectHoldsNow) {
    // A stand-in class: CreateInstance hands out a plain object remembering the argument.
    class tStandIn : public tZORDispatch {
    public:
        tZORResult CreateInstance(uint32_t, const char16_t*, uint32_t*, iZORDispatch2** result,
                                  int32_t numparams, tZORVariant** param, iZORDispatch2*) override {
            auto object = MakeObject();
            // Stores the argument only when exactly one came. If the message and trace were both
            // passed to the constructor, `given` would be missing and Member would throw.
            if (numparams == 1) Put(object.Get(), u"given", *param[0]);
            *result = object.Detach();
            return ZOR_OK;
        }
    };
    tZORObjectRef<> standin = tZORObjectRef<>::Adopt(new tStandIn);
    auto global = Global(tZORVariant(standin.Get()));
    tZORVariant caught;
    tZORVariant trace(u"t");
    ZORMakeExceptionObject(global.Get(), &caught, tZORVariant(u"m"), &trace);
    iZORDispatch2* object = caught.AsObjectClosure().Object;
    EXPECT_EQ(Text(Member(object, u"given").ToString()), u"m");
    EXPECT_EQ(Text(Member(object, u"trace").ToString()), u"t");
}

TEST_F(ExceptionClassTest, MissingOrBrokenClassRaisesTheNotFoundError) {
    std::u16string notfound = Text(ZORFormatMessage(ZORExceptionNotFound));
    auto empty = MakeObject(7);
    tZORVariant caught;
    // All the failing calls share one destination, so the void check near the end covers each of
    // them: a failed call leaves the destination untouched.
    auto make = [&](iZORDispatch2* global) {
        ZORMakeExceptionObject(global, &caught, tZORVariant(u"m"), nullptr);
    };
    EXPECT_EQ(ThrownText<eZORError>([&] { make(empty.Get()); }), notfound);
    // A plain object cannot make instances of itself.
    auto plain = MakeObject();
    // The temporary Global object lives until the end of the full expression, so it outlasts the
    // call inside make().
    EXPECT_EQ(ThrownText<eZORError>([&] { make(Global(tZORVariant(plain.Get())).Get()); }),
              notfound);
    // A null object still has the object type, so it gets past the conversion and ends in the
    // not-found error, unlike the integer in the next test.
    EXPECT_EQ(ThrownText<eZORError>(
                  [&] { make(Global(tZORVariant(static_cast<iZORDispatch2*>(nullptr))).Get()); }),
              notfound);
    EXPECT_TRUE(caught.IsVoid());
    // Without a destination nothing is looked up.
    ZORMakeExceptionObject(empty.Get(), nullptr, tZORVariant(u"m"), nullptr);
}

TEST_F(ExceptionClassTest, NonObjectClassRaisesTheConversionError) {
    auto global = Global(tZORVariant(int64_t{5}));
    tZORVariant caught;
    // Asking for eZORVariantError is stricter than asking for its base: a plain eZORError would
    // not be caught here. The message names the offending value, 5, in its debug form.
    std::u16string text = ThrownText<eZORVariantError>(
        [&] { ZORMakeExceptionObject(global.Get(), &caught, tZORVariant(u"m"), nullptr); });
    EXPECT_EQ(text, Text(ZORFormatMessage(ZORVariantConvertErrorToObject,
                                          {ToDebugText(tZORVariant(int64_t{5}))})));
}

} // namespace
