// The host's Debug class: Debug.message prints its arguments as one line on standard output.
#pragma once

#include "objects/native_class.h"

// Members: "finalize" and the constructor "Debug", which do nothing, and the static
// "message", which writes ToString of each argument, joined by ", ", and a line break.
class tZORNC_Debug : public tZORNativeClass {
public:
    tZORNC_Debug();
};
