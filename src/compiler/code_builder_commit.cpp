// Finishing a code context: registration in its parent, hoisted code insertions, jump fix-up
// and threading, and the hand-over of the code to the context.
#include "compiler/code_builder.h"

#include "vm/instruction_set.h"

#include <zor2/exceptions.h>

#include <algorithm>
#include <new>

namespace {
bool IsFunctionKind(int32_t kind) {
    return kind == kindFunction || kind == kindFunctionExpression;
}
} // namespace

void tZORCodeBuilder::Commit() {
    if (SuperClassGetter_) {
        SuperClassGetter_->Commit();
        SuperClassGetter_.reset();
    }
    const int32_t kind = Kind();
    const bool runsCode = kind != kindProperty && kind != kindSuperClassGetter;
    if (runsCode) {
        const int32_t position = CurrentPosition();
        EmitInstruction(position, {opSrv, R(0)});
        EmitInstruction(position, {opRet});
    }
    if (Parent_) RegisterInParent();
    // A super-class getter's segments run like any other code, so its jumps are finished too.
    ThreadJumps();

    tZORCompiledCode compiled;
    try {
        const int32_t hoisted = runsCode ? HoistedCode(nullptr) : 0;
        MakeRoomAtPrologueEnd(hoisted);
        GiveBackLargeSlack();
        compiled.Storage = tZORCodeStorage(CodeSize() + hoisted, BuildConstants_, SourcePositions_);
        const auto prologueEnd = Code_.begin() + PrologueEnd_;
        int32_t* into = std::copy(Code_.begin(), prologueEnd, compiled.Storage.Code());
        if (runsCode) into += HoistedCode(into);
        std::copy(prologueEnd, Code_.end(), into);
    } catch (const std::bad_alloc&) {
        ThrowOutOfMemory();
    }
    // Entries are added in code order and an insertion moves every entry after it alike.
    ZOR_ASSERT(std::is_sorted(SourcePositions_.begin(), SourcePositions_.end(),
                              [](const tZORSourcePosition& a, const tZORSourcePosition& b) {
                                  return a.CodePosition < b.CodePosition;
                              }),
               "the position table is in code order");
    LocalNamespace_.RaiseMaxVariableCount(LocalNamespace_.TotalCount());
    compiled.MaxRegisterCount = MaxRegisterCount_;
    compiled.MaxVariableCount = LocalNamespace_.MaxVariableCount();
    compiled.VariableReserveCount =
        kind == kindSuperClassGetter ? 2 : LocalNamespace_.MaxVariableCount();
    compiled.ParameterCount = ParameterCount_;
    compiled.UnnamedRestCount = UnnamedRestCount_;
    compiled.RestParameterIndex = RestParameterIndex_;
    compiled.LooksUpNames = LooksUpNames_;
    Context_->Install(std::move(compiled));
    if (!SuperClassGetterPositions_.empty())
        Context_->SetSuperClassGetterPositions(std::move(SuperClassGetterPositions_));
}

// Functions, properties and classes become members of their parent: hoisted registrations at
// the top level, local variables of an enclosing function, and members of the parent object
// (class members are later copied into instances). Accessors attach to their property.
void tZORCodeBuilder::RegisterInParent() {
    tZORCodeBuilder& parent = *Parent_;
    const int32_t kind = Kind();
    const int32_t parentKind = parent.Kind();
    if (kind == kindPropertySetter || kind == kindPropertyGetter) {
        parent.Context_->AttachAccessor(Context_.Get());
        return;
    }
    if (kind != kindFunction && kind != kindProperty && kind != kindClass) return;

    const tZORVariant self(static_cast<iZORDispatch2*>(Context_.Get()));
    const tZORVariant name{Context_->NameString()};
    if (parentKind == kindTopLevel) {
        const int32_t valueIndex = parent.AddConstant(self);
        const int32_t nameIndex = parent.AddConstant(name);
        parent.PendingRegistrations_.push_back(
            {valueIndex, nameIndex, kind == kindFunction || kind == kindProperty});
    }
    if (kind == kindFunction && IsFunctionKind(parentKind)) {
        const int32_t t = parent.TempRegisterBase_;
        parent.EmitInstruction(CurrentPosition(), {opConst, R(t), K(parent.AddConstant(self))});
        parent.RaiseMaxRegisterCount(t + 1);
        parent.DefineVariable(name.ToString(), t);
    }
    if (IsFunctionKind(parentKind) || parentKind == kindClass) {
        tZORInterCodeContext& owner = parent.Context();
        ZORThrowFromResult(
            owner.MemberSet(ZOR_MF_CREATE | ZOR_MF_DIRECT, Name(), nullptr, &self, &owner), Name());
    }
}

// The hoisted code that goes in at the end of the prologue: "regmember" for a class, the
// registrations of the top level's functions, properties and classes. Written into `into`
// unless null; answers its length either way.
int32_t tZORCodeBuilder::HoistedCode(int32_t* into) {
    int32_t length = 0;
    auto put = [into, &length](std::initializer_list<int32_t> words) {
        if (into) std::copy(words.begin(), words.end(), into + length);
        length += static_cast<int32_t>(words.size());
    };
    if (Kind() == kindClass) put({opRegmember});
    for (const tRegistration& registration : PendingRegistrations_) {
        put({opConst, R(1), K(registration.ValueIndex)});
        if (registration.BindThis) put({opChgthis, R(1), R(-1)});
        put({opSPDS, R(-1), K(registration.NameIndex), R(1)});
    }
    if (!PendingRegistrations_.empty()) {
        put({opCl, R(1)});
        MaxRegisterCount_ = std::max(MaxRegisterCount_, 1);
    }
    return length;
}

// Every jump still reaches the instruction it pointed to (a jump to that position reaches the
// moved instruction, not the inserted words); the position table moves with the code.
void tZORCodeBuilder::MakeRoomAtPrologueEnd(int32_t k) {
    if (k == 0) return;
    const int32_t position = PrologueEnd_;
    for (int32_t jump : JumpList_) {
        const int32_t target = jump + ZORDecodeJump(Code_[jump + 1]);
        const bool jumpMoves = jump >= position;
        const bool targetMoves = target >= position;
        if (jumpMoves != targetMoves) Code_[jump + 1] += ZOREncodeJump(targetMoves ? k : -k);
    }
    for (tZORSourcePosition& entry : SourcePositions_)
        if (entry.CodePosition >= position) entry.CodePosition += k;
}

namespace {
// Room a vector may leave unused when its body is committed.
constexpr size_t AllowedSlack = 64 * 1024;

template <class T> void ShrinkIfMuchUnused(std::vector<T>& items) {
    if ((items.capacity() - items.size()) * sizeof(T) > AllowedSlack) items.shrink_to_fit();
}
} // namespace

// A long body's vectors, grown by doubling, give back their unused room one by one before the
// storage is made, so that it does not add up with the room that made at the peak of a long
// script's compilation.
void tZORCodeBuilder::GiveBackLargeSlack() {
    ShrinkIfMuchUnused(Code_);
    ShrinkIfMuchUnused(BuildConstants_);
    ShrinkIfMuchUnused(SourcePositions_);
}

// Points every jump at its final destination, skipping chains of jumps, then stores the
// offsets in their run-time form. Jumps of the same opcode met on the way end where this one
// does, so they are pointed there at once: a long chain (as "a && b && c ..." makes) is then
// followed only once.
void tZORCodeBuilder::ThreadJumps() {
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
