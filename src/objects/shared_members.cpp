// Taking a class's members for sharing with its instances, and finding one of them.
#include "objects/shared_members.h"

#include "objects/text_equals.h"

// Builds a compact copy of a class's non-static members and looks names up in it. Take stores the
// members in one list and gives each bucket small indexes into it, so a lookup compares only the
// few entries of one bucket. Find settles on a hash, and FindHashed does the search. The caller
// owns the one reference Take returns.
tZORSharedMembers* tZORSharedMembers::Take(tZORMemberTable& members, const iZORDispatch2* owner,
                                           uint32_t mask) {
    std::unique_ptr<tZORSharedMembers> shared(new tZORSharedMembers(members.Version(), mask));
    bool canShare = true;
    members.Walk([&](tZORMemberEntry& entry) {
        if (entry.Flags & tZORMemberEntry::Static) return true;
        tBucket& bucket = shared->Buckets_[entry.Hash & mask];
        const bool ownsItself = entry.Value.IsObject() && entry.Value.AsObjectClosure().Object ==
                                                              static_cast<const void*>(owner);
        // Indexes are stored in a uint8_t: with 256 members held, the next would need index 256,
        // so sharing is refused.
        if (bucket.Count == MaxPerBucket || shared->Members_.size() > UINT8_MAX || ownsItself) {
            canShare = false;
            return false;
        }
        bucket.Members[bucket.Count++] = static_cast<uint8_t>(shared->Members_.size());
        const tZORVariant& value = entry.Value;
        shared->Members_.push_back(
            {entry.Name, entry.Hash, entry.MemberFlags(),
             value.IsObject() ? tZORVariant(value.AsObjectClosure().Object) : value});
        return true;
    });
    // A partial copy would hide members, so it is emptied.
    if (!canShare) {
        shared->Members_.clear();
        for (tBucket& bucket : shared->Buckets_)
            bucket.Count = 0;
    }
    shared->CanShare_ = canShare && !shared->Members_.empty();
    return shared.release();
}

const tZORSharedMember* tZORSharedMembers::FindHashed(uint32_t hash, const char16_t* name) const {
    const tBucket& bucket = Buckets_[hash & Mask_];
    for (int32_t i = 0; i < bucket.Count; ++i) {
        const tZORSharedMember& member = Members_[bucket.Members[i]];
        if (member.Hash == hash && ZORTextEquals(member.Name.Text(), name)) return &member;
    }
    return nullptr;
}

const tZORSharedMember* tZORSharedMembers::Find(const char16_t* name, uint32_t* hint) const {
    if (hint && *hint) {
        if (const tZORSharedMember* member = FindHashed(*hint, name)) return member;
    }
    const uint32_t hash = BlockHash(name);
    if (hint) {
        // A nonzero hint equal to this hash was already searched above.
        if (*hint == hash) return nullptr;
        *hint = hash;
    }
    return FindHashed(hash, name);
}
