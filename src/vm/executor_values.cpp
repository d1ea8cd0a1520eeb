// Value instructions of the executor that leave the loop: type names, characters, instance and
// validity tests, evaluation, class support, the script throw and the debugger break.
#include "compiler/script_block.h"
#include "objects/member_value.h"
#include "values/variant_operators.h"
#include "vm/activation.h"
#include "vm/code_context.h"
#include "vm/member_operand.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Replaces value with 1 or 0. An empty class name gives 0 without asking the object.
void CheckInstance(tZORVariant& value, const tZORVariant& classValue) {
    const tZORStringRef className = classValue.ToString();
    bool instance = false;
    if (!className.IsEmpty()) {
        // An object without a this-context of its own is offered itself.
        iZORDispatch2* offered = value.IsObject() ? value.AsObjectClosure().Object : nullptr;
        const tZORResult answer = ZORValueInstanceOf(value, 0, className.Text(), offered);
        ZORThrowFromResult(answer);
        // ZORThrowFromResult has already dealt with failures, so what is left is ZOR_TRUE or
        // another non-error answer, which counts as no.
        instance = answer == ZOR_TRUE;
    }
    value = int64_t{instance ? 1 : 0};
}

// Replaces the register with 1 only when the object answers ZOR_TRUE. A value that is no object,
// and an object that reports an error, both give 0 without an exception.
void Invalidate(const tZORActivation& a, tZORVariant& value) {
    bool invalidated = false;
    if (value.IsObject())
        invalidated = value.AsObjectClosure().Invalidate(0, nullptr, nullptr, a.Self) == ZOR_TRUE;
    value = int64_t{invalidated ? 1 : 0};
}

void CheckValid(const tZORActivation& a, tZORVariant& value) {
    bool valid = true;
    if (value.IsObject()) {
        const tZORResult answer = value.AsObjectClosure().IsValid(0, nullptr, nullptr, a.Self);
        // An object that does not support the validity test counts as valid, as do values that are
        // no objects. Other error codes give 0.
        valid = answer == ZOR_TRUE || answer == ZOR_ERR_UNSUPPORTED;
    }
    value = int64_t{valid ? 1 : 0};
}

// The result is collected in a local, so if the evaluation throws, the register still holds the
// expression text. Empty text is not evaluated: with keepValue the register gets a default
// variant, without it the register is left as it was.
void Evaluate(const tZORActivation& a, tZORVariant& value, bool keepValue) {
    const tZORStringRef text = value.ToString();
    tZORVariant result;
    if (!text.IsEmpty())
        a.Context->Block()->Engine()->EvaluateExpression(text.Text(), keepValue ? &result : nullptr,
                                                         a.Self);
    if (keepValue) value = std::move(result);
}

void AddClassName(const tZORVariant& object, tZORVariant& name) {
    // A closure with a null object is skipped silently, whereas a failed query is raised.
    if (iZORDispatch2* target = object.ClosureValue().Object)
        ZORThrowFromResult(target->ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &name));
}

void RegisterMembers(const tZORActivation& a) {
    iZORDispatch2* self = a.Self;
    // Members are registered on the this-object, so running without one is raised as a null access
    // before the context is called.
    if (!self) ZORThrowError(ZORNullAccess);
    a.Context->RegisterObjectMember(self);
}

// True when a debugger is tracing this process.
bool DebuggerAttached() {
    // Where this file cannot be opened the answer is no debugger.
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            // The prefix is 10 characters long and strtol skips the white space after it, so
            // "TracerPid: 1234" gives 1234. The kernel writes 0 when nothing traces the process.
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

} // namespace

const tZORStringRef& ZORTypeNameOf(const tZORVariant& value) {
    // Indexed by the variant's type number, so the order must match that numbering. The returned
    // reference points into the calling thread's own array and lives as long as that thread.
    thread_local const tZORStringRef names[] = {u"void",  u"Object",  u"String",
                                                u"Octet", u"Integer", u"Real"};
    return names[value.Type()];
}

// The instructions work in place: ip[1] is usually both the input and the register that receives
// the answer.
void ZORRunValueInstruction(const tZORActivation& a, const int32_t* ip) {
    switch (ip[0]) {
    case opTypeof: {
        tZORVariant& r = a.Register(ip[1]);
        r = ZORTypeNameOf(r);
        return;
    }
    case opChkins: return CheckInstance(a.Register(ip[1]), a.Register(ip[2]));
    case opInv: return Invalidate(a, a.Register(ip[1]));
    case opChkinv: return CheckValid(a, a.Register(ip[1]));
    case opEval: return Evaluate(a, a.Register(ip[1]), true);
    case opEexp: return Evaluate(a, a.Register(ip[1]), false);
    case opChgthis:
        return a.Register(ip[1]).SetClosureThis(a.Register(ip[2]).ClosureValue().Object);
    case opAddci: return AddClassName(a.Register(ip[1]), a.Register(ip[2]));
    case opRegmember: return RegisterMembers(a);
    case opDebugger:
        // The default action of SIGTRAP ends the process, so the signal is raised only when a
        // tracer is there to catch it.
        if (DebuggerAttached()) std::raise(SIGTRAP);
        return;
    default: ZOR_UNREACHABLE(); // the loop sends only the opcodes above
    }
}

// Leaves only by throwing. The text starts as a fixed phrase and is extended when the thrown
// object has a readable message: "bad" gives "script exception : bad".
void ZORRunThrowInstruction(const tZORActivation& a, const int32_t* ip) {
    const tZORVariant& value = a.Register(ip[1]);
    tZORStringRef text(u"script exception");
    if (value.IsObject() && value.AsObjectClosure().Object) {
        try {
            thread_local const tZORStringRef messageName(u"message");
            const tZORObjectTarget target = ZORObjectTarget(a, value);
            tZORVariant message;
            if (target.Object
                    ->MemberGet(0, messageName.Text(), messageName.HintSlot(), &message,
                                target.This)
                    .Succeeded())
                text = tZORStringRef(u"script exception : ") + message.ToString();
        } catch (...) {
        }
    }
    tZORInterCodeContext& context = *a.Context;
    // The distance from a.Code counts code words, which is the position that CodeToSourcePosition
    // maps to the source.
    throw eZORScriptException(text, context.Block(),
                              context.CodeToSourcePosition(static_cast<int32_t>(ip - a.Code)),
                              value);
}
