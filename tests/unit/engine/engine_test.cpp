// The engine object: built-in registration, conditional-compilation variables, shared
// process-wide services, script blocks keeping the engine alive, and tear-down.
#include "compiler/compile_variables.h"
#include "compiler/script_block.h"
#include "engine/engine_access.h"
#include "engine/engine_test_support.h"
#include "vm/register_pool.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/ignored_errors.h>
#include <zor2/text.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> IgnoredErrors;
void RecordIgnoredError(std::u16string_view message) {
    IgnoredErrors.emplace_back(message);
}

} // namespace

TEST(Engine, RegistersTheBuiltInClassesAndPresetsVersion) {
    tZOR* engine = new tZOR();
    EXPECT_EQ(tZOREngineAccess::CompileVariables(*engine).Get(u"version"), 33816604);
    EXPECT_EQ(
        ZORTestEvaluate(*engine, u"typeof Array + typeof Dictionary + typeof Date + typeof Math"),
        "ObjectObjectObjectObject");
    EXPECT_EQ(ZORTestEvaluate(*engine, u"typeof Exception + typeof Math.RandomGenerator"),
              "ObjectObject");
    EXPECT_EQ(ZORTestEvaluate(*engine, u"typeof global.RandomGenerator"), "undefined");
    ZORTestShutDown(engine);
}

TEST(Engine, TwoEnginesShareTheRegisterPoolUntilTheLastGoes) {
    tZOR* first = new tZOR();
    tZOR* second = new tZOR();
    ZORTestShutDown(first);
    EXPECT_TRUE(PoolExists());
    EXPECT_EQ(ZORTestEvaluate(*second, u"6 * 7"), "42");
    ZORTestShutDown(second);
    EXPECT_FALSE(PoolExists());
}

TEST(Engine, ALiveScriptBlockKeepsTheEngine) {
    tZOR* engine = new tZOR();
    tZORScriptBlock* block = new tZORScriptBlock(engine);
    EXPECT_EQ(tZOREngineAccess::ScriptBlocks(*engine).size(), 1u);
    engine->Release(); // the block's reference keeps it
    EXPECT_NE(engine->GetGlobal(), nullptr);
    engine->AddRef();
    block->Release();
    EXPECT_TRUE(tZOREngineAccess::ScriptBlocks(*engine).empty());
    ZORTestShutDown(engine);
}

TEST(Engine, AFinalizerRunningAfterTheGlobalObjectIsGoneFailsCleanly) {
    tZOR* engine = new tZOR();
    // The object stays only in a stale register of `keep`'s frame; its finalizer reads a
    // global name.
    engine->RunScript(u"class R { function finalize() { var x = someGlobal; } }\n"
                      u"function keep() { var r = new R(); return 0; }\n"
                      u"var someGlobal = 1; keep();");
    tZOREngineAccess::Global(*engine)->ClearMembers();
    engine->ReleaseGlobal();
    engine->DestroyScriptCache();
    IgnoredErrors.clear();
    ZORSetIgnoredErrorHandler(RecordIgnoredError);
    CompactPool(); // the stale register goes: the finalizer runs without a global object
    ZORSetIgnoredErrorHandler(nullptr);
    engine->Release();
    EXPECT_FALSE(PoolExists());
    ASSERT_FALSE(IgnoredErrors.empty());
    EXPECT_EQ(IgnoredErrors[0], u"メンバ \"someGlobal\" が見つかりません");
}

TEST(Engine, CyclesLeftAfterTearDownAreFreedWithoutRunningFinalizers) {
    const int32_t before = tZORCustomObject::LiveObjectCount();
    tZOR* engine = new tZOR();
    engine->RunScript(u"class Node { var other; function finalize() { throw 1; } }\n"
                      u"var a = new Node(), b = new Node(); a.other = b; b.other = a;\n"
                      u"var d = %[]; var e = [d]; d.list = e;");
    ZORSetIgnoredErrorHandler(RecordIgnoredError);
    ZORTestShutDown(engine); // the class object's own finalize call fails here, as at any tear-down
    EXPECT_GT(tZORCustomObject::LiveObjectCount(), before); // the cycles outlive the engine
    IgnoredErrors.clear();
    tZORCustomObject::InvalidateRemainingObjects();
    ZORSetIgnoredErrorHandler(nullptr);
    EXPECT_EQ(tZORCustomObject::LiveObjectCount(), before);
    EXPECT_TRUE(IgnoredErrors.empty()); // no finalizer ran
}
