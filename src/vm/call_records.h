// Call records: one per running activation, kept on a stack of this thread, with the frame of
// registers, the name-lookup proxy and, while a call it made runs in the same interpreter loop,
// where the activation goes on.
#pragma once

#include "compiler/script_block.h"
#include "library/array.h"
#include "objects/object_proxy.h"
#include "vm/activation.h"
#include "vm/code_context.h"
#include "vm/executor.h"
#include "vm/register_pool.h"
#include "vm/run_limits.h"

#include <zor2/exceptions.h>

#include <cstdint>
#include <new>
#include <utility>

struct tZORCallRecord : tZORActivation {
    tZORVariant* Block; // the frame's registers, Count of them
    int32_t Count;
    bool HoldsPool; // the outermost activation holds a use of the register pool
    bool Entry;     // entered from native code: the loop run for it ends with it
    int32_t Tries;  // the try blocks it has entered and not left
    // While a call made in the loop runs: the call instruction, where to go on after it, and
    // the loop's condition flag.
    bool Flag;
    const int32_t* CallIp;
    const int32_t* ResumeIp;
    alignas(tZORObjectProxy) unsigned char ProxyStorage[sizeof(tZORObjectProxy)];

    tZORVariant& NumberedRegister(int32_t number) const {
        return *ZOROperandVariant(Base, ZOREncodeRegister(number));
    }
    tZORObjectProxy* Proxy() {
        return std::launder(reinterpret_cast<tZORObjectProxy*>(ProxyStorage));
    }
};

// The records of this thread, indexed by nesting depth: ZORMaxExecutionDepth + 1 of them, so
// the record after the innermost always exists; null until the first activation.
inline constinit thread_local tZORCallRecord* ZORCallRecords = nullptr;
// Activations running on this thread, over all its engines.
inline constinit thread_local int32_t ZORCallDepth = 0;
// The innermost running activation; each links to the one it runs inside.
inline constinit thread_local tZORActivation* ZORInnermostActivation = nullptr;

void ZORAllocateCallRecords();

// Where the next activation's record goes; its argument slots may be filled before it starts.
inline tZORCallRecord& ZORNextCallRecord() {
    return ZORCallRecords[ZORCallDepth];
}

namespace zor_detail {

// Replaces a register's stale content by building the new value in place; a plain assignment
// would go through a temporary and a swap, which costs a store-forwarding stall per register.
template <class... A> void Rebuild(tZORVariant& r, A&&... value) {
    r.Clear();
    new (&r) tZORVariant(std::forward<A>(value)...);
}

// Makes a register the object value (object, objthis). A register left by an earlier activation
// holding exactly that already has the right references (common in recursion).
void RebuildObjectSlow(tZORVariant& r, iZORDispatch2* object, iZORDispatch2* objthis);
[[gnu::always_inline]] inline void RebuildObject(tZORVariant& r, iZORDispatch2* object,
                                                 iZORDispatch2* objthis) {
    if (r.IsObject() && r.AsObjectClosure().Object == object &&
        r.AsObjectClosure().ObjThis == objthis)
        return;
    RebuildObjectSlow(r, object, objthis);
}

// Registers of a frame below %0: the variables, `this` and the lookup register.
inline int32_t NegativeRegisterCount(const tZORInterCodeContext& context) {
    return context.VariableRegisterOffset() + context.VariableReserveCount();
}

// Fills a new frame: the name-lookup object, this, the scratch register, the parameters and
// the rest array. Code running on the global object itself looks names up in it directly: a
// proxy over (global, global) would ask the same object the same question. Code that looks no
// bare name up gets no proxy. The arguments are listed by pointers (args) or, for a call made
// in the loop, by the caller's operand words (argWords on argBase).
[[gnu::always_inline]] inline void SetUpFrame(tZORInterCodeContext& context, tZORCallRecord& r,
                                              iZORDispatch2* objthis, tZORVariant** args,
                                              const int32_t* argWords, tZORVariant* argBase,
                                              int32_t argc) {
    iZORDispatch2* const global = r.Global;
    tZORVariant* const base = r.Base;
    // The global object is gone only during tear-down (finalizers run then): names are looked
    // up in this alone, or fail cleanly as null accesses.
    if (objthis && global && objthis != global && context.LooksUpNames()) {
        // %-1 keeps this alive for the frame, the script block its global object.
        // The proxy's type is known here, so its count (which does nothing) costs no call.
        tZORObjectProxy* const lookup = new (r.ProxyStorage) tZORObjectProxy(objthis, global);
        r.Lookup = lookup;
        Rebuild(base[-2], lookup);
    } else {
        RebuildObject(base[-2], objthis ? objthis : global, objthis ? objthis : global);
    }
    RebuildObject(base[-1], objthis, objthis);
    base[0].Clear();
    // Parameter i is register %-(3 + i).
    tZORVariant* const parameters = base - 3;
    const int32_t declared = context.ParameterCount();
    for (int32_t i = 0; i < declared; ++i) {
        if (i >= argc)
            parameters[-i].Clear();
        else if (argWords)
            Rebuild(parameters[-i], *ZOROperandVariant(argBase, argWords[i]));
        else
            Rebuild(parameters[-i], *args[i]);
    }
    const int32_t rest = context.RestParameterIndex();
    if (rest < 0) return;
    const tZORObjectRef<> array = NewArrayObject();
    parameters[-rest].SetObject(array.Get(), array.Get());
    for (int32_t i = rest; i < argc; ++i)
        ZORThrowFromResult(array->MemberSetByIndex(0, i - rest, &r.Argument(i), array.Get()));
}

} // namespace zor_detail

// Ends the innermost activation: it is no longer running, its frame goes back to the pool and
// its reference to the context is dropped. A context invalidated while it ran frees its code
// only when its last activation has ended.
// A call made in the loop (not an entry) never holds the pool.
template <bool mayHoldPool = true> inline void ZORLeaveActivation(tZORCallRecord& r) noexcept {
    ZORInnermostActivation = r.Caller;
    tZORInterCodeContext& context = *r.Context;
    if (__builtin_expect(context.IsInvalidated(), 0) && !ZORIsRunning(context))
        context.ReleaseRunTimeParts();
    // A lookup register holding the frame's proxy is cleared before the proxy goes. The proxy
    // is not counted, so the register just forgets it: its release would do nothing. Code only
    // reads the lookup register.
    const bool proxy = r.Lookup;
    if (proxy) {
        tZORVariant& lookup = r.NumberedRegister(-2);
        ZOR_ASSERT(lookup.IsObject() && lookup.AsObjectClosure().Object == r.Lookup,
                   "the lookup register still holds the frame's proxy");
        new (&lookup) tZORVariant();
    }
    FreeRegisters(r.Count, r.Block);
    if (mayHoldPool && __builtin_expect(r.HoldsPool, 0)) ReleasePool();
    if (proxy) r.Proxy()->~tZORObjectProxy();
    --ZORCallDepth;
    context.Release();
}

namespace zor_detail {
// Starts the activation in record r (the one after the innermost; for an entry from native
// code, the innermost may be none).
template <bool entry>
[[gnu::always_inline]] inline tZORCallRecord*
EnterActivation(tZORCallRecord& r, tZORInterCodeContext& context, iZORDispatch2* objthis,
                tZORVariant** args, const int32_t* argWords, tZORVariant* argBase, int32_t argc,
                tZORVariant* result) {
    if (__builtin_expect(ZORCallDepth >= ZORMaxExecutionDepth, 0)) ZORThrowError(ZORStackOverflow);
    tZORRunLimits::ChargeStep();
    // Only functions are called in the loop.
    ZOR_ASSERT(entry || context.VariableRegisterOffset() == 2,
               "a call in the loop runs a function");
    const int32_t negative =
        entry ? NegativeRegisterCount(context) : 2 + context.VariableReserveCount();
    const int32_t count = negative + context.MaxRegisterCount() + 1;
    r.HoldsPool = entry && !ZORInnermostActivation;
    if (__builtin_expect(r.HoldsPool, 0)) AcquirePool();
    try {
        r.Block = AllocateRegisters(count);
    } catch (...) {
        if (r.HoldsPool) ReleasePool();
        throw;
    }
    context.AddRef();
    ++ZORCallDepth;
    r.Context = &context;
    r.Count = count;
    r.Base = r.Block + negative;
    r.Entry = entry;
    r.Tries = 0;
    r.Args = args;
    r.Argc = argc;
    r.ArgWords = argWords;
    r.Result = result;
    r.Caller = entry ? ZORInnermostActivation : &r - 1;
    r.Lookup = nullptr;
    r.Global = context.Block()->GlobalObject();
    r.Self = objthis;
    ZORInnermostActivation = &r;
    try {
        SetUpFrame(context, r, objthis, args, argWords, argBase, argc);
        r.Code = context.ExecutionCode(); // before the caches: it makes them
        r.Caches = context.MemberCaches();
        r.Data = context.DataArea();
    } catch (...) {
        ZORLeaveActivation(r);
        throw;
    }
    return &r;
}
} // namespace zor_detail

// Starts an activation of `context` on objthis (possibly null) for native code and answers its
// record: charges its step, sets up its frame and makes its code ready to run. Nesting beyond
// the bound raises ZORStackOverflow before anything is done. The arguments and the result
// place stay where the caller keeps them until the activation ends.
inline tZORCallRecord* ZOREnterActivation(tZORInterCodeContext& context, iZORDispatch2* objthis,
                                          tZORVariant** args, int32_t argc, tZORVariant* result) {
    if (__builtin_expect(!ZORCallRecords, 0)) ZORAllocateCallRecords();
    return zor_detail::EnterActivation<true>(ZORNextCallRecord(), context, objthis, args, nullptr,
                                             nullptr, argc, result);
}

// Starts the activation of a call the innermost activation `caller` makes in the loop, as
// ZOREnterActivation does: with a list of argument pointers, or (argWords) with the caller's
// registers the operand words name.
[[gnu::always_inline]] inline tZORCallRecord*
ZOREnterCall(tZORCallRecord& caller, tZORInterCodeContext& context, iZORDispatch2* objthis,
             tZORVariant** args, const int32_t* argWords, int32_t argc, tZORVariant* result) {
    ZOR_ASSERT(&caller + 1 == &ZORNextCallRecord(), "calls in the loop are made by the innermost");
    return zor_detail::EnterActivation<false>(*(&caller + 1), context, objthis, args, argWords,
                                              caller.Base, argc, result);
}
