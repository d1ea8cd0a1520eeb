// Dictionary objects for embedders and the rest of the engine: making them, recognising them.
#pragma once

#include <zor2/dispatch.h>

#include <cstdint>

// A new, empty Dictionary object; the caller owns its one reference.
tZORObjectRef<> NewDictionaryObject();

// The process-wide class id of "Dictionary": an object is a dictionary when it carries native
// data of this id (NativeInstanceAccess with ZOR_NI_GET).
int32_t DictionaryClassID();
