// Arrays: making them, element access by index and by element name, pushing, and sorting.
#include "library/array.h"
#include "library/array_class.h"

#include <zor2/exceptions.h>

#include <benchmark/benchmark.h>

#include <random>

namespace {

tZORObjectRef<> ArrayOfRandomIntegers(int64_t n) {
    tZORObjectRef<> array = NewArrayObject();
    std::mt19937 random(1);
    for (int64_t i = 0; i < n; ++i) {
        tZORVariant value(static_cast<int64_t>(random() % 1000000));
        ZORThrowFromResult(
            array->MemberSetByIndex(0, static_cast<int32_t>(i), &value, array.Get()));
    }
    return array;
}

void Sort(benchmark::State& state, tZORVariant mode, bool stable) {
    for (auto _ : state) {
        state.PauseTiming();
        tZORObjectRef<> array = ArrayOfRandomIntegers(state.range(0));
        state.ResumeTiming();
        tZORVariant stability(stable);
        tZORVariant* args[] = {&mode, &stability};
        ZORThrowFromResult(array->FuncCall(0, u"sort", nullptr, nullptr, 2, args, array.Get()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// A new empty array, as literals, rest parameters and split make them.
static void BM_ArrayCreate(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(NewArrayObject());
}
BENCHMARK(BM_ArrayCreate);

// The same set-up copying every class member into a plain object: what sharing saves.
static void BM_ArrayCreateCopyingMembers(benchmark::State& state) {
    auto klass = tZORObjectRef<tZORArrayClass>::Adopt(new tZORArrayClass);
    for (auto _ : state) {
        auto object = tZORObjectRef<>::Adopt(new tZORCustomObject(3));
        ZORThrowFromResult(klass->FuncCall(0, nullptr, nullptr, nullptr, 0, nullptr, object.Get()));
        benchmark::DoNotOptimize(object.Get());
    }
}
BENCHMARK(BM_ArrayCreateCopyingMembers);

// A new array and one method call on it (the first touch copies that member in).
static void BM_ArrayCreateAndAdd(benchmark::State& state) {
    tZORVariant value(int64_t{1});
    tZORVariant* args[] = {&value};
    for (auto _ : state) {
        tZORObjectRef<> array = NewArrayObject();
        ZORThrowFromResult(array->FuncCall(0, u"add", nullptr, nullptr, 1, args, array.Get()));
    }
}
BENCHMARK(BM_ArrayCreateAndAdd);

static void BM_ArrayReadByIndex(benchmark::State& state) {
    tZORObjectRef<> array = ArrayOfRandomIntegers(1024);
    tZORVariant result;
    int32_t i = 0;
    for (auto _ : state) {
        ZORThrowFromResult(array->MemberGetByIndex(0, i++ & 1023, &result, array.Get()));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ArrayReadByIndex);

static void BM_ArrayWriteByIndex(benchmark::State& state) {
    tZORObjectRef<> array = ArrayOfRandomIntegers(1024);
    tZORVariant value(int64_t{7});
    int32_t i = 0;
    for (auto _ : state) {
        ZORThrowFromResult(array->MemberSetByIndex(0, i++ & 1023, &value, array.Get()));
    }
}
BENCHMARK(BM_ArrayWriteByIndex);

// An element reached by its name text ("517"): the index-name check and the routing.
static void BM_ArrayReadByElementName(benchmark::State& state) {
    tZORObjectRef<> array = ArrayOfRandomIntegers(1024);
    tZORVariant result;
    for (auto _ : state) {
        ZORThrowFromResult(array->MemberGet(0, u"517", nullptr, &result, array.Get()));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ArrayReadByElementName);

static void BM_ArrayPush(benchmark::State& state) {
    tZORVariant value(int64_t{1});
    tZORVariant* args[] = {&value};
    for (auto _ : state) {
        state.PauseTiming();
        tZORObjectRef<> array = NewArrayObject();
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            ZORThrowFromResult(array->FuncCall(0, u"push", nullptr, nullptr, 1, args, array.Get()));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ArrayPush);

static void BM_ArraySortAscending(benchmark::State& state) {
    Sort(state, tZORVariant(u"+"), false);
}
BENCHMARK(BM_ArraySortAscending)->Arg(1000)->Arg(100000);

static void BM_ArraySortStable(benchmark::State& state) {
    Sort(state, tZORVariant(u"+"), true);
}
BENCHMARK(BM_ArraySortStable)->Arg(1000)->Arg(100000);

static void BM_ArraySortByStringForm(benchmark::State& state) {
    Sort(state, tZORVariant(u"a"), false);
}
BENCHMARK(BM_ArraySortByStringForm)->Arg(1000);

// A class member read by name with the name's hint, as compiled code reads `a.count`.
static void BM_ArrayReadClassMember(benchmark::State& state) {
    tZORObjectRef<> array = ArrayOfRandomIntegers(16);
    tZORStringRef name(u"count");
    tZORVariant result;
    for (auto _ : state) {
        ZORThrowFromResult(array->MemberGet(0, name.Text(), name.HintSlot(), &result, array.Get()));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ArrayReadClassMember);

// The same read on an object that received copies of the class members: the reference for
// what sharing costs per named access.
static void BM_CopiedInstanceReadClassMember(benchmark::State& state) {
    auto klass = tZORObjectRef<tZORArrayClass>::Adopt(new tZORArrayClass);
    auto object = tZORObjectRef<>::Adopt(new tZORCustomObject(3));
    ZORThrowFromResult(klass->FuncCall(0, nullptr, nullptr, nullptr, 0, nullptr, object.Get()));
    tZORStringRef name(u"count");
    tZORVariant result;
    for (auto _ : state) {
        ZORThrowFromResult(
            object->MemberGet(0, name.Text(), name.HintSlot(), &result, object.Get()));
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_CopiedInstanceReadClassMember);
