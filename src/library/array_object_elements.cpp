// The Array object's by-index operations: reading, calling, writing and deleting elements.
#include "library/array_object.h"

#include "library/array_instance.h"
#include "objects/member_value.h"
#include "values/variant_operators.h"

namespace {

// The array data of the this-object, with a negative index counted from the end.
tZORResult Locate(const tZORArrayObject& object, iZORDispatch2* objthis, int32_t& num,
                  tZORArrayNI*& array) {
    // A dead object is reported before the this-object is looked at, so ZOR_ERR_DEAD_OBJECT wins
    // over ZOR_ERR_WRONG_CONTEXT when both would apply.
    if (object.IsInvalidated()) return ZOR_ERR_DEAD_OBJECT;
    array = ZORGetArrayInstance(objthis);
    if (!array) return ZOR_ERR_WRONG_CONTEXT;
    // With 5 elements, -2 becomes 3, while -7 becomes -2 and stays negative. The result is not
    // range-checked here, so each caller has to test both ends before indexing.
    if (num < 0) num += array->Count();
    return ZOR_OK;
}

// A copy of the element; out of range it reads as void, or fails with ZOR_MF_MUST_EXIST.
tZORResult ReadElement(const tZORArrayObject& object, uint32_t flags, int32_t num,
                       iZORDispatch2* objthis, tZORVariant& element) {
    tZORArrayNI* array;
    tZORResult located = Locate(object, objthis, num, array);
    if (located.Failed()) return located;
    if (num >= 0 && num < array->Count()) {
        // Copying the value out lets callers run member code on it even if that code changes or
        // empties the array meanwhile.
        element = array->Items[num];
    } else if (flags & ZOR_MF_MUST_EXIST) {
        return ZOR_ERR_NO_MEMBER;
    }
    return ZOR_OK;
}

// The element to be written, growing the array with void elements to reach it.
tZORResult LocateForWrite(const tZORArrayObject& object, uint32_t flags, int32_t& num,
                          iZORDispatch2* objthis, tZORArrayNI*& array) {
    tZORResult located = Locate(object, objthis, num, array);
    if (located.Failed()) return located;
    // Index 7 in an array of 5 resizes it to 8, so 5 and 6 become void along with 7. The sum is
    // done in 64 bits because adding 1 to the largest int32_t would overflow.
    if (num >= array->Count()) {
        if (flags & ZOR_MF_MUST_EXIST) return ZOR_ERR_NO_MEMBER;
        ZORWithMemoryCheck([&] { array->Resize(objthis, int64_t{num} + 1); });
    }
    // An index still negative after the adjustment passes the growth test untouched and fails
    // here, whatever the flags: an array only grows towards higher indexes.
    return num < 0 ? ZOR_ERR_NO_MEMBER : ZOR_OK;
}

} // namespace

tZORResult tZORArrayObject::FuncCallByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                            int32_t numparams, tZORVariant** param,
                                            iZORDispatch2* objthis) {
    tZORVariant element;
    tZORResult read = ReadElement(*this, flags, num, objthis, element);
    if (read.Failed()) return read;
    // An index out of range without ZOR_MF_MUST_EXIST arrives here as void, so calling it gives
    // ZOR_ERR_WRONG_KIND and not ZOR_ERR_NO_MEMBER.
    if (!ZORHoldsObject(element)) return ZOR_ERR_WRONG_KIND;
    return ZORCallMemberValue(element.AsObjectClosure(), flags, result, numparams, param, objthis);
}

tZORResult tZORArrayObject::MemberGetByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                             iZORDispatch2* objthis) {
    tZORVariant element;
    tZORResult read = ReadElement(*this, flags, num, objthis, element);
    if (read.Failed()) return read;
    // An object element may stand for a property, in which case its value is wanted and not the
    // object. ZOR_MF_DIRECT skips this and hands out the element as stored.
    if (!(flags & ZOR_MF_DIRECT) && ZORHoldsObject(element) &&
        MayActAsProperty(element.AsObjectClosure().Object)) {
        // This refers into `element`, so `element` may be moved from only after the property read
        // is over.
        const tZORObjectClosure& closure = element.AsObjectClosure();
        tZORResult got =
            closure.Object->MemberGet(0, nullptr, nullptr, result, ZORMemberThis(closure, objthis));
        // Only the answer that the object is no property falls through to returning the object
        // itself; a real failure of the getter goes back to the caller.
        if (got.Succeeded() || !ZORIsNotAProperty(got)) return got;
    }
    // A null result is refused only at this point, so a property getter above still runs without
    // one.
    if (!result) return ZOR_ERR_BAD_ARGUMENT;
    *result = std::move(element);
    return ZOR_OK;
}

tZORResult tZORArrayObject::MemberInvalidateByIndex(uint32_t flags, int32_t num,
                                                    iZORDispatch2* objthis) {
    tZORVariant element;
    tZORResult read = ReadElement(*this, flags, num, objthis, element);
    if (read.Failed()) return read;
    // Void and other plain values have nothing to invalidate, which is answered with ZOR_FALSE and
    // not with an error.
    if (!ZORHoldsObject(element)) return ZOR_FALSE;
    const tZORObjectClosure& closure = element.AsObjectClosure();
    return closure.Object->MemberInvalidate(flags, nullptr, nullptr,
                                            ZORMemberThis(closure, objthis));
}

tZORResult tZORArrayObject::MemberIsValidByIndex(uint32_t flags, int32_t num,
                                                 iZORDispatch2* objthis) {
    tZORVariant element;
    tZORResult read = ReadElement(*this, flags, num, objthis, element);
    if (read.Failed()) return read;
    // Only objects can stop being valid, so any other element counts as valid, including the void
    // read for an index out of range when ZOR_MF_MUST_EXIST is not set.
    if (!ZORHoldsObject(element)) return ZOR_TRUE;
    const tZORObjectClosure& closure = element.AsObjectClosure();
    return closure.Object->MemberIsValid(flags, nullptr, nullptr, ZORMemberThis(closure, objthis));
}

tZORResult tZORArrayObject::CreateInstanceByIndex(uint32_t flags, int32_t num,
                                                  iZORDispatch2** result, int32_t numparams,
                                                  tZORVariant** param, iZORDispatch2* objthis) {
    tZORVariant element;
    tZORResult read = ReadElement(*this, flags, num, objthis, element);
    if (read.Failed()) return read;
    if (!ZORHoldsObject(element)) return ZOR_ERR_WRONG_KIND;
    const tZORObjectClosure& closure = element.AsObjectClosure();
    return closure.Object->CreateInstance(flags, nullptr, nullptr, result, numparams, param,
                                          ZORMemberThis(closure, objthis));
}

tZORResult tZORArrayObject::InstanceOfTestByIndex(uint32_t flags, int32_t num,
                                                  const char16_t* classname,
                                                  iZORDispatch2* objthis) {
    tZORVariant element;
    tZORResult read = ReadElement(*this, flags, num, objthis, element);
    if (read.Failed()) return read;
    // No object test comes first, unlike in the neighbouring operations: plain values and void are
    // passed on to be tested against the class name too.
    return ZORValueInstanceOf(element, flags, classname, objthis);
}

tZORResult tZORArrayObject::MemberSetByIndex(uint32_t flags, int32_t num, const tZORVariant* param,
                                             iZORDispatch2* objthis) {
    // Locate has not run yet, so the dead-object check is made here to keep that error ahead of
    // the bad argument.
    if (!param) return IsInvalidated() ? ZOR_ERR_DEAD_OBJECT : ZOR_ERR_BAD_ARGUMENT;
    const tZORVariant value(*param); // growing moves the elements, and `param` may be one
    tZORArrayNI* array;
    tZORResult located = LocateForWrite(*this, flags, num, objthis, array);
    if (located.Failed()) return located;
    // LocateForWrite has already turned `num` into a plain index inside the array, so it is stored
    // as it stands.
    array->Store(objthis, num, value);
    return ZOR_OK;
}

tZORResult tZORArrayObject::MemberOperateByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                                 const tZORVariant* param, iZORDispatch2* objthis) {
    if (IsInvalidated()) return ZOR_ERR_DEAD_OBJECT;
    // Checking the operator before LocateForWrite means a refused operation does not grow the
    // array.
    tZORResult checked = ZORCheckOperatorArguments(flags, param);
    if (checked.Failed()) return checked;
    const tZORVariant operand = param ? *param : tZORVariant(); // may be an element, as above
    tZORArrayNI* array;
    tZORResult located = LocateForWrite(*this, flags, num, objthis, array);
    if (located.Failed()) return located;
    // The operator works on a copy, because converting the operands can run code that resizes the
    // array and would leave a reference into Items dangling.
    tZORVariant value(array->Items[num]);
    ZORApplyOperator(value, flags & ZOR_MF_OP_MASK, &operand);
    // The index was resolved before the conversion and is not counted from the end again: -1 in an
    // array of 5 stays 4, and fails here if only 3 elements remain.
    if (num >= array->Count()) return ZOR_ERR_NO_MEMBER; // emptied while converting
    array->Store(objthis, num, value);
    // The value is moved out only after Store has used it.
    if (result) *result = std::move(value);
    return ZOR_OK;
}

tZORResult tZORArrayObject::MemberDeleteByIndex(uint32_t, int32_t num, iZORDispatch2* objthis) {
    tZORArrayNI* array;
    tZORResult located = Locate(*this, objthis, num, array);
    if (located.Failed()) return located;
    // Deleting fails for a missing element whatever the flags, and never grows the array. In an
    // empty array -1 stays -1 and ends here.
    if (num < 0 || num >= array->Count()) return ZOR_ERR_NO_MEMBER;
    array->Erase(objthis, num);
    return ZOR_OK;
}
