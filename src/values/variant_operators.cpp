// Operator rules for every combination of kinds, and the operator-code dispatcher.
#include "values/variant_operators.h"

#include "values/floating_point.h"
#include "values/operator_table.def"
#include "values/string_block.h"
#include "values/text_format.h"

#include <zor2/exceptions.h>

#include <cstring>
#include <iterator>
#include <string_view>

namespace {

using zor_operator_detail::Wrap;

// The value as an integer or a real: void 0, strings as they read (0 when they do not), objects
// and octets a conversion error naming "int/real".
tZORVariant NumberOf(const tZORVariant& value) {
    // Numbers come back unchanged. Other kinds are converted in a copy, so a conversion that
    // throws leaves the caller's operand as it was.
    if (value.IsInteger() || value.IsReal()) return value;
    tZORVariant number = value;
    number.ToNumberInPlace();
    return number;
}

// Takes only an integer or a real, as NumberOf yields: AsReal is read with no check for another
// kind.
double RealOf(const tZORVariant& number) {
    return number.IsInteger() ? static_cast<double>(number.AsInteger()) : number.AsReal();
}

// Integer arithmetic when both operands are integers after ToNumber, else real arithmetic.
template <class IntegerOp, class RealOp>
void Arithmetic(tZORVariant& a, const tZORVariant& b, IntegerOp integerOp, RealOp realOp) {
    // Both operands are converted before a is written, so an error from b leaves a intact and a
    // may be the same variant as b. "5" - 2 gives the integer 3, "5.5" - 2 the real 3.5.
    tZORVariant x = NumberOf(a);
    tZORVariant y = NumberOf(b);
    // The integers go in as unsigned because signed overflow is undefined in C++, while unsigned
    // arithmetic wraps and has the same low 64 bits.
    if (x.IsInteger() && y.IsInteger())
        a = integerOp(static_cast<uint64_t>(x.AsInteger()), static_cast<uint64_t>(y.AsInteger()));
    else
        a = realOp(RealOf(x), RealOf(y));
}

template <class IntegerOp>
void IntegerOperation(tZORVariant& a, const tZORVariant& b, IntegerOp op) {
    int64_t x = a.ToInteger();
    int64_t y = b.ToInteger();
    a = op(x, y);
}

// A null block is the empty string, so it views as zero units.
std::u16string_view View(const tZORStringBlock* block) {
    return block ? std::u16string_view(block->BlockText(), block->Length) : std::u16string_view();
}

// Appends n units to a's non-empty string, in place when a is its block's only owner.
void AppendUnits(tZORVariant& a, const char16_t* text, int32_t n) {
    // The block is dereferenced unchecked, so callers must first rule out the null block of an
    // empty string.
    tZORStringBlock* block = a.AsStringBlock();
    if (block->RefCount == 0)
        block->AppendToBlock(text, n);
    else
        a = tZORVariant(ZORConcat(block->BlockText(), block->Length, text, n));
}

// Appends text to a's string.
void AppendToString(tZORVariant& a, const tZORStringRef& text) {
    if (text.IsEmpty()) return;
    if (!a.AsStringBlock())
        a = text;
    else
        AppendUnits(a, text.Text(), text.Length());
}

// Appends an integer's decimal form to a's string without making a string of it first.
void AppendInteger(tZORVariant& a, int64_t value) {
    char16_t digits[ZOR_DECIMAL_TEXT_ROOM];
    // The digits are written backwards from the end of the buffer, so the text runs from start to
    // the end: -42 fills the last three units and count is 3.
    const char16_t* const start = WriteDecimalText(value, std::end(digits));
    const int32_t count = static_cast<int32_t>(std::end(digits) - start);
    if (a.AsStringBlock())
        AppendUnits(a, start, count);
    else
        a = tZORVariant(tZORStringRef(start, count));
}

bool OctetsEqual(const tZOROctetBlock* a, const tZOROctetBlock* b) {
    // Equal pointers include two nulls. After the next check both blocks exist and can be read.
    if (a == b) return true;
    if (!a || !b) return false;
    return a->Length == b->Length && std::memcmp(a->Data, b->Data, a->Length) == 0;
}

} // namespace

void ZORAddSlow(tZORVariant& a, const tZORVariant& b) {
    // The string cases come first, so one string operand turns the addition into concatenation: 1
    // + "2" gives "12", although "5" - 2 subtracts.
    bool aString = a.IsString(), bString = b.IsString();
    if (aString && bString) {
        AppendToString(a, tZORStringRef::Share(b.AsStringBlock()));
    } else if (aString && b.IsInteger()) {
        AppendInteger(a, b.AsInteger());
    } else if (aString) {
        AppendToString(a, b.ToString());
    } else if (bString) {
        a = a.ToString() + tZORStringRef::Share(b.AsStringBlock());
    } else if (a.IsOctet() && b.IsOctet()) {
        a = tZORVariant::AdoptOctet(tZOROctetBlock::Concat(a.AsOctet(), b.AsOctet()));
    } else if (a.IsInteger() && b.IsInteger()) {
        a.SetIntegerUnchecked(Wrap(static_cast<uint64_t>(a.AsInteger()) + b.AsInteger()));
    } else if (a.IsVoid() && (b.IsInteger() || b.IsReal())) {
        // Void is neutral beside a number and the number keeps its kind: void + 3 is the integer
        // 3. The next condition leaves a untouched for 3 + void.
        a = b;
    } else if (!(b.IsVoid() && (a.IsInteger() || a.IsReal()))) {
        // What remains is added as reals, such as an integer with a real. Void + void also ends
        // here, so its result is a real, not an integer.
        double x = a.ToReal();
        a = x + b.ToReal();
    }
}

void ZORSubSlow(tZORVariant& a, const tZORVariant& b) {
    Arithmetic(
        a, b, [](uint64_t x, uint64_t y) { return Wrap(x - y); },
        [](double x, double y) { return x - y; });
}

void ZORMulSlow(tZORVariant& a, const tZORVariant& b) {
    Arithmetic(
        a, b, [](uint64_t x, uint64_t y) { return Wrap(x * y); },
        [](double x, double y) { return x * y; });
}

void ZORDiv(tZORVariant& a, const tZORVariant& b) {
    if (ZORIsNumber(a) && ZORIsNumber(b)) { // as ToReal converts them, without its calls
        // This path skips ToReal, so it makes this call itself, ahead of a division whose divisor
        // may be zero. Two integers still divide as reals: 7 / 2 gives 3.5.
        ZORMaskFloatingPoint();
        a = RealOf(a) / RealOf(b);
        return;
    }
    double x = a.ToReal();
    a = x / b.ToReal();
}

void ZORIntDivSlow(tZORVariant& a, const tZORVariant& b) {
    int64_t x = a.ToInteger();
    int64_t y = b.ToInteger();
    // Both operands are already converted, so an operand that cannot become an integer is reported
    // before a zero divisor. ZORModSlow tests the divisor before it converts a.
    if (y == 0) ZORThrowVariantError(ZORDivideByZero);
    a = y == -1 ? Wrap(0 - static_cast<uint64_t>(x)) : x / y; // the minimum / -1 wraps
}

void ZORModSlow(tZORVariant& a, const tZORVariant& b) {
    int64_t y = b.ToInteger();
    if (y == 0) ZORThrowVariantError(ZORDivideByZero);
    int64_t x = a.ToInteger();
    // Every integer leaves remainder 0 for -1, and computing the minimum % -1 would overflow.
    // Otherwise the remainder takes the sign of the dividend: -7 % 2 is -1.
    a = y == -1 ? int64_t{0} : x % y;
}

void ZORBitAndSlow(tZORVariant& a, const tZORVariant& b) {
    IntegerOperation(a, b, [](int64_t x, int64_t y) { return x & y; });
}

void ZORBitOrSlow(tZORVariant& a, const tZORVariant& b) {
    IntegerOperation(a, b, [](int64_t x, int64_t y) { return x | y; });
}

void ZORBitXorSlow(tZORVariant& a, const tZORVariant& b) {
    IntegerOperation(a, b, [](int64_t x, int64_t y) { return x ^ y; });
}

void ZORShiftLeftSlow(tZORVariant& a, const tZORVariant& b) {
    // The shift helpers are the ones the inline paths use, so converted operands follow the same
    // count rule: a count of -1 reads as 255 and shifts every bit out.
    IntegerOperation(a, b, ZORShiftedLeft);
}

void ZORShiftRightSlow(tZORVariant& a, const tZORVariant& b) {
    IntegerOperation(a, b, ZORShiftedRight);
}

void ZORShiftRightLogicalSlow(tZORVariant& a, const tZORVariant& b) {
    IntegerOperation(a, b, ZORShiftedRightLogical);
}

void ZORLogicalOr(tZORVariant& a, const tZORVariant& b) {
    // b is not converted when a is true, so a conversion error in b cannot surface then. The
    // result is the integer 1 or 0, not the deciding operand.
    a = int64_t{a.ToBoolean() || b.ToBoolean()};
}

void ZORLogicalAnd(tZORVariant& a, const tZORVariant& b) {
    // Here b is left unconverted when a is false.
    a = int64_t{a.ToBoolean() && b.ToBoolean()};
}

void ZORStepSlow(tZORVariant& a, int64_t step) {
    a.ToNumberInPlace(); // void and unreadable strings become 0
    // A step of -1 becomes the largest unsigned value, and adding that modulo 2^64 subtracts one.
    // The kind is tested after the conversion because a string may read as either: "2" steps to 3,
    // "1.5" to 2.5.
    if (a.IsInteger())
        a.SetIntegerUnchecked(Wrap(static_cast<uint64_t>(a.AsInteger()) + step));
    else
        a.SetRealUnchecked(a.AsReal() + static_cast<double>(step));
}

void ZORBitNot(tZORVariant& a) {
    a = ~a.ToInteger();
}

void ZORNegateSlow(tZORVariant& a) {
    a.ToNumberInPlace();
    // ZORNegate sends non-integers here, so calling it back for an integer takes its inline branch
    // and cannot recurse.
    if (a.IsInteger())
        ZORNegate(a);
    else
        a.SetRealUnchecked(-a.AsReal());
}

void ZORPlus(tZORVariant& a) {
    a.ToNumberInPlace();
}

void ZORCharacterCode(tZORVariant& a) {
    // The reference keeps the text available while a is overwritten. A character outside the basic
    // plane yields only its high surrogate.
    const tZORStringRef text = a.ToString();
    a = int64_t{text.IsEmpty() ? 0 : text.Text()[0]};
}

void ZORCharacterOfCode(tZORVariant& a) {
    // 65601 is 0x10041, so the mask leaves 0x41 and the result is "A"; 65536 leaves 0 and gives
    // the empty string.
    const char16_t unit = static_cast<char16_t>(a.ToInteger() & 0xFFFF);
    a = unit ? tZORStringRef(&unit, 1) : tZORStringRef();
}

void ZORLogicalNot(tZORVariant& a) {
    a = int64_t{!a.ToBoolean()};
}

bool ZOREqualsSlow(const tZORVariant& a, const tZORVariant& b) {
    // Values of one kind are compared without conversion. For objects only the object counts here,
    // while ZORStrictEqualsSlow also compares ObjThis.
    if (a.Type() == b.Type()) {
        switch (a.Type()) {
        case vtVoid: return true;
        case vtObject: return a.AsObjectClosure().Object == b.AsObjectClosure().Object;
        case vtString: return ZORBlocksEqual(a.AsStringBlock(), b.AsStringBlock());
        case vtOctet: return OctetsEqual(a.AsOctet(), b.AsOctet());
        case vtInteger: return a.AsInteger() == b.AsInteger();
        case vtReal: return a.AsReal() == b.AsReal();
        }
    }
    try {
        // A string makes the comparison textual: "1" equals 1, but "1.0" does not, since 1 reads
        // as "1".
        if (a.IsString() || b.IsString()) return a.ToString() == b.ToString();
        // Void equals a zero of either numeric kind, and no octet or object.
        if (a.IsVoid() || b.IsVoid()) {
            const tZORVariant& other = a.IsVoid() ? b : a;
            return (other.IsInteger() && other.AsInteger() == 0) ||
                   (other.IsReal() && other.AsReal() == 0.0);
        }
        double x = a.ToReal();
        return x == b.ToReal(); // NaN equals nothing, an infinity only itself
    } catch (const eZORVariantError&) {
        return false; // an octet or object that cannot meet the other kind is simply unequal
    }
}

bool ZORStrictEqualsSlow(const tZORVariant& a, const tZORVariant& b) {
    if (a.Type() != b.Type()) return false;
    switch (a.Type()) {
    case vtObject:
        return a.AsObjectClosure().Object == b.AsObjectClosure().Object &&
               a.AsObjectClosure().ObjThis == b.AsObjectClosure().ObjThis;
    case vtReal: return a.AsReal() == b.AsReal();
    default: return ZOREqualsSlow(a, b);
    }
}

bool ZORLessThanSlow(const tZORVariant& a, const tZORVariant& b) {
    // Two strings are ordered by UTF-16 units, so "10" < "9" holds, while "10" < 9 compares
    // numbers and does not. A NaN operand makes the result false.
    if (a.IsString() && b.IsString()) return View(a.AsStringBlock()) < View(b.AsStringBlock());
    if (a.IsInteger() && b.IsInteger()) return a.AsInteger() < b.AsInteger();
    double x = a.ToReal();
    return x < b.ToReal();
}

void ZORApplyOperator(tZORVariant& a, uint32_t opcode, const tZORVariant* b) {
    // The macro makes one case for each row of the operator table. Those cases dereference b, so
    // it may be null only for the increment and decrement codes.
    switch (opcode) {
#define ZOR_APPLY_CASE(base, Name, mnemonic, operatorCode, token, compoundToken, function, ...)    \
    case operatorCode: function(a, *b); break;
        ZOR_BINARY_OPERATORS(ZOR_APPLY_CASE)
#undef ZOR_APPLY_CASE
    case ZOR_OP_INC: ZORIncrement(a); break;
    case ZOR_OP_DEC: ZORDecrement(a); break;
    default: ZORThrowError(ZORInvalidOpecode);
    }
}
