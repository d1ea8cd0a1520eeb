// Native classes and functions an embedder describes: instance data, stateful methods,
// properties (read-only ones refuse writes), free functions, and script classes extending them.
#include "engine/engine_test_support.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/native.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Native state behind one Box object. The callbacks reach it through the object and the class ID;
// Value stays 0 unless a constructor argument or a script sets it.
class tBoxData : public tZORNativeInstance {
public:
    int64_t Value = 0;
};

class NativeClassDefinition : public ::testing::Test {
protected:
    void SetUp() override {
        Engine = std::make_unique<tZOR>();
        tZORNativeClassDefinition box(u"Box");
        // Taken as a plain number that the callbacks capture by copy, because the definition is
        // local to SetUp while the callbacks run later, from scripts.
        const int32_t id = box.ClassID();
        box.InstanceData([](iZORDispatch2*) { return new tBoxData; });
        box.Constructor([id](tZORVariant*, int32_t n, tZORVariant** p, iZORDispatch2* obj) {
            tBoxData* data;
            tZORResult made = ZORConstructNativeInstance(id, n, p, obj, data);
            // data is only read once construction has succeeded, as it has no value before.
            // Without arguments Value keeps its 0.
            if (made.Succeeded() && n > 0) data->Value = p[0]->ToInteger();
            return made;
        });
        box.Method(u"bump",
                   [this, id](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* obj) {
                       auto* data = ZORGetNativeInstance<tBoxData>(obj, id);
                       // An object without Box data gives null here, and the call is refused
                       // before either counter changes.
                       if (!data) return ZOR_ERR_WRONG_CONTEXT;
                       ++Bumps;
                       ++data->Value;
                       if (result) *result = data->Value;
                       return ZOR_OK;
                   });
        box.Property(
            u"value",
            [id](tZORVariant* result, iZORDispatch2* obj) {
                *result = ZORGetNativeInstance<tBoxData>(obj, id)->Value;
                return ZOR_OK;
            },
            [id](const tZORVariant* value, iZORDispatch2* obj) {
                ZORGetNativeInstance<tBoxData>(obj, id)->Value = value->ToInteger();
                return ZOR_OK;
            });
        // With a getter alone the property is read-only, and assigning to it raises an access
        // error.
        box.Property(u"id", [id](tZORVariant* result, iZORDispatch2*) {
            *result = int64_t{id};
            return ZOR_OK;
        });
        Set(u"Box", box.Make());
        Set(u"twice", ZORMakeNativeFunction(
                          [](tZORVariant* result, int32_t n, tZORVariant** p, iZORDispatch2*) {
                              if (n != 1) return ZOR_ERR_ARG_COUNT;
                              if (result) *result = p[0]->ToInteger() * 2;
                              return ZOR_OK;
                          }));
    }

    // ZOR_MF_CREATE lets the global be added when it does not exist yet. A failed ASSERT leaves
    // only this helper, so SetUp would carry on with the next step.
    void Set(const char16_t* name, tZORObjectRef<> object) {
        tZORVariant value(object.Get());
        iZORDispatch2* global = Engine->GetGlobal();
        ASSERT_EQ(global->MemberSet(ZOR_MF_CREATE, name, nullptr, &value, global), ZOR_OK);
    }
    std::string Evaluate(const char16_t* expression) {
        return ZORTestEvaluate(*Engine, expression);
    }
    // Returns the message as UTF-8, or "no error" if the script ran through. Exceptions of other
    // types pass on to the test.
    std::string ErrorOf(const char16_t* script) {
        try {
            Engine->RunScript(script);
        } catch (const eZORError& e) {
            return ZOREncodeUtf8(
                std::u16string_view(e.GetMessageText().Text(), e.GetMessageText().Length()));
        }
        return "no error";
    }

    // Each test gets a new fixture and so a new engine: globals such as "a" do not carry over, and
    // Bumps starts at 0.
    std::unique_ptr<tZOR> Engine;
    int Bumps = 0;
};

} // namespace

TEST_F(NativeClassDefinition, InstancesCarryTheirDataAndMethodsCarryState) {
    // a goes from 40 to 42 with two bumps and b from 0 to 1 with one, which makes three bumps in
    // total.
    Engine->RunScript(u"var a = new Box(40), b = new Box(); a.bump(); a.bump(); b.bump();");
    EXPECT_EQ(Evaluate(u"a.value + ',' + b.value"), "42,1");
    EXPECT_EQ(Bumps, 3);
    Engine->RunScript(u"a.value = 7;");
    EXPECT_EQ(Evaluate(u"a.value"), "7");
    EXPECT_EQ(Evaluate(u"a instanceof 'Box'"), "1");
}

TEST_F(NativeClassDefinition, ReadOnlyPropertiesAndWrongCallsRaiseTheEnginesErrors) {
    Engine->RunScript(u"var a = new Box();");
    EXPECT_EQ(ErrorOf(u"a.id = 3;"), ZOREncodeUtf8(ZORAccessDenyed.Text));
    // Called without arguments, twice sees a count of 0 and answers ZOR_ERR_ARG_COUNT, which
    // reaches the script as this message.
    EXPECT_EQ(ErrorOf(u"twice();"), ZOREncodeUtf8(ZORBadParamCount.Text));
    EXPECT_EQ(Evaluate(u"twice(21)"), "42");
}

TEST_F(NativeClassDefinition, ScriptClassesExtendADescribedClass) {
    // super.Box(100) runs the native constructor on the Big object, so the inherited bump finds
    // its data there.
    Engine->RunScript(u"class Big extends Box { function Big() { super.Box(100); } "
                      u"function grow() { return bump() + 1; } } var g = new Big();");
    // bump raises 100 to 101 and grow adds 1 to the returned number only: grow gives 102, while
    // value, read afterwards, is 101.
    EXPECT_EQ(Evaluate(u"g.grow() + ',' + g.value"), "102,101");
}
