// Recognising a class body of member declarations and doing its work on a new instance.
#include "vm/class_initializer.h"

#include "objects/custom_object.h"
#include "objects/shared_members.h"
#include "objects/text_equals.h"
#include "vm/activation.h"
#include "vm/code_context.h"
#include "vm/code_reader.h"
#include "vm/executor.h"
#include "vm/native_activation.h"

#include <zor2/exceptions.h>

// Matches the compiled instructions of a class body against one fixed shape and keeps what they
// would do as plain data, so that the same effects can be given to a new instance without
// executing them. The constructor returns at the first mismatch, which leaves Applies_ false, so
// the other members are meaningful only once Applies() answers true. Run then replays the record
// in code order: class name, member registration, fields. FieldsAddTo chooses how the fields are
// written, and its answer is kept for as long as instances share the same snapshot.
tZORClassInitializer::tZORClassInitializer(const tZORInterCodeContext& classContext) {
    if (classContext.Kind() != kindClass || classContext.SuperClassGetter()) return;
    const std::vector<int32_t> code = classContext.CompiledCode();
    tZORCodeReader reader(code, classContext);
    constexpr int32_t self = ZOREncodeRegister(-1);
    // The prologue: const %t, *name; addci %-1, %t; cl %t; then regmember.
    if (!reader.Next(opConst) || !reader.NamingString(2)) return;
    // Kept because the next two instructions must name this same register; a prologue that used
    // another would not match.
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
            // Register %0 is refused for a constant because valueRegister == scratch is what marks
            // a field without a value further down.
            if (!value || value->IsObject() || valueRegister == scratch) return;
            reader.Skip();
        } else if (!reader.Next(opSPDS)) {
            break;
        }
        if (!reader.Next(opSPDS) || reader.Word(1) != self || !reader.NamingString(2) ||
            reader.Word(3) != valueRegister)
            return;
        const tZORVariant& name = *reader.Constant(2);
        // For `var a = 5; var b;` this records a with Value 5 and Constant true, then b with a
        // void Value and Constant false.
        Fields_.push_back({reader.Position(),
                           name,
                           BlockHash(name.AsStringBlock()->BlockText()),
                           *value,
                           valueRegister != scratch,
                           {}});
        reader.Skip();
    }
    // The loop ends at the first instruction that is neither const nor spds; if that is not the
    // plain end of the code, the fields gathered so far go unused.
    Applies_ = reader.AtPlainEnd();
}

void tZORClassInitializer::Run(tZORInterCodeContext& classContext, tZORCustomObject& instance) {
    const tZORNativeActivation activation(classContext, &instance, nullptr, 0);
    // %1 takes what the body's instructions put in it, and keeps the last as they leave it.
    tZORVariant& scratch = activation.Register(1);
    const tZORVariant none;
    // Moved on before each step, so that the handler below reports the instruction whose work
    // failed.
    int32_t position = AddClassNamePosition_;
    try {
        scratch = ClassName_;
        ZORThrowFromResult(instance.ClassInfoQuery(ZOR_CI_ADD_CLASS_NAME, 0, &scratch));
        scratch.Clear();
        position = RegisterPosition_;
        classContext.RegisterObjectMember(&instance);
        // Asked only after the registration, since that is the step that can make the instance
        // share members.
        const bool add = FieldsAddTo(instance.SharedMembersOnly());
        constexpr uint32_t flags = ZOR_MF_CREATE | ZOR_MF_DIRECT;
        for (tField& field : Fields_) {
            position = field.Position;
            // A field without a value leaves %1 alone: after `var a = 5; var b;` the register
            // still holds 5.
            if (field.Constant) scratch = field.Value;
            const tZORVariant& value = field.Constant ? scratch : none;
            tZORStringBlock* const name = field.Name.AsStringBlock();
            if (add) {
                instance.AddUnsharedMember(name, field.Hash, flags, value);
                continue;
            }
            const tZORResult answer =
                instance.CachedMemberSet(flags, name, field.Cache, &value, &instance);
            ZORThrowFromResult(answer, name->BlockText());
        }
    } catch (...) {
        ZORRaiseFromInstruction(classContext, position);
    }
}

bool tZORClassInitializer::DeclaresField(const tZORStringBlock* name) const {
    const char16_t* const text = name->BlockText();
    // Has to be the hash function the constructor used; equal hashes still need the text
    // comparison, as different names can collide.
    const uint32_t hash = BlockHash(text);
    for (const tField& field : Fields_)
        if (field.Hash == hash && ZORTextEquals(field.Name.AsStringBlock()->BlockText(), text))
            return true;
    return false;
}

bool tZORClassInitializer::FieldsAddTo(const tZORSharedMembers* shared) {
    if (!shared) return false;
    // Checked_ is needed beside the serial, because CheckedSerial_ starts at 0 and proves nothing
    // before the first check.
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
    // One counter for each bucket, of the fields already assigned to it; masking the hash keeps
    // the index within this size.
    std::vector<int32_t> own(size_t{shared.Mask()} + 1);
    for (const tField& field : Fields_) {
        const char16_t* const text = field.Name.AsStringBlock()->BlockText();
        if (shared.FindHashed(field.Hash, text)) return false;
        const uint32_t bucket = field.Hash & shared.Mask();
        const int32_t inBucket = shared.InBucket(bucket);
        // With 3 shared members in the bucket and 1 earlier field, the next field makes 1 + 1 + 3
        // = 5, refused if MaxPerBucket is below 5. A bucket without shared members has no limit
        // here.
        if (inBucket > 0 && own[bucket] + 1 + inBucket > tZORSharedMembers::MaxPerBucket)
            return false;
        ++own[bucket];
    }
    return true;
}
