// Micro-benchmarks of strings: block allocation, appending in a loop, interning and hashing.
#include "values/string_block.h"
#include "values/string_map.h"
#include "values/variant_operators.h"

#include <zor2/variant.h>

#include <benchmark/benchmark.h>

namespace {

// Keeps the string heap alive between iterations, as a running engine does.
const tZORStringRef HeapKeeper(u"keeps the heap set up");

void BM_ShortStringCreate(benchmark::State& state) {
    for (auto _ : state) {
        tZORStringRef s(u"short");
        benchmark::DoNotOptimize(s.Block());
    }
}

// Builds a string of state.range(0) pieces with s += piece: amortised linear when in place.
void BM_StringAppendLoop(benchmark::State& state) {
    tZORVariant piece(u"0123456789");
    for (auto _ : state) {
        tZORVariant s(u"");
        for (int64_t i = 0; i < state.range(0); ++i)
            ZORAdd(s, piece);
        benchmark::DoNotOptimize(s.AsStringBlock());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HandleAppendLoop(benchmark::State& state) {
    for (auto _ : state) {
        tZORStringRef s;
        for (int64_t i = 0; i < state.range(0); ++i)
            s.Append(u"0123456789", 10);
        benchmark::DoNotOptimize(s.Block());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_InternHit(benchmark::State& state) {
    ZORStringMapAddRef();
    tZORStringRef name(u"someMemberName");
    tZORStringRef interned = ZORInternString(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(ZORInternString(name).Block());
    ZORStringMapRelease();
}

void BM_BlockHash(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(BlockHash(u"someMemberName"));
}

} // namespace

BENCHMARK(BM_ShortStringCreate);
BENCHMARK(BM_StringAppendLoop)->Range(16, 1 << 16);
BENCHMARK(BM_HandleAppendLoop)->Range(16, 1 << 16);
BENCHMARK(BM_InternHit);
BENCHMARK(BM_BlockHash);
