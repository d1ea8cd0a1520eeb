// tZORNativeActivation: an activation of a context whose work native code does itself in place
// of running the code: the frame, nesting, step and running state are those of a run.
#pragma once

#include "vm/call_records.h"

#include <zor2/variant.h>

#include <cstdint>

// Enters the activation as ZORExecuteBody would (nesting checked, the step charged, the frame
// set up: its registers keep what the code leaves in them, as every frame's do) and leaves it
// at the end of the scope. The work must run no script code.
class tZORNativeActivation {
public:
    tZORNativeActivation(tZORInterCodeContext& context, iZORDispatch2* objthis, tZORVariant** args,
                         int32_t argc)
        : Record_(*ZOREnterActivation(context, objthis, args, argc, nullptr)) {}
    ~tZORNativeActivation() { ZORLeaveActivation(Record_); }
    tZORNativeActivation(const tZORNativeActivation&) = delete;
    tZORNativeActivation& operator=(const tZORNativeActivation&) = delete;

    // Register %number of the frame.
    tZORVariant& Register(int32_t number) const { return Record_.NumberedRegister(number); }

private:
    tZORCallRecord& Record_;
};
