// tZORArrayClass: the script-visible Array class.
#pragma once

#include <zor2/native_class.h>

#include "library/array_class_members.h"

#include <memory>

// The class object registered as "Array". Its members carry no "finalize"; `count` and `length`
// share one getter and setter. Arrays it makes share a snapshot of its instance members instead
// of receiving copies; any change to the class's own members makes it take a new snapshot for
// the arrays made after.
class tZORArrayClass : public tZORNativeClass {
public:
    tZORArrayClass();

    iZORNativeInstance* MakeNativeInstance() override;
    tZORObjectRef<> MakeInstanceObject() override;

    // As a native class's, with allocation failures raised as ZORInsufficientMem.
    tZORResult CreateInstance(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              iZORDispatch2** result, int32_t numparams, tZORVariant** param,
                              iZORDispatch2* objthis) override;
    // Without a name on an Array object: the instance set-up, sharing the member snapshot.
    tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                        tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) override;

    // The operations that can change the class's members drop the snapshot.
    tZORResult MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORVariant* result, iZORDispatch2* objthis) override;
    tZORResult MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult MemberSetByBlock(uint32_t flags, tZORStringBlock* name, const tZORVariant* param,
                                iZORDispatch2* objthis) override;
    tZORResult MemberDelete(uint32_t flags, const char16_t* membername, uint32_t* hint,
                            iZORDispatch2* objthis) override;
    tZORResult MemberOperate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             tZORVariant* result, const tZORVariant* param,
                             iZORDispatch2* objthis) override;

private:
    // Forgets the snapshot now and again when the change is over (the change may run code).
    class tMemberChange;
    const std::shared_ptr<const tZORArrayClassMembers>& InstanceMembers();

    std::shared_ptr<const tZORArrayClassMembers> InstanceMembers_;
    bool SnapshotTaken_ = false; // InstanceMembers_ is current (null: cannot be shared)
};
