// What the executor takes from parts of the engine built elsewhere: arrays, the members of
// string and octet values, Exception objects and expression evaluation.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/string_block.h>
#include <zor2/variant.h>

#include <cstdint>

class tZORScriptBlock;

// A new, empty Array object (one reference, the caller's).
iZORDispatch2* ZORExecutorNewArray();
// Number of elements of an Array object.
int32_t ZORExecutorArrayCount(iZORDispatch2* array);
// Copies the elements of an Array object into `out` (ZORExecutorArrayCount of them).
void ZORExecutorCopyArray(iZORDispatch2* array, tZORVariant* out);

// Reading and writing a member of a string or octet value; key is the member name or index.
void ZORExecutorGetValueMember(const tZORVariant& value, const tZORVariant& key,
                               tZORVariant* result);
void ZORExecutorSetValueMember(const tZORVariant& value, const tZORVariant& key);
// Calls the string method `name` with the string as this.
void ZORExecutorCallStringMethod(const char16_t* name, const tZORVariant& string, int32_t argc,
                                 tZORVariant** argv, tZORVariant* result);

// Stores a new Exception object made of the message (and trace, when given) into destination;
// `from` is the block of the running code (its engine's global object holds "Exception").
void ZORExecutorMakeException(tZORScriptBlock& from, tZORVariant& destination,
                              const tZORStringRef& message, const tZORStringRef* trace);

// Compiles `text` as an expression and runs it with `context` as this; the value goes to result
// (may be null). `from` is the block of the running code.
void ZORExecutorEvaluate(tZORScriptBlock& from, const tZORStringRef& text, tZORVariant* result,
                         iZORDispatch2* context);
