// The engine's exception family and the operations that raise it.
#pragma once

#include <zor2/dispatch.h>
#include <zor2/messages.h>
#include <zor2/string.h>
#include <zor2/variant.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class tZORScriptBlock; // a compiled script text; counted

class eZOR {
public:
    virtual ~eZOR() = default;
    // "No-named exception" for the root class; the message for every class below it.
    virtual const tZORStringRef& GetMessageText() const;
};

class eZORError : public eZOR {
public:
    explicit eZORError(tZORStringRef message, const char16_t* identifier = nullptr)
        : Message(std::move(message)), Identifier(identifier) {}
    const tZORStringRef& GetMessageText() const override { return Message; }

    tZORStringRef Message;
    // The identifier of the message-table entry the text was made from ("ZORBadParamCount"),
    // or null for a text of another origin.
    const char16_t* Identifier;
};

class eZORVariantError : public eZORError {
public:
    using eZORError::eZORError;
};

// One frame of the calls a script error left.
struct tZORErrorFrame {
    std::u16string Function; // "global" for the top level, "(anonymous)" for a function expression
    std::u16string Source;   // the script's name; "eval" for an evaluated text
    int32_t Line;            // 1-based
};

class eZORScriptError : public eZORError {
public:
    eZORScriptError(tZORStringRef message, tZORScriptBlock* block, int32_t position,
                    const char16_t* identifier = nullptr);
    eZORScriptError(const eZORScriptError& other);
    eZORScriptError& operator=(const eZORScriptError&) = delete;
    ~eZORScriptError() override;

    // Appends one frame's position description to the trace, " <-- " between frames.
    // Does nothing and answers false once the trace is longer than 1499 characters.
    bool AppendTrace(const tZORStringRef& description);

    // Where the error happened: the script's name ("eval" for an evaluated text), the 1-based
    // line and column; empty and 0 when no script is known.
    std::u16string SourceName() const;
    int32_t Line() const;
    int32_t Column() const;
    // The text of the line where the error happened, without its line end; empty when no
    // script is known.
    std::u16string SourceLine() const;

    tZORScriptBlock* Block; // counted; may be null
    int32_t Position;
    tZORStringRef Trace;
    // The frames the error left, innermost first (as long as the trace grows).
    std::vector<tZORErrorFrame> Frames;
};

class eZORCompileError : public eZORScriptError {
public:
    using eZORScriptError::eZORScriptError;
};

class eZORScriptException : public eZORScriptError {
public:
    eZORScriptException(tZORStringRef message, tZORScriptBlock* block, int32_t position,
                        const tZORVariant& value)
        : eZORScriptError(std::move(message), block, position), Value(value) {}

    tZORVariant Value;
};

// A tag type outside the family; passed on untouched by the executor.
class eZORSilent {};

// A message's text with "%1".."%4" filled left to right from the arguments, each placeholder
// replaced everywhere without rescanning inserted text.
tZORStringRef ZORFormatMessage(const tZORMessageEntry& message,
                               std::initializer_list<tZORStringRef> arguments = {});

[[noreturn]] void ZORThrowError(const tZORStringRef& text);
[[noreturn]] void ZORThrowError(const tZORMessageEntry& message,
                                std::initializer_list<tZORStringRef> arguments = {});
[[noreturn]] void ZORThrowVariantError(const tZORStringRef& text);
[[noreturn]] void ZORThrowVariantError(const tZORMessageEntry& message,
                                       std::initializer_list<tZORStringRef> arguments = {});

// Converts a failing dispatch result into the matching eZORError; returns for codes >= 0.
// `membername` names the member for ZOR_ERR_NO_MEMBER (null: the no-name message).
[[noreturn]] void ZORThrowFromResultSlow(tZORResult result, const char16_t* membername);
inline void ZORThrowFromResult(tZORResult result, const char16_t* membername = nullptr) {
    if (result.Failed()) ZORThrowFromResultSlow(result, membername);
}
