// The limits on one engine's running scripts: the execution budget, the interrupt request and
// the memory cap.
#pragma once

#include <atomic>
#include <cstdint>

// Steps are charged by the thread running the engine's scripts: every script call and every
// backward jump costs one. The counter runs down a slice of at most ZOR_STEPS_PER_SLICE steps;
// only when a slice is used up does the slow path look at the interrupt request and take the
// next slice from the budget, so neither costs anything on the fast path.
inline constexpr int64_t ZOR_STEPS_PER_SLICE = 4096;

class tZORRunLimits;
// The slice counter of the engine charged for the code this thread runs (ZORChargedLimits):
// the engine whose RunScript or EvaluateExpression runs, so code of another engine that a run
// calls counts as the run's; code called outside any run is charged to its own engine. An
// engine keeps its count itself while it is not charged. An inline thread-local of its own, so
// that charging a step is one decrement of a fixed place.
inline constinit thread_local int64_t ZORStepsLeft = 0;
inline constinit thread_local tZORRunLimits* ZORChargedLimits = nullptr;

class tZORRunLimits {
public:
    tZORRunLimits() = default;
    ~tZORRunLimits();
    tZORRunLimits(const tZORRunLimits&) = delete;
    tZORRunLimits& operator=(const tZORRunLimits&) = delete;

    // Charges one step to the engine charged on this thread; raises
    // ZORExecutionBudgetExhausted or ZORScriptInterrupted.
    static void ChargeStep() {
        if (__builtin_expect(--ZORStepsLeft < 0, 0)) ZORChargedLimits->SliceUsedUp();
    }
    // Makes an engine the one charged on this thread while the scope lasts, when Charge is
    // called; the one charged before is charged again afterwards.
    class tChargeScope {
    public:
        tChargeScope() = default;
        ~tChargeScope() {
            if (__builtin_expect(Switched_, 0)) tZORRunLimits::Charge(Previous_);
        }
        tChargeScope(const tChargeScope&) = delete;
        tChargeScope& operator=(const tChargeScope&) = delete;
        [[gnu::noinline]] void Charge(tZORRunLimits& limits);

    private:
        bool Switched_ = false;
        tZORRunLimits* Previous_;
    };
    // Raises ZORScriptInterrupted when the charged engine was asked to stop; for long loops
    // of native code, which run no script steps.
    static void PollInterrupt() {
        tZORRunLimits* const charged = ZORChargedLimits;
        if (charged && charged->InterruptRequested_.load(std::memory_order_relaxed))
            charged->TakeInterrupt();
    }
    // True once the run may not go on (budget spent or interrupted): try blocks catch nothing.
    bool IsStopping() const { return BudgetSpent_ || Interrupted_; }
    // True from an interrupt taken until the next outermost run starts.
    bool WasInterrupted() const { return Interrupted_; }

    // steps > 0 sets a new budget; 0 (or less) turns the budget off.
    void SetExecutionBudget(int64_t steps);
    // Steps left while the budget is on; negative once spent.
    int64_t ExecutionBudgetLeft() const;

    // bytes > 0 caps the bytes the meter counts (values/memory_meter.h) while this engine is
    // charged; 0 (or less) lifts the cap.
    void SetMemoryLimit(int64_t bytes);
    int64_t MemoryLimit() const { return MemoryLimit_; }

    // Asks the running script to stop at its next step; safe from any thread at any time.
    void Interrupt() { InterruptRequested_.store(true, std::memory_order_relaxed); }

    // One run of the engine (RunScript, EvaluateExpression): the engine is charged while it
    // lasts. The start of its outermost run drops an earlier interrupt: a request while
    // nothing runs stops nothing.
    class tRunScope {
    public:
        explicit tRunScope(tZORRunLimits& limits);
        ~tRunScope() { --Limits_.RunDepth_; }
        tRunScope(const tRunScope&) = delete;
        tRunScope& operator=(const tRunScope&) = delete;

    private:
        tZORRunLimits& Limits_;
        tChargeScope Charged_;
    };

private:
    [[gnu::noinline, gnu::cold]] void SliceUsedUp();
    // The slice counter: the thread's while this engine is charged there, else its own.
    int64_t& Slice() { return ZORChargedLimits == this ? ZORStepsLeft : SliceLeft_; }
    const int64_t& Slice() const { return ZORChargedLimits == this ? ZORStepsLeft : SliceLeft_; }
    // Makes `limits` (possibly null) the engine charged on this thread.
    static void Charge(tZORRunLimits* limits);
    [[noreturn, gnu::noinline, gnu::cold]] void TakeInterrupt();

    int64_t SliceLeft_ = ZOR_STEPS_PER_SLICE; // steps that pass before the slow path (see Slice)
    int64_t Reserve_ = 0;                     // budget steps not yet in the slice
    bool BudgetOn_ = false;
    bool BudgetSpent_ = false;
    bool Interrupted_ = false;
    int32_t RunDepth_ = 0;
    int64_t MemoryLimit_ = 0;
    std::atomic<bool> InterruptRequested_{false};
};
