// Script blocks: counting, name, line table, position descriptions and the error reporter.
#include "compiler/script_block.h"

#include "compiler/lexer.h"
#include "compiler/parser.h"
#include "errors/script_errors.h"
#include "objects/custom_object.h"
#include "values/text_format.h"
#include "vm/native_stack.h"

#include <algorithm>
#include <utility>

namespace {

// Native stack the deepest text within the nesting bounds needs to compile (about 600 KB, for
// nested dictionary literals), with a margin.
constexpr uintptr_t CompileStackNeed = 1024 * 1024;

} // namespace

// Callers of these two functions need only a declaration of the class, not its definition.
void ZORAddRefScriptBlock(tZORScriptBlock* block) {
    block->AddRef();
}
void ZORReleaseScriptBlock(tZORScriptBlock* block) {
    block->Release();
}

tZORScriptBlock::tZORScriptBlock(tZOREngineCore* engine) : Engine_(engine) {
    Engine_->AddRef();
}

tZORScriptBlock::~tZORScriptBlock() {
    // Contexts go first, while the block still holds its engine reference.
    ReleaseContexts();
    Engine_->Release();
}

tZORCompileVariables& tZORScriptBlock::CompileVariables() {
    return Engine_->CompileVariables();
}

void tZORScriptBlock::Release() {
    // Deletes with the count still at 1. Contexts other than the top level each hold a count, so
    // none of them is left by then.
    if (UseCount_ == 1)
        delete this;
    else
        --UseCount_;
}

void tZORScriptBlock::ReleaseContexts() {
    if (tZORInterCodeContext* top = TopLevel_) {
        // Cleared before the release, so that a nested call reached through it finds null and does
        // not release the top level twice.
        TopLevel_ = nullptr;
        top->Release();
    }
    // Popped from the back because an inner builder was constructed with a pointer to its parent,
    // and vector::clear promises no such order.
    while (!ContextStack_.empty())
        ContextStack_.pop_back();
}

// Any line offset must be set after the name, since naming drops it. HasName_ keeps an empty name
// distinct from none.
void tZORScriptBlock::SetName(const char16_t* name) {
    HasName_ = name != nullptr;
    Name_ = name ? name : u"";
    LineOffset_ = 0;
}

// Every "\r" or "\n" ends a line ("\r\n" ends one); a last line without a break counts unless
// it is empty.
void tZORScriptBlock::BuildLineTable() {
    // For "a\r\nb\n" the starts are 0 and 3; the last break leaves start at 5, the length, so no
    // third line is added.
    LineStarts_.clear();
    const int32_t length = static_cast<int32_t>(Text_.Size());
    const char16_t* const text = Text_.Units();
    int32_t start = 0;
    for (int32_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        LineStarts_.push_back(start);
        if (c == u'\r' && i + 1 < length && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < length) LineStarts_.push_back(start);
}

void tZORScriptBlock::Compile(std::u16string text, bool isExpression, bool wantResult) {
    if (!ZORStackShorterThan(CompileStackNeed))
        return CompileHere(std::move(text), isExpression, wantResult);
    // Captures this frame's locals by reference, so the run on the other stack has to finish
    // before Compile returns.
    auto compile = [&] { CompileHere(std::move(text), isExpression, wantResult); };
    ZORRunOnFreshStack([](void* argument) { (*static_cast<decltype(compile)*>(argument))(); },
                       &compile);
}

void tZORScriptBlock::CompileHere(std::u16string&& text, bool isExpression, bool wantResult) {
    Text_ = tZORScriptText(text); // the text ends at a NUL
    // Swapping frees the source buffer now, where clear() could keep its capacity, so the text is
    // not held twice while parsing.
    std::u16string().swap(text);
    // Needs the wide units, so it precedes Narrow. The starts stay valid afterwards because each
    // unit becomes exactly one byte.
    BuildLineTable();
    ErrorCount_ = 0;
    FirstErrorMessage_ = tZORStringRef();
    FirstErrorIdentifier_ = nullptr;
    FirstErrorPosition_ = 0;
    Lexer_ = std::make_unique<tZORLexer>(*this, Text_, isExpression, wantResult);
    try {
        (void)ZORParse(*this, *Lexer_);
    } catch (...) {
        // The lexer was built on Text_ and must go before Narrow rewrites that buffer in place and
        // may move it.
        Lexer_.reset();
        ReadEnd_ = 0;
        Text_.Narrow();
        // An exception may arrive without any error having been recorded, so RecordError cannot be
        // relied on to have done this.
        DisableFinalizeCalls();
        throw;
    }
    // After FinishReading the lexer is already gone and a narrowed text stays as it is, so
    // repeating these steps changes nothing.
    Lexer_.reset();
    ReadEnd_ = 0;
    Text_.Narrow();
    // Finalize calls went off with the first error (ReportError).
    if (ErrorCount_ != 0)
        ZORThrowCompileError(FirstErrorMessage_, this, FirstErrorPosition_, FirstErrorIdentifier_);
}

void tZORScriptBlock::DisableFinalizeCalls() {
    for (tZORInterCodeContext* context : Contexts_)
        context->DisableFinalizeCall();
}

int32_t tZORScriptBlock::GetLineNumber(int32_t position) const {
    auto after = std::upper_bound(LineStarts_.begin(), LineStarts_.end(), position);
    const int32_t line =
        after == LineStarts_.begin() ? 0 : static_cast<int32_t>(after - LineStarts_.begin()) - 1;
    return line + LineOffset_;
}

int32_t tZORScriptBlock::GetColumnNumber(int32_t position) const {
    auto after = std::upper_bound(LineStarts_.begin(), LineStarts_.end(), position);
    // With starts 0 and 3, position 4 is column 1. The line offset plays no part here.
    return after == LineStarts_.begin() ? position : position - *(after - 1);
}

std::u16string tZORScriptBlock::LineText(int32_t position) const {
    auto after = std::upper_bound(LineStarts_.begin(), LineStarts_.end(), position);
    const size_t start = after == LineStarts_.begin() ? 0 : static_cast<size_t>(*(after - 1));
    return Text_.Line(start);
}

tZORStringRef tZORScriptBlock::DescribeLine(int32_t position) const {
    tZORStringRef text;
    if (HasName_)
        text = tZORStringRef(Name_.c_str());
    else
        text = FormatString("anonymous@0x%016llX",
                            static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    text.Append(FormatString("(%d)", GetLineNumber(position) + 1).Text());
    return text;
}

void tZORScriptBlock::FinishReading() {
    // Saved before the lexer goes, so that an error reported while the top level is being
    // committed still gets a position.
    ReadEnd_ = Lexer_->CurrentPosition();
    Lexer_.reset();
    Text_.Narrow();
}

int32_t tZORScriptBlock::CurrentPosition() const {
    return Lexer_ ? Lexer_->CurrentPosition() : ReadEnd_;
}

void tZORScriptBlock::ReportError(const tZORStringRef& message) {
    RecordError(message, nullptr);
}

void tZORScriptBlock::ReportError(const tZORMessageEntry& message) {
    RecordError(ZORFormatMessage(message), message.Identifier);
}

void tZORScriptBlock::ReportSyntaxError() {
    RecordError(ZORFormatMessage(ZORSyntaxError, {ZORMessageText(ZORParserSyntaxError)}),
                ZORSyntaxError.Identifier);
}

void tZORScriptBlock::RecordError(const tZORStringRef& message, const char16_t* identifier) {
    // Later errors only raise the count, which CompileHere tests once parsing ends.
    if (ErrorCount_ == 0) {
        FirstErrorMessage_ = message;
        // Only the pointer is kept, so the identifier must outlive its use by this block.
        FirstErrorIdentifier_ = identifier;
        FirstErrorPosition_ = CurrentPosition();
        // Parsing goes on after an error, and its code may be unfinished (a try without its
        // catch, unpatched jumps); a context released meanwhile must not run any of it.
        DisableFinalizeCalls();
    }
    ++ErrorCount_;
}
