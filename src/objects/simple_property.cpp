// The simple get/set property: one owned variant read and written as the object's own value.
#include "objects/simple_property.h"

// Answers reads and writes of the object itself from Value_, and refuses any member name, since
// the property has no members of its own.
tZORResult tZORSimpleGetSetProperty::MemberGet(uint32_t, const char16_t* membername, uint32_t*,
                                               tZORVariant* result, iZORDispatch2*) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    // A null result is allowed and still gives ZOR_OK.
    if (result) *result = Value_;
    return ZOR_OK;
}

tZORResult tZORSimpleGetSetProperty::MemberSet(uint32_t, const char16_t* membername, uint32_t*,
                                               const tZORVariant* param, iZORDispatch2*) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    // Checked before the assignment, so a refused write leaves Value_ as it was.
    if (!param) return ZOR_ERR_BAD_ARGUMENT;
    Value_ = *param;
    return ZOR_OK;
}

tZORResult tZORSimpleGetSetProperty::MemberSetByBlock(uint32_t flags, tZORStringBlock* name,
                                                      const tZORVariant* param,
                                                      iZORDispatch2* objthis) {
    if (name) return ZOR_ERR_NO_MEMBER;
    // Only a null name gets here, so MemberSet receives null too.
    return MemberSet(flags, nullptr, nullptr, param, objthis);
}
