// The state of one running activation, shared by the interpreter loop and its out-of-line steps.
#pragma once

#include "vm/instruction_set.h"

#include <zor2/variant.h>

#include <cstdint>

class tZORInterCodeContext;

struct tZORActivation {
    tZORInterCodeContext* Context;
    tZORVariant* Base;   // register %0
    const tZORVariant* Data; // the context's data area
    tZORVariant** Args;  // the caller's arguments
    int32_t Argc;
    tZORVariant* Result; // the caller's result place, or null
    const tZORActivation* Caller; // the activation this one runs inside, or null

    // The register a (pre-scaled) operand word names.
    tZORVariant& Register(int32_t operand) const { return *ZOROperandVariant(Base, operand); }
    // The data-area constant a (pre-scaled) operand word names.
    const tZORVariant& Constant(int32_t operand) const { return *ZOROperandVariant(Data, operand); }
    // A result operand: register %0 means no result is wanted.
    tZORVariant* ResultPlace(int32_t operand) const { return operand ? &Register(operand) : nullptr; }
    // The object in `this` (%-1), possibly null.
    iZORDispatch2* ThisObject() const {
        return Register(ZOREncodeRegister(-1)).ClosureValue().Object;
    }
};

// Out-of-line instructions of the interpreter loop; `ip` points at the instruction's opcode.
// Member access, member operators, typeof and delete of the d, i and p forms.
void ZORRunMemberInstruction(const tZORActivation& activation, const int32_t* ip);
// call, calld, calli and new.
void ZORRunCallInstruction(const tZORActivation& activation, const int32_t* ip);
// throw: raises the register's value as a script exception.
[[noreturn]] void ZORRunThrowInstruction(const tZORActivation& activation, const int32_t* ip);
// typeof, asc, chr, chkins, inv, chkinv, eval, eexp, chgthis, addci, regmember, debugger.
void ZORRunValueInstruction(const tZORActivation& activation, const int32_t* ip);

// The shared type name of a value's kind: "void", "Object", "String", "Octet", "Integer", "Real".
const tZORStringRef& ZORTypeNameOf(const tZORVariant& value);
