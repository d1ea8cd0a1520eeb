// Limits on one engine's runs: the budget belongs to its engine, and an interrupt from another
// thread stops every kind of long run, uncatchably, leaving the engine usable.
#include "engine/engine_test_support.h"

#include "library/array.h"
#include "objects/custom_object.h"
#include <zor2/engine.h>
#include <zor2/exceptions.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// Checks what stops a script run and what state the engine is left in. RunMessage turns a run into
// its error text, and RunInterrupted wraps it with a second thread that keeps interrupting the
// engine, so a test only has to compare texts with entries of the message table. Budget tests use
// both engines of the fixture, to show that one engine's spending leaves the other alone. Text
// output goes through a hook that drops it, installed before each test and removed before the
// engines end.
class tDiscardedOutput final : public iZORTextOutput {
public:
    void Write(const tZORStringRef&) override {}
    void Destroy() override { delete this; }
};
// Both strings are ignored and each call gets an object of its own, which frees itself in Destroy.
iZORTextOutput* OpenDiscardedOutput(const tZORStringRef&, const tZORStringRef&) {
    return new tDiscardedOutput;
}

class tRunLimitsTest : public ::testing::Test {
protected:
    void SetUp() override { ZORSetTextStreamHooks(nullptr, OpenDiscardedOutput); }
    void TearDown() override {
        ZORSetTextStreamHooks(nullptr, nullptr);
        Engine_.reset();
        Other_.reset();
    }

    // The message of the error a run ends with, or "no error".
    static std::string RunMessage(tZOR& engine, const char16_t* script) {
        try {
            engine.RunScript(script);
        } catch (const eZOR& e) {
            return ZOREncodeUtf8(e.GetMessageText().Text());
        }
        return "no error";
    }
    // Runs the script while another thread keeps asking the engine to stop.
    static std::string RunInterrupted(tZOR& engine, const char16_t* script) {
        std::atomic<bool> done{false};
        // One interrupt is not enough: sent before the run has begun it would stop nothing, so the
        // thread repeats it each millisecond until the run is over.
        std::thread watchdog([&] {
            while (!done.load()) {
                engine.Interrupt();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const std::string message = RunMessage(engine, script);
        done = true;
        // Joining before returning keeps a late interrupt out of the caller's next run, and keeps
        // the captured locals alive while the thread uses them.
        watchdog.join();
        return message;
    }
    static std::string Text(const tZORMessageEntry& message) {
        return ZOREncodeUtf8(ZORMessageText(message));
    }

    std::unique_ptr<tZOR> Engine_ = std::make_unique<tZOR>();
    std::unique_ptr<tZOR> Other_ = std::make_unique<tZOR>();
};

TEST_F(tRunLimitsTest, AnInterruptStopsEveryKindOfLongRunUncaught) {
    // 7919 shares no factor with 100000, so big holds each number from 0 to 99999 once, out of
    // order (big[1] is 7919, big[13] is 2947), which gives the sort real work.
    ASSERT_EQ(RunMessage(*Engine_, u"var big = [], tree = [];"
                                   u"for (var i = 0; i < 100000; i++) {"
                                   u"  big[i] = (i * 7919) % 100000; tree[i] = [i, 'x', [i]]; }"),
              "no error");
    // The runs are long in different ways: plain loops, about 2^60 calls never nested deeper than
    // about 60, a native sort calling back into script, and native saving of a large structure.
    for (const char16_t* script :
         {u"while (true) {}", u"var caught = 0; try { for (;;); } catch (e) { caught = 1; }",
          u"function grow(n) { return n == 0 ? 1 : grow(n - 1) + grow(n - 1); } grow(60);",
          u"try { big.sort(function(a, b) { return a < b; }); } catch (e) { caught = 2; }",
          u"for (;;) tree.saveStruct('out');"}) {
        EXPECT_EQ(RunInterrupted(*Engine_, script), Text(ZORScriptInterrupted))
            << ZOREncodeUtf8(script);
        EXPECT_EQ(RunMessage(*Engine_, u"var after = 1; for (var i = 0; i < 10000; i++) after++;"),
                  "no error");
        EXPECT_EQ(ZORTestEvaluate(*Engine_, u"after"), "10001");
    }
    // The catch blocks would have set 1 or 2, so 0 shows that neither ran.
    EXPECT_EQ(ZORTestEvaluate(*Engine_, u"caught"), "0");
}

TEST_F(tRunLimitsTest, AnInterruptWhileNothingRunsStopsNothing) {
    Engine_->Interrupt();
    EXPECT_EQ(RunMessage(*Engine_, u"var n = 0; for (var i = 0; i < 100000; i++) n++;"),
              "no error");
    EXPECT_EQ(ZORTestEvaluate(*Engine_, u"n"), "100000");
}

// Each engine has its own budget: spending one stops no other engine, and a new budget
// makes the engine usable again.
TEST_F(tRunLimitsTest, TheBudgetBelongsToItsEngine) {
    Engine_->SetExecutionBudget(10000);
    const char16_t* loop = u"var n = 0; while (n < 20000) n++;";
    EXPECT_EQ(RunMessage(*Engine_, loop), Text(ZORExecutionBudgetExhausted));
    EXPECT_LT(Engine_->ExecutionBudgetLeft(), 0);
    EXPECT_EQ(RunMessage(*Other_, loop), "no error");
    // A spent budget stays spent, so even a trivial script fails until a new one is set.
    EXPECT_EQ(RunMessage(*Engine_, u"var m = 0;"), Text(ZORExecutionBudgetExhausted));
    Engine_->SetExecutionBudget(30000);
    EXPECT_EQ(RunMessage(*Engine_, loop), "no error");
    // The loop makes 20000 passes, so these two bounds say it cost at least 20000 units and fewer
    // than 25000.
    EXPECT_GT(Engine_->ExecutionBudgetLeft(), 5000);
    EXPECT_LT(Engine_->ExecutionBudgetLeft(), 10001);
    // Zero lifts the limit, and the amount left then reads as the largest int64_t.
    Engine_->SetExecutionBudget(0);
    EXPECT_EQ(Engine_->ExecutionBudgetLeft(), INT64_MAX);
}

} // namespace
