// Engine-side access to Array objects, and the stream handles through which arrays and
// dictionaries load and save text.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/string.h>
#include <zor2/text_streams.h>
#include <zor2/variant.h>

#include <cstdint>

// A new, empty Array object; the caller owns its one reference.
tZORObjectRef<> NewArrayObject();
// The element count of an Array object; ZORSpecifyArray for any other object.
int32_t ArrayElementCount(iZORDispatch2* array);
// Copies every element, in order, into destination[0 .. count-1]; answers the count.
// ZORSpecifyArray for an object that is not an Array.
int32_t CopyOutArrayElements(iZORDispatch2* array, tZORVariant* destination);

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
