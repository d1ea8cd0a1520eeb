// The reference-counted dispatch base: counting, default answers, ByIndex forwarding and the
// generic read-modify-write of MemberOperate.
#include <zor2/dispatch_base.h>

#include <zor2/variant.h>

#include "values/memory_meter.h"
#include "values/text_format.h"
#include "values/variant_operators.h"

namespace {

// Picks the default failure by whether a member was named. A null name yields ZOR_ERR_UNSUPPORTED,
// while a non-null one, even an empty string, yields ZOR_ERR_NO_MEMBER. The text itself is never
// read.
tZORResult NoMemberOrUnsupported(const char16_t* membername) {
    return membername ? ZOR_ERR_NO_MEMBER : ZOR_ERR_UNSUPPORTED;
}

} // namespace

void* tZORDispatch::operator new(std::size_t size) {
    return ZORAllocateMetered(size);
}

// The size must be the one operator new was given. Deleting through a base pointer therefore
// depends on a virtual destructor, which supplies the size of the complete object.
void tZORDispatch::operator delete(void* object, std::size_t size) noexcept {
    ZORFreeMetered(object, size);
}

// On entry the count still includes the reference being given up, so the object stays counted
// while OnLastRelease runs. Entered at 1 with a hook that keeps one more reference, the count is 2
// afterwards, the object survives and 1 is returned. A later call entered at 1 skips the hook,
// deletes the object and returns 0.
int32_t tZORDispatch::ReleaseLast() {
    if (!DestructionBegun_) {
        // Set before the hook runs, so a release nested inside OnLastRelease cannot start it a
        // second time.
        DestructionBegun_ = true;
        OnLastRelease();
    }
    // The count is read only after the hook, which may have added references.
    if (InlineRefCount_ == 1) {
        // The object is gone after this, so the result is a constant and no field may be touched.
        delete this;
        return 0;
    }
    return --InlineRefCount_;
}

tZORResult tZORDispatch::FuncCall(uint32_t, const char16_t* membername, uint32_t*, tZORVariant*,
                                  int32_t, tZORVariant**, iZORDispatch2*) {
    return NoMemberOrUnsupported(membername);
}

// Forwards to the by-name method, so a class that overrides FuncCall handles numbered calls too:
// num 7 arrives there as the name "7". As that name is not null, the default answer here is
// ZOR_ERR_NO_MEMBER.
tZORResult tZORDispatch::FuncCallByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                         int32_t numparams, tZORVariant** param,
                                         iZORDispatch2* objthis) {
    // The local keeps the text alive until the forwarded call returns; an override that needs the
    // name longer must copy it.
    tZORStringRef name = Integer64ToText(num);
    return FuncCall(flags, name.Text(), nullptr, result, numparams, param, objthis);
}

tZORResult tZORDispatch::MemberGet(uint32_t, const char16_t* membername, uint32_t*, tZORVariant*,
                                   iZORDispatch2*) {
    return NoMemberOrUnsupported(membername);
}

tZORResult tZORDispatch::MemberGetByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                          iZORDispatch2* objthis) {
    tZORStringRef name = Integer64ToText(num);
    return MemberGet(flags, name.Text(), nullptr, result, objthis);
}

tZORResult tZORDispatch::MemberSet(uint32_t, const char16_t* membername, uint32_t*,
                                   const tZORVariant*, iZORDispatch2*) {
    return NoMemberOrUnsupported(membername);
}

tZORResult tZORDispatch::MemberSetByIndex(uint32_t flags, int32_t num, const tZORVariant* param,
                                          iZORDispatch2* objthis) {
    tZORStringRef name = Integer64ToText(num);
    return MemberSet(flags, name.Text(), nullptr, param, objthis);
}

// Unlike the defaults for single members, this ignores the name and leaves the count unwritten, so
// callers must check the result before using it.
tZORResult tZORDispatch::MemberCount(int32_t*, const char16_t*, uint32_t*, iZORDispatch2*) {
    return ZOR_ERR_UNSUPPORTED;
}

tZORResult tZORDispatch::MemberCountByIndex(int32_t* result, int32_t num, iZORDispatch2* objthis) {
    tZORStringRef name = Integer64ToText(num);
    return MemberCount(result, name.Text(), nullptr, objthis);
}

tZORResult tZORDispatch::MemberSetByBlock(uint32_t, tZORStringBlock*, const tZORVariant*,
                                          iZORDispatch2*) {
    return ZOR_ERR_UNSUPPORTED;
}

// Fails without calling the closure, so a caller can tell this from an object that has no members.
tZORResult tZORDispatch::EnumerateMembers(uint32_t, tZORObjectClosure*, iZORDispatch2*) {
    return ZOR_ERR_UNSUPPORTED;
}

tZORResult tZORDispatch::MemberDelete(uint32_t, const char16_t* membername, uint32_t*,
                                      iZORDispatch2*) {
    return NoMemberOrUnsupported(membername);
}

tZORResult tZORDispatch::MemberDeleteByIndex(uint32_t flags, int32_t num, iZORDispatch2* objthis) {
    tZORStringRef name = Integer64ToText(num);
    return MemberDelete(flags, name.Text(), nullptr, objthis);
}

tZORResult tZORDispatch::MemberInvalidate(uint32_t, const char16_t* membername, uint32_t*,
                                          iZORDispatch2*) {
    return NoMemberOrUnsupported(membername);
}

tZORResult tZORDispatch::MemberInvalidateByIndex(uint32_t flags, int32_t num,
                                                 iZORDispatch2* objthis) {
    tZORStringRef name = Integer64ToText(num);
    return MemberInvalidate(flags, name.Text(), nullptr, objthis);
}

// The default is an error code, not a negative answer about validity.
tZORResult tZORDispatch::MemberIsValid(uint32_t, const char16_t* membername, uint32_t*,
                                       iZORDispatch2*) {
    return NoMemberOrUnsupported(membername);
}

tZORResult tZORDispatch::MemberIsValidByIndex(uint32_t flags, int32_t num, iZORDispatch2* objthis) {
    tZORStringRef name = Integer64ToText(num);
    return MemberIsValid(flags, name.Text(), nullptr, objthis);
}

tZORResult tZORDispatch::CreateInstance(uint32_t, const char16_t* membername, uint32_t*,
                                        iZORDispatch2**, int32_t, tZORVariant**, iZORDispatch2*) {
    return NoMemberOrUnsupported(membername);
}

tZORResult tZORDispatch::CreateInstanceByIndex(uint32_t flags, int32_t num, iZORDispatch2** result,
                                               int32_t numparams, tZORVariant** param,
                                               iZORDispatch2* objthis) {
    tZORStringRef name = Integer64ToText(num);
    return CreateInstance(flags, name.Text(), nullptr, result, numparams, param, objthis);
}

tZORResult tZORDispatch::ReservedSlot20() {
    return ZOR_ERR_UNSUPPORTED;
}

tZORResult tZORDispatch::InstanceOfTest(uint32_t, const char16_t* membername, uint32_t*,
                                        const char16_t*, iZORDispatch2*) {
    return NoMemberOrUnsupported(membername);
}

tZORResult tZORDispatch::InstanceOfTestByIndex(uint32_t flags, int32_t num,
                                               const char16_t* classname, iZORDispatch2* objthis) {
    tZORStringRef name = Integer64ToText(num);
    return InstanceOfTest(flags, name.Text(), nullptr, classname, objthis);
}

// Read the member, apply the operator to the value read, write it back.
tZORResult tZORDispatch::MemberOperate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                       tZORVariant* result, const tZORVariant* param,
                                       iZORDispatch2* objthis) {
    // Runs before the member is read, so bad arguments fail without any call to MemberGet or
    // MemberSet.
    tZORResult checked = ZORCheckOperatorArguments(flags, param);
    if (checked.Failed()) return checked;
    tZORVariant value;
    // Flags are passed as 0 here and in the write below, so the operator bits and every other
    // caller flag stay out of both accesses. Both share the caller's hint, so whatever the read
    // stores there is available to the write.
    tZORResult got = MemberGet(0, membername, hint, &value, objthis);
    // A failed read ends the operation, so a missing member is not created by the write.
    if (got.Failed()) return got;
    // Works on the local value: with 5 read and 3 added, it becomes 8 and the member still holds 5
    // until MemberSet succeeds.
    ZORApplyOperator(value, flags & ZOR_MF_OP_MASK, param);
    tZORResult set = MemberSet(0, membername, hint, &value, objthis);
    if (set.Failed()) return set;
    // Written only once the store has succeeded, and null when the caller wants no result. It
    // receives the computed value, not a fresh read, so a change made by the setter does not show
    // here.
    if (result) *result = value;
    return ZOR_OK;
}

// One name serves both the read and the write inside MemberOperate, which get a null hint.
tZORResult tZORDispatch::MemberOperateByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                              const tZORVariant* param, iZORDispatch2* objthis) {
    tZORStringRef name = Integer64ToText(num);
    return MemberOperate(flags, name.Text(), nullptr, result, param, objthis);
}

// The output pointer is left as it was, so callers must test the result before using it.
tZORResult tZORDispatch::NativeInstanceAccess(int32_t, int32_t, iZORNativeInstance**) {
    return ZOR_ERR_UNSUPPORTED;
}

tZORResult tZORDispatch::ClassInfoQuery(int32_t, int32_t, tZORVariant*) {
    return ZOR_ERR_UNSUPPORTED;
}

tZORResult tZORDispatch::ReservedSlot27() {
    return ZOR_ERR_UNSUPPORTED;
}
tZORResult tZORDispatch::ReservedSlot28() {
    return ZOR_ERR_UNSUPPORTED;
}
