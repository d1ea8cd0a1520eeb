// Taking and searching the snapshot of the Array class's instance members.
#include "library/array_class_members.h"

#include <zor2/dispatch_base.h>

namespace {

// One pass over both texts; the names are interned, so equal pointers are common.
bool SameText(const char16_t* a, const char16_t* b) {
    if (a == b) return true;
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Enumeration callback: collects each non-static member; refuses the snapshot on a value that
// refers to the class.
class tZORMemberCollector : public tZORDispatch {
public:
    tZORMemberCollector(iZORDispatch2* klass,
                        tZORMeteredVector<tZORArrayClassMembers::tMember>& out)
        : Class_(klass), Out_(out) {}

    // Arguments: name, member flags, value (read directly).
    tZORResult FuncCall(uint32_t, const char16_t*, uint32_t*, tZORVariant* result, int32_t,
                        tZORVariant** param, iZORDispatch2*) override {
        auto flags = static_cast<uint32_t>(param[1]->ToInteger());
        const tZORVariant& value = *param[2];
        if (value.IsObject() && (value.AsObjectClosure().Object == Class_ ||
                                 value.AsObjectClosure().ObjThis == Class_)) {
            Refused = true;
        }
        if (!(flags & ZOR_MF_STATIC)) {
            tZORStringRef name = tZORStringRef::Share(param[0]->AsStringBlock());
            uint32_t hash = name.Hash();
            Out_.push_back({std::move(name), hash, flags, value});
        }
        if (result) *result = int64_t{1};
        return ZOR_OK;
    }

    bool Refused = false;

private:
    iZORDispatch2* Class_;
    tZORMeteredVector<tZORArrayClassMembers::tMember>& Out_;
};

} // namespace

tZORArrayClassMembersRef tZORArrayClassMembers::Take(iZORDispatch2* klass) {
    auto snapshot = tZORCountedRef<tZORArrayClassMembers>::Adopt(new tZORArrayClassMembers);
    tZORMemberCollector collector(klass, snapshot->Members_);
    tZORObjectClosure callback{&collector, nullptr};
    if (klass->EnumerateMembers(ZOR_MF_DIRECT, &callback, klass).Failed()) return {};
    if (collector.Refused || snapshot->Size() > MaxMembers) return {};
    snapshot->BuildIndex();
    return tZORArrayClassMembersRef::Share(snapshot.Get());
}

void tZORArrayClassMembers::BuildIndex() {
    size_t slots = 4;
    while (slots < 2 * Members_.size())
        slots *= 2;
    Slots_.assign(slots, -1);
    SlotMask_ = static_cast<uint32_t>(slots - 1);
    for (size_t i = 0; i < Members_.size(); ++i) {
        uint32_t slot = Members_[i].Hash & SlotMask_;
        while (Slots_[slot] >= 0)
            slot = (slot + 1) & SlotMask_;
        Slots_[slot] = static_cast<int8_t>(i);
    }
}

// The index of the member named `name`, or -1; `taken` members answer Taken.
int tZORArrayClassMembers::Probe(uint32_t hash, const char16_t* name, uint32_t taken) const {
    for (uint32_t slot = hash & SlotMask_; Slots_[slot] >= 0; slot = (slot + 1) & SlotMask_) {
        const int index = Slots_[slot];
        const tMember& member = Members_[index];
        if (member.Hash != hash) continue;
        if (SameText(member.Name.Text(), name)) return (taken >> index & 1) ? Taken : index;
    }
    return -1;
}

int tZORArrayClassMembers::FindUntaken(const char16_t* name, uint32_t* hint, uint32_t taken) const {
    if (hint && *hint) {
        int found = Probe(*hint, name, taken);
        if (found != -1) return found < 0 ? -1 : found;
    }
    // No hint, or a miss by it: search by the name's own hash, which also mends a stale hint.
    uint32_t hash = BlockHash(name);
    if (hint && *hint == hash) return -1;
    if (hint) *hint = hash;
    int found = Probe(hash, name, taken);
    return found < 0 ? -1 : found;
}
