// The state of one running activation, shared by the interpreter loop and its out-of-line steps.
#pragma once

#include "objects/member_table.h"
#include "vm/instruction_set.h"
#include "vm/member_cache_table.h"

#include <zor2/variant.h>

#include <cstdint>

class tZORInterCodeContext;

// Debug checks of operand words: a register of the context's frame, a constant of its data area.
bool ZORIsFrameRegister(const tZORInterCodeContext& context, int32_t operand);
bool ZORIsDataConstant(const tZORInterCodeContext& context, int32_t operand);

// Explicit argument registers a call can pass without a heap array.
inline constexpr int32_t ZORLocalArgumentCount = 20;

struct tZORActivation {
    tZORInterCodeContext* Context;
    tZORVariant* Base;       // register %0
    const tZORVariant* Data; // the context's data area
    // The caller's arguments: a list of pointers, or, for a call made in the interpreter loop,
    // the operand words of the caller's argument registers (ArgWords on the caller's Base),
    // listed in ArgumentSlots when the list is first asked for (Arguments).
    mutable tZORVariant** Args;
    int32_t Argc;
    const int32_t* ArgWords;
    tZORVariant* Result;          // the caller's result place, or null
    tZORActivation* Caller;       // the activation this one runs inside, or null
    iZORDispatch2* Lookup;        // the frame's name-lookup proxy (in %-2), or null
    iZORDispatch2* Global;        // the global object
    const int32_t* Code;          // the context's execution form, positioned as its code
    tZORMemberCacheTable* Caches; // the context's member caches
    iZORDispatch2* Self;          // the object in `this` (%-1), possibly null
    // Where the argument pointers of a call made in the loop are listed when asked for.
    mutable tZORVariant* ArgumentSlots[ZORLocalArgumentCount];

    // Argument i (below Argc).
    tZORVariant& Argument(int32_t i) const {
        return Args ? *Args[i] : *ZOROperandVariant(Caller->Base, ArgWords[i]);
    }
    // The list of the arguments' pointers.
    tZORVariant** Arguments() const {
        if (!Args) {
            for (int32_t i = 0; i < Argc; ++i)
                ArgumentSlots[i] = ZOROperandVariant(Caller->Base, ArgWords[i]);
            Args = ArgumentSlots;
        }
        return Args;
    }

    // The register a (pre-scaled) operand word names.
    tZORVariant& Register(int32_t operand) const {
        ZOR_ASSERT(ZORIsFrameRegister(*Context, operand), "a register operand lies in the frame");
        return *ZOROperandVariant(Base, operand);
    }
    // The data-area constant a (pre-scaled) operand word names.
    const tZORVariant& Constant(int32_t operand) const {
        ZOR_ASSERT(ZORIsDataConstant(*Context, operand), "a constant operand lies in the data");
        return *ZOROperandVariant(Data, operand);
    }
    // A result operand: register %0 means no result is wanted.
    tZORVariant* ResultPlace(int32_t operand) const {
        return operand ? &Register(operand) : nullptr;
    }
    // Cache n of the member instruction at ip (see tZORMemberCacheTable).
    tZORMemberCache& MemberCache(const int32_t* ip, int32_t n) const {
        return Caches->At(static_cast<int32_t>(ip - Code), n);
    }
};

// Runs operation(object, thisContext, cache) for a member access of the instruction at ip on
// the object of a target closure, offering the this-context chosen as for every member access
// (self is the object in `this`). The frame's own name-lookup proxy is looked through as the
// proxy itself does it: `this` first, then the global object when `this` has no such member.
// Each object asked gets its own cache: the instruction's first word, then its second.
template <class F>
tZORResult ZORForTarget(const tZORActivation& a, const int32_t* ip, const tZORObjectClosure& target,
                        iZORDispatch2* self, F&& operation) {
    iZORDispatch2* const chosen = target.ChooseThis(self);
    if (target.Object != a.Lookup) return operation(target.Object, chosen, a.MemberCache(ip, 0));
    const tZORResult first = operation(self, chosen, a.MemberCache(ip, 0));
    if (first != ZOR_ERR_NO_MEMBER || a.Global == self || !a.Global) return first;
    return operation(a.Global, chosen, a.MemberCache(ip, 1));
}

namespace zor_detail {
struct tZORMemberOperatorCodes {
    uint32_t Code[ZOROpcodeCount] = {};
    constexpr tZORMemberOperatorCodes() {
#define ZOR_FAMILY_CODES(familyBase, Name, mnemonic, operatorCode, ...)                            \
    for (int32_t form = 0; form < 4; ++form)                                                       \
        Code[familyBase + form] = operatorCode;
        ZOR_BINARY_OPERATORS(ZOR_FAMILY_CODES)
#undef ZOR_FAMILY_CODES
        for (int32_t opcode : {opIncPD, opIncPI, opIncP})
            Code[opcode] = ZOR_OP_INC;
        for (int32_t opcode : {opDecPD, opDecPI, opDecP})
            Code[opcode] = ZOR_OP_DEC;
    }
};
inline constexpr tZORMemberOperatorCodes ZORMemberOperatorCodes{};
} // namespace zor_detail

// The MemberOperate operator code of a member-operator opcode: the pd, pi and p forms of the
// operator families and of inc and dec.
inline uint32_t ZORMemberOperatorCode(int32_t opcode) {
    return zor_detail::ZORMemberOperatorCodes.Code[opcode];
}

// Out-of-line instructions of the interpreter loop; `ip` points at the instruction's opcode.
// Member access, member operators, typeof and delete of the d, i and p forms.
void ZORRunMemberInstruction(const tZORActivation& activation, const int32_t* ip);
// call, calld, calli and new.
void ZORRunCallInstruction(const tZORActivation& activation, const int32_t* ip);
// A calld with up to ZORLocalArgumentCount argument registers on an object target with a
// non-empty name constant, when the loop does not run it as a call of a script function.
void ZORRunNamedCall(const tZORActivation& activation, const int32_t* ip,
                     const tZORObjectClosure& target, tZORStringBlock* name);
// newlit: the object of an array or dictionary literal (executor_literals.cpp).
void ZORRunLiteralInstruction(const tZORActivation& activation, const int32_t* ip);
// throw: raises the register's value as a script exception.
[[noreturn]] void ZORRunThrowInstruction(const tZORActivation& activation, const int32_t* ip);
// typeof, chkins, inv, chkinv, eval, eexp, chgthis, addci, regmember, debugger.
void ZORRunValueInstruction(const tZORActivation& activation, const int32_t* ip);
// The first run of an instruction marked to wait for its second run before it has caches
// (executor_first_runs.cpp); answers its length.
int32_t ZORRunMarkedInstructionFirstTime(const tZORActivation& activation, const int32_t* ip);

// The shared type name of a value's kind: "void", "Object", "String", "Octet", "Integer", "Real".
const tZORStringRef& ZORTypeNameOf(const tZORVariant& value);
