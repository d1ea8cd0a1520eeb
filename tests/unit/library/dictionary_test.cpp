// Dictionary objects and class methods: missing keys, assign, clear, invalidation, release.
#include "dictionary_test_support.h"

#include "values/text_format.h"

namespace {

// Exercises dictionary objects through the dispatch interface, without a script engine. Methods
// live on the class object and take the dictionary as their this-object, so Call goes through the
// class while reads and writes of keys go to the dictionary itself. Each test starts with a new
// class object and an empty dictionary. Failures arrive either as result codes or as exceptions,
// and the tests check for the form each call uses. The later tests cover invalidation and the
// release of linked dictionaries.
class DictionaryTest : public ::testing::Test {
protected:
    tZORResult Call(const char16_t* method, iZORDispatch2* objthis,
                    std::vector<tZORVariant> arguments = {}, tZORVariant* result = nullptr) {
        return CallMethod(Class.Get(), method, objthis, std::move(arguments), result);
    }
    void Assign(iZORDispatch2* dictionary, std::vector<tZORVariant> arguments) {
        // Turning a failure code into an exception lets ErrorText read the message whichever way
        // the method reports its failure.
        ZORThrowFromResult(Call(u"assign", dictionary, std::move(arguments)));
    }

    tZORObjectRef<> Class = tZORObjectRef<>::Adopt(new tZORDictionaryClass);
    tZORObjectRef<> Dictionary = NewDictionaryObject();
};

TEST_F(DictionaryTest, MissingKeysReadAsVoidUnlessTheyMustExist) {
    // The starting 7 shows that reading a missing key really writes void and does not just leave
    // the place alone.
    tZORVariant value(int64_t{7});
    EXPECT_EQ(Dictionary->MemberGet(0, u"nothing", nullptr, &value, Dictionary.Get()), ZOR_OK);
    EXPECT_TRUE(value.IsVoid());
    EXPECT_EQ(
        Dictionary->MemberGet(ZOR_MF_MUST_EXIST, u"nothing", nullptr, &value, Dictionary.Get()),
        ZOR_ERR_NO_MEMBER);
    // Calling a missing key fails even without the must-exist flag, unlike reading it.
    // Constructing from one, below, reports the wrong kind unless that flag asks for existence, in
    // which case the key is reported as missing.
    EXPECT_EQ(Dictionary->FuncCall(0, u"nothing", nullptr, nullptr, 0, nullptr, Dictionary.Get()),
              ZOR_ERR_NO_MEMBER);
    iZORDispatch2* created = nullptr;
    EXPECT_EQ(
        Dictionary->CreateInstance(0, u"nothing", nullptr, &created, 0, nullptr, Dictionary.Get()),
        ZOR_ERR_WRONG_KIND);
    EXPECT_EQ(Dictionary->CreateInstance(ZOR_MF_MUST_EXIST, u"nothing", nullptr, &created, 0,
                                         nullptr, Dictionary.Get()),
              ZOR_ERR_NO_MEMBER);
    // The count starts at -1 so that a 0 must come from the call; it shows that none of the
    // attempts above added the key.
    int32_t count = -1;
    ASSERT_EQ(Dictionary->MemberCount(&count, nullptr, nullptr, Dictionary.Get()), ZOR_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(DictionaryTest, OperatorOnAMissingKeyCreatesItFromVoid) {
    tZORVariant five(int64_t{5}), result;
    // The missing key counts as void, and void plus 5 gives 5, which is both stored under n and
    // returned. The increment that follows takes the stored value to 6.
    ASSERT_EQ(
        Dictionary->MemberOperate(ZOR_OP_ADD, u"n", nullptr, &result, &five, Dictionary.Get()),
        ZOR_OK);
    EXPECT_EQ(Get(Dictionary.Get(), u"n").AsInteger(), 5);
    EXPECT_EQ(result.AsInteger(), 5);
    ASSERT_EQ(
        Dictionary->MemberOperate(ZOR_OP_INC, u"n", nullptr, nullptr, nullptr, Dictionary.Get()),
        ZOR_OK);
    EXPECT_EQ(Get(Dictionary.Get(), u"n").AsInteger(), 6);
    // With the must-exist flag the operator is refused instead of starting the key from void.
    EXPECT_EQ(Dictionary->MemberOperate(ZOR_OP_ADD | ZOR_MF_MUST_EXIST, u"m", nullptr, nullptr,
                                        &five, Dictionary.Get()),
              ZOR_ERR_NO_MEMBER);
    EXPECT_TRUE(Get(Dictionary.Get(), u"m", ZOR_MF_MUST_EXIST).IsVoid());
}

TEST_F(DictionaryTest, MethodsAreNotMembersSoKeysNeverCollideWithThem) {
    // These keys share their names with class methods. Both are counted as ordinary entries, and
    // clear can still be called because the call looks it up on the class, not on the dictionary.
    Put(Dictionary.Get(), u"clear", tZORVariant(int64_t{1}));
    Put(Dictionary.Get(), u"save", tZORVariant(int64_t{2}));
    EXPECT_EQ(Enumerate(Dictionary.Get()).Names.size(), 2u);
    ASSERT_EQ(Call(u"clear", Dictionary.Get()), ZOR_OK);
    EXPECT_TRUE(Enumerate(Dictionary.Get()).Names.empty());
    EXPECT_EQ(Dictionary->InstanceOfTest(0, nullptr, nullptr, u"Dictionary", Dictionary.Get()),
              ZOR_TRUE);
}

// New dictionaries receive whatever non-static members the class holds at the time.
TEST_F(DictionaryTest, NewDictionariesFollowChangesToTheClassMembers) {
    // Each call builds a new dictionary from the class as it stands at that moment; Adopt takes
    // over the reference that CreateInstance hands out.
    auto make = [&] {
        iZORDispatch2* created = nullptr;
        ZORThrowFromResult(
            Class->CreateInstance(0, nullptr, nullptr, &created, 0, nullptr, Class.Get()));
        return tZORObjectRef<>::Adopt(created);
    };
    EXPECT_TRUE(Enumerate(make().Get()).Names.empty());
    // The member is added to the class without a static flag, so the next instance has it, and
    // deleting it again makes later instances empty.
    Put(Class.Get(), u"extra", tZORVariant(int64_t{1}));
    EXPECT_EQ(Enumerate(make().Get()).Names, std::vector<std::u16string>{u"extra"});
    ASSERT_EQ(Class->MemberDelete(0, u"extra", nullptr, Class.Get()), ZOR_OK);
    EXPECT_TRUE(Enumerate(make().Get()).Names.empty());
    // Writing a method again with flags 0 drops its static mark, so instances receive it.
    tZORVariant method = Get(Class.Get(), u"clear", ZOR_MF_DIRECT);
    ASSERT_EQ(Class->MemberSet(ZOR_MF_DIRECT, u"clear", nullptr, &method, Class.Get()), ZOR_OK);
    EXPECT_EQ(Enumerate(make().Get()).Names, std::vector<std::u16string>{u"clear"});
}

TEST_F(DictionaryTest, ConstructorTakesNoArguments) {
    iZORDispatch2* created = nullptr;
    tZORVariant argument(int64_t{1});
    tZORVariant* param[] = {&argument};
    // One surplus argument is enough for a count error, in contrast to load and save, which accept
    // extra arguments.
    EXPECT_EQ(Class->CreateInstance(0, nullptr, nullptr, &created, 1, param, Class.Get()),
              ZOR_ERR_ARG_COUNT);
    ASSERT_EQ(Class->CreateInstance(0, nullptr, nullptr, &created, 0, nullptr, Class.Get()),
              ZOR_OK);
    tZORObjectRef<> made = tZORObjectRef<>::Adopt(created);
    // A successful clear shows that the created object is accepted as a dictionary by the class
    // methods.
    EXPECT_EQ(Call(u"clear", made.Get()), ZOR_OK);
}

TEST_F(DictionaryTest, AssignFromAnArrayTakesKeyValuePairs) {
    Put(Dictionary.Get(), u"old", tZORVariant(int64_t{0}));
    // Three elements make one full pair, a with 1; the trailing b has no value and is dropped. The
    // key old disappears because assign empties the dictionary first when no second argument is
    // given.
    Assign(
        Dictionary.Get(),
        {ObjectValue(MakeArray({tZORVariant(u"a"), tZORVariant(int64_t{1}), tZORVariant(u"b")}))});
    tEnumerated entries = Enumerate(Dictionary.Get());
    ASSERT_EQ(entries.Names, std::vector<std::u16string>{u"a"});
    EXPECT_EQ(Get(Dictionary.Get(), u"a").AsInteger(), 1);

    // A key that is not a string stops the copy; the pairs before it stay.
    auto numbered = MakeArray({tZORVariant(u"x"), tZORVariant(int64_t{2}), tZORVariant(int64_t{3}),
                               tZORVariant(int64_t{4})});
    std::u16string text = ErrorText([&] { Assign(Dictionary.Get(), {ObjectValue(numbered)}); });
    EXPECT_EQ(text, MessageText(ZORVariantConvertError,
                                {ToDebugText(tZORVariant(int64_t{3})), tZORStringRef(u"string")}));
    // Only x is left: the earlier key a was removed before copying began, x with 2 was stored, and
    // the integer key 3 then stopped the copy. A failed assign therefore does not restore the
    // former content.
    EXPECT_EQ(Enumerate(Dictionary.Get()).Names, std::vector<std::u16string>{u"x"});
}

TEST_F(DictionaryTest, AssignFromAnObjectCopiesVisibleMembersWithTheirFlags) {
    auto source = MakeObject();
    // The two flags set up different outcomes: a static member is copied together with its flag,
    // while a hidden one is left out.
    Put(source.Get(), u"shown", tZORVariant(int64_t{1}), ZOR_MF_STATIC);
    Put(source.Get(), u"secret", tZORVariant(int64_t{2}), ZOR_MF_HIDDEN);
    // A property object is copied as an object, not read.
    auto property = MakeObject();
    Put(source.Get(), u"prop", tZORVariant(property.Get()));
    Put(Dictionary.Get(), u"old", tZORVariant(int64_t{0}));

    // A false second argument (0.5 counts as false) merges into the existing entries.
    Assign(Dictionary.Get(), {tZORVariant(source.Get()), tZORVariant(0.5)});
    tEnumerated merged = Enumerate(Dictionary.Get());
    // The three names are old, which survives the merge, plus shown and prop from the source.
    EXPECT_EQ(merged.Names.size(), 3u);
    EXPECT_EQ(Get(Dictionary.Get(), u"shown", ZOR_MF_DIRECT).AsInteger(), 1);
    // Comparing object pointers shows that the same object is stored, not a copy of it.
    EXPECT_EQ(Get(Dictionary.Get(), u"prop", ZOR_MF_DIRECT).AsObjectClosure().Object,
              property.Get());
    EXPECT_TRUE(Get(Dictionary.Get(), u"secret", ZOR_MF_MUST_EXIST).IsVoid());
    for (size_t i = 0; i < merged.Names.size(); ++i) {
        // Only shown carries a flag over; old and prop must have none.
        EXPECT_EQ(merged.Flags[i], merged.Names[i] == u"shown" ? int64_t{ZOR_MF_STATIC} : 0);
    }

    // Without a second argument, and with a void one, the dictionary is emptied first.
    Assign(Dictionary.Get(), {tZORVariant(source.Get())});
    // Two entries remain, shown and prop, because old was removed. Adding old again below makes
    // the void second argument prove the same clearing.
    EXPECT_EQ(Enumerate(Dictionary.Get()).Names.size(), 2u);
    Put(Dictionary.Get(), u"old", tZORVariant(int64_t{0}));
    Assign(Dictionary.Get(), {tZORVariant(source.Get()), tZORVariant()});
    EXPECT_EQ(Enumerate(Dictionary.Get()).Names.size(), 2u);
}

TEST_F(DictionaryTest, AssignSourceMustBeANonNullObject) {
    EXPECT_EQ(ErrorText([&] { Assign(Dictionary.Get(), {tZORVariant(int64_t{1})}); }),
              MessageText(ZORVariantConvertErrorToObject, {ToDebugText(tZORVariant(int64_t{1}))}));
    // This value has the object type but holds no object, so it gets the null access message and
    // not the conversion error that the integer 1 gets.
    tZORVariant null(static_cast<iZORDispatch2*>(nullptr));
    for (const char16_t* method : {u"assign", u"assignStruct"}) {
        EXPECT_EQ(ErrorText([&] { ZORThrowFromResult(Call(method, Dictionary.Get(), {null})); }),
                  MessageText(ZORNullAccess));
        EXPECT_EQ(Call(method, Dictionary.Get()), ZOR_ERR_ARG_COUNT);
    }
    // A file name is required, so calling without arguments fails on the count before a stream is
    // involved.
    EXPECT_EQ(Call(u"saveStruct", Dictionary.Get()), ZOR_ERR_ARG_COUNT);
}

TEST_F(DictionaryTest, RunningOutOfMemoryIsAnErrorScriptsCanCatch) {
    // A source whose enumeration cannot allocate.
    class tStarvedSource : public tZORDispatch {
    public:
        // Throws from inside the copy, after assign has accepted the source as an object. The
        // exception must reach the caller as an eZOR with the out-of-memory message, since
        // ErrorText does not catch std::bad_alloc.
        tZORResult EnumerateMembers(uint32_t, tZORObjectClosure*, iZORDispatch2*) override {
            throw std::bad_alloc();
        }
    };
    tZORObjectRef<> source = tZORObjectRef<>::Adopt(new tStarvedSource);
    EXPECT_EQ(ErrorText([&] { Assign(Dictionary.Get(), {tZORVariant(source.Get())}); }),
              MessageText(ZORInsufficientMem));
}

TEST_F(DictionaryTest, LoadAndSaveAcceptAnyArgumentsAndDoNothing) {
    Put(Dictionary.Get(), u"k", tZORVariant(int64_t{1}));
    for (const char16_t* method : {u"load", u"save"}) {
        // The starting 9 must be replaced by void, so a method that does nothing still clears its
        // result.
        tZORVariant result(int64_t{9});
        EXPECT_EQ(Call(method, Dictionary.Get(), {tZORVariant(u"file"), tZORVariant(int64_t{3})},
                       &result),
                  ZOR_OK);
        EXPECT_TRUE(result.IsVoid());
        EXPECT_EQ(Call(method, Dictionary.Get()), ZOR_OK);
    }
    EXPECT_EQ(Get(Dictionary.Get(), u"k").AsInteger(), 1);
}

TEST_F(DictionaryTest, MethodsRefuseOtherObjectsAndInvalidatedDictionaries) {
    auto plain = MakeObject();
    const char16_t* methods[] = {u"load",   u"save",         u"saveStruct",
                                 u"assign", u"assignStruct", u"clear"};
    tZORVariant source(Dictionary.Get());
    auto other = NewDictionaryObject();
    // The object is invalidated but still referenced, so the methods below meet a dictionary that
    // exists and is no longer valid. That gives the dead object code, distinct from the wrong
    // context code for a plain object or a null this.
    ASSERT_EQ(other->MemberInvalidate(0, nullptr, nullptr, other.Get()), ZOR_TRUE);
    for (const char16_t* method : methods) {
        EXPECT_EQ(Call(method, plain.Get(), {source}), ZOR_ERR_WRONG_CONTEXT);
        EXPECT_EQ(Call(method, nullptr, {source}), ZOR_ERR_WRONG_CONTEXT);
        EXPECT_EQ(Call(method, other.Get(), {source}), ZOR_ERR_DEAD_OBJECT);
    }
}

TEST_F(DictionaryTest, SaveStructWritesThroughTheHookAndReturnsTheDictionary) {
    // Static storage is needed because the local class below cannot use automatic variables of the
    // function, and the hook lambda captures nothing.
    static std::u16string written;
    static std::u16string openedname, openedmode;
    class tCapture final : public iZORTextOutput {
    public:
        void Write(const tZORStringRef& text) override { written += Text(text); }
        // The stream is created with new by the hook and deletes itself here, so it must not be
        // used after this call.
        void Destroy() override { delete this; }
    };
    // The static string outlives a single run of the test, so text from an earlier run in the same
    // process would otherwise be added to.
    written.clear();
    ZORSetTextStreamHooks(
        nullptr, [](const tZORStringRef& name, const tZORStringRef& mode) -> iZORTextOutput* {
            openedname = Text(name);
            openedmode = Text(mode);
            return new tCapture;
        });
    Put(Dictionary.Get(), u"k", tZORVariant(int64_t{3}));
    tZORVariant result;
    // The code is kept and checked only after the hooks are reset. A failing ASSERT leaves the
    // function at once, and doing that earlier would leave this hook installed for later tests.
    tZORResult saved = Call(u"saveStruct", Dictionary.Get(),
                            {tZORVariant(u"out.txt"), tZORVariant(int64_t{5})}, &result);
    ZORSetTextStreamHooks(nullptr, nullptr);
    ASSERT_EQ(saved, ZOR_OK);
    EXPECT_EQ(written, u"(const) %[\r\n \"k\" => 3\r\n]");
    EXPECT_EQ(openedname, u"out.txt");
    // The second argument is passed to the hook as text, so the integer 5 arrives as "5".
    EXPECT_EQ(openedmode, u"5");
    EXPECT_EQ(result.AsObjectClosure().Object, Dictionary.Get());
    // The returned value is bound to the dictionary itself, so both the object and its this-object
    // are the same pointer.
    EXPECT_EQ(result.AsObjectClosure().ObjThis, Dictionary.Get());

    // The default hooks open nothing.
    EXPECT_EQ(ErrorText([&] {
                  ZORThrowFromResult(Call(u"saveStruct", Dictionary.Get(), {tZORVariant(u"f")}));
              }),
              MessageText(ZORCannotOpenFile, {tZORStringRef(u"f")}));
}

TEST_F(DictionaryTest, InvalidationNeverCallsAFinalizeKeyAndEmptiesTheDictionary) {
    auto finalize = tTestFunction::Make(
        [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; });
    Put(Dictionary.Get(), u"finalize", tZORVariant(finalize.Get()));
    ASSERT_EQ(Dictionary->MemberInvalidate(0, nullptr, nullptr, Dictionary.Get()), ZOR_TRUE);
    // The function object counts its calls, so a zero shows that the key was treated as plain data
    // during invalidation.
    EXPECT_EQ(finalize->Calls, 0);
    EXPECT_EQ(Dictionary->MemberIsValid(0, nullptr, nullptr, Dictionary.Get()), ZOR_FALSE);
}

TEST_F(DictionaryTest, LongChainsAreReleasedWithoutDeepRecursion) {
    bool destroyed = false;
    {
        tZORObjectRef<> innermost = tZORObjectRef<>::Adopt(new tProbeObject(&destroyed));
        tZORObjectRef<> link = NewDictionaryObject();
        Put(link.Get(), u"end", tZORVariant(innermost.Get()));
        // Every pass wraps the current chain in a new dictionary under next, so link always refers
        // to the outermost one. Releasing that one sets off the release of 100000 more, and one
        // nested call per link could exhaust the stack.
        for (int i = 0; i < 100000; ++i) {
            tZORObjectRef<> outer = NewDictionaryObject();
            Put(outer.Get(), u"next", ObjectValue(link));
            link = outer;
        }
        // After this the chain holds the only reference to the probe, so the flag stays false
        // until the whole chain has been released to its end.
        innermost.Reset();
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST_F(DictionaryTest, AMethodBoundToItsDictionaryDoesNotKeepItAlive) {
    bool destroyed = false;
    {
        auto probe = tZORObjectRef<>::Adopt(new tProbeObject(&destroyed));
        auto method = tTestFunction::Make(nullptr);
        auto dictionary = NewDictionaryObject();
        Put(dictionary.Get(), u"probe", tZORVariant(probe.Get()));
        // The stored method has the dictionary as its this-object. If that link counted as an
        // owning reference, the dictionary would hold itself and never be released.
        Put(dictionary.Get(), u"method", tZORVariant(method.Get(), dictionary.Get()));
        // With the local reference gone, the probe can be destroyed only when the dictionary lets
        // go of its entries at the end of the block.
        probe.Reset();
    }
    EXPECT_TRUE(destroyed);
}

} // namespace
