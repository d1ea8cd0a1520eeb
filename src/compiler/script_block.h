// A script block: one source text, its line table, the code contexts compiled from it, and the
// compilation's error reporter.
#pragma once

#include "compiler/code_builder.h"
#include "compiler/lexer_host.h"
#include "compiler/script_text.h"
#include "engine/engine_core.h"
#include "objects/custom_object.h"
#include "values/string_block.h"

#include <zor2/messages.h>
#include <zor2/variant.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class tZORCompileVariables;
class tZORLexer;

// Counted: starts at 1 for its creator and is destroyed by the release that finds it at 1.
// Every context other than the top level holds one count, so a block lives as long as any
// function, property or class compiled from it.
class tZORScriptBlock : public iZORLexerHost {
public:
    // Holds a reference to the engine and is listed in it while it lives.
    explicit tZORScriptBlock(tZOREngineCore* engine);
    tZORScriptBlock(const tZORScriptBlock&) = delete;
    tZORScriptBlock& operator=(const tZORScriptBlock&) = delete;

    void AddRef() { ++UseCount_; }
    void Release();

    // Replaces the name (null: none) and resets the line offset.
    void SetName(const char16_t* name);
    // Numbers the lines from lineoffset + 1.
    void SetLineOffset(int32_t lineoffset) { LineOffset_ = lineoffset; }
    const char16_t* Name() const { return HasName_ ? Name_.c_str() : nullptr; }

    // Compiles the text: builds the line table, runs the lexer and the parser. Afterwards the
    // committed contexts are in Contexts() with TopLevel() first. Throws eZORCompileError with
    // the first error's message and position when any error was reported. Compiling text nested
    // to the parser's bound needs far more native stack than a call: with less left, the
    // compilation runs on a fresh stack.
    void Compile(std::u16string text, bool isExpression, bool wantResult);
    // Compiles the text and runs it; a block that defined functions, properties or classes
    // then lets go of its contexts (their registrations keep them alive).
    void CompileAndRun(tZORVariant* result, std::u16string text, iZORDispatch2* context,
                       bool isExpression);
    // Calls the compiled top level with `context` as this.
    void Run(tZORVariant* result, iZORDispatch2* context);

    // 0-based line of a source position (line offset included); shown as this + 1.
    int32_t GetLineNumber(int32_t position) const;
    // 0-based column of a source position.
    int32_t GetColumnNumber(int32_t position) const;
    // The text of the line holding a source position, without its line end.
    std::u16string LineText(int32_t position) const;
    // The name errors report: the block's name, or "eval" for a block without one.
    std::u16string SourceName() const { return HasName_ ? Name_ : std::u16string(u"eval"); }
    // "name(line)", or "anonymous@0x..." for a block without a name.
    tZORStringRef DescribeLine(int32_t position) const;
    int32_t LineCount() const { return static_cast<int32_t>(LineStarts_.size()); }

    // ---- context stack: the builders of the contexts being compiled ----
    // Creates a context inside the current one (the top level when there is none) with its
    // builder, and makes it current. A second top level is an internal error.
    void EnterContext(const char16_t* name, int32_t kind);
    // Commits the current context and pops its builder, which goes with the stack's reference
    // to the context.
    void LeaveContext();
    // As LeaveContext, answering the committed context as an object value (function
    // expressions); the value holds its own reference.
    tZORVariant LeaveContextAsValue();
    tZORCodeBuilder* CurrentBuilder() const {
        return ContextStack_.empty() ? nullptr : ContextStack_.back().get();
    }
    tZORInterCodeContext* TopLevel() const { return TopLevel_; }
    // Every context made from this block, in creation order (not counted).
    const tZORContextList& Contexts() const { return Contexts_; }
    void AddContext(tZORInterCodeContext* context) { Contexts_.Append(context); }
    void RemoveContext(tZORInterCodeContext* context) { Contexts_.Remove(context); }

    // ---- the compilation ----
    tZORLexer* Lexer() const { return Lexer_.get(); }
    // The parser has read the whole text: the lexer goes, and the text takes its kept form
    // before the top level is committed, so that the two do not add up. Nothing reads a token
    // afterwards.
    void FinishReading();
    // The lexer's position while compiling (its last one once reading is finished), else 0.
    int32_t CurrentPosition() const;
    // The error reporter: the first error's message, identifier and position (the lexer's) are
    // kept, every error is counted. A text (the lexer's) has no identifier.
    void ReportError(const tZORStringRef& message) override;
    void ReportError(const tZORMessageEntry& message);
    // The parser's error: ZORSyntaxError with the parser's own text.
    void ReportSyntaxError();
    int32_t ErrorCount() const { return ErrorCount_; }
    const tZORStringRef& FirstErrorMessage() const { return FirstErrorMessage_; }
    const char16_t* FirstErrorIdentifier() const { return FirstErrorIdentifier_; }
    int32_t FirstErrorPosition() const { return FirstErrorPosition_; }
    tZORCompileVariables& CompileVariables() override;
    tZOREngineCore* Engine() const { return Engine_; }
    // The engine's global object, which code from this block runs against.
    iZORDispatch2* GlobalObject() const { return Engine_->Global(); }
    void MarkConditionalCompilation() override { UsesConditionalCompilation_ = true; }
    bool UsesConditionalCompilation() const { return UsesConditionalCompilation_; }

    // Releases the top level and every context left on the stack: after a run of a block with
    // functions (they live on through their registrations), or when a compilation is abandoned.
    void ReleaseContexts();

private:
    ~tZORScriptBlock() override;
    void BuildLineTable();
    void RecordError(const tZORStringRef& message, const char16_t* identifier);
    void CompileHere(std::u16string&& text, bool isExpression, bool wantResult);
    // A failed compilation's contexts are released without running any of their code.
    void DisableFinalizeCalls();

    tZOREngineCore* Engine_; // counted
    int32_t UseCount_ = 1;
    tZORScriptText Text_;
    std::u16string Name_;
    bool HasName_ = false;
    int32_t LineOffset_ = 0;
    tZORContextList Contexts_;
    std::vector<std::unique_ptr<tZORCodeBuilder>> ContextStack_;
    std::unique_ptr<tZORLexer> Lexer_;
    int32_t ReadEnd_ = 0; // the lexer's last position, while the compilation ends
    std::vector<int32_t> LineStarts_;
    tZORInterCodeContext* TopLevel_ = nullptr; // counted
    tZORStringRef FirstErrorMessage_;
    const char16_t* FirstErrorIdentifier_ = nullptr;
    int32_t FirstErrorPosition_ = 0;
    int32_t ErrorCount_ = 0;
    bool UsesConditionalCompilation_ = false;
};
