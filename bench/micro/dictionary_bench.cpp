// Dictionaries: making and dropping one, entry writes and reads, saveStruct text, deep copies.
#include "library/dictionary.h"
#include "library/structured_data.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The reference goes out of scope at the end of each iteration, so the drop is timed with the
// creation.
void MakeAndRelease(benchmark::State& state) {
    for (auto _ : state) {
        tZORObjectRef<> dictionary = NewDictionaryObject();
        benchmark::DoNotOptimize(dictionary.Get());
    }
}
BENCHMARK(MakeAndRelease);

// KeyNames(3) gives key0, key1 and key2. Callers build the names before their timed loop, so the
// same hint slots serve each iteration.
std::vector<tZORStringRef> KeyNames(int count) {
    std::vector<tZORStringRef> names;
    for (int i = 0; i < count; ++i) {
        std::u16string text = u"key";
        for (char c : std::to_string(i))
            text += char16_t(c);
        names.emplace_back(text.c_str());
    }
    return names;
}

// Fills a new dictionary with `range(0)` integer entries and reads each back.
void WriteAndReadEntries(benchmark::State& state) {
    std::vector<tZORStringRef> names = KeyNames(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tZORObjectRef<> dictionary = NewDictionaryObject();
        tZORVariant value(int64_t{1}), result;
        for (const tZORStringRef& name : names) {
            (void)dictionary->MemberSet(ZOR_MF_CREATE, name.Text(), name.HintSlot(), &value,
                                        dictionary.Get());
        }
        // Reads start once all entries are in, so each lookup meets the dictionary at its full 4
        // or 64 entries.
        for (const tZORStringRef& name : names) {
            (void)dictionary->MemberGet(0, name.Text(), name.HintSlot(), &result, dictionary.Get());
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(WriteAndReadEntries)->Arg(4)->Arg(64);

// A tree of dictionaries: `fanout` entries per level, `depth` levels, integers at the leaves.
tZORObjectRef<> Tree(int fanout, int depth, const std::vector<tZORStringRef>& names) {
    // Recurses until depth is 1, where the values are the integers 0 to fanout - 1. names is
    // indexed unchecked, so it needs at least fanout entries. Tree(8, 4) makes 1 + 8 + 64 + 512 =
    // 585 dictionaries holding 8 * 512 = 4096 integers.
    tZORObjectRef<> node = NewDictionaryObject();
    for (int i = 0; i < fanout; ++i) {
        tZORVariant value(int64_t{i});
        // Declared outside the if so that the subtree is still held when MemberSet stores it.
        tZORObjectRef<> child;
        if (depth > 1) {
            child = Tree(fanout, depth - 1, names);
            value = tZORVariant(child.Get(), child.Get());
        }
        (void)node->MemberSet(ZOR_MF_CREATE, names[i].Text(), names[i].HintSlot(), &value,
                              node.Get());
    }
    return node;
}

// Only adds up lengths, so the benchmark measures the making of the text and not its storage or
// output.
class tDiscardingSink final : public tZORStructuredTextSink {
public:
    void Write(const char16_t*, size_t length) override { Length += length; }
    size_t Length = 0;
};

void SaveStructText(benchmark::State& state) {
    std::vector<tZORStringRef> names = KeyNames(8);
    tZORObjectRef<> tree = Tree(8, 4, names);
    for (auto _ : state) {
        tDiscardingSink sink;
        ZORWriteStructuredText(tree.Get(), sink);
        benchmark::DoNotOptimize(sink.Length);
    }
}
BENCHMARK(SaveStructText);

void AssignStructCopy(benchmark::State& state) {
    std::vector<tZORStringRef> names = KeyNames(8);
    tZORObjectRef<> tree = Tree(8, 4, names);
    // Kept across iterations: from the second one on, the assignment goes into a dictionary that
    // already holds the previous copy.
    tZORObjectRef<> copy = NewDictionaryObject();
    for (auto _ : state) {
        ZORAssignDictionaryStruct(static_cast<tZORCustomObject*>(copy.Get()), tree.Get());
    }
}
BENCHMARK(AssignStructCopy);

} // namespace
