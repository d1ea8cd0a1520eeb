// The custom object's member operations: calls, reads and writes through property objects,
// the missing-member hook, operators, enumeration, deletion and the instance test.
#include "objects/custom_object.h"

#include "objects/flag_scope.h"
#include "objects/member_value.h"
#include "objects/native_class.h"
#include "objects/simple_property.h"
#include "objects/text_equals.h"
#include "values/variant_operators.h"

#include <zor2/exceptions.h>

#include <algorithm>

namespace {

// Holds an object value's two references for the length of a call, without the generic variant
// release; they go in the order a variant releases them (the object first).
class tHeldClosure {
public:
    // Both references are taken here and dropped in the destructor, so the pair stays usable even
    // if the called code overwrites or deletes the variant it came from. Either pointer may be
    // null and is then skipped.
    explicit tHeldClosure(const tZORObjectClosure& closure) : Closure_(closure) {
        if (Closure_.Object) ZORAddRef(Closure_.Object);
        if (Closure_.ObjThis) ZORAddRef(Closure_.ObjThis);
    }
    ~tHeldClosure() {
        if (Closure_.Object) ZORRelease(Closure_.Object);
        if (Closure_.ObjThis) ZORRelease(Closure_.ObjThis);
    }
    // Copying is forbidden because a second holder would release the same two references again.
    tHeldClosure(const tHeldClosure&) = delete;
    tHeldClosure& operator=(const tHeldClosure&) = delete;
    const tZORObjectClosure& Closure() const { return Closure_; }

private:
    const tZORObjectClosure Closure_;
};
} // namespace

// Each slot packs a type value and the answers learned about it into one word, so a reader sees
// both or neither. Types that fall on the same slot overwrite each other, which costs only another
// round of casts.
std::atomic<uintptr_t> tZORCustomObject::KnownTypes_[KnownTypeSlots];

// Runs the two dynamic casts for an object's type and stores the answers for later objects of that
// type. The low bits of `type` must be zero, since the flags are or-ed into them.
uintptr_t tZORCustomObject::LearnType(iZORDispatch2* object, uintptr_t type) {
    const uintptr_t entry = type |
                            (dynamic_cast<tZORCustomObject*>(object) ? TypeIsCustomObject : 0) |
                            (dynamic_cast<tZORNativeClass*>(object) ? TypeIsClassObject : 0);
    // The shift drops the low bits before the slot is chosen: 0x5040 gives 0x504, taken modulo the
    // slot count. Relaxed order is enough because the entry refers to no other memory that would
    // have to be visible first.
    KnownTypes_[(type >> 4) % KnownTypeSlots].store(entry, std::memory_order_relaxed);
    return entry;
}

// Looks in the object's own table, then in the shared members, and only without shared members
// asks the missing-member hook. The result points either into the table or at `supplied`, so
// `supplied` must outlive its use, and a pointer into the table must not be kept across code that
// can change the table.
const tZORVariant* tZORCustomObject::FindValue(const char16_t* membername, uint32_t* hint,
                                               tZORVariant& supplied, tZORMemberCache* cache) {
    if (tZORMemberEntry* entry = Members_.Find(membername, hint, cache)) return &entry->Value;
    if (Shared_) {
        // The own lookup has left the hash in the hint.
        const tZORSharedMember* member = hint && *hint ? Shared_->FindHashed(*hint, membername)
                                                       : Shared_->Find(membername, hint);
        if (!member) return nullptr;
        // The shared value belongs to no single object, so this one gets its own bound copy in
        // `supplied`.
        supplied = tZORSharedMembers::Bound(member->Value, this);
        return &supplied;
    }
    if (CallMissing(false, membername, supplied)) return &supplied;
    return nullptr;
}

// What the site remembers of the shared members, for this object or another sharing them, holds
// when the own table lacks the name, which a walk of the name's bucket tells (the block's hint
// is its hash once a lookup has set it).
tZORCustomObject::tLayeredMember tZORCustomObject::FindLayered(tZORStringBlock* name,
                                                               tZORMemberCache& cache) {
    // Needs `Shared_` to be set. At most one of the two returned pointers is non-null, and an own
    // member hides a shared one of the same name.
    const char16_t* const text = name->BlockText();
    if (cache.Version == Shared_->Serial()) {
        if (tZORMemberEntry* own = Members_.FindHashed(name->Hint, text)) return {own, nullptr};
        // `cache.Shared` may be null here: that the shared members lack the name is remembered
        // too, and saves the second lookup.
        return {nullptr, cache.Shared};
    }
    if (tZORMemberEntry* own = Members_.Find(text, &name->Hint, &cache)) return {own, nullptr};
    // The shared result is recorded only after the own table has missed. Storing the serial with
    // it makes the next visit take the short path above for as long as the object shares the same
    // set.
    cache.Shared = Shared_->Find(text, &name->Hint);
    cache.Version = Shared_->Serial();
    return {nullptr, cache.Shared};
}

const tZORVariant* tZORCustomObject::LayeredMemberValue(tZORStringBlock* name,
                                                        tZORMemberCache& cache,
                                                        iZORDispatch2*& chosen) {
    const tLayeredMember found = FindLayered(name, cache);
    if (found.Own) return &found.Own->Value;
    if (!found.Shared) return nullptr;
    // The shared value is returned unbound, so the caller has to use `chosen` as its this-context.
    // For an own member `chosen` is left untouched, because the stored value already carries its
    // own.
    chosen = this;
    return &found.Shared->Value;
}

// Each bucket's shared members go behind the members this object added meanwhile (which sit in
// the chain: the inline entry was reserved), the first copied into the inline entry and the
// others, the last first, at the end of the chain: as though they had been added first. Chain
// entries the table has no room for are allocated first.
void tZORCustomObject::CopyInSharedMembers() {
    int32_t chained = 0;
    // The first shared member of a bucket takes the inline entry and only the rest need chain
    // entries: a bucket of 3 counts 2, and an empty one counts 0 rather than -1.
    for (uint32_t b = 0; b <= Shared_->Mask(); ++b)
        chained += std::max(Shared_->InBucket(b) - 1, 0);
    std::vector<std::unique_ptr<tZORMemberEntry>> spares;
    // With room for 2 and 5 chained members, 3 spares are made. They are allocated while `Shared_`
    // is still in place, so a failed allocation leaves the object as it was.
    for (int32_t i = Members_.RoomLeft(); i < chained; ++i)
        spares.push_back(std::make_unique<tZORMemberEntry>());
    tZORSharedMembersRef shared;
    // The object stops sharing before the first copy is made, and the local reference keeps the
    // shared set alive until the last one. From here on lookups see only the own table.
    shared.Adopt(Shared_.Detach());
    size_t used = 0;
    std::unique_ptr<tZORMemberEntry> none;
    const auto copy = [&](const tZORSharedMember& member) {
        std::unique_ptr<tZORMemberEntry>& spare = used < spares.size() ? spares[used] : none;
        tZORMemberEntry* const entry = Members_.AddBehind(member.Name.Block(), member.Hash, spare);
        // An emptied pointer means the table took the spare, so the next copy uses the next one.
        // Once they run out, `none` is passed, which is null.
        if (!spare) ++used;
        entry->SetMarks(member.Marks);
        AssignMember(entry->Value, tZORSharedMembers::Bound(member.Value, this));
    };
    for (uint32_t b = 0; b <= shared->Mask(); ++b) {
        const int32_t count = shared->InBucket(b);
        if (count == 0) continue;
        copy(shared->At(b, 0));
        // A bucket of 4 is copied in the order 0, 3, 2, 1. Changing this loop changes the order in
        // which the members are later enumerated.
        for (int32_t i = count - 1; i > 0; --i)
            copy(shared->At(b, i));
    }
}

// Readies an object with shared members for a write. It returns the entry to write to, or null
// when the caller must do its ordinary lookup, which then finds a copied-in member, adds a new one
// or reports that there is none.
tZORMemberEntry* tZORCustomObject::PrepareSharedWrite(const char16_t* membername, uint32_t* hint,
                                                      tZORStringBlock* block, uint32_t flags,
                                                      tZORMemberCache* cache) {
    const bool hashKnown = ZORHintIsHash(block, hint);
    tZORMemberEntry* own = cache       ? Members_.Find(membername, hint, cache)
                           : hashKnown ? Members_.FindHashed(*hint, membername)
                                       : Members_.Find(membername, hint);
    if (own) return own;
    const uint32_t hash = hint && *hint ? *hint : BlockHash(membername);
    // A shared member can't be written in place, since other objects read the same set. All of
    // them are copied in, and the caller's next lookup finds this object's own copy.
    if (Shared_->FindHashed(hash, membername)) {
        CopyInSharedMembers();
        return nullptr;
    }
    // The name is in neither layer, so without the create flag nothing is added and the sharing
    // can go on.
    if (!(flags & ZOR_MF_CREATE)) return nullptr;
    const uint32_t bucket = hash & Members_.Mask();
    const int32_t shared = Shared_->InBucket(bucket);
    // The bucket must still hold everything if the shared members are copied in later: a chain of
    // 2, the new member and 3 shared ones make 6. If that exceeds the limit, they are copied in
    // now, before the new member is added.
    if (shared > 0 && Members_.ChainLength(bucket) + 1 + shared > tZORSharedMembers::MaxPerBucket) {
        CopyInSharedMembers();
        return nullptr;
    }
    // Without a string block the entry can't be added here, so null sends the caller to its own
    // add by text.
    return block ? Members_.FindOrAddHashed(block, hash) : nullptr;
}

// The caller must have made sure that the shared members lack the name. Otherwise the new entry
// would hide a shared one, and copying them in later would meet the name twice. An own member of
// that name is overwritten.
void tZORCustomObject::AddUnsharedMember(tZORStringBlock* name, uint32_t hash, uint32_t flags,
                                         const tZORVariant& value) {
    ZOR_ASSERT(Shared_ && !Shared_->FindHashed(hash, name->BlockText()),
               "the member is not shared");
    tZORMemberEntry* const entry = Members_.FindOrAddHashed(name, hash);
    entry->SetMarks(flags);
    AssignMember(entry->Value, value);
}

// Calls the object's own hook member with three arguments: 1 for a write or 0 for a read, the
// name, and a property object that carries the value in or out. The access counts as handled only
// if the call succeeds and answers non-zero.
bool tZORCustomObject::CallMissing(bool write, const char16_t* membername, tZORVariant& value) {
    // The hook runs on this same object, so names it fails to find itself must not call it again.
    // This also ends the search when the hook member itself is absent: the nested lookup returns
    // false and the call fails.
    if (!CallMissing_ || InsideMissing_) return false;
    tZORFlagScope inside(InsideMissing_);
    auto holder = tZORObjectRef<tZORSimpleGetSetProperty>::Adopt(
        new tZORSimpleGetSetProperty(write ? value : tZORVariant()));
    tZORVariant mode(int32_t{write ? 1 : 0});
    tZORVariant name{tZORStringRef(membername)};
    tZORVariant holderValue(holder.Get());
    tZORVariant* args[] = {&mode, &name, &holderValue};
    tZORVariant answer;
    tZORResult called =
        FuncCall(0, MissingName().Text(), MissingName().HintSlot(), &answer, 3, args, this);
    bool accepted = called.Succeeded() && static_cast<int32_t>(answer.ToInteger()) != 0;
    // For a read, the hook has left its value in the holder. `holder` keeps its own reference, so
    // it is still alive here whatever the hook did with the argument.
    if (accepted && !write) value = holder->Value();
    return accepted;
}

tZORResult tZORCustomObject::FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      tZORVariant* result, int32_t numparams, tZORVariant** param,
                                      iZORDispatch2* objthis) {
    return CallMember(flags, membername, hint, nullptr, result, numparams, param, objthis);
}

tZORResult tZORCustomObject::CallMember(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                        tZORMemberCache* cache, tZORVariant* result,
                                        int32_t numparams, tZORVariant** param,
                                        iZORDispatch2* objthis) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    if (!membername) return ZOR_ERR_WRONG_KIND;
    // `found` may point at this variant, so it is declared before the lookup and lives through the
    // call.
    tZORVariant supplied;
    const tZORVariant* found = FindValue(membername, hint, supplied, cache);
    if (!found) return ZOR_ERR_NO_MEMBER;
    if (!ZORHoldsObject(*found)) return ZOR_ERR_WRONG_KIND;
    const tHeldClosure member(found->AsObjectClosure()); // keeps the object alive during the call
    return ZORCallMemberValue(member.Closure(), flags, result, numparams, param, objthis);
}

// Turns a stored value into what a reader sees. An object that may be a property is asked for its
// value through a nameless get; if it says it isn't one, the object itself is the value. Any other
// failure comes from the getter and is passed on.
tZORResult tZORCustomObject::ReadValue(const tZORVariant& value, uint32_t flags,
                                       tZORVariant* result, iZORDispatch2* objthis) {
    if (!(flags & ZOR_MF_DIRECT) && MayBeProperty(value)) {
        tZORVariant held(value); // keeps the object alive; also the answer when not a property
        const tZORObjectClosure& closure = held.AsObjectClosure();
        tZORResult got =
            closure.Object->MemberGet(0, nullptr, nullptr, result, ZORMemberThis(closure, objthis));
        if (got.Succeeded() || !ZORIsNotAProperty(got)) return got;
        if (!result) return ZOR_ERR_BAD_ARGUMENT;
        *result = held;
        return ZOR_OK;
    }
    // A null `result` is refused only where a value must be stored. A property's getter receives
    // the null and decides for itself.
    if (!result) return ZOR_ERR_BAD_ARGUMENT;
    *result = value;
    return ZOR_OK;
}

tZORResult tZORCustomObject::MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                       tZORVariant* result, iZORDispatch2* objthis) {
    return GetMember(flags, membername, hint, nullptr, result, objthis);
}

tZORResult tZORCustomObject::GetMember(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                       tZORMemberCache* cache, tZORVariant* result,
                                       iZORDispatch2* objthis) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    if (!membername) return ZOR_ERR_WRONG_KIND;
    tZORVariant supplied;
    const tZORVariant* value = FindValue(membername, hint, supplied, cache);
    if (!value) {
        if (!(flags & ZOR_MF_CREATE)) return ZOR_ERR_NO_MEMBER;
        // The lookup has shown that the name is in neither layer, so this call matters only for
        // the bucket limit. Its result can be dropped, because the next line finds or adds the
        // entry in any case.
        if (Shared_) (void)PrepareSharedWrite(membername, hint, nullptr, flags);
        value = &Members_.FindOrAdd(membername, hint, nullptr)->Value;
    }
    return ReadValue(*value, flags, result, objthis);
}

tZORResult tZORCustomObject::CachedMemberGetSlow(uint32_t flags, tZORStringBlock* name,
                                                 tZORMemberCache& cache, tZORVariant* result,
                                                 iZORDispatch2* objthis) {
    if (Shared_ && !Invalidated_) {
        // Only a member found in the shared set is read here. Own members, absent names and
        // invalidated objects fall through to the general path, which also handles creation and
        // errors.
        if (const tZORSharedMember* shared = FindLayered(name, cache).Shared) {
            const tZORVariant bound = tZORSharedMembers::Bound(shared->Value, this);
            return ReadValue(bound, flags, result, objthis);
        }
    }
    return GetMember(flags, name->BlockText(), &name->Hint, &cache, result, objthis);
}

tZORResult tZORCustomObject::SetMember(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                       tZORStringBlock* block, const tZORVariant* param,
                                       iZORDispatch2* objthis, tZORMemberCache* cache) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    if (!membername) return ZOR_ERR_WRONG_KIND;
    // The hook is offered the write before anything is created, and if it accepts, the table stays
    // unchanged. A null `param` reaches it as a void value.
    if (CallMissing_ && !InsideMissing_ && !Members_.Find(membername, hint)) {
        tZORVariant written = param ? *param : tZORVariant();
        if (CallMissing(true, membername, written)) return ZOR_OK;
    }
    // Kept as a lambda because it may be needed twice: once to find the entry and once more after
    // a property call.
    auto locate = [&]() {
        tZORMemberEntry* entry = (flags & ZOR_MF_CREATE)
                                     ? Members_.FindOrAdd(membername, hint, block, cache)
                                     : Members_.Find(membername, hint, cache);
        if (entry) entry->SetMarks(flags);
        return entry;
    };
    tZORMemberEntry* entry =
        Shared_ ? PrepareSharedWrite(membername, hint, block, flags, cache) : nullptr;
    // An entry from the shared preparation bypasses `locate`, so its marks have to be set here.
    if (entry)
        entry->SetMarks(flags);
    else
        entry = locate();
    if (!entry) return ZOR_ERR_NO_MEMBER;
    if (!(flags & ZOR_MF_DIRECT) && MayBeProperty(entry->Value)) {
        tZORVariant held(entry->Value);
        const tZORObjectClosure& closure = held.AsObjectClosure();
        tZORResult set =
            closure.Object->MemberSet(0, nullptr, nullptr, param, ZORMemberThis(closure, objthis));
        // A setter's success or real failure is final. Only an object that isn't a property falls
        // through to be replaced by the new value.
        if (set.Succeeded() || !ZORIsNotAProperty(set)) return set;
        entry = locate(); // the call may have changed the table
        if (!entry) return ZOR_ERR_NO_MEMBER;
    }
    // Checked this late because a property receives a null `param` and answers for itself.
    if (!param) return ZOR_ERR_BAD_ARGUMENT;
    AssignMember(entry->Value, *param);
    return ZOR_OK;
}

tZORResult tZORCustomObject::MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                       const tZORVariant* param, iZORDispatch2* objthis) {
    return SetMember(flags, membername, hint, nullptr, param, objthis);
}

tZORResult tZORCustomObject::MemberSetByBlock(uint32_t flags, tZORStringBlock* name,
                                              const tZORVariant* param, iZORDispatch2* objthis) {
    // A null block is passed on as a null name, so the caller gets the same errors as from the
    // text version, with the dead-object check first.
    if (!name) return SetMember(flags, nullptr, nullptr, nullptr, param, objthis);
    return SetMember(flags, name->BlockText(), &name->Hint, name, param, objthis);
}

tZORResult tZORCustomObject::MemberCount(int32_t* result, const char16_t*, uint32_t*,
                                         iZORDispatch2*) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    if (!result) return ZOR_ERR_BAD_ARGUMENT;
    *result = AllMemberCount();
    return ZOR_OK;
}

tZORResult tZORCustomObject::EnumerateMembers(uint32_t flags, tZORObjectClosure* callback,
                                              iZORDispatch2* objthis) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    if (!callback) return ZOR_ERR_BAD_ARGUMENT;
    // The walk visits only the own table, so shared members would be skipped if they weren't
    // copied in first.
    if (Shared_) CopyInSharedMembers();
    const bool withValue = !(flags & ZOR_MF_ENUM_NO_VALUE);
    iZORDispatch2* callbackThis = callback->ChooseThis(nullptr);
    // The callback gets the name, the flags and, unless the caller declined it, the value. A
    // failed read, a failed call or a zero answer ends the walk, yet the enumeration as a whole
    // still reports success.
    Members_.Walk([&](tZORMemberEntry& entry) {
        tZORVariant name(entry.Name);
        tZORVariant memberFlags(int64_t{entry.MemberFlags()});
        tZORVariant value;
        if (withValue && ReadValue(entry.Value, flags, &value, objthis).Failed()) return false;
        tZORVariant* args[] = {&name, &memberFlags, &value};
        tZORVariant answer;
        tZORResult called =
            callback->FuncCall(0, nullptr, nullptr, &answer, withValue ? 3 : 2, args, callbackThis);
        return called.Succeeded() && static_cast<int32_t>(answer.ToInteger()) != 0;
    });
    return ZOR_OK;
}

// Gives the target this object's members bound to the target, either by sharing one prepared set
// among many targets or by copying them one by one. False means the target was unsuitable and
// nothing was changed.
bool tZORCustomObject::CopyMembersBoundTo(iZORDispatch2* target, tZORSharedMembersRef* shared) {
    tZORCustomObject* const to = AsPlainObject(target);
    if (!to || to == this || to->Invalidated_ || to->CallMissing_ || Invalidated_) return false;
    if (to->Shared_) to->CopyInSharedMembers();
    // Only a target without members of its own can share. One that has just had an earlier shared
    // set copied in takes the copying path below.
    if (shared && to->Members_.Count() == 0) {
        tZORSharedMembersRef& kept = *shared;
        // The kept set is retaken when the source's members have changed since, or when the bucket
        // masks differ. Shared and own buckets are matched by index, so both must have the same
        // number of them.
        if (!kept || kept->SourceVersion() != Members_.Version() ||
            kept->Mask() != to->Members_.Mask())
            kept.Adopt(tZORSharedMembers::Take(Members_, this, to->Members_.Mask()));
        if (kept->CanShare()) {
            // Room for the shared members' copies and for a few members of the instance's own.
            to->Members_.AllocateBuckets(kept->Count() + tZORMemberTable::FirstRoom);
            // Keeping these inline entries free sends members added meanwhile to the chain, so a
            // later copy-in can still put the shared ones before them.
            for (uint32_t b = 0; b <= kept->Mask(); ++b)
                if (kept->InBucket(b) > 0) to->Members_.ReserveInlineEntry(b);
            // `Adopt` takes over a reference, and `kept` goes on holding its own for the next
            // target, so one has to be added.
            kept->AddRef();
            to->Shared_.Adopt(kept.Get());
            return true;
        }
    }
    to->Members_.AllocateBuckets(Members_.Count());
    Members_.Walk([to](tZORMemberEntry& entry) {
        if (entry.Flags & tZORMemberEntry::Static) return true;
        tZORMemberEntry* const copy = to->Members_.FindOrAddHashed(entry.Name.Block(), entry.Hash);
        copy->SetMarks(entry.MemberFlags());
        // Only the object part is carried over. Its this-context becomes the target, so that
        // methods copied from here act on the target.
        if (entry.Value.IsObject())
            to->AssignMember(copy->Value, tZORVariant(entry.Value.AsObjectClosure().Object, to));
        else
            to->AssignMember(copy->Value, entry.Value);
        return true;
    });
    return true;
}

tZORResult tZORCustomObject::MemberDelete(uint32_t, const char16_t* membername, uint32_t*,
                                          iZORDispatch2*) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    if (!membername) return ZOR_ERR_NO_MEMBER;
    // One member can't be taken out of a set that other objects use, so this object gets its own
    // copies first.
    if (Shared_) CopyInSharedMembers();
    // Receives the value so that it is released on return, after the table has already dropped the
    // entry.
    tZORVariant removed;
    if (!Members_.Remove(membername, removed)) return ZOR_ERR_NO_MEMBER;
    // A stored value bound to this object holds no count on it, or the object would keep itself
    // alive. The variant's release will drop one all the same, so it is added first.
    if (IsSelfBound(removed)) AddRef(); // balanced by the release of `removed`
    return ZOR_OK;
}

tZORResult tZORCustomObject::MemberInvalidate(uint32_t flags, const char16_t* membername,
                                              uint32_t* hint, iZORDispatch2* objthis) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    // Without a name the object itself is invalidated. With one, the request goes to the member's
    // object, and a member holding no object answers ZOR_FALSE.
    if (!membername) {
        Invalidate();
        return ZOR_TRUE;
    }
    tZORVariant supplied;
    const tZORVariant* value = FindValue(membername, hint, supplied);
    if (!value) return ZOR_ERR_NO_MEMBER;
    if (!ZORHoldsObject(*value)) return ZOR_FALSE;
    tZORVariant held(*value);
    const tZORObjectClosure& closure = held.AsObjectClosure();
    return closure.Object->MemberInvalidate(flags, nullptr, nullptr,
                                            ZORMemberThis(closure, objthis));
}

tZORResult tZORCustomObject::MemberIsValid(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, iZORDispatch2* objthis) {
    // An invalidated object answers ZOR_FALSE here rather than the dead-object error, since its
    // state is exactly what is being asked.
    if (!membername) return Invalidated_ ? ZOR_FALSE : ZOR_TRUE;
    tZORVariant supplied;
    const tZORVariant* value = FindValue(membername, hint, supplied);
    if (!value) return ZOR_ERR_NO_MEMBER;
    if (!ZORHoldsObject(*value)) return ZOR_TRUE;
    tZORVariant held(*value);
    const tZORObjectClosure& closure = held.AsObjectClosure();
    return closure.Object->MemberIsValid(flags, nullptr, nullptr, ZORMemberThis(closure, objthis));
}

tZORResult tZORCustomObject::CreateInstance(uint32_t flags, const char16_t* membername,
                                            uint32_t* hint, iZORDispatch2** result,
                                            int32_t numparams, tZORVariant** param,
                                            iZORDispatch2* objthis) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    if (!membername) return ZOR_ERR_WRONG_KIND;
    tZORVariant supplied;
    const tZORVariant* value = FindValue(membername, hint, supplied);
    if (!value) return ZOR_ERR_NO_MEMBER;
    if (!ZORHoldsObject(*value)) return ZOR_ERR_WRONG_KIND;
    // The copy keeps the class object alive while its constructor runs, even if that code replaces
    // or deletes this member.
    tZORVariant held(*value);
    const tZORObjectClosure& closure = held.AsObjectClosure();
    return closure.Object->CreateInstance(flags, nullptr, nullptr, result, numparams, param,
                                          ZORMemberThis(closure, objthis));
}

bool tZORCustomObject::HasClassName(const char16_t* classname) const {
    for (uint32_t i = 0, count = ClassNameCount(); i < count; ++i) {
        if (ZORTextEquals(ClassNameAt(i).Text(), classname)) return true;
    }
    return false;
}

tZORResult tZORCustomObject::InstanceOfTest(uint32_t flags, const char16_t* membername,
                                            uint32_t* hint, const char16_t* classname,
                                            iZORDispatch2* objthis) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    if (!membername) {
        // Every live custom object counts as an "Object", though that name need not be in its own
        // list of class names.
        return ZORTextEquals(classname, u"Object") || HasClassName(classname) ? ZOR_TRUE
                                                                              : ZOR_FALSE;
    }
    tZORVariant supplied;
    const tZORVariant* value = FindValue(membername, hint, supplied);
    if (!value) return ZOR_ERR_NO_MEMBER;
    return ZORValueInstanceOf(*value, flags, classname, objthis);
}

tZORResult tZORCustomObject::OperateInPlace(tZORMemberEntry& entry, uint32_t op,
                                            tZORVariant* result, const tZORVariant* param) {
    tZORMemberTable::tPin pin(Members_); // the entry survives code run by releasing the old value
    // The operator may release the old value, and a self-bound one holds no count on this object.
    // The count is lent for the operation so that such a release stays balanced.
    if (IsSelfBound(entry.Value)) AddRef();
    try {
        ZORApplyOperator(entry.Value, op, param);
    } catch (...) {
        // If the value is still self-bound, the lent count was not used up and is taken back. If
        // it was replaced before the throw, its release has already consumed the count.
        if (IsSelfBound(entry.Value)) Release();
        throw;
    }
    // This also covers a value that has only now become self-bound: the count it brought along is
    // dropped, so the stored value again holds none.
    if (IsSelfBound(entry.Value)) Release();
    if (result) *result = entry.Value;
    return ZOR_OK;
}

tZORResult tZORCustomObject::MemberOperate(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, tZORVariant* result,
                                           const tZORVariant* param, iZORDispatch2* objthis) {
    return OperateMember(flags, membername, hint, nullptr, result, param, objthis);
}

tZORResult tZORCustomObject::OperateMember(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, tZORMemberCache* cache,
                                           tZORVariant* result, const tZORVariant* param,
                                           iZORDispatch2* objthis) {
    if (Invalidated_) return ZOR_ERR_DEAD_OBJECT;
    if (!membername) return ZOR_ERR_WRONG_KIND;
    tZORResult checked = ZORCheckOperatorArguments(flags, param);
    if (checked.Failed()) return checked;
    tZORMemberEntry* entry = Members_.Find(membername, hint, cache);
    // The operator changes the value in place, which a shared member doesn't allow, so the set is
    // copied in and the name looked up again.
    if (!entry && Shared_ && Shared_->Find(membername, hint)) {
        CopyInSharedMembers();
        entry = Members_.Find(membername, hint);
    }
    if (!entry) {
        // There is no entry to operate on. Only an object with the missing-member hook goes on to
        // the base class's version; the others report the absent member.
        if (!CallMissing_) return ZOR_ERR_NO_MEMBER;
        return tZORDispatch::MemberOperate(flags, membername, hint, result, param, objthis);
    }
    const uint32_t op = flags & ZOR_MF_OP_MASK;
    if (MayBeProperty(entry->Value)) {
        // Try the member's object as a property: read, operate, write back.
        tZORVariant held(entry->Value);
        const tZORObjectClosure& closure = held.AsObjectClosure();
        iZORDispatch2* target = ZORMemberThis(closure, objthis);
        // The operator works on a copy: a property that reads 5 with 3 added gives 8, which goes
        // out through the setter and into `result`. The member's own entry keeps holding the
        // property object.
        tZORVariant value;
        tZORResult got = closure.Object->MemberGet(0, nullptr, nullptr, &value, target);
        if (got.Succeeded()) {
            ZORApplyOperator(value, op, param);
            tZORResult set = closure.Object->MemberSet(0, nullptr, nullptr, &value, target);
            if (set.Failed()) return set;
            if (result) *result = value;
            return ZOR_OK;
        }
        if (!ZORIsNotAProperty(got)) return got;
        // The attempted get ran the object's code, which may have changed the table, so the old
        // entry pointer can't be used any more.
        entry = Members_.Find(membername, hint);
        if (!entry) return ZOR_ERR_NO_MEMBER;
    }
    return OperateInPlace(*entry, op, result, param);
}
