// Entering an engine: what every run, evaluation, compilation and call from C++ goes through.
#pragma once

#include "engine/engine_core.h"
#include "errors/kept_silent.h"
#include "library/array_instance.h"
#include "vm/run_limits.h"

#include <type_traits>
#include <utility>

// Runs body() inside the engine: ZOREngineEnded once it has ended, else the floating-point
// state masked, the memory reserve kept, the run charged to the engine's limits, and running
// out of memory turned into ZORInsufficientMem. Answers what body() answers. An exit request
// kept from a finalizer (errors/kept_silent.h) ends the run, winning over an error.
template <class F> decltype(auto) ZOREnterEngine(tZOREngineCore& engine, F&& body) {
    const tZORRunLimits::tRunScope run(engine.EnterRun());
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            ZORWithMemoryCheck(std::forward<F>(body));
            ZORRaiseKeptSilent();
        } else {
            decltype(auto) answer = ZORWithMemoryCheck(std::forward<F>(body));
            ZORRaiseKeptSilent();
            return answer;
        }
    } catch (...) {
        ZORRaiseKeptSilent();
        throw;
    }
}
