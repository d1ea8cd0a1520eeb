// Native methods, constructors and properties: argument checks around the class's functions.
#include "objects/native_members.h"

#include "objects/text_equals.h"

namespace {

// The instance test of a member object, which is an instance of `kind` only.
tZORResult KindTest(const char16_t* membername, const char16_t* classname, const char16_t* kind) {
    // Member objects have no members of their own, so a name is refused before the class name is
    // looked at.
    if (membername) return ZOR_ERR_NO_MEMBER;
    // A mismatch is an error code, not ZOR_FALSE: a method gives ZOR_TRUE for "Function" but
    // ZOR_ERR_UNSUPPORTED for "Property".
    return ZORTextEquals(classname, kind) ? ZOR_TRUE : ZOR_ERR_UNSUPPORTED;
}

} // namespace

tZORResult ZORDenyPropertyWrite(const tZORVariant*, iZORDispatch2*) {
    // The default setter of RegisterProperty. It is not null, so a write passes the checks in
    // MemberSet and is refused here.
    return ZOR_ERR_ACCESS;
}

template <class tFunction, bool NeedsContext>
tZORResult tZORNativeMethodOf<tFunction, NeedsContext>::FuncCall(
    uint32_t, const char16_t* membername, uint32_t*, tZORVariant* result, int32_t numparams,
    tZORVariant** param, iZORDispatch2* objthis) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    return Call(result, numparams, param, objthis);
}

template <class tFunction, bool NeedsContext>
tZORResult tZORNativeMethodOf<tFunction, NeedsContext>::InstanceOfTest(
    uint32_t, const char16_t* membername, uint32_t*, const char16_t* classname, iZORDispatch2*) {
    return KindTest(membername, classname, u"Function");
}

template <class tGetter, class tSetter>
tZORResult tZORNativePropertyOf<tGetter, tSetter>::MemberGet(uint32_t, const char16_t* membername,
                                                             uint32_t*, tZORVariant* result,
                                                             iZORDispatch2* objthis) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    // Tested before the result pointer, so a read that lacks both reports the wrong context.
    if (!objthis) return ZOR_ERR_WRONG_CONTEXT;
    // From here on the getter can rely on a non-null result and a non-null context.
    if (!result) return ZOR_ERR_FAIL;
    return Getter_(result, objthis);
}

template <class tGetter, class tSetter>
tZORResult tZORNativePropertyOf<tGetter, tSetter>::MemberSet(uint32_t, const char16_t* membername,
                                                             uint32_t*, const tZORVariant* param,
                                                             iZORDispatch2* objthis) {
    if (membername) return ZOR_ERR_NO_MEMBER;
    if (!objthis) return ZOR_ERR_WRONG_CONTEXT;
    if (!param) return ZOR_ERR_FAIL;
    // An empty setter makes the property read-only, with the same answer as ZORDenyPropertyWrite.
    if (!Setter_) return ZOR_ERR_ACCESS;
    return Setter_(param, objthis);
}

template <class tGetter, class tSetter>
tZORResult tZORNativePropertyOf<tGetter, tSetter>::InstanceOfTest(
    uint32_t, const char16_t* membername, uint32_t*, const char16_t* classname, iZORDispatch2*) {
    return KindTest(membername, classname, u"Property");
}

// The template bodies are in this source file, so other files can link only to the combinations
// listed here. A new function type needs its own line, or its users fail to link.
template class tZORNativeMethodOf<tZORNativeMethodFunction, true>;
template class tZORNativeMethodOf<tZORNativeMethodFunction, false>;
template class tZORNativeMethodOf<tZORNativeFunction, true>;
template class tZORNativeMethodOf<tZORNativeFunction, false>;
template class tZORNativePropertyOf<tZORNativeGetterFunction, tZORNativeSetterFunction>;
template class tZORNativePropertyOf<tZORNativeGetter, tZORNativeSetter>;

// The function is moved into the new member object, and the caller receives the reference that
// owns it.
tZORObjectRef<> ZORMakeNativeFunction(tZORNativeFunction function) {
    return tZORObjectRef<>::Adopt(new tZORNativeCallableFunction(std::move(function)));
}
