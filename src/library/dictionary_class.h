// The Dictionary class: the constructor and the class-level methods that work on dictionaries.
#pragma once

#include <zor2/native_class.h>

// Every member is static, so a new dictionary's only members are its keys. The methods take the
// dictionary as their this-object: load, save (both do nothing), saveStruct(name, mode),
// assign(source, clearFirst), assignStruct(source), clear().
class tZORDictionaryClass : public tZORNativeClass {
public:
    tZORDictionaryClass();

    iZORNativeInstance* MakeNativeInstance() override;
    tZORObjectRef<> MakeInstanceObject() override;
};
