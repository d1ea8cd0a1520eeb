// An engine's memory cap: passing it is an out-of-memory error; the engine goes on afterwards.
#include "engine_test_support.h"
#include "support/allocation_limit.h"

#include <zor2/exceptions.h>
#include <zor2/ignored_errors.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

constexpr int64_t kMiB = 1024 * 1024;

int IgnoredErrors = 0;

std::string Text(const tZORMessageEntry& message) {
    return ZOREncodeUtf8(ZORMessageText(message));
}

// An engine with a memory cap; errors of finalizers are counted, not printed.
class tMemoryLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        IgnoredErrors = 0;
        ZORSetIgnoredErrorHandler([](std::u16string_view) { ++IgnoredErrors; });
    }
    void TearDown() override { ZORSetIgnoredErrorHandler(nullptr); }

    // The message of the engine error the script ends with; "" when it runs to its end.
    std::string ErrorOf(const char16_t* script) {
        try {
            Engine_.RunScript(script);
        } catch (const eZORError& e) {
            return ZOREncodeUtf8(e.GetMessageText().Text());
        }
        return "";
    }

    tZOR Engine_;
};

struct tGrowth {
    const char16_t* Script;
    const tZORMessageEntry& Error;
};

// Each grows a local variable of a function without end: a string, octets, an array, a
// dictionary, a chain of objects, compiled functions.
const tGrowth Growths[] = {
    {u"function grow() { var s = 'x'; for (;;) s += s; } grow();", ZORStringAllocError},
    {u"function grow() { var o = <% 41 42 %>; for (;;) o += o; } grow();", ZORInsufficientMem},
    {u"function grow() { var a = []; for (var i = 0; ; i++) a.add('element ' + i); } grow();",
     ZORInsufficientMem},
    {u"function grow() { var d = %[]; for (var i = 0; ; i++) d['key' + i] = i; } grow();",
     ZORInsufficientMem},
    {u"function grow() { var head; for (;;) { var o = %[]; o.next = head; head = o; } } grow();",
     ZORInsufficientMem},
    {u"function grow() { var fs = [];\n"
     u"  for (var i = 0; ; i++) fs.add(('function(x) { var a = x * 2 + ' + i + '; return a; "
     u"}')!);\n"
     u"} grow();",
     ZORInsufficientMem},
};

// A script that compiles a class, makes objects, arrays, a dictionary and a long text, sorts by
// an evaluated comparator and copies the dictionary into an array.
const char16_t* const MixedScript =
    u"class Point { var x, y; function Point(a, b) { x = a; y = b; }\n"
    u"  function sum() { return x + y; } }\n"
    u"var points = [], names = %[], text = '';\n"
    u"for (var i = 0; i < 300; i++) {\n"
    u"  points.add(new Point(i, i * 2));\n"
    u"  names['name ' + i] = points[i];\n"
    u"  text += 'point ' + i + ';';\n"
    u"}\n"
    u"try { 'points.sort(function(a, b) { return a.x > b.x; })'!; }\n"
    u"catch (e) { text = e.message; }\n"
    u"var saved = []; saved.assign(names);\n";

// Runs MixedScript in `engine` while `limit` lasts, for every step of limits from `first` up to
// `first + span`: each run ends or raises the table's out-of-memory error (as a compile error
// too); afterwards, without the limit, its variables go. Answers how many runs ended.
template <class F> int RunWithEveryLimit(tZOR& engine, int64_t first, int64_t span, F&& limit) {
    int ended = 0;
    engine.RunScript(u"var points, names, text, saved;");
    for (int64_t bytes = first; bytes < first + span; bytes += 1024) {
        std::string error;
        try {
            const auto limited = limit(bytes);
            engine.RunScript(MixedScript);
        } catch (const eZORError& e) {
            error = ZOREncodeUtf8(e.GetMessageText().Text());
        }
        if (error.empty())
            ++ended;
        else
            EXPECT_TRUE(error == Text(ZORInsufficientMem) || error == Text(ZORStringAllocError))
                << error << " at a limit of " << bytes << " bytes";
        engine.RunScript(u"points = names = text = saved = void;");
    }
    return ended;
}

} // namespace

// Each growth ends with the error at the cap. Its memory is back once the function's variables
// are gone: the next run clears them from the registers, the meter then shows no more than
// before, and the run goes on.
TEST_F(tMemoryLimitTest, GrowingPastTheCapEndsTheScriptAndTheEngineGoesOn) {
    Engine_.SetMemoryLimit(16 * kMiB);
    EXPECT_EQ(Engine_.MemoryLimit(), 16 * kMiB);
    for (const tGrowth& growth : Growths) {
        const int64_t before = tZOR::MemoryInUse();
        EXPECT_EQ(ErrorOf(growth.Script), Text(growth.Error)) << ZOREncodeUtf8(growth.Script);
        EXPECT_GT(tZOR::MemoryInUse(), 8 * kMiB) << "stale registers hold the memory";
        EXPECT_EQ(ZORTestEvaluate(Engine_, u"[1, 2, 3].count"), "3");
        EXPECT_LE(tZOR::MemoryInUse(), before + 64 * 1024) << ZOREncodeUtf8(growth.Script);
    }
    EXPECT_EQ(IgnoredErrors, 0);
}

// A cap applies only while its engine runs: another engine of the thread without one allocates
// freely, and lifting the cap lets the first grow further.
TEST_F(tMemoryLimitTest, TheCapIsTheRunningEnginesAndCanBeLifted) {
    Engine_.SetMemoryLimit(4 * kMiB);
    const char16_t* const grow = u"var a = []; for (var i = 0; i < 200000; i++) a.add([i]);";
    EXPECT_EQ(ErrorOf(grow), Text(ZORInsufficientMem));
    {
        tZOR other;
        EXPECT_NO_THROW(other.RunScript(grow));
    }
    Engine_.SetMemoryLimit(0);
    EXPECT_EQ(ErrorOf(grow), "");
}

// Out of memory at any allocation the cap counts, compiling and running a script, for caps from
// just above what the engine holds up; no release fails for want of memory, and (under the
// sanitizers) nothing leaks.
TEST_F(tMemoryLimitTest, RunningOutAtAnyCountedAllocationEndsWithTheTableError) {
    struct tCapScope {
        tZOR& Engine;
        ~tCapScope() { Engine.SetMemoryLimit(0); }
    };
    const int64_t base = tZOR::MemoryInUse();
    EXPECT_GT(RunWithEveryLimit(Engine_, base + 1024, 512 * 1024,
                                [&](int64_t cap) {
                                    Engine_.SetMemoryLimit(cap);
                                    return tCapScope{Engine_};
                                }),
              0)
        << "the largest caps let the script end";
    EXPECT_EQ(IgnoredErrors, 0);
}

// The same with operator new itself failing (the unit tests' allocation limit), which reaches
// the allocations the cap does not count too.
TEST_F(tMemoryLimitTest, RunningOutOfOperatorNewAnywhereEndsWithTheTableError) {
    EXPECT_GT(RunWithEveryLimit(
                  Engine_, 0, 512 * 1024,
                  [](int64_t bytes) { return tAllocationLimit(static_cast<size_t>(bytes)); }),
              0)
        << "the largest limits let the script end";
    EXPECT_EQ(IgnoredErrors, 0);
}

// Compiled code counts: a function of a thousand statements holds far more than its objects.
TEST_F(tMemoryLimitTest, CompiledCodeCounts) {
    std::u16string script = u"function big(a) {\n";
    for (int i = 0; i < 1000; ++i)
        script += u"  a = a * 3 + 1;\n";
    script += u"  return a;\n}\n";
    const int64_t before = tZOR::MemoryInUse();
    Engine_.RunScript(script.c_str());
    EXPECT_GT(tZOR::MemoryInUse() - before, 1000 * 32);
}
