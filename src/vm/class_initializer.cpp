// Recognising a class body of member declarations and doing its work on a new instance.
#include "vm/class_initializer.h"

#include "objects/custom_object.h"
#include "objects/shared_members.h"
#include "vm/activation.h"
#include "vm/call_records.h"
#include "vm/code_context.h"
#include "vm/executor.h"
#include "vm/run_limits.h"

#include <zor2/exceptions.h>

namespace {

// Reads the words of compiled code one instruction after another.
class tCodeReader {
public:
    tCodeReader(const std::vector<int32_t>& code, const tZORInterCodeContext& context)
        : Code_(code), Context_(context) {}

    int32_t Position() const { return Position_; }
    bool AtEnd() const { return Position_ == static_cast<int32_t>(Code_.size()); }
    // Whether the next instruction has the opcode; its operand words are then Word(1)...
    bool Next(int32_t opcode) const {
        const tZORInstructionView view =
            ZORViewInstruction(Code_.data(), static_cast<int64_t>(Code_.size()), Position_);
        return view.Length != 0 && Code_[Position_] == opcode;
    }
    int32_t Word(int32_t n) const { return Code_[Position_ + n]; }
    // The constant operand word n names, or null when it names none.
    const tZORVariant* Constant(int32_t n) const {
        const int32_t word = Word(n);
        if (!ZORIsDataConstant(Context_, word)) return nullptr;
        return Context_.DataArea() + ZORDecodeConstant(word);
    }
    void Skip() { Position_ += ZORInstructionLength(Code_.data() + Position_); }

private:
    const std::vector<int32_t>& Code_;
    const tZORInterCodeContext& Context_;
    int32_t Position_ = 0;
};

bool IsNamingString(const tZORVariant* value) {
    return value && value->IsString() && value->AsStringBlock();
}

} // namespace

tZORClassInitializer::tZORClassInitializer(const tZORInterCodeContext& classContext) {
    if (classContext.Kind() != kindClass || classContext.SuperClassGetter()) return;
    const std::vector<int32_t> code = classContext.CompiledCode();
    tCodeReader reader(code, classContext);
    constexpr int32_t self = ZOREncodeRegister(-1);
    // The prologue: const %t, *name; addci %-1, %t; cl %t; then regmember.
    if (!reader.Next(opConst) || !IsNamingString(reader.Constant(2))) return;
    const int32_t nameRegister = reader.Word(1);
    ClassName_ = *reader.Constant(2);
    reader.Skip();
    if (!reader.Next(opAddci) || reader.Word(1) != self || reader.Word(2) != nameRegister) return;
    AddClassNamePosition_ = reader.Position();
    reader.Skip();
    if (!reader.Next(opCl) || reader.Word(1) != nameRegister) return;
    reader.Skip();
    if (!reader.Next(opRegmember)) return;
    RegisterPosition_ = reader.Position();
    reader.Skip();
    // var name = constant: const %t, *value; spds %-1.*name, %t. `var name;` writes the scratch
    // register %0, which holds void here: spds %-1.*name, %0.
    constexpr int32_t scratch = ZOREncodeRegister(0);
    for (;;) {
        const tZORVariant none;
        const tZORVariant* value = &none;
        int32_t valueRegister = scratch;
        if (reader.Next(opConst)) {
            value = reader.Constant(2);
            valueRegister = reader.Word(1);
            if (!value || value->IsObject() || valueRegister == scratch) return;
            reader.Skip();
        } else if (!reader.Next(opSPDS)) {
            break;
        }
        if (!reader.Next(opSPDS) || reader.Word(1) != self || !IsNamingString(reader.Constant(2)) ||
            reader.Word(3) != valueRegister)
            return;
        const tZORVariant& name = *reader.Constant(2);
        Fields_.push_back(
            {reader.Position(), name, BlockHash(name.AsStringBlock()->BlockText()), *value, {}});
        reader.Skip();
    }
    // The end: srv %0; ret.
    if (!reader.Next(opSrv) || reader.Word(1) != ZOREncodeRegister(0)) return;
    reader.Skip();
    if (!reader.Next(opRet)) return;
    reader.Skip();
    Applies_ = reader.AtEnd();
}

void tZORClassInitializer::Run(tZORInterCodeContext& classContext, tZORCustomObject& instance) {
    if (__builtin_expect(ZORCallDepth >= ZORMaxExecutionDepth, 0)) ZORThrowError(ZORStackOverflow);
    tZORRunLimits::ChargeStep();
    int32_t position = AddClassNamePosition_;
    try {
        tZORVariant className(ClassName_);
        ZORThrowFromResult(instance.ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &className));
        position = RegisterPosition_;
        classContext.RegisterObjectMember(&instance);
        const bool add = FieldsAddTo(instance.SharedMembersOnly());
        constexpr uint32_t flags = ZOR_MF_CREATE | ZOR_MF_DIRECT;
        for (tField& field : Fields_) {
            position = field.Position;
            tZORStringBlock* const name = field.Name.AsStringBlock();
            if (add) {
                instance.AddUnsharedMember(name, field.Hash, flags, field.Value);
                continue;
            }
            const tZORResult answer = instance.CachedMemberSet(
                ZOR_MF_CREATE | ZOR_MF_DIRECT, name, field.Cache, &field.Value, &instance);
            ZORThrowFromResult(answer, name->BlockText());
        }
    } catch (...) {
        ZORRaiseFromInstruction(classContext, position);
    }
}

bool tZORClassInitializer::FieldsAddTo(const tZORSharedMembers* shared) {
    if (!shared) return false;
    if (!Checked_ || CheckedSerial_ != shared->Serial()) {
        FieldsAdd_ = FieldsAddToShared(*shared);
        CheckedSerial_ = shared->Serial();
        Checked_ = true;
    }
    return FieldsAdd_;
}

// As PrepareSharedWrite tells for each write in turn; a repeated field counts again, which
// only ever says no where a copy-in might not be needed.
bool tZORClassInitializer::FieldsAddToShared(const tZORSharedMembers& shared) const {
    std::vector<int32_t> own(size_t{shared.Mask()} + 1);
    for (const tField& field : Fields_) {
        const char16_t* const text = field.Name.AsStringBlock()->BlockText();
        if (shared.FindHashed(field.Hash, text)) return false;
        const uint32_t bucket = field.Hash & shared.Mask();
        const int32_t inBucket = shared.InBucket(bucket);
        if (inBucket > 0 && own[bucket] + 1 + inBucket > tZORSharedMembers::MaxPerBucket)
            return false;
        ++own[bucket];
    }
    return true;
}
