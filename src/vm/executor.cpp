// The executor: the interpreter loop, calls of script functions that stay in it, try blocks
// and the charging of steps.
#include "vm/executor.h"

#include "compiler/script_block.h"
#include "errors/exception_class.h"
#include "errors/kept_silent.h"
#include "errors/memory_reserve.h"
#include "errors/script_errors.h"
#include "library/array.h"
#include "library/array_object.h"
#include "library/dictionary_object.h"
#include "objects/custom_object.h"
#include "objects/member_value.h"
#include "objects/object_proxy.h"
#include "values/floating_point.h"
#include "values/variant_operators.h"
#include "vm/activation.h"
#include "vm/call_records.h"
#include "vm/code_context.h"
#include "vm/execution_form.h"
#include "vm/native_stack.h"
#include "vm/register_pool.h"
#include "vm/run_limits.h"

#include <zor2/engine.h>
#include <zor2/exceptions.h>
#include <zor2/text.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <pthread.h>
#include <utility>
#include <vector>

namespace {

// ---- the execution budget and the interrupt ----

// The limits of the engine whose code a context is.
tZORRunLimits& LimitsOf(const tZORInterCodeContext& context) {
    return context.Block()->Engine()->RunLimits();
}

// Text of a standard-library exception or a narrow text thrown as such.
tZORStringRef NarrowText(const char* text) {
    return tZORStringRef(ZORDecodeUtf8Lenient(text).c_str());
}

constexpr bool OpcodesInCodeOrder() {
    int32_t expected = 0;
    bool inOrder = true;
#define ZOR_OPCODE(code, Name, mnemonic, words, layout) inOrder = inOrder && (code) == expected++;
    ZOR_OPCODE_TABLE
#undef ZOR_OPCODE
#define ZOR_FUSED_OPCODE(Name) inOrder = inOrder && op##Name == expected++;
    ZOR_FUSED_OPCODE_TABLE(ZOR_FUSED_OPCODE)
#undef ZOR_FUSED_OPCODE
    return inOrder && expected == ZORExecutionOpcodeCount;
}
static_assert(OpcodesInCodeOrder(), "the dispatch table is indexed by opcode");

// Stores the exception being handled into the exception register (0: none) as the catch
// block sees it: a thrown value as it was thrown, an engine error as a new Exception object;
// eZORSilent passes on.
void StoreCaughtException(const tZORActivation& a, int32_t exceptionOperand) {
    auto makeException = [&](const tZORStringRef& message, const tZORStringRef* trace) {
        const tZORVariant traceValue = trace ? tZORVariant(*trace) : tZORVariant();
        ZORMakeExceptionObject(a.Global, &a.Register(exceptionOperand), tZORVariant(message),
                               trace ? &traceValue : nullptr);
    };
    try {
        throw;
    } catch (const eZORSilent&) {
        throw;
    } catch (const eZORScriptException& e) {
        if (exceptionOperand) a.Register(exceptionOperand) = e.Value;
    } catch (const eZORScriptError& e) {
        if (exceptionOperand) makeException(e.GetMessageText(), &e.Trace);
    } catch (const eZOR& e) {
        if (exceptionOperand) makeException(e.GetMessageText(), nullptr);
    } catch (const std::bad_alloc&) {
        if (exceptionOperand) makeException(ZORFormatMessage(ZORInsufficientMem), nullptr);
    } catch (const std::exception& e) {
        if (exceptionOperand) makeException(NarrowText(e.what()), nullptr);
    } catch (...) {
        if (exceptionOperand) a.Register(exceptionOperand).Clear();
    }
}

// A new script error at a code position of a context; its first frame is the context's.
[[noreturn]] void RaiseScriptError(tZORInterCodeContext& context, int32_t codePosition,
                                   const tZORStringRef& text, const char16_t* identifier) {
    eZORScriptError error(text, context.Block(), context.CodeToSourcePosition(codePosition),
                          identifier);
    error.Frames.push_back(context.DescribeFrame(codePosition));
    throw error;
}

// Turns an exception that left the instruction at codePosition into a script error of this
// context; errors already carrying a script position gain a trace entry instead.
[[noreturn]] void RethrowAsScriptError(tZORInterCodeContext& context, int32_t codePosition) {
    auto trace = [&](eZORScriptError& e) {
        if (e.Trace.Length() > 1499) return;
        e.AppendTrace(context.DescribePosition(codePosition));
        e.Frames.push_back(context.DescribeFrame(codePosition));
    };
    try {
        throw;
    } catch (const eZORSilent&) {
        throw;
    } catch (eZORScriptException& e) {
        trace(e);
        throw;
    } catch (eZORScriptError& e) {
        trace(e);
        throw eZORScriptError(e);
    } catch (const eZORError& e) {
        RaiseScriptError(context, codePosition, e.GetMessageText(), e.Identifier);
    } catch (const eZOR& e) {
        RaiseScriptError(context, codePosition, e.GetMessageText(), nullptr);
    } catch (const std::bad_alloc&) {
        RaiseScriptError(context, codePosition, ZORFormatMessage(ZORInsufficientMem),
                         ZORInsufficientMem.Identifier);
    } catch (const std::exception& e) {
        RaiseScriptError(context, codePosition, NarrowText(e.what()), nullptr);
    } catch (const char16_t* text) {
        RaiseScriptError(context, codePosition, tZORStringRef(text), nullptr);
    } catch (const char* text) {
        RaiseScriptError(context, codePosition, NarrowText(text), nullptr);
    }
}

// ---- try blocks ----

// An entered try block: the position of its entry instruction, where its catch block starts and
// the register that receives the exception (0: none).
struct tTryBlock {
    int32_t EntryPosition;
    int32_t CatchPosition;
    int32_t ExceptionOperand;
};

// The entered try blocks of all running activations, innermost last. Each activation counts its
// own and has left them all when it ends.
thread_local std::vector<tTryBlock> TryBlocks;

// Called while the exception that left the instruction at `position` is being handled; answers
// where the loop goes on. The exception first becomes a script error of that position; with no
// try block entered it then leaves the activation. Otherwise the innermost block is left and
// catches it, unless the execution budget is spent (then nothing is caught, so the run ends). A
// caught exception costs a step, so code that enters its try block again from its own catch
// (never generated for finished code) still ends under a budget. An exception that leaves a
// block (not caught, or raised while storing it or by that step) goes on as if the block's entry
// instruction had raised it.
int32_t CatchException(tZORCallRecord& a, int32_t position) {
    ZORRaiseIfSilentKept(); // an exit asked for by a finalizer passes every try
    if (a.Tries == 0) RethrowAsScriptError(*a.Context, position); // leaves without another rethrow
    try {
        RethrowAsScriptError(*a.Context, position);
    } catch (...) {
        const tTryBlock block = TryBlocks.back();
        TryBlocks.pop_back();
        --a.Tries;
        if (ZORChargedLimits->IsStopping()) return CatchException(a, block.EntryPosition);
        try {
            // After running out of memory, registers of ended activations may hold what
            // filled it: they go before the catch block runs, and the reserve comes back.
            if (!ZORHasMemoryReserve()) CompactPool();
            StoreCaughtException(a, block.ExceptionOperand);
            ZORKeepMemoryReserve();
            tZORRunLimits::ChargeStep();
        } catch (...) {
            return CatchException(a, block.EntryPosition);
        }
        return block.CatchPosition;
    }
}

// Called while the exception that left the instruction at `position` of activation a is being
// handled; answers where the loop goes on. Activations of calls made in the loop that do not
// catch it end, each adding its trace entry as it leaves, until one catches it: a and flag are
// then that one's. The exception leaves the loop when its entry activation does not catch it.
int32_t CatchInCalls(tZORCallRecord*& a, bool& flag, int32_t position) {
    std::exception_ptr pending; // the exception as it left the last activation that ended
    for (;;) {
        try {
            if (!pending) return CatchException(*a, position);
            try {
                std::rethrow_exception(pending);
            } catch (...) {
                return CatchException(*a, position);
            }
        } catch (...) {
            if (a->Entry) throw;
            pending = std::current_exception();
        }
        tZORCallRecord* const caller = static_cast<tZORCallRecord*>(a->Caller);
        ZORLeaveActivation(*a);
        a = caller;
        flag = a->Flag;
        position = static_cast<int32_t>(a->CallIp - a->Code);
    }
}

// The fast form of a d-form member instruction: an object target with a non-null object and a
// non-empty name constant, whose cached hint the lookup uses. Anything else takes the general
// path, which raises the errors.
inline bool FastMember(tZORVariant& target, const tZORVariant& name, tZORObjectClosure*& closure,
                       tZORStringBlock*& block) {
    if (!target.IsObject() || !name.IsString() || !name.AsStringBlock() ||
        !target.AsObjectClosure().Object)
        return false;
    closure = &target.AsObjectClosure();
    block = name.AsStringBlock();
    return true;
}

// The array of an i-form member instruction's target when its key is an integer and the target
// is an Array object reached through itself (see tZORArrayObject::AsElementTarget); else null.
inline tZORArrayObject* ElementTarget(const tZORVariant& target, const tZORVariant& key,
                                      const tZORActivation& a) {
    if (!target.IsObject() || !key.IsInteger()) return nullptr;
    const tZORObjectClosure& closure = target.AsObjectClosure();
    // `this` is read only for a closure without a this-context of its own.
    iZORDispatch2* const chosen = closure.ObjThis ? closure.ObjThis : closure.ChooseThis(a.Self);
    return tZORArrayObject::AsElementTarget(closure.Object, chosen);
}

// The member reads and writes a site's caches answer at once (see
// tZORCustomObject::ReadRemembered and WriteRemembered): false, with nothing done, when the
// general path must run.

// Whether a member instruction through the frame's name-lookup proxy, which `this` did not
// answer at its site, goes on to the global object as the proxy would: `this` is known to lack
// the member plainly.
inline bool GoesOnToGlobal(const tZORActivation& a, const tZORCustomObject& self,
                           const tZORMemberCache& first) {
    return a.Global != a.Self && self.RemembersPlainAbsence(first);
}

// gpd on a plain object, or through the frame's name-lookup proxy over plain objects: `this`
// with the site's first cache, then the global object with its second.
[[gnu::always_inline]] inline bool ReadMemberAtSite(const tZORActivation& a, const int32_t* ip) {
    const tZORVariant& target = a.Register(ip[2]);
    if (!target.IsObject()) return false;
    iZORDispatch2* const object = target.AsObjectClosure().Object;
    tZORVariant& into = a.Register(ip[1]);
    tZORMemberCache& first = a.MemberCache(ip, 0);
    if (tZORCustomObject* const plain = tZORCustomObject::AsPlainObject(object))
        return plain->ReadRemembered(first, into);
    if (object != a.Lookup) return false;
    tZORCustomObject* const self = tZORCustomObject::AsPlainObject(a.Self);
    if (!self) return false;
    if (self->ReadRemembered(first, into)) return true;
    if (!GoesOnToGlobal(a, *self, first)) return false;
    tZORCustomObject* const global = tZORCustomObject::AsPlainObject(a.Global);
    return global && global->ReadRemembered(a.MemberCache(ip, 1), into);
}

// An spd, spde or spds (with their flags) through the frame's name-lookup proxy over plain
// objects, as ReadMemberAtSite reads: a write that may create the member creates it in `this`.
bool WriteThroughLookupAtSite(const tZORActivation& a, const int32_t* ip, uint32_t flags) {
    tZORCustomObject* const self = tZORCustomObject::AsPlainObject(a.Self);
    if (!self) return false;
    const tZORVariant& value = a.Register(ip[3]);
    tZORMemberCache& first = a.MemberCache(ip, 0);
    if (self->WriteRemembered(flags, first, value)) return true;
    if ((flags & ZOR_MF_CREATE) || !GoesOnToGlobal(a, *self, first)) return false;
    tZORCustomObject* const global = tZORCustomObject::AsPlainObject(a.Global);
    return global && global->WriteRemembered(flags, a.MemberCache(ip, 1), value);
}

// spd, spde and spds on a plain object; writes through the frame's name-lookup proxy are left
// to SetNamedMember.
[[gnu::always_inline]] inline bool WriteMemberAtSite(const tZORActivation& a, const int32_t* ip,
                                                     uint32_t flags) {
    const tZORVariant& target = a.Register(ip[1]);
    if (!target.IsObject()) return false;
    tZORCustomObject* const plain =
        tZORCustomObject::AsPlainObject(target.AsObjectClosure().Object);
    return plain && plain->WriteRemembered(flags, a.MemberCache(ip, 0), a.Register(ip[3]));
}

// The d-form member instructions as their sites' caches do not answer them: through the object
// the target holds, with the caches; any other target (or a name that is no name) takes
// ZORRunMemberInstruction, which raises the errors. Out of line, as the loop's registers are
// kept for what runs most.

// gpd.
[[gnu::noinline]] void GetNamedMember(const tZORActivation& a, const int32_t* ip) {
    tZORObjectClosure* target;
    tZORStringBlock* name;
    if (!FastMember(a.Register(ip[2]), a.Constant(ip[3]), target, name))
        return ZORRunMemberInstruction(a, ip);
    tZORVariant* const into = &a.Register(ip[1]);
    const tZORResult answer = ZORForTarget(
        a, ip, *target, a.Self,
        [name, into](iZORDispatch2* object, iZORDispatch2* chosen, tZORMemberCache& cache) {
            if (tZORCustomObject* plain = tZORCustomObject::AsPlainObject(object))
                return plain->CachedMemberGet(0, name, cache, into, chosen);
            if (tZORDictionaryObject* d = tZORDictionaryObject::AsDictionary(object))
                return d->CachedKeyGet(name, cache, into, chosen);
            return object->MemberGet(0, name->BlockText(), &name->Hint, into, chosen);
        });
    if (answer.Failed()) ZORThrowFromResultSlow(answer, name->BlockText());
}

// spd, spde and spds, with their flags.
[[gnu::noinline]] void SetNamedMember(const tZORActivation& a, const int32_t* ip, uint32_t flags) {
    tZORObjectClosure* target;
    tZORStringBlock* name;
    if (!FastMember(a.Register(ip[1]), a.Constant(ip[2]), target, name))
        return ZORRunMemberInstruction(a, ip);
    if (target->Object == a.Lookup && WriteThroughLookupAtSite(a, ip, flags)) return;
    const tZORVariant& value = a.Register(ip[3]);
    iZORDispatch2* const chosen = target->ChooseThis(a.Self);
    tZORCustomObject* const plain = tZORCustomObject::AsPlainObject(target->Object);
    // The frame's name-lookup proxy over plain objects is looked through with the caches, as the
    // proxy itself would ask the two.
    const bool overPlainObjects = target->Object == a.Lookup &&
                                  tZORCustomObject::AsPlainObject(a.Self) &&
                                  tZORCustomObject::AsPlainObject(a.Global);
    tZORResult answer =
        plain ? plain->CachedMemberSet(flags, name, a.MemberCache(ip, 0), &value, chosen)
        : overPlainObjects
            ? ZORForTarget(a, ip, *target, a.Self,
                           [flags, name, &value](iZORDispatch2* object, iZORDispatch2* offered,
                                                 tZORMemberCache& cache) {
                               return static_cast<tZORCustomObject*>(object)->CachedMemberSet(
                                   flags, name, cache, &value, offered);
                           })
            : target->Object->MemberSetByBlock(flags, name, &value, chosen);
    if (answer == ZOR_ERR_UNSUPPORTED)
        answer = target->Object->MemberSet(flags, name->BlockText(), &name->Hint, &value, chosen);
    if (answer.Failed()) ZORThrowFromResultSlow(answer, name->BlockText());
}

// obj.name op= b of a d-form operator (with the operator code of its opcode), and ++ and --; a
// number member a site's cache remembers is operated on in place first (see
// tZORCustomObject::OperateRemembered).
[[gnu::noinline]] void OperateNamedMember(const tZORActivation& a, const int32_t* ip) {
    const bool step = *ip == opIncPD || *ip == opDecPD;
    const uint32_t operatorCode = ZORMemberOperatorCode(*ip);
    tZORVariant* const into = a.ResultPlace(ip[1]);
    const tZORVariant* const operand = step ? nullptr : &a.Register(ip[4]);
    tZORVariant& targetValue = a.Register(ip[2]);
    if (targetValue.IsObject()) {
        tZORCustomObject* const plain =
            tZORCustomObject::AsPlainObject(targetValue.AsObjectClosure().Object);
        if (plain && plain->OperateRemembered(operatorCode, a.MemberCache(ip, 0), into, operand))
            return;
    }
    tZORObjectClosure* target;
    tZORStringBlock* name;
    if (!FastMember(targetValue, a.Constant(ip[3]), target, name))
        return ZORRunMemberInstruction(a, ip);
    const tZORResult answer = ZORForTarget(
        a, ip, *target, a.Self,
        [operatorCode, name, into, operand](iZORDispatch2* object, iZORDispatch2* chosen,
                                            tZORMemberCache& cache) {
            if (tZORCustomObject* plain = tZORCustomObject::AsPlainObject(object))
                return plain->CachedMemberOperate(operatorCode, name, cache, into, operand, chosen);
            return object->MemberOperate(operatorCode, name->BlockText(), &name->Hint, into,
                                         operand, chosen);
        });
    if (answer.Failed()) ZORThrowFromResultSlow(answer, name->BlockText());
}

// `a = a op b` for an in-place arithmetic opcode, with the runtime function of its row.
template <int32_t opcode> void RunInPlace(tZORVariant& a, const tZORVariant& b) {
#define ZOR_IN_PLACE_FUNCTION(familyBase, Name, mnemonic, operatorCode, token, compoundToken,      \
                              function, ...)                                                       \
    if constexpr (opcode == familyBase) function(a, b);
    ZOR_BINARY_OPERATORS(ZOR_IN_PLACE_FUNCTION)
#undef ZOR_IN_PLACE_FUNCTION
}

// a op b of a real form's opcode (see execution_form.h) into result for numbers that are neither
// both reals nor, but for "/", both integers: an integer quotient is real, an integer with a real
// counts as a real. False, with nothing stored, for an operand that is no number.
template <int32_t opcode>
[[gnu::noinline]] bool MixedNumbers(const tZORVariant& a, const tZORVariant& b,
                                    tZORVariant& result) {
    if (!ZORIsNumber(a) || !ZORIsNumber(b)) return false;
    ZORMaskFloatingPoint();
    const double x = a.IsInteger() ? static_cast<double>(a.AsInteger()) : a.AsReal();
    const double y = b.IsInteger() ? static_cast<double>(b.AsInteger()) : b.AsReal();
    result = ZORFusedReal<opcode>(x, y);
    return true;
}

// a op b of a real form's opcode into result (which may be a or b) as the operator gives it for
// two numbers: reals and integers inline, mixes out of line. False, with nothing stored, for an
// operand that is no number.
template <int32_t opcode>
[[gnu::always_inline]] inline bool FusedNumbers(const tZORVariant& a, const tZORVariant& b,
                                                tZORVariant& result) {
    if (a.IsReal() && b.IsReal()) {
        if constexpr (opcode == opDiv) ZORMaskFloatingPoint();
        result = ZORFusedReal<opcode>(a.AsReal(), b.AsReal());
        return true;
    }
    if constexpr (opcode != opDiv) {
        if (a.IsInteger() && b.IsInteger()) {
            result = ZORFusedArithmetic<opcode>(a.AsInteger(), b.AsInteger());
            return true;
        }
    }
    return MixedNumbers<opcode>(a, b, result);
}

// a op k of a real form's opcode into result (which may be a) for a number a and a real
// constant k, as FusedNumbers gives it; false, with nothing stored, when a is no number.
template <int32_t opcode>
[[gnu::always_inline]] inline bool WithRealConstant(const tZORVariant& a, double k,
                                                    tZORVariant& result) {
    double x;
    if (a.IsReal()) {
        if constexpr (opcode == opDiv) ZORMaskFloatingPoint();
        x = a.AsReal();
    } else if (a.IsInteger()) {
        ZORMaskFloatingPoint();
        x = static_cast<double>(a.AsInteger());
    } else {
        return false;
    }
    result = ZORFusedReal<opcode>(x, k);
    return true;
}

// An i-form operate instruction (operator `code`, operand null for ++ and --) on an existing
// number element of an array reached through itself, with a number operand; false when it does
// not apply and the general path must run. Numbers convert without running code, so nothing
// can change the array in between, and a number replaces a number without the self-reference
// rule.
[[gnu::noinline]] bool OperateOnElement(const tZORVariant& target, const tZORVariant& key,
                                        const tZORActivation& a, uint32_t code,
                                        const tZORVariant* operand, tZORVariant* result) {
    tZORArrayObject* const array = ElementTarget(target, key, a);
    if (!array) return false;
    tZORVariant* const element = array->ExistingElement(static_cast<int32_t>(key.AsInteger()));
    if (!element || !ZORIsNumber(*element) || (operand && !ZORIsNumber(*operand))) return false;
    tZORVariant value(*element);
    ZORApplyOperator(value, code, operand);
    *element = value;
    if (result) *result = value;
    return true;
}

// A script function a call runs in the loop, and the this-context it runs on.
struct tScriptCallee {
    tZORInterCodeContext* Function = nullptr;
    iZORDispatch2* This = nullptr;
};

// The member a bare name's calld finds through the frame's name-lookup proxy when `this` and
// then the global object are plain objects that simply lack what they do not hold; else null
// (the call takes the general path, which asks the missing method or raises the error).
// `chosen` is the this-context for the member's object, as CachedMemberValue sets it.
[[gnu::noinline]] const tZORVariant* LookedUpMember(const tZORActivation& a, const int32_t* ip,
                                                    tZORStringBlock* name, iZORDispatch2*& chosen) {
    tZORCustomObject* const self = tZORCustomObject::AsPlainObject(a.Self);
    if (!self || !self->MissesPlainly()) return nullptr;
    if (const tZORVariant* value = self->CachedMemberValue(name, a.MemberCache(ip, 0), chosen))
        return value;
    tZORCustomObject* const global = tZORCustomObject::AsPlainObject(a.Global);
    if (!global || !global->MissesPlainly()) return nullptr;
    return global->CachedMemberValue(name, a.MemberCache(ip, 1), chosen);
}

// The script function obj.name(args) of a calld runs when obj is a plain object, or the frame's
// name-lookup proxy over plain objects, and the member found holds a live function; else no
// function (the call takes the general path, CallNamedMember).
[[gnu::always_inline]] inline tScriptCallee
FindScriptMethod(const tZORActivation& a, const int32_t* ip, const tZORObjectClosure& target,
                 iZORDispatch2* self, tZORStringBlock* name) {
    const tZORVariant* value;
    iZORDispatch2* chosen = target.ChooseThis(self);
    tZORMemberCache& site = a.MemberCache(ip, 0);
    if (tZORCustomObject* const plain = tZORCustomObject::AsPlainObject(target.Object))
        value = plain->CachedMemberValue(name, site, chosen);
    else if (target.Object == a.Lookup)
        value = LookedUpMember(a, ip, name, chosen);
    else
        return {};
    if (!value || !value->IsObject()) return {};
    const tZORObjectClosure& member = value->AsObjectClosure();
    tZORInterCodeContext* const function =
        tZORInterCodeContext::AsCallableFunction(member.Object, site);
    if (!function) return {};
    return {function, ZORMemberThis(member, chosen)};
}

// The script function func(args) of a call runs when func holds a live function, with the
// this-context chosen as for every call; else no function.
[[gnu::always_inline]] inline tScriptCallee FindScriptFunction(const tZORVariant& func,
                                                               iZORDispatch2* self) {
    if (!func.IsObject()) return {};
    const tZORObjectClosure& closure = func.AsObjectClosure();
    tZORInterCodeContext* const function = tZORInterCodeContext::AsCallableFunction(closure.Object);
    if (!function) return {};
    return {function, closure.ChooseThis(self)};
}

// Ends the entry activation of a loop run when the run ends.
class tLeaveOnExit {
public:
    explicit tLeaveOnExit(tZORCallRecord& entry) : Entry_(entry) {}
    ~tLeaveOnExit() { ZORLeaveActivation(Entry_); }
    tLeaveOnExit(const tLeaveOnExit&) = delete;
    tLeaveOnExit& operator=(const tLeaveOnExit&) = delete;

private:
    tZORCallRecord& Entry_;
};

// ZORExecuteBody on a fresh native stack; kept apart so the common path stays a plain call.
[[gnu::noinline]] void ExecuteBodyOnFreshStack(tZORInterCodeContext& context,
                                               iZORDispatch2* objthis, tZORVariant** args,
                                               int32_t argc, tZORVariant* result, int32_t start);

} // namespace

bool ZORIsFrameRegister(const tZORInterCodeContext& context, int32_t operand) {
    const int32_t number = ZORDecodeRegister(operand);
    return operand % ZORVariantScale == 0 &&
           number >= -zor_detail::NegativeRegisterCount(context) &&
           number <= context.MaxRegisterCount();
}

bool ZORIsDataConstant(const tZORInterCodeContext& context, int32_t operand) {
    return operand % ZORVariantScale == 0 && operand >= 0 &&
           ZORDecodeConstant(operand) < context.DataCount();
}

// Sets up the frame of one activation and runs the interpreter loop from `start` until a ret or
// extry outside every try block; inside one, a ret or extry leaves the innermost try block.
// Calls of script functions whose arguments are registers of the caller go on in the same loop:
// the call pushes the callee's record and its ret pops it again. Dispatch is computed goto
// where the compiler has it, else a switch (ZOR2_SWITCH_DISPATCH).
void ZORExecuteBody(tZORInterCodeContext& context, iZORDispatch2* objthis, tZORVariant** args,
                    int32_t argc, tZORVariant* result, int32_t start) {
    if (__builtin_expect(ZORStackIsLow(), 0))
        return ExecuteBodyOnFreshStack(context, objthis, args, argc, result, start);
    tZORRunLimits::tChargeScope charged;
    if (__builtin_expect(!ZORChargedLimits, 0)) charged.Charge(LimitsOf(context));
    tZORCallRecord* const entry = ZOREnterActivation(context, objthis, args, argc, result);
    const tLeaveOnExit leave(*entry);
    // The innermost activation's record is not kept in a register: the dispatch table is.
#define A (static_cast<tZORCallRecord*>(ZORInnermostActivation))
    const int32_t* ip = entry->Code + start;
    tZORVariant* base = entry->Base;
    const tZORVariant* data = entry->Data;
    bool flag = false;

// Operand accessors: the register or constant the instruction's word n names.
#define R(n)                                                                                       \
    (ZOR_ASSERT(ZORIsFrameRegister(*A->Context, ip[n]), "a register operand lies in the frame"),   \
     *ZOROperandVariant(base, ip[n]))
#define K(n)                                                                                       \
    (ZOR_ASSERT(ZORIsDataConstant(*A->Context, ip[n]), "a constant operand lies in the data"),     \
     *ZOROperandVariant(data, ip[n]))

#if defined(__GNUC__) && !defined(ZOR2_SWITCH_DISPATCH)
    // Indexed by opcode: the table lists the opcodes in code order (checked below), then the
    // marks of instructions whose caches wait for their second run.
    // Every word the loop can reach in the execution form is in range; only where it starts
    // is checked.
    static void* const labels[] = {
#define ZOR_OPCODE(code, Name, mnemonic, words, layout) &&op_##Name,
        ZOR_OPCODE_TABLE
#undef ZOR_OPCODE
#define ZOR_FUSED_OPCODE(Name) &&op_##Name,
            ZOR_FUSED_OPCODE_TABLE(ZOR_FUSED_OPCODE)
#undef ZOR_FUSED_OPCODE
#define ZOR_OPCODE(code, Name, mnemonic, words, layout) &&first_run,
                ZOR_OPCODE_TABLE
#undef ZOR_OPCODE
#define ZOR_OPCODE(code, Name, mnemonic, words, layout) &&second_run,
                    ZOR_OPCODE_TABLE
#undef ZOR_OPCODE
    };
    static_assert(sizeof(labels) / sizeof(labels[0]) == ZORExecutionWordCount);
    // The table's address is made once: the compiler would rather form it again at every
    // dispatch than keep it in a register.
    void* const* dispatchTable = labels;
    asm("" : "+r"(dispatchTable));
#define DISPATCH() goto* dispatchTable[*ip];
#define CASE(Name) op_##Name:
#define LOOP_BEGIN                                                                                 \
    if (static_cast<uint32_t>(*ip) >= static_cast<uint32_t>(ZORExecutionWordCount)) goto invalid;  \
    DISPATCH();
#define LOOP_END
#else
#define DISPATCH() continue
#define CASE(Name) case op##Name:
#define LOOP_BEGIN                                                                                 \
    for (;;) {                                                                                     \
        switch (*ip) {
#define LOOP_END                                                                                   \
    default:                                                                                       \
        if (*ip >= ZORFirstRunMark && *ip < ZORSecondRunMark) goto first_run;                      \
        if (*ip >= ZORSecondRunMark && *ip < ZORExecutionWordCount) goto second_run;               \
        goto invalid;                                                                              \
        }                                                                                          \
        }
#endif
// Blocks, not do-while: in the switch form DISPATCH is a continue of the loop.
#define NEXT(words)                                                                                \
    {                                                                                              \
        ip += (words);                                                                             \
        DISPATCH();                                                                                \
    }
#define JUMP_IF(condition)                                                                         \
    {                                                                                              \
        if (condition) {                                                                           \
            if (ip[1] <= 0) tZORRunLimits::ChargeStep(); /* backward, or to itself */              \
            ip = ZORJumpTarget(ip, ip[1]);                                                         \
            DISPATCH();                                                                            \
        }                                                                                          \
        NEXT(2);                                                                                   \
    }
#define IN_PLACE(Name, operation)                                                                  \
    CASE(Name) operation(R(1), R(2));                                                              \
    NEXT(3);

#define LEAVE_TRY_BLOCK()                                                                          \
    {                                                                                              \
        TryBlocks.pop_back();                                                                      \
        --A->Tries;                                                                                \
    }
// The innermost activation's state in the loop's locals.
#define LOAD_FRAME()                                                                               \
    {                                                                                              \
        base = A->Base;                                                                            \
        data = A->Data;                                                                            \
    }
// Runs a script function in this loop: the caller's state goes into its record, the callee's
// record is pushed and its code starts. An error setting it up is the call instruction's.
#define CALL_SCRIPT(caller, callee, args, argWords, count, into, resume)                           \
    {                                                                                              \
        (caller)->CallIp = ip;                                                                     \
        (caller)->ResumeIp = (resume);                                                             \
        (caller)->Flag = flag;                                                                     \
        tZORCallRecord* const callee_ = ZOREnterCall(*(caller), *(callee).Function, (callee).This, \
                                                     (args), (argWords), (count), (into));         \
        base = callee_->Base;                                                                      \
        data = callee_->Data;                                                                      \
        ip = callee_->Code;                                                                        \
        flag = false;                                                                              \
        DISPATCH();                                                                                \
    }
// Ends the innermost activation, `ending`: the loop ends with its entry activation, or goes on
// in the caller after its call instruction.
#define RETURN_FROM_CALL(ending)                                                                   \
    {                                                                                              \
        if ((ending)->Entry) return;                                                               \
        tZORCallRecord* const caller = (ending)-1;                                                 \
        ZORLeaveActivation<false>(*(ending));                                                      \
        base = caller->Base;                                                                       \
        data = caller->Data;                                                                       \
        ip = caller->ResumeIp;                                                                     \
        flag = caller->Flag;                                                                       \
        DISPATCH();                                                                                \
    }

    // A caught exception goes on at its catch position.
    for (;;)
        try {
            LOOP_BEGIN
            CASE(Nop) NEXT(1);
            CASE(Const) run_const : R(1) = K(2);
            NEXT(3);
            CASE(Cp) run_cp : R(1) = R(2);
            NEXT(3);
            CASE(Cl) R(1).Clear();
            NEXT(2);
            CASE(Ccl) {
                tZORVariant* first = &R(1);
                for (int32_t i = 0; i < ip[2]; ++i)
                    first[i].Clear();
                NEXT(3);
            }
            CASE(Tt) flag = R(1).ToBoolean();
            NEXT(2);
            CASE(Tf) flag = !R(1).ToBoolean();
            NEXT(2);
            CASE(Ceq) flag = ZOREquals(R(1), R(2));
            NEXT(3);
            CASE(Cdeq) flag = ZORStrictEquals(R(1), R(2));
            NEXT(3);
            CASE(Clt) flag = ZORLessThan(R(1), R(2));
            NEXT(3);
            CASE(Cgt) flag = ZORGreaterThan(R(1), R(2));
            NEXT(3);
            CASE(Setf) R(1) = int64_t{flag ? 1 : 0};
            NEXT(2);
            CASE(Setnf) R(1) = int64_t{flag ? 0 : 1};
            NEXT(2);
            CASE(Nf) flag = !flag;
            NEXT(1);
            CASE(Jf) JUMP_IF(flag);
            CASE(Jnf) JUMP_IF(!flag);
            CASE(Jmp) JUMP_IF(true);
            CASE(Inc) ZORIncrement(R(1));
            NEXT(2);
            CASE(Dec) ZORDecrement(R(1));
            NEXT(2);
            // a = a op b for every operator family, with the runtime function of its row.
#define ZOR_IN_PLACE_CASE(familyBase, Name, mnemonic, operatorCode, token, compoundToken,          \
                          function, ...)                                                           \
    IN_PLACE(Name, function)
            ZOR_BINARY_OPERATORS(ZOR_IN_PLACE_CASE)
#undef ZOR_IN_PLACE_CASE
            // r = op r for every one-operand operator, with the runtime function of its row.
#define ZOR_UNARY_CASE(kind, Name, function, ...)                                                  \
    CASE(Name) std::invoke(function, R(1));                                                        \
    NEXT(2);
            ZOR_UNARY_OPERATORS(ZOR_UNARY_CASE)
#undef ZOR_UNARY_CASE
            CASE(GPD) {
                if (!ReadMemberAtSite(*A, ip)) GetNamedMember(*A, ip);
                NEXT(4);
            }
            CASE(SPD) CASE(SPDE) CASE(SPDS) {
                const uint32_t flags = *ip == opSPD    ? 0
                                       : *ip == opSPDE ? ZOR_MF_CREATE
                                                       : ZOR_MF_CREATE | ZOR_MF_DIRECT;
                if (!WriteMemberAtSite(*A, ip, flags)) SetNamedMember(*A, ip, flags);
                NEXT(4);
            }
            // clang-format off
            CASE(IncPD) CASE(DecPD)
#define ZOR_FAMILY_MEMBER_D_CASES(familyBase, Name, ...) CASE(Name##PD)
            ZOR_BINARY_OPERATORS(ZOR_FAMILY_MEMBER_D_CASES)
#undef ZOR_FAMILY_MEMBER_D_CASES
                // clang-format on
                OperateNamedMember(*A, ip);
            NEXT(ZOROpcodeInfo(*ip).Words);
            CASE(GPI) CASE(GPIS) {
                // An element of an array reached through itself (void past the end), unless
                // reading it through an object it holds (a property in an element) is asked for.
                if (tZORArrayObject* array = ElementTarget(R(2), R(3), *A)) {
                    const int32_t index = static_cast<int32_t>(R(3).AsInteger());
                    const tZORVariant* const element = array->ExistingElement(index);
                    if (element &&
                        (!ZORHoldsObject(*element) || *ip == opGPIS ||
                         !tZORCustomObject::MayActAsProperty(element->AsObjectClosure().Object))) {
                        R(1) = *element;
                        NEXT(4);
                    }
                    if (!element && array->IsPastEnd(index)) {
                        R(1).Clear();
                        NEXT(4);
                    }
                }
                ZORRunMemberInstruction(*A, ip);
                NEXT(4);
            }
            CASE(SPI) CASE(SPIE) CASE(SPIS) {
                if (tZORArrayObject* array = ElementTarget(R(1), R(2), *A)) {
                    const int32_t index = static_cast<int32_t>(R(2).AsInteger());
                    if (array->ExistingElement(index)) {
                        array->StoreExistingElement(index, R(3));
                        NEXT(4);
                    }
                    if (array->AppendElementAt(index, R(3))) NEXT(4);
                }
                ZORRunMemberInstruction(*A, ip);
                NEXT(4);
            }
            // clang-format off
            CASE(IncPI) CASE(DecPI)
#define ZOR_FAMILY_MEMBER_I_CASES(familyBase, Name, ...) CASE(Name##PI)
            ZOR_BINARY_OPERATORS(ZOR_FAMILY_MEMBER_I_CASES)
#undef ZOR_FAMILY_MEMBER_I_CASES
            // clang-format on
            {
                const bool step = *ip == opIncPI || *ip == opDecPI;
                const uint32_t operatorCode = ZORMemberOperatorCode(*ip);
                if (!OperateOnElement(R(2), R(3), *A, operatorCode, step ? nullptr : &R(4),
                                      A->ResultPlace(ip[1])))
                    ZORRunMemberInstruction(*A, ip);
                NEXT(ZOROpcodeInfo(*ip).Words);
            }
            // clang-format off
            CASE(IncP) CASE(DecP)
            CASE(TypeofD) CASE(TypeofI) CASE(SPDEH)
            CASE(GPDS) CASE(Setp) CASE(Getp) CASE(DelD) CASE(DelI)
#define ZOR_FAMILY_MEMBER_CASES(familyBase, Name, ...) CASE(Name##P)
            ZOR_BINARY_OPERATORS(ZOR_FAMILY_MEMBER_CASES)
#undef ZOR_FAMILY_MEMBER_CASES
            // clang-format on
            {
                ZORRunMemberInstruction(*A, ip);
                NEXT(ZOROpcodeInfo(*ip).Words);
            }
            // clang-format off
            CASE(Typeof) CASE(Eval) CASE(Eexp) CASE(Chkins) CASE(Inv) CASE(Chkinv)
            CASE(Chgthis) CASE(Addci) CASE(Regmember) CASE(Debugger) {
                // clang-format on
                ZORRunValueInstruction(*A, ip);
                NEXT(ZOROpcodeInfo(*ip).Words);
            }
            CASE(CallD) {
                // Up to ZORLocalArgumentCount argument registers; every other list is longer or
                // negative and takes the general path.
                constexpr int32_t countWord = ZORCallCountWord(opCallD);
                const int32_t count = ip[countWord];
                tZORObjectClosure* target;
                tZORStringBlock* name;
                if (static_cast<uint32_t>(count) <= ZORLocalArgumentCount &&
                    FastMember(R(2), K(3), target, name)) {
                    tZORCallRecord* const here = A;
                    const tScriptCallee callee =
                        FindScriptMethod(*here, ip, *target, here->Self, name);
                    if (callee.Function)
                        CALL_SCRIPT(here, callee, nullptr, ip + countWord + 1, count,
                                    here->ResultPlace(ip[1]), ip + countWord + 1 + count);
                    ZORRunNamedCall(*here, ip, *target, name);
                    NEXT(countWord + 1 + count);
                }
                ZORRunCallInstruction(*A, ip);
                NEXT(ZORInstructionLength(ip));
            }
            CASE(Call) {
                constexpr int32_t countWord = ZORCallCountWord(opCall);
                const int32_t count = ip[countWord];
                tZORCallRecord* const here = A;
                const tScriptCallee callee = FindScriptFunction(R(2), here->Self);
                // A script function runs in the loop with the caller's own arguments passed on
                // ("...") or up to ZORLocalArgumentCount argument registers.
                const bool through = count == ZORArgumentsPassThrough;
                if (callee.Function &&
                    (through || static_cast<uint32_t>(count) <= ZORLocalArgumentCount))
                    CALL_SCRIPT(here, callee, through ? here->Arguments() : nullptr,
                                through ? nullptr : ip + countWord + 1,
                                through ? here->Argc : count, here->ResultPlace(ip[1]),
                                ip + countWord + 1 + (through ? 0 : count));
                ZORRunCallInstruction(*A, ip);
                NEXT(ZORInstructionLength(ip));
            }
            CASE(CallI) CASE(New) {
                ZORRunCallInstruction(*A, ip);
                NEXT(ZORInstructionLength(ip));
            }
            CASE(Srv) if (A->Result)* A->Result = R(1);
            NEXT(2);
            CASE(Ret) CASE(Extry) {
                if (A->Tries == 0) RETURN_FROM_CALL(A);
                LEAVE_TRY_BLOCK();
                NEXT(1);
            }
            CASE(Entry) {
                const int32_t here = static_cast<int32_t>(ip - A->Code);
                const int32_t catchPosition =
                    static_cast<int32_t>(ZORJumpTarget(ip, ip[1]) - A->Code);
                TryBlocks.push_back({here, catchPosition, ip[2]});
                ++A->Tries;
                NEXT(3);
            }
            CASE(Throw) ZORRunThrowInstruction(*A, ip);
            CASE(Global) R(1).SetObject(A->Context->Block()->GlobalObject());
            NEXT(2);
            CASE(NewLiteral) ZORRunLiteralInstruction(*A, ip);
            NEXT(4);

            // ---- fused sequences (see execution_form.h) ----
            CASE(InvalidWord) goto invalid;
#define FUSED_ARITHMETIC(Name)                                                                     \
    CASE(K##Name) {                                                                                \
        tZORVariant& x = R(4);                                                                     \
        if (!x.IsInteger()) goto run_const;                                                        \
        const int64_t k = K(2).AsInteger();                                                        \
        R(1) = k;                                                                                  \
        x.SetIntegerUnchecked(ZORFusedArithmetic<op##Name>(x.AsInteger(), k));                     \
        NEXT(ZORSequenceWords(opConst, op##Name));                                                 \
    }                                                                                              \
    CASE(CpK##Name) {                                                                              \
        const tZORVariant& x = R(2);                                                               \
        if (!x.IsInteger()) goto run_cp;                                                           \
        const int64_t value = x.AsInteger();                                                       \
        const int64_t k = K(5).AsInteger();                                                        \
        R(4) = k;                                                                                  \
        R(1) = ZORFusedArithmetic<op##Name>(value, k);                                             \
        NEXT(ZORSequenceWords(opCp, opConst, op##Name));                                           \
    }
            ZOR_FUSED_ARITHMETIC(FUSED_ARITHMETIC)
#undef FUSED_ARITHMETIC
// The real forms; a fused copy into a register that holds something to release is left to the
// copy instruction, which releases it at its own position.
#define FUSED_REAL_ARITHMETIC(Name)                                                                \
    CASE(KR##Name) {                                                                               \
        tZORVariant& x = R(4);                                                                     \
        const double k = K(2).AsReal();                                                            \
        if (!WithRealConstant<op##Name>(x, k, x)) goto run_const;                                  \
        R(1) = k;                                                                                  \
        NEXT(ZORSequenceWords(opConst, op##Name));                                                 \
    }                                                                                              \
    CASE(CpKR##Name) {                                                                             \
        const double k = K(5).AsReal();                                                            \
        if (!WithRealConstant<op##Name>(R(2), k, R(1))) goto run_cp;                               \
        R(4) = k;                                                                                  \
        NEXT(ZORSequenceWords(opCp, opConst, op##Name));                                           \
    }                                                                                              \
    CASE(Cp##Name) {                                                                               \
        if (!FusedNumbers<op##Name>(R(2), R(5), R(1))) goto run_cp;                                \
        NEXT(ZORSequenceWords(opCp, op##Name));                                                    \
    }                                                                                              \
    CASE(Name##Cp) {                                                                               \
        tZORVariant& t = R(1);                                                                     \
        tZORVariant& x = R(4);                                                                     \
        if (!x.IsCounted() && FusedNumbers<op##Name>(t, R(2), t)) {                                \
            if (t.IsReal())                                                                        \
                x = t.AsReal();                                                                    \
            else                                                                                   \
                x = t.AsInteger();                                                                 \
            NEXT(ZORSequenceWords(op##Name, opCp));                                                \
        }                                                                                          \
        RunInPlace<op##Name>(t, R(2));                                                             \
        NEXT(ZORSequenceWords(op##Name));                                                          \
    }
            ZOR_FUSED_REAL_ARITHMETIC(FUSED_REAL_ARITHMETIC)
#undef FUSED_REAL_ARITHMETIC
// The branch runs as the jump instruction it is, so a spent budget stops at its position.
#define FUSED_COMPARISON_BRANCH(Name, compare, branch, onTrue)                                     \
    CASE(K##Name##branch) {                                                                        \
        const tZORVariant& x = R(4);                                                               \
        if (!x.IsInteger()) goto run_const;                                                        \
        const int64_t k = K(2).AsInteger();                                                        \
        R(1) = k;                                                                                  \
        flag = ZORFusedComparison<op##Name>(x.AsInteger(), k);                                     \
        ip += ZORSequenceWords(opConst, op##Name);                                                 \
        JUMP_IF(flag == (onTrue));                                                                 \
    }                                                                                              \
    CASE(Name##branch) {                                                                           \
        flag = compare(R(1), R(2));                                                                \
        ip += ZORSequenceWords(op##Name);                                                          \
        JUMP_IF(flag == (onTrue));                                                                 \
    }
#define FUSED_COMPARISON(Name, compare)                                                            \
    FUSED_COMPARISON_BRANCH(Name, compare, Jf, true)                                               \
    FUSED_COMPARISON_BRANCH(Name, compare, Jnf, false)
            FUSED_COMPARISON(Clt, ZORLessThan)
            FUSED_COMPARISON(Cgt, ZORGreaterThan)
            FUSED_COMPARISON(Ceq, ZOREquals)
            FUSED_COMPARISON(Cdeq, ZORStrictEquals)
#undef FUSED_COMPARISON
#undef FUSED_COMPARISON_BRANCH
            CASE(SrvRet) {
                // A value released here may run a finalizer, whose activations have all ended
                // again when the assignment returns: the innermost is still this one.
                tZORCallRecord* const ending = A;
                if (ending->Result) *ending->Result = R(1);
                if (ending->Tries == 0) RETURN_FROM_CALL(ending);
                LEAVE_TRY_BLOCK();
                NEXT(ZORSequenceWords(opSrv, opRet));
            }
            CASE(IncJmp) ZORIncrement(R(1));
            ip += ZORSequenceWords(opInc);
            JUMP_IF(true);
            CASE(DecJmp) ZORDecrement(R(1));
            ip += ZORSequenceWords(opDec);
            JUMP_IF(true);

            // ---- instructions whose caches wait for their second run (member_cache_table.h) ----
        first_run:
            NEXT(ZORRunMarkedInstructionFirstTime(*A, ip));
        second_run:
            A->Context->PlaceMemberCaches(static_cast<int32_t>(ip - A->Code));
            DISPATCH();
            LOOP_END
        invalid:
            ZORThrowError(ZORInvalidOpecode);
        } catch (...) {
            tZORCallRecord* catching = A;
            const int32_t resume =
                CatchInCalls(catching, flag, static_cast<int32_t>(ip - catching->Code));
            LOAD_FRAME();
            ip = A->Code + resume;
        }

#undef A
#undef R
#undef K
#undef DISPATCH
#undef CASE
#undef LOOP_BEGIN
#undef LOOP_END
#undef NEXT
#undef JUMP_IF
#undef IN_PLACE
#undef LEAVE_TRY_BLOCK
#undef LOAD_FRAME
#undef CALL_SCRIPT
#undef RETURN_FROM_CALL
}

namespace {

void ExecuteBodyOnFreshStack(tZORInterCodeContext& context, iZORDispatch2* objthis,
                             tZORVariant** args, int32_t argc, tZORVariant* result, int32_t start) {
    auto body = [&] { ZORExecuteBody(context, objthis, args, argc, result, start); };
    ZORRunOnFreshStack([](void* argument) { (*static_cast<decltype(body)*>(argument))(); }, &body);
}

} // namespace

void ZORRaiseFromInstruction(tZORInterCodeContext& context, int32_t codePosition) {
    ZORRaiseIfSilentKept();
    RethrowAsScriptError(context, codePosition);
}

bool ZORIsRunning(const tZORInterCodeContext& context) {
    for (const tZORActivation* a = ZORInnermostActivation; a; a = a->Caller)
        if (a->Context == &context) return true;
    return false;
}

int32_t ZORExecutionDepth() {
    return ZORCallDepth;
}
