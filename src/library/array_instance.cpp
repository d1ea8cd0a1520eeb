// Element stores, insertions and removals of arrays under the self-reference rule.
#include "library/array_instance.h"
#include "library/array_object.h"

#include "objects/native_class.h"
#include "objects/release_cascade.h"

#include <zor2/exceptions.h>

#include <algorithm>

namespace {

bool IsSelfBound(const tZORVariant& value, iZORDispatch2* owner) {
    return value.IsObject() && value.AsObjectClosure().ObjThis == owner;
}

// Destroys dropped elements: their objects are released (object, then this-context) after
// every value is gone, through the release cascade. Self-bound elements first give the owner
// its reference back.
void DropElements(iZORDispatch2* owner, std::vector<tZORVariant>& dropped) {
    // Small arrays keep the held references on the stack.
    constexpr size_t LocalCount = 16;
    iZORDispatch2* local[LocalCount];
    std::vector<iZORDispatch2*> more;
    const bool fits = dropped.size() * 2 <= LocalCount;
    if (!fits) more.reserve(dropped.size() * 2);
    size_t count = 0;
    auto hold = [&](iZORDispatch2* object) {
        if (!object) return;
        if (fits)
            local[count++] = object;
        else
            more.push_back(object);
        object->AddRef();
    };
    for (tZORVariant& value : dropped) {
        if (!value.IsObject()) continue;
        const tZORObjectClosure& closure = value.AsObjectClosure();
        if (closure.ObjThis == owner) owner->AddRef();
        hold(closure.Object);
        hold(closure.ObjThis);
    }
    dropped.clear();
    if (fits)
        ZORReleaseInOrder(local, count);
    else
        ZORReleaseInOrder(more.data(), more.size());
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
    Items.insert(Items.begin() + index, count, tZORVariant());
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
    std::vector<tZORVariant> dropped;
    dropped.push_back(std::move(Items[index]));
    Items.erase(Items.begin() + index);
    DropElements(owner, dropped);
}

void tZORArrayNI::EraseMarked(iZORDispatch2* owner, const std::vector<bool>& remove) {
    std::vector<tZORVariant> dropped;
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
        // Arrays grown element by element, as literals are, start with room for two.
        const auto wanted = static_cast<size_t>(count);
        if (wanted > Items.capacity())
            Items.reserve(std::max({wanted, Items.capacity() * 2, size_t{2}}));
        Items.resize(wanted);
        return;
    }
    std::vector<tZORVariant> dropped;
    if (count == 0) {
        dropped.swap(Items); // the whole storage goes at once, without a copy
    } else {
        dropped.assign(std::make_move_iterator(Items.begin() + count),
                       std::make_move_iterator(Items.end()));
        Items.resize(static_cast<size_t>(count));
    }
    DropElements(owner, dropped);
}
