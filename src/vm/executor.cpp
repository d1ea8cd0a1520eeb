// The executor: frames for activations, the interpreter loop and try blocks, the nesting bound
// and the charging of steps.
#include "vm/executor.h"

#include "compiler/script_block.h"
#include "errors/exception_class.h"
#include "errors/memory_reserve.h"
#include "errors/script_errors.h"
#include "library/array.h"
#include "library/array_object.h"
#include "library/dictionary_object.h"
#include "objects/custom_object.h"
#include "objects/member_value.h"
#include "objects/native_class.h"
#include "objects/native_members.h"
#include "objects/object_proxy.h"
#include "values/variant_operators.h"
#include "vm/activation.h"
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
#include <new>
#include <pthread.h>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// ---- the nesting bound ----

constinit thread_local int32_t ExecutionDepth = 0; // of this thread, over all its engines

// Counts one activation for its lifetime; nesting deeper than the bound raises
// ZORStackOverflow before anything is set up.
class tDepthGuard {
public:
    tDepthGuard() {
        if (ExecutionDepth >= ZORMaxExecutionDepth) ZORThrowError(ZORStackOverflow);
        ++ExecutionDepth;
    }
    ~tDepthGuard() { --ExecutionDepth; }
    tDepthGuard(const tDepthGuard&) = delete;
    tDepthGuard& operator=(const tDepthGuard&) = delete;
};

// The innermost running activation; each links to the one it runs inside.
constinit thread_local const tZORActivation* CurrentActivation = nullptr;

// Makes an activation the innermost for its lifetime. A context invalidated while it ran frees
// its code only when its last activation has ended.
class tRunningScope {
public:
    explicit tRunningScope(const tZORActivation& activation) : Activation_(activation) {
        CurrentActivation = &activation;
    }
    ~tRunningScope() {
        CurrentActivation = Activation_.Caller;
        tZORInterCodeContext& context = *Activation_.Context;
        if (context.IsInvalidated() && !ZORIsRunning(context)) context.ReleaseRunTimeParts();
    }
    tRunningScope(const tRunningScope&) = delete;
    tRunningScope& operator=(const tRunningScope&) = delete;

private:
    const tZORActivation& Activation_;
};

// ---- the execution budget and the interrupt ----

// The limits of the engine whose code a context is.
tZORRunLimits& LimitsOf(const tZORInterCodeContext& context) {
    return context.Block()->Engine()->RunLimits();
}

// Text of a standard-library exception or a narrow text thrown as such.
tZORStringRef NarrowText(const char* text) {
    return tZORStringRef(ZORDecodeUtf8Lenient(text).c_str());
}

// ---- frames ----

// Replaces a register's stale content by building the new value in place; a plain assignment
// would go through a temporary and a swap, which costs a store-forwarding stall per register.
template <class... A> void Rebuild(tZORVariant& r, A&&... value) {
    r.Clear();
    new (&r) tZORVariant(std::forward<A>(value)...);
}

// Makes a register the object value (object, objthis). A register left by an earlier activation
// holding exactly that already has the right references (common in recursion).
[[gnu::noinline]] void RebuildObjectSlow(tZORVariant& r, iZORDispatch2* object,
                                         iZORDispatch2* objthis) {
    Rebuild(r, object, objthis);
}
[[gnu::always_inline]] inline void RebuildObject(tZORVariant& r, iZORDispatch2* object,
                                                 iZORDispatch2* objthis) {
    if (r.IsObject() && r.AsObjectClosure().Object == object &&
        r.AsObjectClosure().ObjThis == objthis)
        return;
    RebuildObjectSlow(r, object, objthis);
}

// The registers of one activation, taken from the pool and given back in stack order, and its
// name-lookup proxy when it has one. The outermost activation holds a use of the pool; the ones
// it runs nest inside it.
class tFrame {
public:
    explicit tFrame(int32_t negative, int32_t count)
        : Count_(count), HoldsPool_(!CurrentActivation) {
        if (HoldsPool_) AcquirePool();
        try {
            Block_ = AllocateRegisters(count);
        } catch (...) {
            if (HoldsPool_) ReleasePool();
            throw;
        }
        Base_ = Block_ + negative;
    }
    // A lookup register holding the frame's proxy is cleared before the proxy goes.
    ~tFrame() {
        if (LookupIsProxy_) Register(-2).Clear();
        FreeRegisters(Count_, Block_);
        if (HoldsPool_) ReleasePool();
        if (LookupIsProxy_) Proxy()->~tZORObjectProxy();
    }
    tFrame(const tFrame&) = delete;
    tFrame& operator=(const tFrame&) = delete;

    tZORVariant* Base() const { return Base_; }
    tZORVariant& Register(int32_t number) const {
        return *ZOROperandVariant(Base_, ZOREncodeRegister(number));
    }
    // Makes the frame's name-lookup proxy over the two objects and puts it into the lookup
    // register.
    void SetLookupProxy(iZORDispatch2* first, iZORDispatch2* second) {
        new (ProxyStorage_) tZORObjectProxy(first, second);
        LookupIsProxy_ = true;
        Rebuild(Register(-2), Proxy());
    }
    // The proxy, or null when the frame has none.
    tZORObjectProxy* LookupProxy() { return LookupIsProxy_ ? Proxy() : nullptr; }

private:
    tZORObjectProxy* Proxy() {
        return std::launder(reinterpret_cast<tZORObjectProxy*>(ProxyStorage_));
    }

    bool LookupIsProxy_ = false;
    int32_t Count_;
    bool HoldsPool_;
    tZORVariant* Block_;
    tZORVariant* Base_;
    alignas(tZORObjectProxy) unsigned char ProxyStorage_[sizeof(tZORObjectProxy)];
};

// Registers of a frame below %0: the variables, `this` and the lookup register.
int32_t NegativeRegisterCount(const tZORInterCodeContext& context) {
    return context.VariableRegisterOffset() + context.VariableReserveCount();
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
int32_t CatchException(const tZORActivation& a, int32_t& tries, int32_t position) {
    if (tries == 0) RethrowAsScriptError(*a.Context, position); // leaves without another rethrow
    try {
        RethrowAsScriptError(*a.Context, position);
    } catch (...) {
        const tTryBlock block = TryBlocks.back();
        TryBlocks.pop_back();
        --tries;
        if (ZORChargedLimits->IsStopping()) return CatchException(a, tries, block.EntryPosition);
        try {
            // After running out of memory, registers of ended activations may hold what
            // filled it: they go before the catch block runs, and the reserve comes back.
            if (!ZORHasMemoryReserve()) CompactPool();
            StoreCaughtException(a, block.ExceptionOperand);
            ZORKeepMemoryReserve();
            tZORRunLimits::ChargeStep();
        } catch (...) {
            return CatchException(a, tries, block.EntryPosition);
        }
        return block.CatchPosition;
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
                                      iZORDispatch2* self) {
    if (!target.IsObject() || !key.IsInteger()) return nullptr;
    const tZORObjectClosure& closure = target.AsObjectClosure();
    return tZORArrayObject::AsElementTarget(closure.Object, closure.ChooseThis(self));
}

bool IsNumber(const tZORVariant& value) {
    return value.IsInteger() || value.IsReal();
}

// An i-form operate instruction (operator `code`, operand null for ++ and --) on an existing
// number element of an array reached through itself, with a number operand; false when it does
// not apply and the general path must run. Numbers convert without running code, so nothing
// can change the array in between, and a number replaces a number without the self-reference
// rule.
[[gnu::noinline]] bool OperateOnElement(const tZORVariant& target, const tZORVariant& key,
                                        iZORDispatch2* self, uint32_t code,
                                        const tZORVariant* operand, tZORVariant* result) {
    tZORArrayObject* const array = ElementTarget(target, key, self);
    if (!array) return false;
    tZORVariant* const element = array->ExistingElement(static_cast<int32_t>(key.AsInteger()));
    if (!element || !IsNumber(*element) || (operand && !IsNumber(*operand))) return false;
    tZORVariant value(*element);
    ZORApplyOperator(value, code, operand);
    *element = value;
    if (result) *result = value;
    return true;
}

// Runs the script function a member value holds, if it holds one, offering `chosen` as
// this-context. The function's this-context is not held: the frame's `this` register is.
[[gnu::always_inline]] inline bool RunMemberFunction(const tZORVariant* value,
                                                     iZORDispatch2* chosen, tZORVariant** args,
                                                     int32_t count, tZORVariant* result) {
    if (!value || !value->IsObject()) return false;
    const tZORObjectClosure& member = value->AsObjectClosure();
    tZORInterCodeContext* const function = tZORInterCodeContext::AsCallableFunction(member.Object);
    if (!function) return false;
    ZORExecuteBody(*function, ZORMemberThis(member, chosen), args, count, result, 0);
    return true;
}

// obj.name(args) on one object of a calld, offering `chosen` as this-context, when it is not a
// script function in a plain object (CallNamedMember). On a plain object or a class object,
// whose named calls are those of a plain object, the call site's cache finds the member, and a
// script function or a native method in it runs at once, without the layers of FuncCall in
// between; anything else goes through FuncCall.
[[gnu::noinline]] tZORResult CallOtherNamedMember(iZORDispatch2* object, iZORDispatch2* chosen,
                                                  tZORMemberCache& cache, tZORStringBlock* name,
                                                  tZORVariant* result, int32_t count,
                                                  tZORVariant** args) {
    tZORCustomObject* holder = tZORCustomObject::AsPlainObject(object);
    if (!holder) holder = tZORNativeClass::AsClassObject(object);
    if (!holder)
        return object->FuncCall(0, name->BlockText(), &name->Hint, result, count, args, chosen);
    const tZORVariant* const value = holder->CachedMemberValue(name, cache);
    if (RunMemberFunction(value, chosen, args, count, result)) return ZOR_OK;
    iZORDispatch2* const valueObject =
        value && value->IsObject() ? value->AsObjectClosure().Object : nullptr;
    if (valueObject && &typeid(*valueObject) == &typeid(tZORNativeClassMethod)) {
        const tZORVariant held(*value); // the method may drop the member holding it
        const tZORObjectClosure& method = held.AsObjectClosure();
        return static_cast<tZORNativeClassMethod*>(method.Object)
            ->tZORNativeClassMethod::FuncCall(0, nullptr, nullptr, result, count, args,
                                              ZORMemberThis(method, chosen));
    }
    return holder->CachedFuncCall(0, name, cache, result, count, args, chosen);
}

// obj.name(args) on one object of a calld: a script function in a plain object's member runs
// at once, in the loop's own code; every other call goes out of line.
[[gnu::always_inline]] inline tZORResult
CallNamedMember(iZORDispatch2* object, iZORDispatch2* chosen, tZORMemberCache& cache,
                tZORStringBlock* name, tZORVariant* result, int32_t count, tZORVariant** args) {
    tZORCustomObject* const plain = tZORCustomObject::AsPlainObject(object);
    if (plain &&
        RunMemberFunction(plain->CachedMemberValue(name, cache), chosen, args, count, result))
        return ZOR_OK;
    return CallOtherNamedMember(object, chosen, cache, name, result, count, args);
}

// Fills a new frame: the name-lookup object, this, the scratch register, the parameters and
// the rest array.
// Code running on the global object itself looks names up in it directly: a proxy over
// (global, global) would ask the same object the same question.
[[gnu::always_inline]] inline void SetUpFrame(tZORInterCodeContext& context, tFrame& frame,
                                              iZORDispatch2* objthis, iZORDispatch2* global,
                                              tZORVariant** args, int32_t argc) {
    // The global object is gone only during tear-down (finalizers run then): names are looked
    // up in this alone, or fail cleanly as null accesses.
    if (objthis && global && objthis != global) {
        frame.SetLookupProxy(objthis, global);
    } else if (objthis) {
        RebuildObject(frame.Register(-2), objthis, objthis);
    } else {
        RebuildObject(frame.Register(-2), global, global);
    }
    RebuildObject(frame.Register(-1), objthis, objthis);
    frame.Register(0).Clear();
    const int32_t declared = context.ParameterCount();
    for (int32_t i = 0; i < declared; ++i) {
        tZORVariant& parameter = frame.Register(-3 - i);
        if (i < argc)
            Rebuild(parameter, *args[i]);
        else
            parameter.Clear();
    }
    const int32_t rest = context.RestParameterIndex();
    if (rest < 0) return;
    const tZORObjectRef<> array = NewArrayObject();
    frame.Register(-3 - rest).SetObject(array.Get(), array.Get());
    for (int32_t i = rest; i < argc; ++i)
        ZORThrowFromResult(array->MemberSetByIndex(0, i - rest, args[i], array.Get()));
}

// ZORExecuteBody on a fresh native stack; kept apart so the common path stays a plain call.
[[gnu::noinline]] void ExecuteBodyOnFreshStack(tZORInterCodeContext& context,
                                               iZORDispatch2* objthis, tZORVariant** args,
                                               int32_t argc, tZORVariant* result, int32_t start);

} // namespace

bool ZORIsFrameRegister(const tZORInterCodeContext& context, int32_t operand) {
    const int32_t number = ZORDecodeRegister(operand);
    return operand % ZORVariantScale == 0 && number >= -NegativeRegisterCount(context) &&
           number <= context.MaxRegisterCount();
}

bool ZORIsDataConstant(const tZORInterCodeContext& context, int32_t operand) {
    return operand % ZORVariantScale == 0 && operand >= 0 &&
           ZORDecodeConstant(operand) < context.DataCount();
}

// Sets up the frame of one activation and runs the interpreter loop from `start` until a ret or
// extry outside every try block; inside one, a ret or extry leaves the innermost try block. The
// activation holds a reference to the running context. Dispatch is computed goto where the
// compiler has it, else a switch (ZOR2_SWITCH_DISPATCH).
void ZORExecuteBody(tZORInterCodeContext& context, iZORDispatch2* objthis, tZORVariant** args,
                    int32_t argc, tZORVariant* result, int32_t start) {
    const tZORObjectRef<tZORInterCodeContext> running =
        tZORObjectRef<tZORInterCodeContext>::Share(&context);
    if (__builtin_expect(ZORStackIsLow(), 0))
        return ExecuteBodyOnFreshStack(context, objthis, args, argc, result, start);
    tDepthGuard depth;
    tZORRunLimits::tChargeScope charged;
    if (__builtin_expect(!ZORChargedLimits, 0)) charged.Charge(LimitsOf(context));
    tZORRunLimits::ChargeStep();
    const int32_t negative = NegativeRegisterCount(context);
    iZORDispatch2* const global = context.Block()->GlobalObject();
    tFrame frame(negative, negative + context.MaxRegisterCount() + 1);
    SetUpFrame(context, frame, objthis, global, args, argc);
    const int32_t* const code = context.ExecutionCode(); // before the caches: it makes them
    const tZORActivation a{&context, frame.Base(), context.DataArea(),     args,
                           argc,     result,       CurrentActivation,      frame.LookupProxy(),
                           global,   code,         context.MemberCaches(), objthis};
    const tRunningScope innermost(a);
    const int32_t* ip = code + start;
    tZORVariant* const base = a.Base;
    iZORDispatch2* const self = a.Self;
    bool flag = false;
    int32_t tries = 0; // the try blocks this activation has entered and not left

// Operand accessors: the register or constant the instruction's word n names.
#define R(n)                                                                                       \
    (ZOR_ASSERT(ZORIsFrameRegister(context, ip[n]), "a register operand lies in the frame"),       \
     *ZOROperandVariant(base, ip[n]))
#define K(n)                                                                                       \
    (ZOR_ASSERT(ZORIsDataConstant(context, ip[n]), "a constant operand lies in the data"),         \
     *ZOROperandVariant(a.Data, ip[n]))

#if defined(__GNUC__) && !defined(ZOR2_SWITCH_DISPATCH)
    // Indexed by opcode: the table lists the opcodes in code order (checked below).
    // Every word the loop can reach in the execution form is in range; only where it starts
    // is checked.
    static void* const labels[] = {
#define ZOR_OPCODE(code, Name, mnemonic, words, layout) &&op_##Name,
        ZOR_OPCODE_TABLE
#undef ZOR_OPCODE
#define ZOR_FUSED_OPCODE(Name) &&op_##Name,
            ZOR_FUSED_OPCODE_TABLE(ZOR_FUSED_OPCODE)
#undef ZOR_FUSED_OPCODE
    };
#define DISPATCH() goto* labels[*ip];
#define CASE(Name) op_##Name:
#define LOOP_BEGIN                                                                                 \
    if (static_cast<uint32_t>(*ip) >= static_cast<uint32_t>(ZORExecutionOpcodeCount))              \
        goto invalid;                                                                              \
    DISPATCH();
#define LOOP_END
#else
#define DISPATCH() continue
#define CASE(Name) case op##Name:
#define LOOP_BEGIN                                                                                 \
    for (;;) {                                                                                     \
        switch (*ip) {
#define LOOP_END                                                                                   \
    default: goto invalid;                                                                         \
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
        --tries;                                                                                   \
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
            CASE(Lnot) R(1) = int64_t{R(1).ToBoolean() ? 0 : 1};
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
            CASE(Bnot) ZORBitNot(R(1));
            NEXT(2);
            CASE(Chs) {
                tZORVariant& r = R(1);
                if (r.IsInteger())
                    r.SetIntegerUnchecked(
                        static_cast<int64_t>(0 - static_cast<uint64_t>(r.AsInteger())));
                else
                    ZORNegate(r);
                NEXT(2);
            }
            CASE(Num) R(1).ToNumberInPlace();
            NEXT(2);
            CASE(Int) R(1).ToIntegerInPlace();
            NEXT(2);
            CASE(Real) R(1).ToRealInPlace();
            NEXT(2);
            CASE(Str) R(1).ToStringInPlace();
            NEXT(2);
            CASE(Octet) R(1).ToOctetInPlace();
            NEXT(2);
            CASE(GPD) {
                tZORObjectClosure* target;
                tZORStringBlock* name;
                if (FastMember(R(2), K(3), target, name)) {
                    tZORVariant* const into = &R(1);
                    const tZORResult answer = ZORForTarget(
                        a, ip, *target, self,
                        [name, into](iZORDispatch2* object, iZORDispatch2* chosen,
                                     tZORMemberCache& cache) {
                            if (tZORCustomObject* plain = tZORCustomObject::AsPlainObject(object))
                                return plain->CachedMemberGet(0, name, cache, into, chosen);
                            if (tZORDictionaryObject* d =
                                    tZORDictionaryObject::AsDictionary(object))
                                return d->CachedKeyGet(name, cache, into, chosen);
                            return object->MemberGet(0, name->BlockText(), &name->Hint, into,
                                                     chosen);
                        });
                    if (answer.Failed()) ZORThrowFromResultSlow(answer, name->BlockText());
                } else {
                    ZORRunMemberInstruction(a, ip);
                }
                NEXT(4);
            }
            CASE(SPD) CASE(SPDE) CASE(SPDS) {
                tZORObjectClosure* target;
                tZORStringBlock* name;
                if (FastMember(R(1), K(2), target, name)) {
                    const uint32_t flags = *ip == opSPD    ? 0
                                           : *ip == opSPDE ? ZOR_MF_CREATE
                                                           : ZOR_MF_CREATE | ZOR_MF_DIRECT;
                    iZORDispatch2* const chosen = target->ChooseThis(self);
                    tZORCustomObject* const plain = tZORCustomObject::AsPlainObject(target->Object);
                    tZORResult answer =
                        plain ? plain->CachedMemberSet(flags, name, a.MemberCache(ip, 0), &R(3),
                                                       chosen)
                              : target->Object->MemberSetByBlock(flags, name, &R(3), chosen);
                    if (answer == ZOR_ERR_UNSUPPORTED)
                        answer = target->Object->MemberSet(flags, name->BlockText(), &name->Hint,
                                                           &R(3), chosen);
                    if (answer.Failed()) ZORThrowFromResultSlow(answer, name->BlockText());
                } else {
                    ZORRunMemberInstruction(a, ip);
                }
                NEXT(4);
            }
            // clang-format off
            CASE(IncPD) CASE(DecPD)
#define ZOR_FAMILY_MEMBER_D_CASES(familyBase, Name, ...) CASE(Name##PD)
            ZOR_BINARY_OPERATORS(ZOR_FAMILY_MEMBER_D_CASES)
#undef ZOR_FAMILY_MEMBER_D_CASES
            // clang-format on
            {
                // obj.name op= b through the object, the operator code from the opcode.
                tZORObjectClosure* target;
                tZORStringBlock* name;
                if (FastMember(R(2), K(3), target, name)) {
                    const bool step = *ip == opIncPD || *ip == opDecPD;
                    const uint32_t operatorCode = ZORMemberOperatorCode(*ip);
                    tZORVariant* const into = ip[1] ? &R(1) : nullptr;
                    const tZORVariant* const operand = step ? nullptr : &R(4);
                    const tZORResult answer = ZORForTarget(
                        a, ip, *target, self,
                        [operatorCode, name, into, operand](
                            iZORDispatch2* object, iZORDispatch2* chosen, tZORMemberCache& cache) {
                            if (tZORCustomObject* plain = tZORCustomObject::AsPlainObject(object))
                                return plain->CachedMemberOperate(operatorCode, name, cache, into,
                                                                  operand, chosen);
                            return object->MemberOperate(operatorCode, name->BlockText(),
                                                         &name->Hint, into, operand, chosen);
                        });
                    if (answer.Failed()) ZORThrowFromResultSlow(answer, name->BlockText());
                } else {
                    ZORRunMemberInstruction(a, ip);
                }
                NEXT(ZOROpcodeInfo(*ip).Words);
            }
            CASE(GPI) CASE(GPIS) {
                // An existing element of an array reached through itself, unless reading it
                // through an object it holds (a property in an element) is asked for.
                if (tZORArrayObject* array = ElementTarget(R(2), R(3), self)) {
                    const tZORVariant* const element =
                        array->ExistingElement(static_cast<int32_t>(R(3).AsInteger()));
                    if (element && (*ip == opGPIS || !ZORHoldsObject(*element))) {
                        R(1) = *element;
                        NEXT(4);
                    }
                }
                ZORRunMemberInstruction(a, ip);
                NEXT(4);
            }
            CASE(SPI) CASE(SPIE) CASE(SPIS) {
                if (tZORArrayObject* array = ElementTarget(R(1), R(2), self)) {
                    const int32_t index = static_cast<int32_t>(R(2).AsInteger());
                    if (array->ExistingElement(index)) {
                        array->StoreExistingElement(index, R(3));
                        NEXT(4);
                    }
                }
                ZORRunMemberInstruction(a, ip);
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
                if (!OperateOnElement(R(2), R(3), self, operatorCode, step ? nullptr : &R(4),
                                      a.ResultPlace(ip[1])))
                    ZORRunMemberInstruction(a, ip);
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
                ZORRunMemberInstruction(a, ip);
                NEXT(ZOROpcodeInfo(*ip).Words);
            }
            // clang-format off
            CASE(Typeof) CASE(Eval) CASE(Eexp) CASE(Chkins) CASE(Asc) CASE(Chr) CASE(Inv) CASE(Chkinv)
            CASE(Chgthis) CASE(Addci) CASE(Regmember) CASE(Debugger) {
                // clang-format on
                ZORRunValueInstruction(a, ip);
                NEXT(ZOROpcodeInfo(*ip).Words);
            }
            CASE(CallD) {
                tZORObjectClosure* target;
                tZORStringBlock* name;
                const int32_t count = ip[4];
                if (FastMember(R(2), K(3), target, name) &&
                    static_cast<uint32_t>(count) <= ZORLocalArgumentCount) {
                    tZORVariant* callArgs[ZORLocalArgumentCount];
                    for (int32_t i = 0; i < count; ++i)
                        callArgs[i] = &R(5 + i);
                    tZORVariant* const into = ip[1] ? &R(1) : nullptr;
                    const tZORResult answer = ZORForTarget(
                        a, ip, *target, self,
                        [name, into, count, &callArgs](iZORDispatch2* object, iZORDispatch2* chosen,
                                                       tZORMemberCache& cache) {
                            return CallNamedMember(object, chosen, cache, name, into, count,
                                                   callArgs);
                        });
                    if (answer.Failed()) ZORThrowFromResultSlow(answer, name->BlockText());
                    NEXT(5 + count);
                }
                ZORRunCallInstruction(a, ip);
                NEXT(ZORInstructionLength(ip));
            }
            CASE(Call) CASE(CallI) CASE(New) {
                ZORRunCallInstruction(a, ip);
                NEXT(ZORInstructionLength(ip));
            }
            CASE(Srv) if (a.Result)* a.Result = R(1);
            NEXT(2);
            CASE(Ret) CASE(Extry) {
                if (tries == 0) return;
                LEAVE_TRY_BLOCK();
                NEXT(1);
            }
            CASE(Entry) {
                const int32_t here = static_cast<int32_t>(ip - code);
                const int32_t catchPosition = static_cast<int32_t>(ZORJumpTarget(ip, ip[1]) - code);
                TryBlocks.push_back({here, catchPosition, ip[2]});
                ++tries;
                NEXT(3);
            }
            CASE(Throw) ZORRunThrowInstruction(a, ip);
            CASE(Global) R(1).SetObject(context.Block()->GlobalObject());
            NEXT(2);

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
                if (a.Result) *a.Result = R(1);
                if (tries == 0) return;
                LEAVE_TRY_BLOCK();
                NEXT(ZORSequenceWords(opSrv, opRet));
            }
            CASE(IncJmp) ZORIncrement(R(1));
            ip += ZORSequenceWords(opInc);
            JUMP_IF(true);
            CASE(DecJmp) ZORDecrement(R(1));
            ip += ZORSequenceWords(opDec);
            JUMP_IF(true);
            LOOP_END
        invalid:
            ZORThrowError(ZORInvalidOpecode);
        } catch (...) {
            ip = code + CatchException(a, tries, static_cast<int32_t>(ip - code));
        }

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
}

namespace {

void ExecuteBodyOnFreshStack(tZORInterCodeContext& context, iZORDispatch2* objthis,
                             tZORVariant** args, int32_t argc, tZORVariant* result, int32_t start) {
    auto body = [&] { ZORExecuteBody(context, objthis, args, argc, result, start); };
    ZORRunOnFreshStack([](void* argument) { (*static_cast<decltype(body)*>(argument))(); }, &body);
}

} // namespace

bool ZORIsRunning(const tZORInterCodeContext& context) {
    for (const tZORActivation* a = CurrentActivation; a; a = a->Caller)
        if (a->Context == &context) return true;
    return false;
}

int32_t ZORExecutionDepth() {
    return ExecutionDepth;
}
