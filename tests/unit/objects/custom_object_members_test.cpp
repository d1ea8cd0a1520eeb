// Custom object member access: lookup and hints, properties, marks, missing members,
// operators, calls, instance tests, enumeration order.
#include "objects/custom_object.h"
#include "objects/object_test_support.h"
#include "objects/simple_property.h"

#include <zor2/exceptions.h>

#include <gtest/gtest.h>

namespace {

// The returned reference is the property's first one. Storing the property in an object adds a
// second, which the tests rely on when they check who still holds it.
tZORObjectRef<tZORSimpleGetSetProperty> MakeProperty(const tZORVariant& value) {
    return tZORObjectRef<tZORSimpleGetSetProperty>::Adopt(new tZORSimpleGetSetProperty(value));
}

// Turns the missing-member hook on, with `body` as the "missing" method.
tZORObjectRef<tTestFunction> InstallMissing(iZORDispatch2* object, tTestFunction::tBody body) {
    // Whatever the body captures by reference must be declared before the object, because
    // destroying the object looks up its finalize method and that lookup is offered to this hook
    // too.
    auto missing = tTestFunction::Make(std::move(body));
    // The hook is an ordinary member found by name, so it also shows up in enumeration. It is
    // stored before the name is set, which keeps the hook out of its own installation.
    Put(object, u"missing", tZORVariant(missing.Get()));
    tZORVariant name(u"missing");
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_SET_MISSING_NAME, 0, &name), ZOR_OK);
    return missing;
}

} // namespace

TEST(CustomObject, ReadingAMissingMemberCreatesItOnlyWithCreate) {
    auto object = MakeObject();
    // Starting at 7 shows that the creating read really writes void to the result and does not
    // just leave it alone.
    tZORVariant value(int64_t{7});
    int32_t count = -1;
    EXPECT_EQ(object->MemberGet(0, u"a", nullptr, &value, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(object->MemberGet(ZOR_MF_CREATE, u"a", nullptr, &value, nullptr), ZOR_OK);
    EXPECT_TRUE(value.IsVoid());
    EXPECT_EQ(object->MemberCount(&count, nullptr, nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(count, 1);
    // The earlier read left a real member behind, so the same call that failed at first now
    // succeeds without the create flag.
    EXPECT_EQ(object->MemberGet(0, u"a", nullptr, &value, nullptr), ZOR_OK);
}

TEST(CustomObject, FailuresAnswerTheirCodes) {
    auto object = MakeObject();
    Put(object.Get(), u"n", tZORVariant(int64_t{1}));
    tZORVariant value;
    iZORDispatch2* created = nullptr;
    // A null name means the object itself. Reading, writing and calling it are refused as the
    // wrong kind, while deleting it is reported as a missing member.
    EXPECT_EQ(object->MemberGet(0, nullptr, nullptr, &value, nullptr), ZOR_ERR_WRONG_KIND);
    EXPECT_EQ(object->MemberSet(0, nullptr, nullptr, &value, nullptr), ZOR_ERR_WRONG_KIND);
    EXPECT_EQ(object->FuncCall(0, nullptr, nullptr, &value, 0, nullptr, nullptr),
              ZOR_ERR_WRONG_KIND);
    EXPECT_EQ(object->MemberDelete(0, nullptr, nullptr, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(object->MemberDelete(0, u"zz", nullptr, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(object->MemberSet(0, u"zz", nullptr, &value, nullptr), ZOR_ERR_NO_MEMBER);
    // The member exists here, so the code concerns the null result or value pointer and not the
    // lookup.
    EXPECT_EQ(object->MemberGet(0, u"n", nullptr, nullptr, nullptr), ZOR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(object->MemberSet(0, u"n", nullptr, nullptr, nullptr), ZOR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(object->MemberCount(nullptr, nullptr, nullptr, nullptr), ZOR_ERR_BAD_ARGUMENT);
    // "n" is found but holds an integer, which can be neither called nor instantiated. That
    // differs from the answer for a name that is absent.
    EXPECT_EQ(object->FuncCall(0, u"n", nullptr, &value, 0, nullptr, nullptr), ZOR_ERR_WRONG_KIND);
    EXPECT_EQ(object->CreateInstance(0, u"n", nullptr, &created, 0, nullptr, nullptr),
              ZOR_ERR_WRONG_KIND);
    EXPECT_EQ(object->ReservedSlot20(), ZOR_ERR_UNSUPPORTED);
    EXPECT_THROW(Put(object.Get(), u"", value), eZORError);
}

TEST(CustomObject, HintsAreFilledAndCorrected) {
    auto object = MakeObject();
    Put(object.Get(), u"alpha", tZORVariant(int64_t{1}));
    const uint32_t hash = BlockHash(u"alpha");
    tZORVariant value;
    // A hint of zero is filled in by the lookup with the hash of the name, ready to be passed
    // again on the next access.
    uint32_t hint = 0;
    EXPECT_EQ(object->MemberGet(0, u"alpha", &hint, &value, nullptr), ZOR_OK);
    EXPECT_EQ(hint, hash);
    hint = hash + 1; // stale: names a bucket the member is not in
    // A wrong hint may cost time but must not change the answer: the member is still found and the
    // hint is put right for the caller.
    EXPECT_EQ(object->MemberGet(0, u"alpha", &hint, &value, nullptr), ZOR_OK);
    EXPECT_EQ(hint, hash);
    uint32_t missingHint = 0;
    EXPECT_EQ(object->MemberGet(0, u"beta", &missingHint, &value, nullptr), ZOR_ERR_NO_MEMBER);
    // The hint is filled even when the lookup fails, since it depends on the name and not on the
    // member. The repeated call shows that a correct hint does not make an absent member appear to
    // exist.
    EXPECT_EQ(missingHint, BlockHash(u"beta"));
    EXPECT_EQ(object->MemberGet(0, u"beta", &missingHint, &value, nullptr), ZOR_ERR_NO_MEMBER);
}

TEST(CustomObject, SetByBlockKeepsTheCallersBlockAsTheName) {
    auto object = MakeObject();
    tZORStringRef name(u"shared");
    tZORVariant value(int64_t{1});
    EXPECT_EQ(object->MemberSetByBlock(ZOR_MF_CREATE, name.Block(), &value, nullptr), ZOR_OK);
    // For a string block the hash is kept in the block itself, so no separate hint argument is
    // needed.
    EXPECT_EQ(name.Block()->Hint, BlockHash(u"shared"));
    tZORStringBlock* seen = nullptr;
    auto callback =
        tTestFunction::Make([&](tZORVariant* result, int32_t, tZORVariant** param, iZORDispatch2*) {
            // Keeps a bare pointer without a reference, which is enough because `name` holds the
            // block until the test ends.
            seen = param[0]->AsStringBlock();
            *result = int64_t{1};
            return ZOR_OK;
        });
    tZORObjectClosure closure{callback.Get(), nullptr};
    EXPECT_EQ(object->EnumerateMembers(0, &closure, nullptr), ZOR_OK);
    // Pointers are compared, not text: an equal copy of the string would fail. The member must
    // share the very block it was created with.
    EXPECT_EQ(seen, name.Block());
    EXPECT_EQ(object->MemberSetByBlock(0, nullptr, &value, nullptr), ZOR_ERR_WRONG_KIND);
}

TEST(CustomObject, PropertiesAreReadAndWrittenThroughUnlessDirect) {
    auto object = MakeObject();
    auto property = MakeProperty(tZORVariant(int64_t{3}));
    Put(object.Get(), u"p", tZORVariant(property.Get()));

    EXPECT_EQ(Get(object.Get(), u"p").AsInteger(), 3);
    tZORVariant four(int64_t{4});
    // Without the direct flag the write goes into the property, which stays in place as the
    // member's value.
    EXPECT_EQ(object->MemberSet(0, u"p", nullptr, &four, nullptr), ZOR_OK);
    EXPECT_EQ(property->Value().AsInteger(), 4);

    tZORVariant direct = Get(object.Get(), u"p", ZOR_MF_DIRECT);
    ASSERT_TRUE(direct.IsObject());
    EXPECT_EQ(direct.AsObjectClosure().Object, property.Get());
    // This variant holds a reference to the property. Kept alive, it would raise the count checked
    // at the end of the test from 2 to 3.
    direct.Clear();

    // With the direct flag the value replaces the property itself, so the member is a plain 4 from
    // now on.
    EXPECT_EQ(object->MemberSet(ZOR_MF_DIRECT, u"p", nullptr, &four, nullptr), ZOR_OK);
    EXPECT_EQ(Get(object.Get(), u"p", ZOR_MF_DIRECT).AsInteger(), 4);
    // AddRef answers 2: the test's own reference plus the one just taken. The Release below
    // balances it.
    EXPECT_EQ(property->AddRef(), 2); // the object no longer holds the property
    property->Release();
}

TEST(CustomObject, PlainObjectValuesAreStoredAndReadAsThemselves) {
    auto object = MakeObject();
    auto child = MakeObject();
    Put(object.Get(), u"child", tZORVariant(child.Get()));
    auto other = MakeObject();
    tZORVariant replacement(other.Get());
    // The child is a plain object that cannot take a value for itself, so the write must fall back
    // to replacing the member instead of failing.
    EXPECT_EQ(object->MemberSet(0, u"child", nullptr, &replacement, nullptr), ZOR_OK);
    tZORVariant read = Get(object.Get(), u"child");
    ASSERT_TRUE(read.IsObject());
    EXPECT_EQ(read.AsObjectClosure().Object, other.Get());
}

TEST(CustomObject, EveryWriteResetsTheHiddenAndStaticMarks) {
    auto object = MakeObject();
    tZORVariant one(int64_t{1});
    // The marks are those of the latest write and are not merged with earlier ones: static and
    // hidden first, then hidden alone, then 0 after a write with no flags.
    Put(object.Get(), u"s", one, ZOR_MF_STATIC | ZOR_MF_HIDDEN);
    EXPECT_EQ(Enumerate(object.Get()).Flags, std::vector<int64_t>{ZOR_MF_STATIC | ZOR_MF_HIDDEN});
    EXPECT_EQ(object->MemberSet(ZOR_MF_HIDDEN, u"s", nullptr, &one, nullptr), ZOR_OK);
    EXPECT_EQ(Enumerate(object.Get()).Flags, std::vector<int64_t>{ZOR_MF_HIDDEN});
    EXPECT_EQ(object->MemberSet(0, u"s", nullptr, &one, nullptr), ZOR_OK);
    EXPECT_EQ(Enumerate(object.Get()).Flags, std::vector<int64_t>{0});
}

TEST(CustomObject, MissingMethodSuppliesReadsAndMayDeclineWrites) {
    std::vector<std::u16string> asked; // outlives the object, whose finalize is offered too
    auto object = MakeObject();
    auto missing = InstallMissing(
        object.Get(), [&](tZORVariant* result, int32_t n, tZORVariant** param, iZORDispatch2*) {
            // The hook gets three arguments: 1 for a write or 0 for a read, the member name, and
            // an object that carries the value.
            EXPECT_EQ(n, 3);
            bool write = param[0]->AsInteger() == 1;
            asked.push_back((write ? u"set " : u"get ") + Text(param[1]->ToString()));
            if (!write) {
                tZORVariant supplied(int64_t{42});
                // For a read, the hook hands over its value by writing to the carrier object with
                // a null name. The result it then sets, 1 or 0, says whether it dealt with the
                // request.
                EXPECT_EQ(param[2]->AsObjectClosure().Object->MemberSet(0, nullptr, nullptr,
                                                                        &supplied, nullptr),
                          ZOR_OK);
            }
            *result = int64_t{write ? 0 : 1};
            return ZOR_OK;
        });
    EXPECT_EQ(Get(object.Get(), u"foo").AsInteger(), 42);
    tZORVariant seven(int64_t{7});
    // The hook declines writes, so the normal rules apply: without the create flag the member is
    // missing, and with it the member is made.
    EXPECT_EQ(object->MemberSet(0, u"bar", nullptr, &seven, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(object->MemberSet(ZOR_MF_CREATE, u"bar", nullptr, &seven, nullptr), ZOR_OK);
    EXPECT_EQ(Get(object.Get(), u"bar").AsInteger(), 7); // exists now: not asked
    // "set bar" appears twice, once for each write. The read of "bar" adds nothing, because the
    // hook is consulted for absent members and "bar" exists by then.
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"get foo", u"set bar", u"set bar"}));
}

TEST(CustomObject, MissingMethodIsNotReenteredForTheSameObject) {
    // Starts as success so that the check further down also fails if the nested read never
    // happens.
    tZORResult nested = ZOR_OK;
    auto object = MakeObject();
    auto missing = InstallMissing(
        object.Get(), [&](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2* objthis) {
            tZORVariant value;
            // Reads another absent member of the same object while the hook is running. It must
            // get the plain missing-member error; entering the hook again would recurse without
            // end.
            nested = objthis->MemberGet(0, u"other", nullptr, &value, objthis);
            *result = int64_t{0};
            return ZOR_OK;
        });
    // The hook answers 0, so it supplies nothing and the helper's value stays void.
    EXPECT_EQ(Get(object.Get(), u"first").IsVoid(), true);
    EXPECT_EQ(nested, ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(missing->Calls, 1);
}

TEST(CustomObject, MissingWriteAcceptedLeavesTheTableAlone) {
    tZORVariant offered;
    auto object = MakeObject();
    auto missing = InstallMissing(
        object.Get(), [&](tZORVariant* result, int32_t, tZORVariant** param, iZORDispatch2*) {
            bool write = param[0]->AsInteger() == 1;
            if (write) {
                // On a write the carrier works the other way round: reading it with a null name
                // yields the value the caller wanted to store.
                EXPECT_EQ(param[2]->AsObjectClosure().Object->MemberGet(0, nullptr, nullptr,
                                                                        &offered, nullptr),
                          ZOR_OK);
            }
            *result = int64_t{write ? 1 : 0};
            return ZOR_OK;
        });
    tZORVariant value(u"v");
    // The hook answers 1, so the write counts as done and no member is created, even though the
    // create flag is given.
    EXPECT_EQ(object->MemberSet(ZOR_MF_CREATE, u"x", nullptr, &value, nullptr), ZOR_OK);
    EXPECT_EQ(Text(offered.ToString()), u"v");
    tZORVariant read;
    // This read is offered to the hook as well, but it answers 0 for reads, so the lookup ends as
    // a missing member.
    EXPECT_EQ(object->MemberGet(0, u"x", nullptr, &read, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(Enumerate(object.Get()).Names, std::vector<std::u16string>{u"missing"});
}

TEST(CustomObject, MemberOperateWorksInPlaceAndThroughProperties) {
    auto object = MakeObject();
    Put(object.Get(), u"n", tZORVariant(int64_t{40}));
    auto property = MakeProperty(tZORVariant(int64_t{1}));
    Put(object.Get(), u"p", tZORVariant(property.Get()));
    tZORVariant two(int64_t{2});
    tZORVariant result;
    // 40 + 2 gives 42 both in the member and in the result, so the caller needs no second read.
    EXPECT_EQ(object->MemberOperate(ZOR_OP_ADD, u"n", nullptr, &result, &two, nullptr), ZOR_OK);
    EXPECT_EQ(result.AsInteger(), 42);
    EXPECT_EQ(Get(object.Get(), u"n").AsInteger(), 42);
    // The operation reads 1 from the property, adds one and writes 2 back through it. This
    // operator takes no operand, so the null pointer is accepted here, whereas the addition below
    // rejects it.
    EXPECT_EQ(object->MemberOperate(ZOR_OP_INC, u"p", nullptr, &result, nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(property->Value().AsInteger(), 2);
    EXPECT_EQ(result.AsInteger(), 2);
    // An operator does not create its target: an absent member is an error and not a value counted
    // up from void.
    EXPECT_EQ(object->MemberOperate(ZOR_OP_INC, u"none", nullptr, &result, nullptr, nullptr),
              ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(object->MemberOperate(ZOR_OP_ADD, u"n", nullptr, &result, nullptr, nullptr),
              ZOR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(object->MemberOperate(ZOR_OP_INC, nullptr, nullptr, &result, nullptr, nullptr),
              ZOR_ERR_WRONG_KIND);
}

TEST(CustomObject, FuncCallRunsOnTheMembersOwnThisOrTheCallers) {
    auto object = MakeObject();
    auto bound = MakeObject();
    iZORDispatch2* seen = nullptr;
    auto function = tTestFunction::Make(
        [&](tZORVariant* result, int32_t n, tZORVariant**, iZORDispatch2* objthis) {
            seen = objthis;
            *result = int64_t{n};
            return ZOR_OK;
        });
    // This value carries no this-object of its own, so the function sees the one passed by the
    // caller.
    Put(object.Get(), u"free", tZORVariant(function.Get()));
    // Here the value brings its own this-object, which takes precedence over the caller's in the
    // second call.
    Put(object.Get(), u"bound", tZORVariant(function.Get(), bound.Get()));
    tZORVariant arg;
    tZORVariant* args[] = {&arg, &arg};
    tZORVariant result;
    EXPECT_EQ(object->FuncCall(0, u"free", nullptr, &result, 2, args, object.Get()), ZOR_OK);
    EXPECT_EQ(seen, object.Get());
    EXPECT_EQ(result.AsInteger(), 2);
    EXPECT_EQ(object->FuncCall(0, u"bound", nullptr, &result, 0, nullptr, object.Get()), ZOR_OK);
    EXPECT_EQ(seen, bound.Get());
}

TEST(CustomObject, FuncCallOnANonCallableObjectCallsItsValue) {
    // A property whose own value is a function: calling the member calls that function.
    class tFunctionHolder : public tZORDispatch {
    public:
        // The function is kept as a bare pointer, so it must outlive the holder. The test creates
        // the function first, which means its reference is dropped last.
        explicit tFunctionHolder(iZORDispatch2* function) : Function_(function) {}
        // Refusing the direct call forces the object to try the other way: read the value held by
        // the member and call that.
        tZORResult FuncCall(uint32_t, const char16_t*, uint32_t*, tZORVariant*, int32_t,
                            tZORVariant**, iZORDispatch2*) override {
            return ZOR_ERR_WRONG_KIND;
        }
        tZORResult MemberGet(uint32_t, const char16_t* name, uint32_t*, tZORVariant* result,
                             iZORDispatch2*) override {
            // Answers just the null-name read, the one that asks for the holder's own value.
            if (name) return ZOR_ERR_NO_MEMBER;
            result->SetObject(Function_);
            return ZOR_OK;
        }

    private:
        iZORDispatch2* Function_;
    };
    auto function =
        tTestFunction::Make([](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
            *result = u"called";
            return ZOR_OK;
        });
    auto holder = tZORObjectRef<>::Adopt(new tFunctionHolder(function.Get()));
    auto object = MakeObject();
    Put(object.Get(), u"f", tZORVariant(holder.Get()));
    tZORVariant result;
    EXPECT_EQ(object->FuncCall(0, u"f", nullptr, &result, 0, nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(Text(result.ToString()), u"called");
}

TEST(CustomObject, InstanceTestOfMemberValues) {
    auto object = MakeObject();
    auto child = MakeObject();
    tZORVariant childClass(u"Child");
    EXPECT_EQ(child->ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &childClass), ZOR_OK);
    Put(object.Get(), u"void", tZORVariant());
    Put(object.Get(), u"int", tZORVariant(int64_t{1}));
    Put(object.Get(), u"real", tZORVariant(1.5));
    Put(object.Get(), u"str", tZORVariant(u"s"));
    Put(object.Get(), u"oct", tZORVariant(reinterpret_cast<const uint8_t*>("ab"), 2));
    Put(object.Get(), u"obj", tZORVariant(child.Get()));
    // A null object is still of object type: the table below expects it to pass as "Object" but
    // not as the class "Child".
    Put(object.Get(), u"null", tZORVariant(static_cast<iZORDispatch2*>(nullptr)));
    struct Case {
        const char16_t* member;
        const char16_t* classname;
        tZORResult expected;
    } cases[] = {
        {u"void", u"Object", ZOR_FALSE}, {u"int", u"Object", ZOR_TRUE},
        {u"int", u"Number", ZOR_TRUE},   {u"real", u"Number", ZOR_TRUE},
        {u"str", u"String", ZOR_TRUE},   {u"str", u"Number", ZOR_FALSE},
        {u"oct", u"Octet", ZOR_TRUE},    {u"obj", u"Child", ZOR_TRUE},
        {u"obj", u"Other", ZOR_FALSE},   {u"null", u"Child", ZOR_FALSE},
        {u"null", u"Object", ZOR_TRUE},  {u"absent", u"Object", ZOR_ERR_NO_MEMBER},
    };
    for (const Case& c : cases) {
        // The narrowed name in the failure message tells the rows apart. Copying unit by unit is
        // enough because the member names in the table are ASCII.
        EXPECT_EQ(object->InstanceOfTest(0, c.member, nullptr, c.classname, nullptr), c.expected)
            << std::string(c.member, c.member + std::u16string_view(c.member).size());
    }
    // With a null member name the object itself is tested. It answers to the general "Object" and
    // to the class name added above, and to nothing it was not given.
    EXPECT_EQ(child->InstanceOfTest(0, nullptr, nullptr, u"Object", nullptr), ZOR_TRUE);
    EXPECT_EQ(child->InstanceOfTest(0, nullptr, nullptr, u"Child", nullptr), ZOR_TRUE);
    EXPECT_EQ(child->InstanceOfTest(0, nullptr, nullptr, u"Array", nullptr), ZOR_FALSE);
}

TEST(CustomObject, EnumerationVisitsBucketsInOrderChainBeforeInlineEntry) {
    // The argument is a power of two: 3 gives 8 buckets, the size the names below are chosen for.
    auto object = MakeObject(3);
    std::vector<std::u16string> low = NamesInBucket(1, 8, 3);
    std::vector<std::u16string> high = NamesInBucket(6, 8, 1);
    // Stored first but expected last, because bucket 6 is visited after bucket 1. Enumeration
    // follows the buckets and not the order of insertion.
    Put(object.Get(), high[0].c_str(), tZORVariant());
    for (const std::u16string& name : low)
        Put(object.Get(), name.c_str(), tZORVariant());
    // Bucket 1: the first name sits inline, later ones are pushed onto the chain's head.
    std::vector<std::u16string> expected = {low[2], low[1], low[0], high[0]};
    EXPECT_EQ(Enumerate(object.Get()).Names, expected);
}

TEST(CustomObject, LookupMovesDeepChainEntriesToTheFront) {
    auto object = MakeObject(3);
    // All six names fall into bucket 2 of 8, so one holds the inline place and five form the
    // chain.
    std::vector<std::u16string> n = NamesInBucket(2, 8, 6);
    for (const std::u16string& name : n)
        Put(object.Get(), name.c_str(), tZORVariant());
    // Chain n5 n4 n3 n2 n1, inline n0.
    Get(object.Get(), n[3].c_str()); // third in the chain: stays
    EXPECT_EQ(Enumerate(object.Get()).Names,
              (std::vector<std::u16string>{n[5], n[4], n[3], n[2], n[1], n[0]}));
    Get(object.Get(), n[2].c_str()); // fourth in the chain: moves to the front
    // Just n2 has moved. The others keep their relative order, and the inline entry n0 is still
    // visited last.
    EXPECT_EQ(Enumerate(object.Get()).Names,
              (std::vector<std::u16string>{n[2], n[5], n[4], n[3], n[1], n[0]}));
}

TEST(CustomObject, EnumerationStopsWhenTheCallbackAnswersZeroOrFails) {
    auto object = MakeObject();
    for (const char16_t* name : {u"a", u"b", u"c", u"d"})
        Put(object.Get(), name, tZORVariant());
    // The first call always answers 1, so the case takes effect from the second call on. Two calls
    // therefore mean that the enumeration stopped there, and four that it ran through all members.
    struct Case {
        tZORVariant answer;
        tZORResult code;
        int expectedCalls;
    } cases[] = {
        {tZORVariant(int64_t{0}), ZOR_OK, 2},
        {tZORVariant(int64_t{0x100000000}), ZOR_OK, 2}, // only the low 32 bits count
        {tZORVariant(int64_t{1}), ZOR_ERR_FAIL, 2},
        {tZORVariant(int64_t{1}), ZOR_OK, 4},
    };
    for (const Case& c : cases) {
        int calls = 0;
        auto callback =
            tTestFunction::Make([&](tZORVariant* result, int32_t, tZORVariant**, iZORDispatch2*) {
                ++calls;
                *result = calls < 2 ? tZORVariant(int64_t{1}) : c.answer;
                return calls < 2 ? ZOR_OK : c.code;
            });
        tZORObjectClosure closure{callback.Get(), nullptr};
        // Stopping early is not an error: the enumeration reports success even when the callback
        // itself returned a failure code.
        EXPECT_EQ(object->EnumerateMembers(0, &closure, nullptr), ZOR_OK);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

TEST(CustomObject, EnumerationPassesValuesReadThroughPropertiesUnlessDirect) {
    auto object = MakeObject();
    auto property = MakeProperty(tZORVariant(int64_t{9}));
    Put(object.Get(), u"p", tZORVariant(property.Get()));
    for (uint32_t flags : {0u, ZOR_MF_DIRECT}) {
        tZORVariant seen;
        int32_t arguments = 0;
        auto callback = tTestFunction::Make(
            [&](tZORVariant* result, int32_t n, tZORVariant** param, iZORDispatch2*) {
                arguments = n;
                // Copies the value out, because the argument belongs to the enumeration and is
                // looked at after the call has ended.
                seen = *param[2];
                *result = int64_t{1};
                return ZOR_OK;
            });
        tZORObjectClosure closure{callback.Get(), nullptr};
        EXPECT_EQ(object->EnumerateMembers(flags, &closure, nullptr), ZOR_OK);
        EXPECT_EQ(arguments, 3);
        // Without the flag the callback gets the 9 held by the property, which is no object; with
        // the direct flag it gets the property object itself.
        EXPECT_EQ(seen.IsObject(), flags == ZOR_MF_DIRECT);
    }
}

TEST(CustomObject, EnumerationCallbackMayDeleteMembers) {
    auto object = MakeObject(0); // one bucket: every member on one chain
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) {
        Put(object.Get(), name, tZORVariant());
    }
    // Order: e d c b a. Deleting the member given and the one after it.
    std::vector<std::u16string> seen;
    auto callback = tTestFunction::Make(
        [&](tZORVariant* result, int32_t, tZORVariant** param, iZORDispatch2* objthis) {
            // Takes its own copy of the text before anything is deleted, since the name is still
            // needed after its member has gone.
            std::u16string name = Text(param[0]->ToString());
            seen.push_back(name);
            EXPECT_EQ(object->MemberDelete(0, name.c_str(), nullptr, nullptr), ZOR_OK);
            if (name == u"d") {
                // While "d" is being visited, its successor "c" goes too. A walk that had already
                // saved a pointer to the next entry would step onto a removed one here.
                EXPECT_EQ(object->MemberDelete(0, u"c", nullptr, nullptr), ZOR_OK);
            }
            *result = int64_t{1};
            return ZOR_OK;
        });
    tZORObjectClosure closure{callback.Get(), nullptr};
    EXPECT_EQ(object->EnumerateMembers(ZOR_MF_ENUM_NO_VALUE, &closure, nullptr), ZOR_OK);
    // "c" is missing because it was deleted before its turn, and the walk carries on with "b" and
    // "a" instead of ending early.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"e", u"d", u"b", u"a"}));
    EXPECT_TRUE(Enumerate(object.Get()).Names.empty());
    // A new member checks that the table is still usable after being emptied from inside an
    // enumeration.
    Put(object.Get(), u"z", tZORVariant());
    EXPECT_EQ(Enumerate(object.Get()).Names, std::vector<std::u16string>{u"z"});
}

TEST(CustomObject, EnumerationWithNullCallbackObjectThrows) {
    auto object = MakeObject();
    // One member is stored so that the enumeration has something to pass to the callback.
    Put(object.Get(), u"a", tZORVariant());
    tZORObjectClosure closure{nullptr, nullptr};
    // A closure without an object is reported by an exception and not by a result code, unlike a
    // callback that runs and fails.
    EXPECT_THROW((void)object->EnumerateMembers(0, &closure, nullptr), eZORError);
}
