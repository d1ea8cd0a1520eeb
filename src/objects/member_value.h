// How object operations use a value stored in a member or an element: as a property, as a
// callee, and in instance tests. Shared by custom objects and arrays.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/variant.h>

// Answers of a value's object that mean "not a property": the stored value is used instead.
inline bool ZORIsNotAProperty(tZORResult result) {
    return result == ZOR_ERR_DEAD_OBJECT || result == ZOR_ERR_WRONG_KIND ||
           result == ZOR_ERR_UNSUPPORTED;
}

inline bool ZORHoldsObject(const tZORVariant& value) {
    return value.IsObject() && value.AsObjectClosure().Object;
}

// The this-context an operation on a value's object runs on: its own, else the caller's.
inline iZORDispatch2* ZORMemberThis(const tZORObjectClosure& closure, iZORDispatch2* objthis) {
    return closure.ObjThis ? closure.ObjThis : objthis;
}

// Calls the value's (non-null) object; an object that is not callable itself has its own value
// called (a property holding a function).
tZORResult ZORCallMemberValue(const tZORObjectClosure& closure, uint32_t flags, tZORVariant* result,
                              int32_t numparams, tZORVariant** param, iZORDispatch2* objthis);

// Whether the value is an instance of the class: void never is, everything else is an
// "Object"; objects answer for themselves, strings are "String", octets "Octet", numbers
// "Number".
tZORResult ZORValueInstanceOf(const tZORVariant& value, uint32_t flags, const char16_t* classname,
                              iZORDispatch2* objthis);
