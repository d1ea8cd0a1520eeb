// Taking and searching the snapshot of the Array class's instance members.
#include "library/array_class_members.h"

#include <zor2/dispatch_base.h>

#include "objects/text_equals.h"

namespace {

// Enumeration callback: collects each non-static member; refuses the snapshot on a value that
// refers to the class.
class tZORMemberCollector : public tZORDispatch {
public:
    tZORMemberCollector(iZORDispatch2* klass, std::vector<tZORArrayClassMembers::tMember>& out)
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
    std::vector<tZORArrayClassMembers::tMember>& Out_;
};

} // namespace

std::shared_ptr<const tZORArrayClassMembers> tZORArrayClassMembers::Take(iZORDispatch2* klass) {
    auto snapshot = std::make_shared<tZORArrayClassMembers>();
    tZORMemberCollector collector(klass, snapshot->Members_);
    tZORObjectClosure callback{&collector, nullptr};
    if (klass->EnumerateMembers(ZOR_MF_DIRECT, &callback, klass).Failed()) return nullptr;
    if (collector.Refused || snapshot->Size() > MaxMembers) return nullptr;
    return snapshot;
}

int tZORArrayClassMembers::Find(const char16_t* name, uint32_t* hint) const {
    uint32_t hash = hint && *hint ? *hint : BlockHash(name);
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < Members_.size(); ++i) {
            const tMember& member = Members_[i];
            if (member.Hash == hash && ZORTextEquals(member.Name.Text(), name)) {
                return static_cast<int>(i);
            }
        }
        // A stale hint: search once more by the name's own hash.
        uint32_t own = BlockHash(name);
        if (own == hash) break;
        hash = own;
    }
    if (hint) *hint = hash;
    return -1;
}
