// tZORArrayClass: the script-visible Array class.
#pragma once

#include "library/array_shared_members_class.h"

// The class object registered as "Array". Its members carry no "finalize"; `count` and `length`
// share one getter and setter. Its arrays share the snapshot of its instance members.
class tZORArrayClass : public tZORSharedMembersClass {
public:
    tZORArrayClass();

    iZORNativeInstance* MakeNativeInstance() override;
    tZORObjectRef<> MakeInstanceObject() override;

    // A new array made directly, with inline room for `elements` elements (as many as fit), or
    // null when `new` must take the general way (the class changed its constructor, or its
    // members cannot be shared). Allocation failures are raised as ZORInsufficientMem.
    iZORDispatch2* NewDirect(uint32_t elements);

    // As a native class's, with allocation failures raised as ZORInsufficientMem.
    tZORResult CreateInstance(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              iZORDispatch2** result, int32_t numparams, tZORVariant** param,
                              iZORDispatch2* objthis) override;

protected:
    // Array objects take the snapshot; other objects (script classes deriving from Array)
    // receive copies.
    bool ShareMembers(iZORDispatch2* instance, const tZORArrayClassMembersRef& members) override;
};
