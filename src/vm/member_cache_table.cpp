// Placing the member caches of a context's code.
#include "vm/member_cache_table.h"

#include "vm/instruction_set.h"

namespace {
constexpr int32_t CachesPerInstruction = 2;

// Instructions that name a member of an object, by a constant name or a key register.
constexpr bool HasMemberOperand(tZOROperandLayout layout) {
    switch (layout) {
    case tZOROperandLayout::RKCount:
    case tZOROperandLayout::RMemberD:
    case tZOROperandLayout::RMemberI:
    case tZOROperandLayout::MemberDR:
    case tZOROperandLayout::MemberIR:
    case tZOROperandLayout::RMemberDR:
    case tZOROperandLayout::RMemberIR:
    case tZOROperandLayout::CallD:
    case tZOROperandLayout::CallI: return true;
    default: return false;
    }
}

// Member instructions are at least as long as the table's stride, so each has its own entry.
constexpr bool MemberInstructionsFillAStride() {
    for (int32_t op = 0; op < ZOROpcodeCount; ++op) {
        const tZOROpcodeInfo& info = zor_detail::ZOROpcodes.Entries[op];
        if (HasMemberOperand(info.Layout) &&
            static_cast<uint32_t>(info.Words) < tZORMemberCacheTable::Stride)
            return false;
    }
    return true;
}
static_assert(MemberInstructionsFillAStride());
} // namespace

void tZORMemberCacheTable::Build(const int32_t* code, int32_t size) {
    int32_t slots = 0;
    int32_t position = 0;
    while (position < size) {
        const tZORInstructionView view = ZORViewInstruction(code, size, position);
        if (view.Length == 0) break;
        if (HasMemberOperand(view.Layout)) {
            if (FirstSlot_.empty()) FirstSlot_.assign(static_cast<size_t>(size) / Stride + 1, -1);
            FirstSlot_[static_cast<uint32_t>(position) / Stride] = slots;
            slots += CachesPerInstruction;
        }
        position += view.Length;
    }
    Slots_.assign(static_cast<size_t>(slots), tZORMemberCache{});
}
