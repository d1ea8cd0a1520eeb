// Code generation of statements and declarations: scopes, control structures, jumps out of
// them, variables, parameters and super classes.
#include "compiler/code_builder.h"

#include "compiler/script_block.h"
#include "vm/instruction_set.h"

#include <algorithm>
#include <memory>

// ---- expressions as statements ----

int32_t tZORCodeBuilder::GenerateStatementExpression(tZORCodeNode* node, bool wanted,
                                                     bool booleanContext) {
    // Temporaries start again at TempRegisterBase_ for each statement and are reused from one to
    // the next. Anything that must outlive a statement has to raise the base, as BeginSwitch and
    // BeginWith do.
    int32_t counter = TempRegisterBase_;
    const int32_t r = GenerateExpression(node, wanted, booleanContext, tRequest{}, counter);
    RaiseMaxRegisterCount(counter);
    return r;
}

void tZORCodeBuilder::GenerateForEffect(tZORCodeNode* node) {
    GenerateStatementExpression(node, false, false);
}

int32_t tZORCodeBuilder::GenerateValue(tZORCodeNode* node) {
    return GenerateStatementExpression(node, true, false);
}

int32_t tZORCodeBuilder::GenerateConditionJump(tZORCodeNode* condition, bool whenTrue) {
    // Returns the position of the emitted jump, whose target is still open: the caller must pass
    // it to FixJump.
    const int32_t r = GenerateStatementExpression(condition, true, true);
    return EmitConditionJump(r, whenTrue, condition->Position());
}

bool tZORCodeBuilder::CheckTop(tNestKind kind) {
    if (!NestStack_.empty() && NestStack_.back().Kind == kind) return true;
    // On a mismatch the nest stack is left as it is, and callers that test the result return
    // without closing their construct.
    Block_->ReportSyntaxError();
    return false;
}

void tZORCodeBuilder::PushNest(tNestKind kind) {
    NestStack_.emplace_back();
    NestStack_.back().Kind = kind;
}

void tZORCodeBuilder::FixJumps(const std::vector<int32_t>& jumps, int32_t target) {
    for (int32_t jump : jumps)
        FixJump(jump, target);
}

void tZORCodeBuilder::EndStatement() {
    // Nodes may be freed only when nothing still points at them. An open "for" keeps its step
    // expression, unfinished literals may hold nodes, and a class keeps its super class expression
    // for GenerateSuper.
    if (NestStack_.empty() && LiteralStack_.empty() && !SuperClassExpr_) NodePool_.clear();
}

// ---- scopes ----

void tZORCodeBuilder::EnterBlock() {
    const int32_t variables = LocalNamespace_.TotalCount();
    LocalNamespace_.OpenScope();
    PushNest(nestScope);
    NestStack_.back().VariableCount = variables;
}

void tZORCodeBuilder::ExitBlock() {
    if (!CheckTop(nestScope)) return;
    LocalNamespace_.CloseScope();
    NestStack_.pop_back();
}

// ---- loops ----

void tZORCodeBuilder::BeginLoop(bool isDoWhile) {
    PushNest(isDoWhile ? nestDoWhile : nestWhile);
    // For "while" this is where the condition starts, for "do" where the body starts. Both are the
    // target of the jump back.
    NestStack_.back().Start = CodeSize();
}

void tZORCodeBuilder::LoopCondition(tZORCodeNode* condition, bool isDoWhile) {
    if (!CheckTop(isDoWhile ? nestDoWhile : nestWhile)) return;
    if (!isDoWhile) {
        const int32_t exit = GenerateConditionJump(condition, false);
        NestStack_.back().ExitJumps.push_back(exit);
        return;
    }
    // The condition's position becomes known only here, so "continue" jumps in the body were
    // collected until now. They must be fixed before the condition is generated, or they would
    // skip it.
    FixJumps(NestStack_.back().ContinueJumps, CodeSize());
    const int32_t back = GenerateConditionJump(condition, true);
    FixJump(back, NestStack_.back().Start);
}

void tZORCodeBuilder::EndWhile() {
    if (!CheckTop(nestWhile)) return;
    tNest& loop = NestStack_.back();
    FixJump(EmitJump(opJmp, CurrentPosition()), loop.Start);
    // Exits are fixed after the jump back is emitted, so they land behind it. Fixed earlier, they
    // would run into that jump and loop again.
    FixJumps(loop.ExitJumps, CodeSize());
    NestStack_.pop_back();
}

void tZORCodeBuilder::EndDoWhile() {
    if (!CheckTop(nestDoWhile)) return;
    FixJumps(NestStack_.back().ExitJumps, CodeSize());
    NestStack_.pop_back();
}

// ---- if / else ----

void tZORCodeBuilder::BeginIf() {
    PushNest(nestIf);
}

void tZORCodeBuilder::IfCondition(tZORCodeNode* condition) {
    if (!CheckTop(nestIf)) return;
    const int32_t jump = GenerateConditionJump(condition, false);
    NestStack_.back().JumpPosition = jump;
}

void tZORCodeBuilder::EndIf() {
    if (!CheckTop(nestIf)) return;
    const int32_t jump = NestStack_.back().JumpPosition;
    if (jump >= 0) FixJump(jump, CodeSize());
    // The record is popped here, so the jump is kept aside for an "else" that may follow directly.
    LastIfJump_ = jump;
    NestStack_.pop_back();
}

void tZORCodeBuilder::BeginElse() {
    PushNest(nestElse);
    // This jump lets the "then" branch skip the "else" branch. EndIf had aimed the false jump at
    // the place where it now stands, so that jump is fixed a second time to land just behind it.
    // If the "then" branch ends at 20, the false jump moves from 20 to the first position after
    // the new jump.
    NestStack_.back().JumpPosition = EmitJump(opJmp, CurrentPosition());
    if (LastIfJump_ >= 0) FixJump(LastIfJump_, CodeSize());
}

void tZORCodeBuilder::EndElse() {
    if (!CheckTop(nestElse)) return;
    FixJump(NestStack_.back().JumpPosition, CodeSize());
    NestStack_.pop_back();
}

// ---- for ----

tZORCodeBuilder::tNest* tZORCodeBuilder::ForRecord() {
    size_t depth = NestStack_.size();
    // A "for" with its own scope has that scope's record on top while its header is handled, so
    // the loop record is one deeper. The returned pointer refers into NestStack_, so fetch it
    // again after anything that may change the stack.
    if (depth >= 2 && NestStack_[depth - 1].Kind == nestScope &&
        NestStack_[depth - 2].Kind == nestFor && NestStack_[depth - 2].Flag)
        --depth;
    if (depth == 0 || NestStack_[depth - 1].Kind != nestFor) {
        CheckTop(nestFor);
        return nullptr;
    }
    return &NestStack_[depth - 1];
}

void tZORCodeBuilder::BeginFor(bool withScope) {
    PushNest(nestFor);
    NestStack_.back().Flag = withScope;
    if (withScope) EnterBlock();
}

void tZORCodeBuilder::ForTest(tZORCodeNode* condition) {
    if (!ForRecord()) return;
    // Start is set before the condition so that each round tests it again. Without a condition no
    // exit jump is made, and the loop is left only by jumps from its body.
    ForRecord()->Start = CodeSize();
    if (condition) {
        const int32_t exit = GenerateConditionJump(condition, false);
        ForRecord()->ExitJumps.push_back(exit);
    }
}

void tZORCodeBuilder::ForStep(tZORCodeNode* step) {
    // The step is only stored, because its code belongs behind the body. EndFor generates it.
    if (tNest* loop = ForRecord()) loop->Step = step;
}

void tZORCodeBuilder::EndFor() {
    tNest* loop = ForRecord();
    if (!loop) return;
    // "continue" lands on the step, which then jumps back to the test. The loop's scope is closed
    // before the exits are fixed, since the loop record must be on top again to be read and
    // popped.
    FixJumps(loop->ContinueJumps, CodeSize());
    if (loop->Step) GenerateForEffect(loop->Step);
    FixJump(EmitJump(opJmp, CurrentPosition()), loop->Start);
    if (loop->Flag) ExitBlock();
    FixJumps(NestStack_.back().ExitJumps, CodeSize());
    NestStack_.pop_back();
}

// ---- switch ----

void tZORCodeBuilder::BeginSwitch(tZORCodeNode* value) {
    PushNest(nestSwitch);
    // Flag means that no label has been seen yet, so there is no section to fall through from.
    NestStack_.back().Flag = true;
    const int32_t n = GenerateValue(value);
    const int32_t b = TempRegisterBase_;
    // The value may sit in a variable's own register, so it is copied to b. Raising the base
    // afterwards keeps the statements of the body from overwriting it.
    if (n != b) EmitInstruction(CurrentPosition(), {opCp, R(b), R(n)});
    NestStack_.back().Register = b;
    ++TempRegisterBase_;
    RaiseMaxRegisterCount(TempRegisterBase_);
    EnterBlock();
}

void tZORCodeBuilder::CaseLabel(tZORCodeNode* value) {
    const size_t depth = NestStack_.size();
    // A label must stand directly in the switch body: above the switch record lie the scope opened
    // by BeginSwitch and one entered since. The label replaces the inner one, so variables of one
    // section are not visible in the next.
    if (depth < 3 || NestStack_[depth - 1].Kind != nestScope ||
        NestStack_[depth - 2].Kind != nestScope || NestStack_[depth - 3].Kind != nestSwitch) {
        ReportError(ZORMisplacedCase);
        return;
    }
    const size_t sw = depth - 3;
    const int32_t position = value ? value->Position() : CurrentPosition();
    // A running section jumps over the next label's test straight into its body. The first label
    // has no section before it and needs no jump.
    const int32_t fallThrough = NestStack_[sw].Flag ? -1 : EmitJump(opJmp, position);
    ExitBlock();
    // The previous label's failed test arrives here, at this label's test.
    if (NestStack_[sw].JumpPosition >= 0) FixJump(NestStack_[sw].JumpPosition, CodeSize());
    if (value) {
        const int32_t a = GenerateValue(value);
        EmitInstruction(position, {opCeq, R(NestStack_[sw].Register), R(a)});
        NestStack_[sw].JumpPosition = EmitJump(opJnf, position);
    } else {
        // "default" has no test: the chain jumps past its body to the next label, and the body's
        // start is remembered for EndSwitch. In "case 1, default, case 2", the value 3 fails both
        // tests and only then goes back to the default body.
        NestStack_[sw].JumpPosition = EmitJump(opJmp, position);
        NestStack_[sw].SkipPosition = CodeSize();
    }
    if (fallThrough >= 0) FixJump(fallThrough, CodeSize());
    NestStack_[sw].Flag = false;
    EnterBlock();
}

void tZORCodeBuilder::EndSwitch() {
    ExitBlock();
    if (!CheckTop(nestSwitch)) return;
    const int32_t position = CurrentPosition();
    tNest& sw = NestStack_.back();
    // The last section must jump over the jump to "default" that may follow, or it would run the
    // default body again.
    const int32_t lastBody = sw.Flag ? -1 : EmitJump(opJmp, position);
    // The last failed test lands here, on the jump back to "default" if there is one, else behind
    // the switch.
    if (sw.JumpPosition >= 0) FixJump(sw.JumpPosition, CodeSize());
    if (sw.SkipPosition >= 0) FixJump(EmitJump(opJmp, position), sw.SkipPosition);
    if (lastBody >= 0) FixJump(lastBody, CodeSize());
    FixJumps(sw.ExitJumps, CodeSize());
    --TempRegisterBase_;
    NestStack_.pop_back();
}

// ---- with ----

void tZORCodeBuilder::BeginWith(tZORCodeNode* object) {
    const int32_t n = GenerateValue(object);
    const int32_t b = TempRegisterBase_;
    // As in a switch, the object is held in a reserved register for the whole body. EndWith
    // releases it by lowering the base again.
    if (n != b) EmitInstruction(CurrentPosition(), {opCp, R(b), R(n)});
    PushNest(nestWith);
    NestStack_.back().Register = b;
    ++TempRegisterBase_;
    RaiseMaxRegisterCount(TempRegisterBase_);
    EnterBlock();
}

void tZORCodeBuilder::EndWith() {
    ExitBlock();
    if (!CheckTop(nestWith)) return;
    --TempRegisterBase_;
    NestStack_.pop_back();
}

// ---- try / catch ----

void tZORCodeBuilder::BeginTry() {
    PushNest(nestTry);
    const int32_t b = TempRegisterBase_;
    const int32_t at = CodeSize();
    // The 0 is a placeholder for the handler's position, which BeginCatch fills in. Since this
    // instruction is not made by EmitJump, its position is added to JumpList_ by hand.
    EmitInstruction(CurrentPosition(), {opEntry, 0, R(b)});
    JumpList_.push_back(at);
    NestStack_.back().JumpPosition = at;
    NestStack_.back().Register = b;
    MaxRegisterCount_ = std::max(MaxRegisterCount_, b);
}

void tZORCodeBuilder::BeginCatch(const tZORStringRef* name) {
    if (!CheckTop(nestTry)) return;
    const int32_t position = CurrentPosition();
    // This is the normal way out of the try body: leave the protected region, then jump over the
    // handler. The handler's entry is fixed behind both, so an exception does not run them.
    EmitInstruction(position, {opExtry});
    tNest& handler = NestStack_.back();
    handler.SkipPosition = EmitJump(opJmp, position);
    FixJump(handler.JumpPosition, CodeSize());
    // Once the kind is nestCatch, Break, Continue and Return no longer emit opExtry for this
    // record, as the region has already been left.
    handler.Kind = nestCatch;
    if (name) {
        const int32_t b = handler.Register;
        handler.Flag = true;
        EnterBlock();
        // The exception is copied to its variable first, because b is an ordinary temporary that
        // the handler's own statements may reuse.
        DefineVariable(*name, b);
    }
}

void tZORCodeBuilder::EndCatch() {
    const size_t depth = NestStack_.size();
    if (depth >= 2 && NestStack_[depth - 1].Kind == nestScope &&
        NestStack_[depth - 2].Kind == nestCatch && NestStack_[depth - 2].Flag)
        ExitBlock();
    if (!CheckTop(nestCatch)) return;
    FixJump(NestStack_.back().SkipPosition, CodeSize());
    NestStack_.pop_back();
}

// ---- jumps out of statements ----

void tZORCodeBuilder::Break() {
    const int32_t position = CurrentPosition();
    for (auto nest = NestStack_.rbegin(); nest != NestStack_.rend(); ++nest) {
        switch (nest->Kind) {
        case nestWhile:
        case nestDoWhile:
        case nestFor:
        case nestSwitch: nest->ExitJumps.push_back(EmitJump(opJmp, position)); return;
        // Each try region between the jump and its target has to be left explicitly, innermost
        // first, before the jump is emitted.
        case nestTry: EmitInstruction(position, {opExtry}); break;
        default: break;
        }
    }
    ReportError(ZORMisplacedBreakContinue);
}

void tZORCodeBuilder::Continue() {
    const int32_t position = CurrentPosition();
    for (auto nest = NestStack_.rbegin(); nest != NestStack_.rend(); ++nest) {
        switch (nest->Kind) {
        // The start of a "while" is already known, so this jump is fixed at once, while the other
        // loops collect theirs. A switch is passed over by the default case, so "continue" inside
        // it reaches the enclosing loop.
        case nestWhile: FixJump(EmitJump(opJmp, position), nest->Start); return;
        case nestDoWhile:
        case nestFor: nest->ContinueJumps.push_back(EmitJump(opJmp, position)); return;
        case nestTry: EmitInstruction(position, {opExtry}); break;
        default: break;
        }
    }
    ReportError(ZORMisplacedBreakContinue);
}

void tZORCodeBuilder::Return(tZORCodeNode* value) {
    // The value is computed while the try regions are still active, so an exception it raises is
    // still caught. After that one opExtry is emitted for each open try: two nested ones give two.
    const int32_t r = value ? GenerateValue(value) : 0;
    const int32_t position = CurrentPosition();
    EmitInstruction(position, {opSrv, R(r)});
    for (auto nest = NestStack_.rbegin(); nest != NestStack_.rend(); ++nest)
        if (nest->Kind == nestTry) EmitInstruction(position, {opExtry});
    EmitInstruction(position, {opRet});
}

void tZORCodeBuilder::Throw(tZORCodeNode* value) {
    const int32_t r = GenerateValue(value);
    EmitInstruction(CurrentPosition(), {opThrow, R(r)});
}

void tZORCodeBuilder::Debugger() {
    EmitInstruction(CurrentPosition(), {opDebugger});
}

// ---- declarations ----

void tZORCodeBuilder::DefineVariable(const tZORStringRef& name, int32_t valueRegister) {
    const int32_t position = CurrentPosition();
    // With no scope open, a declaration becomes a member of the object in register -1. In a class
    // that still holds with one scope open, where other contexts already make a local.
    const int32_t memberScopes = Kind() == kindClass ? 2 : 1;
    if (LocalNamespace_.ScopeCount() < memberScopes) {
        const int32_t n = AddConstant(tZORVariant(name));
        EmitInstruction(position, {opSPDS, R(-1), K(n), R(valueRegister)});
        return;
    }
    LocalNamespace_.AddName(name);
    const int32_t v = VariableRegister(LocalNamespace_.FindName(name));
    // Register 0 means that there is no initial value, and the variable is cleared.
    if (valueRegister == 0)
        EmitInstruction(position, {opCl, R(v)});
    else
        EmitInstruction(position, {opCp, R(v), R(valueRegister)});
}

void tZORCodeBuilder::AddParameter(const tZORStringRef& name, tZORCodeNode* defaultValue) {
    LocalNamespace_.AddName(name);
    if (defaultValue) {
        const int32_t position = defaultValue->Position();
        // The parameter's register is found by its index, so parameters must be added in order and
        // before any other local name. The default is computed at run time only if the argument
        // compares equal to register 0; otherwise the jump skips it.
        const int32_t p = VariableRegister(ParameterCount_);
        EmitInstruction(position, {opCdeq, R(p), R(0)});
        const int32_t skip = EmitJump(opJnf, position);
        const int32_t c = GenerateValue(defaultValue);
        EmitInstruction(position, {opCp, R(p), R(c)});
        FixJump(skip, CodeSize());
    }
    ++ParameterCount_;
}

void tZORCodeBuilder::SetUnnamedRest() {
    UnnamedRestCount_ = ParameterCount_;
}

void tZORCodeBuilder::SetNamedRest(const tZORStringRef& name) {
    // The rest parameter takes the index after the ordinary ones, and ParameterCount_ does not
    // include it.
    RestParameterIndex_ = ParameterCount_;
    LocalNamespace_.AddName(name);
}

// Each super class's body runs on the new instance from the class prologue; a separate getter
// context computes the super class objects again for member lookups on the class.
void tZORCodeBuilder::AddSuperClass(tZORCodeNode* expression, bool sole) {
    const int32_t position = expression->Position();
    int32_t counter = TempRegisterBase_;
    // The class object is moved to a temporary because opChgthis works on that register, which
    // could otherwise be a variable's own.
    const int32_t b = ToTemporary(GenerateExpression(expression, true, false, tRequest{}, counter),
                                  counter, position);
    RaiseMaxRegisterCount(counter);
    EmitInstruction(position, {opChgthis, R(b), R(-1)});
    EmitInstruction(position, {opCall, R(0), R(b), 0});
    // Keeping the expression also stops EndStatement from freeing its nodes, which GenerateSuper
    // needs later.
    if (sole) SuperClassExpr_ = expression;
    PrologueEnd_ = CodeSize();

    // All super classes share one getter context, created with the first of them.
    if (!SuperClassGetter_) {
        SuperClassGetter_ =
            std::make_unique<tZORCodeBuilder>(this, Name(), Block_, kindSuperClassGetter);
        Context_->AttachSuperClassGetter(&SuperClassGetter_->Context());
    }
    tZORCodeBuilder& getter = *SuperClassGetter_;
    // Each super class gets its own section in the getter, entered at the position recorded here.
    // The same nodes are generated a second time, so generating an expression must leave its tree
    // intact.
    getter.SuperClassGetterPositions_.push_back(getter.CodeSize());
    const int32_t a = getter.GenerateValue(expression);
    getter.EmitInstruction(position, {opSrv, R(a)});
    getter.EmitInstruction(position, {opRet});
    getter.EmitInstruction(position, {opNop});
}
