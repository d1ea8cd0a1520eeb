// The process-wide text-stream hooks and the handles that open streams through them.
#include "library/array.h"

#include <zor2/exceptions.h>

namespace {

// A null stream means that nothing could be opened; Opened turns it into an exception, so without
// a hook every open fails cleanly.
iZORTextInput* OpenNoInput(const tZORStringRef&, const tZORStringRef&) {
    return nullptr;
}
iZORTextOutput* OpenNoOutput(const tZORStringRef&, const tZORStringRef&) {
    return nullptr;
}

// These pointers are never null, which lets the handles call them without a test.
tZORCreateTextInputFunction CreateTextInput = OpenNoInput;
tZORCreateTextOutputFunction CreateTextOutput = OpenNoOutput;

template <class T> T* Opened(T* stream, const tZORStringRef& name) {
    if (!stream) ZORThrowError(ZORCannotOpenFile, {name});
    return stream;
}

} // namespace

void ZORSetTextStreamHooks(tZORCreateTextInputFunction input, tZORCreateTextOutputFunction output) {
    // Passing null puts the failing default back.
    CreateTextInput = input ? input : OpenNoInput;
    CreateTextOutput = output ? output : OpenNoOutput;
}

// Opened throws inside the initialiser, so no handle ever exists with a null stream.
tZORTextInputHandle::tZORTextInputHandle(const tZORStringRef& name, const tZORStringRef& mode)
    : Stream_(Opened(CreateTextInput(name, mode), name)) {}

tZORTextOutputHandle::tZORTextOutputHandle(const tZORStringRef& name, const tZORStringRef& mode)
    : Stream_(Opened(CreateTextOutput(name, mode), name)) {}
