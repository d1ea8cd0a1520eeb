// What the lexer needs from the compilation it serves (the script block provides it).
#pragma once

#include "values/string_block.h"

class tZORCompileVariables;

class iZORLexerHost {
public:
    virtual ~iZORLexerHost() = default;
    // The compilation's error reporter: counts the error and keeps the first one.
    virtual void ReportError(const tZORStringRef& message) = 0;
    // The engine's conditional-compilation variables.
    virtual tZORCompileVariables& CompileVariables() = 0;
    // Called for every "@if" and "@set": such a compilation must not be cached.
    virtual void MarkConditionalCompilation() = 0;
};
