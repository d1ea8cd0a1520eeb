// tZORObjectProxy: two objects seen as one, the first asked before the second.
#pragma once

#include <zor2/dispatch.h>

#include <cstdint>

// Every member operation goes to the first object and, when it answers ZOR_ERR_NO_MEMBER, to
// the second (unless both are the same object). A caller that gives no this-context gets the
// object asked as this-context. The proxy is not counted and counts nothing: its owner makes
// and destroys it, and keeps both objects alive while it lives. Its inline count starts where no
// balanced use brings it down to one, so values that hold the proxy never call AddRef or Release.
class tZORObjectProxy final : public iZORDispatch2 {
public:
    tZORObjectProxy(iZORDispatch2* first, iZORDispatch2* second) : First_(first), Second_(second) {
        InlineRefCount_ = INT32_MAX / 2;
    }
    tZORObjectProxy(const tZORObjectProxy&) = delete;
    tZORObjectProxy& operator=(const tZORObjectProxy&) = delete;

    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }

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
    tZORResult ReservedSlot20() override { return ZOR_ERR_UNSUPPORTED; }
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;
    tZORResult InstanceOfTestByIndex(uint32_t flags, int32_t num, const char16_t* classname,
                                     iZORDispatch2* objthis) override;
    tZORResult MemberOperate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             tZORVariant* result, const tZORVariant* param,
                             iZORDispatch2* objthis) override;
    tZORResult MemberOperateByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                    const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult NativeInstanceAccess(int32_t, int32_t, iZORNativeInstance**) override {
        return ZOR_ERR_UNSUPPORTED;
    }
    tZORResult ClassInfoQuery(int32_t, int32_t, tZORVariant*) override {
        return ZOR_ERR_UNSUPPORTED;
    }
    tZORResult ReservedSlot27() override { return ZOR_ERR_UNSUPPORTED; }
    tZORResult ReservedSlot28() override { return ZOR_ERR_UNSUPPORTED; }

private:
    // Runs operation(object, this-context) on first, then on second after a missing member.
    template <class F> tZORResult Forward(iZORDispatch2* objthis, F&& operation);

    iZORDispatch2* First_;
    iZORDispatch2* Second_;
};
