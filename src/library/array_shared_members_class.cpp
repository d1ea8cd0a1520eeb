// Native classes whose instances share the class's members: set-up and change tracking.
#include "library/array_shared_members_class.h"

// A scope guard for changes to the class's members. Code run by the change may create an instance
// and so take a snapshot of half-changed members; the second Forget, in the destructor, drops that
// one as well, also when the change throws.
class tZORSharedMembersClass::tMemberChange {
public:
    explicit tMemberChange(tZORSharedMembersClass& klass) : Class_(klass) { Forget(); }
    ~tMemberChange() { Forget(); }
    tMemberChange(const tMemberChange&) = delete;
    tMemberChange& operator=(const tMemberChange&) = delete;

private:
    void Forget() {
        Class_.InstanceMembers_.Reset();
        // Clearing the flag is what forces a new snapshot, since a null InstanceMembers_ with the
        // flag set means that the members cannot be shared.
        Class_.SnapshotTaken_ = false;
    }
    tZORSharedMembersClass& Class_;
};

void tZORSharedMembersClass::TakeSnapshot() {
    InstanceMembers_ = tZORArrayClassMembers::Take(this);
    tZORVariant constructor;
    // True only if the member named after the class is still the registered constructor object
    // with no this-object bound to it. A replaced, deleted or rebound constructor makes
    // MembersForDirectInstance answer null, while FuncCall may still share the members.
    ConstructorIsRegistered_ =
        tZORNativeClass::MemberGet(ZOR_MF_DIRECT, ClassName().Text(), ClassName().HintSlot(),
                                   &constructor, this)
            .Succeeded() &&
        constructor.IsObject() && constructor.AsObjectClosure().Object == RegisteredConstructor() &&
        !constructor.AsObjectClosure().ObjThis;
    // Set last, so that if an exception leaves this method the next InstanceMembers() call starts
    // over.
    SnapshotTaken_ = true;
}

// An override that answers true must already have given the instance its members, because FuncCall
// then skips the copying. Here nothing needs to be given.
bool tZORSharedMembersClass::ShareMembers(iZORDispatch2*, const tZORArrayClassMembersRef& members) {
    return members->Size() == 0;
}

tZORResult tZORSharedMembersClass::FuncCall(uint32_t flags, const char16_t* membername,
                                            uint32_t* hint, tZORVariant* result, int32_t numparams,
                                            tZORVariant** param, iZORDispatch2* objthis) {
    // The order matters: the snapshot is taken only for a nameless call on a valid class with a
    // this-object. A null snapshot or a refusal by ShareMembers leads to the copying set-up of the
    // base class.
    if (!membername && objthis && !IsInvalidated() && InstanceMembers() &&
        ShareMembers(objthis, InstanceMembers())) {
        // The rest of the set-up, as the framework does it: class name, then native data.
        tZORVariant name(ClassName());
        (void)objthis->ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &name);
        iZORNativeInstance* data = MakeNativeInstance();
        // After a failed registration the data still belongs to this method, so it is destroyed
        // here; the set-up answers ZOR_OK all the same.
        if (objthis->NativeInstanceAccess(ZOR_NI_REGISTER, ClassID(), &data).Failed() && data) {
            data->Destruct();
        }
        return ZOR_OK;
    }
    return tZORNativeClass::FuncCall(flags, membername, hint, result, numparams, param, objthis);
}

tZORResult tZORSharedMembersClass::MemberGet(uint32_t flags, const char16_t* membername,
                                             uint32_t* hint, tZORVariant* result,
                                             iZORDispatch2* objthis) {
    // A read changes the members only when it may create a missing one, so ordinary reads keep the
    // snapshot.
    if (!(flags & ZOR_MF_CREATE)) {
        return tZORNativeClass::MemberGet(flags, membername, hint, result, objthis);
    }
    tMemberChange change(*this);
    return tZORNativeClass::MemberGet(flags, membername, hint, result, objthis);
}

tZORResult tZORSharedMembersClass::MemberSet(uint32_t flags, const char16_t* membername,
                                             uint32_t* hint, const tZORVariant* param,
                                             iZORDispatch2* objthis) {
    // The guard has to be a named local: it then lives until the base call has returned. A failed
    // set drops the snapshot too, which costs no more than taking it again.
    tMemberChange change(*this);
    return tZORNativeClass::MemberSet(flags, membername, hint, param, objthis);
}

tZORResult tZORSharedMembersClass::MemberSetByBlock(uint32_t flags, tZORStringBlock* name,
                                                    const tZORVariant* param,
                                                    iZORDispatch2* objthis) {
    tMemberChange change(*this);
    return tZORNativeClass::MemberSetByBlock(flags, name, param, objthis);
}

tZORResult tZORSharedMembersClass::MemberDelete(uint32_t flags, const char16_t* membername,
                                                uint32_t* hint, iZORDispatch2* objthis) {
    tMemberChange change(*this);
    return tZORNativeClass::MemberDelete(flags, membername, hint, objthis);
}

tZORResult tZORSharedMembersClass::MemberOperate(uint32_t flags, const char16_t* membername,
                                                 uint32_t* hint, tZORVariant* result,
                                                 const tZORVariant* param, iZORDispatch2* objthis) {
    // The base call both reads and writes the member, so the guard spans the whole operation.
    tMemberChange change(*this);
    return tZORNativeClass::MemberOperate(flags, membername, hint, result, param, objthis);
}
