// Custom object life: the self-reference rule, invalidation and finalize, the cycle-breaking
// clear, native-data slots and class information.
#include "objects/custom_object.h"
#include "objects/object_test_support.h"

#include <zor2/exceptions.h>
#include <zor2/native_instance.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives a function that succeeds and leaves its result untouched, for tests that look at nothing
// but its Calls counter or its reference count.
tZORObjectRef<tTestFunction> NoOp() {
    return tTestFunction::Make(
        [](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) { return ZOR_OK; });
}

// The number of references an object holds, observed through AddRef.
int32_t References(iZORDispatch2* object) {
    // AddRef answers the count after its own increment, so one is taken off: an object with a
    // single holder answers 2 here and is reported as 1. The Release that follows undoes the
    // probe, so the caller must already hold a reference.
    int32_t count = object->AddRef() - 1;
    object->Release();
    return count;
}

// Several instances write to one shared string, so a single comparison checks both which callbacks
// ran and in what order. The string is held by raw pointer and has to outlive the object the
// instances are registered with.
class tLoggingData : public tZORNativeInstance {
public:
    tLoggingData(std::string* log, int id) : Log_(log), Id_(id) {}
    void Invalidate() override { *Log_ += "inv" + std::to_string(Id_) + " "; }
    void Destruct() override {
        *Log_ += "des" + std::to_string(Id_) + " ";
        // The instance frees itself, so it must come from new and must not be touched after
        // Destruct. The log entry is written first because Log_ and Id_ are gone once this line
        // has run.
        delete this;
    }

private:
    std::string* Log_;
    int Id_;
};

// Turns the finalize call off from the constructor, which lets a test store a "finalize" member
// and show that invalidation passes it by.
class tNoFinalizeObject : public tZORCustomObject {
public:
    tNoFinalizeObject() { SetCallFinalize(false); }
};

} // namespace

TEST(CustomObjectLife, SelfBoundMethodDoesNotKeepItsHolderAlive) {
    bool destroyed = false;
    auto* object = new tProbeObject(&destroyed);
    auto method = NoOp();
    // The stored value names the holder as its own this-object. If that counted as a reference,
    // the holder would own itself and the Release below would never destroy it.
    Put(object, u"m", tZORVariant(method.Get(), object));
    EXPECT_EQ(References(object), 1);
    // One reference is the local one and one belongs to the member; the function is counted
    // normally, unlike the holder.
    EXPECT_EQ(References(method.Get()), 2);
    object->Release();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(References(method.Get()), 1);
}

// Every way of removing a self-bound value is tried in turn: overwriting with itself, overwriting
// with an integer, deleting, and clearing. A removal that released a reference the table never
// took would leave 1 instead of 2, and one that kept too much would leave 3.
TEST(CustomObjectLife, ReplacingOrDeletingASelfBoundValueKeepsTheCountRight) {
    auto object = MakeObject();
    auto method = NoOp();
    // This variant lives outside the table, so it does hold a real reference to the object. That
    // is why the expected count is 2 throughout and not 1.
    tZORVariant self(method.Get(), object.Get());
    Put(object.Get(), u"m", self);
    Put(object.Get(), u"m", self);          // self-bound over self-bound
    EXPECT_EQ(References(object.Get()), 2); // ours and `self`
    Put(object.Get(), u"m", tZORVariant(int64_t{1}));
    EXPECT_EQ(References(object.Get()), 2);
    Put(object.Get(), u"m", self);
    EXPECT_EQ(object->MemberDelete(0, u"m", nullptr, nullptr), ZOR_OK);
    EXPECT_EQ(References(object.Get()), 2);
    Put(object.Get(), u"m", self);
    object->ClearMembers();
    EXPECT_EQ(References(object.Get()), 2);
}

TEST(CustomObjectLife, FinalizeRunsBeforeInvalidationAndMembersGoAfter) {
    auto object = MakeObject();
    Put(object.Get(), u"data", tZORVariant(int64_t{5}));
    tZORVariant seenInFinalize;
    auto finalize =
        tTestFunction::Make([&](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2* objthis) {
            // The read goes through objthis while invalidation is in progress. It gives 5 only if
            // the object still answers as valid and its members have not yet been cleared.
            seenInFinalize = Get(objthis, u"data");
            return ZOR_OK;
        });
    Put(object.Get(), u"finalize", tZORVariant(finalize.Get()));

    EXPECT_EQ(object->MemberIsValid(0, nullptr, nullptr, nullptr), ZOR_TRUE);
    EXPECT_EQ(object->MemberInvalidate(0, nullptr, nullptr, nullptr), ZOR_TRUE);
    EXPECT_EQ(seenInFinalize.AsInteger(), 5);
    EXPECT_EQ(finalize->Calls, 1);
    EXPECT_EQ(References(finalize.Get()), 1); // members are cleared

    tZORVariant value;
    int32_t count;
    // The validity question itself still gets a plain false on a dead object, while reading,
    // writing, counting and invalidating again give the dead-object error.
    EXPECT_EQ(object->MemberIsValid(0, nullptr, nullptr, nullptr), ZOR_FALSE);
    EXPECT_EQ(object->MemberGet(0, u"data", nullptr, &value, nullptr), ZOR_ERR_DEAD_OBJECT);
    EXPECT_EQ(object->MemberSet(ZOR_MF_CREATE, u"x", nullptr, &value, nullptr),
              ZOR_ERR_DEAD_OBJECT);
    EXPECT_EQ(object->MemberCount(&count, nullptr, nullptr, nullptr), ZOR_ERR_DEAD_OBJECT);
    EXPECT_EQ(object->MemberInvalidate(0, nullptr, nullptr, nullptr), ZOR_ERR_DEAD_OBJECT);
    tZORVariant name(u"Late");
    // Class information does not follow the dead-object rule: a name can still be added after
    // invalidation.
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &name), ZOR_OK);
    object.Reset();
    EXPECT_EQ(finalize->Calls, 1); // not again at the last release
}

TEST(CustomObjectLife, LastReleaseRunsFinalizeOnce) {
    bool destroyed = false;
    auto* object = new tProbeObject(&destroyed);
    auto finalize = NoOp();
    Put(object, u"finalize", tZORVariant(finalize.Get()));
    // There is no explicit invalidation here, so the single finalize call has to come from the
    // last release. A raw pointer is used so that the test decides exactly when this happens.
    object->Release();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(finalize->Calls, 1);
}

TEST(CustomObjectLife, FinalizeNameCanBeChangedOrSwitchedOff) {
    struct Case {
        const char16_t* finalizeName;
        int expectedFinalize;
        int expectedBye;
    } cases[] = {{u"bye", 0, 1}, {u"", 0, 0}, {u"finalize", 1, 0}};
    // Both functions are stored in every round, so the two counters show which name was looked up.
    // With "bye", for example, finalize stays at 0 and bye reaches 1. Each round needs a new
    // object because invalidation can succeed only once.
    for (const Case& c : cases) {
        auto object = MakeObject();
        auto finalize = NoOp();
        auto bye = NoOp();
        Put(object.Get(), u"finalize", tZORVariant(finalize.Get()));
        Put(object.Get(), u"bye", tZORVariant(bye.Get()));
        tZORVariant name(c.finalizeName);
        EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_SET_FINALIZE_NAME, 0, &name), ZOR_OK);
        EXPECT_EQ(object->MemberInvalidate(0, nullptr, nullptr, nullptr), ZOR_TRUE);
        EXPECT_EQ(finalize->Calls, c.expectedFinalize);
        EXPECT_EQ(bye->Calls, c.expectedBye);
    }
    auto quiet = tZORObjectRef<>::Adopt(new tNoFinalizeObject);
    auto finalize = NoOp();
    Put(quiet.Get(), u"finalize", tZORVariant(finalize.Get()));
    EXPECT_EQ(quiet->MemberInvalidate(0, nullptr, nullptr, nullptr), ZOR_TRUE);
    EXPECT_EQ(finalize->Calls, 0);
}

TEST(CustomObjectLife, SettingTheMissingNameKeepsTheDefaultFinalizeName) {
    auto object = MakeObject();
    auto finalize = NoOp();
    Put(object.Get(), u"finalize", tZORVariant(finalize.Get()));
    // No member is called "absent". The call count of 1 below shows that the missing name and the
    // finalize name are kept apart, so setting one does not disturb the other.
    tZORVariant name(u"absent");
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_SET_MISSING_NAME, 0, &name), ZOR_OK);
    EXPECT_EQ(object->MemberInvalidate(0, nullptr, nullptr, nullptr), ZOR_TRUE);
    EXPECT_EQ(finalize->Calls, 1);
}

TEST(CustomObjectLife, ThrowingFinalizeLeavesTheObjectValidAndItCanStillBeDestroyed) {
    bool destroyed = false;
    auto* object = new tProbeObject(&destroyed);
    // The return type is spelled out because the body has no return statement; it would otherwise
    // be deduced as void and not fit a function that answers a result code.
    auto finalize =
        tTestFunction::Make([](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) -> tZORResult {
            ZORThrowError(ZORInternalError);
        });
    Put(object, u"finalize", tZORVariant(finalize.Get()));
    // The exception reaches the caller and the invalidation is abandoned, so the object stays
    // valid and a later attempt runs finalize again.
    EXPECT_THROW((void)object->MemberInvalidate(0, nullptr, nullptr, nullptr), eZORError);
    EXPECT_EQ(object->MemberIsValid(0, nullptr, nullptr, nullptr), ZOR_TRUE);
    object->Release(); // finalize throws again inside the last release
    EXPECT_TRUE(destroyed);
    // One call comes from the failed invalidation and one from the last release. The second
    // exception must not escape Release or stop the destruction, and the member's reference to the
    // function is still given back.
    EXPECT_EQ(finalize->Calls, 2);
    EXPECT_EQ(References(finalize.Get()), 1);
}

TEST(CustomObjectLife, MemberObjectsAreReleasedAfterTheTableIsEmpty) {
    for (int members : {3, 10, 11, 25}) {
        auto parent = MakeObject();
        std::vector<int32_t> countsSeen;
        auto finalize =
            tTestFunction::Make([&](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) {
                int32_t count = -1;
                // Asked from inside a child's finalizer, the parent must already report zero
                // members, although its children are still being released.
                EXPECT_EQ(parent->MemberCount(&count, nullptr, nullptr, nullptr), ZOR_OK);
                countsSeen.push_back(count);
                return ZOR_OK;
            });
        for (int i = 0; i < members; ++i) {
            auto child = MakeObject();
            Put(child.Get(), u"finalize", tZORVariant(finalize.Get()));
            std::u16string name = u"c" + std::u16string(1, char16_t(u'a' + i));
            // The local reference ends with each loop round, so the parent's value becomes the
            // sole owner and clearing the parent triggers the child's finalizer. Names run from
            // "ca" up to "cy" for 25 members, so none collide.
            Put(parent.Get(), name.c_str(), tZORVariant(child.Get(), child.Get()));
        }
        parent->ClearMembers();
        // Each child adds one entry: 3 members must give {0, 0, 0}. Releasing children while
        // others were still in the table would put non-zero counts in the list.
        EXPECT_EQ(countsSeen, std::vector<int32_t>(members, 0)) << members << " members";
        EXPECT_TRUE(Enumerate(parent.Get()).Names.empty());
    }
}

TEST(CustomObjectLife, OperatorReplacingAnObjectSurvivesItsFinalizerDeletingTheMember) {
    auto holder = MakeObject(0); // one bucket: "m" sits on the chain
    Put(holder.Get(), u"first", tZORVariant());
    auto finalize = tTestFunction::Make([&](tZORVariant*, int32_t, tZORVariant**, iZORDispatch2*) {
        EXPECT_EQ(holder->MemberDelete(0, u"m", nullptr, nullptr), ZOR_OK);
        return ZOR_OK;
    });
    {
        // The inner block drops the local reference, leaving the member "m" as the child's last
        // owner.
        auto child = MakeObject();
        Put(child.Get(), u"finalize", tZORVariant(finalize.Get()));
        Put(holder.Get(), u"m", tZORVariant(child.Get()));
    }
    tZORVariant zero(int64_t{0});
    tZORVariant result;
    // Storing the operator's result over the child releases it, which runs its finalizer, which
    // deletes "m" in the middle of this very operation. The code must not use the entry after that
    // point.
    EXPECT_EQ(holder->MemberOperate(ZOR_OP_LOR, u"m", nullptr, &result, &zero, nullptr), ZOR_OK);
    EXPECT_EQ(finalize->Calls, 1);
    tZORVariant value;
    // The deletion wins: the operation reports success but does not bring "m" back, and the
    // neighbour in the same bucket is unharmed.
    EXPECT_EQ(holder->MemberGet(0, u"m", nullptr, &value, nullptr), ZOR_ERR_NO_MEMBER);
    EXPECT_EQ(Enumerate(holder.Get()).Names, std::vector<std::u16string>{u"first"});
}

TEST(CustomObjectLife, ClearMembersBreaksCycles) {
    bool aDestroyed = false, bDestroyed = false;
    auto* a = new tProbeObject(&aDestroyed);
    auto* b = new tProbeObject(&bDestroyed);
    Put(a, u"other", tZORVariant(b));
    Put(b, u"other", tZORVariant(a));
    // Each object now has two holders, the test and the other object, so b survives this release
    // through a's member.
    b->Release();
    // Clearing a drops the last reference to b. Destroying b gives back its reference to a, which
    // leaves a with the test's reference alone.
    a->ClearMembers();
    EXPECT_TRUE(bDestroyed);
    EXPECT_FALSE(aDestroyed);
    a->Release();
    EXPECT_TRUE(aDestroyed);
}

TEST(CustomObjectLife, NativeSlotsHoldFourInstancesInvalidatedAndDestroyedLastFirst) {
    std::string log;
    auto* object = new tZORCustomObject;
    for (int id = 0; id < 4; ++id) {
        iZORNativeInstance* data = new tLoggingData(&log, id);
        EXPECT_EQ(object->NativeInstanceAccess(ZOR_NI_REGISTER, 100 + id, &data), ZOR_OK);
    }
    iZORNativeInstance* fifth = new tLoggingData(&log, 4);
    EXPECT_EQ(object->NativeInstanceAccess(ZOR_NI_REGISTER, 104, &fifth), ZOR_ERR_FAIL);
    // A refused registration leaves the instance with the caller, who has to destroy it. The log
    // holds "des4 " and nothing else, so the failed attempt called neither callback.
    fifth->Destruct();
    EXPECT_EQ(log, "des4 ");
    log.clear();

    iZORNativeInstance* found = nullptr;
    EXPECT_EQ(object->NativeInstanceAccess(ZOR_NI_GET, 102, &found), ZOR_OK);
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(object->NativeInstanceAccess(ZOR_NI_GET, 104, &found), ZOR_ERR_FAIL);
    EXPECT_EQ(object->NativeInstanceAccess(3, 102, &found), ZOR_ERR_UNSUPPORTED);

    // Invalidation notifies the instances without destroying them, which is why a slot can still
    // be fetched afterwards. Destruction waits for the last release, and both passes go from the
    // last registered to the first.
    EXPECT_EQ(object->MemberInvalidate(0, nullptr, nullptr, nullptr), ZOR_TRUE);
    EXPECT_EQ(log, "inv3 inv2 inv1 inv0 ");
    EXPECT_EQ(object->NativeInstanceAccess(ZOR_NI_GET, 101, &found), ZOR_OK); // still reachable
    log.clear();
    object->Release();
    EXPECT_EQ(log, "des3 des2 des1 des0 ");
}

TEST(CustomObjectLife, ClassNamesAreListedInOrder) {
    auto object = MakeObject();
    for (const char16_t* name : {u"A", u"B"}) {
        tZORVariant value(name);
        EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &value), ZOR_OK);
    }
    tZORVariant value;
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_GET_CLASS_NAME, 1, &value), ZOR_OK);
    EXPECT_EQ(Text(value.ToString()), u"B");
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_GET_CLASS_NAME, 0, &value), ZOR_OK);
    EXPECT_EQ(Text(value.ToString()), u"A");
    // With two names the valid indexes are 0 and 1; both 2 and -1 fail instead of wrapping or
    // clamping.
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_GET_CLASS_NAME, 2, &value), ZOR_ERR_FAIL);
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_GET_CLASS_NAME, -1, &value), ZOR_ERR_FAIL);
    EXPECT_EQ(object->ClassInfoQuery(4, 0, &value), ZOR_ERR_UNSUPPORTED);
}

TEST(CustomObjectLife, AnEmptyFirstClassNameIsListed) {
    auto object = MakeObject();
    tZORVariant value;
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_GET_CLASS_NAME, 0, &value), ZOR_ERR_FAIL);
    tZORVariant empty(u"");
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &empty), ZOR_OK);
    // The marker text makes a query that reports success without writing its result visible.
    value = tZORVariant(u"not read");
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_GET_CLASS_NAME, 0, &value), ZOR_OK);
    EXPECT_EQ(Text(value.ToString()), u"");
    EXPECT_EQ(object->ClassInfoQuery(ZOR_CI_GET_CLASS_NAME, 1, &value), ZOR_ERR_FAIL);
}
