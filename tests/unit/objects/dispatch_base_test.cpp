// The dispatch base: counting with OnLastRelease, default answers, ByIndex forwarding and the
// generic MemberOperate.
#include <zor2/dispatch_base.h>
#include <zor2/variant.h>

#include "objects/object_test_support.h"

#include <gtest/gtest.h>

namespace {

// Records the last by-name operation's member name and hint; answers ZOR_OK.
class tNameRecorder : public tZORDispatch {
public:
    tZORResult FuncCall(uint32_t, const char16_t* name, uint32_t* hint, tZORVariant*, int32_t,
                        tZORVariant**, iZORDispatch2*) override {
        return Record(name, hint);
    }
    tZORResult MemberGet(uint32_t, const char16_t* name, uint32_t* hint, tZORVariant*,
                         iZORDispatch2*) override {
        return Record(name, hint);
    }
    tZORResult MemberDelete(uint32_t, const char16_t* name, uint32_t* hint,
                            iZORDispatch2*) override {
        return Record(name, hint);
    }
    tZORResult InstanceOfTest(uint32_t, const char16_t* name, uint32_t* hint, const char16_t*,
                              iZORDispatch2*) override {
        return Record(name, hint);
    }

    std::u16string LastName;
    // Starts true so that a false value can only come from a recorded call that passed a null
    // hint.
    bool HintGiven = true;

private:
    // Copies the characters into LastName, so the name stays readable after a caller's temporary
    // text is gone. The name must not be null, since a string cannot be assigned from a null
    // pointer.
    tZORResult Record(const char16_t* name, uint32_t* hint) {
        LastName = name;
        HintGiven = hint != nullptr;
        return ZOR_OK;
    }
};

// One member "v" holding a variant; counts reads and writes.
class tOneMember : public tZORDispatch {
public:
    tZORResult MemberGet(uint32_t, const char16_t* name, uint32_t*, tZORVariant* result,
                         iZORDispatch2*) override {
        // Counted before the name check, so a read of an unknown member counts too. MemberSet
        // counts its writes the same way.
        ++Reads;
        // The null test must come first, because building a string view from a null pointer is
        // undefined.
        if (!name || std::u16string_view(name) != u"v") return ZOR_ERR_NO_MEMBER;
        *result = Value;
        return ZOR_OK;
    }
    tZORResult MemberSet(uint32_t, const char16_t* name, uint32_t*, const tZORVariant* param,
                         iZORDispatch2*) override {
        ++Writes;
        if (!name || std::u16string_view(name) != u"v") return ZOR_ERR_NO_MEMBER;
        Value = *param;
        return ZOR_OK;
    }

    // The operator tests calculate from this 10: an increment and a decrement lead back to it, and
    // multiplying by five gives 50.
    tZORVariant Value{int64_t{10}};
    int Reads = 0;
    int Writes = 0;
};

// Takes a reference to itself in OnLastRelease, once.
class tResurrecting : public tZORDispatch {
public:
    // The three pointers refer to locals of the test, which must outlive the object: even the
    // destructor writes through one of them.
    tResurrecting(int* lastReleases, bool* destroyed, tZORObjectRef<>* keeper)
        : LastReleases_(lastReleases), Destroyed_(destroyed), Keeper_(keeper) {}
    ~tResurrecting() override { *Destroyed_ = true; }
    // Storing a shared reference in the keeper raises the count again while the last release is
    // still under way, so the object survives it.
    void OnLastRelease() override {
        ++*LastReleases_;
        *Keeper_ = tZORObjectRef<>::Share(this);
    }

private:
    int* LastReleases_;
    bool* Destroyed_;
    tZORObjectRef<>* Keeper_;
};

} // namespace

TEST(DispatchBase, OnLastReleaseCanResurrectAndRunsOnlyOnce) {
    int lastReleases = 0;
    bool destroyed = false;
    tZORObjectRef<> keeper;
    // A new object already carries one reference for its creator, so the AddRef below answers 2.
    auto* object = new tResurrecting(&lastReleases, &destroyed, &keeper);
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    // This drops the creator's reference, which runs OnLastRelease. The keeper's new reference is
    // part of the answer, hence 1 and not 0.
    EXPECT_EQ(object->Release(), 1); // the keeper now holds the only reference
    EXPECT_EQ(lastReleases, 1);
    EXPECT_FALSE(destroyed);
    // Detach hands over the keeper's reference without releasing it, so the explicit Release can
    // be checked and the keeper has nothing left to release at the end of the test.
    EXPECT_EQ(keeper.Detach()->Release(), 0);
    // Still 1: the second time the count runs out, the object is destroyed without asking the hook
    // again.
    EXPECT_EQ(lastReleases, 1);
    EXPECT_TRUE(destroyed);
}

TEST(DispatchBase, DefaultAnswersDistinguishNamedMembersFromTheObjectItself) {
    auto object = tZORObjectRef<tZORDispatch>::Adopt(new tZORDispatch);
    tZORVariant value;
    int32_t count = 0;
    iZORDispatch2* created = nullptr;
    // With a name the base answers that there is no such member; with a null name the call means
    // the object itself, and the operation is unsupported. The pairs below repeat this for other
    // operations.
    EXPECT_EQ(object->MemberGet(0, u"x", nullptr, &value, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(object->MemberGet(0, nullptr, nullptr, &value, nullptr), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->FuncCall(0, u"x", nullptr, &value, 0, nullptr, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(object->FuncCall(0, nullptr, nullptr, &value, 0, nullptr, nullptr),
              ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->MemberSet(0, u"x", nullptr, &value, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(object->MemberDelete(0, nullptr, nullptr, nullptr), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->CreateInstance(0, u"x", nullptr, &created, 0, nullptr, nullptr),
              ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(object->InstanceOfTest(0, nullptr, nullptr, u"Object", nullptr), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->MemberCount(&count, nullptr, nullptr, nullptr), ZOR_ERR_UNSUPPORTED);
    // A null name block counts as the object itself, just like a null name.
    EXPECT_EQ(object->MemberSetByBlock(0, nullptr, &value, nullptr), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->EnumerateMembers(0, nullptr, nullptr), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->NativeInstanceAccess(ZOR_NI_GET, 0, nullptr), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_GET_CLASS_NAME, 0, &value), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->ReservedSlot20(), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->ReservedSlot27(), ZOR_ERR_UNSUPPORTED);
    EXPECT_EQ(object->ReservedSlot28(), ZOR_ERR_UNSUPPORTED);
}

TEST(DispatchBase, ByIndexFormsUseTheDecimalNameWithoutHint) {
    auto object = tZORObjectRef<tNameRecorder>::Adopt(new tNameRecorder);
    tZORVariant value;
    // Negative indexes keep their sign in the name, so -5 reaches FuncCall as "-5".
    EXPECT_EQ(object->FuncCallByIndex(0, -5, &value, 0, nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(object->LastName, u"-5");
    EXPECT_FALSE(object->HintGiven);
    EXPECT_EQ(object->MemberGetByIndex(0, 0, &value, nullptr), ZOR_OK);
    EXPECT_EQ(object->LastName, u"0");
    // The largest 32-bit signed index must come through with all ten digits.
    EXPECT_EQ(object->MemberDeleteByIndex(0, 2147483647, nullptr), ZOR_OK);
    EXPECT_EQ(object->LastName, u"2147483647");
    EXPECT_EQ(object->InstanceOfTestByIndex(0, 12, u"Object", nullptr), ZOR_OK);
    EXPECT_EQ(object->LastName, u"12");
}

TEST(DispatchBase, GenericMemberOperateChecksOperatorsAndOperands) {
    auto object = tZORObjectRef<tOneMember>::Adopt(new tOneMember);
    tZORVariant five(int64_t{5});
    struct Case {
        uint32_t op;
        const tZORVariant* operand;
        tZORResult expected;
    } cases[] = {
        {ZOR_OP_INC, nullptr, ZOR_OK},
        {ZOR_OP_DEC, nullptr, ZOR_OK},
        {ZOR_OP_ADD, nullptr, ZOR_ERR_BAD_ARGUMENT},
        {ZOR_OP_SR, nullptr, ZOR_ERR_BAD_ARGUMENT},
        {0, &five, ZOR_ERR_BAD_ARGUMENT},
        {17, &five, ZOR_ERR_BAD_ARGUMENT},
    };
    // The cases share one object, so the increment takes the value from 10 to 11 and the decrement
    // takes it back to 10. Both work without an operand, while ADD and SR need one. Operators 0
    // and 17 are refused even though an operand is given.
    for (const Case& c : cases) {
        tZORVariant result;
        EXPECT_EQ(object->MemberOperate(c.op, u"v", nullptr, &result, c.operand, nullptr),
                  c.expected)
            << "operator " << c.op;
    }
    // One read each for INC and DEC. The four refused cases must fail before MemberGet is called.
    EXPECT_EQ(object->Reads, 2); // refused operations read nothing
    EXPECT_EQ(object->Value.AsInteger(), 10);
}

TEST(DispatchBase, GenericMemberOperateReadsAppliesWritesAndCopiesTheResult) {
    auto object = tZORObjectRef<tOneMember>::Adopt(new tOneMember);
    tZORVariant five(int64_t{5});
    tZORVariant result;
    // Reads 10, multiplies by 5, writes 50 back through MemberSet and hands the same 50 to the
    // caller.
    EXPECT_EQ(object->MemberOperate(ZOR_OP_MUL, u"v", nullptr, &result, &five, nullptr), ZOR_OK);
    EXPECT_EQ(object->Value.AsInteger(), 50);
    EXPECT_EQ(result.AsInteger(), 50);
    // The read of "w" fails, and its error becomes the answer of the whole operation.
    EXPECT_EQ(object->MemberOperate(ZOR_OP_ADD, u"w", nullptr, &result, &five, nullptr),
              ZOR_ERR_NO_MEMBER);
    // The one write is from the multiplication. MemberSet counts before it checks the name, so
    // even a refused write to "w" would show here.
    EXPECT_EQ(object->Writes, 1);
}
