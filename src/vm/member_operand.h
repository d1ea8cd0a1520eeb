// How member instructions read their operands: the member key and the target object with the
// this-context it is offered.
#pragma once

#include "values/string_block.h"
#include "vm/activation.h"

#include <zor2/dispatch.h>
#include <zor2/exceptions.h>
#include <zor2/variant.h>

#include <cstdint>

// A member as an instruction names it: a name (with its hint and, when it has one, its string
// block), an integer index, or the object itself (no name).
struct tZORMemberKey {
    const char16_t* Name = nullptr;
    uint32_t* Hint = nullptr;
    tZORStringBlock* Block = nullptr;
    bool IsIndex = false;
    int32_t Index = 0;
    tZORStringRef Converted; // keeps a name made from a key register alive

    // The name shown in errors: the decimal text of an index.
    tZORStringRef DisplayName() const;
};

// The member-name constant of a d form, which must be a string; void names the object itself
// where voidNamesObject allows it.
tZORMemberKey ZORConstantKey(const tZORVariant& constant, bool voidNamesObject);
// The key register of an i form: an integer is an index unless a name is required.
tZORMemberKey ZORRegisterKey(const tZORVariant& value, bool nameRequired);
// Throws the error of a failed dispatch answer, naming the member.
inline void ZORThrowIfFailed(tZORResult result, const tZORMemberKey& key) {
    if (result.Failed()) ZORThrowFromResultSlow(result, key.DisplayName().Text());
}

// The object of a target value (never null) and the this-context offered with it: the value's
// own this-context, else the running code's `this`, else the object itself.
struct tZORObjectTarget {
    iZORDispatch2* Object;
    iZORDispatch2* This;
};
tZORObjectTarget ZORObjectTarget(const tZORActivation& activation, const tZORVariant& target);
