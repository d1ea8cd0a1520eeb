// The Array object: element names and indexes, by-index operations, shared class members,
// and lifetimes (self-bound elements, finalizers during a clear, deep nesting).
#include "library/array_class.h"
#include "library/array_index_name.h"
#include "library/array_instance.h"
#include "library/array_test_support.h"
#include "library/dictionary.h"

namespace {

using V = tZORVariant;
using Texts = std::vector<std::u16string>;

// A name is an index if, blanks aside, it is one optional sign followed by digits, with a fraction
// allowed. "1.9" drops its fraction and gives 1; "4294967297" is 2^32 + 1 and keeps its low 32
// bits, also giving 1. Blanks may stand around the number or after the sign, but not between
// digits, and an exponent or a second sign makes the name an ordinary member name.
TEST(ArrayIndexNames, RecogniseDigitsWithSignsBlanksAndDotsOnly) {
    struct {
        const char16_t* Name;
        bool IsIndex;
        int32_t Index;
    } cases[] = {
        {u"2", true, 2},   {u" 2 ", true, 2},  {u"+2", true, 2},    {u"-1", true, -1},
        {u"1.9", true, 1}, {u"- 3", true, -3}, {u"\t7\n", true, 7}, {u"4294967297", true, 1},
        {u"2x", false, 0}, {u"1e3", false, 0}, {u"1 2", false, 0},  {u"x1", false, 0},
        {u"", false, 0},   {u"  ", false, 0},  {u"+", false, 0},    {u"--1", false, 0},
    };
    for (const auto& c : cases) {
        int32_t index = 0;
        EXPECT_EQ(ZORIsIndexName(c.Name, index), c.IsIndex) << U8(c.Name);
        if (c.IsIndex) {
            EXPECT_EQ(index, c.Index) << U8(c.Name);
        }
    }
    // The variable stays uninitialised on purpose: for a name that is not an index, just the
    // return value may be used.
    int32_t index;
    EXPECT_FALSE(ZORIsIndexName(nullptr, index));
}

TEST(ArrayObject, ElementNamesReachElementsAndOtherNamesAreMembers) {
    // A negative index counts from the end: with three elements, -1 + 3 = 2, so the four names
    // below reach the same element.
    auto a = MakeArray({V(10), V(11), V(12)});
    for (const char16_t* name : {u"2", u" 2 ", u"+2", u"-1"}) {
        EXPECT_EQ(Get(a.Get(), name).AsInteger(), 12) << U8(name);
    }
    // " 1" overwrites element 1 without ZOR_MF_CREATE, while "2x" is a member name that must be
    // created with that flag first. Creating it leaves the element count at 3, so members and
    // elements are stored apart.
    V written(u"new");
    ZORThrowFromResult(a->MemberSet(0, u" 1", nullptr, &written, a.Get()));
    EXPECT_EQ(Text(Get(a.Get(), u"1").ToString()), u"new");
    EXPECT_EQ(a->MemberGet(0, u"2x", nullptr, &written, a.Get()), ZOR_ERR_NO_MEMBER);
    ZORThrowFromResult(a->MemberSet(ZOR_MF_CREATE, u"2x", nullptr, &written, a.Get()));
    EXPECT_EQ(ArrayElementCount(a.Get()), 3);
    // Deleting by an index name removes the element and closes the gap: 10, "new", 12 becomes
    // "new", 12. The member "2x" does not show up among the elements.
    EXPECT_EQ(a->MemberDelete(0, u"0", nullptr, a.Get()), ZOR_OK);
    EXPECT_EQ(Described(a.Get()), (Texts{u"(string)\"new\"", u"(int)12"}));
    tZORObjectClosure none{nullptr, nullptr};
    EXPECT_EQ(a->EnumerateMembers(0, &none, a.Get()), ZOR_ERR_UNSUPPORTED);
}

TEST(ArrayObject, ReadsOutOfRangeGiveVoidAndWritesGrowUnlessTheElementMustExist) {
    auto a = MakeArray();
    V value(1);
    // In an empty array -1 + 0 is still negative, so there is no element to write and nothing to
    // grow. Growth happens past the end only.
    EXPECT_EQ(a->MemberSetByIndex(0, -1, &value, a.Get()), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(a->MemberSetByIndex(ZOR_MF_MUST_EXIST, 0, &value, a.Get()), ZOR_ERR_NO_MEMBER);
    // Writing index 5 of an empty array makes six elements, with void in the five slots before the
    // written one.
    ASSERT_EQ(a->MemberSetByIndex(0, 5, &value, a.Get()), ZOR_OK);
    EXPECT_EQ(Described(a.Get()),
              (Texts{u"(void)", u"(void)", u"(void)", u"(void)", u"(void)", u"(int)1"}));
    // The variable starts as 7 so that finding void afterwards proves the read wrote to it instead
    // of leaving it alone.
    V read(7);
    EXPECT_EQ(a->MemberGetByIndex(0, 6, &read, a.Get()), ZOR_OK);
    EXPECT_TRUE(read.IsVoid());
    EXPECT_EQ(a->MemberGetByIndex(ZOR_MF_MUST_EXIST, 6, &read, a.Get()), ZOR_ERR_NO_MEMBER);
    // The array has six elements now, so -1 + 6 = 5 reaches the one written above.
    EXPECT_EQ(a->MemberGetByIndex(0, -1, &read, a.Get()), ZOR_OK);
    EXPECT_EQ(read.AsInteger(), 1);
    // Deletion is stricter than reading: index 6 equals the count and is an error even without
    // ZOR_MF_MUST_EXIST.
    EXPECT_EQ(a->MemberDeleteByIndex(0, 6, a.Get()), ZOR_ERR_NO_MEMBER);
}

TEST(ArrayObject, WritingAnElementOverItselfOrFromAnotherElementKeepsItsValue) {
    auto a = MakeArray({V(u"first"), V(u"second")});
    // The source values are passed as pointers into the array's own storage. Writing element 0
    // over itself must not clear it before it is read.
    auto& items = ZORGetArrayInstance(a.Get())->Items;
    ASSERT_EQ(a->MemberSetByIndex(0, 0, &items[0], a.Get()), ZOR_OK);
    // Index 3 grows the array from two elements to four while the argument still points at element
    // 1. If growing moves the storage, the value has to be secured first, or the write would read
    // released memory.
    ASSERT_EQ(a->MemberSetByIndex(0, 3, &items[1], a.Get()), ZOR_OK);
    EXPECT_EQ(Described(a.Get()), (Texts{u"(string)\"first\"", u"(string)\"second\"", u"(void)",
                                         u"(string)\"second\""}));
}

TEST(ArrayObject, AnAbsurdIndexWriteIsAnOutOfMemoryErrorAndChangesNothing) {
    auto a = MakeArray({V(1)});
    V value(1);
    // The index fits in int32_t and is not negative, so the write fails on the size it asks for.
    // The failure arrives as an exception and not as a result code, which is why the call runs
    // inside ErrorOf.
    EXPECT_EQ(ErrorOf([&] { (void)a->MemberSetByIndex(0, 2000000000, &value, a.Get()); }),
              MessageText(ZORInsufficientMem));
    EXPECT_EQ(ArrayElementCount(a.Get()), 1);
}

TEST(ArrayObject, OperatorsWorkOnElementsInPlaceAndGrowTheArray) {
    auto a = MakeArray({V(5)});
    V ten(10), result;
    // The operator changes the element itself and also hands back the new value: 5 + 10 leaves 15
    // in both element 0 and result.
    ASSERT_EQ(a->MemberOperateByIndex(ZOR_OP_ADD, 0, &result, &ten, a.Get()), ZOR_OK);
    EXPECT_EQ(result.AsInteger(), 15);
    // Index 2 lies past the single element, so the array grows to three first; incrementing the
    // new void element then gives 1. ZOR_OP_INC takes no operand, so null is accepted here, unlike
    // for ZOR_OP_ADD below.
    ASSERT_EQ(a->MemberOperate(ZOR_OP_INC, u"2", nullptr, &result, nullptr, a.Get()), ZOR_OK);
    EXPECT_EQ(Described(a.Get()), (Texts{u"(int)15", u"(void)", u"(int)1"}));
    EXPECT_EQ(a->MemberOperateByIndex(ZOR_OP_ADD, 0, &result, nullptr, a.Get()),
              ZOR_ERR_BAD_ARGUMENT);
}

TEST(ArrayObject, ElementsHoldingObjectsAreCalledReadAndTestedThroughThem) {
    // The probe doubles its first argument, so 21 comes back as 42, which shows that both the
    // arguments and the result pass through the element. It tests result because a caller may pass
    // null for it.
    auto probe = tTestFunction::Make([](V* result, int32_t n, V** p, iZORDispatch2*) {
        if (result) *result = int64_t{n ? p[0]->ToInteger() * 2 : -1};
        return ZOR_OK;
    });
    auto a = MakeArray({V(probe.Get()), V(u"text")});
    V arg(21), result;
    V* args[] = {&arg};
    ASSERT_EQ(a->FuncCall(0, u"0", nullptr, &result, 1, args, a.Get()), ZOR_OK);
    EXPECT_EQ(result.AsInteger(), 42);
    // Element 1 is a string and cannot be called. The element exists, so the answer is
    // ZOR_ERR_WRONG_KIND and not ZOR_ERR_NO_MEMBER.
    EXPECT_EQ(a->FuncCallByIndex(0, 1, &result, 0, nullptr, a.Get()), ZOR_ERR_WRONG_KIND);
    EXPECT_EQ(a->InstanceOfTestByIndex(0, 1, u"String", a.Get()), ZOR_TRUE);
    EXPECT_EQ(a->InstanceOfTestByIndex(0, 1, u"Number", a.Get()), ZOR_FALSE);
    // Index 9 is out of range and tests like a void value: the answer is ZOR_FALSE instead of an
    // error.
    EXPECT_EQ(a->InstanceOfTestByIndex(0, 9, u"Object", a.Get()), ZOR_FALSE);
    EXPECT_EQ(a->MemberIsValidByIndex(0, 1, a.Get()), ZOR_TRUE);
    // A string element counts as valid, yet there is no object behind it to invalidate, so this
    // reports ZOR_FALSE.
    EXPECT_EQ(a->MemberInvalidateByIndex(0, 1, a.Get()), ZOR_FALSE);
    iZORDispatch2* made = nullptr;
    EXPECT_EQ(a->CreateInstanceByIndex(0, 1, &made, 0, nullptr, a.Get()), ZOR_ERR_WRONG_KIND);
}

TEST(ArrayObject, ByIndexOperationsUseTheArrayDataOfTheThisObject) {
    auto a = MakeArray({V(1)});
    auto b = MakeArray({V(2)});
    auto plain = MakeObject();
    V read;
    // The call is made on a but names b as the this object, and the value read is b's 2. The data
    // comes from the last argument, so an object without array data gives ZOR_ERR_WRONG_CONTEXT.
    ASSERT_EQ(a->MemberGetByIndex(0, 0, &read, b.Get()), ZOR_OK);
    EXPECT_EQ(read.AsInteger(), 2);
    EXPECT_EQ(a->MemberGetByIndex(0, 0, &read, plain.Get()), ZOR_ERR_WRONG_CONTEXT);
    // Once a is invalidated, calls through it fail even though b, which holds the data, is still
    // alive. The state of the called object is checked as well as that of the this object.
    ASSERT_EQ(a->MemberInvalidate(0, nullptr, nullptr, a.Get()), ZOR_TRUE);
    EXPECT_EQ(a->MemberGetByIndex(0, 0, &read, b.Get()), ZOR_ERR_DEAD_OBJECT);
}

// Arrays share the class's members instead of copying them; what a script sees must be what a
// copy gives: a plain object set up by the same class serves as the reference.
class ArraySharedMembers : public ::testing::Test {
protected:
    tZORObjectRef<> NewArray() {
        iZORDispatch2* made = nullptr;
        // The new object arrives with one reference that belongs to the caller. Adopt takes it
        // over without adding another, which would keep the array alive for good.
        ZORThrowFromResult(Class->CreateInstance(0, nullptr, nullptr, &made, 0, nullptr, nullptr));
        return tZORObjectRef<>::Adopt(made);
    }
    // A plain object given the class's members by copy.
    tZORObjectRef<tZORCustomObject> CopiedInstance() {
        auto object = MakeObject();
        // Calling the class with a null name runs it on the object given as the this object, which
        // fills that object with the members instead of making a new one.
        ZORThrowFromResult(Class->FuncCall(0, nullptr, nullptr, nullptr, 0, nullptr, object.Get()));
        return object;
    }
    static int32_t Count(iZORDispatch2* object) {
        // Starting at -1 keeps a call that leaves the count unwritten from passing as an object
        // with no members.
        int32_t count = -1;
        ZORThrowFromResult(object->MemberCount(&count, nullptr, nullptr, object));
        return count;
    }

    // The test framework builds a new fixture for each test, so members added to or deleted from
    // this class in one test do not reach another.
    tZORObjectRef<tZORArrayClass> Class = tZORObjectRef<tZORArrayClass>::Adopt(new tZORArrayClass);
};

TEST_F(ArraySharedMembers, ReadMethodsAreBoundToTheArrayAndCountsMatchACopy) {
    auto a = NewArray();
    auto copy = CopiedInstance();
    EXPECT_EQ(Count(a.Get()), Count(copy.Get()));
    V add;
    ASSERT_EQ(a->MemberGet(ZOR_MF_DIRECT, u"add", nullptr, &add, a.Get()), ZOR_OK);
    EXPECT_EQ(add.AsObjectClosure().ObjThis, a.Get());
    V copied;
    ASSERT_EQ(copy->MemberGet(ZOR_MF_DIRECT, u"add", nullptr, &copied, copy.Get()), ZOR_OK);
    // Both hold the same function object and differ only in ObjThis, so sharing saves a copy
    // without changing what the caller gets.
    EXPECT_EQ(add.AsObjectClosure().Object, copied.AsObjectClosure().Object);
    // Counted again because the read above must not make "add" count twice, once as the array's
    // own and once as the class's.
    EXPECT_EQ(Count(a.Get()), Count(copy.Get()));
    EXPECT_EQ(a->InstanceOfTest(0, nullptr, nullptr, u"Array", a.Get()), ZOR_TRUE);
    EXPECT_EQ(a->InstanceOfTest(0, u"add", nullptr, u"Function", a.Get()), ZOR_TRUE);
    // A method taken out of the array still runs on it.
    V one(1);
    V* args[] = {&one};
    // The this argument is null, so the call falls back on the array bound in the closure, and
    // that array gains the element.
    ASSERT_EQ(add.AsObjectClosure().FuncCall(0, nullptr, nullptr, nullptr, 1, args, nullptr),
              ZOR_OK);
    EXPECT_EQ(ArrayElementCount(a.Get()), 1);
}

TEST_F(ArraySharedMembers, OverwritingOrDeletingAMemberTouchesOnlyThatArray) {
    auto a = NewArray();
    auto b = NewArray();
    V replaced(u"replaced");
    ASSERT_EQ(a->MemberSet(ZOR_MF_DIRECT, u"add", nullptr, &replaced, a.Get()), ZOR_OK);
    // The class still has "push", so the array must remember the deletion; otherwise the lookup
    // would find the shared member again. The second delete below has to report that nothing is
    // left.
    ASSERT_EQ(a->MemberDelete(0, u"push", nullptr, a.Get()), ZOR_OK);
    EXPECT_EQ(Text(Get(a.Get(), u"add").ToString()), u"replaced");
    EXPECT_EQ(a->FuncCall(0, u"push", nullptr, nullptr, 0, nullptr, a.Get()), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(a->MemberDelete(0, u"push", nullptr, a.Get()), ZOR_ERR_NO_MEMBER);
    // Replacing "add" leaves the count as it was; deleting "push" takes one off.
    EXPECT_EQ(Count(a.Get()), Count(b.Get()) - 1);
    Call(b.Get(), u"push", {V(1)});
    Call(b.Get(), u"add", {V(2)});
    EXPECT_EQ(ArrayElementCount(b.Get()), 2);
}

TEST_F(ArraySharedMembers, ClassChangesReachOnlyArraysMadeAfterThem) {
    auto before = NewArray();
    V extra(u"extra");
    ASSERT_EQ(Class->MemberSet(ZOR_MF_CREATE, u"extra", nullptr, &extra, Class.Get()), ZOR_OK);
    // Both directions matter: "before" must keep "pop" after the class has lost it, and must not
    // gain "extra". It has to hold on to the set of members that was current when it was made.
    ASSERT_EQ(Class->MemberDelete(0, u"pop", nullptr, Class.Get()), ZOR_OK);
    auto after = NewArray();
    auto copy = CopiedInstance();
    EXPECT_EQ(Text(Get(after.Get(), u"extra").ToString()), u"extra");
    EXPECT_EQ(after->FuncCall(0, u"pop", nullptr, nullptr, 0, nullptr, after.Get()),
              ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(Count(after.Get()), Count(copy.Get()));
    V read;
    EXPECT_EQ(before->MemberGet(0, u"extra", nullptr, &read, before.Get()), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(before->FuncCall(0, u"pop", nullptr, nullptr, 0, nullptr, before.Get()), ZOR_OK);
}

TEST_F(ArraySharedMembers, AMissingMethodSeesTheClassMembersAsPresent) {
    auto a = NewArray();
    int missingCalls = 0;
    auto missing = tTestFunction::Make([&](V* result, int32_t, V**, iZORDispatch2*) {
        ++missingCalls;
        // A result of 0 says that the function did not supply the member, so the read of "nothing"
        // below still ends in ZOR_ERR_NO_MEMBER.
        if (result) *result = int64_t{0};
        return ZOR_OK;
    });
    Put(a.Get(), u"missing", V(missing.Get()));
    V name(u"missing");
    ASSERT_EQ(a->ClassInfoQuery(ZOR_CI_SET_MISSING_NAME, 0, &name), ZOR_OK);
    Call(a.Get(), u"add", {V(1)});
    EXPECT_EQ(missingCalls, 0);
    V read;
    // This read proves that the function is connected; without it, the zero count above would also
    // pass if it were never called.
    EXPECT_EQ(a->MemberGet(0, u"nothing", nullptr, &read, a.Get()), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(missingCalls, 1);
}

// Lifetimes.

TEST(ArrayLifetime, AnArrayHoldingItsOwnBoundMethodsIsFreedWithItsLastOutsideReference) {
    bool destroyed = false;
    auto probe = tZORObjectRef<>::Adopt(new tProbeObject(&destroyed));
    auto a = MakeArray();
    // The element is a method bound to the array that holds it, a cycle that plain reference
    // counting would never free. The temporaries from Get end with each statement, so they add no
    // lasting outside reference.
    Call(a.Get(), u"add", {Get(a.Get(), u"add", ZOR_MF_DIRECT)});
    Call(a.Get(), u"push", {Get(a.Get(), u"join", ZOR_MF_DIRECT), V(probe.Get())});
    // From here the array alone holds the probe, so destroyed turns true only if the array really
    // lets go of its elements.
    probe.Reset();
    a.Reset();
    EXPECT_TRUE(destroyed);
}

TEST(ArrayLifetime, EveryWayOfDroppingASelfBoundElementKeepsTheCountBalanced) {
    // Each step drops the self-bound elements one way; a miscount would free the array early
    // (a crash under the sanitizers) or keep it alive (the probe survives).
    const std::vector<std::vector<V>> drops[] = {
        {{V(u"count"), V(0)}},
        {{V(u"clear")}},
        {{V(u"split"), V(u","), V(u"a,b")}},
        {{V(u"assign"), V(static_cast<iZORDispatch2*>(nullptr))}},
        {{V(u"pop")}, {V(u"shift")}},
        {{V(u"erase"), V(0)}, {V(u"remove"), V(u"x")}},
    };
    for (const auto& steps : drops) {
        bool destroyed = false;
        auto probe = tZORObjectRef<>::Adopt(new tProbeObject(&destroyed));
        auto a = MakeArray();
        V self = Get(a.Get(), u"add", ZOR_MF_DIRECT);
        // After these three calls the elements are self, self, self, "x", self. So "pop" and
        // "shift" each drop a bound element at one end, and the last case erases one at the front,
        // then removes the string from between the others.
        Call(a.Get(), u"push", {self, V(u"x"), self});
        Call(a.Get(), u"unshift", {self});
        Call(a.Get(), u"insert", {V(1), self});
        for (const std::vector<V>& step : steps) {
            const char16_t* name = step[0].AsStringBlock()->BlockText();
            std::vector<V> arguments(step.begin() + 1, step.end());
            // "count" is a property and has to be assigned; the other names are methods to call.
            if (Text(tZORStringRef(name)) == u"count") {
                ZORThrowFromResult(a->MemberSet(0, name, nullptr, &arguments[0], a.Get()));
            } else {
                // The error text is ignored so that a step that fails is still followed by the
                // check of the count.
                ErrorOf([&] { Call(a.Get(), name, arguments); });
            }
        }
        // The variable holds a bound closure and with it an outside reference to the array, which
        // must go before the final Reset can free it.
        self.Clear();
        // The probe is added after the steps, because one such as "clear" would otherwise destroy
        // it early and prove nothing about the array.
        Call(a.Get(), u"add", {V(probe.Get())});
        probe.Reset();
        EXPECT_FALSE(destroyed);
        a.Reset();
        EXPECT_TRUE(destroyed) << U8(Text(tZORStringRef(steps[0][0].AsStringBlock()->BlockText())));
    }
}

TEST(ArrayLifetime, FinalizersRunningDuringAClearSeeTheArrayEmpty) {
    auto a = MakeArray();
    std::vector<int32_t> seen;
    // The function reads the count while "clear" is still running. If elements were released in
    // place, it would see 3; two zeros mean that the array was emptied before the first element
    // was released.
    auto finalize = tTestFunction::Make([&](V*, int32_t, V**, iZORDispatch2*) {
        seen.push_back(ArrayElementCount(a.Get()));
        return ZOR_OK;
    });
    for (int i = 0; i < 2; ++i) {
        // The local reference ends with each round, which leaves the array as the sole owner, so
        // "clear" is what triggers the finalizer.
        auto element = MakeObject();
        Put(element.Get(), u"finalize", V(finalize.Get()));
        Call(a.Get(), u"add", {V(element.Get())});
    }
    Call(a.Get(), u"add", {V(3)});
    Call(a.Get(), u"clear");
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 0}));
}

TEST(ArrayLifetime, ChainsNestedAHundredThousandDeepAreFreedWithoutExhaustingTheStack) {
    bool destroyed = false;
    auto innermost = MakeArray({V(tZORObjectRef<>::Adopt(new tProbeObject(&destroyed)).Get())});
    tZORObjectRef<> outer = innermost;
    // With this reference gone, each array is held just by the one around it, and releasing the
    // outermost sets off the whole chain. Freeing it by recursion would need stack space for every
    // one of the 100000 levels.
    innermost.Reset();
    for (int i = 0; i < 100000; ++i) {
        auto next = MakeArray({V(outer.Get())});
        // The assignment drops the previous outer reference, but that array lives on as the
        // element of the new one.
        outer = next;
    }
    EXPECT_FALSE(destroyed);
    outer.Reset();
    EXPECT_TRUE(destroyed);
}

TEST(ArrayLifetime, ArraysAndDictionariesNestedInTurnAreFreedWithoutExhaustingTheStack) {
    bool destroyed = false;
    tZORObjectRef<> outer =
        MakeArray({V(tZORObjectRef<>::Adopt(new tProbeObject(&destroyed)).Get())});
    // Each round adds a dictionary and an array, about 100000 levels in total. Flattening the
    // release within one class would not be enough, since every second level belongs to the other.
    for (int i = 0; i < 50000; ++i) {
        auto dictionary = NewDictionaryObject();
        Put(dictionary.Get(), u"inner", V(outer.Get()));
        outer = MakeArray({V(dictionary.Get())});
    }
    EXPECT_FALSE(destroyed);
    outer.Reset();
    EXPECT_TRUE(destroyed);
}

TEST(ArrayEngineAccess, OnlyArraysHaveElementsToCountOrCopy) {
    auto plain = MakeObject();
    EXPECT_EQ(ErrorOf([&] { ArrayElementCount(plain.Get()); }), MessageText(ZORSpecifyArray));
    V slot;
    EXPECT_EQ(ErrorOf([&] { CopyOutArrayElements(plain.Get(), &slot); }),
              MessageText(ZORSpecifyArray));
    auto a = MakeArray({V(1), V(u"b")});
    // The copy is given no buffer size, so the caller must provide room for every element; the
    // returned count tells how many slots were filled.
    V copies[2];
    EXPECT_EQ(CopyOutArrayElements(a.Get(), copies), 2);
    EXPECT_EQ(Described({copies[0], copies[1]}), Described(a.Get()));
}

} // namespace
