// Member reads on a custom object: with the name's hint, and without (hash computed each time).
#include "objects/custom_object.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct tLookupFixture {
    // An object of 2^hashbits buckets holding `members` integer members named "member<i>".
    // Members are made through their name blocks, as compiled code and native classes do, so
    // the table shares the blocks the reads pass.
    tLookupFixture(int hashbits, int members)
        : Object(tZORObjectRef<tZORCustomObject>::Adopt(new tZORCustomObject(hashbits))) {
        for (int i = 0; i < members; ++i) {
            std::u16string text = u"member";
            for (char c : std::to_string(i))
                text += char16_t(c);
            Names.emplace_back(text.c_str());
            tZORVariant value(int64_t{i});
            if (Object->MemberSetByBlock(ZOR_MF_CREATE, Names.back().Block(), &value, nullptr)
                    .Failed()) {
                throw std::runtime_error("member set failed");
            }
        }
    }

    tZORObjectRef<tZORCustomObject> Object;
    std::vector<tZORStringRef> Names;
};

// Reads every member in turn, as a script touching several members of one object would.
void ReadAll(benchmark::State& state, bool useHint) {
    tLookupFixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint32_t> hints(fixture.Names.size(), 0);
    tZORVariant result;
    for (auto _ : state) {
        for (size_t i = 0; i < fixture.Names.size(); ++i) {
            tZORResult r =
                fixture.Object->MemberGet(0, fixture.Names[i].Text(), useHint ? &hints[i] : nullptr,
                                          &result, fixture.Object.Get());
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixture.Names.size()));
}

void BM_MemberGetWithHint(benchmark::State& state) {
    ReadAll(state, true);
}
void BM_MemberGetWithoutHint(benchmark::State& state) {
    ReadAll(state, false);
}

// Arguments: hash bits, member count. An instance (8 buckets) with a handful and with a
// crowded table; the global object (128 buckets) with a hundred names.
BENCHMARK(BM_MemberGetWithHint)->Args({3, 6})->Args({3, 24})->Args({7, 100});
BENCHMARK(BM_MemberGetWithoutHint)->Args({3, 6})->Args({3, 24})->Args({7, 100});

} // namespace
