// tZORArrayObject: the object of an Array; element indexes reach the elements directly.
#pragma once

#include "library/array_class_members.h"
#include "library/array_instance.h"
#include "objects/custom_object.h"

#include <new>
#include <typeinfo>

// A member name that is an element index ("2", " 2 ", "+2", "-1", "1.9") is routed to the
// matching by-index operation; any other name is an ordinary member. The by-index operations
// work on the elements of the this-object passed with the call.
//
// The class's instance members are not copied in at creation: they stay in the class's shared
// snapshot until a by-name operation first reaches one, which copies that one member in, bound
// to this array, exactly as instance set-up would have. Enumeration is unsupported for arrays,
// so the table order is not visible.
//
// An object lives in a block of the array block pool, with room for its first few elements
// right behind it.
class tZORArrayObject : public tZORCustomObject {
public:
    tZORArrayObject();
    // An array as `new` of the class named `className` makes one when the class's members can
    // be shared: with the class name, the class members `members` and its elements kept inside
    // the object, room for `inlineCapacity` (at most tZORArrayItems::MaxInline) of them in the
    // same block, so that making it takes one allocation. The caller owns the reference.
    static tZORArrayObject* Make(uint32_t inlineCapacity, const tZORStringRef& className,
                                 const tZORArrayClassMembersRef& members);
    ~tZORArrayObject() override;

    static void* operator new(size_t size) { return AllocateBlock(size, 0); }
    static void operator delete(void* block, size_t size) noexcept { FreeBlock(block, size, 0); }
    // Destroys the object, then gives its block back with the room it was made with.
    static void operator delete(tZORArrayObject* object, std::destroying_delete_t);

    // Takes the class members from a snapshot instead of copies; false when this object
    // already has members of its own or a snapshot.
    bool ShareClassMembers(tZORArrayClassMembersRef members);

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
    tZORResult InstanceOfTest(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              const char16_t* classname, iZORDispatch2* objthis) override;
    tZORResult InstanceOfTestByIndex(uint32_t flags, int32_t num, const char16_t* classname,
                                     iZORDispatch2* objthis) override;
    tZORResult MemberOperate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                             tZORVariant* result, const tZORVariant* param,
                             iZORDispatch2* objthis) override;
    tZORResult MemberOperateByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                    const tZORVariant* param, iZORDispatch2* objthis) override;
    tZORResult ClassInfoQuery(int32_t request, int32_t index, tZORVariant* value) override;
    // The elements kept inside the object are its Array data; they are not registered.
    tZORResult NativeInstanceAccess(int32_t request, int32_t classid,
                                    iZORNativeInstance** pointer) override;

    // Empties the elements with the safe clear, then finalizes as a custom object.
    void Finalize() override;

    // The executor's element fast path. `object` is reached with the this-context `objthis`:
    // the array when it is a live Array object with elements of its own reached through itself,
    // else null (the by-index operations then serve, with their results and errors). The element
    // operations below are for such an array.
    static tZORArrayObject* AsElementTarget(iZORDispatch2* object, iZORDispatch2* objthis) {
        if (!object || object != objthis || &typeid(*object) != &typeid(tZORArrayObject))
            return nullptr;
        tZORArrayObject* const array = static_cast<tZORArrayObject*>(object);
        return array->IsInvalidated() || !array->OwnsElements_ ? nullptr : array;
    }
    // The object when it is an Array object itself, not a derived class; else null.
    static tZORArrayObject* AsArrayObject(iZORDispatch2* object) {
        return object && &typeid(*object) == &typeid(tZORArrayObject)
                   ? static_cast<tZORArrayObject*>(object)
                   : nullptr;
    }
    // The array data, found once: it stays with the object until the object is destroyed.
    tZORArrayNI* Elements() { return OwnsElements_ ? &InlineElements_ : FindElements(); }

    // Element `index` when it exists, else null; StoreExistingElement needs it found first.
    tZORVariant* ExistingElement(int32_t index) {
        tZORArrayItems& items = InlineElements_.Items;
        return static_cast<uint32_t>(index) < items.size() ? &items[index] : nullptr;
    }
    // Whether `index` lies past the last element, where reads give void.
    bool IsPastEnd(int32_t index) { return index >= InlineElements_.Count(); }
    // Overwrites the existing element `index` as an element write by index does; the
    // self-reference rule matters only when the old or the new value is bound to this array.
    void StoreExistingElement(int32_t index, const tZORVariant& value) {
        tZORVariant& slot = InlineElements_.Items[index];
        auto bound = [this](const tZORVariant& v) {
            return v.IsObject() && v.AsObjectClosure().IsSelfBound(this);
        };
        if (bound(slot) || bound(value)) return InlineElements_.Store(this, index, value);
        slot = value;
    }

    // Appends `value` when `index` is the element count, as an element write by index does
    // there (literals fill arrays so); false, with nothing done, for any other index.
    // An element that fits the inline room and is not bound to this array is copied in at once.
    bool AppendElementAt(int32_t index, const tZORVariant& value) {
        tZORArrayItems& items = InlineElements_.Items;
        if (static_cast<uint32_t>(index) != items.size()) return false;
        if (items.size() < items.InlineCapacity() &&
            !(value.IsObject() && value.AsObjectClosure().IsSelfBound(this))) {
            items.push_back(value);
            return true;
        }
        ZORWithMemoryCheck([&] { InlineElements_.Append(this, value); });
        return true;
    }

private:
    // The room behind the object is given to the new-expression.
    struct tInlineRoom {
        uint32_t Elements;
    };
    tZORArrayObject(uint32_t inlineCapacity, const tZORStringRef& className,
                    const tZORArrayClassMembersRef& members);
    static void* operator new(size_t size, tInlineRoom room) {
        return AllocateBlock(size, room.Elements);
    }
    static void operator delete(void* block, tInlineRoom room) noexcept {
        FreeBlock(block, sizeof(tZORArrayObject), room.Elements);
    }
    static void* AllocateBlock(size_t size, uint32_t inlineCapacity);
    static void FreeBlock(void* block, size_t size, uint32_t inlineCapacity) noexcept;

    // The first array data registered with this object, or null.
    tZORArrayNI* FindElements();

    // Copies the snapshot member named `name` into the table if it is still only shared;
    // true when it did.
    bool TakeClassMember(const char16_t* name, uint32_t* hint);
    // Runs a by-name operation on the table. A shared member is copied in before an operation
    // that may create its name (ZOR_MF_CREATE), else only after the operation misses it and
    // then the operation runs again: such a miss has no effect while shared members remain,
    // since a missing method, once set, has every member copied in first.
    template <class F>
    tZORResult OnMembers(uint32_t flags, const char16_t* name, uint32_t* hint, F&& operation);
    void TakeClassMember(int index);
    void TakeAllClassMembers();

    tZORArrayClassMembersRef ClassMembers_;
    uint32_t Taken_ = 0; // bit i: snapshot member i has been copied in (it may be gone since)
    bool OwnsElements_ = false; // made by Make: InlineElements_ are the elements
    // The elements of an array that Make made; last, so that their inline room follows.
    tZORArrayNI InlineElements_;
};
