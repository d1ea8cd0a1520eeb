// A frozen copy of the members a class gives each new array, shared by the arrays made from it.
#pragma once

#include <zor2/string_block.h>
#include <zor2/variant.h>

#include <cstdint>
#include <memory>
#include <vector>

// The non-static members of the Array class at one moment, as instance set-up would copy them
// (values unbound). An array answers lookups of these names from here until it writes or
// deletes one, so making an array copies nothing. Built anew whenever the class changes.
class tZORArrayClassMembers {
public:
    // The most members one array tracks with its bit set.
    static constexpr int MaxMembers = 64;

    struct tMember {
        tZORStringRef Name; // the class's own name block
        uint32_t Hash;
        uint32_t Flags; // ZOR_MF_HIDDEN as marked in the class
        tZORVariant Value;
    };

    // The snapshot of `klass`, or null when it cannot stand in for copies: more than MaxMembers
    // members, or a value referring to the class itself (the snapshot, held by the class, would
    // keep the class alive).
    static std::shared_ptr<const tZORArrayClassMembers> Take(iZORDispatch2* klass);

    // The index of the member named `name`, or -1. `hint` caches the name's hash.
    int Find(const char16_t* name, uint32_t* hint) const;

    int Size() const { return static_cast<int>(Members_.size()); }
    const tMember& operator[](int index) const { return Members_[index]; }

private:
    std::vector<tMember> Members_;
};
