// The object proxy: each operation asked of the first object, then of the second.
#include "objects/object_proxy.h"

// Puts two objects behind one dispatch interface by running the same call against each in turn. A
// forwarding slot hands Forward a lambda built by ZOR_PROXY_FORWARD, and Forward picks the object
// and the this-context for each attempt. The result code alone decides whether a second attempt
// runs, and nothing is merged: the caller gets the answer of one object. Whatever the first
// attempt left in the caller's result or hint is still there for the second. Enumeration is
// refused instead of forwarded.
template <class F> tZORResult tZORObjectProxy::Forward(iZORDispatch2* objthis, F&& operation) {
    tZORResult first = operation(First_, objthis ? objthis : First_);
    // Success and every other error are final. With the same object on both sides a second attempt
    // would only repeat the miss.
    if (first != ZOR_ERR_NO_MEMBER || Second_ == First_) return first;
    // The default this-context is chosen anew: with a null objthis the second object gets itself,
    // not First_, while a given objthis reaches both unchanged.
    return operation(Second_, objthis ? objthis : Second_);
}

// Each forwarding slot passes its own arguments unchanged but for the this-context.
#define ZOR_PROXY_FORWARD(call)                                                                    \
    return Forward(objthis,                                                                        \
                   [&](iZORDispatch2* object, iZORDispatch2* chosen) { return object->call; })

tZORResult tZORObjectProxy::FuncCall(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                     tZORVariant* result, int32_t numparams, tZORVariant** param,
                                     iZORDispatch2* objthis) {
    // The macro holds the return statement, and its argument lands inside the lambda, which is why
    // `chosen` can be named here though the method declares no such variable.
    ZOR_PROXY_FORWARD(FuncCall(flags, membername, hint, result, numparams, param, chosen));
}

tZORResult tZORObjectProxy::FuncCallByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                            int32_t numparams, tZORVariant** param,
                                            iZORDispatch2* objthis) {
    // The index is not shifted by the first object's size: num 3, missing in the first, is asked
    // as num 3 of the second.
    ZOR_PROXY_FORWARD(FuncCallByIndex(flags, num, result, numparams, param, chosen));
}

tZORResult tZORObjectProxy::MemberGet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      tZORVariant* result, iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberGet(flags, membername, hint, result, chosen));
}

tZORResult tZORObjectProxy::MemberGetByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                             iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberGetByIndex(flags, num, result, chosen));
}

tZORResult tZORObjectProxy::MemberSet(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                      const tZORVariant* param, iZORDispatch2* objthis) {
    // When the first object accepts the write, the second is not asked, so a member of the same
    // name there is not written.
    ZOR_PROXY_FORWARD(MemberSet(flags, membername, hint, param, chosen));
}

tZORResult tZORObjectProxy::MemberSetByIndex(uint32_t flags, int32_t num, const tZORVariant* param,
                                             iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberSetByIndex(flags, num, param, chosen));
}

tZORResult tZORObjectProxy::MemberCount(int32_t* result, const char16_t* membername, uint32_t* hint,
                                        iZORDispatch2* objthis) {
    // Counts are not added up: if the first object answers 2 and the second would answer 5, the
    // caller sees 2.
    ZOR_PROXY_FORWARD(MemberCount(result, membername, hint, chosen));
}

tZORResult tZORObjectProxy::MemberCountByIndex(int32_t* result, int32_t num,
                                               iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberCountByIndex(result, num, chosen));
}

tZORResult tZORObjectProxy::MemberSetByBlock(uint32_t flags, tZORStringBlock* name,
                                             const tZORVariant* param, iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberSetByBlock(flags, name, param, chosen));
}

tZORResult tZORObjectProxy::EnumerateMembers(uint32_t, tZORObjectClosure*, iZORDispatch2*) {
    // Neither object is asked and the callback is not called, so members cannot be listed through
    // the proxy.
    return ZOR_ERR_UNSUPPORTED;
}

tZORResult tZORObjectProxy::MemberDelete(uint32_t flags, const char16_t* membername, uint32_t* hint,
                                         iZORDispatch2* objthis) {
    // One call deletes through one object. If both hold the name, a delete the first carries out
    // leaves the second's member, which later lookups reach once the first answers
    // ZOR_ERR_NO_MEMBER.
    ZOR_PROXY_FORWARD(MemberDelete(flags, membername, hint, chosen));
}

tZORResult tZORObjectProxy::MemberDeleteByIndex(uint32_t flags, int32_t num,
                                                iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberDeleteByIndex(flags, num, chosen));
}

tZORResult tZORObjectProxy::MemberInvalidate(uint32_t flags, const char16_t* membername,
                                             uint32_t* hint, iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberInvalidate(flags, membername, hint, chosen));
}

tZORResult tZORObjectProxy::MemberInvalidateByIndex(uint32_t flags, int32_t num,
                                                    iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberInvalidateByIndex(flags, num, chosen));
}

tZORResult tZORObjectProxy::MemberIsValid(uint32_t flags, const char16_t* membername,
                                          uint32_t* hint, iZORDispatch2* objthis) {
    // An answer that the member is not valid ends the search as well; only ZOR_ERR_NO_MEMBER moves
    // on to the second object.
    ZOR_PROXY_FORWARD(MemberIsValid(flags, membername, hint, chosen));
}

tZORResult tZORObjectProxy::MemberIsValidByIndex(uint32_t flags, int32_t num,
                                                 iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberIsValidByIndex(flags, num, chosen));
}

tZORResult tZORObjectProxy::CreateInstance(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, iZORDispatch2** result,
                                           int32_t numparams, tZORVariant** param,
                                           iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(CreateInstance(flags, membername, hint, result, numparams, param, chosen));
}

tZORResult tZORObjectProxy::CreateInstanceByIndex(uint32_t flags, int32_t num,
                                                  iZORDispatch2** result, int32_t numparams,
                                                  tZORVariant** param, iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(CreateInstanceByIndex(flags, num, result, numparams, param, chosen));
}

tZORResult tZORObjectProxy::InstanceOfTest(uint32_t flags, const char16_t* membername,
                                           uint32_t* hint, const char16_t* classname,
                                           iZORDispatch2* objthis) {
    // A negative answer from the first object is final too, so the second is tested only when the
    // first lacks the member.
    ZOR_PROXY_FORWARD(InstanceOfTest(flags, membername, hint, classname, chosen));
}

tZORResult tZORObjectProxy::InstanceOfTestByIndex(uint32_t flags, int32_t num,
                                                  const char16_t* classname,
                                                  iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(InstanceOfTestByIndex(flags, num, classname, chosen));
}

tZORResult tZORObjectProxy::MemberOperate(uint32_t flags, const char16_t* membername,
                                          uint32_t* hint, tZORVariant* result,
                                          const tZORVariant* param, iZORDispatch2* objthis) {
    // The operation is passed on whole, not split into MemberGet and MemberSet, which could read
    // from one object and write to the other.
    ZOR_PROXY_FORWARD(MemberOperate(flags, membername, hint, result, param, chosen));
}

tZORResult tZORObjectProxy::MemberOperateByIndex(uint32_t flags, int32_t num, tZORVariant* result,
                                                 const tZORVariant* param, iZORDispatch2* objthis) {
    ZOR_PROXY_FORWARD(MemberOperateByIndex(flags, num, result, param, chosen));
}

#undef ZOR_PROXY_FORWARD
