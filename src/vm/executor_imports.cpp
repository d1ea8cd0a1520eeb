// The parts the executor imports: arrays, Exception objects and expression evaluation forward
// to their owners; string and octet members are stand-ins until the string methods land.
#include "vm/executor_imports.h"

#include "compiler/script_block.h"

#include "errors/exception_class.h"

#include <zor2/array.h>
#include <zor2/engine.h>

#include <zor2/exceptions.h>

namespace {

[[noreturn]] void ThrowMissing(const tZORStringRef& name) {
    ZORThrowError(ZORMemberNotFound, {name});
}

} // namespace

iZORDispatch2* ZORExecutorNewArray() { return NewArrayObject().Detach(); }
int32_t ZORExecutorArrayCount(iZORDispatch2* array) { return ArrayElementCount(array); }
void ZORExecutorCopyArray(iZORDispatch2* array, tZORVariant* out) {
    CopyOutArrayElements(array, out);
}

// String and octet members are not built yet: every member is missing.
void ZORExecutorGetValueMember(const tZORVariant&, const tZORVariant& key, tZORVariant*) {
    ThrowMissing(key.ToString());
}
void ZORExecutorSetValueMember(const tZORVariant&, const tZORVariant& key) {
    ThrowMissing(key.ToString());
}
void ZORExecutorCallStringMethod(const char16_t* name, const tZORVariant&, int32_t, tZORVariant**,
                                 tZORVariant*) {
    ThrowMissing(name ? tZORStringRef(name) : tZORStringRef());
}

void ZORExecutorMakeException(tZORScriptBlock& from, tZORVariant& destination,
                              const tZORStringRef& message, const tZORStringRef* trace) {
    tZORVariant traceValue;
    if (trace) traceValue = *trace;
    ZORMakeExceptionObject(from.GlobalObject(), &destination, tZORVariant(message),
                           trace ? &traceValue : nullptr);
}

void ZORExecutorEvaluate(tZORScriptBlock& from, const tZORStringRef& text, tZORVariant* result,
                         iZORDispatch2* context) {
    from.Engine()->EvaluateExpression(text.Text(), result, context);
}
