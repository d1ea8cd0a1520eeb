// tZORDispatch: the reference-counted base of every object, with the default answers of each slot.
#pragma once

#include <zor2/dispatch.h>

#include <cstddef>

// Checks the operator code of a MemberOperate call (flags & ZOR_MF_OP_MASK) and its operand:
// ZOR_ERR_BAD_ARGUMENT for a code outside 1..16 or a missing operand of a binary operator.
inline tZORResult ZORCheckOperatorArguments(uint32_t flags, const tZORVariant* param) {
    const uint32_t op = flags & ZOR_MF_OP_MASK;
    if (op == 0 || op > ZOR_OP_DEC) return ZOR_ERR_BAD_ARGUMENT;
    if (op < ZOR_OP_INC && !param) return ZOR_ERR_BAD_ARGUMENT;
    return ZOR_OK;
}

// Objects start with one reference, owned by their creator. The count is the interface's inline
// one, so ZORAddRef and ZORRelease change it without a virtual call; AddRef and Release are final
// so that both ways count alike. The last Release calls OnLastRelease once (it may resurrect the
// object by taking references) and then destroys it.
// By-name operations answer ZOR_ERR_NO_MEMBER for a name and ZOR_ERR_UNSUPPORTED for the object
// itself; ByIndex forms forward to the by-name form with the index's decimal text.
class tZORDispatch : public iZORDispatch2 {
public:
    tZORDispatch() { InlineRefCount_ = 1; }
    tZORDispatch(const tZORDispatch&) = delete;
    tZORDispatch& operator=(const tZORDispatch&) = delete;

    int32_t AddRef() final { return ++InlineRefCount_; }
    int32_t Release() final {
        if (InlineRefCount_ != 1) return --InlineRefCount_;
        return ReleaseLast();
    }

    tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                        tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) override;
    tZORResult FuncCallByIndex(uint32_t flags, int32_t num, tZORVariant* result, int32_t numparams,
                               tZORVariant** param, iZORDispatch2* objthis) override;
    tZORResult MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORVariant* result, iZORDispatch2* objthis) override;
    tZORResult MemberGetByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                iZORDispatch2* objthis) override;
    tZORResult MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult MemberSetByIndex(uint32_t flags, int32_t num, const tZORVariant* param,
                                iZORDispatch2* objthis) override;
    tZORResult MemberCount(int32_t* result, const char16_t* membername, uint32_t* hint,
                           iZORDispatch2* objthis) override;
    tZORResult MemberCountByIndex(int32_t* result, int32_t num, iZORDispatch2* objthis) override;
    tZORResult MemberSetByBlock(uint32_t flags, tZORStringBlock* name, const tZORVariant* param,
                                iZORDispatch2* objthis) override;
    tZORResult EnumerateMembers(uint32_t flags, tZORObjectClosure* callback,
                                iZORDispatch2* objthis) override;
    tZORResult MemberDelete(uint32_t flags, const char16_t* membername, uint32_t* hint,
                            iZORDispatch2* objthis) override;
    tZORResult MemberDeleteByIndex(uint32_t flags, int32_t num, iZORDispatch2* objthis) override;
    tZORResult MemberInvalidate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                iZORDispatch2* objthis) override;
    tZORResult MemberInvalidateByIndex(uint32_t flags, int32_t num,
                                       iZORDispatch2* objthis) override;
    tZORResult MemberIsValid(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             iZORDispatch2* objthis) override;
    tZORResult MemberIsValidByIndex(uint32_t flags, int32_t num, iZORDispatch2* objthis) override;
    tZORResult CreateInstance(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              iZORDispatch2** result, int32_t numparams, tZORVariant** param,
                              iZORDispatch2* objthis) override;
    tZORResult CreateInstanceByIndex(uint32_t flags, int32_t num, iZORDispatch2** result,
                                     int32_t numparams, tZORVariant** param,
                                     iZORDispatch2* objthis) override;
    tZORResult ReservedSlot20() override;
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;
    tZORResult InstanceOfTestByIndex(uint32_t flags, int32_t num, const char16_t* classname,
                                     iZORDispatch2* objthis) override;
    tZORResult MemberOperate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             tZORVariant* result, const tZORVariant* param,
                             iZORDispatch2* objthis) override;
    tZORResult MemberOperateByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                    const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult NativeInstanceAccess(int32_t request, int32_t classid,
                                    iZORNativeInstance** pointer) override;
    tZORResult ClassInfoQuery(int32_t request, int32_t index, tZORVariant* value) override;
    tZORResult ReservedSlot27() override;
    tZORResult ReservedSlot28() override;

    // Runs once, when the last reference is about to go; empty here.
    virtual void OnLastRelease() {}
    virtual ~tZORDispatch() = default;

    // Objects count towards the memory cap of the engine running (tZOR::SetMemoryLimit).
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;

private:
    // Release of the last reference.
    int32_t ReleaseLast();

    bool DestructionBegun_ = false;
};
