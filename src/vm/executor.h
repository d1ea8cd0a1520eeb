// The executor: runs one activation of a code context on a frame of pool registers.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/variant.h>

#include <cstdint>

class tZORInterCodeContext;

// Nesting of activations the executor allows; one more raises ZORStackOverflow as a script
// error. Script code at least this deep always works.
inline constexpr int32_t ZORMaxExecutionDepth = 10000 + 100;

// One activation: sets up the frame (this, the name-lookup object, parameters, rest array),
// runs the code from `start` and tears the frame down, holding a reference to the context
// meanwhile (the code may drop the last outside one). objthis may be null; result may be null.
void ZORExecuteBody(tZORInterCodeContext& context, iZORDispatch2* objthis, tZORVariant** args,
                    int32_t argc, tZORVariant* result, int32_t start);

// Raises the exception being handled as the instruction at codePosition of an activation of
// the context that catches nothing would let it leave: for steps of a body done natively in
// place of running it (see tZORClassInitializer).
[[noreturn]] void ZORRaiseFromInstruction(tZORInterCodeContext& context, int32_t codePosition);

// True while an activation of the context runs (its code must then stay in place).
bool ZORIsRunning(const tZORInterCodeContext& context);

// Current nesting of activations (for tests).
int32_t ZORExecutionDepth();
