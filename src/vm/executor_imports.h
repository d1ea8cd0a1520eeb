// What the executor takes from parts of the engine built elsewhere: the members of string and
// octet values and expression evaluation.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/string_block.h>
#include <zor2/variant.h>

#include <cstdint>

class tZORScriptBlock;

// Reading and writing a member of a string or octet value; key is the member name or index.
void ZORExecutorGetValueMember(const tZORVariant& value, const tZORVariant& key,
                               tZORVariant* result);
void ZORExecutorSetValueMember(const tZORVariant& value, const tZORVariant& key);
// Calls the string method `name` with the string as this.
void ZORExecutorCallStringMethod(const char16_t* name, const tZORVariant& string, int32_t argc,
                                 tZORVariant** argv, tZORVariant* result);

// Compiles `text` as an expression and runs it with `context` as this; the value goes to result
// (may be null). `from` is the block of the running code.
void ZORExecutorEvaluate(tZORScriptBlock& from, const tZORStringRef& text, tZORVariant* result,
                         iZORDispatch2* context);
