// Array methods: adding, removing and finding elements, joining and splitting, assign, count.
#include "library/array_test_support.h"

#include "library/array_class.h"

namespace {

using V = tZORVariant;
using Texts = std::vector<std::u16string>;

// Drives the array methods through the script call interface and compares whole contents with
// Described, whose texts carry the type, so integer 1 and string "1" cannot be confused. Call
// passes arguments and hands back the method's answer, while ErrorOf captures the message of a
// refused call. Many tests look at the array again after a refusal, because some methods leave it
// untouched and others have already emptied it by then.
const V Void;

TEST(ArrayMethods, InsertAcceptsPositionsUpToTheCountAndCountsNegativesFromTheEnd) {
    auto a = MakeArray({V(1), V(2)});
    // Position 2 equals the count and so appends. The next call's -1 then means index 2 of three
    // elements, which puts the new element before "end".
    Call(a.Get(), u"insert", {V(2), V(u"end")});
    Call(a.Get(), u"insert", {V(-1), V(u"beforeLast")});
    Call(a.Get(), u"insert", {V(0), V(u"front")});
    EXPECT_EQ(Described(a.Get()), (Texts{u"(string)\"front\"", u"(int)1", u"(int)2",
                                         u"(string)\"beforeLast\"", u"(string)\"end\""}));
    // With five elements, 6 lies past the append position and -6 resolves to -1. Neither attempt
    // changes the array.
    for (int32_t bad : {6, -6}) {
        EXPECT_EQ(ErrorOf([&] {
                      Call(a.Get(), u"insert", {V(bad), V(0)});
                  }),
                  MessageText(ZORRangeError));
    }
    EXPECT_EQ(ArrayElementCount(a.Get()), 5);
}

TEST(ArrayMethods, EraseRemovesByPositionAndRefusesPositionsOutOfRange) {
    auto a = MakeArray({V(1), V(2), V(3)});
    Call(a.Get(), u"erase", {V(-1)});
    Call(a.Get(), u"erase", {V(0)});
    EXPECT_EQ(Described(a.Get()), (Texts{u"(int)2"}));
    // One element is left. Position 1 equals the count, which `insert` would accept but `erase`
    // refuses, as there is nothing there to remove; -2 resolves to -1.
    EXPECT_EQ(ErrorOf([&] { Call(a.Get(), u"erase", {V(1)}); }), MessageText(ZORRangeError));
    EXPECT_EQ(ErrorOf([&] { Call(a.Get(), u"erase", {V(-2)}); }), MessageText(ZORRangeError));
}

TEST(ArrayMethods, AddPushUnshiftAnswerIndexOrCountAndKeepArgumentOrder) {
    auto a = MakeArray();
    // `add` answers the index of the new element, here 0, while `push` and `unshift` answer the
    // new count.
    EXPECT_EQ(Call(a.Get(), u"add", {V(u"x")}).AsInteger(), 0);
    EXPECT_EQ(Call(a.Get(), u"push", {V(1), V(2)}).AsInteger(), 3);
    // The arguments go in front as a block, so -1 stays before 0 instead of being reversed by
    // one-by-one insertion.
    EXPECT_EQ(Call(a.Get(), u"unshift", {V(-1), V(0)}).AsInteger(), 5);
    EXPECT_EQ(Described(a.Get()),
              (Texts{u"(int)-1", u"(int)0", u"(string)\"x\"", u"(int)1", u"(int)2"}));
}

TEST(ArrayMethods, PopAndShiftTakeElementsOutAndAnswerVoidWhenEmpty) {
    auto a = MakeArray({V(1), V(2), V(3)});
    EXPECT_EQ(Call(a.Get(), u"pop").AsInteger(), 3);
    EXPECT_EQ(Call(a.Get(), u"shift").AsInteger(), 1);
    EXPECT_EQ(Described(a.Get()), (Texts{u"(int)2"}));
    Call(a.Get(), u"clear");
    // Taking from an empty array is not an error: the answer is void and the count stays 0.
    EXPECT_TRUE(Call(a.Get(), u"pop").IsVoid());
    EXPECT_TRUE(Call(a.Get(), u"shift").IsVoid());
    EXPECT_EQ(ArrayElementCount(a.Get()), 0);
}

TEST(ArrayMethods, FindSearchesStrictlyFromTheStartPosition) {
    auto a = MakeArray({V(1), V(u"1"), V(2), V(1), V(3)});
    // The second argument is the start index. From 1, the search for integer 1 passes over string
    // "1" and stops at 3; -2 means index 3, already past the only 2. A start of -100 is clamped to
    // 0, and 100 finds nothing. Real 1.0 does not match integer 1.
    struct {
        std::vector<V> Arguments;
        int64_t Expected;
    } cases[] = {
        {{V(1)}, 0},         {{V(u"1")}, 1},       {{V(1), V(1)}, 3},    {{V(1), V(-2)}, 3},
        {{V(2), V(-2)}, -1}, {{V(1), V(-100)}, 0}, {{V(1), V(100)}, -1}, {{V(1.0)}, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(a.Get(), u"find", c.Arguments).AsInteger(), c.Expected)
            << U8(Text(ToDebugText(c.Arguments[0])));
    }
}

TEST(ArrayMethods, RemoveDropsAllMatchesByDefaultOrOnlyTheFirst) {
    auto a = MakeArray({V(1), V(u"1"), V(1), V(2), V(1)});
    // The answer is the number removed. With false only index 0 goes; the call without a second
    // argument then removes both remaining integers and leaves the string "1".
    EXPECT_EQ(Call(a.Get(), u"remove", {V(1), V(false)}).AsInteger(), 1);
    EXPECT_EQ(Described(a.Get()), (Texts{u"(string)\"1\"", u"(int)1", u"(int)2", u"(int)1"}));
    EXPECT_EQ(Call(a.Get(), u"remove", {V(1)}).AsInteger(), 2);
    EXPECT_EQ(Described(a.Get()), (Texts{u"(string)\"1\"", u"(int)2"}));
    EXPECT_EQ(Call(a.Get(), u"remove", {V(7)}).AsInteger(), 0);
    // A void second argument counts as false.
    auto b = MakeArray({V(5), V(5)});
    // Passing void is not the same as leaving the argument out: left out, it means all matches;
    // void removes just one.
    EXPECT_EQ(Call(b.Get(), u"remove", {V(5), Void}).AsInteger(), 1);
}

TEST(ArrayMethods, JoinWritesSeparatorsBetweenElementsAndCanSkipVoids) {
    auto a = MakeArray({V(1), Void, V(u"a"), V(2.5)});
    // A void element is written as empty text but keeps its separators, hence the two commas. With
    // true as third argument the next call drops it together with its separator.
    EXPECT_EQ(Text(Call(a.Get(), u"join", {V(u",")}).ToString()), u"1,,a,2.5");
    EXPECT_EQ(Text(Call(a.Get(), u"join", {V(u","), Void, V(true)}).ToString()), u"1,a,2.5");
    EXPECT_EQ(Text(Call(a.Get(), u"join", {V(u"--"), Void, Void}).ToString()), u"1----a--2.5");
    uint8_t byte = 1;
    // An octet value has no conversion to string, so `join` raises the conversion error naming the
    // value instead of writing something in its place.
    auto b = MakeArray({V(&byte, 1)});
    EXPECT_EQ(ErrorOf([&] { Call(b.Get(), u"join", {V(u",")}); }),
              MessageText(ZORVariantConvertError, {ToDebugText(V(&byte, 1)), u"string"}));
}

TEST(ArrayMethods, SplitCutsAtAnyDelimiterCharacterAndCanDropEmptyPieces) {
    // Each character of Delimiters cuts on its own, so ",;" is not matched as a pair. A delimiter
    // at the end yields a last empty piece, and an empty text yields one empty piece, or none when
    // empties are dropped. Without delimiters the text stays whole.
    struct {
        const char16_t* Delimiters;
        const char16_t* Text;
        bool RemoveEmpty;
        Texts Expected;
    } cases[] = {
        {u",", u"a,,b", false, {u"(string)\"a\"", u"(string)\"\"", u"(string)\"b\""}},
        {u",", u"a,,b", true, {u"(string)\"a\"", u"(string)\"b\""}},
        {u",;", u"a;b,", false, {u"(string)\"a\"", u"(string)\"b\"", u"(string)\"\""}},
        {u",", u"", false, {u"(string)\"\""}},
        {u",", u"", true, {}},
        {u"", u"abc", false, {u"(string)\"abc\""}},
    };
    for (const auto& c : cases) {
        // The old element must be gone afterwards: `split` replaces the contents and does not
        // append.
        auto a = MakeArray({V(u"old")});
        V answer = Call(a.Get(), u"split", {V(c.Delimiters), V(c.Text), Void, V(c.RemoveEmpty)});
        // The answer is the array itself, so calls can be chained.
        EXPECT_EQ(answer.AsObjectClosure().Object, a.Get());
        EXPECT_EQ(Described(a.Get()), c.Expected) << U8(Text(tZORStringRef(c.Text)));
    }
}

TEST(ArrayMethods, AssignCopiesAnArrayOrFlattensAnObjectsVisibleMembersInEnumerationOrder) {
    auto source = MakeArray({V(1), V(u"two")});
    auto a = MakeArray({V(9)});
    Call(a.Get(), u"assign", {V(source.Get())});
    EXPECT_EQ(Described(a.Get()), Described(source.Get()));

    auto object = MakeObject();
    Put(object.Get(), u"x", V(1));
    Put(object.Get(), u"y", V(2));
    Put(object.Get(), u"secret", V(3), ZOR_MF_HIDDEN);
    Call(a.Get(), u"assign", {V(object.Get())});
    // The expected list follows the object's own enumeration, so the test does not depend on x
    // coming before y. Each visible member gives its name and then its value: two members make
    // four elements, and the hidden one adds none.
    std::vector<V> expected;
    tEnumerated order = Enumerate(object.Get(), 0);
    for (size_t i = 0; i < order.Names.size(); ++i) {
        if (order.Flags[i] & ZOR_MF_HIDDEN) continue;
        expected.emplace_back(tZORStringRef(order.Names[i].c_str()));
        expected.push_back(Get(object.Get(), order.Names[i].c_str()));
    }
    EXPECT_EQ(Described(a.Get()), Described(expected));
    EXPECT_EQ(expected.size(), 4u);

    // The target is emptied before the source is read. When both are the same array, nothing is
    // left to copy.
    Call(a.Get(), u"assign", {V(a.Get())});
    EXPECT_EQ(ArrayElementCount(a.Get()), 0);
}

TEST(ArrayMethods, AssignRefusesNonObjectsAndNullAfterEmptyingTheArray) {
    auto a = MakeArray({V(1)});
    EXPECT_EQ(ErrorOf([&] { Call(a.Get(), u"assign", {V(5)}); }),
              MessageText(ZORVariantConvertErrorToObject, {ToDebugText(V(5))}));
    EXPECT_EQ(ArrayElementCount(a.Get()), 0);
    // Refills the array so that the count of 0 below shows that the null case empties it as well.
    Call(a.Get(), u"add", {V(1)});
    EXPECT_EQ(ErrorOf([&] { Call(a.Get(), u"assign", {V(static_cast<iZORDispatch2*>(nullptr))}); }),
              MessageText(ZORNullAccess));
    EXPECT_EQ(ArrayElementCount(a.Get()), 0);
}

TEST(ArrayMethods, AssignStructCopiesNestedArraysAndRefusesOtherClassesAfterEmptying) {
    auto inner = MakeArray({V(2)});
    auto source = MakeArray({V(1), V(inner.Get())});
    auto a = MakeArray({V(9)});
    EXPECT_TRUE(Call(a.Get(), u"assignStruct", {V(source.Get())}).IsVoid());
    std::vector<V> copied = Elements(a.Get());
    ASSERT_EQ(copied.size(), 2u);
    iZORDispatch2* copy = copied[1].AsObjectClosure().Object;
    // A different object with equal contents shows that the nested array was copied; a plain
    // `assign` of the reference would make these pointers equal.
    EXPECT_NE(copy, inner.Get());
    EXPECT_EQ(Described(copy), Described(inner.Get()));
    auto plain = MakeObject();
    EXPECT_EQ(ErrorOf([&] { Call(a.Get(), u"assignStruct", {V(plain.Get())}); }),
              MessageText(ZORSpecifyDicOrArray));
    // The refusal comes after the emptying, so a caller cannot rely on the old contents once this
    // error is raised.
    EXPECT_EQ(ArrayElementCount(a.Get()), 0);
}

TEST(ArrayMethods, CountResizesAndRefusesNegativeOrAbsurdSizes) {
    auto a = MakeArray({V(1), V(2), V(3)});
    EXPECT_EQ(Get(a.Get(), u"length").AsInteger(), 3);
    tZORVariant five(5);
    // Growing fills the new places with void. `count` and `length` name the same size, and both
    // can be set.
    ZORThrowFromResult(a->MemberSet(0, u"count", nullptr, &five, a.Get()));
    EXPECT_EQ(Described(a.Get()), (Texts{u"(int)1", u"(int)2", u"(int)3", u"(void)", u"(void)"}));
    tZORVariant one(1);
    ZORThrowFromResult(a->MemberSet(0, u"length", nullptr, &one, a.Get()));
    EXPECT_EQ(Get(a.Get(), u"count").AsInteger(), 1);
    struct {
        int64_t Size;
        const tZORMessageEntry& Error;
    } refused[] = {{-1, ZORRangeError}, {2000000000, ZORInsufficientMem}};
    // -1 is refused as out of range and 2000000000 as too much memory. Both are turned down before
    // the array changes, so the one element is still there afterwards.
    for (const auto& c : refused) {
        tZORVariant size(c.Size);
        EXPECT_EQ(ErrorOf([&] {
                      ZORThrowFromResult(a->MemberSet(0, u"count", nullptr, &size, a.Get()));
                  }),
                  MessageText(c.Error));
    }
    EXPECT_EQ(Described(a.Get()), (Texts{u"(int)1"}));
}

TEST(ArrayMethods, ReverseSwapsEndsInPlace) {
    auto a = MakeArray({V(1), V(2), V(3), V(4)});
    EXPECT_TRUE(Call(a.Get(), u"reverse").IsVoid());
    EXPECT_EQ(Described(a.Get()), (Texts{u"(int)4", u"(int)3", u"(int)2", u"(int)1"}));
}

TEST(ArrayMethods, RefuseObjectsWithoutArrayDataAndMissingArguments) {
    auto a = MakeArray();
    auto plain = MakeObject();
    tZORVariant add;
    // Fetches the method as a value, so that it can be called below with an object that is not an
    // array as its context.
    ZORThrowFromResult(a->MemberGet(ZOR_MF_DIRECT, u"add", nullptr, &add, a.Get()));
    tZORVariant one(1);
    tZORVariant* args[] = {&one};
    // The wrong context comes back as a result code, not an exception, so this call is compared
    // directly and not wrapped in ErrorOf.
    EXPECT_EQ(
        add.AsObjectClosure().Object->FuncCall(0, nullptr, nullptr, nullptr, 1, args, plain.Get()),
        ZOR_ERR_WRONG_CONTEXT);
    for (const char16_t* name : {u"add", u"insert", u"split", u"join", u"find", u"load"}) {
        EXPECT_EQ(ErrorOf([&] { Call(a.Get(), name); }), MessageText(ZORBadParamCount))
            << U8(Text(name));
    }
}

TEST(ArrayMethods, ConstructorTakesNoArguments) {
    auto klass = tZORObjectRef<tZORArrayClass>::Adopt(new tZORArrayClass);
    tZORVariant one(1);
    tZORVariant* args[] = {&one};
    iZORDispatch2* made = nullptr;
    EXPECT_EQ(klass->CreateInstance(0, nullptr, nullptr, &made, 1, args, nullptr),
              ZOR_ERR_ARG_COUNT);
    // A refused creation leaves the output pointer as it was, so there is no object to release.
    EXPECT_EQ(made, nullptr);
    // Stops the test on failure, so Adopt below takes ownership only of an object that was really
    // made.
    ASSERT_EQ(klass->CreateInstance(0, nullptr, nullptr, &made, 0, nullptr, nullptr), ZOR_OK);
    auto array = tZORObjectRef<>::Adopt(made);
    EXPECT_EQ(ArrayElementCount(array.Get()), 0);
}

} // namespace
