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

inline constexpr int32_t ZOROpcodeCount = 128;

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
static_assert(ZOROpcodes.Defined == ZOROpcodeCount, "every opcode 0..127 is defined once");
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

// Length in words of the instruction at `code` (its opcode must be valid).
inline int32_t ZORInstructionLength(const int32_t* code) {
    const tZOROpcodeInfo& info = ZOROpcodeInfo(code[0]);
    const tZOROperandLayout layout = info.Layout;
    if (layout != tZOROperandLayout::Call && layout != tZOROperandLayout::CallD &&
        layout != tZOROperandLayout::CallI)
        return info.Words;
    const int32_t count = code[info.Words - 1];
    if (count >= 0) return info.Words + count;
    if (count == ZORArgumentsPassThrough) return info.Words;
    return info.Words + 1 + 2 * code[info.Words];
}
