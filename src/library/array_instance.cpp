// Element stores, insertions and removals of arrays under the self-reference rule.
#include "library/array_instance.h"
#include "library/array_object.h"

#include "objects/native_class.h"
#include "objects/release_cascade.h"

#include <zor2/exceptions.h>

#include <algorithm>
#include <utility>

namespace {

bool IsSelfBound(const tZORVariant& value, iZORDispatch2* owner) {
    return value.IsObject() && value.AsObjectClosure().IsSelfBound(owner);
}

constexpr size_t BatchElements = 8;

// Takes the object references out of `size` values into `held` (object, then a this-context
// other than the object), two at most a value; object values are left void. Self-bound values
// first give the owner its reference back. Answers the number taken.
size_t TakeReferences(iZORDispatch2* owner, tZORVariant* values, size_t size,
                      iZORDispatch2** held) {
    size_t count = 0;
    for (size_t i = 0; i < size; ++i) {
        if (!values[i].IsObject()) continue;
        const tZORObjectClosure closure = values[i].TakeObjectClosure();
        if (closure.IsSelfBound(owner)) owner->AddRef();
        if (closure.Object) held[count++] = closure.Object;
        if (closure.ObjThis && closure.ObjThis != closure.Object) held[count++] = closure.ObjThis;
    }
    return count;
}

// Destroys dropped elements, a batch at a time: a batch's objects are released (object, then
// this-context) through the release cascade, the references taken out of the values. Each
// object is thus released last where its last element is, as if every value had gone first,
// and nothing is allocated: the elements are often dropped because memory ran out.
void DropElements(iZORDispatch2* owner, tZORVariant* dropped, size_t size) {
    iZORDispatch2* held[2 * BatchElements];
    for (size_t start = 0; start < size; start += BatchElements) {
        const size_t end = std::min(size, start + BatchElements);
        ZORReleaseInOrder(held, TakeReferences(owner, dropped + start, end - start, held));
    }
}
void DropElements(iZORDispatch2* owner, tZORMeteredVector<tZORVariant>& dropped) {
    DropElements(owner, dropped.data(), dropped.size());
    dropped.clear();
}

} // namespace

int32_t ArrayClassID() {
    static const int32_t id = RegisterNativeClassName(u"Array");
    return id;
}

tZORArrayNI* ZORGetArrayInstance(iZORDispatch2* object) {
    if (tZORArrayObject* array = tZORArrayObject::AsArrayObject(object)) return array->Elements();
    return ZORGetNativeInstance<tZORArrayNI>(object, ArrayClassID());
}

void ZORThrowOutOfMemory() {
    ZORThrowError(ZORInsufficientMem);
}

void tZORArrayNI::CheckCount(int64_t count) {
    if (count > MaxCount) ZORThrowOutOfMemory();
}

void tZORArrayNI::Store(iZORDispatch2* owner, int32_t index, const tZORVariant& value) {
    tZORVariant swapped(value); // `value` may be an element of this array
    const bool newIsSelfBound = IsSelfBound(swapped, owner);
    std::swap(Items[index], swapped);
    if (IsSelfBound(swapped, owner)) owner->AddRef();
    if (newIsSelfBound) owner->Release();
    // The old value goes last: releasing it may run code that changes this array.
}

void tZORArrayNI::Insert(iZORDispatch2* owner, int32_t index, int32_t count,
                         tZORVariant* const* values) {
    CheckCount(int64_t{Count()} + count);
    Items.InsertVoid(static_cast<size_t>(index), static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        Items[index + i] = *values[i];
        if (IsSelfBound(*values[i], owner)) owner->Release();
    }
}

void tZORArrayNI::Append(iZORDispatch2* owner, const tZORVariant& value) {
    CheckCount(int64_t{Count()} + 1);
    Items.push_back(value);
    if (IsSelfBound(value, owner)) owner->Release();
}

void tZORArrayNI::Erase(iZORDispatch2* owner, int32_t index) {
    tZORVariant dropped(std::move(Items[index]));
    Items.erase(static_cast<size_t>(index));
    DropElements(owner, &dropped, 1);
}

void tZORArrayNI::EraseMarked(iZORDispatch2* owner, const std::vector<bool>& remove) {
    tZORMeteredVector<tZORVariant> dropped;
    size_t kept = 0;
    for (size_t i = 0; i < Items.size(); ++i) {
        if (remove[i]) {
            dropped.push_back(std::move(Items[i]));
        } else {
            if (kept != i) Items[kept] = std::move(Items[i]);
            ++kept;
        }
    }
    Items.resize(kept);
    DropElements(owner, dropped);
}

void tZORArrayNI::Resize(iZORDispatch2* owner, int64_t count) {
    if (count < 0) ZORThrowError(ZORRangeError);
    CheckCount(count);
    const auto size = static_cast<int64_t>(Items.size());
    if (count >= size) {
        Items.resize(static_cast<size_t>(count));
        return;
    }
    if (count == 0 && Items.IsInline()) {
        // A few elements: their references are taken out in place, the vector is emptied, and
        // only then are they released, as DropElements would.
        static_assert(tZORArrayItems::MaxInline <= BatchElements);
        iZORDispatch2* held[2 * BatchElements];
        const size_t taken = TakeReferences(owner, Items.begin(), Items.size(), held);
        Items.resize(0);
        ZORReleaseInOrder(held, taken);
        return;
    }
    if (count == 0) {
        tZORArrayItems::tDetached dropped; // the whole storage goes at once, without a copy
        Items.DetachAll(dropped);
        DropElements(owner, dropped.begin(), dropped.size());
        return;
    }
    tZORMeteredVector<tZORVariant> dropped;
    Items.MoveOut(static_cast<size_t>(count), dropped);
    DropElements(owner, dropped);
}
