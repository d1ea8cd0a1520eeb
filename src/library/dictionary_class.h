// The Dictionary class: the constructor and the class-level methods that work on dictionaries.
#pragma once

#include "library/array_shared_members_class.h"

// Every member is static, so a new dictionary's only members are its keys, and making one copies
// nothing unless a script gives the class members of its own. The methods take the dictionary as
// their this-object: load, save (both do nothing), saveStruct(name, mode),
// assign(source, clearFirst), assignStruct(source), clear().
class tZORDictionaryClass : public tZORSharedMembersClass {
public:
    tZORDictionaryClass();

    iZORNativeInstance* MakeNativeInstance() override;
    tZORObjectRef<> MakeInstanceObject() override;

    // A new dictionary made directly, while no instance member is to be copied and the
    // constructor is the registered one; else null (`new` then takes the general way).
    iZORDispatch2* NewDirect();

    // As a native class's; without arguments the dictionary is made directly when it can be.
    tZORResult CreateInstance(uint32_t flags, const char16_t* membername, uint32_t* hint,
                              iZORDispatch2** result, int32_t numparams, tZORVariant** param,
                              iZORDispatch2* objthis) override;
};
