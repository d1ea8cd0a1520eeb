// The language's operators on variants, with inline fast paths for integers and reals.
// Binary operators are compound assignments: the left operand is replaced by the result.
#pragma once

#include "values/string_block.h"

#include <zor2/variant.h>

#include <cstdint>

// Out-of-line rules, for every combination of kinds.
void ZORAddSlow(tZORVariant& a, const tZORVariant& b);
void ZORSubSlow(tZORVariant& a, const tZORVariant& b);
void ZORMulSlow(tZORVariant& a, const tZORVariant& b);
void ZORDiv(tZORVariant& a, const tZORVariant& b); // real division; by zero gives inf or NaN
void ZORIntDivSlow(tZORVariant& a, const tZORVariant& b);
void ZORModSlow(tZORVariant& a, const tZORVariant& b);
void ZORBitAndSlow(tZORVariant& a, const tZORVariant& b);
void ZORBitOrSlow(tZORVariant& a, const tZORVariant& b);
void ZORBitXorSlow(tZORVariant& a, const tZORVariant& b);
void ZORShiftLeftSlow(tZORVariant& a, const tZORVariant& b);
void ZORShiftRightSlow(tZORVariant& a, const tZORVariant& b);        // copies the sign bit
void ZORShiftRightLogicalSlow(tZORVariant& a, const tZORVariant& b); // fills with zeros
void ZORLogicalOr(tZORVariant& a, const tZORVariant& b);
void ZORLogicalAnd(tZORVariant& a, const tZORVariant& b);
void ZORStepSlow(tZORVariant& a, int64_t step); // increment (1) or decrement (-1)
void ZORBitNot(tZORVariant& a);
void ZORNegateSlow(tZORVariant& a);
void ZORPlus(tZORVariant& a); // to a number
void ZORLogicalNot(tZORVariant& a);
// "#": the code of the first UTF-16 unit of the string form, 0 for the empty string.
void ZORCharacterCode(tZORVariant& a);
// "$": the one-unit string of the low 16 bits of the integer; unit 0 gives the empty string.
void ZORCharacterOfCode(tZORVariant& a);
bool ZOREqualsSlow(const tZORVariant& a, const tZORVariant& b);       // ==
bool ZORStrictEqualsSlow(const tZORVariant& a, const tZORVariant& b); // ===
bool ZORLessThanSlow(const tZORVariant& a, const tZORVariant& b);

// Applies the MemberOperate operator code (ZOR_OP_BAND .. ZOR_OP_DEC) to a; b is ignored by
// ZOR_OP_INC and ZOR_OP_DEC. An unknown code throws ZORInvalidOpecode.
void ZORApplyOperator(tZORVariant& a, uint32_t opcode, const tZORVariant* b);

// Whether a value is an integer or a real: the operands the inline fast paths take.
inline bool ZORIsNumber(const tZORVariant& value) {
    return value.IsInteger() || value.IsReal();
}

namespace zor_operator_detail {
inline bool BothIntegers(const tZORVariant& a, const tZORVariant& b) {
    return a.IsInteger() && b.IsInteger();
}
inline bool BothReals(const tZORVariant& a, const tZORVariant& b) {
    return a.IsReal() && b.IsReal();
}
// Wrapping two's complement arithmetic.
inline int64_t Wrap(uint64_t value) {
    return static_cast<int64_t>(value);
}
} // namespace zor_operator_detail

// "-": integers wrap; a real flips its sign bit (0.0 becomes -0.0, NaN keeps its payload).
inline void ZORNegate(tZORVariant& a) {
    if (a.IsInteger())
        a.SetIntegerUnchecked(zor_operator_detail::Wrap(0 - static_cast<uint64_t>(a.AsInteger())));
    else
        ZORNegateSlow(a);
}

inline void ZORAdd(tZORVariant& a, const tZORVariant& b) {
    using namespace zor_operator_detail;
    if (BothIntegers(a, b))
        a.SetIntegerUnchecked(Wrap(static_cast<uint64_t>(a.AsInteger()) + b.AsInteger()));
    else if (BothReals(a, b))
        a.SetRealUnchecked(a.AsReal() + b.AsReal());
    else
        ZORAddSlow(a, b);
}

inline void ZORSub(tZORVariant& a, const tZORVariant& b) {
    using namespace zor_operator_detail;
    if (BothIntegers(a, b))
        a.SetIntegerUnchecked(Wrap(static_cast<uint64_t>(a.AsInteger()) - b.AsInteger()));
    else if (BothReals(a, b))
        a.SetRealUnchecked(a.AsReal() - b.AsReal());
    else
        ZORSubSlow(a, b);
}

inline void ZORMul(tZORVariant& a, const tZORVariant& b) {
    using namespace zor_operator_detail;
    if (BothIntegers(a, b))
        a.SetIntegerUnchecked(Wrap(static_cast<uint64_t>(a.AsInteger()) * b.AsInteger()));
    else if (BothReals(a, b))
        a.SetRealUnchecked(a.AsReal() * b.AsReal());
    else
        ZORMulSlow(a, b);
}

// Integer division and remainder; integers with a divisor other than 0 and -1 need no checks.
inline void ZORIntDiv(tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b) && static_cast<uint64_t>(b.AsInteger()) + 1 > 1)
        a.SetIntegerUnchecked(a.AsInteger() / b.AsInteger());
    else
        ZORIntDivSlow(a, b);
}

inline void ZORMod(tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b) && static_cast<uint64_t>(b.AsInteger()) + 1 > 1)
        a.SetIntegerUnchecked(a.AsInteger() % b.AsInteger());
    else
        ZORModSlow(a, b);
}

inline void ZORBitAnd(tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b))
        a.SetIntegerUnchecked(a.AsInteger() & b.AsInteger());
    else
        ZORBitAndSlow(a, b);
}

inline void ZORBitOr(tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b))
        a.SetIntegerUnchecked(a.AsInteger() | b.AsInteger());
    else
        ZORBitOrSlow(a, b);
}

inline void ZORBitXor(tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b))
        a.SetIntegerUnchecked(a.AsInteger() ^ b.AsInteger());
    else
        ZORBitXorSlow(a, b);
}

// Shift counts are the low 8 bits of the count; 64 and more shift every bit out.
inline int64_t ZORShiftedLeft(int64_t value, int64_t count) {
    unsigned bits = static_cast<uint8_t>(count);
    return bits < 64 ? zor_operator_detail::Wrap(static_cast<uint64_t>(value) << bits) : 0;
}
inline int64_t ZORShiftedRight(int64_t value, int64_t count) {
    unsigned bits = static_cast<uint8_t>(count);
    return value >> (bits < 64 ? bits : 63);
}
inline int64_t ZORShiftedRightLogical(int64_t value, int64_t count) {
    unsigned bits = static_cast<uint8_t>(count);
    return bits < 64 ? zor_operator_detail::Wrap(static_cast<uint64_t>(value) >> bits) : 0;
}

inline void ZORShiftLeft(tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b))
        a.SetIntegerUnchecked(ZORShiftedLeft(a.AsInteger(), b.AsInteger()));
    else
        ZORShiftLeftSlow(a, b);
}

inline void ZORShiftRight(tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b))
        a.SetIntegerUnchecked(ZORShiftedRight(a.AsInteger(), b.AsInteger()));
    else
        ZORShiftRightSlow(a, b);
}

inline void ZORShiftRightLogical(tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b))
        a.SetIntegerUnchecked(ZORShiftedRightLogical(a.AsInteger(), b.AsInteger()));
    else
        ZORShiftRightLogicalSlow(a, b);
}

inline void ZORIncrement(tZORVariant& a) {
    if (a.IsInteger())
        a.SetIntegerUnchecked(zor_operator_detail::Wrap(static_cast<uint64_t>(a.AsInteger()) + 1));
    else
        ZORStepSlow(a, 1);
}

inline void ZORDecrement(tZORVariant& a) {
    if (a.IsInteger())
        a.SetIntegerUnchecked(zor_operator_detail::Wrap(static_cast<uint64_t>(a.AsInteger()) - 1));
    else
        ZORStepSlow(a, -1);
}

inline bool ZOREquals(const tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b)) return a.AsInteger() == b.AsInteger();
    if (a.IsString() && b.IsString()) return ZORBlocksEqual(a.AsStringBlock(), b.AsStringBlock());
    return ZOREqualsSlow(a, b);
}

inline bool ZORStrictEquals(const tZORVariant& a, const tZORVariant& b) {
    if (a.Type() != b.Type()) return false;
    if (a.IsInteger()) return a.AsInteger() == b.AsInteger();
    if (a.IsString() && a.AsStringBlock() == b.AsStringBlock()) return true;
    return ZORStrictEqualsSlow(a, b);
}

// Two strings whose first units differ are ordered by them inline.
inline bool ZORLessThan(const tZORVariant& a, const tZORVariant& b) {
    if (zor_operator_detail::BothIntegers(a, b)) return a.AsInteger() < b.AsInteger();
    if (a.IsString() && b.IsString() && a.AsStringBlock() && b.AsStringBlock()) {
        const char16_t x = a.AsStringBlock()->BlockText()[0];
        const char16_t y = b.AsStringBlock()->BlockText()[0];
        if (x != y) return x < y;
    }
    return ZORLessThanSlow(a, b);
}

inline bool ZORGreaterThan(const tZORVariant& a, const tZORVariant& b) {
    return ZORLessThan(b, a);
}
