// Raising errors that point into a script block, and the block counting they need.
#pragma once

#include <zor2/exceptions.h>

// Reference counting of script blocks, for exceptions that hold one.
void ZORAddRefScriptBlock(tZORScriptBlock* block);
void ZORReleaseScriptBlock(tZORScriptBlock* block);

[[noreturn]] void ZORThrowScriptError(const tZORStringRef& text, tZORScriptBlock* block,
                                      int32_t position, const char16_t* identifier = nullptr);
[[noreturn]] void ZORThrowCompileError(const tZORStringRef& text, tZORScriptBlock* block,
                                       int32_t position, const char16_t* identifier = nullptr);
