// Member keys and target objects of member instructions.
#include "vm/member_operand.h"

#include <zor2/exceptions.h>

#include "values/text_format.h"

// An index is tested for first because an index key leaves Name null; a key with neither, which
// names the object itself, gives an empty reference.
tZORStringRef tZORMemberKey::DisplayName() const {
    if (IsIndex) return IntegerToText(Index);
    return Name ? tZORStringRef(Name) : tZORStringRef();
}

tZORMemberKey ZORConstantKey(const tZORVariant& constant, bool voidNamesObject) {
    tZORMemberKey key;
    if (constant.IsString()) {
        // A string constant without a block becomes the empty name, not a null one, since a null
        // Name means the object itself.
        key.Name = u"";
        if (tZORStringBlock* block = constant.AsStringBlock()) {
            key.Name = block->BlockText();
            key.Hint = &block->Hint;
            key.Block = block;
        }
    } else if (!(voidNamesObject && constant.IsVoid())) {
        ZORThrowVariantError(ZORVariantConvertError, {ToDebugText(constant), u"string"});
    }
    return key;
}

tZORMemberKey ZORRegisterKey(const tZORVariant& value, bool nameRequired) {
    tZORMemberKey key;
    if (value.IsInteger() && !nameRequired) {
        key.IsIndex = true;
        key.Index = static_cast<int32_t>(value.AsInteger());
        return key;
    }
    // The name, hint and block below are all taken from Converted, so it is filled first and has
    // to stay in the key as long as they are used.
    key.Converted = value.ToString();
    key.Name = key.Converted.Text();
    key.Hint = key.Converted.HintSlot();
    key.Block = key.Converted.Block();
    return key;
}

tZORObjectTarget ZORObjectTarget(const tZORActivation& activation, const tZORVariant& target) {
    const tZORObjectClosure& closure = target.ClosureValue();
    // Checked before the this-context is chosen, so a returned target always has an object.
    if (!closure.Object) ZORThrowError(ZORNullAccess);
    return {closure.Object, closure.ChooseThis(activation.Self)};
}
