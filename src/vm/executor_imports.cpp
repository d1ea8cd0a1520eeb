// The parts the executor imports: expression evaluation forwards to the engine; string and
// octet members are stand-ins until the string methods land.
#include "vm/executor_imports.h"

#include "compiler/script_block.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>

namespace {

[[noreturn]] void ThrowMissing(const tZORStringRef& name) {
    ZORThrowError(ZORMemberNotFound, {name});
}

} // namespace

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

void ZORExecutorEvaluate(tZORScriptBlock& from, const tZORStringRef& text, tZORVariant* result,
                         iZORDispatch2* context) {
    from.Engine()->EvaluateExpression(text.Text(), result, context);
}
