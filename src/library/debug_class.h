// The Debug class: Debug.message prints its arguments as one line through an output hook.
#pragma once

#include "objects/native_class.h"

#include <zor2/debug.h>

// Members: "finalize" and the constructor "Debug", which do nothing, and the static
// "message", which writes ToString of each argument, joined by ", ", and a line break, as one
// text through the hook (standard output in UTF-8 when there is none).
class tZORNC_Debug : public tZORNativeClass {
public:
    explicit tZORNC_Debug(tZORDebugOutput output = {});
};
