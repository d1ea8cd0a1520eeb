// Native methods, constructors and properties: argument checks around the class's functions.
#include "objects/native_members.h"

#include "objects/text_equals.h"

#include <zor2/variant.h>

namespace {

// The instance test of a member object, which is an instance of `kind` only.
tZORResult KindTest(const char16_t* membername, const char16_t* classname, const char16_t* kind) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    return ZORTextEquals(classname, kind) ? ZOR_TRUE : ZOR_ERR_UNSUPPORTED;
}

} // namespace

tZORResult ZORDenyPropertyWrite(const tZORVariant*, iZORDispatch2*) {
    return ZOR_ERR_ACCESS;
}

tZORResult tZORNativeClassMethod::Call(tZORVariant* result, int32_t numparams, tZORVariant** param,
                                       iZORDispatch2* objthis) {
    if (result) result->Clear();
    return Function_(result, numparams, param, objthis);
}

tZORResult tZORNativeClassMethod::FuncCall(uint32_t, const char16_t* membername, uint32_t*,
                                           tZORVariant* result, int32_t numparams,
                                           tZORVariant** param, iZORDispatch2* objthis) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    if (!objthis) return ZOR_ERR_WRONG_CONTEXT;
    return Call(result, numparams, param, objthis);
}

tZORResult tZORNativeClassMethod::InstanceOfTest(uint32_t, const char16_t* membername, uint32_t*,
                                                 const char16_t* classname, iZORDispatch2*) {
    return KindTest(membername, classname, u"Function");
}

tZORResult tZORNativeClassConstructor::FuncCall(uint32_t, const char16_t* membername, uint32_t*,
                                                tZORVariant* result, int32_t numparams,
                                                tZORVariant** param, iZORDispatch2* objthis) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    return Call(result, numparams, param, objthis);
}

tZORResult tZORNativeClassProperty::MemberGet(uint32_t, const char16_t* membername, uint32_t*,
                                              tZORVariant* result, iZORDispatch2* objthis) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    if (!objthis) return ZOR_ERR_WRONG_CONTEXT;
    if (!result) return ZOR_ERR_FAIL;
    return Getter_(result, objthis);
}

tZORResult tZORNativeClassProperty::MemberSet(uint32_t, const char16_t* membername, uint32_t*,
                                              const tZORVariant* param, iZORDispatch2* objthis) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    if (!objthis) return ZOR_ERR_WRONG_CONTEXT;
    if (!param) return ZOR_ERR_FAIL;
    return Setter_(param, objthis);
}

tZORResult tZORNativeClassProperty::InstanceOfTest(uint32_t, const char16_t* membername, uint32_t*,
                                                   const char16_t* classname, iZORDispatch2*) {
    return KindTest(membername, classname, u"Property");
}
