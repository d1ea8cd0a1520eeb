// Entering an engine: what every run, evaluation, compilation and call from C++ goes through.
#pragma once

#include "engine/engine_core.h"
#include "library/array_instance.h"
#include "vm/run_limits.h"

#include <utility>

// Runs body() inside the engine: ZOREngineEnded once it has ended, else the floating-point
// state masked, the memory reserve kept, the run charged to the engine's limits, and running
// out of memory turned into ZORInsufficientMem. Answers what body() answers.
template <class F> decltype(auto) ZOREnterEngine(tZOREngineCore& engine, F&& body) {
    const tZORRunLimits::tRunScope run(engine.EnterRun());
    return ZORWithMemoryCheck(std::forward<F>(body));
}
