// The parts the executor imports: the members and methods of string and octet values, and
// expression evaluation, each forwarded to its owner.
#include "vm/executor_imports.h"

#include "compiler/script_block.h"
#include "vm/string_methods.h"
#include "vm/string_methods_members.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>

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

void ZORExecutorEvaluate(tZORScriptBlock& from, const tZORStringRef& text, tZORVariant* result,
                         iZORDispatch2* context) {
    from.Engine()->EvaluateExpression(text.Text(), result, context);
}
