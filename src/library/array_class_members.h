// A frozen copy of the members a class gives each new array, shared by the arrays made from it.
#pragma once

#include "objects/counted_ref.h"
#include "values/memory_meter.h"
#include "values/string_block.h"

#include <zor2/variant.h>

#include <cstdint>
#include <vector>

class tZORArrayClassMembers;
using tZORArrayClassMembersRef = tZORCountedRef<const tZORArrayClassMembers>;

// The non-static members of the Array class at one moment, as instance set-up would copy them
// (values unbound). An array answers lookups of these names from here until it writes or
// deletes one, so making an array copies nothing. Built anew whenever the class changes.
// Counted by the class and by each array holding it; objects of one thread only.
class tZORArrayClassMembers {
public:
    // The most members one array tracks with its bit set.
    static constexpr int MaxMembers = 32;

    struct tMember {
        tZORStringRef Name; // the class's own name block
        uint32_t Hash;
        uint32_t Flags; // ZOR_MF_HIDDEN as marked in the class
        tZORVariant Value;
    };

    // The snapshot of `klass`, or null when it cannot stand in for copies: more than MaxMembers
    // members, or a value referring to the class itself (the snapshot, held by the class, would
    // keep the class alive).
    static tZORArrayClassMembersRef Take(iZORDispatch2* klass);

    void AddRef() const { ++References_; }
    void Release() const {
        if (--References_ == 0) delete this;
    }

    // The index of the member named `name` whose bit in `taken` is clear, or -1 (also when
    // that member is taken: the caller then has nothing to do). `hint` caches the name's hash.
    int FindUntaken(const char16_t* name, uint32_t* hint, uint32_t taken) const;

    int Size() const { return static_cast<int>(Members_.size()); }
    const tMember& operator[](int index) const { return Members_[index]; }

    static void* operator new(size_t size) { return ZORAllocateMetered(size); }
    static void operator delete(void* members, size_t size) noexcept {
        ZORFreeMetered(members, size);
    }

private:
    // Open addressing over the members by hash: slot -> member index, -1 for an empty slot.
    void BuildIndex();
    static constexpr int Taken = -2;
    int Probe(uint32_t hash, const char16_t* name, uint32_t taken) const;

    tZORMeteredVector<tMember> Members_;
    tZORMeteredVector<int8_t> Slots_;
    uint32_t SlotMask_ = 0;
    mutable int32_t References_ = 1;
};
