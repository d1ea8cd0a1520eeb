// Opcodes, operand layouts and operand encoding shared by the code generator and the executor.
#pragma once

#include "vm/instruction_set.def"

#include <zor2/variant.h>

#include <cstdint>

// Operand layouts of the instructions; the written forms are listed in instruction_set.def.
enum class tZOROperandLayout : uint8_t {
    None,
    R,
    RR,
    RK,
    RCount,
    RKCount,
    Addr,
    AddrR,
    RMemberD,
    RMemberI,
    MemberDR,
    MemberIR,
    RMemberDR,
    RMemberIR,
    RRR,
    Call,
    CallD,
    CallI,
};

enum tZOROpcode : int32_t {
#define ZOR_OPCODE(code, Name, mnemonic, words, layout) op##Name = code,
    ZOR_OPCODE_TABLE
#undef ZOR_OPCODE
};

inline constexpr int32_t ZOROpcodeCount = 129;

// Static description of one opcode.
struct tZOROpcodeInfo {
    const char* Mnemonic;
    int32_t Words; // fixed length; calls add their argument list
    tZOROperandLayout Layout;
};

namespace zor_detail {
struct tZOROpcodeTable {
    tZOROpcodeInfo Entries[ZOROpcodeCount];
    int32_t Defined;
    constexpr tZOROpcodeTable() : Entries{}, Defined(0) {
#define ZOR_OPCODE(code, Name, mnemonic, words, layout)                                            \
    Entries[code] = {mnemonic, words, tZOROperandLayout::layout};                                  \
    ++Defined;
        ZOR_OPCODE_TABLE
#undef ZOR_OPCODE
    }
};
inline constexpr tZOROpcodeTable ZOROpcodes{};
static_assert(ZOROpcodes.Defined == ZOROpcodeCount, "every opcode below the count is defined once");
} // namespace zor_detail

inline bool ZORIsValidOpcode(int32_t word) {
    return word >= 0 && word < ZOROpcodeCount;
}
// The description of a valid opcode.
inline const tZOROpcodeInfo& ZOROpcodeInfo(int32_t opcode) {
    return zor_detail::ZOROpcodes.Entries[opcode];
}

// The four opcodes of an operator family, from its base opcode (opAdd, opSub, ...).
inline constexpr int32_t ZORFamilyMemberD(int32_t base) {
    return base + 1;
}
inline constexpr int32_t ZORFamilyMemberI(int32_t base) {
    return base + 2;
}
inline constexpr int32_t ZORFamilyProperty(int32_t base) {
    return base + 3;
}
inline constexpr int32_t ZORFamilyBase(int32_t opcode) {
    return opLor + (opcode - opLor) / 4 * 4;
}

// Operand encoding: registers and constants are stored pre-multiplied by the variant size, code
// addresses as byte distances (words x 4) from the start of the instruction holding them. These
// accessors are the only place the scaling is written.
inline constexpr int32_t ZORVariantScale = static_cast<int32_t>(sizeof(tZORVariant));
inline constexpr int32_t ZORCodeWordScale = static_cast<int32_t>(sizeof(int32_t));

inline constexpr int32_t ZOREncodeRegister(int32_t number) {
    return number * ZORVariantScale;
}
inline constexpr int32_t ZORDecodeRegister(int32_t word) {
    return word / ZORVariantScale;
}
inline constexpr int32_t ZOREncodeConstant(int32_t index) {
    return index * ZORVariantScale;
}
inline constexpr int32_t ZORDecodeConstant(int32_t word) {
    return word / ZORVariantScale;
}
inline constexpr int32_t ZOREncodeJump(int32_t wordDistance) {
    return wordDistance * ZORCodeWordScale;
}
inline constexpr int32_t ZORDecodeJump(int32_t word) {
    return word / ZORCodeWordScale;
}

// The variant a register or constant operand addresses, relative to a base.
inline tZORVariant* ZOROperandVariant(tZORVariant* base, int32_t word) {
    return reinterpret_cast<tZORVariant*>(reinterpret_cast<char*>(base) + word);
}
inline const tZORVariant* ZOROperandVariant(const tZORVariant* base, int32_t word) {
    return reinterpret_cast<const tZORVariant*>(reinterpret_cast<const char*>(base) + word);
}
// The instruction a jump operand reaches from the instruction at `code`.
inline const int32_t* ZORJumpTarget(const int32_t* code, int32_t word) {
    return reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(code) + word);
}

// Argument-list count words of call, calld, calli and new.
inline constexpr int32_t ZORArgumentsPassThrough = -1; // the running function's arguments
inline constexpr int32_t ZORArgumentsExpanded = -2;    // m, then m (kind, register) pairs
enum tZORArgumentKind : int32_t {
    argPlain = 0,       // one argument
    argSpreadArray = 1, // the elements of an Array
    argSpreadExtra = 2, // the running function's arguments beyond its named parameters
};

// How a call instruction's argument list is written after its count word.
enum class tZORArgumentList : uint8_t {
    None,        // not a call
    Registers,   // Count argument registers
    PassThrough, // the running function's arguments, no further words
    Expanded,    // Count (kind, register) pairs after the pair count
};

// One instruction decoded: what the executor, the execution form, the disassembler and the call
// path all read the same way.
struct tZORInstructionView {
    int32_t Length = 0; // words; 0 when the opcode is invalid or the instruction does not fit
    tZOROperandLayout Layout = tZOROperandLayout::None;
    tZORArgumentList Arguments = tZORArgumentList::None;
    int32_t Count = 0;        // Registers: argument registers; Expanded: pairs
    int32_t CountWord = 0;    // calls: the count word's offset from the opcode
    int32_t FirstOperand = 0; // calls: the offset of the first register or pair
};

// The count word of call instructions of an opcode (its offset from the opcode word): the
// number of argument registers that follow it, or ZORArgumentsPassThrough, or
// ZORArgumentsExpanded.
inline constexpr int32_t ZORCallCountWord(int32_t opcode) {
    return zor_detail::ZOROpcodes.Entries[opcode].Words - 1;
}

// Decodes the instruction at code[position] of code `size` words long, as if its opcode word
// were `opcode`.
inline tZORInstructionView ZORViewInstructionAs(int32_t opcode, const int32_t* code, int64_t size,
                                                int32_t position) {
    tZORInstructionView view;
    if (!ZORIsValidOpcode(opcode)) return view;
    const tZOROpcodeInfo& info = ZOROpcodeInfo(opcode);
    const int64_t left = size - position;
    if (info.Words > left) return view;
    view.Layout = info.Layout;
    const bool isCall = info.Layout == tZOROperandLayout::Call ||
                        info.Layout == tZOROperandLayout::CallD ||
                        info.Layout == tZOROperandLayout::CallI;
    if (!isCall) {
        view.Length = info.Words;
        return view;
    }
    view.CountWord = ZORCallCountWord(opcode);
    const int32_t count = code[position + view.CountWord];
    int64_t length = info.Words;
    if (count >= 0) {
        view.Arguments = tZORArgumentList::Registers;
        view.Count = count;
        view.FirstOperand = info.Words;
        length += count;
    } else if (count == ZORArgumentsPassThrough) {
        view.Arguments = tZORArgumentList::PassThrough;
    } else if (count == ZORArgumentsExpanded) {
        if (info.Words >= left || code[position + info.Words] < 0) return view;
        view.Arguments = tZORArgumentList::Expanded;
        view.Count = code[position + info.Words];
        view.FirstOperand = info.Words + 1;
        length += 1 + 2 * static_cast<int64_t>(view.Count);
    } else {
        return view;
    }
    if (length <= left) view.Length = static_cast<int32_t>(length);
    return view;
}

// Decodes the instruction at code[position] of code `size` words long.
inline tZORInstructionView ZORViewInstruction(const int32_t* code, int64_t size, int32_t position) {
    return ZORViewInstructionAs(code[position], code, size, position);
}

// Length in words of an instruction of committed code, which always fits.
inline int32_t ZORInstructionLength(const int32_t* code) {
    return ZORViewInstruction(code, INT32_MAX, 0).Length;
}
