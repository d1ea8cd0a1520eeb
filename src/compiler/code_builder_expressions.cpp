// Code generation of expression trees: the node kinds, operators, conditions and flags.
#include "compiler/code_builder.h"

#include "compiler/script_block.h"
#include "compiler/tokens.h"
#include "vm/instruction_set.h"

#include <algorithm>

namespace {
// Deepest expression tree generated recursively; deeper trees fail the compilation instead of
// exhausting the native stack. Left-deep chains of arithmetic, logical and comparison operators,
// commas and member reads, the only deep trees ordinary (and generated) scripts make, are
// generated in a loop and do not count.
constexpr int32_t MaxExpressionDepth = 1000;

// In-place opcode of a compound-assignment token.
int32_t CompoundOpcode(int32_t kind) {
    switch (kind) {
#define ZOR_COMPOUND_CASE(base, Name, mnemonic, operatorCode, token, compoundToken, ...)           \
    case compoundToken: return base;
        ZOR_BINARY_OPERATORS(ZOR_COMPOUND_CASE)
#undef ZOR_COMPOUND_CASE
    default: return -1;
    }
}

// In-place opcode of a two-operand token; the short-circuit operators compile to jumps instead.
int32_t BinaryOpcode(int32_t kind) {
    // A row without an in-place token answers -1 although its token matches, so that "||" and "&&"
    // go on to GenerateLogical.
    switch (kind) {
#define ZOR_BINARY_CASE(base, Name, mnemonic, operatorCode, token, compoundToken, function,        \
                        inPlaceToken, ...)                                                         \
    case token: return inPlaceToken ? base : -1;
        ZOR_BINARY_OPERATORS(ZOR_BINARY_CASE)
#undef ZOR_BINARY_CASE
    default: return -1;
    }
}

bool IsLogical(int32_t kind) {
    return kind == tkLogicalOr || kind == tkLogicalAnd;
}

// One-operand opcode applied in place: the value operators of the table, and the object
// operations "isvalid" and "invalidate".
int32_t UnaryOpcode(int32_t kind) {
    switch (kind) {
#define ZOR_UNARY_CASE(operatorKind, Name, function, inPlaceKind)                                  \
    case operatorKind: return inPlaceKind ? op##Name : -1;
        ZOR_UNARY_OPERATORS(ZOR_UNARY_CASE)
#undef ZOR_UNARY_CASE
    case tkIsvalid: return opChkinv;
    case tkInvalidate: return opInv;
    default: return -1;
    }
}

} // namespace

// ---- helpers ----

int32_t tZORCodeBuilder::ToTemporary(int32_t r, int32_t& counter, int32_t position) {
    // Registers from 1 up are temporaries that an instruction may overwrite; 0 and below hold
    // void, "this" and variables, so those are copied. With counter at 7, register -1 gives "cp 7,
    // -1" and the answer 7, while register 5 comes back without any code.
    if (r >= 1) return r;
    const int32_t t = counter++;
    EmitInstruction(position, {opCp, R(t), R(r)});
    return t;
}

int32_t tZORCodeBuilder::ToFlag(int32_t r, int32_t position) {
    // A flag code passes through as it is, even the inverted one, so callers must still tell
    // ResultFlag from ResultNotFlag.
    if (IsFlagCode(r)) return r;
    EmitInstruction(position, {opTt, R(r)});
    return ResultFlag;
}

int32_t tZORCodeBuilder::EmitConditionJump(int32_t r, bool whenTrue, int32_t position) {
    r = ToFlag(r, position);
    // Under ResultNotFlag the value is true when the flag is false. To jump when such a value is
    // false, the jump must therefore be taken on a true flag, with opJf.
    const bool onFlag = (r == ResultFlag) == whenTrue;
    return EmitJump(onFlag ? opJf : opJnf, position);
}

int32_t tZORCodeBuilder::WithRegister() const {
    for (auto nest = NestStack_.rbegin(); nest != NestStack_.rend(); ++nest)
        if (nest->Kind == nestWith) return nest->Register;
    return 0;
}

int32_t tZORCodeBuilder::GenerateExpression(tZORCodeNode* node, bool wanted, bool booleanContext,
                                            const tRequest& request, int32_t& counter) {
    // Both exits must take the level back, or later siblings of this node would count as nested in
    // it. Level 1001 reports the error and gives register 0, void.
    if (++ExpressionDepth_ > MaxExpressionDepth) {
        --ExpressionDepth_;
        ReportError(ZORParserNestingTooDeep);
        return 0;
    }
    const int32_t result = GenerateNode(node, wanted, booleanContext, request, counter);
    --ExpressionDepth_;
    return result;
}

// ---- the node kinds ----

int32_t tZORCodeBuilder::GenerateNode(tZORCodeNode* node, bool wanted, bool booleanContext,
                                      const tRequest& request, int32_t& counter) {
    // The answer is a register, with 0 for void, or possibly a flag code when booleanContext is
    // set. A request other than Read makes the node the target of a store, a call or another
    // access, which kinds that only yield a value refuse through cannotModify.
    const int32_t kind = node->Kind();
    const int32_t at = node->Position();
    tZORCodeNode* a = node->Operand(0);
    tZORCodeNode* b = node->Operand(1);
    const bool isRead = request.Kind == tRequestKind::Read;
    auto cannotModify = [&]() {
        ReportError(ZORCannotModifyLHS);
        return 0;
    };

    if (BinaryOpcode(kind) >= 0) {
        if (!isRead) return cannotModify();
        return GenerateBinaryChain(node, counter);
    }
    if (int32_t op = CompoundOpcode(kind); op >= 0) {
        if (!isRead) return cannotModify();
        // The right side is generated first. The target then gets that register and the opcode in
        // one Operate request, so the code of the target expression is generated only once.
        const int32_t r = GenerateExpression(b, true, false, Read(), counter);
        return GenerateExpression(a, wanted, false, {tRequestKind::Operate, r, op}, counter);
    }
    if (int32_t op = UnaryOpcode(kind); op >= 0) {
        if (!isRead) return cannotModify();
        // The opcode changes its register in place, so without the copy, negating a variable would
        // change the variable itself.
        const int32_t r =
            ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        EmitInstruction(at, {op, R(r)});
        return r;
    }

    switch (kind) {
    case tkComma: {
        // In "a, b, c" the spine holds two nodes, the outermost first. a and b are generated for
        // their effects only, and c alone gets the caller's request, so a comma expression can be
        // assigned to if its last part can.
        const std::vector<tZORCodeNode*> spine =
            ZORLeftSpine(node, [](int32_t k) { return k == tkComma; });
        GenerateExpression(spine.back()->Operand(0), false, false, Read(), counter);
        for (size_t i = spine.size() - 1; i > 0; --i)
            GenerateExpression(spine[i]->Operand(1), false, false, Read(), counter);
        return GenerateExpression(b, wanted, booleanContext, request, counter);
    }
    case tkAssign: {
        if (!isRead) return cannotModify();
        // The value of an assignment is the register of its right side, not a second read of the
        // target; in "a = b = 3" both stores take the same register.
        const int32_t r = GenerateExpression(b, true, false, Read(), counter);
        GenerateExpression(a, false, false, WithKind(tRequestKind::Assign, r), counter);
        return r;
    }
    case tkQuestion:
        if (!isRead) return cannotModify();
        return GenerateConditional(node, wanted, booleanContext, counter);
    case tkLogicalOr:
    case tkLogicalAnd:
        if (!isRead) return cannotModify();
        return GenerateLogical(node, booleanContext, counter);
    case tkNotEqual:
    case tkEqual:
    case tkStrictNotEqual:
    case tkStrictEqual:
    case tkLess:
    case tkGreater:
    case tkLessEqual:
    case tkGreaterEqual:
        if (!isRead) return cannotModify();
        return GenerateComparison(node, booleanContext, counter);
    case tkSwap: {
        if (!isRead) return cannotModify();
        if (wanted) ReportError(ZORCannotGetResult);
        // Only the left value needs saving. With a = 1 and b = 2, a is overwritten with 2 first
        // and b then gets the saved 1; without the copy, the register of a variable a would
        // already hold 2.
        const int32_t f =
            ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        const int32_t g = GenerateExpression(b, true, false, Read(), counter);
        GenerateExpression(a, false, false, WithKind(tRequestKind::Assign, g), counter);
        GenerateExpression(b, false, false, WithKind(tRequestKind::Assign, f), counter);
        return 0;
    }
    case tkNot: {
        if (!isRead) return cannotModify();
        const int32_t r = GenerateExpression(a, wanted, booleanContext, Read(), counter);
        // A flag code is inverted by answering its opposite, without any code. A register is
        // tested with opTf, which sets the flag to the inverse of its truth.
        if (booleanContext) {
            if (r == ResultFlag) return ResultNotFlag;
            if (r == ResultNotFlag) return ResultFlag;
            EmitInstruction(at, {opTf, R(r)});
            return ResultFlag;
        }
        const int32_t t = ToTemporary(r, counter, at);
        EmitInstruction(at, {opLnot, R(t)});
        return t;
    }
    case nkEvaluate: {
        if (!isRead) return cannotModify();
        const int32_t r =
            ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        EmitInstruction(at, {wanted ? opEval : opEexp, R(r)});
        return r;
    }
    case tkDecrement:
        // Decrement, increment and delete emit nothing here. The request goes down to the operand,
        // whose own generator knows what kind of target it is; an operand such as a constant
        // reports the error itself.
        return GenerateExpression(a, wanted, false, WithKind(tRequestKind::PreDec), counter);
    case tkIncrement:
        return GenerateExpression(a, wanted, false, WithKind(tRequestKind::PreInc), counter);
    case nkPostDecrement:
        return GenerateExpression(a, wanted, false, WithKind(tRequestKind::PostDec), counter);
    case nkPostIncrement:
        return GenerateExpression(a, wanted, false, WithKind(tRequestKind::PostInc), counter);
    case tkDelete:
        return GenerateExpression(a, wanted, false, WithKind(tRequestKind::Delete), counter);
    case tkTypeof: {
        if (!isRead) return cannotModify();
        // A member gets the Typeof request, so no ordinary read of it is emitted first. Other
        // operands are read, and the type replaces the value in a temporary.
        const int32_t ak = a->Kind();
        if (ak == tkDot || ak == tkLeftBracket || ak == nkWithMember)
            return GenerateExpression(a, wanted, false, WithKind(tRequestKind::Typeof), counter);
        const int32_t r =
            ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        EmitInstruction(at, {opTypeof, R(r)});
        return r;
    }
    case tkInstanceof: {
        if (!isRead) return cannotModify();
        const int32_t r =
            ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        const int32_t g = GenerateExpression(b, true, false, Read(), counter);
        EmitInstruction(at, {opChkins, R(r), R(g)});
        return r;
    }
    case tkNew:
    case tkLeftParenthesis:
        if (!isRead) return cannotModify();
        return GenerateCall(node, wanted, counter);
    case tkDot:
    case tkLeftBracket: return GenerateMember(node, wanted, request, counter);
    case tkThis:
        if (!isRead) return cannotModify();
        return -1;
    case tkGlobal: {
        if (!isRead) return cannotModify();
        if (!wanted) return 0;
        const int32_t t = counter++;
        EmitInstruction(at, {opGlobal, R(t)});
        return t;
    }
    case tkVoid:
        if (!isRead) return cannotModify();
        return 0;
    case tkSuper: return GenerateSuper(wanted, booleanContext, request, counter);
    case tkIncontextof: {
        if (!wanted) return 0;
        int32_t r = GenerateExpression(a, true, false, request, counter);
        const int32_t g = GenerateExpression(b, true, false, Read(), counter);
        r = ToTemporary(r, counter, at);
        EmitInstruction(at, {opChgthis, R(r), R(g)});
        return r;
    }
    case tkIf: {
        if (wanted) ReportError(ZORCannotGetResult);
        // The condition is the second operand but is generated first; the code of the first
        // operand is jumped over when it is false.
        const int32_t f = GenerateExpression(b, true, true, Read(), counter);
        const int32_t skip = EmitConditionJump(f, false, at);
        GenerateExpression(a, false, false, request, counter);
        FixJump(skip, CodeSize());
        return 0;
    }
    case tkOmit: return 0;
    case nkPropertyObject:
        if (request.Kind == tRequestKind::Read)
            return GenerateExpression(a, wanted, false, WithKind(tRequestKind::DirectRead),
                                      counter);
        if (request.Kind == tRequestKind::Assign)
            return GenerateExpression(
                a, wanted, false, WithKind(tRequestKind::DirectAssign, request.Register), counter);
        return cannotModify();
    case nkThroughPropertyObject: return GenerateThroughProperty(node, wanted, request, counter);
    case nkArrayLiteral:
        if (!isRead) return cannotModify();
        return GenerateArrayLiteral(node, wanted, counter);
    case nkDictionaryLiteral:
        if (!isRead) return cannotModify();
        return GenerateDictionaryLiteral(node, wanted, counter);
    case nkWithMember: return GenerateWithMember(node, wanted, request, counter);
    case nkWithObject: {
        const int32_t with = WithRegister();
        if (with != 0) return with;
        const int32_t t = counter++;
        EmitInstruction(at, {opGlobal, R(t)});
        return t;
    }
    // No code is emitted, but LooksUpNames_ must be set, as Commit passes it on to the compiled
    // code.
    case nkThisProxy: LooksUpNames_ = true; return -Context_->VariableRegisterOffset();
    case tkConstant: {
        if (!isRead) return cannotModify();
        if (!wanted) return 0;
        const int32_t t = counter++;
        EmitInstruction(at, {opConst, R(t), K(AddConstant(node->Value()))});
        return t;
    }
    case tkIdentifier: return GenerateIdentifier(node, wanted, request, counter);
    case tkRegExp:
        if (!isRead) return cannotModify();
        return GenerateRegExp(node, wanted, counter);
    default:
        // Argument lists and literal elements are generated by their owners only.
        ReportError(ZORInternalError);
        return 0;
    }
}

// "a op b op c ...": the operands of a left-deep chain are generated in a loop into the
// temporary of the leftmost one, with the registers a recursive generation would use.
int32_t tZORCodeBuilder::GenerateBinaryChain(tZORCodeNode* node, int32_t& counter) {
    // "a * b + c" with a variable a gives "cp t, a", then the multiplication by b and the addition
    // of c, both on t. The copy comes before the other operands are generated, so an assignment to
    // a inside one of them does not change the left value already taken.
    const std::vector<tZORCodeNode*> spine =
        ZORLeftSpine(node, [](int32_t k) { return BinaryOpcode(k) >= 0; });
    const int32_t r =
        ToTemporary(GenerateExpression(spine.back()->Operand(0), true, false, Read(), counter),
                    counter, spine.back()->Position());
    for (auto operation = spine.rbegin(); operation != spine.rend(); ++operation) {
        const int32_t g =
            GenerateExpression((*operation)->Operand(1), true, false, Read(), counter);
        EmitInstruction((*operation)->Position(), {BinaryOpcode((*operation)->Kind()), R(r), R(g)});
    }
    return r;
}

// ".name" inside "with": a member of the innermost with statement's object.
int32_t tZORCodeBuilder::GenerateWithMember(tZORCodeNode* node, bool wanted,
                                            const tRequest& request, int32_t& counter) {
    // Both nodes live on the stack for this call only, so nothing may keep a pointer to them.
    // Rewriting to tkDot lets GenerateMember serve the request, at the cost of one more level of
    // ExpressionDepth_.
    tZORCodeNode member(tkDot, node->Position());
    tZORCodeNode object(nkWithObject, node->Position());
    member.AddOperand(&object);
    member.AddOperand(node->Operand(0));
    return GenerateExpression(&member, wanted, false, request, counter);
}

int32_t tZORCodeBuilder::GenerateConditional(tZORCodeNode* node, bool wanted, bool booleanContext,
                                             int32_t& counter) {
    const int32_t at = node->Position();
    const int32_t f = GenerateExpression(node->Operand(0), true, true, Read(), counter);
    const int32_t toElse = EmitConditionJump(f, false, at);
    const int32_t counterBefore = counter;

    // Both branches must leave the result in the same place, as the code after the join cannot
    // tell which one ran: the plain flag in a boolean context, otherwise register h.
    int32_t h = GenerateExpression(node->Operand(1), wanted, booleanContext, Read(), counter);
    if (booleanContext) {
        // An inverted flag is flipped here, since one flag code has to be right for both branches.
        if (h == ResultNotFlag)
            EmitInstruction(at, {opNf});
        else
            ToFlag(h, at);
    } else if (wanted) {
        // h must be a temporary because the other branch may write into it; a variable would be
        // changed by that.
        h = ToTemporary(h, counter, at);
    }
    const int32_t overElse = EmitJump(opJmp, at);
    const int32_t thenCounter = counter;

    FixJump(toElse, CodeSize());
    // Only one branch runs, so the second may reuse the registers of the first. In "c ? 1 : 2"
    // with counter at 5, both constants land in register 5 and the copy below is skipped.
    ReleaseTemporaries(counter, counterBefore);
    const int32_t l = GenerateExpression(node->Operand(2), wanted, booleanContext, Read(), counter);
    if (booleanContext) {
        if (l == ResultNotFlag)
            EmitInstruction(at, {opNf});
        else
            ToFlag(l, at);
    } else if (wanted && l != h) {
        EmitInstruction(at, {opCp, R(h), R(l)});
    }
    FixJump(overElse, CodeSize());
    // In "c ? 1 : a" with a variable a, the second branch can end with counter at 5 while the
    // result sits in register 5. Taking the larger value, 6, keeps the next temporary off it.
    counter = std::max(counter, thenCounter);
    return booleanContext ? ResultFlag : (wanted ? h : 0);
}

// A left-deep chain of one family of operators, generated in a loop, innermost first: each
// operator is the left operand of the next, which generates it with innerBooleanContext; the
// outermost has the caller's booleanContext.
int32_t tZORCodeBuilder::GenerateLeftChain(tZORCodeNode* node, bool (*inChain)(int32_t),
                                           bool innerBooleanContext, bool booleanContext,
                                           tChainStep step, int32_t& counter) {
    const std::vector<tZORCodeNode*> spine = ZORLeftSpine(node, inChain);
    int32_t r =
        GenerateExpression(spine.back()->Operand(0), true, innerBooleanContext, Read(), counter);
    for (auto level = spine.rbegin(); level != spine.rend(); ++level)
        r = (this->*step)(*level, r, *level == node ? booleanContext : innerBooleanContext,
                          counter);
    return r;
}

// "a || b && c ...": each operator wants the value of the one before as the flag.
int32_t tZORCodeBuilder::GenerateLogical(tZORCodeNode* node, bool booleanContext,
                                         int32_t& counter) {
    // Inner results stay in the flag, which saves storing and testing them again between
    // operators. "||" and "&&" may mix in one spine, because GenerateLogicalStep looks at the kind
    // of each node.
    return GenerateLeftChain(node, IsLogical, true, booleanContext,
                             &tZORCodeBuilder::GenerateLogicalStep, counter);
}

// One logical operator whose left operand gave f.
int32_t tZORCodeBuilder::GenerateLogicalStep(tZORCodeNode* node, int32_t f, bool booleanContext,
                                             int32_t& counter) {
    const int32_t at = node->Position();
    const bool isOr = node->Kind() == tkLogicalOr;
    // Remembered before the value moves into the flag, because a temporary that held the left
    // operand can take the result at the end.
    const int32_t fRegister = IsFlagCode(f) ? 0 : f;
    f = ToFlag(f, at);
    // In "a != b && c" the left side gives ResultNotFlag, so the flag is true when the value is
    // false. "&&" then leaves with opJf, and a c held in a register is tested with opTf.
    const bool inverted = f == ResultNotFlag;
    // The flag holds the value (or its inverse when inverted); "||" leaves when true.
    const int32_t shortCircuit = EmitJump(isOr != inverted ? opJf : opJnf, at);
    const int32_t h = GenerateExpression(node->Operand(1), true, true, Read(), counter);
    // The short-circuit path and this one meet at the same point, so the right value must use the
    // flag in the same sense as the left one. A register is tested to suit, and a flag of the
    // other sense is flipped.
    if (!IsFlagCode(h))
        EmitInstruction(at, {inverted ? opTf : opTt, R(h)});
    else if ((h == ResultNotFlag) != inverted)
        EmitInstruction(at, {opNf});
    FixJump(shortCircuit, CodeSize());
    if (booleanContext) return inverted ? ResultNotFlag : ResultFlag;
    // A variable or void on the left is not overwritten; the result then gets a new temporary.
    const int32_t t = fRegister >= 1 ? fRegister : counter++;
    EmitInstruction(at, {inverted ? opSetnf : opSetf, R(t)});
    return t;
}

// "a == b < c ...": each comparison wants the value of the one before in a register.
int32_t tZORCodeBuilder::GenerateComparison(tZORCodeNode* node, bool booleanContext,
                                            int32_t& counter) {
    // The comparison opcodes take registers, so in "a < b == c" the answer of "a < b" is first
    // written to a temporary.
    return GenerateLeftChain(node, ZORIsComparisonKind, false, booleanContext,
                             &tZORCodeBuilder::GenerateComparisonStep, counter);
}

// One comparison whose left operand gave r.
int32_t tZORCodeBuilder::GenerateComparisonStep(tZORCodeNode* node, int32_t r, bool booleanContext,
                                                int32_t& counter) {
    const int32_t at = node->Position();
    int32_t compare = opCeq;
    bool negated = false;
    switch (node->Kind()) {
    case tkNotEqual: negated = true; break;
    case tkEqual: break;
    case tkStrictNotEqual:
        compare = opCdeq;
        negated = true;
        break;
    case tkStrictEqual: compare = opCdeq; break;
    case tkLess: compare = opClt; break;
    case tkGreater: compare = opCgt; break;
    // "a <= b" is compared as "a > b" and negated: for 3 and 3 the comparison gives false and the
    // negation true. The other negated cases work the same way, so four opcodes serve eight
    // operators.
    case tkLessEqual:
        compare = opCgt;
        negated = true;
        break;
    default:
        compare = opClt;
        negated = true;
        break; // ">="
    }
    // When a value is wanted, the answer overwrites r, so a variable is copied first, before the
    // right operand can change it. In a boolean context the answer stays in the flag and no copy
    // is needed.
    if (!booleanContext) r = ToTemporary(r, counter, at);
    const int32_t g = GenerateExpression(node->Operand(1), true, false, Read(), counter);
    EmitInstruction(at, {compare, R(r), R(g)});
    if (booleanContext) return negated ? ResultNotFlag : ResultFlag;
    EmitInstruction(at, {negated ? opSetnf : opSetf, R(r)});
    return r;
}
