// Array methods over nested structures: saveStruct and assignStruct.
#include "library/array_methods.h"

#include "library/structured_data.h"

namespace ZORArrayMethods {

void SaveStruct(const tZORArrayCall& call) {
    ZORSaveStructuredText(call.Object, call.Arg(0).ToString(), call.OptionalText(1));
    call.Return(tZORVariant(call.Object, call.Object));
}

void AssignStruct(const tZORArrayCall& call) {
    call.Array.SafeClear(call.Object);
    ZORAssignArrayStruct(call.Object, ZORAssignSource(call.Arg(0)));
}

} // namespace ZORArrayMethods
