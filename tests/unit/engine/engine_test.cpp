// The engine handle: built-in registration, shared process-wide services, the whole tear-down
// in its destructor, moves, engines of one thread sharing values, and the state outliving the
// handle while compiled code lives.
#include "compiler/compile_variables.h"
#include "engine/engine_access.h"
#include "engine/engine_test_support.h"
#include "objects/custom_object.h"
#include "vm/register_pool.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/ignored_errors.h>
#include <zor2/native.h>
#include <zor2/text.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::u16string> IgnoredErrors;
void RecordIgnoredError(std::u16string_view message) {
    IgnoredErrors.emplace_back(message);
}

// Records the ignored errors while it lives.
class tRecordIgnoredErrors {
public:
    tRecordIgnoredErrors() {
        IgnoredErrors.clear();
        ZORSetIgnoredErrorHandler(RecordIgnoredError);
    }
    ~tRecordIgnoredErrors() { ZORSetIgnoredErrorHandler(nullptr); }
};

std::string MessageOf(const eZOR& error) {
    return ZOREncodeUtf8(error.GetMessageText().Text());
}

const std::string EngineEnded = ZOREncodeUtf8(ZORMessageText(ZOREngineEnded));

// Sets a value into an engine's global object.
void SetGlobal(tZOR& engine, const char16_t* name, const tZORVariant& value) {
    iZORDispatch2* global = engine.GetGlobal();
    ZORThrowFromResult(global->MemberSet(ZOR_MF_CREATE, name, nullptr, &value, global));
}

tZORVariant GetGlobal(tZOR& engine, const char16_t* name) {
    tZORVariant value;
    iZORDispatch2* global = engine.GetGlobal();
    ZORThrowFromResult(global->MemberGet(0, name, nullptr, &value, global));
    return value;
}

} // namespace

TEST(Engine, RegistersTheBuiltInClassesAndPresetsVersion) {
    tZOR engine;
    EXPECT_EQ(tZOREngineAccess::Core(engine).CompileVariables().Get(u"version"), 33816604);
    EXPECT_EQ(
        ZORTestEvaluate(engine, u"typeof Array + typeof Dictionary + typeof Date + typeof Math"),
        "ObjectObjectObjectObject");
    EXPECT_EQ(ZORTestEvaluate(engine, u"typeof Exception + typeof Math.RandomGenerator"),
              "ObjectObject");
    EXPECT_EQ(ZORTestEvaluate(engine, u"typeof global.RandomGenerator"), "undefined");
}

TEST(Engine, TwoEnginesShareTheRegisterPoolUntilTheLastGoes) {
    auto first = std::make_unique<tZOR>();
    auto second = std::make_unique<tZOR>();
    first.reset();
    EXPECT_TRUE(PoolExists());
    EXPECT_EQ(ZORTestEvaluate(*second, u"6 * 7"), "42");
    second.reset();
    EXPECT_FALSE(PoolExists());
}

// A native function that records the text of its argument.
tZORVariant Recorder(std::vector<std::string>& texts) {
    return tZORVariant(ZORMakeNativeFunction([&texts](tZORVariant*, int32_t n, tZORVariant** p,
                                                      iZORDispatch2*) -> tZORResult {
                           if (n != 1) return ZOR_ERR_ARG_COUNT;
                           texts.push_back(ZOREncodeUtf8(p[0]->ToString().Text()));
                           return ZOR_OK;
                       }).Get());
}

// The destructor clears the global object's members, so the finalizers of what only the global
// object holds run, and then frees the cycles the scripts left without running theirs.
TEST(Engine, EndingFinalizesWhatTheGlobalHoldsThenFreesCycles) {
    const int32_t before = tZORCustomObject::LiveObjectCount();
    std::vector<std::string> finalized;
    auto engine = std::make_unique<tZOR>();
    SetGlobal(*engine, u"record", Recorder(finalized));
    engine->RunScript(u"class Logged { var log, name; function finalize() { log(name); } }\n"
                      u"function made(name) { var o = new Logged(); o.log = record;\n"
                      u"  o.name = name; return o; }\n"
                      u"var held = made('held');\n"
                      u"function pair() { var a = made('a'), b = made('b');\n"
                      u"  a.other = b; b.other = a; }\n"
                      u"pair(); var d = %[]; var e = [d]; d.list = e;");
    EXPECT_GT(tZORCustomObject::LiveObjectCount(), before);
    {
        const tRecordIgnoredErrors quiet; // the class object's own finalize call fails
        engine.reset();
    }
    EXPECT_EQ(finalized, std::vector<std::string>{"held"});
    EXPECT_EQ(tZORCustomObject::LiveObjectCount(), before);
}

TEST(Engine, MovesKeepOneEngineAndLeaveNothingBehind) {
    auto made = std::make_unique<tZOR>();
    made->RunScript(u"var kept = 41;");
    tZOR moved(std::move(*made));
    made.reset(); // the moved-from handle ends nothing
    EXPECT_EQ(ZORTestEvaluate(moved, u"kept + 1"), "42");

    tZOR target;
    target.RunScript(u"var kept = 'target';");
    target = std::move(moved); // ends the target's own engine
    EXPECT_EQ(ZORTestEvaluate(target, u"kept"), "41");
    for (const auto& use : std::vector<std::function<void()>>{
             [&] { moved.RunScript(u"1;"); }, [&] { (void)moved.GetGlobal(); },
             [&] { (void)moved.Compile(u"1;", u"x"); }}) {
        try {
            use();
            ADD_FAILURE() << "a moved-from engine ran";
        } catch (const eZORError& e) {
            EXPECT_EQ(MessageOf(e), EngineEnded);
        }
    }
    moved.Interrupt(); // does nothing
    EXPECT_FALSE(moved.WasInterrupted());
}

// Engines of one thread share values. Whichever ends first, what the other holds of it stays
// usable, functions included (their code outlives the engine); the objects are swept only when
// the thread's last engine ends.
TEST(Engine, TwoEnginesShareValuesAndEndInEitherOrder) {
    const int32_t before = tZORCustomObject::LiveObjectCount();
    for (const bool firstEndsFirst : {true, false}) {
        auto first = std::make_unique<tZOR>();
        auto second = std::make_unique<tZOR>();
        first->RunScript(u"function twice(n) { return n * 2; }\n"
                         u"var shared = %[n: 21]; var loop = [shared]; shared.loop = loop;");
        SetGlobal(*second, u"twice", GetGlobal(*first, u"twice"));
        SetGlobal(*second, u"shared", GetGlobal(*first, u"shared"));
        second->RunScript(u"var made = [7, 8];");
        SetGlobal(*first, u"made", GetGlobal(*second, u"made"));
        std::unique_ptr<tZOR>& ending = firstEndsFirst ? first : second;
        std::unique_ptr<tZOR>& staying = firstEndsFirst ? second : first;
        ending.reset();
        EXPECT_EQ(ZORTestEvaluate(*staying, u"twice(shared.n) + made[1]"), "50");
        EXPECT_GT(tZORCustomObject::LiveObjectCount(), before); // the cycle waits for the last
        staying.reset();
        EXPECT_EQ(tZORCustomObject::LiveObjectCount(), before);
    }
}

// The sweep at the thread's last engine spares the classes every engine of the thread uses to
// make arrays and dictionaries from native code.
TEST(Engine, AnEngineAfterTheThreadsLastOneStillMakesArrays) {
    auto first = std::make_unique<tZOR>();
    EXPECT_EQ(ZORTestEvaluate(*first, u"'a,b'.split(',').count"), "2");
    first.reset();
    tZOR second;
    EXPECT_EQ(ZORTestEvaluate(second, u"'a,b,c'.split(',').count"), "3");
    EXPECT_EQ(ZORTestEvaluate(second, u"typeof (new Math.RandomGenerator()).serialize()"),
              "Object");
}

// A finalizer that runs after its engine ended (the object outlived it in the embedder's hands)
// finds no global object: its error is reported and ignored.
TEST(Engine, AFinalizerRunningAfterItsEngineEndedFailsCleanly) {
    tZOR staying; // keeps the thread's objects from the sweep
    auto ending = std::make_unique<tZOR>();
    ending->RunScript(u"class R { function finalize() { var x = someGlobal; } }\n"
                      u"var someGlobal = 1; var r = new R();");
    tZORVariant held = GetGlobal(*ending, u"r");
    ending.reset();
    const tRecordIgnoredErrors recorded;
    held.Clear();
    ASSERT_EQ(IgnoredErrors.size(), 1u);
    EXPECT_EQ(IgnoredErrors[0], u"メンバ \"someGlobal\" が見つかりません");
}
