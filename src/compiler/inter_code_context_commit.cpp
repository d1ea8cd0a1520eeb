// Finishing a code context: registration in its parent, hoisted code insertions, jump fix-up
// and threading, the run-time data area, and the execution form made before the first run.
#include "compiler/inter_code_context.h"

#include "vm/execution_form.h"
#include "vm/instruction_set.h"

#include <zor2/exceptions.h>

#include <algorithm>
#include <new>

namespace {

// Empties a container and gives its memory back.
template <class V> void Discard(V& container) {
    V().swap(container);
}

bool IsFunctionKind(int32_t kind) {
    return kind == kindFunction || kind == kindFunctionExpression;
}
} // namespace

void tZORInterCodeContext::Commit() {
    if (Kind_ == kindClass && SuperClassGetter_) SuperClassGetter_->Commit();
    const bool runsCode = Kind_ != kindProperty && Kind_ != kindSuperClassGetter;
    if (runsCode) {
        const int32_t position = CurrentPosition();
        EmitInstruction(position, {opSrv, R(0)});
        EmitInstruction(position, {opRet});
    }
    if (Parent_) RegisterInParent();
    if (runsCode) ApplyInsertions();
    // A super-class getter's segments run like any other code, so its jumps are finished too.
    ThreadJumps();

    DataArea_ = std::move(BuildConstants_);
    DataArea_.shrink_to_fit();
    Discard(BuildConstants_);
    LocalNamespace_.RaiseMaxVariableCount(LocalNamespace_.TotalCount());
    VariableReserveCount_ = Kind_ == kindSuperClassGetter ? 2 : LocalNamespace_.MaxVariableCount();
    SuperClassExpr_ = nullptr;
    Discard(NodePool_);
    try {
        Code_.shrink_to_fit();
        SourcePositions_.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    }
    LocalNamespace_.Clear();
    Discard(LiteralStack_);
    Discard(CallFrames_);
    Discard(NestStack_);
    Discard(JumpList_);
    Discard(PendingRegistrations_);
}

// Functions, properties and classes become members of their parent: hoisted registrations at
// the top level, local variables of an enclosing function, and members of the parent object
// (class members are later copied into instances). Accessors attach to their property.
void tZORInterCodeContext::RegisterInParent() {
    tZORInterCodeContext& parent = *Parent_;
    if (Kind_ == kindPropertySetter || Kind_ == kindPropertyGetter) {
        tZORInterCodeContext*& slot =
            Kind_ == kindPropertySetter ? parent.PropertySetter_ : parent.PropertyGetter_;
        AddRef();
        if (slot) slot->Release();
        slot = this;
        return;
    }
    if (Kind_ != kindFunction && Kind_ != kindProperty && Kind_ != kindClass) return;

    const tZORVariant self(static_cast<iZORDispatch2*>(this));
    const tZORVariant name{tZORStringRef(Name())};
    if (parent.Kind_ == kindTopLevel) {
        const int32_t valueIndex = parent.AddConstant(self);
        const int32_t nameIndex = parent.AddConstant(name);
        parent.PendingRegistrations_.push_back(
            {valueIndex, nameIndex, Kind_ == kindFunction || Kind_ == kindProperty});
    }
    if (Kind_ == kindFunction && IsFunctionKind(parent.Kind_)) {
        const int32_t t = parent.TempRegisterBase_;
        parent.EmitInstruction(CurrentPosition(), {opConst, R(t), K(parent.AddConstant(self))});
        parent.RaiseMaxRegisterCount(t + 1);
        parent.DefineVariable(name.ToString(), t);
    }
    if (IsFunctionKind(parent.Kind_) || parent.Kind_ == kindClass) {
        ZORThrowFromResult(
            parent.MemberSet(ZOR_MF_CREATE | ZOR_MF_DIRECT, Name(), nullptr, &self, &parent),
            Name());
    }
}

// Hoisted code goes in at the end of the prologue: "regmember" for a class, the registrations
// of the top level's functions, properties and classes.
void tZORInterCodeContext::ApplyInsertions() {
    std::vector<int32_t> words;
    if (Kind_ == kindClass) words.push_back(opRegmember);
    for (const tRegistration& registration : PendingRegistrations_) {
        words.insert(words.end(), {opConst, R(1), K(registration.ValueIndex)});
        if (registration.BindThis) words.insert(words.end(), {opChgthis, R(1), R(-1)});
        words.insert(words.end(), {opSPDS, R(-1), K(registration.NameIndex), R(1)});
    }
    if (!PendingRegistrations_.empty()) {
        words.insert(words.end(), {opCl, R(1)});
        MaxRegisterCount_ = std::max(MaxRegisterCount_, 1);
    }
    if (!words.empty()) InsertCode(PrologueEnd_, words);
}

// Inserts words at a code position; every jump still reaches the instruction it pointed to
// (a jump to the position reaches the moved instruction, not the inserted words).
void tZORInterCodeContext::InsertCode(int32_t position, const std::vector<int32_t>& words) {
    const int32_t k = static_cast<int32_t>(words.size());
    for (int32_t& jump : JumpList_) {
        const int32_t target = jump + Code_[jump + 1];
        const bool jumpMoves = jump >= position;
        const bool targetMoves = target >= position;
        if (jumpMoves != targetMoves) Code_[jump + 1] += targetMoves ? k : -k;
        if (jumpMoves) jump += k;
    }
    for (tZORSourcePosition& entry : SourcePositions_)
        if (entry.CodePosition >= position) entry.CodePosition += k;
    Code_.insert(Code_.begin() + position, words.begin(), words.end());
}

// Points every jump at its final destination, skipping chains of jumps, then stores the
// offsets in their run-time form. Jumps of the same opcode met on the way end where this one
// does, so they are pointed there at once: a long chain (as "a && b && c ..." makes) is then
// followed only once.
void tZORInterCodeContext::ThreadJumps() {
    const int32_t size = CodeSize();
    const size_t maxSteps = JumpList_.size(); // a longer chain runs in a circle
    std::vector<int32_t> sameOpcode;
    for (int32_t jump : JumpList_) {
        const int32_t op = Code_[jump];
        const bool conditional = op == opJf || op == opJnf;
        const int32_t opposite = op == opJf ? opJnf : opJf;
        int32_t target = jump + Code_[jump + 1];
        bool circle = true;
        sameOpcode.clear();
        for (size_t step = 0; step <= maxSteps; ++step) {
            if (target < 0 || target >= size) {
                circle = false;
                break;
            }
            const int32_t there = Code_[target];
            if ((there == opJmp || (conditional && there == op)) && Code_[target + 1] != 0) {
                if (there == op) sameOpcode.push_back(target);
                target += Code_[target + 1];
            } else if (conditional && there == opposite) {
                target += 2;
            } else {
                circle = false;
                break;
            }
        }
        Code_[jump + 1] = target - jump;
        if (!circle)
            for (int32_t passed : sameOpcode)
                Code_[passed + 1] = target - passed;
    }
    for (int32_t jump : JumpList_)
        Code_[jump + 1] = ZOREncodeJump(Code_[jump + 1]);
}

void tZORInterCodeContext::PrepareExecution() {
    ExecutionCode_ = ZORBuildExecutionForm(Code_.data(), CodeSize(), DataArea_.data(), DataCount());
    MemberCaches_.assign(Code_.size(), tZORMemberCache{});
}
