// A dispatch object for tests that counts references and records the last member access.
// Every operation answers ZOR_OK.
#pragma once

#include <zor2/dispatch.h>

#include <string>

// Answers dispatch calls with ZOR_OK and leaves traces for a test to read in its public fields.
// FuncCall, MemberGet, MemberSet, MemberInvalidate, MemberIsValid and MemberOperate pass their
// name and objthis to Record, where each call overwrites the trace of the one before. The by-index
// forms, and the named count, delete, create and instance-test calls, leave that trace untouched.
// Output parameters are not written, so a caller sees there whatever it put in before the call.
class tCountedObject : public iZORDispatch2 {
public:
    int32_t AddRef() override { return ++References; }
    // Reaching 0 does not delete the object: whoever created it owns it, so it can live on the
    // stack and its count can still be read after the last Release.
    int32_t Release() override { return --References; }

    tZORResult FuncCall(uint32_t, const char16_t* name, uint32_t*, tZORVariant*, int32_t,
                        tZORVariant**, iZORDispatch2* objthis) override {
        return Record(name, objthis);
    }
    tZORResult FuncCallByIndex(uint32_t, int32_t, tZORVariant*, int32_t, tZORVariant**,
                               iZORDispatch2*) override {
        return ZOR_OK;
    }
    // The result variant stays as the caller passed it, even though the answer is ZOR_OK.
    tZORResult MemberGet(uint32_t, const char16_t* name, uint32_t*, tZORVariant*,
                         iZORDispatch2* objthis) override {
        return Record(name, objthis);
    }
    tZORResult MemberGetByIndex(uint32_t, int32_t, tZORVariant*, iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult MemberSet(uint32_t, const char16_t* name, uint32_t*, const tZORVariant*,
                         iZORDispatch2* objthis) override {
        return Record(name, objthis);
    }
    tZORResult MemberSetByIndex(uint32_t, int32_t, const tZORVariant*, iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult MemberCount(int32_t*, const char16_t*, uint32_t*, iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult MemberCountByIndex(int32_t*, int32_t, iZORDispatch2*) override { return ZOR_OK; }
    tZORResult MemberSetByBlock(uint32_t, tZORStringBlock*, const tZORVariant*,
                                iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult EnumerateMembers(uint32_t, tZORObjectClosure*, iZORDispatch2*) override {
        return ZOR_OK;
    }
    // Not recorded, so LastMember still holds the name from an earlier call.
    tZORResult MemberDelete(uint32_t, const char16_t*, uint32_t*, iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult MemberDeleteByIndex(uint32_t, int32_t, iZORDispatch2*) override { return ZOR_OK; }
    tZORResult MemberInvalidate(uint32_t, const char16_t* name, uint32_t*,
                                iZORDispatch2* objthis) override {
        return Record(name, objthis);
    }
    tZORResult MemberInvalidateByIndex(uint32_t, int32_t, iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult MemberIsValid(uint32_t, const char16_t* name, uint32_t*,
                             iZORDispatch2* objthis) override {
        return Record(name, objthis);
    }
    tZORResult MemberIsValidByIndex(uint32_t, int32_t, iZORDispatch2*) override { return ZOR_OK; }
    // No object is made and the out pointer keeps its old value, so a caller must set it to null
    // first if it tests it afterwards.
    tZORResult CreateInstance(uint32_t, const char16_t*, uint32_t*, iZORDispatch2**, int32_t,
                              tZORVariant**, iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult CreateInstanceByIndex(uint32_t, int32_t, iZORDispatch2**, int32_t, tZORVariant**,
                                     iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult ReservedSlot20() override { return ZOR_OK; }
    tZORResult InstanceOfTest(uint32_t, const char16_t*, uint32_t*, const char16_t*,
                              iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult InstanceOfTestByIndex(uint32_t, int32_t, const char16_t*, iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult MemberOperate(uint32_t, const char16_t* name, uint32_t*, tZORVariant*,
                             const tZORVariant*, iZORDispatch2* objthis) override {
        return Record(name, objthis);
    }
    tZORResult MemberOperateByIndex(uint32_t, int32_t, tZORVariant*, const tZORVariant*,
                                    iZORDispatch2*) override {
        return ZOR_OK;
    }
    tZORResult NativeInstanceAccess(int32_t, int32_t, iZORNativeInstance**) override {
        return ZOR_OK;
    }
    tZORResult ClassInfoQuery(int32_t, int32_t, tZORVariant*) override { return ZOR_OK; }
    tZORResult ReservedSlot27() override { return ZOR_OK; }
    tZORResult ReservedSlot28() override { return ZOR_OK; }

    // Starts at 1 for the creator's own reference; code that balances its AddRef and Release calls
    // brings it back to 1.
    int32_t References = 1;
    // A copy of the characters, so it stays readable after the caller's name is gone.
    std::u16string LastMember;
    // Held without AddRef, so that recording does not disturb the counts under test; good for
    // comparing addresses, not for keeping the object alive.
    iZORDispatch2* LastThis = nullptr;

private:
    tZORResult Record(const char16_t* name, iZORDispatch2* objthis) {
        // A null name cannot be assigned to a u16string, and the marker tells such a call apart
        // from an empty name or from no call at all.
        LastMember = name ? name : u"(null)";
        LastThis = objthis;
        return ZOR_OK;
    }
};
