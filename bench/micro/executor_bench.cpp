// The interpreter loop on compiled scripts: recursive calls, an integer loop, method calls.
#include <zor2/engine.h>
#include <zor2/exceptions.h>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// One script compiled once; each run calls its top-level code on the global object of an
// engine of its own.
class tCompiledScript {
public:
    explicit tCompiledScript(const char16_t* text) : Script_(Engine_.Compile(text, u"bench")) {}
    void Run() { Script_.Run(); }
    int64_t Result() {
        tZORVariant value;
        // A top-level var of the script is a member of the global object, so result is read there
        // by name.
        if (Engine_.GetGlobal()->MemberGet(0, u"result", nullptr, &value, nullptr).Failed())
            throw std::runtime_error("no result");
        return value.ToInteger();
    }

private:
    tZOR Engine_;
    tZORCompiledScript Script_; // goes before its engine
};

// The engine keeps its globals between runs, so each script has to set result anew. The check is
// inside the timed loop, once per run.
void RunScript(benchmark::State& state, const char16_t* text, int64_t expected) {
    tCompiledScript script(text);
    for (auto _ : state) {
        script.Run();
        if (script.Result() != expected) state.SkipWithError("wrong result");
    }
}

// With fib(0) = 0 and fib(1) = 1, fib(25) is 75025, reached through 242785 calls.
void BM_RecursiveCalls(benchmark::State& state) {
    RunScript(state,
              u"function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }"
              u"var result = fib(25);",
              75025);
}
BENCHMARK(BM_RecursiveCalls)->Unit(benchmark::kMillisecond);

void BM_IntegerLoop(benchmark::State& state) {
    // i * 3 % 7 cycles through 0, 3, 6, 2, 5, 1, 4, which sum to 21. A million iterations are
    // 142857 full cycles and one more term of 0: 142857 * 21 = 2999997.
    RunScript(state, u"var result = 0; for (var i = 0; i < 1000000; i++) { result += i * 3 % 7; }",
              2999997);
}
BENCHMARK(BM_IntegerLoop)->Unit(benchmark::kMillisecond);

void BM_LocalIntegerLoop(benchmark::State& state) {
    // The same sum with s and i local to a function, so the difference from BM_IntegerLoop shows
    // what global variables cost.
    RunScript(state,
              u"function sum() { var s = 0; for (var i = 0; i < 1000000; i++) { s += i * 3 % 7; } "
              u"return s; }"
              u"var result = sum();",
              2999997);
}
BENCHMARK(BM_LocalIntegerLoop)->Unit(benchmark::kMillisecond);

void BM_MethodCalls(benchmark::State& state) {
    // Each run makes a new Counter, so count starts at 0; 100000 rounds of 0 + 1 + 2 give 300000.
    RunScript(state,
              u"class Counter { var count = 0; function Counter() {} function add(n) { count += n; "
              u"return count; } }"
              u"var c = new Counter(); for (var i = 0; i < 300000; i++) c.add(i % 3); var result = "
              u"c.count;",
              300000);
}
BENCHMARK(BM_MethodCalls)->Unit(benchmark::kMillisecond);

} // namespace
