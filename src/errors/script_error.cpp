// Script errors: the exceptions that carry a script block, a source position and a trace.
#include "errors/script_errors.h"

#include "compiler/script_block.h"

// Implements the errors that point into a script block. Each exception holds its own counted
// reference to the block, taken on construction and on copying and dropped by the destructor, so
// the source name, line and column can still be worked out after the script has unwound. Without a
// block these answer an empty text or 0.
eZORScriptError::eZORScriptError(tZORStringRef message, tZORScriptBlock* block, int32_t position,
                                 const char16_t* identifier)
    : eZORError(std::move(message), identifier), Block(block), Position(position) {
    if (Block) ZORAddRefScriptBlock(Block);
}

eZORScriptError::eZORScriptError(const eZORScriptError& other)
    : eZORError(other), Block(other.Block), Position(other.Position), Trace(other.Trace),
      Frames(other.Frames) {
    if (Block) ZORAddRefScriptBlock(Block);
}

eZORScriptError::~eZORScriptError() {
    if (Block) ZORReleaseScriptBlock(Block);
}

std::u16string eZORScriptError::SourceName() const {
    return Block ? Block->SourceName() : std::u16string();
}

int32_t eZORScriptError::Line() const {
    return Block ? Block->GetLineNumber(Position) + 1 : 0;
}

int32_t eZORScriptError::Column() const {
    return Block ? Block->GetColumnNumber(Position) + 1 : 0;
}

std::u16string eZORScriptError::SourceLine() const {
    return Block ? Block->LineText(Position) : std::u16string();
}

// The length is tested before appending, so a trace of 1499 characters still takes one more whole
// entry. False tells the caller that nothing was added.
bool eZORScriptError::AppendTrace(const tZORStringRef& description) {
    if (Trace.Length() > 1499) return false;
    if (!Trace.IsEmpty()) Trace.Append(u" <-- ");
    Trace += description;
    return true;
}

void ZORThrowScriptError(const tZORStringRef& text, tZORScriptBlock* block, int32_t position,
                         const char16_t* identifier) {
    throw eZORScriptError(text, block, position, identifier);
}

void ZORThrowCompileError(const tZORStringRef& text, tZORScriptBlock* block, int32_t position,
                          const char16_t* identifier) {
    throw eZORCompileError(text, block, position, identifier);
}
