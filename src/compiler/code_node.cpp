// Constant folding of expression nodes, computed with the runtime's own operators.
#include "compiler/code_node.h"

#include "compiler/tokens.h"
#include "values/variant_operators.h"

#include <zor2/dispatch.h>

namespace {
// Operator code of a two-operand kind folded through ZORApplyOperator; 0 for other kinds.
uint32_t FoldedOperatorCode(int32_t kind) {
    switch (kind) {
    case tkLogicalOr: return ZOR_OP_LOR;
    case tkLogicalAnd: return ZOR_OP_LAND;
    case tkBitOr: return ZOR_OP_BOR;
    case tkBitXor: return ZOR_OP_BXOR;
    case tkBitAnd: return ZOR_OP_BAND;
    case tkShiftRight: return ZOR_OP_SAR;
    case tkShiftLeft: return ZOR_OP_SAL;
    case tkUnsignedShiftRight: return ZOR_OP_SR;
    case tkModulo: return ZOR_OP_MOD;
    case tkDivide: return ZOR_OP_DIV;
    case tkIntegerDivide: return ZOR_OP_IDIV;
    case tkMultiply: return ZOR_OP_MUL;
    case tkPlus: return ZOR_OP_ADD;
    case tkMinus: return ZOR_OP_SUB;
    default: return 0;
    }
}

bool Compare(int32_t kind, const tZORVariant& a, const tZORVariant& b) {
    switch (kind) {
    case tkNotEqual: return !ZOREquals(a, b);
    case tkEqual: return ZOREquals(a, b);
    case tkStrictNotEqual: return !ZORStrictEquals(a, b);
    case tkStrictEqual: return ZORStrictEquals(a, b);
    case tkLess: return ZORLessThan(a, b);
    case tkGreater: return ZORGreaterThan(a, b);
    case tkLessEqual: return !ZORGreaterThan(a, b);
    default: return !ZORLessThan(a, b); // ">="
    }
}

// "#": the code of the first UTF-16 unit of the string form, 0 for the empty string.
void CharacterCode(tZORVariant& a) {
    const tZORStringRef text = a.ToString();
    a = int64_t{text.Length() > 0 ? text.Text()[0] : 0};
}

// "$": the one-unit string of the low 16 bits of the integer; unit 0 gives the empty string.
void CharacterOfCode(tZORVariant& a) {
    const char16_t unit[2] = {static_cast<char16_t>(a.ToInteger() & 0xFFFF), 0};
    a = tZORVariant(unit);
}

bool IsFoldedUnary(int32_t kind) {
    switch (kind) {
    case tkNot:
    case tkBitNot:
    case tkSharp:
    case tkDollar:
    case tkInt:
    case tkReal:
    case tkString:
    case tkOctet:
    case nkUnaryPlus:
    case nkUnaryMinus: return true;
    default: return false;
    }
}

void ApplyUnary(int32_t kind, tZORVariant& a) {
    switch (kind) {
    case tkNot: ZORLogicalNot(a); break;
    case tkBitNot: ZORBitNot(a); break;
    case tkSharp: CharacterCode(a); break;
    case tkDollar: CharacterOfCode(a); break;
    case tkInt: a.ToIntegerInPlace(); break;
    case tkReal: a.ToRealInPlace(); break;
    case tkString: a.ToStringInPlace(); break;
    case tkOctet: a.ToOctetInPlace(); break;
    case nkUnaryPlus: ZORPlus(a); break;
    default: ZORNegate(a); break; // unary minus
    }
}
} // namespace

bool ZORIsComparisonKind(int32_t kind) {
    return (kind >= tkNotEqual && kind <= tkStrictEqual) ||
           (kind >= tkLess && kind <= tkGreaterEqual);
}

bool ZORIsFoldableKind(int32_t kind, int32_t operandCount) {
    if (operandCount == 1) return IsFoldedUnary(kind);
    return operandCount == 2 &&
           (kind == tkComma || FoldedOperatorCode(kind) != 0 || ZORIsComparisonKind(kind));
}

void ZORFoldConstant(int32_t kind, tZORVariant& a, const tZORVariant* b) {
    if (!b) {
        ApplyUnary(kind, a);
    } else if (kind == tkComma) {
        a = *b;
    } else if (ZORIsComparisonKind(kind)) {
        a = int64_t{Compare(kind, a, *b) ? 1 : 0};
    } else {
        ZORApplyOperator(a, FoldedOperatorCode(kind), b);
    }
}
