// Array sorting: the orderings, mode selection, stability, comparison functions, and safety with
// comparisons that throw or contradict themselves.
#include "library/array_test_support.h"

#include "library/array_sort_algorithms.h"

#include <algorithm>
#include <random>

namespace {

using V = tZORVariant;
using Texts = std::vector<std::u16string>;

const V Void;

// Builds the array through its own "add" method, sorts it with the given arguments and returns the
// elements as text with their types, so that 9 and "9" stay distinct in the expected lists.
Texts Sorted(std::vector<V> elements, std::vector<V> arguments) {
    auto a = MakeArray();
    for (const V& element : elements)
        Call(a.Get(), u"add", {element});
    EXPECT_TRUE(Call(a.Get(), u"sort", std::move(arguments)).IsVoid());
    return Described(a.Get());
}

// With "+" two strings compare as text, so "10" comes before "9"; with "0" they compare as
// numbers, 9 before 10, and "x" comes first. With "a" even integers compare as text: 10, 100, 9.
// Void sorts before any text there, and "B" before "b" by character code.
TEST(ArraySort, BuiltInOrderings) {
    struct {
        const char16_t* Mode;
        std::vector<V> Elements;
        Texts Expected;
    } cases[] = {
        {u"+",
         {V(10), V(9), V(u"b"), V(u"a")},
         {u"(string)\"a\"", u"(string)\"b\"", u"(int)9", u"(int)10"}},
        {u"-", {V(1), V(3.5), V(2)}, {u"(real)3.5", u"(int)2", u"(int)1"}},
        {u"0",
         {V(u"10"), V(u"9"), V(u"x")},
         {u"(string)\"x\"", u"(string)\"9\"", u"(string)\"10\""}},
        {u"+",
         {V(u"10"), V(u"9"), V(u"x")},
         {u"(string)\"10\"", u"(string)\"9\"", u"(string)\"x\""}},
        {u"9",
         {V(u"10"), V(u"9"), V(u"x")},
         {u"(string)\"10\"", u"(string)\"9\"", u"(string)\"x\""}},
        {u"a", {V(10), V(9), V(100)}, {u"(int)10", u"(int)100", u"(int)9"}},
        {u"z", {V(10), V(9), V(100)}, {u"(int)9", u"(int)100", u"(int)10"}},
        {u"a", {V(u"b"), Void, V(u"B")}, {u"(void)", u"(string)\"B\"", u"(string)\"b\""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sorted(c.Elements, {V(c.Mode)}), c.Expected) << U8(c.Mode);
        // No case holds two equal keys, so the stable sort must give exactly the same list.
        EXPECT_EQ(Sorted(c.Elements, {V(c.Mode), V(true)}), c.Expected) << U8(c.Mode) << " stable";
    }
}

TEST(ArraySort, TheModesFirstCharacterPicksTheOrderingAndOthersPickAscending) {
    // These three values tell the orderings apart: by number they give 9, 10, 100, but by text 10,
    // 100, 9.
    const std::vector<V> elements{V(10), V(9), V(100)};
    EXPECT_EQ(Sorted(elements, {V(u"zebra")}), Sorted(elements, {V(u"z")}));
    EXPECT_EQ(Sorted(elements, {V(u"-x")}), Sorted(elements, {V(u"-")}));
    const Texts ascending = Sorted(elements, {});
    EXPECT_EQ(ascending, (Texts{u"(int)9", u"(int)10", u"(int)100"}));
    // The integer 45 equals the character code of "-", but a number is not taken as a character,
    // so it picks ascending like the other values here.
    for (V mode : {V(u"q"), V(u""), Void, V(int64_t{45})}) {
        EXPECT_EQ(Sorted(elements, {mode}), ascending) << U8(Text(ToDebugText(mode)));
    }
    // Only the low 8 bits of the first character count: U+012D ends in 0x2D, "-".
    EXPECT_EQ(Sorted(elements, {V(u"\u012D")}), Sorted(elements, {V(u"-")}));
}

// An object has no real form and an octet no string form. The error names the value and the type
// it could not become, and the array must still hold both elements after the failure.
TEST(ArraySort, ElementsWithoutNumericFormsRaiseTheConversionError) {
    auto object = MakeObject();
    const V objectValue(object.Get());
    uint8_t byte = 7;
    const V octet(&byte, 1);
    struct {
        const char16_t* Mode;
        V Other;
        std::u16string Expected;
    } cases[] = {
        {u"+", objectValue,
         MessageText(ZORVariantConvertError, {ToDebugText(objectValue), u"real"})},
        {u"0", objectValue,
         MessageText(ZORVariantConvertError, {ToDebugText(objectValue), u"real"})},
        {u"a", octet, MessageText(ZORVariantConvertError, {ToDebugText(octet), u"string"})},
    };
    for (const auto& c : cases) {
        auto a = MakeArray({c.Other, V(1)});
        EXPECT_EQ(ErrorOf([&] { Call(a.Get(), u"sort", {V(c.Mode)}); }), c.Expected) << U8(c.Mode);
        EXPECT_EQ(ArrayElementCount(a.Get()), 2);
    }
}

// A deterministic list of n integers in 0 .. range-1.
std::vector<int64_t> RandomIntegers(size_t n, int64_t range, unsigned seed) {
    // The standard fixes the output of this generator for a given seed, and a plain remainder
    // keeps the lists equal across platforms; the standard distributions do not promise that.
    std::mt19937 random(seed);
    std::vector<int64_t> values(n);
    for (int64_t& value : values)
        value = static_cast<int64_t>(random() % range);
    return values;
}

tZORObjectRef<> ArrayOf(const std::vector<int64_t>& values) {
    auto a = MakeArray();
    for (int64_t value : values)
        Call(a.Get(), u"add", {V(value)});
    return a;
}

std::vector<int64_t> Integers(iZORDispatch2* array) {
    std::vector<int64_t> values;
    for (const V& element : Elements(array))
        values.push_back(element.AsInteger());
    return values;
}

TEST(ArraySort, LargeArraysSortAsTheStandardLibrarySortsThem) {
    for (size_t n : {size_t{33}, size_t{1000}, size_t{5000}}) {
        // A range of 5 fills the list with duplicates. The range 2^40 is larger than any 32-bit
        // output, so the remainder changes nothing and repeats are rare.
        for (int64_t range : {int64_t{5}, int64_t{1} << 40}) {
            std::vector<int64_t> values = RandomIntegers(n, range, static_cast<unsigned>(n));
            std::vector<int64_t> expected = values;
            std::sort(expected.begin(), expected.end());
            for (bool stable : {false, true}) {
                auto a = ArrayOf(values);
                Call(a.Get(), u"sort", {V(u"+"), V(stable)});
                EXPECT_EQ(Integers(a.Get()), expected) << n << " " << range << " " << stable;
            }
        }
    }
    // Already sorted and reversed inputs, where a poor pivot choice degrades.
    std::vector<int64_t> rising(20000);
    for (size_t i = 0; i < rising.size(); ++i)
        rising[i] = static_cast<int64_t>(i);
    auto a = ArrayOf(std::vector<int64_t>(rising.rbegin(), rising.rend()));
    Call(a.Get(), u"sort");
    EXPECT_EQ(Integers(a.Get()), rising);
}

TEST(ArraySort, AStableSortByAFunctionKeepsTheOrderOfEqualKeys) {
    // Key: the tens; equal keys must keep their order of arrival.
    std::vector<int64_t> values = RandomIntegers(500, 100, 7);
    // Integer division gives 12 and 17 the same key 1, so neither is less than the other and they
    // must stay in order of arrival. With 500 values and ten keys, ties are common.
    auto byTens = tTestFunction::Make([](V* result, int32_t, V** p, iZORDispatch2*) {
        *result = int64_t{p[0]->AsInteger() / 10 < p[1]->AsInteger() / 10};
        return ZOR_OK;
    });
    std::vector<int64_t> expected = values;
    std::stable_sort(expected.begin(), expected.end(),
                     [](int64_t x, int64_t y) { return x / 10 < y / 10; });
    auto a = ArrayOf(values);
    Call(a.Get(), u"sort", {V(byTens.Get()), V(true)});
    EXPECT_EQ(Integers(a.Get()), expected);
}

TEST(ArraySort, TheFunctionRunsOnItsBoundThisOrItselfAndOnlyForTwoOrMoreElements) {
    auto context = MakeObject();
    std::vector<iZORDispatch2*> thisSeen;
    auto less = tTestFunction::Make([&](V* result, int32_t n, V** p, iZORDispatch2* objthis) {
        thisSeen.push_back(objthis);
        EXPECT_EQ(n, 2);
        *result = int64_t{p[0]->AsInteger() > p[1]->AsInteger()};
        return ZOR_OK;
    });
    // With fewer than two elements there is nothing to compare, so the function is not called, and
    // even a null function object raises no error.
    for (const std::vector<V>& elements : {std::vector<V>{}, std::vector<V>{V(1)}}) {
        Sorted(elements, {V(less.Get())});
        Sorted(elements, {V(static_cast<iZORDispatch2*>(nullptr))});
    }
    EXPECT_EQ(less->Calls, 0);
    // The function answers true when the first value is larger, so the result is descending.
    EXPECT_EQ(Sorted({V(1), V(3), V(2)}, {V(less.Get(), context.Get())}),
              (Texts{u"(int)3", u"(int)2", u"(int)1"}));
    ASSERT_FALSE(thisSeen.empty());
    EXPECT_TRUE(std::all_of(thisSeen.begin(), thisSeen.end(),
                            [&](iZORDispatch2* o) { return o == context.Get(); }));
    thisSeen.clear();
    Sorted({V(1), V(2)}, {V(less.Get())});
    // Two elements need one comparison, so exactly one entry is expected. Without a bound this
    // object, the function receives itself.
    EXPECT_EQ(thisSeen, (std::vector<iZORDispatch2*>{less.Get()}));
    EXPECT_EQ(ErrorOf([&] {
                  Sorted({V(1), V(2)}, {V(static_cast<iZORDispatch2*>(nullptr))});
              }),
              MessageText(ZORNullAccess));
}

TEST(ArraySort, AFailingFunctionEndsTheSortWithItsErrorAndLosesNoElement) {
    std::vector<int64_t> values = RandomIntegers(300, 1000, 3);
    std::vector<int64_t> expected = values;
    std::sort(expected.begin(), expected.end());
    for (bool stable : {false, true}) {
        // A list of 300 takes well over 1500 comparisons, so the failures strike at the very first
        // call, early on and deep in the sort, when elements may be held outside the array.
        for (int failAt : {1, 50, 400, 1500}) {
            int calls = 0;
            auto failing = tTestFunction::Make([&](V* result, int32_t, V** p, iZORDispatch2*) {
                if (++calls == failAt) return ZOR_ERR_ARG_COUNT;
                *result = int64_t{p[0]->AsInteger() < p[1]->AsInteger()};
                return ZOR_OK;
            });
            auto a = ArrayOf(values);
            EXPECT_EQ(ErrorOf([&] {
                          Call(a.Get(), u"sort", {V(failing.Get()), V(stable)});
                      }),
                      MessageText(ZORBadParamCount));
            std::vector<int64_t> after = Integers(a.Get());
            // The order after a failure is left open, so both lists are sorted before comparing. A
            // lost or doubled element would still show.
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, expected) << stable << " " << failAt;
        }
    }
}

TEST(ArraySort, AnInconsistentFunctionKeepsEveryElementExactlyOnce) {
    std::mt19937 coin(11);
    auto random = tTestFunction::Make([&](V* result, int32_t, V**, iZORDispatch2*) {
        *result = static_cast<int64_t>(coin() & 1);
        return ZOR_OK;
    });
    // This function claims that each element comes before the other, and even before itself. A
    // scan that relies on the comparison to stop would then run off the end.
    auto always = tTestFunction::Make([](V* result, int32_t, V**, iZORDispatch2*) {
        *result = int64_t{1};
        return ZOR_OK;
    });
    std::vector<int64_t> values = RandomIntegers(2000, 1 << 20, 5);
    std::vector<int64_t> expected = values;
    std::sort(expected.begin(), expected.end());
    for (tTestFunction* function : {random.Get(), always.Get()}) {
        for (bool stable : {false, true}) {
            auto a = ArrayOf(values);
            Call(a.Get(), u"sort", {V(function), V(stable)});
            std::vector<int64_t> after = Integers(a.Get());
            std::sort(after.begin(), after.end());
            EXPECT_EQ(after, expected) << stable;
        }
    }
}

TEST(ArraySort, AFunctionThatChangesTheArrayCannotDisturbTheSort) {
    std::vector<int64_t> values = RandomIntegers(200, 1000, 9);
    auto a = ArrayOf(values);
    auto meddling = tTestFunction::Make([&](V* result, int32_t, V** p, iZORDispatch2*) {
        // Each comparison empties the array and leaves a lone -1, so the sort has to work on
        // elements it has taken out beforehand.
        Call(a.Get(), u"clear");
        Call(a.Get(), u"add", {V(-1)});
        *result = int64_t{p[0]->AsInteger() < p[1]->AsInteger()};
        return ZOR_OK;
    });
    Call(a.Get(), u"sort", {V(meddling.Get())});
    std::vector<int64_t> expected = values;
    std::sort(expected.begin(), expected.end());
    // The sorted elements go back in front of whatever the array then holds. The last comparison
    // left one -1, which stays at the end because it took no part in the sort.
    expected.push_back(-1);
    EXPECT_EQ(Integers(a.Get()), expected);
}

// The unstable sort never hands the comparison an element outside the range, whatever it
// answers, and both sorts keep every element.
TEST(ArraySortAlgorithms, RandomAnswersStayInsideTheRangeAndKeepEveryElement) {
    for (size_t n : {size_t{2}, size_t{31}, size_t{33}, size_t{700}}) {
        std::vector<int> expected(n);
        for (size_t i = 0; i < n; ++i)
            expected[i] = static_cast<int>(i);
        // Seeding with n makes the answers repeatable, so a failure at one size can be reproduced.
        std::mt19937 coin(static_cast<unsigned>(n));

        std::vector<int> items = expected;
        const int* begin = items.data();
        const int* end = begin + n;
        size_t outside = 0;
        ZORIntroSort(items.data(), n, [&](const int& x, const int& y) {
            // The arguments are references, so their addresses show where the elements lie. A
            // reference to a copy kept elsewhere counts as outside too, not just one past either
            // end.
            if (&x < begin || &x >= end || &y < begin || &y >= end) ++outside;
            return (coin() & 1) != 0;
        });
        EXPECT_EQ(outside, 0u) << n;
        std::sort(items.begin(), items.end());
        EXPECT_EQ(items, expected) << n;

        std::vector<int> merged = expected;
        // Addresses are not checked for the stable sort, just that no element is lost or doubled.
        ZORStableSort(merged.data(), n, [&](const int&, const int&) { return (coin() & 1) != 0; });
        std::sort(merged.begin(), merged.end());
        EXPECT_EQ(merged, expected) << n;
    }
}

} // namespace
