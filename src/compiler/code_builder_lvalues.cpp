// Code generation of the nodes that can be assigned and operated on: members, property objects,
// identifiers and "super".
#include "compiler/code_builder.h"

#include "compiler/tokens.h"

// ".name" (311) and "[ ]" (312): the "d" forms name the member by a constant, the "i" forms
// take the key from a register.
int32_t tZORCodeBuilder::GenerateMember(tZORCodeNode* node, bool wanted, const tRequest& request,
                                        int32_t& counter) {
    // The object and the key are generated once, ahead of the switch, and each request then works
    // on the same two operands. A compound assignment to "a[f()]" therefore calls f a single time,
    // even where a request needs two instructions.
    const int32_t at = node->Position();
    const bool byName = node->Kind() == tkDot;
    tZORCodeNode* objectNode = node->Operand(0);
    const int32_t o = GenerateMemberObject(objectNode, counter);
    const int32_t key = GenerateMemberKey(node, counter);
    auto pick = [byName](int32_t named, int32_t indexed) { return byName ? named : indexed; };
    // Register 0 stands for "no result wanted", and counter stays put in that case. Call this only
    // after object and key are generated, so that the result lands in a temporary above theirs.
    auto resultRegister = [&]() { return wanted ? counter++ : 0; };

    switch (request.Kind) {
    case tRequestKind::Read:
    case tRequestKind::DirectRead: {
        const bool direct = request.Kind == tRequestKind::DirectRead;
        const int32_t t = counter++;
        EmitInstruction(at, {direct ? pick(opGPDS, opGPIS) : pick(opGPD, opGPI), R(t), R(o), key});
        return t;
    }
    case tRequestKind::Assign: {
        // Names that are not locals arrive here from GenerateIdentifier with an nkThisProxy object
        // and use the plain store instructions. An object written out in the source uses the other
        // pair, so the object node's kind must survive until this point.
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
        // request.Opcode is the register form of the operator, which GenerateIdentifier emits as
        // it is. Here it is mapped to the member form matching the kind of key.
        const int32_t op =
            byName ? ZORFamilyMemberD(request.Opcode) : ZORFamilyMemberI(request.Opcode);
        EmitInstruction(at, {op, R(res), R(o), key, R(request.Register)});
        return res;
    }
    case tRequestKind::PreInc:
    case tRequestKind::PreDec: {
        const int32_t res = resultRegister();
        const bool inc = request.Kind == tRequestKind::PreInc;
        EmitInstruction(at,
                        {inc ? pick(opIncPD, opIncPI) : pick(opDecPD, opDecPI), R(res), R(o), key});
        return res;
    }
    case tRequestKind::PostInc:
    case tRequestKind::PostDec: {
        const bool inc = request.Kind == tRequestKind::PostInc;
        int32_t old = 0;
        // The old value has to be read before the member changes, because the increment itself
        // delivers nothing (register 0). With counter at 5 after object and key, register 5
        // receives the old value, the member is then updated, and 5 is returned. If the value is
        // not wanted, the read is dropped.
        if (wanted) {
            old = counter++;
            EmitInstruction(at, {pick(opGPD, opGPI), R(old), R(o), key});
        }
        EmitInstruction(at,
                        {inc ? pick(opIncPD, opIncPI) : pick(opDecPD, opDecPI), R(0), R(o), key});
        return old;
    }
    case tRequestKind::Delete: {
        const int32_t res = resultRegister();
        EmitInstruction(at, {pick(opDelD, opDelI), R(res), R(o), key});
        return res;
    }
    case tRequestKind::Call:
        EmitInstruction(at, {pick(opCallD, opCallI), R(request.Register), R(o), key});
        // The argument list continues the call instruction just emitted, so nothing may be emitted
        // between the two.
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

namespace {

bool IsMember(int32_t kind) {
    return kind == tkDot || kind == tkLeftBracket;
}

} // namespace

// "o.a.b[i].c": the reads of a chain of members below the outermost one are generated in a
// loop, innermost first, with the registers recursion would use.
int32_t tZORCodeBuilder::GenerateMemberObject(tZORCodeNode* objectNode, int32_t& counter) {
    const std::vector<tZORCodeNode*> spine = ZORLeftSpine(objectNode, IsMember);
    // For the object "o.a.b[i]" the spine is "[i]", ".b", ".a", and its last node's first operand
    // is "o". An object that is no member access gives an empty spine and is generated as it
    // stands.
    tZORCodeNode* leftmost = spine.empty() ? objectNode : spine.back()->Operand(0);
    int32_t o = GenerateExpression(leftmost, true, false, Read(), counter);
    for (auto member = spine.rbegin(); member != spine.rend(); ++member) {
        // The key comes before the result register is taken, so its temporaries lie below the
        // result. With o and i as locals and counter at 10, ".a" goes to register 10, ".b" to 11
        // and "[i]" to 12, which is returned.
        const int32_t key = GenerateMemberKey(*member, counter);
        const int32_t t = counter++;
        EmitInstruction((*member)->Position(),
                        {(*member)->Kind() == tkDot ? opGPD : opGPI, R(t), R(o), key});
        o = t;
    }
    return o;
}

int32_t tZORCodeBuilder::GenerateMemberKey(tZORCodeNode* node, int32_t& counter) {
    // The return value is a finished instruction operand, already wrapped by K or R, so callers
    // must not wrap it again. A constant name emits no code and takes no register.
    if (node->Kind() == tkDot) return K(AddConstant(node->Operand(1)->Value()));
    return R(GenerateExpression(node->Operand(1), true, false, Read(), counter));
}

// Unary "*": the operand holds a property object; reads and writes go through it.
int32_t tZORCodeBuilder::GenerateThroughProperty(tZORCodeNode* node, bool wanted,
                                                 const tRequest& request, int32_t& counter) {
    const int32_t at = node->Position();
    // The property object is generated once, and both instructions of a postfix operator share its
    // register.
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
        // As with members, the old value is fetched before the update, and only if somebody uses
        // it.
        if (wanted) {
            old = counter++;
            EmitInstruction(at, {opGetp, R(old), R(p)});
        }
        EmitInstruction(at, {request.Kind == tRequestKind::PostInc ? opIncP : opDecP, R(0), R(p)});
        return old;
    }
    // Requests without a case above, such as Delete, Call and Typeof, are compile errors on a
    // property access.
    default: ReportError(ZORCannotModifyLHS); return 0;
    }
}

int32_t tZORCodeBuilder::GenerateIdentifier(tZORCodeNode* node, bool wanted,
                                            const tRequest& request, int32_t& counter) {
    const int32_t at = node->Position();
    const tZORStringRef name = node->Value().ToString();
    // In super mode the local lookup is skipped, so even a name that matches a local becomes a
    // member of the global object.
    const int32_t variable = SuperMode_ ? -1 : LocalNamespace_.FindName(name);
    if (variable < 0) {
        // A name that is no local is rewritten as a member access on nkThisProxy or the global
        // object and generated again. The three nodes live on the native stack rather than in the
        // node pool, so nothing may keep a pointer to them after GenerateExpression returns.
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
    // This is the variable's own register, not a copy. A caller that needs a value unaffected by
    // later assignments, or wants to overwrite it, must copy it first, as BeginSwitch does.
    case tRequestKind::Read: return v;
    case tRequestKind::Assign: EmitInstruction(at, {opCp, R(v), R(request.Register)}); return 0;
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
        // The copy is needed because the variable is changed in place by the next instruction.
        if (wanted) {
            old = counter++;
            EmitInstruction(at, {opCp, R(old), R(v)});
        }
        EmitInstruction(at, {request.Kind == tRequestKind::PostInc ? opInc : opDec, R(v)});
        return old;
    }
    case tRequestKind::Delete: {
        // Deleting a local happens at compile time: the name leaves the namespace and no
        // instruction touches its register. A wanted result is simply the constant 1.
        LocalNamespace_.RemoveName(name);
        if (!wanted) return 0;
        const int32_t t = counter++;
        EmitInstruction(at, {opConst, R(t), K(AddConstant(tZORVariant(int64_t{1})))});
        return t;
    }
    default: ReportError(ZORCannotModifyLHS); return 0;
    }
}

// "super" generates the sole super-class expression of the enclosing class, with unqualified
// names resolved against the global object.
int32_t tZORCodeBuilder::GenerateSuper(bool wanted, bool booleanContext, const tRequest& request,
                                       int32_t& counter) {
    const tZORCodeBuilder* owner = Parent_;
    // The parent of a method's context is the class itself, but a property accessor sits one level
    // deeper, with the property in between.
    if (owner && owner->Kind() == kindProperty) owner = owner->Parent_;
    tZORCodeNode* expression =
        owner && owner->Kind() == kindClass ? owner->SuperClassExpr_ : nullptr;
    if (!expression) {
        ReportError(ZORCannotGetSuper);
        return 0;
    }
    // The previous mode is put back instead of plain false, so that a nested use does not end the
    // outer one early. The code is emitted into this context, although the expression belongs to
    // the class.
    const bool saved = SuperMode_;
    SuperMode_ = true;
    const int32_t r = GenerateExpression(expression, wanted, booleanContext, request, counter);
    SuperMode_ = saved;
    return r;
}
