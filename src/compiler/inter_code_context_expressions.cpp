// Code generation of expression trees: every node kind, requests on lvalues, calls and literals.
#include "compiler/inter_code_context.h"

#include "compiler/script_block.h"
#include "compiler/tokens.h"
#include "vm/instruction_set.h"

#include <zor2/exceptions.h>

#include <algorithm>

namespace {
using tRequestKind = tZORInterCodeContext::tRequestKind;

// Register numbers are encoded just before they go into the code. Unencoded, 1 and up are
// temporaries, 0 stands for void or "no result", and -1 is this.
constexpr int32_t R(int32_t number) { return ZOREncodeRegister(number); }
constexpr int32_t K(int32_t index) { return ZOREncodeConstant(index); }

// Deepest expression tree generated recursively; deeper trees fail the compilation instead of
// exhausting the native stack. Left-deep chains of arithmetic operators and commas, the only
// deep trees ordinary scripts make, are generated in a loop and do not count.
constexpr int32_t MaxExpressionDepth = 1000;

// In-place opcode of a compound-assignment token.
int32_t CompoundOpcode(int32_t kind) {
    // The answer -1 means "not a compound assignment"; GenerateNode takes any value from 0 up as a
    // match.
    switch (kind) {
    case tkBitAndAssign: return opBand;
    case tkBitOrAssign: return opBor;
    case tkBitXorAssign: return opBxor;
    case tkSubtractAssign: return opSub;
    case tkAddAssign: return opAdd;
    case tkModuloAssign: return opMod;
    case tkDivideAssign: return opDiv;
    case tkIntegerDivideAssign: return opIdiv;
    case tkMultiplyAssign: return opMul;
    case tkLogicalOrAssign: return opLor;
    case tkLogicalAndAssign: return opLand;
    case tkUnsignedShiftRightAssign: return opSr;
    case tkShiftLeftAssign: return opSal;
    case tkShiftRightAssign: return opSar;
    default: return -1;
    }
}

// In-place opcode of a two-operand arithmetic or bitwise token.
int32_t BinaryOpcode(int32_t kind) {
    // Also decides which nodes GenerateBinaryChain walks in its loop. The logical operators are
    // absent because they may skip their right operand and need jumps, which GenerateLogical
    // emits.
    switch (kind) {
    case tkBitOr: return opBor;
    case tkBitXor: return opBxor;
    case tkBitAnd: return opBand;
    case tkShiftRight: return opSar;
    case tkShiftLeft: return opSal;
    case tkUnsignedShiftRight: return opSr;
    case tkModulo: return opMod;
    case tkDivide: return opDiv;
    case tkIntegerDivide: return opIdiv;
    case tkMultiply: return opMul;
    case tkPlus: return opAdd;
    case tkMinus: return opSub;
    default: return -1;
    }
}

// One-operand opcode applied in place.
int32_t UnaryOpcode(int32_t kind) {
    // These instructions overwrite their operand, so GenerateNode first moves the operand into a
    // temporary.
    switch (kind) {
    case tkBitNot: return opBnot;
    case tkSharp: return opAsc;
    case tkDollar: return opChr;
    case tkIsvalid: return opChkinv;
    case tkInvalidate: return opInv;
    case tkInt: return opInt;
    case tkReal: return opReal;
    case tkString: return opStr;
    case tkOctet: return opOctet;
    case nkUnaryPlus: return opNum;
    case nkUnaryMinus: return opChs;
    default: return -1;
    }
}

// Such a code says that the value lies in the flag, straight or inverted, and not in a register.
// It has to be checked before the number is used as a register operand.
bool IsFlagCode(int32_t r) {
    return r == tZORInterCodeContext::ResultFlag || r == tZORInterCodeContext::ResultNotFlag;
}

tZORInterCodeContext::tRequest Read() { return {}; }
tZORInterCodeContext::tRequest WithKind(tRequestKind kind, int32_t reg = 0) {
    return {kind, reg, 0};
}
} // namespace

// ---- helpers ----

int32_t tZORInterCodeContext::ToTemporary(int32_t r, int32_t& counter, int32_t position) {
    // Registers from 1 up are temporaries that the caller may overwrite. Lower numbers stand for
    // values the script can still see, such as this, so they are copied first; without the copy,
    // "-x" on a local variable would change x itself.
    if (r >= 1) return r;
    const int32_t t = counter++;
    EmitInstruction(position, {opCp, R(t), R(r)});
    return t;
}

// A value already in the flag keeps its polarity, so the caller must still tell ResultNotFlag from
// ResultFlag. A value in a register is tested and gives ResultFlag.
int32_t tZORInterCodeContext::ToFlag(int32_t r, int32_t position) {
    if (IsFlagCode(r)) return r;
    EmitInstruction(position, {opTt, R(r)});
    return ResultFlag;
}

int32_t tZORInterCodeContext::EmitConditionJump(int32_t r, bool whenTrue, int32_t position) {
    r = ToFlag(r, position);
    // An inverted flag swaps the jump: to leave when the condition is false, ResultFlag needs
    // opJnf and ResultNotFlag needs opJf.
    const bool onFlag = (r == ResultFlag) == whenTrue;
    return EmitJump(onFlag ? opJf : opJnf, position);
}

// Searches from the innermost nest outwards. The answer 0 means that no with statement is open,
// and nkWithObject then falls back to the global object.
int32_t tZORInterCodeContext::WithRegister() const {
    for (auto nest = NestStack_.rbegin(); nest != NestStack_.rend(); ++nest)
        if (nest->Kind == nestWith) return nest->Register;
    return 0;
}

// Recursion passes through here so that the depth is counted. The result is a register, 0 or, in a
// boolean context, possibly a flag code. The counter holds the next free temporary and is moved on
// by what the expression occupies.
int32_t tZORInterCodeContext::GenerateExpression(tZORCodeNode* node, bool wanted,
                                                 bool booleanContext, const tRequest& request,
                                                 int32_t& counter) {
    if (++ExpressionDepth_ > MaxExpressionDepth) {
        // The count is taken back on this path too, so sibling expressions start from the right
        // depth. Generation goes on with register 0 after the error is reported.
        --ExpressionDepth_;
        Block_->ReportError(tZORStringRef(u"memory exhausted"));
        return 0;
    }
    const int32_t result = GenerateNode(node, wanted, booleanContext, request, counter);
    --ExpressionDepth_;
    return result;
}

// ---- the node kinds ----

int32_t tZORInterCodeContext::GenerateNode(tZORCodeNode* node, bool wanted, bool booleanContext,
                                           const tRequest& request, int32_t& counter) {
    // The opcode tables are tried first, then the switch. The request says what the enclosing
    // expression wants done with this node: Read asks for the value, the others treat the node as
    // a target. Kinds that can only be read answer other requests with an error.
    const int32_t kind = node->Kind();
    const int32_t at = node->Position();
    tZORCodeNode* a = node->Operand(0);
    tZORCodeNode* b = node->Operand(1);
    const bool isRead = request.Kind == tRequestKind::Read;
    // Answers register 0 after reporting, so the caller can go on generating the rest of the tree.
    auto cannotModify = [&]() {
        ReportError(ZORCannotModifyLHS);
        return 0;
    };

    if (BinaryOpcode(kind) >= 0) {
        if (!isRead) return cannotModify();
        return GenerateBinaryChain(node, counter);
    }
    // The right side is generated first and then handed to the target as an Operate request, so
    // the target's own kind picks the instruction: in place for a local variable, a member or
    // property form otherwise. For "x += 1" with a local x this gives a constant load and one
    // opAdd. The logical forms also evaluate their right side unconditionally.
    if (int32_t op = CompoundOpcode(kind); op >= 0) {
        if (!isRead) return cannotModify();
        const int32_t r = GenerateExpression(b, true, false, Read(), counter);
        return GenerateExpression(a, wanted, false, {tRequestKind::Operate, r, op}, counter);
    }
    if (int32_t op = UnaryOpcode(kind); op >= 0) {
        if (!isRead) return cannotModify();
        const int32_t r = ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        EmitInstruction(at, {op, R(r)});
        return r;
    }

    switch (kind) {
    case tkComma: {
        // "a, b, c" is the tree ((a, b), c). The spine is the outer comma, then the inner one: a
        // comes from the innermost left operand and b from the loop. The loop stops before index 0
        // because c alone receives the caller's request and gives the result.
        std::vector<tZORCodeNode*> spine; // the commas down the left side, outermost first
        for (tZORCodeNode* n = node; n->Kind() == tkComma; n = n->Operand(0)) spine.push_back(n);
        GenerateExpression(spine.back()->Operand(0), false, false, Read(), counter);
        for (size_t i = spine.size() - 1; i > 0; --i)
            GenerateExpression(spine[i]->Operand(1), false, false, Read(), counter);
        return GenerateExpression(b, wanted, booleanContext, request, counter);
    }
    case tkAssign: {
        if (!isRead) return cannotModify();
        // The value is generated before the target. The result is the value's register and not a
        // fresh read of the target, so "x = y = 3" passes the same register on to both.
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
        // The first value must be saved in a temporary because the first assignment overwrites its
        // source; the second needs no copy since it is stored before b is written. Two locals give
        // three copies: t from a, a from b, b from t. Each side is generated once for reading and
        // once for writing, so a call inside it runs twice.
        const int32_t f = ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        const int32_t g = GenerateExpression(b, true, false, Read(), counter);
        GenerateExpression(a, false, false, WithKind(tRequestKind::Assign, g), counter);
        GenerateExpression(b, false, false, WithKind(tRequestKind::Assign, f), counter);
        return 0;
    }
    case tkNot: {
        if (!isRead) return cannotModify();
        const int32_t r = GenerateExpression(a, wanted, booleanContext, Read(), counter);
        // In a boolean context a flag is negated by swapping its code, with no instruction at all.
        // A value in a register is tested with opTf, which leaves the negated truth in the flag.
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
        const int32_t r = ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        // The opcode depends on whether the result is used: opEval when it is, opEexp when it is
        // not.
        EmitInstruction(at, {wanted ? opEval : opEexp, R(r)});
        return r;
    }
    case tkDecrement:
        // The four increment and decrement kinds emit nothing themselves. They pass a request
        // down, and the operand's generator emits the form that fits a variable, a member or a
        // property object.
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
        const int32_t ak = a->Kind();
        // For a member the request goes down, so that one typeof instruction takes the object and
        // the key. Other operands are evaluated first and their temporary is then replaced by the
        // type.
        if (ak == tkDot || ak == tkLeftBracket || ak == nkWithMember)
            return GenerateExpression(a, wanted, false, WithKind(tRequestKind::Typeof), counter);
        const int32_t r = ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        EmitInstruction(at, {opTypeof, R(r)});
        return r;
    }
    case tkInstanceof: {
        if (!isRead) return cannotModify();
        // opChkins leaves its answer in the first register, hence the copy of a left side that is
        // not a temporary.
        const int32_t r = ToTemporary(GenerateExpression(a, true, false, Read(), counter), counter, at);
        const int32_t g = GenerateExpression(b, true, false, Read(), counter);
        EmitInstruction(at, {opChkins, R(r), R(g)});
        return r;
    }
    case tkNew:
    case tkLeftParenthesis:
        if (!isRead) return cannotModify();
        return GenerateCall(node, wanted, counter);
    case tkDot:
    case tkLeftBracket:
        return GenerateMember(node, wanted, request, counter);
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
    case tkSuper:
        return GenerateSuper(wanted, booleanContext, request, counter);
    case tkIncontextof: {
        if (!wanted) return 0;
        int32_t r = GenerateExpression(a, true, false, request, counter);
        const int32_t g = GenerateExpression(b, true, false, Read(), counter);
        // opChgthis works on r in place. Without the copy, a local variable that holds the
        // function would itself be bound to the new object.
        r = ToTemporary(r, counter, at);
        EmitInstruction(at, {opChgthis, R(r), R(g)});
        return r;
    }
    case tkIf: {
        if (wanted) ReportError(ZORCannotGetResult);
        // The condition is the second operand but runs first; the first operand is skipped when it
        // is false.
        const int32_t f = GenerateExpression(b, true, true, Read(), counter);
        const int32_t skip = EmitConditionJump(f, false, at);
        GenerateExpression(a, false, false, request, counter);
        FixJump(skip, CodeSize());
        return 0;
    }
    case tkOmit:
        return 0;
    case nkPropertyObject:
        // "&" does not read the operand itself. It turns a read into DirectRead and an assignment
        // into DirectAssign, for which GenerateMember picks opGPDS, opGPIS, opSPDS or opSPIS.
        // Other requests are refused.
        if (request.Kind == tRequestKind::Read)
            return GenerateExpression(a, wanted, false, WithKind(tRequestKind::DirectRead), counter);
        if (request.Kind == tRequestKind::Assign)
            return GenerateExpression(a, wanted, false,
                                      WithKind(tRequestKind::DirectAssign, request.Register), counter);
        return cannotModify();
    case nkThroughPropertyObject:
        return GenerateThroughProperty(node, wanted, request, counter);
    case nkArrayLiteral:
        if (!isRead) return cannotModify();
        return GenerateArrayLiteral(node, wanted, counter);
    case nkDictionaryLiteral:
        if (!isRead) return cannotModify();
        return GenerateDictionaryLiteral(node, wanted, counter);
    case nkWithMember:
        return GenerateWithMember(node, wanted, request, counter);
    case nkWithObject: {
        // Inside a with statement its register is used as it is, so no code is needed here;
        // outside one the global object is loaded.
        const int32_t with = WithRegister();
        if (with != 0) return with;
        const int32_t t = counter++;
        EmitInstruction(at, {opGlobal, R(t)});
        return t;
    }
    case nkThisProxy:
        // Gives register -2 in all kinds but kindProperty, where the offset is 0. GenerateMember
        // also looks for this node kind when it chooses the store instruction.
        return -VariableRegisterOffset_;
    case tkConstant: {
        if (!isRead) return cannotModify();
        // A constant has no effect of its own, so when unwanted it costs neither code nor a pool
        // entry.
        if (!wanted) return 0;
        const int32_t t = counter++;
        EmitInstruction(at, {opConst, R(t), K(AddConstant(node->Value()))});
        return t;
    }
    case tkIdentifier:
        return GenerateIdentifier(node, wanted, request, counter);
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
// temporary of the leftmost one; each right operand's temporaries are free again after its
// operation.
int32_t tZORInterCodeContext::GenerateBinaryChain(tZORCodeNode* node, int32_t& counter) {
    std::vector<tZORCodeNode*> spine; // outermost first
    tZORCodeNode* leftmost = node;
    // For "a + b - c" the spine holds "-" and then "+", and the leftmost operand is a. The reverse
    // walk below emits opAdd with b, then opSub with c, both into the register of a.
    for (; BinaryOpcode(leftmost->Kind()) >= 0; leftmost = leftmost->Operand(0)) spine.push_back(leftmost);
    const int32_t r = ToTemporary(GenerateExpression(leftmost, true, false, Read(), counter), counter,
                                  spine.back()->Position());
    for (auto operation = spine.rbegin(); operation != spine.rend(); ++operation) {
        const int32_t g = GenerateExpression((*operation)->Operand(1), true, false, Read(), counter);
        EmitInstruction((*operation)->Position(), {BinaryOpcode((*operation)->Kind()), R(r), R(g)});
        // The peak is recorded before the counter drops; otherwise the frame could be too small
        // for the temporaries the right operand used.
        RaiseMaxRegisterCount(counter);
        counter = r + 1; // the right operand's temporaries are consumed
    }
    return r;
}

// ".name" inside "with": a member of the innermost with statement's object.
int32_t tZORInterCodeContext::GenerateWithMember(tZORCodeNode* node, bool wanted,
                                                 const tRequest& request, int32_t& counter) {
    // The helper nodes live on the native stack for the length of this call and do not enter the
    // node pool. As the expression becomes an ordinary ".name" node, requests such as assignment
    // or a call work through GenerateMember unchanged.
    tZORCodeNode member(tkDot, node->Position());
    tZORCodeNode object(nkWithObject, node->Position());
    member.AddOperand(&object);
    member.AddOperand(node->Operand(0));
    return GenerateExpression(&member, wanted, false, request, counter);
}

int32_t tZORInterCodeContext::GenerateConditional(tZORCodeNode* node, bool wanted,
                                                  bool booleanContext, int32_t& counter) {
    const int32_t at = node->Position();
    // Asking for a boolean result lets a comparison go straight to the jump without first storing
    // its truth in a register.
    const int32_t f = GenerateExpression(node->Operand(0), true, true, Read(), counter);
    const int32_t toElse = EmitConditionJump(f, false, at);
    // Both branches start from the same counter, since just one of them runs and their temporaries
    // may overlap. Afterwards the higher of the two end values is kept.
    const int32_t counterBefore = counter;

    int32_t h = GenerateExpression(node->Operand(1), wanted, booleanContext, Read(), counter);
    if (booleanContext) {
        // The code after the operator cannot know which branch ran, so both must leave the flag
        // with the same polarity. An inverted flag is turned round with opNf, and a register value
        // is tested.
        if (h == ResultNotFlag)
            EmitInstruction(at, {opNf});
        else
            ToFlag(h, at);
    } else if (wanted) {
        // The result gets a temporary of its own because the else branch may copy into it. In "c ?
        // x : y" that copy would otherwise overwrite the local x.
        h = ToTemporary(h, counter, at);
    }
    const int32_t overElse = EmitJump(opJmp, at);
    const int32_t thenCounter = counter;

    FixJump(toElse, CodeSize());
    counter = counterBefore;
    const int32_t l = GenerateExpression(node->Operand(2), wanted, booleanContext, Read(), counter);
    if (booleanContext) {
        if (l == ResultNotFlag)
            EmitInstruction(at, {opNf});
        else
            ToFlag(l, at);
    } else if (wanted && l != h) {
        // Brings the else value to the register the then branch used. If both branches load a
        // constant with the counter at 3, both land in register 3 and no copy is needed.
        EmitInstruction(at, {opCp, R(h), R(l)});
    }
    FixJump(overElse, CodeSize());
    counter = std::max(counter, thenCounter);
    return booleanContext ? ResultFlag : (wanted ? h : 0);
}

int32_t tZORInterCodeContext::GenerateLogical(tZORCodeNode* node, bool booleanContext,
                                              int32_t& counter) {
    const int32_t at = node->Position();
    const bool isOr = node->Kind() == tkLogicalOr;
    int32_t f = GenerateExpression(node->Operand(0), true, true, Read(), counter);
    // Remembers the left operand's register so that, if it is a temporary, the final truth value
    // can reuse it.
    const int32_t fRegister = IsFlagCode(f) ? 0 : f;
    f = ToFlag(f, at);
    // The left operand's polarity becomes that of the whole expression. In "a != b || c" opCeq
    // leaves an inverted flag, so the short cut is opJnf, c is tested with opTf to match, and
    // opSetnf yields the result.
    const bool inverted = f == ResultNotFlag;
    // The flag holds the value (or its inverse when inverted); "||" leaves when true.
    const int32_t shortCircuit = EmitJump(isOr != inverted ? opJf : opJnf, at);
    const int32_t h = GenerateExpression(node->Operand(1), true, true, Read(), counter);
    // The short cut and the right operand meet at the same instruction, so the right operand's
    // flag must take the left one's polarity: by the choice of test for a register, by opNf for a
    // flag of the other polarity, and by nothing if they agree.
    if (!IsFlagCode(h))
        EmitInstruction(at, {inverted ? opTf : opTt, R(h)});
    else if ((h == ResultNotFlag) != inverted)
        EmitInstruction(at, {opNf});
    FixJump(shortCircuit, CodeSize());
    if (booleanContext) return inverted ? ResultNotFlag : ResultFlag;
    // Outside a boolean context the result is the truth value made from the flag, not the value of
    // either operand.
    const int32_t t = fRegister >= 1 ? fRegister : counter++;
    EmitInstruction(at, {inverted ? opSetnf : opSetf, R(t)});
    return t;
}

int32_t tZORInterCodeContext::GenerateComparison(tZORCodeNode* node, bool booleanContext,
                                                 int32_t& counter) {
    const int32_t at = node->Position();
    // Four instructions serve eight operators; the rest are negations. "a <= b" runs opCgt and
    // reads the flag inverted, and "a >= b" does the same with opClt.
    int32_t compare = opCeq;
    bool negated = false;
    switch (node->Kind()) {
    case tkNotEqual: negated = true; break;
    case tkEqual: break;
    case tkStrictNotEqual: compare = opCdeq; negated = true; break;
    case tkStrictEqual: compare = opCdeq; break;
    case tkLess: compare = opClt; break;
    case tkGreater: compare = opCgt; break;
    case tkLessEqual: compare = opCgt; negated = true; break;
    default: compare = opClt; negated = true; break; // ">="
    }
    int32_t r = GenerateExpression(node->Operand(0), true, false, Read(), counter);
    // As a value, the result is written over the left register, so a left operand that is a
    // variable needs a copy. In a boolean context both operands are just read and the copy is
    // saved.
    if (!booleanContext) r = ToTemporary(r, counter, at);
    const int32_t g = GenerateExpression(node->Operand(1), true, false, Read(), counter);
    EmitInstruction(at, {compare, R(r), R(g)});
    if (booleanContext) return negated ? ResultNotFlag : ResultFlag;
    EmitInstruction(at, {negated ? opSetnf : opSetf, R(r)});
    return r;
}

// ".name" (311) and "[ ]" (312): the "d" forms name the member by a constant, the "i" forms
// take the key from a register.
int32_t tZORInterCodeContext::GenerateMember(tZORCodeNode* node, bool wanted,
                                             const tRequest& request, int32_t& counter) {
    const int32_t at = node->Position();
    const bool byName = node->Kind() == tkDot;
    tZORCodeNode* objectNode = node->Operand(0);
    // The object is evaluated before the key. For an assignment both come after the assigned
    // value, which already sits in the request's register.
    const int32_t o = GenerateExpression(objectNode, true, false, Read(), counter);
    // The key is already an encoded word here, a constant for ".name" and a register for "[ ]", so
    // the cases below place it in the instruction without wrapping it again.
    const int32_t key = byName ? K(AddConstant(node->Operand(1)->Value()))
                               : R(GenerateExpression(node->Operand(1), true, false, Read(), counter));
    auto pick = [byName](int32_t named, int32_t indexed) { return byName ? named : indexed; };
    // Register 0 as the destination tells the instruction that its result is dropped, and no
    // temporary is used up.
    auto resultRegister = [&]() { return wanted ? counter++ : 0; };

    switch (request.Kind) {
    case tRequestKind::Read:
    case tRequestKind::DirectRead: {
        const bool direct = request.Kind == tRequestKind::DirectRead;
        // A read takes a temporary even when the value is unwanted, because the access itself is
        // still carried out.
        const int32_t t = counter++;
        EmitInstruction(at, {direct ? pick(opGPDS, opGPIS) : pick(opGPD, opGPI), R(t), R(o), key});
        return t;
    }
    case tRequestKind::Assign: {
        // Unqualified names, which GenerateIdentifier turns into members of nkThisProxy, are
        // stored with opSPD. Members of an object written out in the script use opSPDE or opSPIE.
        const bool viaProxy = objectNode->Kind() == nkThisProxy;
        const int32_t op = viaProxy ? pick(opSPD, opSPI) : pick(opSPDE, opSPIE);
        EmitInstruction(at, {op, R(o), key, R(request.Register)});
        return request.Register;
    }
    case tRequestKind::DirectAssign:
        EmitInstruction(at, {pick(opSPDS, opSPIS), R(o), key, R(request.Register)});
        return request.Register;
    case tRequestKind::Operate: {
        const int32_t res = resultRegister();
        const int32_t op = byName ? ZORFamilyMemberD(request.Opcode) : ZORFamilyMemberI(request.Opcode);
        EmitInstruction(at, {op, R(res), R(o), key, R(request.Register)});
        return res;
    }
    case tRequestKind::PreInc:
    case tRequestKind::PreDec: {
        const int32_t res = resultRegister();
        const bool inc = request.Kind == tRequestKind::PreInc;
        EmitInstruction(at, {inc ? pick(opIncPD, opIncPI) : pick(opDecPD, opDecPI), R(res), R(o), key});
        return res;
    }
    case tRequestKind::PostInc:
    case tRequestKind::PostDec: {
        const bool inc = request.Kind == tRequestKind::PostInc;
        int32_t old = 0;
        // The old value is fetched by a read of its own before the change. If nobody wants it, the
        // read is left out and the code equals that of the prefix form.
        if (wanted) {
            old = counter++;
            EmitInstruction(at, {pick(opGPD, opGPI), R(old), R(o), key});
        }
        EmitInstruction(at, {inc ? pick(opIncPD, opIncPI) : pick(opDecPD, opDecPI), R(0), R(o), key});
        return old;
    }
    case tRequestKind::Delete: {
        const int32_t res = resultRegister();
        EmitInstruction(at, {pick(opDelD, opDelI), R(res), R(o), key});
        return res;
    }
    case tRequestKind::Call:
        // The instruction is complete only with the argument list, so no other code may come
        // between the two. The request's register is the result register that GenerateCall
        // reserved.
        EmitInstruction(at, {pick(opCallD, opCallI), R(request.Register), R(o), key});
        EmitArgumentList(at);
        return request.Register;
    case tRequestKind::Typeof: {
        const int32_t res = resultRegister();
        EmitInstruction(at, {pick(opTypeofD, opTypeofI), R(res), R(o), key});
        return res;
    }
    }
    return 0;
}

// Unary "*": the operand holds a property object; reads and writes go through it.
int32_t tZORInterCodeContext::GenerateThroughProperty(tZORCodeNode* node, bool wanted,
                                                      const tRequest& request, int32_t& counter) {
    const int32_t at = node->Position();
    // The operand is always read, whatever the request, since it yields the property object; the
    // request is then applied through that object in p.
    const int32_t p = GenerateExpression(node->Operand(0), true, false, Read(), counter);
    auto resultRegister = [&]() { return wanted ? counter++ : 0; };
    switch (request.Kind) {
    case tRequestKind::Read: {
        const int32_t t = counter++;
        EmitInstruction(at, {opGetp, R(t), R(p)});
        return t;
    }
    case tRequestKind::Assign:
        EmitInstruction(at, {opSetp, R(p), R(request.Register)});
        return request.Register;
    case tRequestKind::Operate: {
        const int32_t res = resultRegister();
        EmitInstruction(at, {ZORFamilyProperty(request.Opcode), R(res), R(p), R(request.Register)});
        return res;
    }
    case tRequestKind::PreInc:
    case tRequestKind::PreDec: {
        const int32_t res = resultRegister();
        EmitInstruction(at, {request.Kind == tRequestKind::PreInc ? opIncP : opDecP, R(res), R(p)});
        return res;
    }
    case tRequestKind::PostInc:
    case tRequestKind::PostDec: {
        int32_t old = 0;
        // As for members, the old value is read first, and only when it is wanted.
        if (wanted) {
            old = counter++;
            EmitInstruction(at, {opGetp, R(old), R(p)});
        }
        EmitInstruction(at, {request.Kind == tRequestKind::PostInc ? opIncP : opDecP, R(0), R(p)});
        return old;
    }
    // Requests with no case above, such as Delete or DirectAssign, have no form that goes through
    // a property object.
    default:
        ReportError(ZORCannotModifyLHS);
        return 0;
    }
}

int32_t tZORInterCodeContext::GenerateIdentifier(tZORCodeNode* node, bool wanted,
                                                 const tRequest& request, int32_t& counter) {
    const int32_t at = node->Position();
    const tZORStringRef name = node->Value().ToString();
    // In super mode local variables are ignored: the expression was written in the class header,
    // where the locals of this body do not exist.
    const int32_t variable = SuperMode_ ? -1 : LocalNamespace_.FindName(name);
    if (variable < 0) {
        // A name that is no local variable is rewritten as a member access on helper nodes that
        // last for this call, so "foo" is handled like a member foo of the proxy object, or of the
        // global object in super mode.
        tZORCodeNode member(tkDot, at);
        tZORCodeNode object(SuperMode_ ? tkGlobal : nkThisProxy, at);
        tZORCodeNode memberName(tkConstant, at);
        memberName.Value() = node->Value();
        member.AddOperand(&object);
        member.AddOperand(&memberName);
        return GenerateExpression(&member, wanted, false, request, counter);
    }
    const int32_t v = VariableRegister(variable);
    switch (request.Kind) {
    case tRequestKind::Read:
        // Reading a local emits no code and answers the variable's own register. A caller that
        // wants to change the value in place must go through ToTemporary first.
        return v;
    case tRequestKind::Assign:
        EmitInstruction(at, {opCp, R(v), R(request.Register)});
        // The tkAssign case ignores this answer and returns the register of the assigned value.
        return 0;
    case tRequestKind::Operate:
        EmitInstruction(at, {request.Opcode, R(v), R(request.Register)});
        return wanted ? v : 0;
    case tRequestKind::PreInc:
    case tRequestKind::PreDec:
        EmitInstruction(at, {request.Kind == tRequestKind::PreInc ? opInc : opDec, R(v)});
        return v;
    case tRequestKind::PostInc:
    case tRequestKind::PostDec: {
        int32_t old = 0;
        if (wanted) {
            old = counter++;
            // The copy has to come before the change, which works on the variable's own register.
            EmitInstruction(at, {opCp, R(old), R(v)});
        }
        EmitInstruction(at, {request.Kind == tRequestKind::PostInc ? opInc : opDec, R(v)});
        return old;
    }
    case tRequestKind::Delete: {
        // Deleting a local happens at compile time: the name leaves the scope table and no
        // instruction touches its register. Code generated later looks the name up afresh, and the
        // expression itself yields the constant 1.
        LocalNamespace_.RemoveName(name);
        if (!wanted) return 0;
        const int32_t t = counter++;
        EmitInstruction(at, {opConst, R(t), K(AddConstant(tZORVariant(int64_t{1})))});
        return t;
    }
    default:
        ReportError(ZORCannotModifyLHS);
        return 0;
    }
}

// "super" generates the sole super-class expression of the enclosing class, with unqualified
// names resolved against the global object.
int32_t tZORInterCodeContext::GenerateSuper(bool wanted, bool booleanContext,
                                            const tRequest& request, int32_t& counter) {
    // A method's parent is the class itself. An accessor's parent is its property, so one more
    // step leads to the class.
    const tZORInterCodeContext* owner = Parent_;
    if (owner && owner->Kind_ == kindProperty) owner = owner->Parent_;
    // The tree belongs to the class context, which drops it in Commit, so the bodies inside a
    // class must be generated before the class is committed.
    tZORCodeNode* expression = owner && owner->Kind_ == kindClass ? owner->SuperClassExpr_ : nullptr;
    if (!expression) {
        ReportError(ZORCannotGetSuper);
        return 0;
    }
    // The old mode is put back, not simply cleared, so that a super met while super mode is
    // already on does not end it early. The code and constants go into this context, not into the
    // class.
    const bool saved = SuperMode_;
    SuperMode_ = true;
    const int32_t r = GenerateExpression(expression, wanted, booleanContext, request, counter);
    SuperMode_ = saved;
    return r;
}

// Calls (310) and "new" (300). The result register is reserved before the arguments, so the
// arguments and the callee never overwrite it.
int32_t tZORInterCodeContext::GenerateCall(tZORCodeNode* node, bool wanted, int32_t& counter) {
    const int32_t at = node->Position();
    tZORCodeNode* callee = node->Operand(0);
    const int32_t calleeKind = callee->Kind();
    // A callee that is a member or a non-local name is called with opCallD or opCallI, which take
    // the object and the key. Local variables, other expressions, "new" and plain names in super
    // mode have their value read first and use opCall or opNew.
    const bool methodForm =
        node->Kind() == tkLeftParenthesis &&
        (calleeKind == tkDot || calleeKind == tkLeftBracket ||
         (calleeKind == tkIdentifier && !SuperMode_ &&
          LocalNamespace_.FindName(callee->Value().ToString()) < 0));

    const int32_t result = wanted ? counter++ : 0;
    const int32_t afterResult = counter;
    // Frames form a stack because an argument may itself contain a call, which pushes and pops its
    // own frame while this one waits.
    CallFrames_.emplace_back();
    // The arguments are evaluated before the callee, including the callee's object and key.
    GenerateArguments(node->Operand(1), counter);
    if (methodForm) {
        GenerateExpression(callee, true, false, WithKind(tRequestKind::Call, result), counter);
    } else {
        const int32_t v = GenerateExpression(callee, true, false, Read(), counter);
        EmitInstruction(at, {node->Kind() == tkNew ? opNew : opCall, R(result), R(v)});
        EmitArgumentList(at);
    }
    CallFrames_.pop_back();
    RaiseMaxRegisterCount(counter);
    // Frees the temporaries of the arguments and the callee in one step; the result register lies
    // below this mark and stays reserved.
    counter = afterResult;
    return result;
}

// Records the arguments in the innermost call frame, in source order. An argument list node
// holds the newest argument first and the older list second.
void tZORInterCodeContext::GenerateArguments(tZORCodeNode* arguments, int32_t& counter) {
    // This reference is used only before any argument is generated. A nested call may grow
    // CallFrames_ and move its elements, so the loop below asks for back() again each time.
    tCallFrame& frame = CallFrames_.back();
    if (!arguments) return;
    if (arguments->Kind() == tkOmit) {
        // Passing on the caller's arguments with "..." needs a function body; other kinds report
        // an error.
        if (Kind_ != kindFunction && Kind_ != kindFunctionExpression) ReportError(ZORCannotOmit);
        frame.Omit = true;
        return;
    }
    // For "f(1, 2, 3)" the chain gives the lists of 3, 2 and 1, and the reverse walk records them
    // as 1, 2, 3. Collecting them in a loop also keeps long argument lists off the native stack.
    std::vector<tZORCodeNode*> lists;
    for (tZORCodeNode* list = arguments; list && list->Kind() == nkArgumentList; list = list->Operand(1))
        lists.push_back(list);
    if (lists.size() == 1 && !lists[0]->Operand(0)) return; // "f()": no arguments
    for (auto list = lists.rbegin(); list != lists.rend(); ++list) {
        tZORCodeNode* argument = (*list)->Operand(0);
        tArgument recorded{0, argPlain};
        // An empty place among several arguments keeps register 0, so it still counts and the
        // later arguments keep their positions.
        if (!argument) {
            // omitted: void
        } else if (argument->Kind() == nkSpreadArgument) {
            // A spread with an expression passes the elements of that array. One without an
            // expression is recorded as argSpreadExtra and has no register.
            if (tZORCodeNode* array = argument->Operand(0))
                recorded = {GenerateExpression(array, true, false, Read(), counter), argSpreadArray};
            else
                recorded = {0, argSpreadExtra};
            CallFrames_.back().HasSpread = true;
        } else {
            recorded.Register = GenerateExpression(argument, true, false, Read(), counter);
        }
        CallFrames_.back().Arguments.push_back(recorded);
    }
}

// Writes the tail of a call instruction from the innermost frame, so it must run before
// GenerateCall pops that frame. The first word is a marker or a plain count: "f(a, b)" gives 2 and
// two registers, while a list with a spread gives the marker, the count and then a kind and a
// register for each argument.
void tZORInterCodeContext::EmitArgumentList(int32_t position) {
    const tCallFrame& frame = CallFrames_.back();
    const int32_t count = static_cast<int32_t>(frame.Arguments.size());
    if (frame.Omit) {
        Emit(ZORArgumentsPassThrough, position);
    } else if (frame.HasSpread) {
        Emit(ZORArgumentsExpanded, position);
        Emit(count, position);
        for (const tArgument& argument : frame.Arguments) {
            Emit(argument.Kind, position);
            Emit(R(argument.Register), position);
        }
    } else {
        Emit(count, position);
        for (const tArgument& argument : frame.Arguments) Emit(R(argument.Register), position);
    }
}

// Uses registers t and t + 1 and leaves the new object in t; the caller must keep both free and
// account for them. The class is looked up by name on the global object at run time, and the last
// word, 0, is the argument count.
void tZORInterCodeContext::EmitNewGlobalClass(const char16_t* className, int32_t t, int32_t position) {
    const int32_t classIndex = AddConstant(tZORVariant(className));
    EmitInstruction(position, {opGlobal, R(t)});
    EmitInstruction(position, {opGPD, R(t + 1), R(t), K(classIndex)});
    EmitInstruction(position, {opNew, R(t), R(t + 1), 0});
}

// "[ ... ]": a new Array filled element by element through an index register.
int32_t tZORInterCodeContext::GenerateArrayLiteral(tZORCodeNode* node, bool wanted, int32_t& counter) {
    const int32_t at = node->Position();
    // Register t holds the array and t + 1 the running index, which takes the place of the class
    // left there by EmitNewGlobalClass.
    const int32_t t = counter;
    EmitNewGlobalClass(u"Array", t, at);
    EmitInstruction(at, {opConst, R(t + 1), K(AddConstant(tZORVariant(int64_t{0})))});
    counter += 2;
    const int32_t elements = node->OperandCount();
    // "[]" is stored as one element without a value. With two or more elements, a missing value is
    // a real element and is stored as void.
    const bool empty = elements == 1 && !node->Operand(0)->Operand(0);
    for (int32_t i = 0; i < elements && !empty; ++i) {
        const int32_t before = counter;
        tZORCodeNode* value = node->Operand(i)->Operand(0);
        const int32_t g = value ? GenerateExpression(value, true, false, Read(), counter) : 0;
        EmitInstruction(value ? value->Position() : at, {opSPIS, R(t), R(t + 1), R(g)});
        EmitInstruction(at, {opInc, R(t + 1)});
        RaiseMaxRegisterCount(counter);
        // Each element starts from the same counter, so the frame grows with the most demanding
        // element and not with the length of the literal.
        counter = before;
    }
    RaiseMaxRegisterCount(counter);
    // The index register is given up and the array's register stays. The elements are generated
    // even if the literal is unwanted, because they may have effects.
    counter = t + 1;
    return wanted ? t : 0;
}

// "%[ ... ]": a new Dictionary with one member per element.
int32_t tZORInterCodeContext::GenerateDictionaryLiteral(tZORCodeNode* node, bool wanted,
                                                        int32_t& counter) {
    const int32_t at = node->Position();
    const int32_t t = counter;
    EmitNewGlobalClass(u"Dictionary", t, at);
    // Creating the object used t + 1 although the counter reserves just t. The peak is recorded
    // here because a literal without elements does not raise it again.
    RaiseMaxRegisterCount(t + 2);
    counter = t + 1;
    for (int32_t i = 0; i < node->OperandCount(); ++i) {
        tZORCodeNode* element = node->Operand(i);
        const int32_t before = counter;
        // The key is evaluated before its value, and the elements follow in operand order.
        const int32_t g = GenerateExpression(element->Operand(0), true, false, Read(), counter);
        const int32_t m = GenerateExpression(element->Operand(1), true, false, Read(), counter);
        EmitInstruction(element->Position(), {opSPIS, R(t), R(g), R(m)});
        RaiseMaxRegisterCount(counter);
        counter = before;
    }
    return wanted ? t : 0;
}

// A regular-expression literal constructs a global RegExp and compiles the pattern into it.
int32_t tZORInterCodeContext::GenerateRegExp(tZORCodeNode* node, bool wanted, int32_t& counter) {
    // Unlike the array and dictionary literals, this one has no inner expressions to run, so when
    // unwanted it emits nothing.
    if (!wanted) return 0;
    const int32_t at = node->Position();
    const int32_t t = counter;
    const int32_t regExpClass = AddConstant(tZORVariant(u"RegExp"));
    const int32_t pattern = AddConstant(node->Value());
    const int32_t compile = AddConstant(tZORVariant(u"_compile"));
    EmitInstruction(at, {opGlobal, R(t)});
    EmitInstruction(at, {opGPD, R(t + 1), R(t), K(regExpClass)});
    EmitInstruction(at, {opConst, R(t + 2), K(pattern)});
    EmitInstruction(at, {opNew, R(t), R(t + 1), 0});
    // Calls the member with one argument, the pattern in t + 2, and drops the result through
    // register 0. The object itself stays in t as the value of the literal.
    EmitInstruction(at, {opCallD, R(0), R(t), K(compile), 1, R(t + 2)});
    // Three registers were in use: t for the global object and then the new one, t + 1 for the
    // class, t + 2 for the pattern. Only t stays reserved.
    RaiseMaxRegisterCount(t + 3);
    counter = t + 1;
    return t;
}
