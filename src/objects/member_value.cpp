// Calling a member's value and testing its class.
#include "objects/member_value.h"

#include "objects/text_equals.h"

// Forwards a call or a class test to the object inside a variant. Both functions pick the
// this-context through ZORMemberThis, so a closure's own context wins over the caller's. A call
// tries the object first and reads its value only when the object answers that it is the wrong
// kind.
tZORResult ZORCallMemberValue(const tZORObjectClosure& closure, uint32_t flags, tZORVariant* result,
                              int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) {
    iZORDispatch2* target = ZORMemberThis(closure, objthis);
    tZORResult called =
        closure.Object->FuncCall(flags, nullptr, nullptr, result, numparams, param, target);
    // Other results, failures included, go back to the caller without a second try.
    if (called != ZOR_ERR_WRONG_KIND) return called;
    tZORVariant own;
    tZORResult got = closure.Object->MemberGet(0, nullptr, nullptr, &own, target);
    if (got.Failed()) return got;
    // The context used for the read is passed on as the fallback, so a context bound to the outer
    // closure also reaches the function read from it.
    const tZORObjectClosure& callee = own.ClosureValue();
    return callee.FuncCall(flags, nullptr, nullptr, result, numparams, param,
                           ZORMemberThis(callee, target));
}

tZORResult ZORValueInstanceOf(const tZORVariant& value, uint32_t flags, const char16_t* classname,
                              iZORDispatch2* objthis) {
    if (value.IsVoid()) return ZOR_FALSE;
    if (ZORTextEquals(classname, u"Object")) return ZOR_TRUE;
    const char16_t* kind;
    switch (value.Type()) {
    case vtObject: {
        // A variant can have the object type and still hold null, which leaves nothing to ask.
        if (!ZORHoldsObject(value)) return ZOR_FALSE;
        const tZORVariant held(value); // keeps the object alive during the test
        const tZORObjectClosure& closure = held.AsObjectClosure();
        return closure.Object->InstanceOfTest(flags, nullptr, nullptr, classname,
                                              ZORMemberThis(closure, objthis));
    }
    case vtString: kind = u"String"; break;
    case vtOctet: kind = u"Octet"; break;
    case vtInteger:
    case vtReal: kind = u"Number"; break;
    default: return ZOR_FALSE;
    }
    // The integer 5 gives ZOR_TRUE for "Number" and ZOR_FALSE for "String".
    return ZORTextEquals(classname, kind) ? ZOR_TRUE : ZOR_FALSE;
}
