// The Exception class: a native class whose instances hold a message and a trace member.
#include "errors/exception_class.h"

#include <zor2/exceptions.h>

#include "values/string_map.h"

namespace {

// Provides the Exception class that scripts see and builds its instances for errors raised by the
// engine. The constructor writes the two members through SetMember, which ZORMakeExceptionObject
// uses again to put a trace on a finished instance. That function looks the class up in the global
// object on every call, so a class a script has put there under this name is the one constructed.
// The ID and the names are made on first use, the names once per thread.
int32_t ExceptionClassID() {
    static const int32_t id = RegisterNativeClassName(u"Exception");
    return id;
}

// The names used on every construction and conversion, interned once.
const tZORStringRef& MessageName() {
    thread_local const tZORStringRef name = ZORInternString(tZORStringRef(u"message"));
    return name;
}
const tZORStringRef& TraceName() {
    thread_local const tZORStringRef name = ZORInternString(tZORStringRef(u"trace"));
    return name;
}
const tZORStringRef& GlobalClassName() {
    thread_local const tZORStringRef name = ZORInternString(tZORStringRef(u"Exception"));
    return name;
}

tZORResult SetMember(iZORDispatch2* object, const tZORStringRef& name, const tZORVariant& value) {
    return object->MemberSet(ZOR_MF_CREATE, name.Text(), name.HintSlot(), &value, object);
}

// Argument `index` unchanged, or the empty string when it is missing or void.
tZORVariant ArgumentOrEmpty(int32_t numparams, tZORVariant** param, int32_t index) {
    if (numparams > index && !param[index]->IsVoid()) return *param[index];
    return tZORVariant(tZORStringRef());
}

// The members are written on objthis, the instance being built, so a call without one is refused.
// A failed write of the message returns before the trace is touched.
tZORResult Construct(tZORVariant*, int32_t numparams, tZORVariant** param, iZORDispatch2* objthis) {
    if (!objthis) return ZOR_ERR_WRONG_CONTEXT;
    tZORResult set = SetMember(objthis, MessageName(), ArgumentOrEmpty(numparams, param, 0));
    if (set.Failed()) return set;
    set = SetMember(objthis, TraceName(), ArgumentOrEmpty(numparams, param, 1));
    return set.Failed() ? set : ZOR_OK;
}

} // namespace

tZORNC_Exception::tZORNC_Exception() : tZORNativeClass(u"Exception", ExceptionClassID()) {
    RegisterFinalize();
    RegisterConstructor(Construct);
}

void ZORMakeExceptionObject(iZORDispatch2* global, tZORVariant* destination,
                            const tZORVariant& message, const tZORVariant* trace) {
    if (!destination) return;
    tZORVariant found;
    tZORResult read = global->MemberGet(0, GlobalClassName().Text(), GlobalClassName().HintSlot(),
                                        &found, global);
    if (read.Failed()) ZORThrowError(ZORExceptionNotFound);
    const tZORObjectClosure& exceptionclass = found.ClosureValue();
    iZORDispatch2* created = nullptr;
    // The argument array holds non-const pointers, so the constant message is copied into a local
    // variant first.
    tZORVariant argument = message;
    tZORVariant* arguments[] = {&argument};
    // An Exception holding a null object gets ZOR_ERR_FAIL here and so ends in the same error as a
    // failed construction.
    tZORResult made =
        exceptionclass.Object
            ? exceptionclass.Object->CreateInstance(0, nullptr, nullptr, &created, 1, arguments,
                                                    exceptionclass.ChooseThis(nullptr))
            : ZOR_ERR_FAIL;
    if (made.Failed()) ZORThrowError(ZORExceptionNotFound);
    tZORObjectRef<> instance = tZORObjectRef<>::Adopt(created);
    // Set after construction, so a replacement class whose constructor takes only a message still
    // gets its trace. The result is dropped: an instance without a trace is still worth handing
    // over.
    if (trace) (void)SetMember(instance.Get(), TraceName(), *trace);
    *destination = tZORVariant(instance.Get(), instance.Get());
}
