// The Exception class scripts throw and catch, and the conversion of engine errors into its
// instances.
#pragma once

#include "objects/native_class.h"

// Members: "finalize", which does nothing, and the constructor "Exception"(message, trace),
// which sets the instance's "message" and "trace" to its arguments as given (no conversion),
// each defaulting to the empty string when missing or void.
class tZORNC_Exception : public tZORNativeClass {
public:
    tZORNC_Exception();
};

// Makes an instance of whatever the global object's "Exception" currently is, with `message`
// as its constructor argument and, when given, `trace` as its "trace" member, and stores it
// into `destination` (nothing happens without one). The executor calls this with the engine's
// global object when a script catches an engine error. A missing class, or one whose
// construction fails, raises ZORExceptionNotFound; an "Exception" that is not an object raises
// the conversion error to Object.
void ZORMakeExceptionObject(iZORDispatch2* global, tZORVariant* destination,
                            const tZORVariant& message, const tZORVariant* trace);
