// The parts the executor imports: arrays, the members and methods of string and octet values,
// Exception objects and expression evaluation, each forwarded to its owner.
#include "vm/executor_imports.h"

#include "compiler/script_block.h"
#include "vm/string_methods.h"
#include "vm/string_methods_members.h"

#include "errors/exception_class.h"

#include <zor2/array.h>
#include <zor2/engine.h>

#include <zor2/exceptions.h>

iZORDispatch2* ZORExecutorNewArray() { return NewArrayObject().Detach(); }
int32_t ZORExecutorArrayCount(iZORDispatch2* array) { return ArrayElementCount(array); }
void ZORExecutorCopyArray(iZORDispatch2* array, tZORVariant* out) {
    CopyOutArrayElements(array, out);
}

// String and octet members and string methods.
void ZORExecutorGetValueMember(const tZORVariant& value, const tZORVariant& key,
                               tZORVariant* result) {
    ZORGetStringMember(value, key, result);
}
void ZORExecutorSetValueMember(const tZORVariant& value, const tZORVariant& key) {
    ZORSetStringMember(value, key);
}
void ZORExecutorCallStringMethod(const char16_t* name, const tZORVariant& string, int32_t argc,
                                 tZORVariant** argv, tZORVariant* result) {
    ZORCallStringMethod(name, string, argc, argv, result);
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
