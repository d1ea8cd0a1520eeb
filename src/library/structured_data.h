// saveStruct text and assignStruct deep copies of arrays and dictionaries, walked with an
// explicit work list so that nesting depth costs heap, not native stack.
#pragma once

#include "library/array.h"
#include "objects/custom_object.h"

#include <cstddef>

// Where the saveStruct text goes, piece by piece.
class tZORStructuredTextSink {
public:
    virtual void Write(const char16_t* text, size_t length) = 0;

protected:
    ~tZORStructuredTextSink() = default;
};

// Writes the saveStruct text of `root`, an array or a dictionary, in the language's constant
// literal form. Objects already on the path from the root become
// "null /* object recursion detected */"; other objects become null with their description
// in a comment.
void ZORWriteStructuredText(iZORDispatch2* root, tZORStructuredTextSink& sink);

// Opens the output through the text-stream hooks and writes the root's saveStruct text to it.
void ZORSaveStructuredText(iZORDispatch2* root, const tZORStringRef& name,
                           const tZORStringRef& mode);

// Deep copies: every array and dictionary reachable from the source is copied into a new
// one, a structure already on the path from the source becomes null, other objects are shared.
// A source of the wrong class raises ZORSpecifyDicOrArray.
// The array copy appends to `array`, which the caller has emptied.
void ZORAssignArrayStruct(iZORDispatch2* array, iZORDispatch2* source);
// The dictionary copy first removes every member of `dictionary`.
void ZORAssignDictionaryStruct(tZORCustomObject* dictionary, iZORDispatch2* source);
// The object an assign copies from: the value's this-context, else its object. A value that is
// not an object raises the conversion-to-object error; a null one ZORNullAccess.
iZORDispatch2* ZORAssignSource(const tZORVariant& value);
