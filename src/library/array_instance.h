// tZORArrayNI: the elements of an Array, and the element operations every array path shares.
#pragma once

#include <zor2/native_instance.h>
#include <zor2/variant.h>

#include "library/array_items.h"
#include "values/memory_meter.h"

#include <cstdint>
#include <new>
#include <vector>

// The process-wide class id of "Array".
int32_t ArrayClassID();

// Self-reference rule: an element holding an object value whose this-context is the array's
// own object (the owner) holds no counted reference to the owner. Every store and every drop
// of an element below keeps that balance, so an array holding its own bound methods is freed
// when the last outside reference goes.
//
// Growing past MaxCount elements, or running out of memory, throws ZORInsufficientMem.
class tZORArrayNI : public tZORNativeInstance {
public:
    static constexpr int64_t MaxCount = int64_t{1} << 27;

    // A new array takes no constructor arguments.
    tZORResult Construct(int32_t numparams, tZORVariant**, iZORDispatch2*) override {
        return numparams == 0 ? ZOR_OK : ZOR_ERR_ARG_COUNT;
    }

    // `inlineCapacity` elements of room right behind this data (see tZORArrayItems).
    explicit tZORArrayNI(uint32_t inlineCapacity = 0) : Items(inlineCapacity) {}

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }

    // Overwrites element `index` (< Count()).
    void Store(iZORDispatch2* owner, int32_t index, const tZORVariant& value);
    // Inserts *values[0 .. count-1] before position `index` (<= Count()).
    void Insert(iZORDispatch2* owner, int32_t index, int32_t count, tZORVariant* const* values);
    void Append(iZORDispatch2* owner, const tZORVariant& value);
    // Removes the element at `index` (< Count()); following elements move down.
    void Erase(iZORDispatch2* owner, int32_t index);
    // Removes the elements whose `remove` flag is set. The objects they held are released only
    // after the vector is compacted, so finalizers see the array without them.
    void EraseMarked(iZORDispatch2* owner, const std::vector<bool>& remove);
    // Makes the element count `count`: drops elements from the end (as SafeClear does) or
    // appends void elements.
    void Resize(iZORDispatch2* owner, int64_t count);
    // Drops every element; the objects they held are released only after the vector is empty,
    // so finalizers that touch the array find it empty.
    void SafeClear(iZORDispatch2* owner) {
        if (!Items.empty()) Resize(owner, 0);
    }

    // Throws ZORInsufficientMem when the array cannot hold `count` elements.
    static void CheckCount(int64_t count);

    tZORArrayItems Items; // counts towards the memory cap; last, for its inline room
};

// The array data of an object, or null when it has none.
tZORArrayNI* ZORGetArrayInstance(iZORDispatch2* object);

// Runs body(), turning an allocation failure into ZORInsufficientMem, an error scripts can
// catch.
[[noreturn]] void ZORThrowOutOfMemory();
template <class F> decltype(auto) ZORWithMemoryCheck(F&& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        ZORThrowOutOfMemory();
    }
}
