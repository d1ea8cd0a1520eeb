// The text-stream hooks through which arrays and dictionaries load and save text by name.
#pragma once

#include <zor2/string.h>

#include <cstdint>

// A text source opened by the host. Read with size 0 delivers the whole remaining text.
// Errors are thrown as eZOR-family exceptions.
class iZORTextInput {
public:
    virtual void Read(tZORStringRef& destination, uint32_t size) = 0;
    // Closes the source and frees it.
    virtual void Destroy() = 0;

protected:
    ~iZORTextInput() = default;
};

// A text sink opened by the host.
class iZORTextOutput {
public:
    virtual void Write(const tZORStringRef& text) = 0;
    // Flushes and closes the sink and frees it.
    virtual void Destroy() = 0;

protected:
    ~iZORTextOutput() = default;
};

// Hooks that open a named stream; the mode is the script's, passed through uninterpreted.
// A hook answers null when it cannot open the stream.
using tZORCreateTextInputFunction = iZORTextInput* (*)(const tZORStringRef& name,
                                                       const tZORStringRef& mode);
using tZORCreateTextOutputFunction = iZORTextOutput* (*)(const tZORStringRef& name,
                                                         const tZORStringRef& mode);

// Installs the process-wide hooks; a null function restores the default, which opens nothing,
// so an embedded engine touches no files unless its host installs hooks.
void ZORSetTextStreamHooks(tZORCreateTextInputFunction input, tZORCreateTextOutputFunction output);
