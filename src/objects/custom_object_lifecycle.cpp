// The custom object's life: construction, invalidation and finalize, the cycle-breaking member
// clear, destruction, native-data slots and class information.
#include "objects/custom_object.h"
#include "objects/flag_scope.h"
#include "objects/release_cascade.h"
#include "values/string_map.h"

#include <zor2/ignored_errors.h>
#include <zor2/native_instance.h>

#include <new>
#include <vector>

namespace {

const tZORStringRef& DefaultFinalizeName() {
    thread_local const tZORStringRef name = ZORInternString(tZORStringRef(u"finalize"));
    return name;
}

const tZORStringRef& DefaultMissingName() {
    thread_local const tZORStringRef name = ZORInternString(tZORStringRef(u"missing"));
    return name;
}

// References taken while members are cleared, released together afterwards in the order
// taken, through the release cascade. Up to LocalMembers members need no heap allocation.
// Without memory to hold them all (it has often run out), each member's references go as soon
// as its value is emptied: earlier, but neither lost nor leaked.
class tZORHeldReferences {
public:
    static constexpr int32_t LocalMembers = 10;

    explicit tZORHeldReferences(int32_t members) : UseLocal_(members <= LocalMembers) {
        if (UseLocal_) return;
        try {
            Spilled_.reserve(2 * static_cast<size_t>(members)); // two references a member at most
        } catch (const std::bad_alloc&) {
            UseLocal_ = true;
            ReleaseEachMember_ = true;
        }
    }
    tZORHeldReferences(const tZORHeldReferences&) = delete;
    tZORHeldReferences& operator=(const tZORHeldReferences&) = delete;
    ~tZORHeldReferences() { ReleaseHeld(); }

    void Hold(iZORDispatch2* object) {
        if (UseLocal_) {
            Local_[LocalCount_++] = object;
        } else {
            Spilled_.push_back(object);
        }
        ZORAddRef(object);
    }
    // Called once a member's value is emptied.
    void MemberEmptied() {
        if (ReleaseEachMember_) ReleaseHeld();
    }

private:
    void ReleaseHeld() {
        if (UseLocal_) {
            ZORReleaseInOrder(Local_, LocalCount_);
            LocalCount_ = 0;
        } else {
            ZORReleaseInOrder(Spilled_.data(), Spilled_.size());
            Spilled_.clear();
        }
    }

    bool UseLocal_;
    bool ReleaseEachMember_ = false;
    int32_t LocalCount_ = 0;
    iZORDispatch2* Local_[2 * LocalMembers];
    std::vector<iZORDispatch2*> Spilled_;
};

} // namespace

constinit thread_local tZORCustomObject* tZORCustomObject::LiveObjects_ = nullptr;

tZORCustomObject::~tZORCustomObject() {
    (PreviousLive_ ? PreviousLive_->NextLive_ : LiveObjects_) = NextLive_;
    if (NextLive_) NextLive_->PreviousLive_ = PreviousLive_;
    ForEachNativeInstanceLastFirst([](iZORNativeInstance* data) { data->Destruct(); });
}

int32_t tZORCustomObject::LiveObjectCount() {
    int32_t count = 0;
    for (tZORCustomObject* o = LiveObjects_; o; o = o->NextLive_)
        ++count;
    return count;
}

// Every object is held while all of them are switched to silent invalidation and invalidated,
// so none is destroyed under the walk; letting go of them then frees the cycles.
void tZORCustomObject::InvalidateRemainingObjects() {
    std::vector<tZORObjectRef<tZORCustomObject>> remaining;
    for (tZORCustomObject* o = LiveObjects_; o; o = o->NextLive_) {
        if (o->Rare_ && o->Rare_->KeptForThread) continue;
        o->CallFinalize_ = false;
        remaining.push_back(tZORObjectRef<tZORCustomObject>::Share(o));
    }
    for (tZORObjectRef<tZORCustomObject>& o : remaining) {
        try {
            o->Invalidate();
        } catch (...) {
            ZORReportCurrentExceptionIgnored();
        }
    }
}

// The last release happens inside handle destructors, where no exception may pass; a
// finalize method that throws leaves the object uninvalidated and it is destroyed all the same.
// The last reference is going, often inside a destructor where no exception can travel: an
// error of the finalizer is reported and ignored, and the members are cleared all the same, so
// the object is never destroyed with a member still bound to it.
void tZORCustomObject::OnLastRelease() {
    try {
        Invalidate();
    } catch (...) {
        ZORReportCurrentExceptionIgnored();
    }
    if (AllMemberCount() == 0) return;
    try {
        ClearMembers();
    } catch (...) {
        ZORReportCurrentExceptionIgnored();
    }
}

void tZORCustomObject::Invalidate() {
    if (Invalidating_) return;
    tZORFlagScope invalidating(Invalidating_);
    if (!Invalidated_) {
        Finalize();
        Invalidated_ = true;
    }
}

// The lookup of a finalize method a plain object lacks is a walk of one bucket by the name's
// hash; calling it would find nothing and change nothing.
bool tZORCustomObject::LacksPlainly(const tZORStringRef& name) {
    const uint32_t* hint = name.HintSlot();
    if (!hint || !*hint || AsPlainObject(this) != this || !MissesPlainly()) return false;
    if (Members_.FindHashed(*hint, name.Text())) return false;
    return !Shared_ || !Shared_->FindHashed(*hint, name.Text());
}

void tZORCustomObject::CallFinalizeMethod() {
    if (LacksPlainly(FinalizeName())) return;
    const tZORReleaseBoundary boundary;
    const tZORStringRef& name = FinalizeName();
    (void)FuncCall(0, name.Text(), name.HintSlot(), nullptr, 0, nullptr, this);
}

// Object values are emptied first, holding their references; then the table is emptied; then
// the held references go, running whatever finalizers that triggers.
//
// Members shared with the class are visited where their copies would sit (each bucket's own
// members first): their references are held as the copies' would be, so whatever the last of
// them frees goes in the same order. While someone else holds the shared members, letting go
// of them frees nothing, and they are simply let go.
void tZORCustomObject::ClearPresentMembers() {
    tZORHeldReferences held(AllMemberCount());
    const auto holdOwn = [&](tZORMemberEntry& entry) {
        if (!entry.Value.IsObject()) return true;
        const tZORObjectClosure& closure = entry.Value.AsObjectClosure();
        if (closure.IsSelfBound(this)) AddRef(); // the self-bound reference was not counted
        if (closure.ObjThis && closure.ObjThis != closure.Object) held.Hold(closure.ObjThis);
        if (closure.Object) held.Hold(closure.Object);
        entry.Value.Clear();
        held.MemberEmptied();
        return true;
    };
    const auto holdShared = [&](const tZORSharedMember& member) {
        if (!member.Value.IsObject()) return;
        held.Hold(this);
        if (iZORDispatch2* object = member.Value.AsObjectClosure().Object) held.Hold(object);
        held.MemberEmptied();
    };
    if (!Shared_ || Shared_->IsShared()) {
        Shared_.Reset();
        Members_.Walk(holdOwn);
    } else {
        const tZORMemberTable::tPin pin(Members_);
        for (uint32_t b = 0; b <= Members_.Mask(); ++b) {
            (void)Members_.WalkBucket(b, holdOwn);
            const int32_t count = Shared_->InBucket(b);
            for (int32_t i = count - 1; i > 0; --i)
                holdShared(Shared_->At(b, i));
            if (count > 0) holdShared(Shared_->At(b, 0));
        }
        Shared_.Reset();
    }
    Members_.Clear();
}

// Registering fills the first free slot; the later slots come with the rare parts, which are
// made when the first slot is taken (without memory for them, registering fails).
tZORResult tZORCustomObject::NativeInstanceAccess(int32_t request, int32_t classid,
                                                  iZORNativeInstance** pointer) {
    if (request != ZOR_NI_REGISTER && request != ZOR_NI_GET) return ZOR_ERR_UNSUPPORTED;
    if (!pointer) return ZOR_ERR_BAD_ARGUMENT;
    if (request == ZOR_NI_GET) {
        return FindNativeSlot([&](int32_t id, iZORNativeInstance* data) {
            if (id != classid) return false;
            *pointer = data;
            return true;
        })
                   ? ZOR_OK
                   : ZOR_ERR_FAIL;
    }
    if (FirstNativeClassID_ != -1 && !Rare_) {
        try {
            (void)OwnRareParts();
        } catch (const std::bad_alloc&) {
            return ZOR_ERR_FAIL;
        }
    }
    return FindNativeSlot([&](int32_t& id, iZORNativeInstance*& data) {
        if (id != -1) return false;
        id = classid;
        data = *pointer;
        return true;
    })
               ? ZOR_OK
               : ZOR_ERR_FAIL;
}

tZORCustomObject::tRareParts& tZORCustomObject::OwnRareParts() {
    if (!Rare_) {
        Rare_.reset(new tRareParts);
        Rare_->FinalizeName = DefaultFinalizeName();
        Rare_->MissingName = DefaultMissingName();
    }
    return *Rare_;
}

const tZORStringRef& tZORCustomObject::FinalizeName() const {
    return Rare_ ? Rare_->FinalizeName : DefaultFinalizeName();
}

const tZORStringRef& tZORCustomObject::MissingName() const {
    return Rare_ ? Rare_->MissingName : DefaultMissingName();
}

void tZORCustomObject::ForgetNativeInstance(const iZORNativeInstance* data) {
    (void)FindNativeSlot([&](int32_t, iZORNativeInstance*& slotData) {
        if (slotData == data) slotData = nullptr;
        return false;
    });
}

void tZORCustomObject::AddLaterClassName(const tZORStringRef& name) {
    OwnRareParts().LaterClassNames.push_back(name);
}

tZORResult tZORCustomObject::ClassInfoQuery(int32_t request, int32_t index, tZORVariant* value) {
    if (request < ZOR_CI_GET_CLASS_NAME || request > ZOR_CI_SET_MISSING_NAME) {
        return ZOR_ERR_UNSUPPORTED;
    }
    if (!value) return ZOR_ERR_BAD_ARGUMENT;
    switch (request) {
    case ZOR_CI_GET_CLASS_NAME:
        if (index < 0 || static_cast<uint32_t>(index) >= ClassNameCount()) return ZOR_ERR_FAIL;
        *value = ClassNameAt(static_cast<size_t>(index));
        break;
    case ZOR_CI_ADD_CLASS_NAME: AddClassName(value->ToString()); break;
    case ZOR_CI_SET_FINALIZE_NAME:
        OwnRareParts().FinalizeName = ZORInternString(value->ToString());
        CallFinalize_ = !Rare_->FinalizeName.IsEmpty();
        break;
    case ZOR_CI_SET_MISSING_NAME:
        if (Shared_) CopyInSharedMembers(); // the missing method sees the members as copies
        OwnRareParts().MissingName = ZORInternString(value->ToString());
        CallMissing_ = !Rare_->MissingName.IsEmpty();
        break;
    }
    return ZOR_OK;
}
