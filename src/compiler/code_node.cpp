// Constant folding of expression nodes, computed with the runtime's own operator functions.
#include "compiler/code_node.h"

#include "compiler/tokens.h"
#include "values/operator_table.def"
#include "values/variant_operators.h"

#include <zor2/assertions.h>
#include <zor2/dispatch.h>

#include <functional>

namespace {
// Operator code of a two-operand kind folded through ZORApplyOperator; 0 for other kinds.
uint32_t FoldedOperatorCode(int32_t kind) {
    // The cases come from the operator table, so an operator becomes foldable through its "folds"
    // entry there. Code 0 means "not folded", and ZORIsFoldableKind relies on that.
    switch (kind) {
#define ZOR_FOLDED_CASE(base, Name, mnemonic, operatorCode, token, compoundToken, function,        \
                        inPlaceToken, folds)                                                       \
    case token: return folds ? static_cast<uint32_t>(operatorCode) : 0;
        ZOR_BINARY_OPERATORS(ZOR_FOLDED_CASE)
#undef ZOR_FOLDED_CASE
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
    // "<=" and ">=" are computed as the negation of the opposite strict comparison: "2 <= 3" is
    // "not 2 > 3".
    case tkLessEqual: return !ZORGreaterThan(a, b);
    default: return !ZORLessThan(a, b); // ">="
    }
}

bool IsFoldedUnary(int32_t kind) {
    switch (kind) {
#define ZOR_UNARY_KIND_CASE(operatorKind, ...) case operatorKind:
        ZOR_UNARY_OPERATORS(ZOR_UNARY_KIND_CASE)
#undef ZOR_UNARY_KIND_CASE
        return true;
    default: return false;
    }
}

// Applies a one-operand operator of the table to a.
void ApplyUnary(int32_t kind, tZORVariant& a) {
    switch (kind) {
#define ZOR_UNARY_APPLY_CASE(operatorKind, Name, function, ...)                                    \
    case operatorKind: std::invoke(function, a); return;
        ZOR_UNARY_OPERATORS(ZOR_UNARY_APPLY_CASE)
#undef ZOR_UNARY_APPLY_CASE
    default: ZOR_UNREACHABLE();
    }
}
} // namespace

bool ZORIsComparisonKind(int32_t kind) {
    // The ranges require the token codes of each group to stay consecutive, with no other token in
    // between.
    return (kind >= tkNotEqual && kind <= tkStrictEqual) ||
           (kind >= tkLess && kind <= tkGreaterEqual);
}

bool ZORIsFoldableKind(int32_t kind, int32_t operandCount) {
    if (operandCount == 1) return IsFoldedUnary(kind);
    return operandCount == 2 &&
           (kind == tkComma || FoldedOperatorCode(kind) != 0 || ZORIsComparisonKind(kind));
}

void ZORFoldConstant(int32_t kind, tZORVariant& a, const tZORVariant* b) {
    // The kind must have passed ZORIsFoldableKind, since ApplyUnary treats an unknown kind as
    // unreachable.
    if (!b) {
        ApplyUnary(kind, a);
    } else if (kind == tkComma) {
        // The left constant has no effect and is dropped: "1, 2" becomes 2.
        a = *b;
    } else if (ZORIsComparisonKind(kind)) {
        // A comparison yields the integer 1 or 0, and both operands are read before a is
        // overwritten: "2 >= 3" gives 0.
        a = int64_t{Compare(kind, a, *b) ? 1 : 0};
    } else {
        ZORApplyOperator(a, FoldedOperatorCode(kind), b);
    }
}
