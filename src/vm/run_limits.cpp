// The execution budget's slices, the interrupt request and the memory cap of one engine.
#include "vm/run_limits.h"

#include "errors/kept_silent.h"
#include "values/memory_meter.h"

#include <zor2/exceptions.h>

#include <algorithm>

tZORRunLimits::~tZORRunLimits() {
    if (ZORChargedLimits == this) Charge(nullptr);
}

void tZORRunLimits::Charge(tZORRunLimits* limits) {
    if (ZORChargedLimits) ZORChargedLimits->SliceLeft_ = ZORStepsLeft;
    ZORChargedLimits = limits;
    if (limits) ZORStepsLeft = limits->SliceLeft_;
    ZORSetMemoryCap(limits ? limits->MemoryLimit_ : 0);
}

void tZORRunLimits::tChargeScope::Charge(tZORRunLimits& limits) {
    Previous_ = ZORChargedLimits;
    Switched_ = true;
    tZORRunLimits::Charge(&limits);
}

void tZORRunLimits::SliceUsedUp() {
    ZORRaiseIfSilentKept();
    if (Interrupted_ || InterruptRequested_.load(std::memory_order_relaxed)) TakeInterrupt();
    if (!BudgetOn_) {
        Slice() = ZOR_STEPS_PER_SLICE;
        return;
    }
    if (Reserve_ > 0) {
        const int64_t slice = std::min(Reserve_, ZOR_STEPS_PER_SLICE);
        Reserve_ -= slice;
        Slice() = slice - 1; // this step is the slice's first
        return;
    }
    // Every later step comes here again and raises again, until a new budget is set.
    BudgetSpent_ = true;
    Slice() = 0;
    ZORThrowError(ZORExecutionBudgetExhausted);
}

void tZORRunLimits::TakeInterrupt() {
    if (BudgetOn_ && Slice() > 0) Reserve_ += Slice(); // steps not taken stay in the budget
    InterruptRequested_.store(false, std::memory_order_relaxed);
    Interrupted_ = true;
    Slice() = 0; // every later step of this run raises again
    ZORThrowError(ZORScriptInterrupted);
}

void tZORRunLimits::SetExecutionBudget(int64_t steps) {
    BudgetOn_ = steps > 0;
    BudgetSpent_ = false;
    Reserve_ = BudgetOn_ ? steps : 0;
    Slice() = BudgetOn_ ? 0 : ZOR_STEPS_PER_SLICE;
}

void tZORRunLimits::SetMemoryLimit(int64_t bytes) {
    MemoryLimit_ = bytes > 0 ? bytes : 0;
    if (ZORChargedLimits == this) ZORSetMemoryCap(MemoryLimit_);
}

int64_t tZORRunLimits::ExecutionBudgetLeft() const {
    if (!BudgetOn_) return INT64_MAX;
    if (BudgetSpent_) return -1;
    return Reserve_ + std::max<int64_t>(Slice(), 0);
}

tZORRunLimits::tRunScope::tRunScope(tZORRunLimits& limits) : Limits_(limits) {
    if (ZORChargedLimits != &limits) Charged_.Charge(limits);
    if (Limits_.RunDepth_++ > 0) return;
    Limits_.InterruptRequested_.store(false, std::memory_order_relaxed);
    if (Limits_.Interrupted_) {
        Limits_.Interrupted_ = false;
        Limits_.Slice() = 0; // the next step takes a fresh slice
    }
}
