// tZORSharedMembers: a class's members as instances read them until they change them.
#pragma once

#include "objects/member_table.h"
#include "values/memory_meter.h"
#include "values/string_block.h"

#include <zor2/dispatch.h>
#include <zor2/variant.h>

#include <cstdint>

// One member shared by the instances of a class.
struct tZORSharedMember {
    tZORStringRef Name; // the class's own name block
    uint32_t Hash;
    uint32_t Marks; // ZOR_MF_HIDDEN and ZOR_MF_STATIC as marked in the class
    tZORVariant Value;
};

// The non-static members of a class at one moment (its table's version), laid out as copying
// them into an empty table of the instances' bucket count would: per bucket, in the order the
// copy adds them. An instance made while they are current reads them from here, bound to
// itself, instead of holding copies; it copies them in (tZORCustomObject) before anything
// that could tell: enumeration, delete, the missing-member hook, a write of one of them, or an
// added member that would make a bucket of the combined table long enough for a lookup to move
// an entry to the front.
//
// Values are kept unbound (object values without a this-context); a value read through an
// instance is bound to it, as the copy would have been. Counted by the class and by each
// instance; objects of one thread only.
class tZORSharedMembers {
public:
    // The most entries one bucket of the combined table may hold: the inline entry and three in
    // its chain, none of them ever found behind three others.
    static constexpr int32_t MaxPerBucket = 4;

    // The members of `members` (the table of `owner`) for instance tables of `mask`. They can
    // be shared when no bucket would hold more than MaxPerBucket of them and no value is the
    // owner itself (the class holding its current members would keep itself alive).
    static tZORSharedMembers* Take(tZORMemberTable& members, const iZORDispatch2* owner,
                                   uint32_t mask);

    void AddRef() { ++References_; }
    void Release() {
        if (--References_ == 0) delete this;
    }
    // Whether someone besides the caller holds these members.
    bool IsShared() const { return References_ > 1; }

    bool CanShare() const { return CanShare_; }
    uint64_t SourceVersion() const { return SourceVersion_; }
    uint32_t Mask() const { return Mask_; }
    int32_t Count() const { return static_cast<int32_t>(Members_.size()); }

    // The member named `name`, or null. `hint` caches the name's hash as for member tables.
    const tZORSharedMember* Find(const char16_t* name, uint32_t* hint) const;
    // As Find for a name whose hash is known.
    const tZORSharedMember* FindHashed(uint32_t hash, const char16_t* name) const;
    // Unique among these and member tables' versions: a member cache whose Version it is
    // remembers one of these members (or their lack of a name).
    uint64_t Serial() const { return Serial_; }
    // The number of members in a bucket and its i-th in the order the copy adds them.
    int32_t InBucket(uint32_t bucket) const { return Buckets_[bucket].Count; }
    const tZORSharedMember& At(uint32_t bucket, int32_t i) const {
        return Members_[Buckets_[bucket].Members[i]];
    }

    // A member's value as an instance reads it: object values bound to the instance.
    static tZORVariant Bound(const tZORVariant& value, iZORDispatch2* instance) {
        return value.IsObject() ? tZORVariant(value.AsObjectClosure().Object, instance) : value;
    }

    static void* operator new(size_t size) { return ZORAllocateMetered(size); }
    static void operator delete(void* shared, size_t size) noexcept {
        ZORFreeMetered(shared, size);
    }

private:
    tZORSharedMembers(uint64_t version, uint32_t mask)
        : Serial_(tZORMemberTable::NewVersion()), SourceVersion_(version), Mask_(mask),
          Buckets_(size_t{mask} + 1) {}

    struct tBucket {
        int32_t Count = 0;
        uint8_t Members[MaxPerBucket];
    };
    tZORMeteredVector<tZORSharedMember> Members_;
    int32_t References_ = 1;
    bool CanShare_ = false;
    uint64_t Serial_;
    uint64_t SourceVersion_;
    uint32_t Mask_;
    tZORMeteredVector<tBucket> Buckets_;
};

// A counted hold on shared members, or none.
class tZORSharedMembersRef {
public:
    tZORSharedMembersRef() = default;
    ~tZORSharedMembersRef() { Reset(); }
    tZORSharedMembersRef(const tZORSharedMembersRef&) = delete;
    tZORSharedMembersRef& operator=(const tZORSharedMembersRef&) = delete;

    // Takes over a reference the caller owns.
    void Adopt(tZORSharedMembers* members) {
        Reset();
        Members_ = members;
    }
    void Reset() {
        if (tZORSharedMembers* members = Members_) {
            Members_ = nullptr;
            members->Release();
        }
    }
    // Gives up the reference to the caller.
    [[nodiscard]] tZORSharedMembers* Detach() {
        tZORSharedMembers* members = Members_;
        Members_ = nullptr;
        return members;
    }
    tZORSharedMembers* Get() const { return Members_; }
    tZORSharedMembers* operator->() const { return Members_; }
    explicit operator bool() const { return Members_ != nullptr; }

private:
    tZORSharedMembers* Members_ = nullptr;
};
