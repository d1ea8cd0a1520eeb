// tZORSharedMembersClass: a native class whose instances share its members instead of copies.
#pragma once

#include "library/array_class_members.h"
#include "objects/native_class.h"

// Instance set-up normally copies every non-static member of the class into the instance. This
// class keeps a snapshot of those members (taken again after any change to its own members)
// and lets a derived class hand it to instances that answer lookups from it; an empty snapshot
// needs no copying at all. Array derives from it (its objects share the snapshot), and so does
// Dictionary (whose members are all static, so its instances usually receive nothing).
class tZORSharedMembersClass : public tZORNativeClass {
public:
    using tZORNativeClass::tZORNativeClass;

    // Without a name: the instance set-up; the members are shared when ShareMembers agrees.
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

protected:
    // The snapshot when `new` without arguments may skip the set-up and constructor calls: the
    // class is valid, its members can be shared, and its constructor member is still the one
    // it registered (a native constructor over data that takes no arguments); else null.
    const tZORArrayClassMembersRef* MembersForDirectInstance() {
        if (IsInvalidated() || !InstanceMembers()) return nullptr;
        return ConstructorIsRegistered_ ? &InstanceMembers_ : nullptr;
    }

    // Gives `instance` the members without copying them; false to have them copied. By default
    // only an empty snapshot is shared.
    virtual bool ShareMembers(iZORDispatch2* instance, const tZORArrayClassMembersRef& members);

private:
    // Forgets the snapshot now and again when the change is over (the change may run code).
    class tMemberChange;
    const tZORArrayClassMembersRef& InstanceMembers() {
        if (!SnapshotTaken_) TakeSnapshot();
        return InstanceMembers_;
    }
    void TakeSnapshot();

    tZORArrayClassMembersRef InstanceMembers_;
    bool SnapshotTaken_ = false;           // InstanceMembers_ is current (null: cannot be shared)
    bool ConstructorIsRegistered_ = false; // as the snapshot was taken
};
