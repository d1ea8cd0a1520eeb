// Engine-side access to Array objects, and the text-stream hooks through which arrays and
// dictionaries load and save text.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/string_block.h>
#include <zor2/variant.h>

#include <cstdint>

// A new, empty Array object; the caller owns its one reference.
tZORObjectRef<> NewArrayObject();
// The element count of an Array object; ZORSpecifyArray for any other object.
int32_t ArrayElementCount(iZORDispatch2* array);
// Copies every element, in order, into destination[0 .. count-1]; answers the count.
// ZORSpecifyArray for an object that is not an Array.
int32_t CopyOutArrayElements(iZORDispatch2* array, tZORVariant* destination);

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

// Open a stream through the installed hooks; ZORCannotOpenFile naming the stream when no
// stream is produced. The stream destroys itself when the handle goes.
class tZORTextInputHandle {
public:
    tZORTextInputHandle(const tZORStringRef& name, const tZORStringRef& mode);
    ~tZORTextInputHandle() { Stream_->Destroy(); }
    tZORTextInputHandle(const tZORTextInputHandle&) = delete;
    tZORTextInputHandle& operator=(const tZORTextInputHandle&) = delete;
    iZORTextInput* operator->() const { return Stream_; }

private:
    iZORTextInput* Stream_;
};

class tZORTextOutputHandle {
public:
    tZORTextOutputHandle(const tZORStringRef& name, const tZORStringRef& mode);
    ~tZORTextOutputHandle() { Stream_->Destroy(); }
    tZORTextOutputHandle(const tZORTextOutputHandle&) = delete;
    tZORTextOutputHandle& operator=(const tZORTextOutputHandle&) = delete;
    iZORTextOutput* operator->() const { return Stream_; }
    iZORTextOutput* Get() const { return Stream_; }

private:
    iZORTextOutput* Stream_;
};
