// Stand-ins for the parts the executor imports that are not built yet (Array, string and octet
// members, Exception objects), and expression evaluation through the engine.
// Each stand-in is replaced by a forward to the real part when it lands.
#include "vm/executor_imports.h"

#include "compiler/script_block.h"
#include "vm/string_methods.h"
#include "vm/string_methods_members.h"

#include <zor2/engine.h>

#include <zor2/exceptions.h>

namespace {

[[noreturn]] void ThrowMissing(const tZORStringRef& name) {
    ZORThrowError(ZORMemberNotFound, {name});
}

} // namespace

// Arrays are not built yet: creating or reading one reports the missing class.
iZORDispatch2* ZORExecutorNewArray() { ThrowMissing(u"Array"); }
int32_t ZORExecutorArrayCount(iZORDispatch2*) { ThrowMissing(u"Array"); }
void ZORExecutorCopyArray(iZORDispatch2*, tZORVariant*) { ThrowMissing(u"Array"); }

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

// The Exception class is not built yet: a caught engine error leaves the catch variable void.
void ZORExecutorMakeException(tZORVariant& destination, const tZORStringRef&,
                              const tZORStringRef*) {
    destination.Clear();
}

void ZORExecutorEvaluate(tZORScriptBlock& from, const tZORStringRef& text, tZORVariant* result,
                         iZORDispatch2* context) {
    from.Engine()->EvaluateExpression(text.Text(), result, context);
}
