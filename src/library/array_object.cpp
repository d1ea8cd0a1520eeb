// The Array object's by-name operations: element names go to the by-index forms, other names
// to the member table, with the class's members shared until first touched.
#include "library/array_object.h"

#include "library/array_block_pool.h"
#include "library/array_index_name.h"
#include "library/array_instance.h"

#include <zor2/assertions.h>
#include <zor2/native.h>

#include <bit>

// OwnsElements_ stays false here, so Elements() looks for array data registered with the object
// and InlineElements_ is not used.
tZORArrayObject::tZORArrayObject() : tZORCustomObject(3) {
    SetCallFinalize(false);
}

// With OwnsElements_ set, InlineElements_ serves as the array data without being registered. The
// capacity passed must match the room allocated behind the object, which is why only Make calls
// this.
tZORArrayObject::tZORArrayObject(uint32_t inlineCapacity, const tZORStringRef& className,
                                 const tZORArrayClassMembersRef& members)
    : tZORCustomObject(3), ClassMembers_(members), OwnsElements_(true),
      InlineElements_(inlineCapacity) {
    SetCallFinalize(false);
    AddClassName(className);
}

// The same capacity goes to the new-expression, which reserves the room, and to the constructor,
// which records it. For 4 elements the block is sizeof(tZORArrayObject) + 4 * sizeof(tZORVariant)
// bytes.
tZORArrayObject* tZORArrayObject::Make(uint32_t inlineCapacity, const tZORStringRef& className,
                                       const tZORArrayClassMembersRef& members) {
    ZOR_ASSERT(inlineCapacity <= tZORArrayItems::MaxInline, "inline room past the pool's sizes");
    auto* array =
        new (tInlineRoom{inlineCapacity}) tZORArrayObject(inlineCapacity, className, members);
    // The vector finds its inline elements at its own end, so a member or padding after it would
    // make the elements overlap the object or run past the block.
    ZOR_ASSERT(reinterpret_cast<char*>(&array->InlineElements_.Items + 1) ==
                   reinterpret_cast<char*>(array) + sizeof(tZORArrayObject),
               "the element vector is not the end of the object");
    return array;
}

// Destroying InlineElements_ also destroys elements in the inline room, so the block must outlive
// this destructor; operator delete gives it back only afterwards.
tZORArrayObject::~tZORArrayObject() = default;

// FreeBlock must later get the same size and capacity, as it recomputes the block's byte count
// from them.
void* tZORArrayObject::AllocateBlock(size_t size, uint32_t inlineCapacity) {
    return ZORArrayBlockPool::Take(inlineCapacity, size + inlineCapacity * sizeof(tZORVariant));
}

void tZORArrayObject::FreeBlock(void* block, size_t size, uint32_t inlineCapacity) noexcept {
    ZORArrayBlockPool::Give(block, inlineCapacity, size + inlineCapacity * sizeof(tZORVariant));
}

void tZORArrayObject::operator delete(tZORArrayObject* object, std::destroying_delete_t) {
    // The capacity is stored inside the object, so it has to be read before the destructor ends
    // the object's life.
    const uint32_t inlineCapacity = object->InlineElements_.Items.InlineCapacity();
    // A destroying delete replaces the automatic destructor call, so the destructor is run by
    // hand.
    object->~tZORArrayObject();
    FreeBlock(object, sizeof(tZORArrayObject), inlineCapacity);
}

tZORResult tZORArrayObject::NativeInstanceAccess(int32_t request, int32_t classid,
                                                 iZORNativeInstance** pointer) {
    // Answers for the unregistered inline elements. Any other request, class id or a null
    // `pointer` takes the base class's path, as do arrays not made by Make.
    if (request == ZOR_NI_GET && pointer && OwnsElements_ && classid == ArrayClassID()) {
        *pointer = &InlineElements_;
        return ZOR_OK;
    }
    return tZORCustomObject::NativeInstanceAccess(request, classid, pointer);
}

tZORArrayNI* tZORArrayObject::FindElements() {
    return ZORGetNativeInstance<tZORArrayNI>(this, ArrayClassID());
}

bool tZORArrayObject::ShareClassMembers(tZORArrayClassMembersRef members) {
    // The bits of Taken_ are positions in one snapshot. Finalize drops the snapshot but keeps the
    // bits, and a new snapshot read against them would hide the wrong members.
    if (ClassMembers_ || Taken_) return false;
    int32_t own = 0;
    // A count that fails is treated like having members: the snapshot is refused.
    if (tZORCustomObject::MemberCount(&own, nullptr, nullptr, this).Failed() || own) return false;
    ClassMembers_ = std::move(members);
    return true;
}

// Needs a snapshot and an index below 32, the width of Taken_. The value is copied first, so
// binding it to this array leaves the snapshot as it was for other arrays.
void tZORArrayObject::TakeClassMember(int index) {
    const tZORArrayClassMembers::tMember& member = (*ClassMembers_)[index];
    Taken_ |= uint32_t{1} << index;
    tZORVariant value(member.Value);
    // An object value that already has a this-object keeps it; only an unbound one is bound here.
    if (value.IsObject() && !value.AsObjectClosure().ObjThis) value.SetClosureThis(this);
    (void)tZORCustomObject::MemberSetByBlock(member.Flags | ZOR_MF_CREATE | ZOR_MF_DIRECT,
                                             member.Name.Block(), &value, this);
}

bool tZORArrayObject::TakeClassMember(const char16_t* name, uint32_t* hint) {
    if (!ClassMembers_ || !name) return false;
    // Passing Taken_ keeps a member from being copied in twice. One that was copied in and then
    // deleted stays gone, because its bit is never cleared.
    int index = ClassMembers_->FindUntaken(name, hint, Taken_);
    if (index < 0) return false;
    TakeClassMember(index);
    return true;
}

template <class F>
tZORResult tZORArrayObject::OnMembers(uint32_t flags, const char16_t* name, uint32_t* hint,
                                      F&& operation) {
    // If the operation ran first it could create the name in the table while the snapshot member
    // still counted as untaken, and MemberCount would count that name twice.
    if (flags & ZOR_MF_CREATE) {
        TakeClassMember(name, hint);
        return operation();
    }
    tZORResult result = operation();
    // Only a missing member leads to a second run, and at most one; other errors go straight back.
    // `operation` must therefore be callable twice.
    if (result == ZOR_ERR_NO_MEMBER && TakeClassMember(name, hint)) result = operation();
    return result;
}

// Afterwards OnMembers finds nothing left to copy in, so a miss is final.
void tZORArrayObject::TakeAllClassMembers() {
    if (!ClassMembers_) return;
    for (int i = 0; i < ClassMembers_->Size(); ++i) {
        // With Taken_ at binary 101 and three members, only member 1 is copied in.
        if (!(Taken_ >> i & 1)) TakeClassMember(i);
    }
}

// The other by-name operations follow this pattern. The base class is named explicitly in the
// lambda, since a plain call would come back to this override without end.
tZORResult tZORArrayObject::FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                     tZORVariant* result, int32_t numparams, tZORVariant** param,
                                     iZORDispatch2* objthis) {
    int32_t index;
    if (ZORIsIndexName(membername, index)) {
        return FuncCallByIndex(flags, index, result, numparams, param, objthis);
    }
    return OnMembers(flags, membername, hint, [&] {
        return tZORCustomObject::FuncCall(flags, membername, hint, result, numparams, param,
                                          objthis);
    });
}

tZORResult tZORArrayObject::MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      tZORVariant* result, iZORDispatch2* objthis) {
    int32_t index;
    if (ZORIsIndexName(membername, index)) return MemberGetByIndex(flags, index, result, objthis);
    return OnMembers(flags, membername, hint, [&] {
        return tZORCustomObject::MemberGet(flags, membername, hint, result, objthis);
    });
}

tZORResult tZORArrayObject::MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      const tZORVariant* param, iZORDispatch2* objthis) {
    int32_t index;
    if (ZORIsIndexName(membername, index)) return MemberSetByIndex(flags, index, param, objthis);
    return OnMembers(flags, membername, hint, [&] {
        return tZORCustomObject::MemberSet(flags, membername, hint, param, objthis);
    });
}

tZORResult tZORArrayObject::MemberSetByBlock(uint32_t flags, tZORStringBlock* name,
                                             const tZORVariant* param, iZORDispatch2* objthis) {
    // A null block has no text or hint to read, so it goes to the base class before either is
    // touched.
    if (!name) return tZORCustomObject::MemberSetByBlock(flags, name, param, objthis);
    int32_t index;
    if (ZORIsIndexName(name->BlockText(), index)) {
        return MemberSetByIndex(flags, index, param, objthis);
    }
    // The block carries its own hint, which serves both the table and the snapshot search.
    return OnMembers(flags, name->BlockText(), &name->Hint, [&] {
        return tZORCustomObject::MemberSetByBlock(flags, name, param, objthis);
    });
}

tZORResult tZORArrayObject::MemberCount(int32_t* result, const char16_t* membername, uint32_t* hint,
                                        iZORDispatch2* objthis) {
    tZORResult counted = tZORCustomObject::MemberCount(result, membername, hint, objthis);
    if (counted.Succeeded() && ClassMembers_) {
        // Shared members are counted without copying them in: with 20 members and bits 0 and 3
        // taken, 18 are added to the table's count. A full 32 is handled apart because shifting a
        // 32-bit value by 32 is undefined.
        const uint32_t all =
            ClassMembers_->Size() == 32 ? ~uint32_t{0} : (uint32_t{1} << ClassMembers_->Size()) - 1;
        *result += std::popcount(all & ~Taken_);
    }
    return counted;
}

// The callback is never called, so shared members need not be copied in for it.
tZORResult tZORArrayObject::EnumerateMembers(uint32_t, tZORObjectClosure*, iZORDispatch2*) {
    return ZOR_ERR_UNSUPPORTED;
}

tZORResult tZORArrayObject::MemberDelete(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                         iZORDispatch2* objthis) {
    int32_t index;
    if (ZORIsIndexName(membername, index)) return MemberDeleteByIndex(flags, index, objthis);
    // Deleting a member that is still shared misses it, copies it in and then deletes the copy.
    // Its Taken_ bit stays set, so the name does not come back from the snapshot.
    return OnMembers(flags, membername, hint, [&] {
        return tZORCustomObject::MemberDelete(flags, membername, hint, objthis);
    });
}

tZORResult tZORArrayObject::MemberInvalidate(uint32_t flags, const char16_t* membername,
                                             uint32_t* hint, iZORDispatch2* objthis) {
    int32_t index;
    if (ZORIsIndexName(membername, index)) return MemberInvalidateByIndex(flags, index, objthis);
    return OnMembers(flags, membername, hint, [&] {
        return tZORCustomObject::MemberInvalidate(flags, membername, hint, objthis);
    });
}

tZORResult tZORArrayObject::MemberIsValid(uint32_t flags, const char16_t* membername,
                                          uint32_t* hint, iZORDispatch2* objthis) {
    int32_t index;
    if (ZORIsIndexName(membername, index)) return MemberIsValidByIndex(flags, index, objthis);
    // Even this query copies in a shared member, as the base class can only answer for what is in
    // the table.
    return OnMembers(flags, membername, hint, [&] {
        return tZORCustomObject::MemberIsValid(flags, membername, hint, objthis);
    });
}

tZORResult tZORArrayObject::CreateInstance(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, iZORDispatch2** result,
                                           int32_t numparams, tZORVariant** param,
                                           iZORDispatch2* objthis) {
    int32_t index;
    if (ZORIsIndexName(membername, index)) {
        return CreateInstanceByIndex(flags, index, result, numparams, param, objthis);
    }
    return OnMembers(flags, membername, hint, [&] {
        return tZORCustomObject::CreateInstance(flags, membername, hint, result, numparams, param,
                                                objthis);
    });
}

tZORResult tZORArrayObject::InstanceOfTest(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, const char16_t* classname,
                                           iZORDispatch2* objthis) {
    int32_t index;
    if (ZORIsIndexName(membername, index)) {
        return InstanceOfTestByIndex(flags, index, classname, objthis);
    }
    return OnMembers(flags, membername, hint, [&] {
        return tZORCustomObject::InstanceOfTest(flags, membername, hint, classname, objthis);
    });
}

tZORResult tZORArrayObject::MemberOperate(uint32_t flags, const char16_t* membername,
                                          uint32_t* hint, tZORVariant* result,
                                          const tZORVariant* param, iZORDispatch2* objthis) {
    int32_t index;
    if (ZORIsIndexName(membername, index)) {
        return MemberOperateByIndex(flags, index, result, param, objthis);
    }
    // The change is made to this array's own copy, so other arrays sharing the snapshot keep the
    // old value.
    return OnMembers(flags, membername, hint, [&] {
        return tZORCustomObject::MemberOperate(flags, membername, hint, result, param, objthis);
    });
}

tZORResult tZORArrayObject::ClassInfoQuery(int32_t request, int32_t index, tZORVariant* value) {
    // With a missing method on, a miss would reach it before the shared member is copied in.
    if (request == ZOR_CI_SET_MISSING_NAME) TakeAllClassMembers();
    return tZORCustomObject::ClassInfoQuery(request, index, value);
}

// An object whose set-up never ran has no elements to clear. (Raising an error here would
// escape from a Release, which runs in destructors.)
void tZORArrayObject::Finalize() {
    // Elements() gives null when no array data is found, and the clear is then skipped.
    if (tZORArrayNI* array = Elements()) array->SafeClear(this);
    tZORCustomObject::Finalize();
    // Until this point a by-name operation can still copy a shared member in. Afterwards names are
    // looked up in the table alone, and MemberCount adds nothing.
    ClassMembers_.Reset();
}
