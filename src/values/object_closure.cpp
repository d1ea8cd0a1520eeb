// Member access through an object reference, forwarded to the object with its this-context.
#include <zor2/variant.h>

#include <zor2/exceptions.h>

// Passes each member operation on an object reference to the object itself. The forwarders get
// their target from CheckedObject, which throws ZORNullAccess when Object is null, so no call goes
// through a null pointer. They hand on flags, name, hint and values unchanged, replace only
// objthis by what ChooseThis returns for it, and return the object's result code as it is.
iZORDispatch2* tZORObjectClosure::CheckedObject() const {
    if (!Object) ZORThrowError(ZORNullAccess);
    return Object;
}

tZORResult tZORObjectClosure::FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                       tZORVariant* result, int32_t numparams, tZORVariant** param,
                                       iZORDispatch2* objthis) const {
    // CheckedObject() is evaluated before the arguments, so a null Object throws before ChooseThis
    // runs and before result can be touched.
    return CheckedObject()->FuncCall(flags, membername, hint, result, numparams, param,
                                     ChooseThis(objthis));
}

tZORResult tZORObjectClosure::PropGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      tZORVariant* result, iZORDispatch2* objthis) const {
    return CheckedObject()->MemberGet(flags, membername, hint, result, ChooseThis(objthis));
}

tZORResult tZORObjectClosure::PropSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      const tZORVariant* param, iZORDispatch2* objthis) const {
    // A null Object leaves here as an exception, while a failure code from the object comes back
    // as the return value, so callers have to handle both.
    return CheckedObject()->MemberSet(flags, membername, hint, param, ChooseThis(objthis));
}

tZORResult tZORObjectClosure::Operation(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                        tZORVariant* result, const tZORVariant* param,
                                        iZORDispatch2* objthis) const {
    return CheckedObject()->MemberOperate(flags, membername, hint, result, param,
                                          ChooseThis(objthis));
}

tZORResult tZORObjectClosure::Invalidate(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                         iZORDispatch2* objthis) const {
    return CheckedObject()->MemberInvalidate(flags, membername, hint, ChooseThis(objthis));
}

tZORResult tZORObjectClosure::IsValid(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      iZORDispatch2* objthis) const {
    return CheckedObject()->MemberIsValid(flags, membername, hint, ChooseThis(objthis));
}
