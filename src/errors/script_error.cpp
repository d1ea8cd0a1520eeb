// Script errors: the exceptions that carry a script block, a source position and a trace.
#include "errors/script_errors.h"

eZORScriptError::eZORScriptError(tZORStringRef message, tZORScriptBlock* block, int32_t position)
    : eZORError(std::move(message)), Block(block), Position(position) {
    if (Block) ZORAddRefScriptBlock(Block);
}

eZORScriptError::eZORScriptError(const eZORScriptError& other)
    : eZORError(other), Block(other.Block), Position(other.Position), Trace(other.Trace) {
    if (Block) ZORAddRefScriptBlock(Block);
}

eZORScriptError::~eZORScriptError() {
    if (Block) ZORReleaseScriptBlock(Block);
}

bool eZORScriptError::AppendTrace(const tZORStringRef& description) {
    if (Trace.Length() > 1499) return false;
    if (!Trace.IsEmpty()) Trace.Append(u" <-- ");
    Trace += description;
    return true;
}

void ZORThrowScriptError(const tZORStringRef& text, tZORScriptBlock* block, int32_t position) {
    throw eZORScriptError(text, block, position);
}

void ZORThrowCompileError(const tZORStringRef& text, tZORScriptBlock* block, int32_t position) {
    throw eZORCompileError(text, block, position);
}
