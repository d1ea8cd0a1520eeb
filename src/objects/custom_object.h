// tZORCustomObject: the general script object, a hashed member table with property semantics,
// class names, native-data slots, invalidation with a finalize hook and a missing-member hook.
#pragma once

#include "objects/member_table.h"
#include "objects/shared_members.h"
#include "values/string_block.h"
#include "values/variant_operators.h"

#include <zor2/dispatch_base.h>
#include <zor2/native_instance.h>
#include <zor2/variant.h>

#include <atomic>
#include <memory>
#include <typeinfo>
#include <vector>

// A member holding an object is read and written through that object (a property) unless
// ZOR_MF_DIRECT is given. An object value stored in a member with this object as its
// this-context does not count as a reference to this object, so such self-bound methods do not
// keep their holder alive. Every operation but MemberIsValid, NativeInstanceAccess and
// ClassInfoQuery answers ZOR_ERR_DEAD_OBJECT once the object is invalidated.
class tZORCustomObject : public tZORDispatch {
public:
    static constexpr int NativeSlotCount = 4;

    // 2^hashbits buckets, fixed for the object's life.
    explicit tZORCustomObject(int hashbits = 3) : Members_(hashbits) {
        NextLive_ = LiveObjects_;
        if (LiveObjects_) LiveObjects_->PreviousLive_ = this;
        LiveObjects_ = this;
    }
    ~tZORCustomObject() override;

    tZORResult FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                        tZORVariant* result, int32_t numparams, tZORVariant** param,
                        iZORDispatch2* objthis) override;
    tZORResult MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORVariant* result, iZORDispatch2* objthis) override;
    tZORResult MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult MemberCount(int32_t* result, const char16_t* membername, uint32_t* hint,
                           iZORDispatch2* objthis) override;
    tZORResult MemberSetByBlock(uint32_t flags, tZORStringBlock* name, const tZORVariant* param,
                                iZORDispatch2* objthis) override;
    tZORResult EnumerateMembers(uint32_t flags, tZORObjectClosure* callback,
                                iZORDispatch2* objthis) override;
    tZORResult MemberDelete(uint32_t flags, const char16_t* membername, uint32_t* hint,
                            iZORDispatch2* objthis) override;
    tZORResult MemberInvalidate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                iZORDispatch2* objthis) override;
    tZORResult MemberIsValid(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             iZORDispatch2* objthis) override;
    tZORResult CreateInstance(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              iZORDispatch2** result, int32_t numparams, tZORVariant** param,
                              iZORDispatch2* objthis) override;
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;
    tZORResult MemberOperate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             tZORVariant* result, const tZORVariant* param,
                             iZORDispatch2* objthis) override;
    tZORResult NativeInstanceAccess(int32_t request, int32_t classid,
                                    iZORNativeInstance** pointer) override;
    tZORResult ClassInfoQuery(int32_t request, int32_t index, tZORVariant* value) override;

    // FuncCall, MemberGet and MemberOperate of a named member for one call site, whose `cache`
    // remembers the member lookup: a repeated call on an unchanged table skips the hash walk.
    tZORResult CachedFuncCall(uint32_t flags, tZORStringBlock* name, tZORMemberCache& cache,
                              tZORVariant* result, int32_t numparams, tZORVariant** param,
                              iZORDispatch2* objthis) {
        return CallMember(flags, name->BlockText(), &name->Hint, &cache, result, numparams, param,
                          objthis);
    }
    // The named member's own value for one call site, or null when the object is invalidated
    // or has no such member (the missing method is not asked; CachedFuncCall does that). A
    // member this object shares with its class is the class's unbound value: `chosen`, the
    // this-context the caller would run the value's object on, then becomes this object, as
    // the copy of the member would have been bound to it.
    const tZORVariant* CachedMemberValue(tZORStringBlock* name, tZORMemberCache& cache,
                                         iZORDispatch2*& chosen) {
        if (Invalidated_) return nullptr;
        if (Shared_) {
            // What the site remembers of the shared members holds while the own table lacks
            // the name; an empty bucket lacks it at once.
            if (cache.Version == Shared_->Serial() && Members_.BucketIsEmpty(name->Hint)) {
                if (!cache.Shared) return nullptr;
                chosen = this;
                return &cache.Shared->Value;
            }
            return LayeredMemberValue(name, cache, chosen);
        }
        tZORMemberEntry* const entry = Members_.Find(name->BlockText(), &name->Hint, &cache);
        return entry ? &entry->Value : nullptr;
    }
    // Whether a member it lacks is simply missing: the object is alive and has no missing method
    // to ask.
    bool MissesPlainly() const { return !Invalidated_ && !CallMissing_; }
    // MemberGet of a named member for one call site. The answer the cache remembers for the
    // table as it is now, exactly or by place (another instance of the same layout), is given
    // inline: a member that is no property reads as its value, and an absent member is absent
    // while there is no missing method to ask. Anything else takes the general path.
    tZORResult CachedMemberGet(uint32_t flags, tZORStringBlock* name, tZORMemberCache& cache,
                               tZORVariant* result, iZORDispatch2* objthis) {
        if (!Invalidated_) {
            if (const tZORMemberEntry* const entry = Members_.Remembered(cache)) {
                if (result && !MayBeProperty(entry->Value)) {
                    *result = entry->Value;
                    return ZOR_OK;
                }
            } else if (RemembersPlainAbsence(cache) && !(flags & ZOR_MF_CREATE)) {
                return ZOR_ERR_NO_MEMBER;
            }
        }
        return CachedMemberGetSlow(flags, name, cache, result, objthis);
    }
    // The read CachedMemberGet answers inline, into result: true when the cache remembers a
    // member of the table as it is now that is no property; else false, with nothing done.
    bool ReadRemembered(tZORMemberCache& cache, tZORVariant& result) {
        if (Invalidated_) return false;
        const tZORMemberEntry* const entry = Members_.Remembered(cache);
        if (!entry || MayBeProperty(entry->Value)) return false;
        result = entry->Value;
        return true;
    }
    // Whether the cache remembers that this live object lacks the member, with no missing
    // method to ask and no class members to look in: a read answers ZOR_ERR_NO_MEMBER.
    bool RemembersPlainAbsence(const tZORMemberCache& cache) const {
        return Members_.RemembersExactly(cache) && !cache.Entry && !Invalidated_ && !CallMissing_ &&
               !Shared_;
    }
    // MemberSetByBlock of a named member for one call site: a remembered member that is no
    // property takes the value in place, as SetMember would; anything else takes the general
    // path.
    tZORResult CachedMemberSet(uint32_t flags, tZORStringBlock* name, tZORMemberCache& cache,
                               const tZORVariant* param, iZORDispatch2* objthis) {
        if (param && WriteRemembered(flags, cache, *param)) return ZOR_OK;
        return SetMember(flags, name->BlockText(), &name->Hint, name, param, objthis, &cache);
    }
    // The write CachedMemberSet makes inline: true when the cache remembers a member of the
    // table as it is now that takes the value itself (no property, or ZOR_MF_DIRECT); else
    // false, with nothing done.
    [[gnu::always_inline]] bool WriteRemembered(uint32_t flags, tZORMemberCache& cache,
                                                const tZORVariant& value) {
        tZORMemberEntry* const entry = Invalidated_ ? nullptr : Members_.Remembered(cache);
        if (!entry || (!(flags & ZOR_MF_DIRECT) && MayBeProperty(entry->Value))) return false;
        entry->SetMarks(flags);
        AssignMember(entry->Value, value);
        return true;
    }
    // MemberOperate of a named member for one call site. Operators on numbers run no code and
    // bind nothing: a remembered number member is operated on in place at once.
    tZORResult CachedMemberOperate(uint32_t flags, tZORStringBlock* name, tZORMemberCache& cache,
                                   tZORVariant* result, const tZORVariant* param,
                                   iZORDispatch2* objthis) {
        if (OperateRemembered(flags, cache, result, param)) return ZOR_OK;
        return OperateMember(flags, name->BlockText(), &name->Hint, &cache, result, param, objthis);
    }
    // The operator CachedMemberOperate applies inline: true when the cache remembers a number
    // member of the table as it is now and the operand is a number (or none, for ++ and --);
    // else false, with nothing done.
    bool OperateRemembered(uint32_t flags, tZORMemberCache& cache, tZORVariant* result,
                           const tZORVariant* param) {
        tZORMemberEntry* const entry = Invalidated_ ? nullptr : Members_.Remembered(cache);
        if (!entry || !ZORIsNumber(entry->Value) || (param && !ZORIsNumber(*param)) ||
            ZORCheckOperatorArguments(flags, param).Failed())
            return false;
        OperateOnNumber(entry->Value, flags, param);
        if (result) *result = entry->Value;
        return true;
    }
    // The object when it is a tZORCustomObject itself, not a derived class; else null. The
    // type descriptors are compared by address: comparing them by name costs a string
    // comparison for every other type, and a miss only means the general path.
    static tZORCustomObject* AsPlainObject(iZORDispatch2* object) {
        return object && &typeid(*object) == &typeid(tZORCustomObject)
                   ? static_cast<tZORCustomObject*>(object)
                   : nullptr;
    }

    // What an object is among the engine's own types, remembered for the few types last
    // asked: a dynamic_cast walks the class hierarchy comparing type names. Each slot holds a
    // type descriptor's address with the facts in its low bits (descriptors are aligned). The
    // answers are facts about types, so threads sharing the slots can only ever store the same
    // answer for a type.
    static constexpr uintptr_t TypeIsCustomObject = 1; // derives from this class
    static constexpr uintptr_t TypeIsClassObject = 2;  // derives from tZORNativeClass
    static uintptr_t TypeFacts(iZORDispatch2* object) {
        if (!object) return 0;
        const uintptr_t type = reinterpret_cast<uintptr_t>(&typeid(*object));
        uintptr_t entry = KnownTypes_[(type >> 4) % KnownTypeSlots].load(std::memory_order_relaxed);
        if ((entry & ~FactBits) != type) entry = LearnType(object, type);
        return entry & FactBits;
    }
    // The object when its type derives from this class, else null.
    static tZORCustomObject* AsCustomObject(iZORDispatch2* object) {
        return TypeFacts(object) & TypeIsCustomObject ? static_cast<tZORCustomObject*>(object)
                                                      : nullptr;
    }
    // Whether a member or an element holding `object` is read and written through it. An
    // object of another type may be a property; a custom object only when it acts as one.
    static bool MayActAsProperty(iZORDispatch2* object) {
        const tZORCustomObject* custom = AsCustomObject(object);
        return !custom || custom->ActsAsProperty_;
    }
    // Whether reads and writes of a member holding this value may go through its object.
    static bool MayBeProperty(const tZORVariant& value) {
        return value.IsObject() && value.AsObjectClosure().Object &&
               MayActAsProperty(value.AsObjectClosure().Object);
    }

    // What enumerating this object's members into target with writes of ZOR_MF_CREATE,
    // ZOR_MF_DIRECT and each member's marks does, skipping static members and binding object
    // values to target, done directly: target must be a valid plain object without a missing
    // method, and this object valid. False, with nothing done, when they are not. Given
    // `shared`, a target without members of its own shares them instead (tZORSharedMembers):
    // `shared` keeps this object's members as taken for sharing, taken again when they have
    // changed.
    bool CopyMembersBoundTo(iZORDispatch2* target, tZORSharedMembersRef* shared);
    // Changes with every change of the member table's entries or their order (not of values).
    uint64_t MembersVersion() const { return Members_.Version(); }
    // Whether this object reads members it shares with its class (for tests).
    bool SharesMembers() const { return static_cast<bool>(Shared_); }
    // The members a valid object shares while it has none of its own (just made from its
    // class); else null.
    const tZORSharedMembers* SharedMembersOnly() const {
        return !Invalidated_ && Members_.Count() == 0 ? Shared_.Get() : nullptr;
    }
    // What a write with ZOR_MF_CREATE | ZOR_MF_DIRECT and the marks of `flags` does to an
    // object sharing members when the name, whose hash is given, is not shared and its bucket
    // of the combined table has room (no copy-in): writes it in the own table.
    void AddUnsharedMember(tZORStringBlock* name, uint32_t hash, uint32_t flags,
                           const tZORVariant& value);

    void OnLastRelease() override;
    // The invalidation action: calls the finalize method, invalidates the native data (last
    // slot first) and clears the members. Derived classes that override it call this one.
    virtual void Finalize() {
        if (CallFinalize_) CallFinalizeMethod();
        ForEachNativeInstanceLastFirst([](iZORNativeInstance* data) { data->Invalidate(); });
        ClearMembers();
    }

    // Removes every member, breaking cycles: objects held by members are released only after
    // the table is empty, so their finalizers see this object without members. Without members
    // there is nothing to release and the table stays as it is.
    void ClearMembers() {
        if (Shared_ || Members_.Count() != 0) ClearPresentMembers();
    }

    bool IsInvalidated() const { return Invalidated_; }

    // Invalidates every custom object of this thread still alive, except those kept for the
    // thread, without calling any finalize method, so that cycles no reference from outside can
    // reach are freed (the thread's last engine calls it when it ends). No script code runs.
    static void InvalidateRemainingObjects();
    // For an object that lives as long as its thread and serves every engine on it (the classes
    // behind NewArrayObject and NewDictionaryObject): InvalidateRemainingObjects spares it.
    tZORCustomObject* KeepForThread() {
        OwnRareParts().KeptForThread = true;
        return this;
    }
    // The number of custom objects alive in the process.
    static int32_t LiveObjectCount();

protected:
    // For a derived object whose own value is read and written through it (MemberGet and
    // MemberSet without a member name); the answers of every other custom object mean "not a
    // property".
    void SetActsAsProperty() { ActsAsProperty_ = true; }
    // Whether invalidation calls the finalize method (on by default).
    void SetCallFinalize(bool on) { CallFinalize_ = on; }
    // What ZOR_CI_ADD_CLASS_NAME does.
    void AddClassName(const tZORStringRef& name) {
        if (HasClassName_) return AddLaterClassName(name);
        FirstClassName_ = name;
        HasClassName_ = true;
    }
    // Takes native data that the derived object owns itself out of its slot, before the data
    // goes with the derived object; the slot keeps its class id and holds nothing from then on.
    void ForgetNativeInstance(const iZORNativeInstance* data);

private:
    tZORResult CachedMemberGetSlow(uint32_t flags, tZORStringBlock* name, tZORMemberCache& cache,
                                   tZORVariant* result, iZORDispatch2* objthis);
    // For an object sharing members: the own entry or else the shared member a site names,
    // remembered in the site's cache.
    struct tLayeredMember {
        tZORMemberEntry* Own = nullptr;
        const tZORSharedMember* Shared = nullptr;
    };
    tLayeredMember FindLayered(tZORStringBlock* name, tZORMemberCache& cache);
    // CachedMemberValue of an object sharing members.
    const tZORVariant* LayeredMemberValue(tZORStringBlock* name, tZORMemberCache& cache,
                                          iZORDispatch2*& chosen);
    // Copies the shared members in, so the table is what copying them at creation would have
    // made of it, and stops sharing.
    void CopyInSharedMembers();
    // Before a write of the member, or an added member: copies the shared members in when the
    // write changes one of them or the added member would lengthen a shared bucket too far.
    // Answers the own entry written when it finds or (with a name block) adds it, else null. A
    // site's cache, when given, answers or remembers the own lookup.
    tZORMemberEntry* PrepareSharedWrite(const char16_t* membername, uint32_t* hint,
                                        tZORStringBlock* block, uint32_t flags,
                                        tZORMemberCache* cache = nullptr);
    // The member count, shared members included.
    int32_t AllMemberCount() const { return Members_.Count() + (Shared_ ? Shared_->Count() : 0); }
    // Whether this is a plain object without a missing method that has no member of the name,
    // told without computing the name's hash (its block's hint must hold it); false when
    // unsure.
    bool LacksPlainly(const tZORStringRef& name);
    // Runs the guarded invalidation step once; Finalize may throw, leaving the object valid.
    void Invalidate();
    bool IsSelfBound(const tZORVariant& value) const {
        return value.IsObject() && value.AsObjectClosure().IsSelfBound(this);
    }
    // Assigns a member's value under the self-reference rule.
    void AssignMember(tZORVariant& slot, const tZORVariant& value) {
        // A number over a number of its kind is stored in place.
        if (slot.IsReal() && value.IsReal()) {
            slot.SetRealUnchecked(value.AsReal());
            return;
        }
        if (slot.IsInteger() && value.IsInteger()) {
            slot.SetIntegerUnchecked(value.AsInteger());
            return;
        }
        const bool newIsSelfBound = IsSelfBound(value);
        if (IsSelfBound(slot)) AddRef();
        slot = value; // cannot throw: releasing the old value happens in a noexcept destructor
        if (newIsSelfBound) Release();
    }
    // What ZORApplyOperator does to a number member, the additive and multiplying operators
    // inline.
    static void OperateOnNumber(tZORVariant& value, uint32_t flags, const tZORVariant* param) {
        switch (flags & ZOR_MF_OP_MASK) {
        case ZOR_OP_ADD: return ZORAdd(value, *param);
        case ZOR_OP_SUB: return ZORSub(value, *param);
        case ZOR_OP_MUL: return ZORMul(value, *param);
        default: return ZORApplyOperator(value, flags & ZOR_MF_OP_MASK, param);
        }
    }
    // Reads a member value: through its object unless ZOR_MF_DIRECT, else the value itself.
    tZORResult ReadValue(const tZORVariant& value, uint32_t flags, tZORVariant* result,
                         iZORDispatch2* objthis);
    // The member's value, or the value the missing method supplies (kept in `supplied`).
    const tZORVariant* FindValue(const char16_t* membername, uint32_t* hint, tZORVariant& supplied,
                                 tZORMemberCache* cache = nullptr);
    // FuncCall, MemberGet and MemberOperate with an optional lookup cache.
    tZORResult CallMember(uint32_t flags, const char16_t* membername, uint32_t* hint,
                          tZORMemberCache* cache, tZORVariant* result, int32_t numparams,
                          tZORVariant** param, iZORDispatch2* objthis);
    tZORResult GetMember(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORMemberCache* cache, tZORVariant* result, iZORDispatch2* objthis);
    tZORResult OperateMember(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             tZORMemberCache* cache, tZORVariant* result, const tZORVariant* param,
                             iZORDispatch2* objthis);
    // Offers a read (value receives what the method supplied) or a write (value is the value
    // written) of a missing member to the missing method; true when the method accepts.
    bool CallMissing(bool write, const char16_t* membername, tZORVariant& value);
    tZORResult SetMember(uint32_t flags, const char16_t* membername, uint32_t* hint,
                         tZORStringBlock* block, const tZORVariant* param, iZORDispatch2* objthis,
                         tZORMemberCache* cache = nullptr);
    tZORResult OperateInPlace(tZORMemberEntry& entry, uint32_t op, tZORVariant* result,
                              const tZORVariant* param);
    bool HasClassName(const char16_t* classname) const;
    void AddLaterClassName(const tZORStringRef& name);
    // ClearMembers of an object with members.
    void ClearPresentMembers();
    // Calls the finalize method, unless the object plainly has none.
    void CallFinalizeMethod();

    static constexpr uintptr_t FactBits = 3;
    static constexpr size_t KnownTypeSlots = 32;
    static_assert(alignof(std::type_info) > FactBits);
    static uintptr_t LearnType(iZORDispatch2* object, uintptr_t type);
    static std::atomic<uintptr_t> KnownTypes_[KnownTypeSlots];

    // The flags read on every operation, first, where they fill the base's tail padding.
    bool Invalidated_ = false;
    bool Invalidating_ = false;
    bool CallMissing_ = false;
    // Every live custom object is on one list, for InvalidateRemainingObjects.
    static constinit thread_local tZORCustomObject* LiveObjects_; // of this thread
    tZORCustomObject* NextLive_ = nullptr;
    tZORCustomObject* PreviousLive_ = nullptr;

    tZORMemberTable Members_;
    // The class members this object reads until it copies them in; none for most objects.
    tZORSharedMembersRef Shared_;
    // The first native-data slot: a class id (-1: free) and its data. Objects with native data
    // mostly have one class's; the other slots are among the rare parts.
    iZORNativeInstance* FirstNativeData_ = nullptr;
    int32_t FirstNativeClassID_ = -1;
    bool CallFinalize_ = true;
    bool InsideMissing_ = false;
    bool ActsAsProperty_ = false;
    bool HasClassName_ = false; // FirstClassName_ holds the first class name
    // The class names, the first kept inline (most objects have exactly one), the later ones
    // among the rare parts.
    tZORStringRef FirstClassName_;

    struct tNativeSlot {
        iZORNativeInstance* Data = nullptr;
        int32_t ClassID = -1;
    };
    // What few objects need, kept apart so that every other object stays small: the native-data
    // slots after the first, the finalize and missing method names once either is set (the
    // defaults until then), the class names after the first, and whether the object is kept for
    // its thread.
    struct tRareParts {
        tNativeSlot LaterNativeSlots[NativeSlotCount - 1];
        tZORStringRef FinalizeName;
        tZORStringRef MissingName;
        tZORMeteredVector<tZORStringRef> LaterClassNames;
        bool KeptForThread = false;

        static void* operator new(size_t size) { return ZORAllocateMetered(size); }
        static void operator delete(void* parts, size_t size) noexcept {
            ZORFreeMetered(parts, size);
        }
    };
    std::unique_ptr<tRareParts> Rare_;
    tRareParts& OwnRareParts();
    const tZORStringRef& FinalizeName() const;
    const tZORStringRef& MissingName() const;
    uint32_t ClassNameCount() const {
        return (HasClassName_ ? 1 : 0) +
               (Rare_ ? static_cast<uint32_t>(Rare_->LaterClassNames.size()) : 0);
    }
    const tZORStringRef& ClassNameAt(size_t index) const {
        return index == 0 ? FirstClassName_ : Rare_->LaterClassNames[index - 1];
    }
    // Calls visit(classID, data) on each native-data slot in slot order, the later ones only
    // while the rare parts exist, until it answers true; true when one did.
    template <class F> bool FindNativeSlot(F&& visit) {
        if (visit(FirstNativeClassID_, FirstNativeData_)) return true;
        if (Rare_) {
            for (tNativeSlot& slot : Rare_->LaterNativeSlots)
                if (visit(slot.ClassID, slot.Data)) return true;
        }
        return false;
    }
    // Calls act(data) for the data of every slot in use, the last slot first.
    template <class F> void ForEachNativeInstanceLastFirst(F&& act) {
        if (Rare_) {
            for (int i = NativeSlotCount - 2; i >= 0; --i) {
                const tNativeSlot& slot = Rare_->LaterNativeSlots[i];
                if (slot.ClassID != -1 && slot.Data) act(slot.Data);
            }
        }
        if (FirstNativeClassID_ != -1 && FirstNativeData_) act(FirstNativeData_);
    }
};
