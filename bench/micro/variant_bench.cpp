// Micro-benchmarks of variant copies and of the operators' integer, real and string paths.
#include <zor2/variant.h>

#include "values/variant_operators.h"

#include <benchmark/benchmark.h>

namespace {

// Copy-constructs and destroys a variant of the given content, and copy-assigns it.
void CopyAndAssign(benchmark::State& state, const tZORVariant& source) {
    // Lives through the whole loop, so from the second iteration on the assignment replaces an
    // earlier value of the same kind.
    tZORVariant target;
    for (auto _ : state) {
        tZORVariant copy(source);
        benchmark::DoNotOptimize(copy);
        target = copy;
        // Makes the compiler treat memory as read and changed here, which hinders it from merging
        // the assignments of successive iterations.
        benchmark::ClobberMemory();
    }
}

void BM_VariantCopyInteger(benchmark::State& state) {
    CopyAndAssign(state, tZORVariant(int64_t{42}));
}
void BM_VariantCopyReal(benchmark::State& state) {
    CopyAndAssign(state, tZORVariant(2.5));
}
void BM_VariantCopyString(benchmark::State& state) {
    CopyAndAssign(state, tZORVariant(u"a string value"));
}
void BM_VariantCopyOctet(benchmark::State& state) {
    // Passed with an explicit length of 3, as the bytes have no terminator.
    const uint8_t bytes[] = {1, 2, 3};
    CopyAndAssign(state, tZORVariant(bytes, 3));
}

void BM_IntegerAdd(benchmark::State& state) {
    // The sum carries over between iterations: it is k after k additions, and both operands stay
    // integers.
    tZORVariant sum(int64_t{0}), one(int64_t{1});
    for (auto _ : state) {
        ZORAdd(sum, one);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_MixedAdd(benchmark::State& state) {
    // A real left operand and an integer right one: the sum goes from 0.5 to 1.5, 2.5 and so on,
    // so the operands stay mixed.
    tZORVariant sum(0.5), one(int64_t{1});
    for (auto _ : state) {
        ZORAdd(sum, one);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_IntegerLessThan(benchmark::State& state) {
    tZORVariant a(int64_t{1}), b(int64_t{2});
    for (auto _ : state)
        benchmark::DoNotOptimize(ZORLessThan(a, b));
}

void BM_StringEquals(benchmark::State& state) {
    // Built separately from equal text, so no differing character can end the comparison early.
    tZORVariant a(u"member name"), b(u"member name");
    for (auto _ : state)
        benchmark::DoNotOptimize(ZOREquals(a, b));
}

} // namespace

BENCHMARK(BM_VariantCopyInteger);
BENCHMARK(BM_VariantCopyReal);
BENCHMARK(BM_VariantCopyString);
BENCHMARK(BM_VariantCopyOctet);
BENCHMARK(BM_IntegerAdd);
BENCHMARK(BM_MixedAdd);
BENCHMARK(BM_IntegerLessThan);
BENCHMARK(BM_StringEquals);
