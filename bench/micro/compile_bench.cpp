// Compile speed: lexing and whole compilation of generated scripts, which must grow linearly.
#include "compiler/compile_variables.h"
#include "compiler/lexer.h"
#include "compiler/lexer_host.h"

#include <zor2/engine.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// A script of `lines` lines mixing declarations, calls, literals, control flow and functions.
std::u16string GeneratedScript(int64_t lines) {
    // Each shape takes exactly two %d, the line index and a small value, which the snprintf below
    // relies on; %%[ comes out as %[. Names such as a and total are never declared, as the text is
    // only lexed or compiled, not run.
    static const char* const shapes[] = {
        "var v%d = a + %d * (b - c) / 2;",
        "if (v%d > %d) { f(v, \"text\", [1, 2, 3]); } else g.h = %%[k: 1];",
        "for (var i = 0; i < %d; i++) total += i * %d;",
        "function fn%d(x, y = %d) { return x + y; }",
        "s = @\"value &v%d; of %d\";",
        "while (n%d < %d) { n++; if (n == 5) break; }",
    };
    constexpr int shapeCount = sizeof(shapes) / sizeof(shapes[0]);
    std::u16string text;
    char line[128];
    for (int64_t i = 0; i < lines; ++i) {
        const int n = static_cast<int>(i);
        // Index 100 takes shape 100 % 6 = 4 with the values 100 and 100 % 97 = 3, giving s =
        // @"value &v100; of 3";. The filled shapes stay well under 128 characters, so none is cut.
        std::snprintf(line, sizeof line, shapes[i % shapeCount], n, n % 97);
        for (const char* p = line; *p; ++p)
            text += static_cast<char16_t>(*p);
        text += u'\n';
    }
    return text;
}

// Drops errors and hands out one set of compile variables, which it owns, so it must outlive the
// lexers built on it.
class tNullLexerHost : public iZORLexerHost {
public:
    void ReportError(const tZORStringRef&) override {}
    tZORCompileVariables& CompileVariables() override { return Variables_; }
    void MarkConditionalCompilation() override {}

private:
    tZORCompileVariables Variables_;
};

void BM_LexScript(benchmark::State& state) {
    tZORScriptText text(GeneratedScript(state.range(0)));
    tNullLexerHost host;
    for (auto _ : state) {
        tZORLexer lexer(host, text, false, false); // reads the text in place, gives it back
        int32_t value;
        int64_t tokens = 0;
        while (lexer.NextToken(value))
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    // Gives the linear fit its N in script lines, for the runs of 1000, 10000 and 100000 lines.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LexScript)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_CompileScript(benchmark::State& state) {
    const std::u16string text = GeneratedScript(state.range(0));
    tZOR engine;
    // The compiled script is a temporary, so its destruction is timed too; the engine is made
    // once, outside the timing.
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.Compile(text.c_str(), u"generated"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CompileScript)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
